#pragma once

#include "runtime/core/json.hpp"
#include "runtime/sql/row_shape.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bridge::sql {

// The rows of one result, kept compact: the output keys once, each value a
// typed cell, every text in one shared buffer. Values follow the row-map
// rules (numbers and booleans stay numbers and booleans, NULL is null, text
// is repaired on the way in, NaN and infinities are refused), so the row
// maps of `to_json()` are the ones `shape_row` builds, and `write` gives the
// frame text of that list without building it.
//
// Handlers that merge, compute or filter read cells with `get`, or take row
// maps with `row`/`to_json`; handlers that pass rows on return the set as it
// stands.
class Rows {
 public:
  enum class Kind : std::uint8_t { Null, Bool, Integer, Number, Text };

  // One cell; its text is a view into the row set.
  class Value {
   public:
    Kind kind() const { return kind_; }
    bool is_null() const { return kind_ == Kind::Null; }
    bool boolean() const { return integer_ != 0; }
    std::int64_t integer() const { return integer_; }
    double number() const { return number_; }
    std::string_view text() const { return text_; }
    Json to_json() const;

   private:
    friend class Rows;
    Kind kind_ = Kind::Null;
    std::int64_t integer_ = 0;
    double number_ = 0;
    std::string_view text_;
  };

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  Rows() = default;
  // `columns`: the result's column names in order. A name seen twice keeps
  // its first position and takes the later column's value.
  explicit Rows(const std::vector<std::string>& columns);

  // The output keys, in order.
  const std::vector<std::string>& keys() const { return keys_; }
  std::size_t size() const { return keys_.empty() ? 0 : cells_.size() / keys_.size(); }
  bool empty() const { return cells_.empty(); }

  // The position of `key` among the keys, or npos.
  std::size_t find(std::string_view key) const;
  Value get(std::size_t row, std::size_t key) const;
  // Throws std::out_of_range for a key the rows do not have.
  Value get(std::size_t row, std::string_view key) const;

  // Adds one fetched row (one cell per result column). Throws BridgeError
  // for a NaN or an infinity.
  void add(const SqlRow& cells);

  // The same, value by value, for readers that hold the values in buffers of
  // their own: open_row(), then at most one set_* per result column (a
  // column left out stays null).
  void open_row();
  void set_bool(std::size_t column, bool value);
  void set_integer(std::size_t column, std::int64_t value);
  // Throws BridgeError for a NaN or an infinity.
  void set_number(std::size_t column, double value);
  // `text` is valid UTF-8; it is repaired on the way in.
  void set_text(std::size_t column, std::string_view text);

  Json row(std::size_t row) const;
  Json to_json() const;
  operator Json() const { return to_json(); }  // NOLINT: row maps wherever JSON is wanted

  // Appends the list of row maps as dump_frame writes it.
  void write(std::string& out) const;
  // At least the size `write` appends (the buffer is reserved once).
  std::size_t frame_size_bound() const;

 private:
  struct Cell {
    std::uint64_t payload = 0;  // integer, double bits or text offset
    std::uint32_t size = 0;     // text length
    Kind kind = Kind::Null;
  };

  Value value(const Cell& cell) const;
  // The open row's cell that result column `column` fills, or null when a
  // later column of the same name takes its key.
  Cell* open_cell(std::size_t column);
  void write_cell(std::string& out, const Cell& cell) const;

  std::vector<std::string> keys_;
  std::vector<std::string> columns_;    // every result column, for error texts
  std::vector<std::string> key_texts_;  // `"key":` as a frame writes it
  std::vector<std::size_t> source_;     // per key, the result column it takes
  std::vector<std::size_t> target_;     // per result column, its key, or npos
  std::vector<Cell> cells_;             // row after row, one per key
  std::string text_;
};

}  // namespace bridge::sql
