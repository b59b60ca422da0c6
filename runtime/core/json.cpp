#include "runtime/core/json.hpp"

#include <vector>

namespace bridge {

namespace {

// Builds the document as nlohmann's own parser does, refusing nesting deeper
// than kMaxJsonDepth before it is built (it would exhaust the stack when
// dumped), and keeps the text of one top-level number.
class BoundedBuilder {
 public:
  BoundedBuilder(Json& root, std::string_view raw_key, std::string* raw)
      : root_(root), raw_key_(raw_key), raw_(raw) {}

  bool null() { return put(nullptr); }
  bool boolean(bool value) { return put(value); }
  bool number_integer(Json::number_integer_t value) { return put(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return put(value); }
  bool number_float(Json::number_float_t value, const std::string& text) {
    return put(value, &text);
  }
  bool string(std::string& value) { return put(std::move(value)); }
  bool binary(Json::binary_t& value) { return put(std::move(value)); }
  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(std::string& name) {
    if (stack_.size() == 1) at_raw_key_ = raw_ != nullptr && name == raw_key_;
    slot_ = &(*stack_.back())[name];
    return true;
  }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    throw error;
  }

 private:
  Json* place(Json value, const std::string* text = nullptr) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    if (stack_.size() == 1 && at_raw_key_) {
      // A repeated key counts as its last value, as in the document.
      *raw_ = text != nullptr ? *text : std::string();
    }
    Json& parent = *stack_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    *slot_ = std::move(value);
    return slot_;
  }
  bool put(Json value, const std::string* text = nullptr) {
    place(std::move(value), text);
    return true;
  }
  bool open(Json container) {
    if (static_cast<int>(stack_.size()) > kMaxJsonDepth) {
      throw Json::parse_error::create(
          101, 0,
          "message JSON trop profond (plus de " + std::to_string(kMaxJsonDepth) + " niveaux)",
          nullptr);
    }
    stack_.push_back(place(std::move(container)));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }

  Json& root_;
  std::string_view raw_key_;
  std::string* raw_;
  std::vector<Json*> stack_;  // the open containers, innermost last
  Json* slot_ = nullptr;      // the member named by the last key
  bool at_raw_key_ = false;
};

Json parse_with(std::string_view text, std::string_view raw_key, std::string* raw) {
  Json root;
  BoundedBuilder builder(root, raw_key, raw);
  Json::sax_parse(text.begin(), text.end(), &builder);
  return root;
}

}  // namespace

Json parse_bounded(std::string_view text) { return parse_with(text, {}, nullptr); }

Json parse_bounded(std::string_view text, std::string_view key, std::string& raw_number) {
  raw_number.clear();
  return parse_with(text, key, &raw_number);
}

std::string_view without_bom(std::string_view text) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  return text;
}

std::string dump_frame(const Json& value) {
  return value.dump(-1, ' ', true, Json::error_handler_t::replace);
}

std::string dump_file(const Json& value) {
  return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

std::string dump_log(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace bridge
