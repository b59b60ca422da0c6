// The platform's answer to a key registration, as raw bytes on the wire: the
// bridge's HTTP client reads it from a loopback peer and the session's reader
// decides whether the key was registered.
//
// Properties: the exchange fails only with HttpError and the reader only with
// BridgeError; an answer the client accepted keeps a three-digit status (the
// parser takes any three digits, 000 included) and a body no longer than what
// the peer sent; a 2xx JSON object with a set "success" is accepted, anything
// else refused; an error status is reported with its number and at most 300
// bytes of the body.
#include "fuzz/common/answer_server.hpp"
#include "fuzz/common/fuzz_check.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"
#include "runtime/net/http_client.hpp"
#include "runtime/session/bridge_websocket_client.hpp"

#include <chrono>
#include <string>
#include <string_view>

namespace {

using bridge::Json;

constexpr std::string_view kTarget = "registration_answer";

[[noreturn]] void fail(std::string_view what) { bridge::fuzz::fail(kTarget, what); }

bool expected_accepted(const bridge::net::HttpResponse& response) {
  if (!response.ok()) return false;
  try {
    const Json answer = bridge::parse_bounded(response.body);
    return answer.is_object() && bridge::is_set(answer, "success");
  } catch (const Json::exception&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bridge::fuzz::AnswerServer server;
  static const bool quiet = [] {
    bridge::log::set_stderr_enabled(false);
    return true;
  }();
  (void)quiet;
  const std::string_view answer = bridge::fuzz::as_text(data, size);
  server.answer_with(answer);

  bridge::net::HttpResponse response;
  try {
    response = bridge::net::fetch_sync(bridge::net::json_post(
        "http://127.0.0.1:" + std::to_string(server.port()) + "/api/v1/bridge/register-key",
        Json{{"company_id", 42}, {"api_key", "cle-de-test"}}, std::chrono::seconds(5)));
  } catch (const bridge::net::HttpError& e) {
    if (std::string_view(e.what()).find("register-key") == std::string_view::npos &&
        std::string_view(e.what()).find("HTTP") == std::string_view::npos) {
      fail(std::string("exchange error without its request: ") + e.what());
    }
    return 0;
  }
  if (response.status < 0 || response.status > 999) fail("status out of 0..999");
  if (response.body.size() > answer.size()) fail("body longer than the answer sent");

  bool accepted = false;
  try {
    accepted = bridge::registration_accepted(response);
  } catch (const bridge::BridgeError& e) {
    const std::string text = e.what();
    if (!response.ok()) {
      // what() ends at a NUL byte of the body.
      if (text != bridge::net::describe_status(response).c_str())
        fail("error status not described");
      if (text.rfind("HTTP " + std::to_string(response.status), 0) != 0) fail("status not shown");
      if (text.size() > 300 + 16) fail("error text holds more than the start of the body");
    }
    if (expected_accepted(response)) fail("a successful answer was refused");
    return 0;
  }
  if (accepted != expected_accepted(response)) fail("accepted an answer without success");
  return 0;
}
