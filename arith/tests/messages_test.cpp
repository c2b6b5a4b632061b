// Every fixed message decodes from CP932 to exactly its readable text.
#include <gtest/gtest.h>

#include <string>

#include "Messages.h"
#include "test_encoding.h"

namespace {

using test_encoding::Cp932ToUtf8;

// Both members are views, so a row owns no text. What they refer to must outlive the table, which
// string literals do.
struct Case {
  std::string_view cp932;
  std::string_view utf8;
};

// Texts are compared literally, so placeholders such as %s and %d stand here unexpanded and
// spelling, spaces and character width all count. A new message gets its check by adding a row.
const Case kMessages[] = {
    {msg::kEndOfStream, "end of stream"},
    {msg::kBeginningOfStream, "begining of stream"},
    {msg::kNegativeNumber, "負の数は扱えません"},
    {msg::kLongAddOverflow, "LongAdd で桁あふれが起こりました"},
    {msg::kLongSubNegative, "LongSub で結果が負になりました"},
    {msg::kDigitOverflow, "桁あふれが起こりました"},
    {msg::kShortMulOverflow, "Shortmul で桁あふれが起こりました"},
    {msg::kLongMulOverflow, "LongMul で桁あふれが起こりました"},
    {msg::kDivideByZero, "0 では割れません"},
    {msg::kDividendTooLarge, "被除数が大き過ぎます"},
    {msg::kFloatOverflow, "浮動小数点数のオーバーフロー"},
    {msg::kZeroDenominator, "0で割ろうとした"},
    {msg::kNoNumber, "数字がない"},
    {msg::kRationalPower, "有理数乗しようとした"},
    {msg::kNoTerm, "項がない"},
    {msg::kParenMismatch, "カッコがあってない"},
    {msg::kTooComplex, "式が複雑すぎます"},
    {msg::kErrorText, "ERROR"},
    {msg::kEllipsis, "…"},
    {msg::kAppTitle, "クオティオ"},
    {msg::kCannotWrite, "%s に書き込めません"},
    {msg::kCannotReadKept, "%s を読み込めないため、書き換えません"},
    {msg::kNotARegularFile, "%s は通常のファイルではないため、使えません"},
    {msg::kClipboardOpen, "クリップボードを開くことができません"},
    {msg::kInvalidCast, "Invalid class typecast"},
    {msg::kHelpNotFound, "ヘルプファイル %s が見つかりません"},
    {msg::kHelpNoViewer,
     "ヘルプファイル %s を開くビューアがありません (xdg-utils パッケージとウェブブラウザを入れてください)"},
    {msg::kUnknownError, "不明なエラーが起こりました"},
    {msg::kIoFileNotFound, "ファイルが見つかりません"},
    {msg::kIoBadFileName, "不正なファイル名です"},
    {msg::kIoTooManyFiles, "オープンしたファイルが多すぎます"},
    {msg::kIoAccessDenied, "ファイルへのアクセスが拒否されました"},
    {msg::kIoReadPastEnd, "ファイルの末尾以降を読み込みました"},
    {msg::kIoDiskFull, "ディスクがいっぱいです"},
    {msg::kIoNotNumeric, "入力値が数値ではありません"},
    {msg::kIoError, "I/O エラー (%d)"},
    {msg::kIoInputShrank, "入力ファイルが読み込み中に短くなりました"},
    {msg::kLineTooLong, "1 行が長すぎます (上限 256 MiB)"},
};

TEST(Messages, DecodeToTheirReadableText) {
  for (const auto& c : kMessages) {
    // Names the row by its readable text if the comparison below fails. Because that is an EXPECT,
    // the loop goes on and one run reports the other wrong rows too.
    SCOPED_TRACE(std::string(c.utf8));
    EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8);
  }
}

// The table compares text after decoding, so it would accept another byte sequence that decodes to
// the same character. This pins the raw bytes; the explicit length 2 leaves out the literal's
// terminating zero.
TEST(Messages, EllipsisIsTheTwoBytes8163) { EXPECT_EQ(msg::kEllipsis, std::string_view("\x81\x63", 2)); }

}  // namespace
