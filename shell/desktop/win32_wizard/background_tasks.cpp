/*
 * Runs each call on its own thread and brings its Feedback back by id. The worker stores the
 * result in the locked map and posts the id, which deliver() matches with the continuation in
 * waiting_. attach() must come before start(), since each worker gets its own copy of window and
 * message.
 */
#include "shell/desktop/win32_wizard/background_tasks.hpp"

#include <fmt/format.h>

namespace bridge::desktop::win32 {

BackgroundTasks::~BackgroundTasks() {
  for (auto& thread : threads_) thread.join();
}

void BackgroundTasks::attach(HWND window, UINT message) {
  window_ = window;
  message_ = message;
}

void BackgroundTasks::start(std::function<Feedback()> work,
                            std::function<void(const Feedback&)> apply) {
  const std::uint64_t id = ++next_id_;
  waiting_.emplace(id, std::move(apply));
  threads_.emplace_back(
      [finished = finished_, window = window_, message = message_, id, work = std::move(work)] {
        Feedback result;
        try {
          result = work();
        } catch (const std::exception& e) {
          result = {fmt::format("❌ Erreur: {}", e.what()), std::string(kColourFailure), false};
        }
        {
          const std::lock_guard lock(finished->mutex);
          finished->results.emplace(id, std::move(result));
        }
        // Fails harmlessly once the window is gone.
        PostMessageW(window, message, static_cast<WPARAM>(id), 0);
      });
}

void BackgroundTasks::deliver(WPARAM id) {
  Feedback result;
  {
    const std::lock_guard lock(finished_->mutex);
    const auto found = finished_->results.find(id);
    // An id already delivered has no result left.
    if (found == finished_->results.end()) return;
    result = std::move(found->second);
    finished_->results.erase(found);
  }
  const auto apply = waiting_.find(id);
  if (apply == waiting_.end()) return;
  // Taken out of waiting_ before it runs, so the continuation may itself call start() and change
  // the map.
  auto continuation = std::move(apply->second);
  waiting_.erase(apply);
  continuation(result);
}

}  // namespace bridge::desktop::win32
