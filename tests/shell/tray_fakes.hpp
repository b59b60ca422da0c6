#pragma once

// Stand-ins for what the tray drives: a session the test connects, stops
// slowly or fails, an icon that records what it shows, a desktop that records
// what it was asked to open.

#include "runtime/core/values.hpp"
#include "shell/desktop/tray_interfaces.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bridge::test {

// A gate a thread waits at until the test opens it.
class Gate {
 public:
  explicit Gate(bool open = true) : open_(open) {}
  void open() {
    {
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    cv_.notify_all();
  }
  void close() {
    const std::lock_guard lock(mutex_);
    open_ = false;
  }
  void wait() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_;
};

class FakeSession : public desktop::BridgeSession {
 public:
  void run() override {
    if (run_counter) ++*run_counter;
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return stop_; });
    lock.unlock();
    close_gate.wait();  // a slow close keeps the session alive past the stop
    connected = false;
    finished = true;
  }
  void request_stop() override {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    cv_.notify_all();
  }
  bool is_connected() const override { return connected; }
  // The session ends on its own, as after a fatal error.
  void end() { request_stop(); }

  std::atomic<bool> connected{false};
  std::atomic<bool> finished{false};
  std::atomic<int>* run_counter = nullptr;  // outlives the session
  Gate close_gate;

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool stop_ = false;
};

class FakeIcon : public desktop::TrayIcon {
 public:
  void run(bool connected, const std::string& title, desktop::MenuProvider menu) override {
    update(connected, title);
    gate_.wait();
  }
  void update(bool connected, const std::string& title) override {
    const std::lock_guard lock(mutex_);
    titles_.push_back(title);
    connected_ = connected;
  }
  void stop() override { gate_.open(); }

  std::vector<std::string> titles() const {
    const std::lock_guard lock(mutex_);
    return titles_;
  }
  bool connected() const {
    const std::lock_guard lock(mutex_);
    return connected_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> titles_;
  bool connected_ = false;
  Gate gate_{false};
};

class FakeDesktop : public desktop::Desktop {
 public:
  void show_info(const std::string& title, const std::string& text) override {
    if (fail_boxes) throw BridgeError("pas d'affichage");
    boxes.push_back("info|" + title + "|" + text);
  }
  void show_error(const std::string& title, const std::string& text) override {
    if (fail_boxes) throw BridgeError("pas d'affichage");
    boxes.push_back("error|" + title + "|" + text);
  }
  void open_in_editor(const std::filesystem::path& file) override {
    if (opener) opener(file);
    opened.push_back(file);
  }
  void open_folder(const std::filesystem::path& folder) override {
    if (opener) opener(folder);
    opened.push_back(folder);
  }

  bool fail_boxes = false;
  // When set, runs before a path is recorded (the system's own opener).
  std::function<void(const std::filesystem::path&)> opener;
  std::vector<std::string> boxes;
  std::vector<std::filesystem::path> opened;
};

// Polls `condition` every millisecond for up to 10 s.
inline bool eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace bridge::test
