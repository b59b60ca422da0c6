/*
 * Runs a real tinyproxy as a child process for the lifetime of a ProxyProcess. The constructor
 * picks a free loopback port, writes a config file, forks, and polls until the port accepts
 * connections, trying again with another port if needed. A non-zero port_ marks success, and the
 * destructor stops the child and reaps it.
 */
#include "tests/support/proxy_process.hpp"

#include "tests/support/temp_dir.hpp"

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bridge::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A loopback port free right now (the system's choice for a throwaway socket).
int free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  // sin_port is still zero, which asks the system to choose; getsockname then writes the chosen
  // port back into address.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(fd);
    throw std::runtime_error("aucun port libre sur 127.0.0.1");
  }
  close(fd);
  return ntohs(address.sin_port);
}

bool accepts_connections(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  close(fd);
  return ok;
}

std::string tinyproxy_program() {
  for (const char* path : {"/usr/bin/tinyproxy", "/usr/sbin/tinyproxy"}) {
    if (fs::exists(path)) return path;
  }
  throw std::runtime_error("tinyproxy introuvable: lancez scripts/setup-deps");
}

}  // namespace

ProxyProcess::ProxyProcess(const fs::path& folder, Options options)
    : log_path_(folder / "tinyproxy.log") {
  // Looked up first, so a missing tinyproxy throws before any folder or process is created.
  const std::string program = tinyproxy_program();
  fs::create_directories(folder);
  // The port may be taken between the probe and the start: a few tries.
  for (int attempt = 0; attempt < 5 && port_ == 0; ++attempt) {
    const int port = free_port();
    const fs::path config = folder / "tinyproxy.conf";
    {
      // The enclosing block closes the stream before the fork, so the child reads a complete file.
      // Each attempt overwrites the previous config.
      std::ofstream out(config);
      out << "Port " << port << "\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\n"
          << "LogLevel Info\nLogFile \"" << log_path_.string() << "\"\n";
      if (options.basic_auth) {
        out << "BasicAuth " << options.basic_auth->first << " " << options.basic_auth->second
            << "\n";
      }
      // With no ports listed no line is written, and tinyproxy then allows CONNECT to any port.
      for (const int allowed : options.connect_ports) out << "ConnectPort " << allowed << "\n";
    }
    const pid_t pid = fork();
    if (pid == 0) {
      const int null_fd = open("/dev/null", O_WRONLY);
      if (null_fd >= 0) {
        dup2(null_fd, 1);
        dup2(null_fd, 2);
      }
      // -d keeps tinyproxy in the foreground, so pid remains the proxy itself and can be signalled
      // and waited for.
      execl(program.c_str(), program.c_str(), "-d", "-c", config.c_str(), nullptr);
      // Reached only if execl fails. _exit skips the exit handlers and buffers copied from the
      // test process.
      _exit(127);
    }
    // 500 waits of 10 ms give each attempt about five seconds.
    for (int i = 0; i < 500; ++i) {
      if (accepts_connections(port)) {
        pid_ = pid;
        port_ = port;
        break;
      }
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) break;  // gone (port taken): already reaped
      std::this_thread::sleep_for(10ms);
    }
    // Zero means the child is still running but never answered. A child reaped in the loop gives
    // -1 instead, so its old pid is not signalled.
    if (port_ == 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  // The destructor does not run after this throw, hence the clean-up above.
  if (port_ == 0) throw std::runtime_error("tinyproxy ne démarre pas: voir " + log_path_.string());
}

ProxyProcess::~ProxyProcess() {
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

std::string ProxyProcess::url(const std::string& credentials) const {
  // Credentials are inserted as given, so "user:pass" becomes "user:pass@" before the host,
  // without escaping.
  return "http://" + (credentials.empty() ? "" : credentials + "@") +
         "127.0.0.1:" + std::to_string(port_);
}

std::string ProxyProcess::log() const { return read_file(log_path_); }

}  // namespace bridge::test
