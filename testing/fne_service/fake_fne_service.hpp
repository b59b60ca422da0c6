#pragma once

// A stand-in for the FNE REST service on 127.0.0.1 (port chosen by the
// system), served from its own thread: HTTPS with a certificate of the test
// authority (valid for 127.0.0.1 and localhost, or for another host), or
// plain HTTP. It answers each path from a script, records every request and
// keeps connections alive between requests. Test and demo equipment only.

#include "testing/fne_service/test_ca.hpp"

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bridge::fnesim {

enum class ServeMode { Https, HttpsWrongHost, Http };

struct ServiceRequest {
  std::string method;
  std::string target;                          // path and query
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string body;
  int connection = 0;  // 1 for the first accepted connection, ...
};

struct ScriptedAnswer {
  enum class Kind {
    Respond,       // status, content type, body, extra headers
    NeverAnswer,   // reads the request, then keeps silent with the socket open
    CloseMidBody,  // announces the body's full length, sends its first half, closes
    SlowDrip,      // sends the body one byte every `drip_interval`
  };
  Kind kind = Kind::Respond;
  int status = 200;
  std::string content_type = "application/json";
  std::string body = "{}";
  std::map<std::string, std::string> headers;
  bool close_after = false;     // "Connection: close" and the socket closed after the answer
  bool close_silently = false;  // answers keep-alive, then closes anyway (an idle timeout)
  std::chrono::milliseconds drip_interval{10};

  static ScriptedAnswer json(int status, std::string body);
  static ScriptedAnswer text(int status, std::string body);
  static ScriptedAnswer html_portal(int status = 200);
  static ScriptedAnswer redirect(std::string location);
  static ScriptedAnswer never_answer();
  static ScriptedAnswer close_mid_body(std::string body);
  static ScriptedAnswer slow_drip(std::string body, std::chrono::milliseconds interval);
};

class FakeFneService {
 public:
  // Certificates go into `folder` (a test CA of its own).
  explicit FakeFneService(const std::filesystem::path& folder, ServeMode mode = ServeMode::Https);
  ~FakeFneService();
  FakeFneService(const FakeFneService&) = delete;
  FakeFneService& operator=(const FakeFneService&) = delete;

  // https://127.0.0.1:<port> (http:// in Http mode).
  std::string base_url() const;
  unsigned short port() const;
  // The CA certificate a client must trust.
  const std::filesystem::path& ca_file() const;

  // Answers for requests to `path` (without query), used in order; the last
  // one repeats. Unscripted paths answer 404 {"error": "not_found"}.
  void script(const std::string& path, std::vector<ScriptedAnswer> answers);
  std::vector<ServiceRequest> requests() const;
  int connections() const;

  struct Impl;  // public so the file's free coroutines can take it

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace bridge::fnesim
