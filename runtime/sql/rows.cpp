#include "runtime/sql/rows.hpp"

#include "runtime/core/frame_text.hpp"
#include "runtime/core/values.hpp"
#include "runtime/sql/text_repair.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace bridge::sql {

namespace {

std::uint64_t bits_of(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

double double_of(std::uint64_t bits) {
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The longest text one number or literal can take in a frame.
constexpr std::size_t kScalarBound = 32;
// A text's frame form is at most six bytes per input byte (\u00XX).
constexpr std::size_t kEscapeFactor = 6;

}  // namespace

Json Rows::Value::to_json() const {
  switch (kind_) {
    case Kind::Null:
      return nullptr;
    case Kind::Bool:
      return integer_ != 0;
    case Kind::Integer:
      return integer_;
    case Kind::Number:
      return number_;
    case Kind::Text:
      return std::string(text_);
  }
  return nullptr;
}

Rows::Rows(const std::vector<std::string>& columns) : columns_(columns) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const std::size_t at = find(columns[i]);
    if (at != npos) {
      source_[at] = i;
      continue;
    }
    keys_.push_back(columns[i]);
    source_.push_back(i);
    std::string text;
    frame::append_string(text, columns[i]);
    key_texts_.push_back(text + ':');
  }
  target_.assign(columns.size(), npos);
  for (std::size_t key = 0; key < source_.size(); ++key) target_[source_[key]] = key;
}

std::size_t Rows::find(std::string_view key) const {
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == key) return i;
  }
  return npos;
}

Rows::Value Rows::value(const Cell& cell) const {
  Value out;
  out.kind_ = cell.kind;
  switch (cell.kind) {
    case Kind::Null:
      break;
    case Kind::Bool:
    case Kind::Integer:
      out.integer_ = static_cast<std::int64_t>(cell.payload);
      break;
    case Kind::Number:
      out.number_ = double_of(cell.payload);
      break;
    case Kind::Text:
      out.text_ = std::string_view(text_).substr(cell.payload, cell.size);
      break;
  }
  return out;
}

Rows::Value Rows::get(std::size_t row, std::size_t key) const {
  return value(cells_.at(row * keys_.size() + key));
}

Rows::Value Rows::get(std::size_t row, std::string_view key) const {
  const std::size_t at = find(key);
  if (at == npos) throw std::out_of_range("colonne absente: " + std::string(key));
  return get(row, at);
}

void Rows::add(const SqlRow& cells) {
  for (std::size_t i = 0; i < cells.size() && i < columns_.size(); ++i) {
    // JSON has no NaN or infinity: such a value fails the read rather than
    // reaching the platform as something else.
    if (const auto* number = std::get_if<double>(&cells[i]); number && !std::isfinite(*number)) {
      throw BridgeError(fmt::format("valeur non finie dans la colonne {}", columns_[i]));
    }
  }
  for (const std::size_t column : source_) {
    Cell cell;
    if (column < cells.size()) {
      const SqlCell& source = cells[column];
      if (const auto* flag = std::get_if<bool>(&source)) {
        cell.kind = Kind::Bool;
        cell.payload = *flag ? 1 : 0;
      } else if (const auto* integer = std::get_if<std::int64_t>(&source)) {
        cell.kind = Kind::Integer;
        cell.payload = static_cast<std::uint64_t>(*integer);
      } else if (const auto* number = std::get_if<double>(&source)) {
        cell.kind = Kind::Number;
        cell.payload = bits_of(*number);
      } else if (const auto* text = std::get_if<std::string>(&source)) {
        cell.kind = Kind::Text;
        cell.payload = text_.size();
        append_repaired_text(text_, *text);
        cell.size = static_cast<std::uint32_t>(text_.size() - cell.payload);
      }
    }
    cells_.push_back(cell);
  }
}

void Rows::open_row() { cells_.resize(cells_.size() + keys_.size()); }

Rows::Cell* Rows::open_cell(std::size_t column) {
  const std::size_t key = column < target_.size() ? target_[column] : npos;
  return key == npos ? nullptr : &cells_[cells_.size() - keys_.size() + key];
}

void Rows::set_bool(std::size_t column, bool value) {
  if (Cell* cell = open_cell(column)) {
    cell->kind = Kind::Bool;
    cell->payload = value ? 1 : 0;
  }
}

void Rows::set_integer(std::size_t column, std::int64_t value) {
  if (Cell* cell = open_cell(column)) {
    cell->kind = Kind::Integer;
    cell->payload = static_cast<std::uint64_t>(value);
  }
}

void Rows::set_number(std::size_t column, double value) {
  if (!std::isfinite(value)) {
    throw BridgeError(fmt::format("valeur non finie dans la colonne {}", columns_.at(column)));
  }
  if (Cell* cell = open_cell(column)) {
    cell->kind = Kind::Number;
    cell->payload = bits_of(value);
  }
}

void Rows::set_text(std::size_t column, std::string_view text) {
  if (Cell* cell = open_cell(column)) {
    cell->kind = Kind::Text;
    cell->payload = text_.size();
    append_repaired_text(text_, text);
    cell->size = static_cast<std::uint32_t>(text_.size() - cell->payload);
  }
}

Json Rows::row(std::size_t row) const {
  Json out = Json::object();
  for (std::size_t key = 0; key < keys_.size(); ++key) {
    out.emplace(keys_[key], get(row, key).to_json());
  }
  return out;
}

Json Rows::to_json() const {
  Json out = Json::array();
  const std::size_t count = size();
  out.get_ref<Json::array_t&>().reserve(count);
  for (std::size_t r = 0; r < count; ++r) out.push_back(row(r));
  return out;
}

void Rows::write_cell(std::string& out, const Cell& cell) const {
  switch (cell.kind) {
    case Kind::Null:
      out += "null";
      break;
    case Kind::Bool:
      out += cell.payload != 0 ? "true" : "false";
      break;
    case Kind::Integer:
      frame::append_integer(out, static_cast<std::int64_t>(cell.payload));
      break;
    case Kind::Number:
      frame::append_number(out, double_of(cell.payload));
      break;
    case Kind::Text:
      frame::append_string(out, std::string_view(text_).substr(cell.payload, cell.size));
      break;
  }
}

void Rows::write(std::string& out) const {
  out += '[';
  const std::size_t width = keys_.size();
  for (std::size_t at = 0; at < cells_.size(); at += width) {
    out += at == 0 ? "{" : ",{";
    for (std::size_t key = 0; key < width; ++key) {
      if (key > 0) out += ',';
      out += key_texts_[key];
      write_cell(out, cells_[at + key]);
    }
    out += '}';
  }
  out += ']';
}

std::size_t Rows::frame_size_bound() const {
  std::size_t per_row = 3;
  for (const std::string& key : key_texts_) per_row += key.size() + 1 + kScalarBound;
  return 2 + size() * per_row + text_.size() * kEscapeFactor;
}

}  // namespace bridge::sql
