#pragma once

// Texts Windows' own calls need or give back (Windows only).

#include <windows.h>

#include <string>
#include <string_view>

namespace bridge::platform {

// Windows' own text for an error code, in the system's language; "erreur N"
// when it has none.
std::string system_message(DWORD code);

// One argument of a command line as CommandLineToArgvW and the C runtime
// read it back: quoted, with the backslashes before a quote (and before the
// closing one) doubled.
std::wstring command_line_argument(std::wstring_view argument);

}  // namespace bridge::platform
