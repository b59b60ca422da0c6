// telvara-bridge-client --check, run as built against the platform-sim
// program: what it reports, its exit code, and that the key never shows.

#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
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
  explicit SimProcess(const TempDir& dir) {
    const fs::path script = dir.write("sim/script.json", "[]");
    const fs::path port_file = dir / "sim/port";
    pid_ = spawn({PLATFORM_SIM_PATH, "--script", script.string(), "--company", kCompany, "--key",
                  kKey, "--port-file", port_file.string(), "--timeout-ms", "60000"},
                 dir.path(), dir / "sim", dir / "sim/out.txt", dir / "sim/err.txt");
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

  std::string url() const { return "ws://127.0.0.1:" + port_; }
  bool started() const { return !port_.empty(); }

 private:
  pid_t pid_ = -1;
  std::string port_;
};

class ClientCheckTest : public ::testing::Test {
 protected:
  fs::path data() const { return dir_ / "data"; }

  void write_bridge_config(const std::string& url, const std::string& key,
                           const std::string& start = "") const {
    dir_.write("data/bridge_config.json", start + R"({"vps_url": ")" + url +
                                              R"(", "company_id": ")" + kCompany +
                                              R"(", "api_key": ")" + key + R"("})");
  }
  void write_config() const {
    dir_.write("data/config.json", R"({"server": "localhost", "database": "DEMO_SAGE"})");
  }

  Outcome run_check() const {
    fs::create_directories(data());
    fs::create_directories(dir_ / "cwd");
    const pid_t pid = spawn({TELVARA_BRIDGE_CLIENT_PATH, "--check"}, dir_ / "cwd", data(),
                            dir_ / "check_out.txt", dir_ / "check_err.txt");
    int status = 0;
    waitpid(pid, &status, 0);
    Outcome outcome;
    outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = read_file(dir_ / "check_out.txt");
    outcome.err = read_file(dir_ / "check_err.txt");
    return outcome;
  }

  static void expect_no_key(const Outcome& o) {
    for (const auto& key : {kKey, kWrongKey}) {
      EXPECT_EQ(o.out.find(key), std::string::npos) << o.out;
      EXPECT_EQ(o.err.find(key), std::string::npos) << o.err;
    }
  }

  TempDir dir_;
};

TEST_F(ClientCheckTest, PlatformAcceptsTheKey) {
  SimProcess sim(dir_);
  ASSERT_TRUE(sim.started());
  write_bridge_config(sim.url(), kKey);
  write_config();

  const Outcome o = run_check();
  EXPECT_EQ(o.exit_code, 0) << o.out << o.err;
  EXPECT_NE(o.out.find("bridge_config.json : " + (data() / "bridge_config.json").string() + "\n"),
            std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("config.json        : " + (data() / "config.json").string() + "\n"),
            std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("VPS                : " + sim.url() + "\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("Company ID         : " + kCompany + "\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("API Key            : configurée\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("Connexion au VPS   : acceptée\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("✅ Configuration valide"), std::string::npos) << o.out;
  EXPECT_EQ(o.out.find("❌"), std::string::npos) << o.out;
  expect_no_key(o);
}

TEST_F(ClientCheckTest, ByteOrderMarkSavedByNotepadIsSkipped) {
  SimProcess sim(dir_);
  ASSERT_TRUE(sim.started());
  write_bridge_config(sim.url(), kKey, "\xEF\xBB\xBF");
  dir_.write("data/config.json", "\xEF\xBB\xBF{\"server\": \"localhost\"}");

  const Outcome o = run_check();
  EXPECT_EQ(o.exit_code, 0) << o.out << o.err;
  EXPECT_NE(o.out.find("VPS                : " + sim.url() + "\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("Connexion au VPS   : acceptée\n"), std::string::npos) << o.out;
  expect_no_key(o);
}

TEST_F(ClientCheckTest, PlatformRefusesTheKey) {
  SimProcess sim(dir_);
  ASSERT_TRUE(sim.started());
  write_bridge_config(sim.url(), kWrongKey);
  write_config();

  const Outcome o = run_check();
  EXPECT_EQ(o.exit_code, 1) << o.out << o.err;
  EXPECT_NE(o.out.find("Connexion au VPS   : échec\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("❌ Le VPS refuse la connexion (HTTP 403): vérifiez company_id et api_key\n"),
            std::string::npos)
      << o.out;
  EXPECT_EQ(o.out.find("✅"), std::string::npos) << o.out;
  expect_no_key(o);
}

TEST_F(ClientCheckTest, PlatformUnreachable) {
  // A port nothing listens on: taken from a sim that is gone again.
  std::string url;
  {
    SimProcess sim(dir_);
    ASSERT_TRUE(sim.started());
    url = sim.url();
  }
  write_bridge_config(url, kKey);
  write_config();

  const Outcome o = run_check();
  EXPECT_EQ(o.exit_code, 1) << o.out << o.err;
  EXPECT_NE(o.out.find("❌ Le VPS ne répond pas: "), std::string::npos) << o.out;
  expect_no_key(o);
}

TEST_F(ClientCheckTest, NoBridgeConfig) {
  write_config();

  const Outcome o = run_check();
  EXPECT_EQ(o.exit_code, 1) << o.out << o.err;
  EXPECT_NE(o.out.find("bridge_config.json : non trouvé (valeurs par défaut)\n"), std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("config.json        : " + (data() / "config.json").string() + "\n"),
            std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("API Key            : absente\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("Connexion au VPS   : non vérifiée (pas d'API Key)\n"), std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("❌ API Key manquante. Vérifiez bridge_config.json\n"), std::string::npos)
      << o.out;
  EXPECT_NE(
      o.err.find("⚠️ bridge_config.json non trouvé. Utilisation des valeurs par défaut."),
      std::string::npos)
      << o.err;
}

TEST_F(ClientCheckTest, NoConfigJsonStillChecksThePlatform) {
  SimProcess sim(dir_);
  ASSERT_TRUE(sim.started());
  write_bridge_config(sim.url(), kKey);

  const Outcome o = run_check();
  EXPECT_EQ(o.exit_code, 1) << o.out << o.err;
  EXPECT_NE(o.out.find("config.json        : non trouvé ou invalide\n"), std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("Connexion au VPS   : acceptée\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("❌ config.json non trouvé. Chemins essayés: "), std::string::npos) << o.out;
  EXPECT_EQ(o.out.find("✅"), std::string::npos) << o.out;
  expect_no_key(o);
}

TEST_F(ClientCheckTest, BrokenBridgeConfigDoesNotQuoteTheKey) {
  // The string holding the key is never closed: a parser message would quote it.
  dir_.write("data/bridge_config.json", R"({"company_id": "1001", "api_key": ")" + kKey);
  write_config();

  const Outcome o = run_check();
  EXPECT_EQ(o.exit_code, 1) << o.out << o.err;
  EXPECT_NE(o.out.find("❌ bridge_config.json illisible (" +
                       (data() / "bridge_config.json").string() + "): JSON invalide à l'octet "),
            std::string::npos)
      << o.out;
  expect_no_key(o);
}

}  // namespace
}  // namespace bridge::test
