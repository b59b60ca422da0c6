// A gate controller's answer to a pulse, as raw bytes on the wire: read by the
// HTTP client's answer reader from memory, then by the gate route's reader of
// device answers. One input in 512 also goes through the whole route: a
// controller configured in bridge_config.json (a loopback peer answering with
// the bytes) asked with the real HTTP client.
//
// Properties: the answer read does not depend on how the bytes are split; an
// error status fails with its number, cut on a character boundary; the device
// response is {} for an empty body, the parsed JSON when declared or shaped as
// JSON, else {"raw": body} with the body as valid UTF-8; through the route,
// only BridgeError escapes, a pulse result has its fixed keys, a boolean "ok"
// (the controller's own when it gives one) and the request's values, holds
// the device response of the answer read, and reads back the same from a frame.
#include "fuzz/common/answer_bytes.hpp"
#include "fuzz/common/answer_server.hpp"
#include "fuzz/common/fuzz_check.hpp"
#include "local_modules/gate_pulse.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"
#include "runtime/platform/platform.hpp"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;
using bridge::Json;
using bridge::member;

constexpr std::string_view kTarget = "gate_pulse_answer";

[[noreturn]] void fail(std::string_view what) { bridge::fuzz::fail(kTarget, what); }

// A program folder whose bridge_config.json lists the loopback controller.
struct Fixture {
  Fixture() {
    root = fs::temp_directory_path() / ("bridge_gate_fuzz_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path program = root / "a" / "b" / "bin";
    fs::create_directories(program);
    fs::create_directories(root / "work");
    const Json config = {{"gates", Json::array({Json{{"nom", "Entrée"},
                                                     {"ip", "127.0.0.1"},
                                                     {"port", server.port()},
                                                     {"device_port", server.port()}}})}};
    std::ofstream(program / "bridge_config.json", std::ios::binary) << config.dump(2);
    bridge::platform::Layout layout;
    layout.program_dir = program;
    layout.working_dir = root / "work";
    layout.environment =
        std::map<std::string, std::string>{{"TELVARA_BRIDGE_DATA_DIR", (root / "data").string()}};
    scoped.emplace(std::move(layout));
  }
  ~Fixture() {
    scoped.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  bridge::fuzz::AnswerServer server;
  fs::path root;
  std::optional<bridge::platform::ScopedLayout> scoped;
};

void check_device_response(const Json& device) {
  if (device.is_object() && device.size() == 1 && device.contains("raw")) {
    if (!device["raw"].is_string() || device["raw"].get_ref<const std::string&>().empty() ||
        !bridge::fuzz::valid_utf8(device["raw"].get_ref<const std::string&>())) {
      fail("raw device response not a non-empty UTF-8 text");
    }
  }
}

// The whole route, asking the loopback controller that answers with the bytes.
void check_route(std::string_view answer, const bridge::fuzz::ReadAnswer& read) {
  static Fixture fixture;
  fixture.server.answer_with(answer);
  const Json params = {{"ip", "127.0.0.1"},
                       {"port", fixture.server.port()},
                       {"gate_name", "Entrée"},
                       {"relay_pin", 2},
                       {"duration_ms", 500}};
  Json result;
  try {
    result =
        bridge::local::_w_fitness_gate_pulse("POST", params, {std::chrono::milliseconds(60000)});
  } catch (const bridge::BridgeError& e) {
    if (std::string_view(e.what()).empty()) fail("empty error text");
    if (read.response && read.response->ok()) fail("route failed on a readable 2xx answer");
    return;
  }
  if (!read.response || !read.response->ok()) fail("route succeeded on an answer read as failed");
  if (!result.is_object() || result.size() != 8 || !result["ok"].is_boolean()) {
    fail("pulse result without its keys");
  }
  if (result["gate_name"] != "Entrée" || result["controller_ip"] != "127.0.0.1" ||
      result["controller_port"] != fixture.server.port() || result["relay_pin"] != 2 ||
      result["duration_ms"] != 500 || result["protocol"] != "http") {
    fail("pulse result does not repeat the request");
  }
  const Json& device = result["device_response"];
  if (device != bridge::local::device_response(read.response->content_type, read.response->body))
    fail("route's device response differs from the reader's");
  if (device.is_object() && device.contains("ok") && !device.contains("raw") &&
      result["ok"] != bridge::is_set(device["ok"])) {
    fail("ok differs from the controller's");
  }
  const std::string frame = bridge::dump_frame(result);
  if (Json::parse(frame) != result) fail("pulse result does not read back from a frame");
}

void check_reading(const bridge::net::HttpResponse& response) {
  if (!response.ok()) {
    const std::string text = bridge::net::describe_status(response);
    if (text.rfind("HTTP " + std::to_string(response.status), 0) != 0) fail("status not shown");
    if (bridge::fuzz::valid_utf8(response.body) && !bridge::fuzz::valid_utf8(text))
      fail("error text cuts a character");
    return;
  }
  const Json device = bridge::local::device_response(response.content_type, response.body);
  check_device_response(device);
  if (response.body.empty() && device != Json::object()) fail("empty body not read as {}");
  if (Json::parse(bridge::dump_frame(device)) != device) fail("device response not sendable");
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
  if (bridge::fuzz::sampled(answer, 512)) check_route(answer, read);
  if (read.response) check_reading(*read.response);

  // The device reader on its own, with the bytes as a body of each kind.
  for (const char* type : {"", "application/json", "text/plain"}) {
    const std::string body(answer);
    const Json alone = bridge::local::device_response(type, body);
    check_device_response(alone);
    if (body.empty() && alone != Json::object()) fail("empty body not read as {}");
  }
  return 0;
}
