#include "runtime/net/winhttp_windows.hpp"

#include "runtime/core/utf8.hpp"

#include <fmt/format.h>

#include <thread>

namespace bridge::net::winhttp {

BlockingThread make_blocking_thread() {
  return BlockingThread(new boost::asio::thread_pool(1), [](boost::asio::thread_pool* pool) {
    pool->stop();
    std::thread([pool] {
      pool->join();
      delete pool;
    }).detach();
  });
}

bool PendingCalls::add(std::uint64_t& id, std::function<void()> abort_call) {
  const std::lock_guard lock(mutex_);
  if (aborted_) return false;
  id = ++next_id_;
  calls_.emplace(id, std::move(abort_call));
  return true;
}

void PendingCalls::remove(std::uint64_t id) {
  const std::lock_guard lock(mutex_);
  calls_.erase(id);
}

void PendingCalls::abort() {
  std::map<std::uint64_t, std::function<void()>> calls;
  {
    const std::lock_guard lock(mutex_);
    aborted_ = true;
    calls.swap(calls_);
  }
  for (auto& [id, abort_call] : calls) abort_call();
}

Handle open_session() {
  // Windows 8.1 and later: WPAD and the configured proxy, per destination.
  Handle session(WinHttpOpen(L"telvara-bridge", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                             WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) {
    // Older systems: the proxy configured with netsh winhttp.
    session.reset(WinHttpOpen(L"telvara-bridge", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                              WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  }
  return session;
}

void set_timeouts(void* handle, std::chrono::milliseconds timeout) {
  const int ms = static_cast<int>(timeout.count());
  WinHttpSetTimeouts(handle, ms, ms, ms, ms);
}

std::string error_text(DWORD code) {
  // The usual failures in French, whatever the system's language.
  switch (code) {
    case ERROR_WINHTTP_TIMEOUT:
      return "délai dépassé";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return "nom d'hôte introuvable";
    case ERROR_WINHTTP_CANNOT_CONNECT:
      return "connexion impossible";
    case ERROR_WINHTTP_CONNECTION_ERROR:
      return "connexion interrompue";
    case ERROR_WINHTTP_OPERATION_CANCELLED:
      return "opération annulée";
    case ERROR_WINHTTP_SECURE_FAILURE:
      return "échec de la connexion sécurisée (certificat refusé)";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
      return "réponse invalide du serveur";
    default:
      break;
  }
  wchar_t* buffer = nullptr;
  DWORD length = 0;
  if (code >= WINHTTP_ERROR_BASE && code <= WINHTTP_ERROR_LAST) {
    length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                                FORMAT_MESSAGE_IGNORE_INSERTS,
                            GetModuleHandleW(L"winhttp.dll"), code, 0,
                            reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  } else {
    length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  }
  std::string text = length > 0 ? utf8::from_wide(std::wstring_view(buffer, length)) : "";
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  return text.empty() ? fmt::format("erreur WinHTTP {}", code) : text;
}

const boost::system::error_category& error_category() {
  class Category final : public boost::system::error_category {
   public:
    const char* name() const noexcept override { return "winhttp"; }
    std::string message(int code) const override { return error_text(static_cast<DWORD>(code)); }
  };
  static const Category category;
  return category;
}

}  // namespace bridge::net::winhttp
