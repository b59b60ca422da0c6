#pragma once

#include <chrono>

namespace bridge {

// Every wait of the session, with its production value. Tests shrink them.
struct SessionTiming {
  std::chrono::milliseconds heartbeat_interval{30000};
  std::chrono::milliseconds heartbeat_retry{5000};
  std::chrono::milliseconds reconnect_delay{5000};
  std::chrono::milliseconds after_registration{2000};
  std::chrono::milliseconds registration_timeout{10000};
  std::chrono::milliseconds close_timeout{10000};
  std::chrono::milliseconds handshake_timeout{30000};
  // A send that makes no progress for this long ends the connection.
  std::chrono::milliseconds send_timeout{60000};
};

}  // namespace bridge
