#pragma once

// Blocking calls of the wizard (HTTPS, ODBC) on worker threads. A finished
// call posts a message to the window; the window procedure hands it to
// deliver(), which runs the call's continuation on the window's thread.

#include "shell/desktop/wizard_services.hpp"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace bridge::desktop::win32 {

class BackgroundTasks {
 public:
  BackgroundTasks() = default;
  // Waits for the calls still running; their results go nowhere.
  ~BackgroundTasks();
  BackgroundTasks(const BackgroundTasks&) = delete;
  BackgroundTasks& operator=(const BackgroundTasks&) = delete;

  // Where finished calls are announced: `message` with the call's id in wParam.
  void attach(HWND window, UINT message);

  // Runs `work` on a new thread; `apply` later on the window's thread.
  void start(std::function<Feedback()> work, std::function<void(const Feedback&)> apply);

  // The window procedure's part for the attached message.
  void deliver(WPARAM id);

 private:
  struct Finished {
    std::mutex mutex;
    std::map<std::uint64_t, Feedback> results;
  };

  HWND window_ = nullptr;
  UINT message_ = 0;
  std::uint64_t next_id_ = 0;
  std::map<std::uint64_t, std::function<void(const Feedback&)>> waiting_;  // window thread only
  std::shared_ptr<Finished> finished_ = std::make_shared<Finished>();
  std::vector<std::thread> threads_;
};

}  // namespace bridge::desktop::win32
