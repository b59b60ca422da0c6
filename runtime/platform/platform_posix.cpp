#include "runtime/core/values.hpp"
#include "runtime/platform/platform.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

namespace bridge::platform {

namespace {

// Closes a descriptor and, unless released, removes the temporary file it wrote.
class TempFile {
 public:
  TempFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!released_) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fd_; }
  // Closes the descriptor, reporting the error a delayed write may surface only here.
  bool close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0;
  }
  void release() { released_ = true; }

 private:
  int fd_;
  std::filesystem::path path_;
  bool released_ = false;
};

[[noreturn]] void fail(const std::filesystem::path& path, int err) {
  throw BridgeError(
      fmt::format("Impossible d'écrire le fichier {} : {}", path.string(), std::strerror(err)));
}

std::string temp_name(const std::filesystem::path& path) {
  std::random_device rd;
  return fmt::format(".{}.{}.{:08x}.tmp", path.filename().string(), ::getpid(), rd());
}

}  // namespace

std::filesystem::path program_path() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Without /proc the working directory stands in for the program's folder.
  if (ec) return std::filesystem::current_path(ec) / "telvara-bridge";
  return path;
}

int process_id() { return static_cast<int>(::getpid()); }

std::optional<std::string> detail::process_env(const std::string& name) {
  if (const char* value = std::getenv(name.c_str())) return std::string(value);
  return std::nullopt;
}

void write_private_file_atomically(const std::filesystem::path& path, std::string_view content) {
  const auto dir = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  const auto temp_path = dir / temp_name(path);
  // 0600 from creation on: the file holds the API key and the SQL password.
  const int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) fail(path, errno);
  TempFile temp(fd, temp_path);
  // An existing umask cannot widen 0600, but fchmod makes the mode explicit.
  if (::fchmod(fd, 0600) != 0) fail(path, errno);
  const char* data = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(path, errno);
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) fail(path, errno);
  if (!temp.close()) fail(path, errno);
  if (::rename(temp_path.c_str(), path.c_str()) != 0) fail(path, errno);
  temp.release();
  // Make the rename itself durable; a failure here leaves a complete file either way.
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
}

void prepare_console() {}

ConsoleStop::ConsoleStop(std::function<void()> /*stop*/) {}
ConsoleStop::~ConsoleStop() = default;

}  // namespace bridge::platform
