// The service a program serves comes from its file name; its bus name from
// the service.
#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "DdeNames.h"
#include "DdeServer.h"

namespace {

TEST(ServiceName, FromTheProgramFileToTheBus) {
  struct Case {
    QString programFile;
    std::string service, busName;
  };
  const Case cases[] = {
      {u"/opt/q/quotio.bin"_qs, "quotio", "org.quotio.dde.quotio"},
      {u"/usr/bin/quotio"_qs, "quotio", "org.quotio.dde.quotio"},
      {u"/usr/bin/QUOTIO"_qs, "QUOTIO", "org.quotio.dde.quotio"},
      {u"/x/a.b.c"_qs, "a", "org.quotio.dde.a"},         // up to the first "."
      {u"/x.d/calc"_qs, "calc", "org.quotio.dde.calc"},  // a folder's "." does not count
      {u"/x/my calc 2.exe"_qs, "my calc 2", "org.quotio.dde.my_20calc_202"},
      {u"/x/calc2"_qs, "calc2", "org.quotio.dde.calc2"},
      {u"/x/2go"_qs, "2go", "org.quotio.dde._32go"},  // a bus name element starts with no digit
      {u"/x/クオ.bin"_qs, "\x83N\x83I", "org.quotio.dde._83_4e_83_49"},
      {u"/x/.hidden"_qs, "", ""},  // no service, no bus name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.programFile.toStdString());
    const std::string service = ServiceNameFromProgramFile(c.programFile);
    EXPECT_EQ(service, c.service);
    EXPECT_EQ(dde::BusNameForService(service), c.busName);
  }
}

}  // namespace
