#pragma once

// T-SQL scripts in the sqlcmd convention: statements separated by lines that
// hold only GO.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// The statements of a script, in order. Comment lines before a statement are
// dropped, and a batch holding nothing else is skipped.
std::vector<std::string> split_batches(std::string_view script);

std::vector<std::string> read_script(const std::filesystem::path& path);

}  // namespace standin
