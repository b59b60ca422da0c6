#include "testing/sage_db/sql_script.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace standin {

namespace {

std::string_view trim(std::string_view text) {
  const char* blanks = " \t\r\n";
  auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

bool is_go(std::string_view line) {
  auto t = trim(line);
  return t.size() == 2 && (t[0] == 'G' || t[0] == 'g') && (t[1] == 'O' || t[1] == 'o');
}

}  // namespace

std::vector<std::string> split_batches(std::string_view script) {
  std::vector<std::string> batches;
  std::string current;
  auto flush = [&] {
    auto statement = trim(current);
    if (!statement.empty()) batches.emplace_back(statement);
    current.clear();
  };
  while (!script.empty()) {
    auto end = script.find('\n');
    auto line = script.substr(0, end);
    script = end == std::string_view::npos ? std::string_view{} : script.substr(end + 1);
    if (is_go(line)) {
      flush();
      continue;
    }
    // Only leading comments are dropped: a later line starting with -- may lie inside a literal.
    if (trim(current).empty() && (trim(line).empty() || trim(line).substr(0, 2) == "--")) continue;
    current.append(line);
    current.push_back('\n');
  }
  flush();
  return batches;
}

std::vector<std::string> read_script(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Script SQL introuvable: " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return split_batches(text.str());
}

}  // namespace standin
