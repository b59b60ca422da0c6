#pragma once

// Standard output of the GUI program. A program of the Windows subsystem has
// no console of its own; it writes to the output handle its starter gave it
// (a pipe or a file: `telvara-bridge.exe --smoke-test > smoke.txt`, or wine
// run from a script), else to the console of the starting command prompt
// when there is one, else nowhere.

#include <iosfwd>
#include <string>

namespace bridge::desktop {

std::ostream& program_output();
// Whether program_output() reaches a file, pipe or console.
bool has_program_output();

// Reads one line from the standard input the starter gave, if any.
void wait_for_enter();

}  // namespace bridge::desktop
