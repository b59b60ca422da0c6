// telvara-bridge.exe as built: its self-check read through the output
// handle a starter gives a GUI program, and the manifest that makes it
// per-monitor DPI aware.

#include "runtime/core/wide_text.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace bridge::desktop {
namespace {

const std::wstring kProgram = utf8::to_wide(TELVARA_BRIDGE_EXE);

struct Finished {
  std::string output;
  DWORD code = 0;
};

// Starts the program with a pipe as its standard output and waits for it.
Finished run_program(const std::wstring& arguments) {
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  EXPECT_TRUE(CreatePipe(&read_end, &write_end, &inherit, 0));
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end;
  startup.hStdError = write_end;
  startup.hStdInput = nullptr;
  std::wstring command = L"\"" + kProgram + L"\" " + arguments;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(kProgram.c_str(), command.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, nullptr, &startup, &process);
  CloseHandle(write_end);
  Finished finished;
  if (!started) {
    ADD_FAILURE() << "telvara-bridge.exe non lancé (erreur " << GetLastError() << ")";
    CloseHandle(read_end);
    return finished;
  }
  char buffer[256];
  DWORD read = 0;
  while (ReadFile(read_end, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    finished.output.append(buffer, read);
  }
  WaitForSingleObject(process.hProcess, 30000);
  GetExitCodeProcess(process.hProcess, &finished.code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(read_end);
  return finished;
}

TEST(LauncherProgram, SelfCheckLineReachesTheGivenOutputHandle) {
  const Finished finished = run_program(L"--smoke-test");
  EXPECT_EQ(finished.output, "BRIDGE_SMOKE:OK\n");
  EXPECT_EQ(finished.code, 0U);
}

TEST(LauncherProgram, IsAGuiProgramAwareOfEachMonitorsDpi) {
  HMODULE program = LoadLibraryExW(kProgram.c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(program, nullptr);
  HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  ASSERT_NE(found, nullptr) << "manifeste absent";
  const auto* text = static_cast<const char*>(LockResource(LoadResource(program, found)));
  const std::string manifest(text, SizeofResource(program, found));
  EXPECT_NE(manifest.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
  EXPECT_NE(manifest.find(">true/pm</dpiAware>"), std::string::npos);
  FreeLibrary(program);

  // The Windows subsystem: no console window opens for it.
  HANDLE file = CreateFileW(kProgram.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  const auto* base =
      static_cast<const std::uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(base, nullptr);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
  UnmapViewOfFile(base);
  CloseHandle(mapping);
  CloseHandle(file);
}

}  // namespace
}  // namespace bridge::desktop
