// The service's body: the dispatcher's connection to the service manager, the
// status reports and the control handler that stops the session.

#include "runtime/config/bridge_paths.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/wide_text.hpp"
#include "runtime/platform/windows_text.hpp"
#include "shell/service/service_windows_detail.hpp"

#include <shlobj.h>

#include <atomic>
#include <iostream>
#include <mutex>

namespace bridge::service {

namespace {

using namespace detail;

// The manager waits this long between two reports before it gives up on a
// start; a stop waits for the platform link's close (10 s at most).
constexpr DWORD kStartWaitHintMs = 30000;
constexpr DWORD kStopWaitHintMs = 20000;

struct Host {
  std::mutex mutex;
  SERVICE_STATUS_HANDLE handle = nullptr;
  SERVICE_STATUS status{};
  std::function<void()> stop;  // the running session's, while it runs
  const ClientMain* client_main = nullptr;
  int exit_code = 0;
};

Host& host() {
  static Host instance;
  return instance;
}

std::atomic<bool> in_service{false};

// Under host().mutex. Stop and shutdown are accepted once the session runs.
void report(Host& h, DWORD state, DWORD wait_hint_ms = 0, int exit_code = 0) {
  h.status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  h.status.dwCurrentState = state;
  h.status.dwControlsAccepted =
      state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
  h.status.dwWin32ExitCode = exit_code == 0 ? NO_ERROR : ERROR_SERVICE_SPECIFIC_ERROR;
  h.status.dwServiceSpecificExitCode = static_cast<DWORD>(exit_code);
  h.status.dwWaitHint = wait_hint_ms;
  const bool settled = state == SERVICE_RUNNING || state == SERVICE_STOPPED;
  h.status.dwCheckPoint = settled ? 0 : h.status.dwCheckPoint + 1;
  if (h.handle != nullptr) SetServiceStatus(h.handle, &h.status);
}

DWORD WINAPI on_control(DWORD control, DWORD, void*, void*) {
  switch (control) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN: {
      auto& h = host();
      const std::lock_guard lock(h.mutex);
      if (h.status.dwCurrentState != SERVICE_RUNNING) return NO_ERROR;
      log::info("[SERVICE] {} demandé par le gestionnaire de services",
                control == SERVICE_CONTROL_STOP ? "Arrêt" : "Arrêt du système");
      report(h, SERVICE_STOP_PENDING, kStopWaitHintMs);
      // Only posts the stop to the session's loop: quick enough to hold the lock,
      // which keeps the session from ending (and its client going) meanwhile.
      if (h.stop) h.stop();
      return NO_ERROR;
    }
    case SERVICE_CONTROL_INTERROGATE:
      return NO_ERROR;
    default:
      return ERROR_CALL_NOT_IMPLEMENTED;
  }
}

// The account's own local application data folder when the environment the
// manager gave the service names none (the data folder's parent otherwise
// falls back on the program folder).
void ensure_profile_folder_variable() {
  const auto set = [](const wchar_t* name) {
    return GetEnvironmentVariableW(name, nullptr, 0) > 1;  // more than the terminator
  };
  if (set(L"LOCALAPPDATA") || set(L"APPDATA")) return;
  wchar_t* folder = nullptr;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder)))
    SetEnvironmentVariableW(L"LOCALAPPDATA", folder);
  CoTaskMemFree(folder);
}

void WINAPI service_main(DWORD, LPWSTR*) {
  auto& h = host();
  {
    const std::lock_guard lock(h.mutex);
    h.handle = RegisterServiceCtrlHandlerExW(kServiceName, on_control, nullptr);
    if (h.handle == nullptr) {
      h.exit_code = 1;
      return;
    }
    report(h, SERVICE_START_PENDING, kStartWaitHintMs);
  }
  in_service = true;
  // The service's files live in its data folder, its working folder too (the
  // manager starts services in the system folder).
  const auto data_dir = paths::get_bridge_data_dir();
  SetCurrentDirectoryW(data_dir.c_str());
  log::open_file(data_dir / "logs");
  log::info("[SERVICE] Démarrage du service {} (dossier de données: {})",
            utf8::from_wide(kServiceName), platform::path_to_utf8(data_dir));
  int code = 1;
  try {
    code = (*h.client_main)();
  } catch (const std::exception& e) {
    log::error("❌ {}", e.what());
  }
  log::info("[SERVICE] Service arrêté (code de sortie {})", code);
  log::close_file();
  const std::lock_guard lock(h.mutex);
  h.stop = nullptr;
  h.exit_code = code;
  report(h, SERVICE_STOPPED, 0, code);
}

}  // namespace

int detail::run_as_service(const std::wstring& data_dir, const ClientMain& client_main) {
  if (!data_dir.empty()) SetEnvironmentVariableW(kDataDirEnv, data_dir.c_str());
  ensure_profile_folder_variable();
  host().client_main = &client_main;
  SERVICE_TABLE_ENTRYW table[] = {{const_cast<LPWSTR>(kServiceName), service_main},
                                  {nullptr, nullptr}};
  if (!StartServiceCtrlDispatcherW(table)) {
    const DWORD error = GetLastError();
    if (error == ERROR_FAILED_SERVICE_CONTROLLER_CONNECT) {
      std::cerr << "--service est réservé au gestionnaire de services Windows. Démarrez le "
                   "service avec : telvara-bridge-client --service-start\n";
      return 2;
    }
    std::cerr << "Connexion au gestionnaire de services impossible : "
              << platform::system_message(error) << "\n";
    return 1;
  }
  return host().exit_code;
}

bool under_service_manager() { return in_service; }

SessionStop::SessionStop(std::function<void()> stop) {
  if (!in_service) {
    console_.emplace(std::move(stop));
    return;
  }
  auto& h = host();
  const std::lock_guard lock(h.mutex);
  h.stop = std::move(stop);
  report(h, SERVICE_RUNNING);
  log::info("[SERVICE] Service démarré");
}

SessionStop::~SessionStop() {
  if (console_) return;
  auto& h = host();
  const std::lock_guard lock(h.mutex);
  h.stop = nullptr;
}

}  // namespace bridge::service
