#include "runtime/sql/row_shape.hpp"

#include "runtime/sql/text_repair.hpp"

#include "runtime/core/values.hpp"

#include <fmt/format.h>

#include <cmath>

namespace bridge::sql {

namespace {

Json shape_cell(const SqlCell& cell) {
  struct Visitor {
    Json operator()(std::monostate) const { return nullptr; }
    Json operator()(bool value) const { return value; }
    Json operator()(std::int64_t value) const { return value; }
    Json operator()(double value) const { return value; }
    Json operator()(const std::string& text) const { return _repair_bridge_text(text); }
  };
  return std::visit(Visitor{}, cell);
}

}  // namespace

Json shape_row(const std::vector<std::string>& columns, const SqlRow& cells) {
  Json row = Json::object();
  for (size_t i = 0; i < columns.size() && i < cells.size(); ++i) {
    // JSON has no NaN or infinity: such a value fails the read rather than
    // reaching the platform as something else.
    if (const auto* number = std::get_if<double>(&cells[i]); number && !std::isfinite(*number)) {
      throw BridgeError(fmt::format("valeur non finie dans la colonne {}", columns[i]));
    }
    // ordered_json assignment keeps an existing key where it stands.
    row[columns[i]] = shape_cell(cells[i]);
  }
  return row;
}

}  // namespace bridge::sql
