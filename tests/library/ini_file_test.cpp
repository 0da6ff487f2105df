/*
 * Tests INI handling on two levels: CIniDocument on text in memory, and the ini_ built-ins on
 * files in the fixture's folder. The document tests settle how lines are read and that a change
 * leaves the other lines alone, by comparing the complete text from Serialize. The built-in tests
 * add what depends on an open file: the messages when there is none, which names are accepted,
 * that writes reach the disk without a close, and how a stored text becomes a number.
 */
#include "library/ini_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "library_test_support.h"

namespace vorlan {
namespace {

using testing::LibraryFixture;
using testing::ReadWholeFile;
using testing::S;
using testing::WriteWholeFile;

TEST(IniDocument, Reading) {
  // The text mixes both kinds of line end and has none after its last line, so the Serialize check
  // at the end proves that each line keeps its own ending.
  const std::string text =
      "; a comment=not a key\r\n"
      "orphan=before any section\r\n"
      "[Player]\r\n"
      "name=Anna\r\n"
      "  score  =  120  \r\n"
      "\tlevel\t=\t3\r\n"
      "quoted=\" padded \"\r\n"
      "single='x'\r\n"
      "half=\"open\r\n"
      "empty=\r\n"
      "eq=a=b\r\n"
      "no equals sign\r\n"
      ";name=commented\r\n"
      "NAME=second\r\n"
      "[ spaced ]\n"
      "k=v\n"
      "[Player]\r\n"
      "late=1\r\n"
      "[open\r\n"
      "x=1";
  CIniDocument doc = CIniDocument::Parse(text);
  struct Case {
    const char* section;
    const char* key;
    const char* value;  // null: missing
  };
  // Sections are matched like keys, without regard to case or outer blanks. Quotes go only as a
  // pair, so the value of "half" keeps its single opening quote.
  const Case cases[] = {
      {"Player", "name", "Anna"},
      {"player", "NAME", "Anna"},         // names ignore case; the first key wins
      {"Player", "score", "120"},         // blanks around names and values do not count
      {"Player", "level", "3"},           // nor do tabs
      {"Player", "quoted", " padded "},   // a pair of quotes goes, what is inside stays
      {"Player", "single", "x"},
      {"Player", "half", "\"open"},
      {"Player", "empty", ""},
      {"Player", "eq", "a=b"},            // the first equals sign splits
      {"Player", "no equals sign", nullptr},
      {"Player", ";name", nullptr},
      {"Player", "late", nullptr},        // only the first section of a name counts
      {"Player", "k", nullptr},
      {"spaced", "k", "v"},
      {" SPACED", "k", "v"},
      {"open", "x", "1"},                 // a missing bracket still makes a section
      {"", "orphan", nullptr},
      {"Missing", "name", nullptr},
  };
  for (const Case& c : cases) {
    std::optional<std::string> v = doc.Read(c.section, c.key);
    // A missing key and an empty value are different results: "empty=" must give a present, empty
    // string, so presence is tested apart from the text. KeyExists has to agree with Read in both
    // cases.
    if (c.value == nullptr) {
      EXPECT_FALSE(v.has_value()) << c.section << "/" << c.key << " = " << v.value_or("");
      EXPECT_FALSE(doc.KeyExists(c.section, c.key));
    } else {
      // ASSERT is needed here because the next line dereferences the optional.
      ASSERT_TRUE(v.has_value()) << c.section << "/" << c.key;
      EXPECT_EQ(c.value, *v) << c.section << "/" << c.key;
      EXPECT_TRUE(doc.KeyExists(c.section, c.key));
    }
  }
  EXPECT_TRUE(doc.SectionExists("PLAYER"));
  // "name" occurs in the text only as a key, which must not count as a section.
  EXPECT_FALSE(doc.SectionExists("name"));
  EXPECT_EQ(text, doc.Serialize());  // reading changes nothing
}

TEST(IniDocument, Changes) {
  struct Case {
    const char* name;
    const char* before;
    // Receives the document parsed from the text before. The delete rows also check the returned
    // bool inside the function, which tells a removed key from one that was never there.
    std::function<void(CIniDocument&)> change;
    const char* after;
  };
  // A replaced line is written anew with the caller's spelling, so "  k = old " becomes "K=new",
  // while the section header found through "S" stays "[s]". New lines take the file's line end,
  // and an empty document gets carriage return and line feed. Deleting a section also takes its
  // comments and blank lines up to the next header, but not lines above its own header.
  const Case cases[] = {
      {"new file", "", [](CIniDocument& d) { d.Write("s", "k", "v"); }, "[s]\r\nk=v\r\n"},
      {"replace keeps other lines", "; c\r\n[s]\r\n  k = old \r\nz=1\r\n",
       [](CIniDocument& d) { d.Write("S", "K", "new"); }, "; c\r\n[s]\r\nK=new\r\nz=1\r\n"},
      {"add after the section's last key, before blank lines", "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n",
       [](CIniDocument& d) { d.Write("a", "z", "3"); }, "[a]\r\nx=1\r\nz=3\r\n\r\n[b]\r\ny=2\r\n"},
      {"add to an empty section", "[a]\r\n[b]\r\n", [](CIniDocument& d) { d.Write("a", "k", "v"); },
       "[a]\r\nk=v\r\n[b]\r\n"},
      {"new section after a blank line", "[a]\r\nx=1\r\n", [](CIniDocument& d) { d.Write("b", "k", "v"); },
       "[a]\r\nx=1\r\n\r\n[b]\r\nk=v\r\n"},
      {"a last line without line end gets one", "[a]\r\nx=1", [](CIniDocument& d) { d.Write("a", "y", "2"); },
       "[a]\r\nx=1\r\ny=2\r\n"},
      {"line ends follow the file", "[a]\nx=1\n", [](CIniDocument& d) { d.Write("b", "k", "v"); },
       "[a]\nx=1\n\n[b]\nk=v\n"},
      {"delete key", "[a]\r\nx=1\r\ny=2\r\n", [](CIniDocument& d) { EXPECT_TRUE(d.DeleteKey("A", "X")); },
       "[a]\r\ny=2\r\n"},
      {"delete missing key", "[a]\r\nx=1\r\n", [](CIniDocument& d) { EXPECT_FALSE(d.DeleteKey("a", "q")); },
       "[a]\r\nx=1\r\n"},
      {"delete section up to the next", "[a]\r\nx=1\r\n; note\r\n\r\n[b]\r\ny=2\r\n",
       [](CIniDocument& d) { EXPECT_TRUE(d.DeleteSection("a")); }, "[b]\r\ny=2\r\n"},
      {"delete last section", "top=1\r\n[a]\r\nx=1\r\n", [](CIniDocument& d) { EXPECT_TRUE(d.DeleteSection("a")); },
       "top=1\r\n"},
  };
  for (const Case& c : cases) {
    CIniDocument doc = CIniDocument::Parse(c.before);
    c.change(doc);
    EXPECT_EQ(c.after, doc.Serialize()) << c.name;
  }
}

// googletest builds a new fixture for each test, so every test starts with its own runner and an
// empty list of messages.
class IniFunctions : public LibraryFixture {};

TEST_F(IniFunctions, NothingOpen) {
  struct Case {
    const char* function;
    std::initializer_list<RValue> args;
    const char* message;
  };
  // Reading and existence checks share one message, writing has another and deleting a third. The
  // default does not apply without an open file: ini_read_real is given 1.0 and must still return
  // 0.
  const Case cases[] = {
      {"ini_read_string", {S("a"), S("b"), S("c")}, "Trying to read from undefined INI file"},
      {"ini_read_real", {S("a"), S("b"), 1.0}, "Trying to read from undefined INI file"},
      {"ini_key_exists", {S("a"), S("b")}, "Trying to read from undefined INI file"},
      {"ini_section_exists", {S("a")}, "Trying to read from undefined INI file"},
      {"ini_write_string", {S("a"), S("b"), S("c")}, "Trying to write to undefined INI file"},
      {"ini_write_real", {S("a"), S("b"), 1.0}, "Trying to write to undefined INI file"},
      {"ini_key_delete", {S("a"), S("b")}, "Trying to change undefined INI file"},
      {"ini_section_delete", {S("a")}, "Trying to change undefined INI file"},
  };
  for (const Case& c : cases) {
    RValue r = Call(c.function, c.args);
    EXPECT_EQ(0.0, r.Real()) << c.function;
    EXPECT_EQ(std::vector<std::string>{c.message}, TakeErrors()) << c.function;
  }
  // Closing is the exception: with nothing open it passes without a message.
  Call("ini_close");
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(IniFunctions, PathsAreRefusedAndKeepTheOpenFile) {
  Call("ini_open", {S("game.ini")});
  Call("ini_write_string", {S("s"), S("k"), S("v")});
  // A forward slash makes a name a path here too, although the file name functions split only at
  // backslashes.
  for (const char* name : {"sub\\x.ini", "sub/x.ini", "C:\\x.ini"}) {
    Call("ini_open", {S(name)});
    EXPECT_EQ(std::vector<std::string>{"INI files must be located in the same directory as the program"},
              TakeErrors());
  }
  // Reading the value back shows that the refused opens left game.ini open and its content in
  // place.
  EXPECT_EQ("v", Str("ini_read_string", {S("s"), S("k"), S("none")}));
  EXPECT_FALSE(std::filesystem::exists("sub"));
}

TEST_F(IniFunctions, WritesGoToTheFileAtOnce) {
  Call("ini_open", {S("Game.ini")});
  EXPECT_EQ(0.0, Real("ini_section_exists", {S("s")}));
  Call("ini_write_string", {S("s"), S("name"), S("Anna")});
  Call("ini_write_real", {S("s"), S("score"), 2.5});
  // 1e20 is beyond the range of a 64-bit integer, so a writer that turned whole numbers into
  // integers would lose it. The read below expects exactly the same value.
  Call("ini_write_real", {S("s"), S("big"), 1e20});
  // Without closing, the file already holds both.
  std::string text = ReadWholeFile("Game.ini");
  EXPECT_NE(std::string::npos, text.find("name=Anna\r\n"));
  // Either decimal sign is accepted in the file, because reading has to give 2.5 in both cases.
  EXPECT_TRUE(text.find("score=2.5\r\n") != std::string::npos || text.find("score=2,5\r\n") != std::string::npos);
  EXPECT_EQ(1.0, Real("ini_key_exists", {S("S"), S("NAME")}));
  EXPECT_EQ(2.5, Real("ini_read_real", {S("s"), S("score"), 0.0}));
  EXPECT_EQ(1e20, Real("ini_read_real", {S("s"), S("big"), 0.0}));
  Call("ini_key_delete", {S("s"), S("name")});
  EXPECT_EQ("gone", Str("ini_read_string", {S("s"), S("name"), S("gone")}));
  // The keys score and big are still in the section at this point, so the delete has to remove a
  // section that is not empty.
  Call("ini_section_delete", {S("s")});
  EXPECT_EQ(0.0, Real("ini_section_exists", {S("s")}));
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(IniFunctions, ReadRealDefaultsAndTexts) {
  WriteWholeFile("r.ini", "[n]\r\ncomma=2,5\r\nexp=1e3\r\nblank=\" 5\"\r\nword=abc\r\n");
  Call("ini_open", {S("r.ini")});
  struct Case {
    const char* key;
    double fallback;
    double value;
  };
  // The fallback is used only when the key is missing. A text that is no number gives 0 instead,
  // as "abc" does, and so does " 5", whose quotes preserve the leading blank. The fallback -1e-7
  // must come back unrounded.
  const Case cases[] = {
      {"missing", 1.5, 1.5}, {"missing", -1e-7, -1e-7}, {"comma", 0, 2.5},
      {"exp", 0, 1000},      {"blank", 9, 0},           {"word", 9, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, Real("ini_read_real", {S("n"), S(c.key), c.fallback})) << c.key;
  EXPECT_EQ("dflt", Str("ini_read_string", {S("n"), S("missing"), S("dflt")}));
}

TEST_F(IniFunctions, OpenFindsTheFileWhateverItsCase) {
  WriteWholeFile("SETTINGS.INI", "[a]\r\nb=c\r\n");
  // Where the file system tells case apart, opening the name as given would miss SETTINGS.INI, and
  // the write below would create a second file. The folder listing must therefore show just the
  // one original name.
  Call("ini_open", {S("settings.ini")});
  EXPECT_EQ("c", Str("ini_read_string", {S("a"), S("b"), S("")}));
  Call("ini_write_string", {S("a"), S("d"), S("e")});
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
  EXPECT_EQ(std::vector<std::string>{"SETTINGS.INI"}, names);
  EXPECT_EQ("[a]\r\nb=c\r\nd=e\r\n", ReadWholeFile("SETTINGS.INI"));
}

}  // namespace
}  // namespace vorlan
