#pragma once

#include "runtime/core/json.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace bridge::fne {

// Why a Sage line is not converted into an FNE item (nomenclature and
// sub-total lines, text lines, lines without quantity or amounts), or nullopt.
std::optional<std::string> _get_line_exclusion_reason(const Json& line);

// The rows that pass the filter, in their order; one warning describes the dropped ones.
Json filter_document_lines(std::string_view do_piece, const Json& rows);

}  // namespace bridge::fne
