#include "runtime/core/log.hpp"
#include "runtime/session/link.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace bridge {

namespace asio = boost::asio;

namespace {

std::string duration_text(std::chrono::milliseconds d) {
  if (d.count() % 1000 == 0) return fmt::format("{} s", d.count() / 1000);
  return fmt::format("{} ms", d.count());
}

}  // namespace

void BridgeWebSocketClient::Link::declare_lost(std::string why) {
  if (!lost.empty()) return;
  log::warning("⚠️ Connexion au VPS coupée: {}", why);
  lost = std::move(why);
  abort();
}

void BridgeWebSocketClient::Link::shut(std::chrono::milliseconds wait) {
  close();
  // The timer dies with the link: a connection that ended in time keeps
  // nothing waiting.
  close_timer.expires_after(wait);
  close_timer.async_wait([self = weak_from_this(), wait](const boost::system::error_code& ec) {
    if (ec) return;
    if (auto link = self.lock())
      link->declare_lost(
          fmt::format("le VPS n'a pas répondu à la fermeture en {}", duration_text(wait)));
  });
}

asio::awaitable<void> watch_link(std::shared_ptr<BridgeWebSocketClient::Link> link,
                                 SessionTiming timing) {
  using Clock = BridgeWebSocketClient::Link::Clock;
  const auto silence = 3 * timing.heartbeat_interval;
  // Deadlines start from events at or after a wake-up, so sleeping at most
  // this long between checks misses none.
  const auto step = std::min(silence, timing.send_timeout);
  while (link->alive && link->lost.empty()) {
    const auto now = Clock::now();
    auto next = now + step;
    if (link->writing) {
      const auto due = link->last_progress + timing.send_timeout;
      if (now >= due) {
        link->declare_lost(fmt::format("envoi vers le VPS bloqué depuis {} (le VPS ne lit plus)",
                                       duration_text(timing.send_timeout)));
        break;
      }
      next = std::min(next, due);
    }
    // A platform that never acknowledged may be one that does not answer
    // heartbeats at all: its silence proves nothing.
    if (link->reading && link->acked) {
      const auto due = link->heard_at + silence;
      if (now >= due) {
        link->declare_lost(
            fmt::format("aucun message du VPS depuis {} alors qu'il répondait aux heartbeats",
                        duration_text(silence)));
        break;
      }
      next = std::min(next, due);
    }
    link->watch_timer.expires_at(next);
    boost::system::error_code ignored;
    co_await link->watch_timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
  }
}

}  // namespace bridge
