// Which catalog the environment chooses, and what a catalog gives back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Catalog.h"
#include "FileEncoding.h"
#include "Language.h"
#include "Translate.h"

namespace {

using Environment = std::map<std::string, std::string>;

// Stands in for the process environment: a name missing from the map reads as null, while one set
// to "" reads as an empty string, so the cases can tell unset from empty.
std::vector<std::string> Requested(const Environment& environment) {
  // The pointers handed out lead into the map's own strings, so the map is captured by reference;
  // a copy made inside the lambda would leave them dangling.
  return RequestedLanguages([&environment](const char* name) -> const char* {
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  });
}

TEST(RequestedLanguages, FollowTheVariablesAsGnuProgramsDo) {
  using List = std::vector<std::string>;
  // Each row is an environment and the list expected from it. In "fr::ja_JP" the empty entry
  // between the two colons is dropped, which leaves two languages.
  const struct {
    Environment environment;
    List languages;
  } cases[] = {
      {{}, {"en"}},
      {{{"LANG", "C"}}, {"en"}},
      {{{"LANG", "POSIX"}}, {"en"}},
      {{{"LANG", "C.UTF-8"}}, {"en"}},
      // LANGUAGE does not count under C, as in GNU programs.
      {{{"LC_ALL", "C"}, {"LANGUAGE", "ja"}, {"LANG", "ja_JP.UTF-8"}}, {"en"}},
      {{{"LANG", "ja_JP.UTF-8"}}, {"ja_JP.UTF-8"}},
      {{{"LANG", "ja_JP.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}}, {"en_US.UTF-8"}},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}, {"LC_ALL", "ja_JP.eucJP"}}, {"ja_JP.eucJP"}},
      {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "fr::ja_JP"}}, {"fr", "ja_JP"}},
      {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", ""}}, {"en_US.UTF-8"}},
      {{{"LC_ALL", ""}, {"LANG", "ja_JP.UTF-8"}}, {"ja_JP.UTF-8"}},
  };
  for (const auto& c : cases) {
    std::string shown;
    // Names the row in a failure, for instance "LANG=C ", since all rows share one expectation.
    for (const auto& [name, value] : c.environment) shown += name + "=" + value + " ";
    EXPECT_EQ(Requested(c.environment), c.languages) << shown;
  }
}

TEST(CatalogNames, GoFromTheMostSpecificWithoutTheCodeset) {
  using List = std::vector<std::string>;
  EXPECT_EQ(CatalogNames("ja_JP.UTF-8"), (List{"ja_JP", "ja"}));
  // The codeset goes from the middle and the modifier stays. A name with the territory comes
  // before one with the modifier alone, so "sr_RS" precedes "sr@latin".
  EXPECT_EQ(CatalogNames("sr_RS.UTF-8@latin"), (List{"sr_RS@latin", "sr_RS", "sr@latin", "sr"}));
  EXPECT_EQ(CatalogNames("en"), (List{"en"}));
}

// A catalog as msgfmt writes it (little-endian, no hash table).
std::string MoFile(const std::vector<std::pair<std::string, std::string>>& sortedEntries) {
  // Shifts the bytes out lowest first, so the file is little-endian on any host: 0x950412de
  // becomes DE 12 04 95.
  const auto word = [](std::uint32_t w) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((w >> (8 * i)) & 0xFF);
    return bytes;
  };
  const std::uint32_t n = static_cast<std::uint32_t>(sortedEntries.size());
  // The header is seven words of four bytes, 28 in all, and each table takes eight bytes per entry
  // (length, offset). With four entries the tables start at 28 and 60 and the strings at 92.
  const std::uint32_t originals = 28, translations = originals + 8 * n;
  std::string strings;
  std::string table1, table2;
  // An offset from the start of the file, not from the start of the strings. It must grow in step
  // with what is appended to them, or every later entry points at the wrong text.
  std::uint32_t at = translations + 8 * n;
  for (const auto& [id, text] : sortedEntries) {
    // The length leaves out the terminating zero, though the zero is stored and counted when the
    // offset moves on.
    table1 += word(static_cast<std::uint32_t>(id.size())) + word(at);
    strings += id + '\0';
    at += static_cast<std::uint32_t>(id.size() + 1);
  }
  for (const auto& [id, text] : sortedEntries) {
    table2 += word(static_cast<std::uint32_t>(text.size())) + word(at);
    strings += text + '\0';
    at += static_cast<std::uint32_t>(text.size() + 1);
  }
  // Magic number, revision, count, the two table offsets, then a hash table of size zero at offset
  // zero. The entries are written in the order given, so callers list them sorted by msgid, as the
  // format requires.
  return word(0x950412de) + word(0) + word(n) + word(originals) + word(translations) + word(0) + word(0) + table1 +
         table2 + strings;
}

TEST(MessageCatalog, FindsMessagesAlsoWithTheirPlaceholderFilled) {
  const auto catalog = MessageCatalog::FromBytes(MoFile({{"", "Content-Type: text/plain; charset=UTF-8\n"},
                                                         {"%s に書き込めません", "Cannot write to %s"},
                                                         {"I/O エラー (%d)", "Input/output error (%d)"},
                                                         {"数字がない", "A number is missing"}}));
  ASSERT_TRUE(catalog);
  EXPECT_EQ(catalog->Find("数字がない"), "A number is missing");
  // The entry with the empty msgid holds the catalog's metadata, which must not come back as the
  // translation of an empty text.
  EXPECT_EQ(catalog->Find(""), std::nullopt) << "the header is no message";
  EXPECT_EQ(catalog->FindFilled("/tmp/a b.ini に書き込めません"), "Cannot write to /tmp/a b.ini");
  EXPECT_EQ(catalog->FindFilled("I/O エラー (32)"), "Input/output error (32)");
  EXPECT_EQ(catalog->FindFilled("I/O エラー (x)"), std::nullopt) << "%d takes a number only";
  EXPECT_EQ(catalog->FindFilled("5/6"), std::nullopt);
  // The msgid has a blank between "%s" and the Japanese text. It is missing here, so the fixed
  // part does not match, whatever the filling.
  EXPECT_EQ(catalog->FindFilled("に書き込めません"), std::nullopt);
}

// Named placeholders go to the same names, wherever the translation puts
// them; a value may hold the text that follows its placeholder.
TEST(MessageCatalog, FillsNamedPlaceholdersInTheTranslationsOrder) {
  const auto catalog = MessageCatalog::FromBytes(
      MoFile({{"", "Content-Type: text/plain; charset=UTF-8\n"},
              {"cut by {signal} at line {line}", "{line} 行目で {signal} により"},
              {"unread text at column {column}: '{rest}'", "{column} 文字目から先を読めません: '{rest}'"}}));
  ASSERT_TRUE(catalog);
  // The value of {rest} is "x: 'y'", which itself contains the ": '" that follows {column}. The
  // column must end at the first ": '"; ending at the second would make it "4: 'x".
  EXPECT_EQ(catalog->FindFilled("unread text at column 4: 'x: 'y''"), "4 文字目から先を読めません: 'x: 'y''");
  // A placeholder may stand for nothing: {rest} is empty between its two quotes.
  EXPECT_EQ(catalog->FindFilled("unread text at column 4: ''"), "4 文字目から先を読めません: ''");
  EXPECT_EQ(catalog->FindFilled("cut by SIGTERM at line 12"), "12 行目で SIGTERM により");
  EXPECT_EQ(catalog->FindFilled("unread text at column 4"), std::nullopt);
  // The msgid has a blank after "line", so a text that stops before it lacks part of the fixed
  // text.
  EXPECT_EQ(catalog->FindFilled("cut by SIGTERM at line"), std::nullopt);
}

TEST(MessageCatalog, RefusesWhatIsNoCatalog) {
  EXPECT_FALSE(MessageCatalog::FromBytes(""));
  EXPECT_FALSE(MessageCatalog::FromBytes("not a catalog at all"));
  // The whole file is 48 bytes: 28 of header, 16 of tables, then "a" and "b" with their zeros. Cut
  // to 45 it ends right after "a", while the table still places "b" at offset 46.
  std::string cut = MoFile({{"a", "b"}});
  cut.resize(cut.size() - 3);
  EXPECT_FALSE(MessageCatalog::FromBytes(cut)) << "a string past the end";
  EXPECT_FALSE(MessageCatalog::Load("/nonexistent/quotio.mo"));
}

// The build's catalogs, chosen as the programs choose them.
class BuiltCatalogs : public testing::Test {
 protected:
  // LC_ALL would outrank LC_MESSAGES, and LANGUAGE would replace it outside C and POSIX, so both
  // are removed. LANG can stay, being read last. The variables must be set before UseCatalogsIn,
  // which takes the languages from the environment during the call.
  void Use(const char* locale) {
    unsetenv("LC_ALL");
    unsetenv("LANGUAGE");
    setenv("LC_MESSAGES", locale, 1);
    i18n::UseCatalogsIn(QUOTIO_LOCALE_DIR);
  }
  // The chosen catalog is state of the whole process. Pointing it at a folder without catalogs
  // makes texts stay as written again for whatever runs next.
  void TearDown() override {
    unsetenv("LC_MESSAGES");
    i18n::UseCatalogsIn("/nonexistent");
  }
};

TEST_F(BuiltCatalogs, JapaneseKeepsTheCalculatorsMessagesAndEnglishTranslatesThem) {
  const std::string zero = "0\x82\xC5\x8A\x84\x82\xEB\x82\xA4\x82\xC6\x82\xB5\x82\xBD";  // 0で割ろうとした, CP932
  Use("ja_JP.UTF-8");
  EXPECT_EQ(i18n::Language(), "ja");
  EXPECT_EQ(i18n::MessageTranslation(zero), std::nullopt) << "the CP932 bytes stay as they are";
  EXPECT_EQ(i18n::Text("小数化"), "小数化");
  EXPECT_EQ(i18n::Format("option '%s' requires an argument", {"-e"}), "オプション '-e' には引数が必要です");
  // Three ways to English: "en_US" is shortened to "en", "C" asks for "en" directly, and "de_DE"
  // finds no catalog and falls back.
  for (const char* locale : {"en_US.UTF-8", "C", "de_DE.UTF-8"}) {
    SCOPED_TRACE(locale);
    Use(locale);
    EXPECT_EQ(i18n::Language(), "en");
    EXPECT_EQ(i18n::MessageTranslation(zero), "Division by 0");
    // The text with its "." is looked up first; when that fails it is looked up without the ".",
    // which is then put back on the translation.
    EXPECT_EQ(i18n::MessageTranslation(zero + "."), "Division by 0.") << "as the error box shows it";
    EXPECT_EQ(i18n::MessageTranslation("1/3"), std::nullopt);
    EXPECT_EQ(i18n::Text("小数化"), "Decimal");
    EXPECT_EQ(i18n::Format("option '%s' requires an argument", {"-e"}), "option '-e' requires an argument");
  }
}

// A file error with the suggestion under it, as the window's box shows it:
// each line in the user's language.
TEST_F(BuiltCatalogs, TranslateEachLineOfAMessageWithAHintUnderIt) {
  // The literal is split after \x83 because a hex escape takes in every hex digit that follows,
  // and the character's second byte is the letter C: unsplit, the two would be read as one escape.
  const std::string notFound =
      "\x83t\x83@\x83"
      "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1";  // ファイルが見つかりません
  const std::string text = notFound + "\nto evaluate it as an expression, run: quotio -e '1+1'.";
  Use("ja_JP.UTF-8");
  // The first line stays as it is and the second changes. One translated line is enough for the
  // whole text to count as translated.
  EXPECT_EQ(i18n::MessageTranslation(text),
            "ファイルが見つかりません\n式として計算するには、次を実行してください: quotio -e '1+1'.");
  Use("en_US.UTF-8");
  EXPECT_EQ(i18n::MessageTranslation(text), "File not found\nto evaluate it as an expression, run: quotio -e '1+1'.");
  EXPECT_EQ(i18n::MessageTranslation("1/3\n2/3"), std::nullopt) << "no line is a message";
}

// A file that cannot be opened gives an empty string and no error, so the callers check how much
// they found in it.
std::string SourceFile(const char* name) {
  std::ifstream file(std::string(QUOTIO_SOURCE_DIR) + "/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// English is complete: every message of the calculator (read from its list,
// where each has its readable text beside it) and every caption the windows
// wrap has a translation, and every text a translation fills keeps its "%s".
TEST_F(BuiltCatalogs, EnglishHasEveryMessageAndCaption) {
  Use("en_US.UTF-8");
  std::vector<std::string> texts;
  const std::string messages = SourceFile("arith/Messages.h");
  // The dot does not match a line end, so each match stays within one line, and the capture is the
  // comment after the semicolon.
  const std::regex message(R"re(inline constexpr std::string_view k\w+ = .*;  // (.*))re");
  for (std::sregex_iterator m(messages.begin(), messages.end(), message), end; m != end; ++m) texts.push_back((*m)[1]);
  // Without this a changed layout of the list would match nothing, and the loop over the texts
  // would pass without checking them.
  ASSERT_GT(texts.size(), 30u);
  // The windows, with how many captions each has at least.
  const std::pair<const char*, std::size_t> windows[] = {{"app/Quotiol.cpp", 10},
                                                         {"linkprobe/Form1.cpp", 10},
                                                         {"display/qt/BunDisp.cpp", 1},
                                                         {"app/FormulaSpeech.cpp", 1},
                                                         {"linkprobe/ResultAnnouncement.cpp", 2}};
  for (const auto& [window, least] : windows) {
    const std::string source = SourceFile(window);
    // Matches a caption written as a single literal. The raw string needs its own delimiter
    // because the pattern contains a parenthesis followed by a quote.
    const std::regex caption(R"re(Tr\(u"([^"]*)"_qs\))re");
    std::size_t found = 0;
    for (std::sregex_iterator m(source.begin(), source.end(), caption), end; m != end; ++m, ++found)
      texts.push_back((*m)[1]);
    // A lower bound, so new captions need no change here, but a moved file or another way of
    // wrapping captions is noticed.
    EXPECT_GE(found, least) << window;
  }
  // Texts that read the same in English.
  const std::vector<std::string> same = {"ERROR", "…", "Invalid class typecast"};
  for (const std::string& text : texts) {
    // These would fail the comparison below, and "…" the ASCII check as well.
    if (std::find(same.begin(), same.end(), text) != same.end()) continue;
    const std::string english = i18n::Text(text);
    // Text gives the message back when the catalog has no entry, so an unchanged text means a
    // missing translation.
    EXPECT_NE(english, text) << "no English for " << text;
    EXPECT_TRUE(IsAscii(english)) << "English in plain ASCII: " << english;
  }
}

// Japanese is complete too: every English text of the command line (its
// usage errors, --help, the messages of -e, -b and -i) and of the service
// has a translation.
TEST_F(BuiltCatalogs, JapaneseHasEveryCommandLineAndServiceText) {
  Use("ja_JP.UTF-8");
  std::vector<std::string> texts;
  // Turns a literal's source spelling into the text the program looks up. The search resumes one
  // past the character kept, so an escaped backslash followed by n stays a backslash and an n
  // instead of becoming a line end.
  const auto unescaped = [](std::string text) {
    for (std::size_t at = text.find('\\'); at != std::string::npos; at = text.find('\\', at + 1)) {
      text.erase(at, 1);
      if (text[at] == 'n') text[at] = '\n';
    }
    return text;
  };
  // Each of a list's patterns: `inline constexpr std::string_view kName = "text";` (one literal or more).
  const std::string messages = SourceFile("batch/CommandLineMessages.h");
  const std::regex pattern(R"re(std::string_view k\w+ =\s*((?:"(?:[^"\\]|\\.)*"\s*)+);)re");
  // An escaped character is consumed as a pair, so an escaped quote inside the text does not end
  // the literal.
  const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
  // Adjacent literals form one string in C++, and the catalog holds that whole string as its
  // msgid, so the pieces are joined and the white space between them is dropped.
  const auto joined = [&](const std::string& literals) {
    std::string text;
    for (std::sregex_iterator m(literals.begin(), literals.end(), literal), end; m != end; ++m)
      text += unescaped((*m)[1]);
    return text;
  };
  for (std::sregex_iterator m(messages.begin(), messages.end(), pattern), end; m != end; ++m)
    texts.push_back(joined((*m)[1]));
  EXPECT_GE(texts.size(), 9u);
  // The texts given to i18n::Text and i18n::Format (also over several
  // literals), and the service's Tr(u"…"_qs).
  const std::regex wrapped(R"re((?:i18n::(?:Text|Format)\(|Tr\(u)((?:"(?:[^"\\]|\\.)*"\s*)+))re");
  for (const char* file :
       {"cli/CommandLine.cpp", "cli/CommandLineTool.cpp", "cli/WindowlessBatch.cpp", "cli/WindowPart.cpp",
        "app/main.cpp", "app/WindowMain.cpp", "app/CalculatorService.cpp", "linkprobe/main.cpp"}) {
    const std::string source = SourceFile(file);
    std::size_t found = 0;
    for (std::sregex_iterator m(source.begin(), source.end(), wrapped), end; m != end; ++m, ++found)
      texts.push_back(joined((*m)[1]));
    EXPECT_GT(found, 0u) << file;
  }
  // --help, a raw string.
  const std::string tool = SourceFile("cli/CommandLineTool.cpp");
  const std::string helpStart = "i18n::Text(R\"(";
  const std::size_t help = tool.find(helpStart);
  ASSERT_NE(help, std::string::npos);
  // The end mark is the raw string's closing parenthesis and quote plus the parenthesis of the
  // call.
  const std::size_t helpEnd = tool.find(")\")", help);
  ASSERT_NE(helpEnd, std::string::npos);
  // Takes what lies between the two marks as it stands: a raw string has no escapes, so it does
  // not go through unescaped.
  texts.push_back(tool.substr(help + helpStart.size(), helpEnd - help - helpStart.size()));
  for (const std::string& text : texts) EXPECT_NE(i18n::Text(text), text) << "no Japanese for " << text;
}

}  // namespace
