// A fixture for tests that expect "." as the decimal separator: each test
// runs in the C numeric locale, and the locale in force before is restored.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <string>

class CNumericLocaleTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "C");
  }
  void TearDown() override { std::setlocale(LC_NUMERIC, saved_.c_str()); }

 private:
  std::string saved_;
};
