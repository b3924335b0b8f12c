#pragma once
// What the program's entry point needs from Windows: its arguments from the
// wide-character command line, and a console for its text when it has none.

#include <string>
#include <vector>

namespace plorvane {

// The arguments after the program's name in a wide-character command line,
// split by the system's own rules for quotes and backslashes, each in UTF-8.
std::vector<std::string> argumentsFromCommandLine(const wchar_t* commandLine);

// The arguments of this process (GetCommandLineW), each in UTF-8.
std::vector<std::string> processArguments();

// A program of the windows subsystem starts without a console. When its
// standard output or error goes nowhere, they are connected to the console
// of the program that started it, if that has one (a command prompt), so
// --help, --version and error messages are seen there. Output sent to a
// file or a pipe is left as it is.
void connectToParentConsole();

}  // namespace plorvane
