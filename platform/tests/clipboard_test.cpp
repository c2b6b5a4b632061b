// Plain text on the real clipboard, as CP932.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "Clipboard.h"
#include "Cp932.h"

namespace {

TEST(Clipboard, PutsAndGetsCp932Text) {
  const std::string text = ToCp932(u"1/2×3 ＋ あ"_qs);
  PutClipboardText(text);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"1/2×3 ＋ あ"_qs);
  EXPECT_EQ(GetClipboardText(999), text);
  // "×" takes bytes 4 and 5. A limit of 4 would keep only its first half, so the text stops after
  // three bytes; a limit of 5 keeps it whole.
  EXPECT_EQ(GetClipboardText(4), "1/2") << "the limit falls inside \"×\"";
  EXPECT_EQ(GetClipboardText(5), "1/2\x81\x7E");

  PutClipboardText("");
  EXPECT_EQ(GetClipboardText(999), "");
  QGuiApplication::clipboard()->clear();
  EXPECT_EQ(GetClipboardText(999), "") << "no text at all";
}

}  // namespace
