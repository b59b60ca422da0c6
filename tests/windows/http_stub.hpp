#pragma once

// A loopback HTTP server (127.0.0.1, port chosen by the system) inside the
// test process: answers every request with the status and body set for its
// path and records what it received. Serves from its own thread.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace bridge::test {

struct StubRequest {
  std::string method;
  std::string target;  // path and query
  std::string body;
  std::string content_type;
  std::string accept;
};

struct StubAnswer {
  int status = 200;
  std::string body = "{}";
};

class HttpStub {
 public:
  HttpStub();
  ~HttpStub();
  HttpStub(const HttpStub&) = delete;
  HttpStub& operator=(const HttpStub&) = delete;

  // http://127.0.0.1:<port>
  std::string base_url() const;
  // Answer for requests whose path (without query) is `path`; 404 otherwise.
  void answer(const std::string& path, StubAnswer answer);
  std::vector<StubRequest> requests() const;
  // While held, requests are recorded but answered only once released.
  void hold(bool holding);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bridge::test
