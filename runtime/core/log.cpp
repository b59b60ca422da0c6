#include "runtime/core/log.hpp"

#include "runtime/core/utf8.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace bridge::log {
namespace {

// The log holds SQL text and values: like the configuration files, it is
// readable by its owner only, from its creation on. Narrows an existing
// `file`, and creates it when `create` is set.
void make_owner_only(const std::filesystem::path& file, bool create) {
#ifdef _WIN32
  // The per-user data folder is private to its user already.
  (void)file;
  (void)create;
#else
  const int fd =
      ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
  if (fd < 0) return;
  ::fchmod(fd, 0600);
  ::close(fd);
#endif
}

// The rotating file. Lines are handed to a writer thread that writes and
// flushes them in batches at most kFlushDelay later (sooner when many wait),
// so a request never waits for the disk nor wakes a thread per line. The queue
// is drained before the file is closed.
class FileSink {
 public:
  FileSink(std::filesystem::path folder, std::uintmax_t max_bytes, int keep)
      : folder_(std::move(folder)), max_bytes_(max_bytes), keep_(keep < 1 ? 1 : keep) {}

  ~FileSink() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    if (writer_.joinable()) writer_.join();
  }

  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  bool open() {
    // Older files may have been created readable by all.
    for (int i = 0; i <= keep_; ++i) make_owner_only(file(i), i == 0);
    out_.open(file(0), std::ios::binary | std::ios::app);
    if (!out_) return false;
    std::error_code ec;
    written_ = std::filesystem::file_size(file(0), ec);
    if (ec) written_ = 0;
    writer_ = std::thread([this] { run(); });
    return true;
  }

  void push(std::string line) {
    bool full = false;
    {
      const std::lock_guard lock(mutex_);
      queue_.push_back(std::move(line));
      full = queue_.size() >= kBatchLines;
    }
    if (full) wake_.notify_one();
  }

 private:
  static constexpr std::chrono::milliseconds kFlushDelay{200};
  static constexpr std::size_t kBatchLines = 256;

  std::filesystem::path file(int index) const {
    return folder_ /
           (index == 0 ? std::string("bridge.log") : "bridge.log." + std::to_string(index));
  }

  void rotate() {
    out_.close();
    std::error_code ec;
    std::filesystem::remove(file(keep_), ec);
    for (int i = keep_ - 1; i >= 0; --i) {
      std::filesystem::rename(file(i), file(i + 1), ec);
    }
    make_owner_only(file(0), true);
    out_.open(file(0), std::ios::binary | std::ios::trunc);
    written_ = 0;
  }

  void run() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait_for(lock, kFlushDelay,
                     [this] { return stopping_ || queue_.size() >= kBatchLines; });
      if (queue_.empty()) {
        if (stopping_) return;  // everything is written
        continue;
      }
      std::deque<std::string> batch;
      batch.swap(queue_);
      lock.unlock();
      for (const auto& line : batch) {
        if (written_ + line.size() > max_bytes_) rotate();
        out_ << line;
        written_ += line.size();
      }
      out_.flush();
      lock.lock();
    }
  }

  std::filesystem::path folder_;
  std::uintmax_t max_bytes_;
  int keep_;
  std::ofstream out_;  // writer thread only, once open() has returned
  std::uintmax_t written_ = 0;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::string> queue_;
  bool stopping_ = false;
  std::thread writer_;
};

struct State {
  std::mutex mutex;
  Level min_level = Level::Debug;
  bool to_stderr = true;
  int next_id = 1;
  std::map<int, Sink> sinks;
  std::vector<std::string> secrets;
  std::unique_ptr<FileSink> file;
};

State& state() {
  static State s;
  return s;
}

std::string timestamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02},{:03}", tm.tm_year + 1900, tm.tm_mon + 1,
                     tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
}

void redact(std::string& line, const std::vector<std::string>& secrets) {
  for (const auto& secret : secrets) {
    for (auto pos = line.find(secret); pos != std::string::npos; pos = line.find(secret, pos)) {
      line.replace(pos, secret.size(), "***");
    }
  }
}

}  // namespace

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const char32_t c = utf8::next(text, i);
    if (c == utf8::kInvalid) {
      out += "\xEF\xBF\xBD";  // U+FFFD for each invalid sequence
    } else if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && c != 0x2028 && c != 0x2029) {
      out.append(text.substr(start, i - start));
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      out += fmt::format("\\x{:02x}", static_cast<unsigned>(c));
    } else {
      out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
    }
  }
  return out;
}

std::string_view level_name(Level level) {
  switch (level) {
    case Level::Debug:
      return "DEBUG";
    case Level::Info:
      return "INFO";
    case Level::Success:
      return "SUCCESS";
    case Level::Warning:
      return "WARNING";
    case Level::Error:
      return "ERROR";
  }
  return "INFO";
}

int add_sink(Sink sink) {
  auto& s = state();
  const std::lock_guard lock(s.mutex);
  const int id = s.next_id++;
  s.sinks.emplace(id, std::move(sink));
  return id;
}

void remove_sink(int id) {
  auto& s = state();
  const std::lock_guard lock(s.mutex);
  s.sinks.erase(id);
}

void set_stderr_enabled(bool enabled) {
  auto& s = state();
  const std::lock_guard lock(s.mutex);
  s.to_stderr = enabled;
}

void set_min_level(Level level) {
  auto& s = state();
  const std::lock_guard lock(s.mutex);
  s.min_level = level;
}

bool open_file(const std::filesystem::path& folder, std::uintmax_t max_bytes, int keep) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  auto sink = std::make_unique<FileSink>(folder, max_bytes, keep);
  if (!sink->open()) return false;
  auto& s = state();
  const std::lock_guard lock(s.mutex);
  s.file = std::move(sink);
  return true;
}

void close_file() {
  auto& s = state();
  const std::lock_guard lock(s.mutex);
  s.file.reset();
}

void add_secret(std::string secret) {
  if (secret.empty()) return;
  auto& s = state();
  const std::lock_guard lock(s.mutex);
  for (const auto& known : s.secrets) {
    if (known == secret) return;
  }
  s.secrets.push_back(std::move(secret));
}

void write(Level level, std::string_view message) {
  auto& s = state();
  const std::lock_guard lock(s.mutex);
  if (level < s.min_level) return;
  std::string text(message);
  redact(text, s.secrets);
  text = printable(text);
  if (s.to_stderr || s.file) {
    std::string line = fmt::format("{} | {:<7} | {}\n", timestamp(), level_name(level), text);
    if (s.to_stderr) {
      std::fwrite(line.data(), 1, line.size(), stderr);
    }
    if (s.file) s.file->push(std::move(line));
  }
  for (const auto& [id, sink] : s.sinks) sink(level, text);
}

struct Capture::State {
  mutable std::mutex mutex;
  std::string text;
};

Capture::Capture() : state_(std::make_shared<State>()) {
  id_ = add_sink([st = state_](Level level, std::string_view message) {
    const std::lock_guard lock(st->mutex);
    st->text.append(level_name(level)).append(": ").append(message).append("\n");
  });
}

Capture::~Capture() { remove_sink(id_); }

std::string Capture::text() const {
  const std::lock_guard lock(state_->mutex);
  return state_->text;
}

bool Capture::contains(std::string_view needle) const {
  return text().find(needle) != std::string::npos;
}

}  // namespace bridge::log
