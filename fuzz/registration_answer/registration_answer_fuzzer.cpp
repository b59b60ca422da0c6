// The platform's answer to a key registration, as raw bytes on the wire: read
// by the HTTP client's answer reader from memory, then by the session's
// reader, which decides whether the key was registered. One input in 512 also
// goes through the whole client against a loopback peer that answers with the
// bytes, which must read the same.
//
// Properties: the answer read does not depend on how the bytes are split; an
// answer read keeps a status in 100..999 ("000" is refused) and a body no
// longer than the bytes sent; the reader fails only with BridgeError; a 2xx
// JSON object with a set "success" is accepted, anything else refused; an
// error status is reported with its number and at most 300 bytes of the body,
// cut on a character boundary.
#include "fuzz/common/answer_bytes.hpp"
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

void check_reading(const bridge::net::HttpResponse& response) {
  bool accepted = false;
  try {
    accepted = bridge::registration_accepted(response);
  } catch (const bridge::BridgeError& e) {
    const std::string text = e.what();
    if (!response.ok()) {
      const std::string described = bridge::net::describe_status(response);
      // what() ends at a NUL byte of the body.
      if (text != described.c_str()) fail("error status not described");
      if (text.rfind("HTTP " + std::to_string(response.status), 0) != 0) fail("status not shown");
      if (described.size() > 300 + 16) fail("error text holds more than the start of the body");
      if (bridge::fuzz::valid_utf8(response.body) && !bridge::fuzz::valid_utf8(described))
        fail("error text cuts a character");
    }
    if (expected_accepted(response)) fail("a successful answer was refused");
    return;
  }
  if (accepted != expected_accepted(response)) fail("accepted an answer without success");
}

// The same bytes through the client's whole exchange on loopback.
void check_exchange(std::string_view answer, const bridge::fuzz::ReadAnswer& read) {
  static bridge::fuzz::AnswerServer server;
  server.answer_with(answer);
  bridge::net::HttpResponse response;
  try {
    response = bridge::net::fetch_sync(bridge::net::json_post(
        "http://127.0.0.1:" + std::to_string(server.port()) + "/api/v1/bridge/register-key",
        Json{{"company_id", 42}, {"api_key", "cle-de-test"}}, std::chrono::seconds(60)));
  } catch (const bridge::net::HttpError& e) {
    if (std::string_view(e.what()).find("register-key") == std::string_view::npos)
      fail(std::string("exchange error without its request: ") + e.what());
    if (read.response) fail(std::string("exchange failed on a readable answer: ") + e.what());
    return;
  }
  if (!read.response || response.status != read.response->status ||
      response.body != read.response->body ||
      response.content_type != read.response->content_type) {
    fail("the exchange read another answer than the reader: HTTP " +
         std::to_string(response.status) + " " + std::to_string(response.body.size()) + " bytes");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    bridge::log::set_stderr_enabled(false);
    return true;
  }();
  (void)quiet;
  const std::string_view answer = bridge::fuzz::as_text(data, size);
  const bridge::fuzz::ReadAnswer read = bridge::fuzz::read_answer_checked(kTarget, answer);
  if (bridge::fuzz::sampled(answer, 512)) check_exchange(answer, read);
  if (read.response) check_reading(*read.response);
  return 0;
}
