// The calculator's texts are tested as written, in Japanese: a test program
// that checks them (itself or in the programs it starts) runs with a
// Japanese messages locale, whatever the caller's was. LC_MESSAGES alone, so
// that the encoding and the numbers follow no one's settings but the test's.
#pragma once

#include <cstdlib>

inline void UseJapaneseMessages() {
  unsetenv("LC_ALL");
  unsetenv("LANGUAGE");
  setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
}
