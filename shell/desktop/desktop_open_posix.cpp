#include "runtime/core/values.hpp"
#include "shell/desktop/desktop_open.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <thread>

extern char** environ;

namespace bridge::desktop {

namespace {

void spawn_detached(const char* program, const std::filesystem::path& target) {
  std::string path = target.string();
  std::string name = program;
  char* argv[] = {name.data(), path.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
  if (rc == ENOENT) {
    throw BridgeError(std::string("Le programme ") + program +
                      " est introuvable : installez le paquet xdg-utils.");
  }
  if (rc != 0) {
    throw BridgeError(std::string("Impossible de lancer ") + program + " (erreur " +
                      std::to_string(rc) + ").");
  }
  // Reaped on the side: the caller never waits for the opener.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
}

}  // namespace

void open_file_in_editor(const std::filesystem::path& file) { spawn_detached("xdg-open", file); }

void open_folder_in_browser(const std::filesystem::path& folder) {
  spawn_detached("xdg-open", folder);
}

}  // namespace bridge::desktop
