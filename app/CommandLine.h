// The program's command-line parameters, as the batch mode and the first show
// of the window read them.
#pragma once

#include <string>
#include <vector>

// The parameters after the program name, as native file-name bytes. Call
// after QApplication has taken its own options (-platform, -style...) out of
// argc and argv, so that only the program's parameters remain.
std::vector<std::string> ParametersFromArgv(int argc, const char* const* argv);

// The parameters the program block recorded; empty until it records them.
const std::vector<std::string>& CommandLineParameters();
void SetCommandLineParameters(std::vector<std::string> parameters);
