// FNE invoice payloads: the local validation and the cleaning that keeps only
// the fields the service accepts, and the cleaning of free-text fields. The
// input is a JSON payload; its text is also cleaned as a free-text field.
//
// Properties: validation fails only with its own error (status 400) and on
// the cleaned payload to the same verdict and message as on the raw one; a
// cleaned payload cleans to itself, keeps only accepted fields, and, once
// validated, validates again unchanged; a cleaned free text holds no tag and
// no line break, is trimmed, and respects its length cap.
#include "fne/fne_errors.hpp"
#include "fne/payload_checks.hpp"
#include "fne/text_utils.hpp"
#include "fuzz/common/fuzz_check.hpp"
#include "runtime/core/values.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace {

using bridge::Json;

constexpr std::string_view kTarget = "fne_payload";

[[noreturn]] void fail(std::string_view what) { bridge::fuzz::fail(kTarget, what); }

// nullopt when the payload passes; else the error's message.
std::optional<std::string> verdict(Json& payload) {
  try {
    bridge::fne::_validate_invoice_data(payload);
    return std::nullopt;
  } catch (const bridge::fne::FneValidationError& e) {
    if (e.status_code() != 400) fail("validation error without status 400");
    if (e.message().empty()) fail("validation error without a message");
    return e.message();
  }
}

void check_payload(const Json& input) {
  const Json cleaned = bridge::fne::_clean_payload(input);
  if (!cleaned.is_object()) fail("cleaned payload is not an object");
  if (bridge::fne::_clean_payload(cleaned) != cleaned) fail("cleaning is not idempotent");
  if (input.is_object() && cleaned.size() > input.size()) fail("cleaning added fields");

  Json raw = input;
  Json validated = cleaned;
  const auto raw_verdict = verdict(raw);
  const auto clean_verdict = verdict(validated);
  if (input.is_object() && raw_verdict != clean_verdict) {
    fail("cleaning changed the verdict: " + raw_verdict.value_or("ok") + " / " +
         clean_verdict.value_or("ok"));
  }
  if (clean_verdict) return;
  // What is sent: validated, cleaned again (a no-op) and checked again.
  if (bridge::fne::_clean_payload(validated) != validated) fail("validation added a field");
  Json again = validated;
  if (verdict(again)) fail("a validated payload fails a second validation");
  if (again != validated) fail("a second validation changed the payload");
  (void)bridge::dump_frame(validated);
}

void check_free_text(const Json& text, std::optional<std::size_t> max_len) {
  const std::string cleaned = bridge::fne::_clean_string(text, max_len);
  if (cleaned.find_first_of("\r\n") != std::string::npos) fail("line break kept");
  const std::size_t open = cleaned.find('<');
  if (open != std::string::npos && cleaned.find('>', open) != std::string::npos) fail("tag kept");
  if (bridge::trim(cleaned) != cleaned &&
      !(max_len && cleaned.size() >= 3 && cleaned.compare(cleaned.size() - 3, 3, "...") == 0)) {
    fail("cleaned text not trimmed");
  }
  if (max_len && *max_len >= 3 && bridge::fne::code_point_count(cleaned) > *max_len) {
    fail("cleaned text longer than its cap");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(bridge::fuzz::as_text(data, size));
  if (bridge::fuzz::valid_utf8(text)) {
    check_free_text(Json(text), std::nullopt);
    check_free_text(Json(text), size % 64);
  }
  Json payload;
  try {
    payload = bridge::parse_bounded(text);
  } catch (const Json::exception&) {
    return 0;
  }
  check_payload(payload);
  // The converter's output wraps the payload; the platform may send either.
  if (payload.contains("payload")) check_payload(payload["payload"]);
  return 0;
}
