/*
 * Gives the program one output stream over a Windows handle, chosen at first use and kept for the
 * life of the process. Text passes from the ostream through HandleBuffer to WriteFile. With no
 * usable handle the buffer accepts nothing, so the stream fails quietly and the text is dropped.
 */
#include "shell/desktop/win32/program_output.hpp"

#include <windows.h>

#include <ostream>
#include <streambuf>

namespace bridge::desktop {

namespace {

// Win32 calls report a missing handle either way: GetStdHandle can return null, CreateFileW
// returns INVALID_HANDLE_VALUE.
bool usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// The output handle: inherited when given, else the starting console's.
HANDLE find_output() {
  HANDLE given = GetStdHandle(STD_OUTPUT_HANDLE);
  if (usable(given) && GetFileType(given) != FILE_TYPE_UNKNOWN) return given;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return nullptr;
  HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (!usable(console)) return nullptr;
  SetConsoleOutputCP(CP_UTF8);
  return console;
}

// Bytes as they are (UTF-8) to the handle, unbuffered: a line reaches the
// reader even if the program is ended right after.
class HandleBuffer : public std::streambuf {
 public:
  explicit HandleBuffer(HANDLE handle) : handle_(handle) {}

 protected:
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    if (!usable(handle_)) return 0;
    std::streamsize written = 0;
    // WriteFile may take only part of the data, to a pipe for example, so the rest is retried; a
    // failure or zero progress ends the loop with a short count.
    while (written < size) {
      DWORD done = 0;
      if (!WriteFile(handle_, data + written, static_cast<DWORD>(size - written), &done, nullptr) ||
          done == 0) {
        return written;
      }
      written += done;
    }
    return written;
  }
  // No put area is ever set, so single characters arrive here and are written at once.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }

 private:
  HANDLE handle_;
};

// Member order matters: the handle is found first, the buffer takes it, and the stream takes the
// buffer.
struct Output {
  HANDLE handle = find_output();
  HandleBuffer buffer{handle};
  std::ostream stream{&buffer};
};

Output& output() {
  static Output instance;
  return instance;
}

}  // namespace

std::ostream& program_output() { return output().stream; }

bool has_program_output() { return usable(output().handle); }

void wait_for_enter() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (!usable(input)) return;
  char byte = 0;
  DWORD read = 0;
  // Reading byte by byte consumes nothing past the newline; end of input or an error also ends the
  // wait.
  while (ReadFile(input, &byte, 1, &read, nullptr) && read == 1 && byte != '\n') {
  }
}

}  // namespace bridge::desktop
