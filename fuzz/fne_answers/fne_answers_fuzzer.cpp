// The FNE service's answers as the client reads them: the input is a first
// line "<status>[ <base URL>]", a second line with the Content-Type and the
// body bytes after it, given to the readings of a call's answer, of the
// connection probe and of a certification result.
//
// Properties: an answer is a success exactly for 200 or 201 with a JSON body,
// then its result is that body; a failure has its fixed keys, the answer's
// status and the class its status gives, is raised as the error of that
// class with its message and status, and prints as a log line; texts drawn
// from a valid UTF-8 body stay valid UTF-8; the preview is at most its count
// of characters from the start of the trimmed body; the probe succeeds only
// for 200, 201 or the JSON 404 of a /ws gateway; a certification result is
// refused exactly when it lacks its reference or its token, else repeats them.
#include "fne/fne_answers.hpp"
#include "fne/fne_errors.hpp"
#include "fne/text_utils.hpp"
#include "fuzz/common/fuzz_check.hpp"
#include "runtime/core/values.hpp"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>

namespace {

using bridge::Json;
using bridge::member;
namespace fne = bridge::fne;

constexpr std::string_view kTarget = "fne_answers";
constexpr std::string_view kUrl = "https://fne.example/ws/external/invoices/sign";
constexpr std::string_view kEndpoint = "/external/invoices/sign";

[[noreturn]] void fail(std::string_view what) { bridge::fuzz::fail(kTarget, what); }

std::optional<Json> parsed(std::string_view body) {
  try {
    return bridge::parse_bounded(body);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool empty_value(const Json& value) {
  if (value.is_string()) return value.get_ref<const std::string&>().empty();
  return value.is_null() || ((value.is_object() || value.is_array()) && value.empty());
}

std::string_view next_line(std::string_view& input) {
  const std::size_t end = input.find('\n');
  const std::string_view line = input.substr(0, end);
  input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);
  return line;
}

void check_preview(std::string_view body, std::size_t count) {
  const std::string preview = fne::response_preview(body, count);
  if (fne::code_point_count(preview) > count) fail("preview longer than its count");
  const std::string trimmed = bridge::trim(body);
  if (trimmed.compare(0, preview.size(), preview) != 0) fail("preview not the start of the body");
  if (bridge::fuzz::valid_utf8(body) && !bridge::fuzz::valid_utf8(preview))
    fail("preview cuts a character");
}

void check_raised(const Json& reading, int status) {
  const std::string error_class = reading["error_class"];
  try {
    fne::raise_api_error(reading);
  } catch (const fne::FneApiError& e) {
    if (e.status_code() != status) fail("raised with another status");
    if (e.message() != reading["message"].get<std::string>()) fail("raised with another message");
    const std::type_info& kind = typeid(e);
    const bool right = error_class == "auth"         ? kind == typeid(fne::FneAuthError)
                       : error_class == "validation" ? kind == typeid(fne::FneValidationError)
                       : error_class == "server"     ? kind == typeid(fne::FneServerError)
                                                     : kind == typeid(fne::FneApiError);
    if (!right) fail("raised as another kind of error");
    return;
  }
  fail("failure not raised");
}

void check_api_answer(int status, std::string_view type, std::string_view body,
                      const std::optional<Json>& json) {
  const Json reading = fne::read_api_answer(status, type, body, kUrl, kEndpoint);
  const bool success_status = status == 200 || status == 201;
  if (!reading.is_object() || !reading.contains("ok") || !reading["ok"].is_boolean())
    fail("reading without ok");
  if (reading["ok"] == true) {
    if (!success_status || !json) fail("success without a 2xx JSON answer");
    if (reading.size() != 2 || reading["result"] != *json) fail("result is not the body");
    if (json->is_object()) {
      for (const bool with_invoice : {true, false}) {
        Json out;
        try {
          out = fne::read_certification_result(*json, status, with_invoice);
        } catch (const fne::FneApiError& e) {
          if (!empty_value(member(*json, "reference")) && !empty_value(member(*json, "token")))
            fail("certification with reference and token refused");
          if (e.status_code() != status) fail("refused certification without its status");
          continue;
        }
        if (empty_value(member(*json, "reference")) || empty_value(member(*json, "token")))
          fail("certification without reference or token accepted");
        if (out["success"] != true || out["reference"] != (*json)["reference"] ||
            out["token"] != (*json)["token"] || out["full_response"] != *json ||
            out.contains("invoice") != with_invoice) {
          fail("certification result does not repeat the answer");
        }
      }
    }
    return;
  }
  if (success_status && json) fail("2xx JSON answer refused");
  for (const char* key : {"error_class", "status_code", "message", "details", "log_line"}) {
    if (!reading.contains(key)) fail(std::string("failure without ") + key);
  }
  if (reading.size() != 6 || reading["status_code"] != status) fail("failure keys or status");
  const std::string error_class = reading["error_class"];
  const std::string expected = success_status  ? "api"
                               : status == 401 ? "auth"
                               : status == 400 ? "validation"
                               : status == 500 ? "server"
                                               : "api";
  if (error_class != expected) fail("status classified in another class");
  if (!reading["message"].is_string() || !reading["log_line"].is_string())
    fail("message or log line not a text");
  if (reading["log_line"].get_ref<const std::string&>().rfind("FNE API ", 0) != 0)
    fail("log line without its prefix");
  if (bridge::fuzz::valid_utf8(body) && bridge::fuzz::valid_utf8(type) &&
      (!bridge::fuzz::valid_utf8(reading["message"].get_ref<const std::string&>()) ||
       !bridge::fuzz::valid_utf8(reading["log_line"].get_ref<const std::string&>()))) {
    fail("texts of a UTF-8 answer are not UTF-8");
  }
  (void)bridge::dump_log(reading);
  (void)bridge::dump_frame(reading);
  check_raised(reading, status);
}

void check_probe(std::string_view base, int status, std::string_view type, std::string_view body) {
  const Json probe = fne::read_probe_answer(base, "https://probe.example/sign", status, type, body);
  if (probe.size() != 7 || !probe["success"].is_boolean() || probe["status_code"] != status ||
      probe["response_preview"] != fne::response_preview(body, fne::kProbePreviewChars)) {
    fail("probe result keys");
  }
  if (probe["success"] == true && status != 200 && status != 201 && status != 404)
    fail("probe succeeded on another status");
  if (status == 401 && probe["message"] != "API Key invalide ou non autorisee")
    fail("401 probe message");
  if (probe["success"] == true && (status == 200 || status == 201) &&
      fne::_looks_like_html_portal(type, "")) {
    fail("HTML portal probe succeeded");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = bridge::fuzz::as_text(data, size);
  const std::string_view first = next_line(input);
  const std::string_view type = next_line(input);
  const std::string_view body = input;
  int number = 200;
  const auto [end, ec] = std::from_chars(first.data(), first.data() + first.size(), number);
  if (ec != std::errc{}) number = 200;
  // The client reads statuses of three digits from 100 on.
  const int status = 100 + ((number % 900) + 900) % 900;
  std::string_view base = first.substr(static_cast<std::size_t>(end - first.data()));
  if (!base.empty() && base.front() == ' ') base.remove_prefix(1);
  if (base.empty()) base = "https://fne.example/ws";

  const std::optional<Json> json = parsed(body);
  check_preview(body, fne::kContextPreviewChars);
  check_preview(body, fne::kProbePreviewChars);
  check_api_answer(status, type, body, json);
  check_probe(base, status, type, body);
  const Json payload = fne::_extract_response_payload(body);
  if (payload != (json ? *json : Json{{"text", body}})) fail("payload is not the body or its text");
  return 0;
}
