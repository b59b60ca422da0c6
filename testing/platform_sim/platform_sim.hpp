#pragma once

#include "runtime/core/json.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bridge::sim {

// Certificate chain and private key (PEM files) to serve wss/https.
struct SimTls {
  std::filesystem::path certificate_chain;
  std::filesystem::path private_key;
};

struct SimOptions {
  std::string company_id = "1";
  std::string api_key = "cle-demo";
  bool key_accepted = true;   // false: the key is refused until registered
  int reject_status = 403;    // status of a refused connection
  int register_status = 200;  // answer of /api/v1/bridge/register-key
  Json register_answer = Json{{"success", true}};
  bool accept_key_on_registration = true;  // a successful registration accepts the key
  bool ack_heartbeats = true;              // false: heartbeats go unanswered
  std::optional<SimTls> tls;
};

// A message from the bridge, as parsed (a non-JSON frame is kept as a string).
struct Received {
  Json message;
  std::string raw;  // the frame as it arrived
  std::chrono::steady_clock::time_point at;
  int connection = 0;  // 1 for the first accepted connection, ...
};

// The platform's side of the protocol on 127.0.0.1 (port chosen by the
// system), served from its own thread. Every method may be called from any
// thread; sends go to the latest accepted connection.
class PlatformSim {
 public:
  explicit PlatformSim(SimOptions options = {});
  ~PlatformSim();
  PlatformSim(const PlatformSim&) = delete;
  PlatformSim& operator=(const PlatformSim&) = delete;

  unsigned short port() const;
  // ws://127.0.0.1:<port> (wss:// with TLS), the bridge's vps_url.
  std::string url() const;

  // Sends {"type": "request", "request_id", "endpoint", "params"}; params
  // left out when null.
  void send_request(const Json& request_id, const std::string& endpoint,
                    const Json& params = Json::object());
  void send_text(std::string frame);
  void send_binary(std::string frame);
  void close_connection(int code);
  // Sends a close frame with `code` and resets the TCP connection at once,
  // without waiting for the bridge's answer (a platform that closes eagerly).
  void close_eagerly(int code);
  // The latest connection reads nothing more, so heartbeats go unanswered and
  // the bridge's writes back up once the socket buffers are full. A read in
  // progress ends after its current part (at most 64 KiB).
  void stop_reading();
  void set_key_accepted(bool accepted);

  std::vector<Received> received() const;
  std::vector<Received> received_of_type(const std::string& type) const;
  std::vector<Json> registrations() const;  // bodies of the register-key POSTs
  int connections() const;                  // accepted WebSocket connections
  int refusals() const;                     // refused opening handshakes
  int open_connections() const;
  std::size_t received_bytes() const;    // message bytes read, partial messages included
  std::vector<int> close_codes() const;  // of the bridge's close frames, in order

  // Polls `condition` until it holds or `timeout` passes; returns whether it held.
  static bool wait_until(const std::function<bool()>& condition,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // The response carrying `request_id`, once it arrived.
  std::optional<Json> wait_response(
      const Json& request_id, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bridge::sim
