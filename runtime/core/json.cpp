#include "runtime/core/json.hpp"

namespace bridge {

Json parse_bounded(std::string_view text) {
  // The parser callback sees the depth before a nested value is built, so an
  // over-deep message is refused before it can exhaust the stack when dumped.
  const Json::parser_callback_t limit = [](int depth, Json::parse_event_t event, Json&) {
    if (depth > kMaxJsonDepth &&
        (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start)) {
      throw Json::parse_error::create(
          101, 0,
          "message JSON trop profond (plus de " + std::to_string(kMaxJsonDepth) + " niveaux)",
          nullptr);
    }
    return true;
  };
  return Json::parse(text.begin(), text.end(), limit);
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
