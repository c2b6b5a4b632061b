// Qt's own options belong to the window: where none opens they are unknown
// options like any other (command_line_test has them taken for the window).
#include <gtest/gtest.h>

#include <vector>

#include "CommandLine.h"

namespace {

Invocation Parsed(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "quotio");
  return ParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

}  // namespace

TEST(QtOptions, UnknownInTheCommandLineModes) {
  struct Case {
    std::vector<const char*> arguments;
    const char* error;
  };
  const Case cases[] = {
      {{"-e", "1/2", "-platform", "offscreen"}, "invalid option -- 'platform'"},
      {{"-platform=offscreen", "-e", "1/2"}, "invalid option -- 'platform=offscreen'"},
      {{"--sync", "-b", "in.txt"}, "unrecognized option '--sync'"},
      {{"-reverse", "--help"}, "invalid option -- 'reverse'"},
      {{"--version", "--style", "fusion"}, "unrecognized option '--style'"},
  };
  for (const Case& c : cases) {
    const Invocation invocation = Parsed(c.arguments);
    EXPECT_EQ(invocation.mode, Invocation::Mode::Error) << c.error;
    EXPECT_EQ(invocation.error, c.error);
  }
}
