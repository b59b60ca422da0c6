#pragma once

// A loopback HTTPS server (127.0.0.1, port chosen by the system) that answers
// every request with the status and body set for its path, and records what
// it received. Serves from its own thread.

#include <filesystem>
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
};

struct StubAnswer {
  int status = 200;
  std::string body = "{}";
};

class HttpsStub {
 public:
  // The certificate (for 127.0.0.1) is written into `folder`.
  explicit HttpsStub(const std::filesystem::path& folder);
  ~HttpsStub();
  HttpsStub(const HttpsStub&) = delete;
  HttpsStub& operator=(const HttpsStub&) = delete;

  // https://127.0.0.1:<port>
  std::string base_url() const;
  // The certificate to trust.
  const std::filesystem::path& ca_file() const;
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
