// Incoming-message path of the session: frame bytes → JSON → dispatcher →
// response frame. Only what ends a connection by design may escape: a frame
// that is not a JSON object, and the dispatcher's MalformedRequest. Anything
// else thrown, and any envelope outside the protocol, aborts.
#include "routes/all_routes.hpp"
#include "runtime/config/client_settings.hpp"
#include "runtime/core/json.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"
#include "runtime/dispatch/dispatcher.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string_view>

namespace {

using bridge::Json;
namespace asio = boost::asio;

[[noreturn]] void fail(std::string_view what) {
  std::fprintf(stderr, "session fuzzer: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

struct Bridge {
  Bridge() { bridge::log::set_stderr_enabled(false); }
  bridge::ClientSettings settings;
  asio::thread_pool workers{2};
  bridge::Dispatcher dispatcher{bridge::build_route_tables(), settings, workers};
};

// The envelope forms the platform understands, `success` first.
void check_envelope(const Json& envelope) {
  if (!envelope.is_object() || envelope.empty() || envelope.begin().key() != "success") {
    fail("envelope without leading success");
  }
  const Json& success = envelope["success"];
  const bool read_ok = envelope.size() == 3 && envelope.contains("items") &&
                       envelope.contains("total") && envelope["total"].is_number_integer();
  const bool write_ok = envelope.size() == 2 && envelope.contains("data");
  const bool failed =
      envelope.size() == 2 && envelope.contains("error") && envelope["error"].is_string();
  if (success == true ? !(read_ok || write_ok) : !(success == false && failed)) {
    fail("envelope outside the protocol");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Bridge bridge_state;

  Json message;
  try {
    message = bridge::parse_bounded(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const Json::exception&) {
    return 0;  // not JSON, or nested too deep: the session ends the connection
  }
  if (!message.is_object()) return 0;  // ends the connection too
  const Json& type = bridge::member(message, "type");
  if (!type.is_string() || type != "request") return 0;  // heartbeat_ack and others: ignored

  Json request_id = bridge::member(message, "request_id");
  asio::io_context io;
  std::optional<Json> envelope;
  std::exception_ptr escaped;
  asio::co_spawn(io, bridge_state.dispatcher.handle_request(std::move(message)),
                 [&](std::exception_ptr error, Json result) {
                   escaped = error;
                   if (!error) envelope = std::move(result);
                 });
  io.run();

  if (escaped) {
    try {
      std::rethrow_exception(escaped);
    } catch (const bridge::MalformedRequest&) {
      return 0;
    } catch (const std::exception& e) {
      fail(e.what());
    } catch (...) {
      fail("non-standard exception escaped the dispatcher");
    }
  }
  if (!envelope) fail("handle_request finished without a result");
  check_envelope(*envelope);

  const Json response = {{"type", "response"},
                         {"request_id", std::move(request_id)},
                         {"data", std::move(*envelope)},
                         {"timestamp", bridge::iso_timestamp_now()}};
  const std::string frame = bridge::dump_frame(response);
  // The frame is pure ASCII and reads back as the object it came from.
  for (const char c : frame) {
    if (static_cast<unsigned char>(c) >= 0x80) fail("non-ASCII byte in a response frame");
  }
  try {
    if (!bridge::parse_bounded(frame).is_object()) fail("response frame is not an object");
  } catch (const Json::exception& e) {
    fail(e.what());
  }
  return 0;
}
