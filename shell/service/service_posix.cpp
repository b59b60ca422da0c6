// No service manager to talk to: systemd starts the client as it is.

#include "shell/service/windows_service.hpp"

namespace bridge::service {

std::optional<int> run_service_command(int, char**, const ClientMain&) { return std::nullopt; }

std::string_view usage() { return ""; }

bool under_service_manager() { return false; }

SessionStop::SessionStop(std::function<void()> stop) { console_.emplace(std::move(stop)); }

SessionStop::~SessionStop() = default;

}  // namespace bridge::service
