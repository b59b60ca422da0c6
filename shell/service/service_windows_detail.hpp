#pragma once

// What the Windows service's two halves share: its names and the service
// manager's handles.

#include "shell/service/windows_service.hpp"

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

namespace bridge::service::detail {

inline constexpr wchar_t kServiceName[] = L"TelvaraBridge";
inline constexpr wchar_t kDisplayName[] = L"Pont Telvara";
inline constexpr wchar_t kDescription[] =
    L"Pont Telvara : client sans interface entre Sage et la plateforme";
// The data folder override that the service's command line carries.
inline constexpr wchar_t kDataDirEnv[] = L"TELVARA_BRIDGE_DATA_DIR";

struct ServiceHandleClose {
  void operator()(SC_HANDLE handle) const {
    if (handle != nullptr) CloseServiceHandle(handle);
  }
};
using ServiceHandle = std::unique_ptr<std::remove_pointer_t<SC_HANDLE>, ServiceHandleClose>;

// The body the service manager starts: connects to it, runs `client_main` as
// the service and returns the process's exit code. `data_dir`, when not
// empty, becomes the data folder override.
int run_as_service(const std::wstring& data_dir, const ClientMain& client_main);

}  // namespace bridge::service::detail
