#include "runtime/core/values.hpp"
#include "runtime/core/wide_text.hpp"
#include "runtime/platform/platform.hpp"
#include "runtime/platform/windows_text.hpp"

#include <fmt/format.h>
#include <windows.h>

// After windows.h, whose types they use.
#include <aclapi.h>
#include <sddl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <random>

namespace bridge::platform {

std::string system_message(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = length > 0 ? utf8::from_wide(std::wstring_view(buffer, length)) : "";
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  return text.empty() ? fmt::format("erreur {}", code) : text;
}

std::wstring command_line_argument(std::wstring_view argument) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

namespace {

[[noreturn]] void fail(const std::filesystem::path& path, DWORD code) {
  throw BridgeError(fmt::format("Impossible d'écrire le fichier {} : {}", path_to_utf8(path),
                                system_message(code)));
}

struct HandleClose {
  void operator()(HANDLE handle) const {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};
using Handle = std::unique_ptr<void, HandleClose>;

struct LocalFreeDeleter {
  void operator()(void* memory) const { LocalFree(memory); }
};

// A security descriptor whose protected DACL grants the current user alone
// full access: nothing inherited from the folder widens it.
std::unique_ptr<void, LocalFreeDeleter> owner_only_descriptor() {
  HANDLE raw_token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw_token)) return nullptr;
  const Handle token(raw_token);
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  if (size == 0 || !GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size))
    return nullptr;
  const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
  wchar_t* sid_text = nullptr;
  if (!ConvertSidToStringSidW(user->User.Sid, &sid_text)) return nullptr;
  const std::unique_ptr<void, LocalFreeDeleter> sid_owner(sid_text);
  const std::wstring sddl = std::wstring(L"D:P(A;;FA;;;") + sid_text + L")";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                            &descriptor, nullptr))
    return nullptr;
  return std::unique_ptr<void, LocalFreeDeleter>(descriptor);
}

std::wstring temp_name(const std::filesystem::path& path) {
  std::random_device rd;
  return utf8::to_wide(
      fmt::format(".{}.{}.{:08x}.tmp", path_to_utf8(path.filename()), GetCurrentProcessId(), rd()));
}

}  // namespace

std::filesystem::path program_path() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      std::error_code ec;
      return std::filesystem::current_path(ec) / "telvara-bridge.exe";
    }
    if (length < buffer.size()) {
      buffer.resize(length);
      return std::filesystem::path(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

int process_id() { return static_cast<int>(GetCurrentProcessId()); }

std::optional<std::string> detail::process_env(const std::string& name) {
  const std::wstring wide_name = utf8::to_wide(name);
  SetLastError(ERROR_SUCCESS);
  const DWORD needed = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (needed == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::wstring value(needed, L'\0');
  const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), needed);
  value.resize(length < needed ? length : 0);
  return utf8::from_wide(value);
}

void write_private_file_atomically(const std::filesystem::path& path, std::string_view content) {
  const auto dir = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  const std::filesystem::path temp_path = dir / temp_name(path);
  auto descriptor = owner_only_descriptor();
  if (!descriptor) fail(path, GetLastError());
  SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor.get(), FALSE};
  Handle file(CreateFileW(temp_path.c_str(), GENERIC_WRITE | WRITE_DAC, 0, &attributes, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) fail(path, GetLastError());
  // Until the rename, a failure removes the temporary file.
  struct Remove {
    const std::filesystem::path& temp;
    bool armed = true;
    ~Remove() {
      if (armed) DeleteFileW(temp.c_str());
    }
  } remove{temp_path};
  // Set once more on the open file: some file systems (and Wine) apply only
  // part of a descriptor given at creation.
  PACL dacl = nullptr;
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  if (!GetSecurityDescriptorDacl(descriptor.get(), &present, &dacl, &defaulted) ||
      SetSecurityInfo(file.get(), SE_FILE_OBJECT,
                      DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                      nullptr, dacl, nullptr) != ERROR_SUCCESS) {
    const DWORD code = GetLastError();
    file.reset();
    fail(path, code);
  }
  const char* data = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1U << 30U));
    DWORD written = 0;
    if (!WriteFile(file.get(), data, chunk, &written, nullptr)) {
      const DWORD code = GetLastError();
      file.reset();
      fail(path, code);
    }
    data += written;
    left -= written;
  }
  if (!FlushFileBuffers(file.get())) {
    const DWORD code = GetLastError();
    file.reset();
    fail(path, code);
  }
  file.reset();
  // One step: readers see the old file or the new one. The temporary file's
  // owner-only DACL travels with it.
  if (!MoveFileExW(temp_path.c_str(), path.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    fail(path, GetLastError());
  remove.armed = false;
}

void prepare_console() {
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
  // The C runtime buffers stderr when it is a file or a pipe: log lines must
  // leave at once, as on POSIX.
  std::setvbuf(stderr, nullptr, _IONBF, 0);
}

namespace {

struct ConsoleStopState {
  std::mutex mutex;
  std::condition_variable finished_changed;
  std::function<void()> stop;
  bool finished = false;
};

ConsoleStopState& console_stop_state() {
  static ConsoleStopState state;
  return state;
}

// Ctrl+C and Ctrl+Break stop the session; closing the console, logging off
// and shutting down also stop it, and Windows ends the process as soon as
// this returns, so it waits for the session to finish first (Windows allows
// about 5 s).
BOOL WINAPI on_console_event(DWORD event) {
  auto& state = console_stop_state();
  std::unique_lock lock(state.mutex);
  if (state.stop) state.stop();
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  state.finished_changed.wait_for(lock, std::chrono::milliseconds(4500),
                                  [&] { return state.finished; });
  return TRUE;
}

}  // namespace

ConsoleStop::ConsoleStop(std::function<void()> stop) {
  auto& state = console_stop_state();
  {
    const std::lock_guard lock(state.mutex);
    state.stop = std::move(stop);
    state.finished = false;
  }
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

ConsoleStop::~ConsoleStop() {
  auto& state = console_stop_state();
  {
    const std::lock_guard lock(state.mutex);
    state.stop = nullptr;
    state.finished = true;
  }
  state.finished_changed.notify_all();
  SetConsoleCtrlHandler(on_console_event, FALSE);
}

}  // namespace bridge::platform
