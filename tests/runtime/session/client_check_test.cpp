// telvara-bridge-client --check, run as built against the platform-sim
// program, a real proxy (tinyproxy) and the SQL Server stand-in: every step
// passing, then each step made to fail once, with its verdict and its hint.

#include "runtime/core/json.hpp"
#include "testing/sqlserver_standin/driver/odbc_env.hpp"
#include "tests/runtime/session/test_certificate.hpp"
#include "tests/support/proxy_process.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bridge::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kCompany = "1001";
// Distinctive, so that any trace of them in the output is found.
const std::string kKey = "CLE-CHECK-qv73w";
const std::string kWrongKey = "CLE-FAUSSE-k29pd";
const std::string kProxyUser = "bridge";
const std::string kProxyPassword = "mdp-proxy-c4t9";

// Starts `argv` in `cwd` with `data_dir` as the bridge's data directory,
// standard output and error to files. Returns the child's id.
pid_t spawn(const std::vector<std::string>& argv, const fs::path& cwd, const fs::path& data_dir,
            const fs::path& out, const fs::path& err) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // Child: only async-signal-safe work until exec, then _exit on failure.
  const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (out_fd < 0 || err_fd < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0 ||
      chdir(cwd.c_str()) != 0 || setenv("TELVARA_BRIDGE_DATA_DIR", data_dir.c_str(), 1) != 0) {
    _exit(127);
  }
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

struct Outcome {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// The platform-sim program, on a port of its own, until the test ends.
class SimProcess {
 public:
  SimProcess(const fs::path& folder, std::vector<std::string> extra) {
    fs::create_directories(folder);
    const fs::path script = folder / "script.json";
    std::ofstream(script) << "[]";
    const fs::path port_file = folder / "port";
    std::vector<std::string> argv = {PLATFORM_SIM_PATH,
                                     "--script",
                                     script.string(),
                                     "--company",
                                     kCompany,
                                     "--key",
                                     kKey,
                                     "--port-file",
                                     port_file.string(),
                                     "--timeout-ms",
                                     "60000"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    pid_ = spawn(argv, folder, folder, folder / "out.txt", folder / "err.txt");
    // The port file appears once the listener is bound.
    for (int i = 0; i < 1000 && port_.empty(); ++i) {
      if (fs::exists(port_file)) port_ = read_file(port_file);
      if (port_.empty()) std::this_thread::sleep_for(10ms);
    }
  }
  ~SimProcess() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  const std::string& port() const { return port_; }

 private:
  pid_t pid_ = -1;
  std::string port_;
};

enum class ProxyKind { None, Open, WantsCredentials, OnlyPort443 };

// Everything one run of --check meets. Defaults: every step passes.
struct Scene {
  bool tls = true;
  const char* certificate_names = "IP:127.0.0.1,DNS:localhost";
  std::string reject_status = "403";
  ProxyKind proxy = ProxyKind::None;
  bool proxy_credentials = false;  // proxy_url carries user and password

