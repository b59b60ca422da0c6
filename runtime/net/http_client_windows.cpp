#include "runtime/core/log.hpp"
#include "runtime/net/http_client.hpp"
#include "runtime/net/url.hpp"
#include "runtime/net/winhttp_windows.hpp"

#include <fmt/format.h>

#include <atomic>

namespace bridge::net {

namespace {

[[noreturn]] void fail(const HttpRequest& request, DWORD code) {
  throw HttpError(failure_text(request, winhttp::error_text(code)));
}

std::wstring query_header(HINTERNET request, DWORD what) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return L"";
  std::wstring value(size / sizeof(wchar_t), L'\0');
  if (!WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size,
                           WINHTTP_NO_HEADER_INDEX))
    return L"";
  value.resize(size / sizeof(wchar_t));
  return value;
}

// The extra CA file has no meaning for Schannel: say so once.
void warn_extra_ca(const TlsOptions& tls) {
  static std::atomic<bool> warned{false};
  if (tls.extra_ca_file && !warned.exchange(true)) {
    log::warning(
        "⚠️ Fichier CA supplémentaire ignoré sous Windows: seul le magasin de certificats de "
        "Windows fait foi");
  }
}

HttpResponse exchange(const HttpRequest& request) {
  const Url url = parse_url(request.url);
  if (url.scheme != "http" && url.scheme != "https") {
    throw HttpError(failure_text(request, "schéma non pris en charge"));
  }
  if (url.secure()) warn_extra_ca(request.tls);
  const winhttp::Handle session = winhttp::open_session();
  if (!session) fail(request, GetLastError());
  winhttp::set_timeouts(session.get(), request.timeout);
  const winhttp::Handle connection(WinHttpConnect(session.get(), utf8::to_wide(url.host).c_str(),
                                                  static_cast<INTERNET_PORT>(std::stoi(url.port)),
                                                  0));
  if (!connection) fail(request, GetLastError());
  const winhttp::Handle handle(
      WinHttpOpenRequest(connection.get(), utf8::to_wide(request.method).c_str(),
                         utf8::to_wide(url.target).c_str(), nullptr, WINHTTP_NO_REFERER,
                         WINHTTP_DEFAULT_ACCEPT_TYPES, url.secure() ? WINHTTP_FLAG_SECURE : 0));
  if (!handle) fail(request, GetLastError());
  std::wstring headers;
  if (!request.content_type.empty())
    headers += L"Content-Type: " + utf8::to_wide(request.content_type) + L"\r\n";
  if (!request.accept.empty()) headers += L"Accept: " + utf8::to_wide(request.accept) + L"\r\n";
  auto* body = const_cast<char*>(request.body.data());
  const auto body_size = static_cast<DWORD>(request.body.size());
  if (!WinHttpSendRequest(handle.get(),
                          headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                          static_cast<DWORD>(headers.size()), body, body_size, body_size, 0) ||
      !WinHttpReceiveResponse(handle.get(), nullptr)) {
    fail(request, GetLastError());
  }
  HttpResponse response;
  DWORD status = 0;
  DWORD size = sizeof status;
  if (!WinHttpQueryHeaders(handle.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
    fail(request, GetLastError());
  }
  response.status = static_cast<int>(status);
  response.content_type = utf8::from_wide(query_header(handle.get(), WINHTTP_QUERY_CONTENT_TYPE));
  for (;;) {
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(handle.get(), &available)) fail(request, GetLastError());
    if (available == 0) break;
    const std::size_t at = response.body.size();
    response.body.resize(at + available);
    DWORD read = 0;
    if (!WinHttpReadData(handle.get(), response.body.data() + at, available, &read))
      fail(request, GetLastError());
    response.body.resize(at + read);
  }
  return response;
}

}  // namespace

boost::asio::awaitable<HttpResponse> fetch(HttpRequest request) {
  std::function<HttpResponse()> work = [request = std::move(request)] {
    return fetch_sync(request);
  };
  const winhttp::BlockingThread thread = winhttp::make_blocking_thread();
  co_return co_await winhttp::offload<HttpResponse>(thread, std::move(work));
}

HttpResponse fetch_sync(HttpRequest request) {
  try {
    return exchange(request);
  } catch (const HttpError&) {
    throw;
  } catch (const BridgeError& e) {
    throw HttpError(e.what());
  } catch (const std::exception& e) {
    throw HttpError(failure_text(request, e.what()));
  }
}

}  // namespace bridge::net
