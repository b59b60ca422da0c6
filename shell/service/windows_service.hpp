#pragma once

// The headless client as a Windows service: the command-line verbs that
// install, start, stop and remove it, and the entry the service manager
// starts. On other systems there is no service here (systemd runs the client
// as it is): run_service_command answers nullopt and SessionStop is the
// console's stop.

#include "runtime/platform/platform.hpp"

#include <functional>
#include <optional>
#include <string_view>

namespace bridge::service {

// The client's own run (read the settings, run the session until stopped);
// returns the process exit code.
using ClientMain = std::function<int()>;

// Runs the service verb named on the command line and returns its exit code,
// or nullopt when the command line names none. Under the service manager
// (`--service`) `client_main` runs as the service's body.
std::optional<int> run_service_command(int argc, char** argv, const ClientMain& client_main);

// The service verbs for the usage line ("" where there are none).
std::string_view usage();

// True inside the service's body: no console, files in the data folder.
bool under_service_manager();

// While it lives, the ways of ending the session call `stop` from another
// thread: the service manager's stop and shutdown under the service (which
// then reports the service running), the console's own ways otherwise.
class SessionStop {
 public:
  explicit SessionStop(std::function<void()> stop);
  ~SessionStop();
  SessionStop(const SessionStop&) = delete;
  SessionStop& operator=(const SessionStop&) = delete;

 private:
  std::optional<platform::ConsoleStop> console_;
};

}  // namespace bridge::service
