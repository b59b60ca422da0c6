// A gate controller's answer to a pulse, as raw bytes on the wire: the
// bridge's gate pulse route asks a controller configured in bridge_config.json
// (a loopback peer) and reads its answer with the real HTTP client.
//
// Properties: only BridgeError escapes; a pulse result has its fixed keys,
// a boolean "ok" and the request's values; the device response is {} for an
// empty body, the parsed JSON when declared or shaped as JSON, else
// {"raw": body} with the body as valid UTF-8; the result is sendable as a
// frame and reads back the same.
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
    bridge::log::set_stderr_enabled(false);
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fixture;
  fixture.server.answer_with(bridge::fuzz::as_text(data, size));
  const Json params = {{"ip", "127.0.0.1"},
                       {"port", fixture.server.port()},
                       {"gate_name", "Entrée"},
                       {"relay_pin", 2},
                       {"duration_ms", 500}};
  Json result;
  try {
    result =
        bridge::local::_w_fitness_gate_pulse("POST", params, {std::chrono::milliseconds(5000)});
  } catch (const bridge::BridgeError& e) {
    if (std::string_view(e.what()).empty()) fail("empty error text");
    return 0;
  }
  if (!result.is_object() || result.size() != 8 || !result["ok"].is_boolean()) {
    fail("pulse result without its keys");
  }
  if (result["gate_name"] != "Entrée" || result["controller_ip"] != "127.0.0.1" ||
      result["controller_port"] != fixture.server.port() || result["relay_pin"] != 2 ||
      result["duration_ms"] != 500 || result["protocol"] != "http") {
    fail("pulse result does not repeat the request");
  }
  const Json& device = result["device_response"];
  check_device_response(device);
  if (device.is_object() && device.contains("ok") && !device.contains("raw") &&
      result["ok"] != bridge::is_set(device["ok"])) {
    fail("ok differs from the controller's");
  }
  const std::string frame = bridge::dump_frame(result);
  if (Json::parse(frame) != result) fail("pulse result does not read back from a frame");

  // The reader on its own, with the body and type as the client passes them.
  for (const char* type : {"", "application/json", "text/plain"}) {
    const std::string body(bridge::fuzz::as_text(data, size));
    const Json alone = bridge::local::device_response(type, body);
    check_device_response(alone);
    if (body.empty() && alone != Json::object()) fail("empty body not read as {}");
  }
  return 0;
}
