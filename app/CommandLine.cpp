/*
 * Keeps one parameter list for the whole program in a function-local static, created on first use.
 * A reference from CommandLineParameters therefore shows whatever is set later.
 */
#include "CommandLine.h"

#include <utility>

namespace {

std::vector<std::string>& Parameters() {
  static std::vector<std::string> parameters;
  return parameters;
}

}  // namespace

std::vector<std::string> ParametersFromArgv(int argc, const char* const* argv) {
  std::vector<std::string> parameters;
  // Starts at 1, past the program name.
  for (int i = 1; i < argc; ++i) parameters.emplace_back(argv[i]);
  return parameters;
}

const std::vector<std::string>& CommandLineParameters() { return Parameters(); }

void SetCommandLineParameters(std::vector<std::string> parameters) {
  Parameters() = std::move(parameters);
}
