#pragma once

// What the FNE service's answers mean, as pure functions of the status, the
// Content-Type and the body bytes: no network, no store, no log. The client
// applies them to every answer; any bytes are accepted.

#include "runtime/core/json.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace bridge::fne {

inline constexpr std::size_t kContextPreviewChars = 500;
inline constexpr std::size_t kProbePreviewChars = 200;

// The first `count` characters of the trimmed body.
std::string response_preview(std::string_view body, std::size_t count);

// {url, endpoint, status_code (null without answer), content_type, response_preview}.
Json _build_response_context(std::optional<int> status, std::string_view content_type,
                             std::string_view body, std::string_view url,
                             std::string_view endpoint);

// The JSON body, or {"text": raw body} when it is not JSON.
Json _extract_response_payload(std::string_view body);

bool _looks_like_html_portal(std::string_view content_type, std::string_view response_preview);
std::string _build_url_diagnostic(std::string_view base_url, std::string_view content_type,
                                  std::string_view response_preview);

// One answer of the request machinery:
//   {"ok": true, "result": JSON body} for 200 and 201 with a JSON body;
//   {"ok": false, "error_class": "auth" | "validation" | "server" | "api",
//    "status_code", "message", "details", "log_line"} otherwise.
Json read_api_answer(int status, std::string_view content_type, std::string_view body,
                     std::string_view url, std::string_view endpoint);

// Throws the FneApiError kind that a failed reading names.
[[noreturn]] void raise_api_error(const Json& reading);

// The result map of test_connection for one answer to the probe.
Json read_probe_answer(std::string_view base_url, std::string_view probe_url, int status,
                       std::string_view content_type, std::string_view body);

// The success map of a certification (`with_invoice`) or refund result.
// Throws FneApiError when the result lacks its reference or its token: such
// an answer certifies nothing.
Json read_certification_result(const Json& result, int status, bool with_invoice);

}  // namespace bridge::fne
