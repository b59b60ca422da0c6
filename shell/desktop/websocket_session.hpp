#pragma once

#include "runtime/dispatch/handler.hpp"
#include "runtime/session/bridge_websocket_client.hpp"
#include "shell/desktop/tray_interfaces.hpp"

namespace bridge::desktop {

// Sessions over the real client: each start gets its own event loop and a
// client built from the settings' vps_url, company_id and api_key (the client
// reads config.json itself and throws when it cannot).
SessionFactory websocket_session_factory(RouteTables routes,
                                         BridgeWebSocketClient::Options options = {});

}  // namespace bridge::desktop
