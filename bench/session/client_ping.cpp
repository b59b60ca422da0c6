// client-ping: `local/ping` round trips of a client program, Linux or Windows
// (under Wine), measured from the platform's side over loopback, and its
// resident memory once idle. Several programs in one run are measured one
// after the other in the same conditions:
//
//   client-ping ROUNDS PROGRAM [PROGRAM...]
//
// A PROGRAM ending in ".exe" is started with wine64 (WINEPREFIX as set) and
// sees its data folder through Wine's drive Z:.

#include "runtime/core/json.hpp"

#include <fmt/format.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace fs = std::filesystem;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

long rss_kb(pid_t pid) {
  std::ifstream status(fmt::format("/proc/{}/status", pid));
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

pid_t start(const std::string& program, const fs::path& data_dir) {
  const bool windows = program.size() > 4 && program.substr(program.size() - 4) == ".exe";
  const std::string data = windows ? "Z:" + data_dir.string() : data_dir.string();
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("TELVARA_BRIDGE_DATA_DIR", data.c_str(), 1);
    if (chdir(data_dir.c_str()) != 0) _exit(127);
    if (windows) {
      execl("/usr/lib/wine/wine64", "wine64", program.c_str(), static_cast<char*>(nullptr));
    } else {
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  return pid;
}

void measure(const std::string& program, int rounds) {
  const fs::path dir = fs::temp_directory_path() / fmt::format("client-ping-{}", getpid());
  fs::create_directories(dir);
  asio::io_context io;
  tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
  std::ofstream(dir / "bridge_config.json") << fmt::format(
      R"({{"vps_url": "ws://127.0.0.1:{}", "company_id": "1", "api_key": "cle-ping"}})",
      acceptor.local_endpoint().port());
  std::ofstream(dir / "config.json") << R"({"server": "localhost", "database": "PING"})";

  const auto launched = Clock::now();
  const pid_t pid = start(program, dir);
  websocket::stream<tcp::socket> ws(io);
  acceptor.accept(ws.next_layer());
  ws.accept();
  const auto connected = Clock::now();
  ws.text(true);
  beast::flat_buffer buffer;
  ws.read(buffer);  // the heartbeat sent at connect
  const std::string request = bridge::dump_frame(bridge::Json{
      {"type", "request"}, {"request_id", "p"}, {"endpoint", "local/ping"}, {"params", {}}});
  std::vector<double> micros;
  for (int i = 0; i < rounds + 20; ++i) {
    const auto sent = Clock::now();
    ws.write(asio::buffer(request));
    buffer.clear();
    ws.read(buffer);
    const auto took = std::chrono::duration<double, std::micro>(Clock::now() - sent).count();
    if (i >= 20) micros.push_back(took);  // the first ones warm the caches up
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const long idle_kb = rss_kb(pid);
  std::sort(micros.begin(), micros.end());
  const auto at = [&](double q) { return micros[static_cast<size_t>(q * (micros.size() - 1))]; };
  fmt::print(
      "{}\n  connexion après {:.0f} ms; local/ping sur {} allers-retours: médiane {:.0f} µs, "
      "p90 {:.0f} µs, min {:.0f} µs; mémoire résidente au repos {} Ko\n",
      program, std::chrono::duration<double, std::milli>(connected - launched).count(), rounds,
      at(0.5), at(0.9), micros.front(), idle_kb);
  boost::system::error_code ignored;
  ws.close(websocket::close_code::normal, ignored);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fmt::print(stderr, "usage: client-ping TOURS PROGRAMME [PROGRAMME...]\n");
    return 2;
  }
  const int rounds = std::max(1, std::atoi(argv[1]));
  for (int i = 2; i < argc; ++i) measure(argv[i], rounds);
  return 0;
}
