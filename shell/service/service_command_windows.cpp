// The service verbs of telvara-bridge-client: install, start, stop, remove and
// show the Windows service, and the entry the service manager starts.

#include "runtime/core/wide_text.hpp"
#include "runtime/platform/windows_text.hpp"
#include "shell/service/service_windows_detail.hpp"

#include <fmt/format.h>
#include <shellapi.h>

// After windows.h, whose types they use.
#include <aclapi.h>
#include <sddl.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>
#include <vector>

namespace bridge::service {

namespace {

using namespace detail;
namespace fs = std::filesystem;

const std::string kName = utf8::from_wide(kServiceName);

int fail(std::string_view what, DWORD code) {
  if (code == ERROR_ACCESS_DENIED) {
    std::cerr << what
              << " : accès refusé. Lancez la commande dans une invite de commandes ouverte en tant "
                 "qu'administrateur.\n";
  } else {
    std::cerr << what << " : " << platform::system_message(code) << "\n";
  }
  return 1;
}

void warn(std::string_view what, DWORD code) {
  std::cerr << "⚠️ " << what << " : " << platform::system_message(code) << "\n";
}

ServiceHandle open_manager(DWORD access) {
  return ServiceHandle(OpenSCManagerW(nullptr, nullptr, access));
}

// The installed service, or nullptr with the message printed.
ServiceHandle open_service(DWORD access) {
  const ServiceHandle manager = open_manager(SC_MANAGER_CONNECT);
  if (!manager) {
    fail("Ouverture du gestionnaire de services impossible", GetLastError());
    return nullptr;
  }
  ServiceHandle service(OpenServiceW(manager.get(), kServiceName, access));
  if (!service) {
    const DWORD error = GetLastError();
    if (error == ERROR_SERVICE_DOES_NOT_EXIST) {
      std::cerr << fmt::format(
          "Le service {} n'est pas installé (telvara-bridge-client --service-install).\n", kName);
    } else {
      fail(fmt::format("Ouverture du service {} impossible", kName), error);
    }
  }
  return service;
}

std::optional<SERVICE_STATUS_PROCESS> query(SC_HANDLE service) {
  SERVICE_STATUS_PROCESS status{};
  DWORD needed = 0;
  if (!QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                            sizeof(status), &needed))
    return std::nullopt;
  return status;
}

// Polls until the service leaves `pending` or `timeout` passes.
std::optional<SERVICE_STATUS_PROCESS> wait_while(SC_HANDLE service, DWORD pending,
                                                 std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto status = query(service);
    if (!status || status->dwCurrentState != pending ||
        std::chrono::steady_clock::now() >= deadline)
      return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

int exit_code_of(const SERVICE_STATUS_PROCESS& status) {
  if (status.dwWin32ExitCode == ERROR_SERVICE_SPECIFIC_ERROR)
    return static_cast<int>(status.dwServiceSpecificExitCode);
  return static_cast<int>(status.dwWin32ExitCode);
}

std::string state_text(DWORD state) {
  switch (state) {
    case SERVICE_RUNNING:
      return "démarré";
    case SERVICE_STOPPED:
      return "arrêté";
    case SERVICE_START_PENDING:
      return "démarrage en cours";
    case SERVICE_STOP_PENDING:
      return "arrêt en cours";
    default:
      return fmt::format("état {}", state);
  }
}

// The data folder given at install: created for the service's account and the
// administrators alone (it holds the API key and the SQL password), with the
// shipped templates to fill in. An existing folder and existing files stay
// as they are.
void prepare_data_dir(const fs::path& dir) {
  std::error_code ec;
  if (!fs::exists(dir, ec)) {
    fs::create_directories(dir.parent_path(), ec);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(
            L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", SDDL_REVISION_1, &descriptor, nullptr)) {
      SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
      CreateDirectoryW(dir.c_str(), &attributes);
      LocalFree(descriptor);
    }
    if (!fs::is_directory(dir, ec)) {
      fail(fmt::format("Création du dossier de données {} impossible", platform::path_to_utf8(dir)),
           GetLastError());
      return;
    }
  }
  const platform::Layout layout = platform::current_layout();
  if (!layout.packaged) return;
  for (const char* name : {"config.json", "bridge_config.json"}) {
    CopyFileW((layout.resource_dir / name).c_str(), (dir / name).c_str(), TRUE);
  }
}

int install(const std::wstring& data_dir) {
  std::wstring command =
      platform::command_line_argument(platform::program_path().wstring()) + L" --service";
  fs::path data_path;
  if (!data_dir.empty()) {
    data_path = fs::absolute(fs::path(data_dir)).lexically_normal();
    if (!data_path.has_filename() && data_path.has_relative_path())
      data_path = data_path.parent_path();
    command += L" --data-dir " + platform::command_line_argument(data_path.wstring());
  }
  const ServiceHandle manager = open_manager(SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE);
  if (!manager) return fail("Ouverture du gestionnaire de services impossible", GetLastError());
  // The local system account, as the manager gives by default; the account can
  // be changed in the service's properties.
  const ServiceHandle service(CreateServiceW(
      manager.get(), kServiceName, kDisplayName, SERVICE_CHANGE_CONFIG | SERVICE_QUERY_STATUS,
      SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, command.c_str(), nullptr,
      nullptr, nullptr, nullptr, nullptr));
  if (!service) {
    const DWORD error = GetLastError();
    if (error == ERROR_SERVICE_EXISTS) {
      std::cerr << fmt::format(
          "Le service {} est déjà installé. Supprimez-le d'abord : "
          "telvara-bridge-client --service-remove\n",
          kName);
      return 1;
    }
    return fail(fmt::format("Installation du service {} impossible", kName), error);
  }
  SERVICE_DESCRIPTIONW description{const_cast<LPWSTR>(kDescription)};
  if (!ChangeServiceConfig2W(service.get(), SERVICE_CONFIG_DESCRIPTION, &description))
    warn("Description du service non enregistrée", GetLastError());
  // Restarted 10 s after a crash, which the session's own reconnections do not
  // cover; the count of failures resets after a day.
  SC_ACTION restart{SC_ACTION_RESTART, 10000};
  SERVICE_FAILURE_ACTIONSW actions{};
  actions.dwResetPeriod = 24 * 60 * 60;
  actions.cActions = 1;
  actions.lpsaActions = &restart;
  if (!ChangeServiceConfig2W(service.get(), SERVICE_CONFIG_FAILURE_ACTIONS, &actions))
    warn("Redémarrage après incident non configuré", GetLastError());

  std::cout << fmt::format("Service {} installé (démarrage automatique, compte système local).\n",
                           kName);
  if (data_path.empty()) {
    std::cout << "Dossier de données : TelvaraBridge dans le dossier local des applications du "
                 "compte du service (LOCALAPPDATA).\n";
  } else {
    prepare_data_dir(data_path);
    std::cout << fmt::format("Dossier de données : {}\n", platform::path_to_utf8(data_path));
  }
  std::cout << "Renseignez-y bridge_config.json et config.json, puis lancez : "
               "telvara-bridge-client --service-start\n";
  return 0;
}

int start() {
  const ServiceHandle service = open_service(SERVICE_START | SERVICE_QUERY_STATUS);
  if (!service) return 1;
  if (!StartServiceW(service.get(), 0, nullptr)) {
    const DWORD error = GetLastError();
    if (error == ERROR_SERVICE_ALREADY_RUNNING) {
      std::cout << fmt::format("Le service {} est déjà démarré.\n", kName);
      return 0;
    }
    return fail(fmt::format("Démarrage du service {} impossible", kName), error);
  }
  const auto status = wait_while(service.get(), SERVICE_START_PENDING, std::chrono::seconds(60));
  if (status && status->dwCurrentState == SERVICE_RUNNING) {
    std::cout << fmt::format("Service {} démarré.\n", kName);
    return 0;
  }
  if (status && status->dwCurrentState == SERVICE_STOPPED) {
    std::cerr << fmt::format(
        "Le service {} s'est arrêté pendant son démarrage (code de sortie {}) : voir bridge.log "
        "dans le dossier logs de son dossier de données.\n",
        kName, exit_code_of(*status));
    return 1;
  }
  std::cerr << fmt::format("Le service {} ne répond pas ({}).\n", kName,
                           status ? state_text(status->dwCurrentState) : "état inconnu");
  return 1;
}

// Stops the service and waits for it; 0 once it is stopped.
int stop_and_wait(SC_HANDLE service) {
  auto status = query(service);
  if (status && status->dwCurrentState == SERVICE_STOPPED) {
    std::cout << fmt::format("Le service {} est déjà arrêté.\n", kName);
    return 0;
  }
  SERVICE_STATUS ignored{};
  if (!ControlService(service, SERVICE_CONTROL_STOP, &ignored)) {
    const DWORD error = GetLastError();
    if (error != ERROR_SERVICE_NOT_ACTIVE)
      return fail(fmt::format("Arrêt du service {} impossible", kName), error);
  }
  status = wait_while(service, SERVICE_STOP_PENDING, std::chrono::seconds(30));
  if (!status || status->dwCurrentState != SERVICE_STOPPED) {
    std::cerr << fmt::format("Le service {} ne s'est pas arrêté ({}).\n", kName,
                             status ? state_text(status->dwCurrentState) : "état inconnu");
    return 1;
  }
  std::cout << fmt::format("Service {} arrêté (code de sortie {}).\n", kName,
                           exit_code_of(*status));
  return 0;
}

int stop() {
  const ServiceHandle service = open_service(SERVICE_STOP | SERVICE_QUERY_STATUS);
  return service ? stop_and_wait(service.get()) : 1;
}

int remove() {
  const ServiceHandle service = open_service(DELETE | SERVICE_STOP | SERVICE_QUERY_STATUS);
  if (!service) return 1;
  if (stop_and_wait(service.get()) != 0) return 1;
  if (!DeleteService(service.get()))
    return fail(fmt::format("Suppression du service {} impossible", kName), GetLastError());
  std::cout << fmt::format(
      "Service {} supprimé. Le dossier de données et sa configuration restent en place.\n", kName);
  return 0;
}

int status() {
  const ServiceHandle service = open_service(SERVICE_QUERY_STATUS | SERVICE_QUERY_CONFIG);
  if (!service) return 1;
  const auto state = query(service.get());
  if (!state) return fail(fmt::format("État du service {} illisible", kName), GetLastError());
  std::cout << fmt::format("Service {} : {}\n", kName, state_text(state->dwCurrentState));
  if (state->dwCurrentState == SERVICE_STOPPED &&
      state->dwWin32ExitCode != ERROR_SERVICE_NEVER_STARTED)
    std::cout << fmt::format("Dernier code de sortie : {}\n", exit_code_of(*state));
  DWORD needed = 0;
  QueryServiceConfigW(service.get(), nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
  if (needed > 0 && QueryServiceConfigW(service.get(), config, needed, &needed))
    std::cout << "Commande : " << utf8::from_wide(config->lpBinaryPathName) << "\n";
  return 0;
}

// The arguments after the program's name as Windows passed them (UTF-16, so
// any folder name survives).
std::vector<std::wstring> wide_arguments() {
  int count = 0;
  LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> out;
  for (int i = 1; i < count; ++i) out.emplace_back(list[i]);
  LocalFree(list);
  return out;
}

}  // namespace

std::string_view usage() {
  return "\n       telvara-bridge-client --service-install [--data-dir DOSSIER]\n"
         "       telvara-bridge-client --service-start | --service-stop | --service-status | "
         "--service-remove";
}

std::optional<int> run_service_command(int argc, char** argv, const ClientMain& client_main) {
  if (argc < 2 || std::string_view(argv[1]).rfind("--service", 0) != 0) return std::nullopt;
  const std::vector<std::wstring> args = wide_arguments();
  const std::wstring& verb = args.at(0);
  std::wstring data_dir;
  bool valid = true;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == L"--data-dir" && i + 1 < args.size() && !args[i + 1].empty()) {
      data_dir = args[++i];
    } else {
      valid = false;
    }
  }
  const bool takes_data_dir = verb == L"--service" || verb == L"--service-install";
  if (!valid || (!data_dir.empty() && !takes_data_dir)) {
    std::cerr << "usage: telvara-bridge-client [--check]" << usage() << "\n";
    return 2;
  }
  if (verb == L"--service") return run_as_service(data_dir, client_main);
  if (verb == L"--service-install") return install(data_dir);
  if (verb == L"--service-start") return start();
  if (verb == L"--service-stop") return stop();
  if (verb == L"--service-remove") return remove();
  if (verb == L"--service-status") return status();
  std::cerr << "usage: telvara-bridge-client [--check]" << usage() << "\n";
  return 2;
}

}  // namespace bridge::service