  bool write_bridge_config = true;
  bool byte_order_mark = false;
  bool write_config_json = true;
  std::string host = "localhost";
  std::optional<std::string> port;  // the simulator's when unset
  std::string key = kKey;
  std::optional<std::string> ca_file;  // the simulator's certificate when unset
  bool no_ca_file = false;
  std::optional<std::string> proxy_url;  // the proxy started above when unset
  std::vector<std::string> drivers = standin::OdbcTestEnv::all_driver_names();
  std::optional<std::string> sql_server;  // the stand-in's server when unset
  std::string database = "DEMO_SAGE";
};

struct CheckRun {
  Outcome outcome;
  std::string sim_port;
  std::string proxy_url;  // as shown by the check (without credentials)
  std::string proxy_log;
};

CheckRun run_scene(const TempDir& dir, const Scene& scene) {
  const CertificateFiles cert = write_self_signed_certificate(dir.path(), scene.certificate_names);
  std::vector<std::string> sim_args = {"--reject-status", scene.reject_status};
  if (scene.tls) {
    sim_args.insert(sim_args.end(), {"--tls-cert", cert.certificate.string(), "--tls-key",
                                     cert.private_key.string()});
  }
  SimProcess sim(dir / "sim", sim_args);
  EXPECT_FALSE(sim.port().empty()) << "platform-sim ne démarre pas";

  std::unique_ptr<ProxyProcess> proxy;
  if (scene.proxy != ProxyKind::None) {
    ProxyProcess::Options options;
    if (scene.proxy == ProxyKind::WantsCredentials)
      options.basic_auth = {kProxyUser, kProxyPassword};
    if (scene.proxy == ProxyKind::OnlyPort443) options.connect_ports = {443};
    proxy = std::make_unique<ProxyProcess>(dir / "proxy", options);
  }

  const standin::OdbcTestEnv odbc(dir / "odbc", scene.drivers);
  odbc.create_database("DEMO_SAGE");

  const fs::path data = dir / "data";
  fs::create_directories(data);
  fs::create_directories(dir / "cwd");
  if (scene.write_bridge_config) {
    Json config = {{"vps_url", std::string(scene.tls ? "wss://" : "ws://") + scene.host + ":" +
                                   scene.port.value_or(sim.port())},
                   {"company_id", kCompany},
                   {"api_key", scene.key}};
    if (!scene.no_ca_file) config["ca_file"] = scene.ca_file.value_or(cert.certificate.string());
    if (scene.proxy_url) {
      config["proxy_url"] = *scene.proxy_url;
    } else if (proxy) {
      config["proxy_url"] =
          proxy->url(scene.proxy_credentials ? kProxyUser + ":" + kProxyPassword : "");
    }
    dir.write("data/bridge_config.json",
              (scene.byte_order_mark ? "\xEF\xBB\xBF" : "") + config.dump(2));
  }
  if (scene.write_config_json) {
    dir.write("data/config.json", Json({{"server", scene.sql_server.value_or(odbc.server())},
                                        {"database", scene.database}})
                                      .dump(2));
  }

  const pid_t pid = spawn({TELVARA_BRIDGE_CLIENT_PATH, "--check"}, dir / "cwd", data,
                          dir / "check_out.txt", dir / "check_err.txt");
  int status = 0;
  waitpid(pid, &status, 0);
  CheckRun run;
  run.outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.outcome.out = read_file(dir / "check_out.txt");
  run.outcome.err = read_file(dir / "check_err.txt");
  run.sim_port = sim.port();
  if (proxy) {
    run.proxy_url = proxy->url();
    run.proxy_log = proxy->log();
  }
  return run;
}

std::vector<std::string> lines_starting(const std::string& text, const std::string& mark) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    if (line.rfind(mark, 0) == 0) out.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

void expect_no_secret(const Outcome& o) {
  for (const auto& secret : {kKey, kWrongKey, kProxyPassword}) {
    EXPECT_EQ(o.out.find(secret), std::string::npos) << o.out;
    EXPECT_EQ(o.err.find(secret), std::string::npos) << o.err;
  }
}

// The date a certificate made now for one day expires, as the check shows it.
std::string tomorrow_utc() {
  const std::time_t later = std::time(nullptr) + 24 * 3600;
  std::tm tm{};
  gmtime_r(&later, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%d/%m/%Y", &tm);
  return text;
}

class ClientCheckTest : public ::testing::Test {
 protected:
  ClientCheckTest() {
    for (const char* name :
         {"HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy", "NO_PROXY", "no_proxy"}) {
      env_.push_back(std::make_unique<ScopedEnv>(name, std::nullopt));
    }
  }

  TempDir dir_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
};

void expect_lines(const Outcome& o, const std::vector<std::string>& expected) {
  for (const auto& line : expected) {
    EXPECT_NE(o.out.find(line + "\n"), std::string::npos) << "attendu: " << line << "\n" << o.out;
  }
}

TEST_F(ClientCheckTest, EveryStepPassesDirectly) {
  const CheckRun run = run_scene(dir_, Scene{});
  const Outcome& o = run.outcome;
  EXPECT_EQ(o.exit_code, 0) << o.out << o.err;
  const fs::path data = dir_ / "data";
  expect_lines(
      o,
      {"✅ bridge_config.json trouvé: " + (data / "bridge_config.json").string(),
       "✅ config.json trouvé: " + (data / "config.json").string(),
       "✅ Identifiants: VPS wss://localhost:" + run.sim_port + ", company_id " + kCompany +
           ", API Key configurée",
       "✅ Autorité de certification supplémentaire (ca_file): " + (dir_ / "cert.pem").string(),
       "✅ Proxy: aucun (connexion directe)", "✅ Connexion TCP établie: 127.0.0.1:" + run.sim_port,
       "✅ Connexion WebSocket acceptée par le VPS (HTTP 101)",
       "✅ Pilote ODBC pour SQL Server: ODBC Driver 18 for SQL Server",
       "✅ Connexion SQL Server acceptée: localhost / DEMO_SAGE (source primary)",
       "✅ Toutes les vérifications ont réussi: le bridge peut se connecter"});
  EXPECT_NE(o.out.find("✅ Nom du VPS résolu: localhost → "), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("✅ Négociation TLS réussie avec localhost: certificat « CN=127.0.0.1 », "
                       "valable jusqu'au " +
                       tomorrow_utc()),
            std::string::npos)
      << o.out;
  EXPECT_TRUE(lines_starting(o.out, "❌").empty()) << o.out;
  expect_no_secret(o);
}

TEST_F(ClientCheckTest, EveryStepPassesThroughAProxy) {
  Scene scene;
  scene.proxy = ProxyKind::WantsCredentials;
  scene.proxy_credentials = true;
  const CheckRun run = run_scene(dir_, scene);
  const Outcome& o = run.outcome;
  EXPECT_EQ(o.exit_code, 0) << o.out << o.err;
  expect_lines(o, {"✅ Proxy utilisé: " + run.proxy_url + " (proxy_url)",
                   "✅ Nom du proxy résolu: 127.0.0.1 → 127.0.0.1",
                   "✅ Tunnel ouvert par le proxy vers localhost:" + run.sim_port +
                       " (HTTP 200 Connection established)",
                   "✅ Connexion WebSocket acceptée par le VPS (HTTP 101)"});
  EXPECT_NE(run.proxy_log.find("CONNECT localhost:" + run.sim_port), std::string::npos)
      << run.proxy_log;
  EXPECT_TRUE(lines_starting(o.out, "❌").empty()) << o.out;
  expect_no_secret(o);
}

TEST_F(ClientCheckTest, ProxyFromTheEnvironmentAndNoProxy) {
  ScopedEnv https_proxy("HTTPS_PROXY", "http://127.0.0.1:1");
  ScopedEnv no_proxy("NO_PROXY", "localhost");
  const CheckRun run = run_scene(dir_, Scene{});
  EXPECT_EQ(run.outcome.exit_code, 0) << run.outcome.out << run.outcome.err;
  expect_lines(run.outcome, {"✅ Proxy: aucun, localhost est exclu par NO_PROXY"});
}

// One step made to fail: its ❌ line, its hint, and every other step as usual.
struct FailureCase {
  const char* name;
  std::function<void(Scene&)> arrange;
  std::string verdict;  // the start of the ❌ line
  std::string hint;     // part of the hint under it; "" when none is expected
  std::string not_said = {};
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class ClientCheckFailure : public ClientCheckTest,
                           public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ClientCheckFailure, ReportsTheFailingStep) {
  const FailureCase& c = GetParam();
  Scene scene;
  c.arrange(scene);
  const CheckRun run = run_scene(dir_, scene);
  const Outcome& o = run.outcome;
  EXPECT_EQ(o.exit_code, 1) << o.out << o.err;

  std::string verdict = c.verdict;
  for (const auto& [mark, value] :
       {std::pair<std::string, std::string>{"{sim}", run.sim_port}, {"{proxy}", run.proxy_url}}) {
    for (auto pos = verdict.find(mark); pos != std::string::npos; pos = verdict.find(mark)) {
      verdict.replace(pos, mark.size(), value);
    }
  }
  const auto failed = lines_starting(o.out, "❌ ");
  ASSERT_EQ(failed.size(), 2U) << o.out;  // the step, then the summary
  EXPECT_EQ(failed[0].rfind("❌ " + verdict, 0), 0U) << "attendu: ❌ " << verdict << "\n" << o.out;
  EXPECT_EQ(failed[1], "❌ 1 vérification(s) en échec");
  if (!c.hint.empty()) {
    EXPECT_NE(o.out.find("   → "), std::string::npos) << o.out;
    EXPECT_NE(o.out.find(c.hint), std::string::npos) << o.out;
  }
  if (!c.not_said.empty()) {
    EXPECT_EQ(o.out.find(c.not_said), std::string::npos) << o.out;
  }
  expect_no_secret(o);
}

const FailureCase kFailures[] = {
    {"NoBridgeConfig", [](Scene& s) { s.write_bridge_config = false; },
     "bridge_config.json non trouvé (valeurs par défaut)", "lancez l'assistant de configuration"},
    {"NoConfigJson", [](Scene& s) { s.write_config_json = false; },
     "config.json non trouvé. Chemins essayés: ", "placez config.json dans"},
    {"NoApiKey", [](Scene& s) { s.key = ""; }, "API Key manquante. Vérifiez bridge_config.json",
     "api_key est la clé du bridge"},
    {"UnreadableCaFile", [](Scene& s) { s.ca_file = "/nulle-part/ca.pem"; },
     "Certificat CA illisible (/nulle-part/ca.pem)", "ca_file doit nommer un fichier PEM"},
    {"UnusableProxyUrl",
     [](Scene& s) {
       s.proxy_url = "socks5://" + kProxyUser + ":" + kProxyPassword + "@proxy:1080";
     },
     "proxy_url invalide (socks5://proxy:1080): seuls les proxys http://", "forme attendue"},
    {"NameNotResolved", [](Scene& s) { s.host = "hote-inconnu.invalid"; },
     "Nom du VPS introuvable: hote-inconnu.invalid", "vérifiez l'hôte de vps_url"},
    {"NothingListens", [](Scene& s) { s.port = "1"; },
     "Connexion TCP à localhost:1 impossible: ", "rien n'écoute à cette adresse"},
    {"ProxyWantsCredentials", [](Scene& s) { s.proxy = ProxyKind::WantsCredentials; },
     "Le proxy {proxy} exige une authentification (HTTP 407 Proxy Authentication Required): "
     "indiquez l'utilisateur et le mot de passe dans proxy_url",
     ""},
    {"ProxyForbidsTheDestination", [](Scene& s) { s.proxy = ProxyKind::OnlyPort443; },
     "Le proxy {proxy} interdit le tunnel vers localhost:{sim} (HTTP 403 Access violation)", ""},
    {"CertificateOfAnUnknownAuthority", [](Scene& s) { s.no_ca_file = true; },
     "Négociation TLS avec localhost échouée: certificat refusé (",
     "autorité inconnue: indiquez le certificat de l'autorité (fichier PEM) dans ca_file"},
    {"CertificateForAnotherName",
     [](Scene& s) {
       s.certificate_names = "DNS:localhost";
       s.host = "127.0.0.1";
     },
     "Négociation TLS avec 127.0.0.1 échouée: certificat refusé (IP address mismatch)",
     "ce certificat n'est pas établi pour 127.0.0.1"},
    {"KeyRefused", [](Scene& s) { s.key = kWrongKey; },
     "Connexion WebSocket refusée par le VPS: HTTP 403",
     "vérifiez company_id et api_key dans bridge_config.json"},
    {"PlatformFailsWith500",
     [](Scene& s) {
       s.key = kWrongKey;
       s.reject_status = "500";
     },
     "Connexion WebSocket refusée par le VPS: HTTP 500",
     "erreur du VPS lui-même, pas des identifiants", "vérifiez company_id"},
    {"NoSqlServerDriver", [](Scene& s) { s.drivers = {"SQLite3"}; },
     "Pilote ODBC pour SQL Server introuvable (« ODBC Driver 17 for SQL Server » n'est pas "
     "installé)",
     "pilotes installés: SQLite3"},
    {"SqlServerUnreachable", [](Scene& s) { s.sql_server = "SERVEUR-INCONNU"; },
     "Connexion SQL Server refusée: SERVEUR-INCONNU / DEMO_SAGE (source primary): ",
     "serveur injoignable: vérifiez server dans config.json"},
    {"SqlDatabaseMissing", [](Scene& s) { s.database = "BASE_INCONNUE"; },
     "Connexion SQL Server refusée: localhost / BASE_INCONNUE (source primary): ",
     "vérifiez database dans config.json"},
};

INSTANTIATE_TEST_SUITE_P(Steps, ClientCheckFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientCheckTest, BridgeConfigSavedWithAByteOrderMarkIsRead) {
  // Notepad's UTF-8 mark: the standalone entry reads the file all the same.
  Scene scene;
  scene.byte_order_mark = true;
  const CheckRun run = run_scene(dir_, scene);
  EXPECT_EQ(run.outcome.exit_code, 0) << run.outcome.out << run.outcome.err;
  expect_lines(run.outcome, {"✅ Identifiants: VPS wss://localhost:" + run.sim_port +
                             ", company_id " + kCompany + ", API Key configurée"});
}

TEST_F(ClientCheckTest, BrokenBridgeConfigDoesNotQuoteTheKey) {
  Scene scene;
  scene.write_bridge_config = false;
  // The string holding the key is never closed: a parser message would quote it.
  dir_.write("data/bridge_config.json", R"({"company_id": "1001", "api_key": ")" + kKey);
  const CheckRun run = run_scene(dir_, scene);
  const Outcome& o = run.outcome;
  EXPECT_EQ(o.exit_code, 1) << o.out << o.err;
  EXPECT_NE(o.out.find("❌ bridge_config.json illisible (" +
                       (dir_ / "data/bridge_config.json").string() + "): JSON invalide à l'octet "),
            std::string::npos)
      << o.out;
  // The SQL Server steps still run.
  EXPECT_NE(o.out.find("✅ Connexion SQL Server acceptée"), std::string::npos) << o.out;
  expect_no_secret(o);
}

}  // namespace
}  // namespace bridge::test
