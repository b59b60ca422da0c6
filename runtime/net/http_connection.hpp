#pragma once

// One keep-alive HTTP(S) connection, reused from one exchange to the next and
// reopened when the peer has closed it or the origin changes. Unlike fetch(),
// it tells a failure before the request left from one after it was sent, so a
// caller can retry only what the server cannot have received.

#include "runtime/net/http_client.hpp"
#include "runtime/net/tls.hpp"

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bridge::net {

enum class FailureStage {
  BeforeSend,  // name lookup, connection, TLS handshake: nothing reached the server
  AfterSend,   // writing the request or reading the answer: the server may have acted
};

enum class FailureKind { Timeout, Connection, Other };

// An exchange that got no complete answer. The text never holds the URL's query.
class ExchangeError : public HttpError {
 public:
  ExchangeError(std::string message, FailureStage stage, FailureKind kind)
      : HttpError(std::move(message)), stage_(stage), kind_(kind) {}
  FailureStage stage() const { return stage_; }
  FailureKind kind() const { return kind_; }

 private:
  FailureStage stage_;
  FailureKind kind_;
};

struct ConnectionOptions {
  std::chrono::milliseconds connect_timeout{30000};  // name lookup, TCP connect, TLS handshake
  std::chrono::milliseconds read_timeout{30000};     // sending the request and reading the answer
  TlsOptions tls;                                    // https: chain and host name always verified
};

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Blocking; used by one thread at a time. Redirects are answers like any
// other: they are returned, never followed.
class PersistentConnection {
 public:
  explicit PersistentConnection(ConnectionOptions options);
  ~PersistentConnection();
  PersistentConnection(const PersistentConnection&) = delete;
  PersistentConnection& operator=(const PersistentConnection&) = delete;

  // Throws ExchangeError; a bad URL is a BeforeSend failure of kind Other.
  HttpResponse exchange(const std::string& method, const std::string& url,
                        const HeaderList& headers, const std::string& body);
  // Same, with a read timeout of its own for this exchange.
  HttpResponse exchange(const std::string& method, const std::string& url,
                        const HeaderList& headers, const std::string& body,
                        std::chrono::milliseconds read_timeout);

  // Connections opened so far (a reused connection does not count again).
  int connections_opened() const;
  void close();

  struct Impl;  // public so the file's free coroutines can take it

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace bridge::net
