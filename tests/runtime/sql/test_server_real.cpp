#include "runtime/core/values.hpp"
#include "runtime/sql/odbc.hpp"
#include "runtime/sql/source_config.hpp"
#include "runtime/sql/table_names.hpp"
#include "tests/runtime/sql/test_server.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <map>

namespace bridge::sql::test {

namespace {

constexpr const char* kVariable = "BRIDGE_TEST_SQLSERVER";

// Keys of an ODBC connection string, upper-cased; braced values unwrapped.
std::map<std::string, std::string> parse(std::string_view text) {
  std::map<std::string, std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t equals = text.find('=', at);
    if (equals == std::string_view::npos) break;
    std::string key = to_upper(trim(text.substr(at, equals - at)));
    std::string value;
    at = equals + 1;
    if (at < text.size() && text[at] == '{') {
      for (++at; at < text.size(); ++at) {
        if (text[at] == '}') {
          if (at + 1 < text.size() && text[at + 1] == '}') {
            value += '}';
            ++at;
            continue;
          }
          ++at;
          break;
        }
        value += text[at];
      }
      at = text.find(';', at);
      at = at == std::string_view::npos ? text.size() : at + 1;
    } else {
      const size_t end = std::min(text.find(';', at), text.size());
      value = trim(text.substr(at, end - at));
      at = end + 1;
    }
    out[key] = value;
  }
  return out;
}

bool yes(const std::map<std::string, std::string>& keys, const std::string& key, bool absent) {
  const auto it = keys.find(key);
  if (it == keys.end()) return absent;
  const std::string value = to_lower(it->second);
  return value == "yes" || value == "true" || value == "1";
}

// A scratch database on the server of BRIDGE_TEST_SQLSERVER, dropped at the end.
class RealServer : public TestServer {
 public:
  explicit RealServer(std::string connection_string)
      : connection_string_(std::move(connection_string)) {
    static std::atomic<int> counter = 0;
    database_ = "bridge_sql_test_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    master().execute("CREATE DATABASE " + _quote_sql_name(database_));
  }

  ~RealServer() override {
    try {
      Connection connection = master();
      const std::string name = _quote_sql_name(database_);
      connection.execute("ALTER DATABASE " + name + " SET SINGLE_USER WITH ROLLBACK IMMEDIATE");
      connection.execute("DROP DATABASE " + name);
    } catch (const std::exception&) {
      // A scratch database left behind is harmless; its name says what it was.
    }
  }

  Json sql_settings() const override {
    const auto keys = parse(connection_string_);
    const auto get = [&](const std::string& key) -> Json {
      const auto it = keys.find(key);
      return it == keys.end() ? Json() : Json(it->second);
    };
    return {{"server", get("SERVER")},
            {"database", database_},
            {"db_driver", get("DRIVER")},
            {"username", get("UID")},
            {"password", get("PWD")},
            {"trusted_connection", yes(keys, "TRUSTED_CONNECTION", false)},
            {"encrypt", yes(keys, "ENCRYPT", false)},
            {"trust_server_certificate", yes(keys, "TRUSTSERVERCERTIFICATE", true)}};
  }
  bool is_standin() const override { return false; }

 private:
  Connection master() const {
    return Connection::open(connection_string_ + ";DATABASE=master;", 30, true);
  }

  std::string connection_string_;
  std::string database_;
};

}  // namespace

std::unique_ptr<TestServer> TestServer::create(std::string& skip_reason) {
  const char* value = std::getenv(kVariable);
  if (value == nullptr || *value == '\0') {
    skip_reason = std::string(kVariable) +
                  " absent: donnez une chaîne de connexion ODBC vers un SQL Server réel pour "
                  "lancer ces tests sur ce serveur";
    return nullptr;
  }
  return std::make_unique<RealServer>(value);
}

}  // namespace bridge::sql::test
