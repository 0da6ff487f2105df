/*
 * Calls the text file functions by name through the fixture and checks three things: the values
 * they return, the bytes on disk and the exact error messages. One group of functions works with
 * ids: an open call returns a number, which every later call on that file passes back. The other
 * group takes no id and works on one implicit file, which the next open replaces. TakeErrors hands
 * over the messages gathered since it was last called, so each check has to follow directly after
 * the call it judges.
 */
#include <gtest/gtest.h>

#include "library_test_support.h"

namespace vorlan {
namespace {

using testing::LibraryFixture;
using testing::ReadWholeFile;
using testing::S;
using testing::WriteWholeFile;

class TextFiles : public LibraryFixture {};

TEST_F(TextFiles, WriteThenReadBack) {
  double f = Real("file_text_open_write", {S("out.txt")});
  ASSERT_EQ(1.0, f);
  Call("file_text_write_string", {f, S("Hello, world")});
  Call("file_text_writeln", {f});
  // A real is written with a blank in front. A fraction gets six decimals and a whole number none,
  // so 2.5 and -7 become " 2.500000 -7".
  Call("file_text_write_real", {f, 2.5});
  Call("file_text_write_real", {f, -7.0});
  Call("file_text_writeln", {f});
  Call("file_text_write_string", {f, S("\xe9t\xe9")});  // bytes pass unchanged
  Call("file_text_close", {f});
  EXPECT_EQ("Hello, world\r\n 2.500000 -7\r\n\xe9t\xe9", ReadWholeFile("out.txt"));

  f = Real("file_text_open_read", {S("out.txt")});
  ASSERT_EQ(1.0, f);
  EXPECT_EQ("Hello, world", Str("file_text_read_string", {f}));
  // Reading a string stops in front of the line end and leaves it there. That is why eoln holds
  // while eof does not, and why a readln is needed before the next line can be read.
  EXPECT_EQ(1.0, Real("file_text_eoln", {f}));
  EXPECT_EQ(0.0, Real("file_text_eof", {f}));
  Call("file_text_readln", {f});
  EXPECT_EQ(2.5, Real("file_text_read_real", {f}));
  // The blank that ended 2.5 was consumed; the next number follows.
  EXPECT_EQ(-7.0, Real("file_text_read_real", {f}));
  // The line end behind -7 is not consumed as the blank behind 2.5 was, so a single readln leads
  // to the third line and skips nothing.
  EXPECT_EQ(1.0, Real("file_text_eoln", {f}));
  Call("file_text_readln", {f});
  EXPECT_EQ("\xe9t\xe9", Str("file_text_read_string", {f}));
  EXPECT_EQ(1.0, Real("file_text_eof", {f}));
  // The last line has no line end. Once its text is read, eof and eoln both hold, and a further
  // read gives an empty string without an error.
  EXPECT_EQ(1.0, Real("file_text_eoln", {f}));
  EXPECT_EQ("", Str("file_text_read_string", {f}));
  Call("file_text_close", {f});
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(TextFiles, LineEndsOfEveryKind) {
  // CR LF, a lone LF and a lone CR each end one line, and CR LF counts once. The two pairs after d
  // therefore give one empty line, and the unended e still counts, which makes six lines.
  WriteWholeFile("ends.txt", "a\r\nb\nc\rd\r\n\r\ne");
  double f = Real("file_text_open_read", {S("ends.txt")});
  std::vector<std::string> lines;
  while (Real("file_text_eof", {f}) == 0.0) {
    lines.push_back(Str("file_text_read_string", {f}));
    Call("file_text_readln", {f});
  }
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d", "", "e"}), lines);
}

TEST_F(TextFiles, RealReadLeavesTheRestOfTheLine) {
  WriteWholeFile("r.txt", "  12.5abc\r\n1.2.3\r\n");
  double f = Real("file_text_open_read", {S("r.txt")});
  EXPECT_EQ(12.5, Real("file_text_read_real", {f}));
  // Leading blanks are skipped and 12.5 is read. The a that ends the number is consumed with it,
  // so the string read starts at b.
  EXPECT_EQ("bc", Str("file_text_read_string", {f}));
  Call("file_text_readln", {f});
  // A second point does not end the number but uses up a decimal place: 1 + 2/10 + 3/1000 = 1.203.
  // The comparison allows for the rounding of such a sum.
  EXPECT_DOUBLE_EQ(1.203, Real("file_text_read_real", {f}));
}

TEST_F(TextFiles, AppendKeepsWhatIsThere) {
  WriteWholeFile("log.txt", "first\r\n");
  double f = Real("file_text_open_append", {S("log.txt")});
  Call("file_text_write_string", {f, S("second")});
  Call("file_text_close", {f});
  EXPECT_EQ("first\r\nsecond", ReadWholeFile("log.txt"));
  // Writing (not appending) empties it.
  f = Real("file_text_open_write", {S("log.txt")});
  Call("file_text_close", {f});
  EXPECT_EQ("", ReadWholeFile("log.txt"));
}

TEST_F(TextFiles, WrittenStringsReachTheFileBeforeClosing) {
  double f = Real("file_text_open_write", {S("live.txt")});
  Call("file_text_write_string", {f, S("abc")});
  // The file is still open here and is read by a separate route, so this passes when each write is
  // handed on at once instead of waiting in a buffer for the close.
  EXPECT_EQ("abc", ReadWholeFile("live.txt"));
  Call("file_text_write_real", {f, 1.0});
  EXPECT_EQ("abc 1", ReadWholeFile("live.txt"));
}

TEST_F(TextFiles, MissingFileToReadIsNoError) {
  EXPECT_EQ(-1.0, Real("file_text_open_read", {S("nothing.txt")}));
  std::filesystem::create_directory("folder");
  EXPECT_EQ(-1.0, Real("file_text_open_read", {S("folder")}));
  // The form without an id is silent about a missing file as well. The failure shows at the first
  // read, which finds no file open.
  Call("file_open_read", {S("nothing.txt")});
  EXPECT_TRUE(TakeErrors().empty());
  Call("file_read_string");
  EXPECT_EQ(std::vector<std::string>{"File not opened for reading."}, TakeErrors());
}

TEST_F(TextFiles, FailedOpenMessages) {
  std::filesystem::create_directory("dir");
  // Unlike opening to read, a failed open for writing or appending raises a message besides
  // returning -1, and the two messages differ.
  EXPECT_EQ(-1.0, Real("file_text_open_write", {S("dir")}));
  EXPECT_EQ(std::vector<std::string>{"Error opening file for writing."}, TakeErrors());
  EXPECT_EQ(-1.0, Real("file_text_open_append", {S("dir")}));
  EXPECT_EQ(std::vector<std::string>{"Error opening file for appending."}, TakeErrors());
  // A missing parent folder is not created on the way; the open simply fails.
  EXPECT_EQ(-1.0, Real("file_text_open_write", {S("no_such_folder/x.txt")}));
  EXPECT_EQ(std::vector<std::string>{"Error opening file for writing."}, TakeErrors());
}

TEST_F(TextFiles, WrongStateMessages) {
  WriteWholeFile("in.txt", "x");
  double in = Real("file_text_open_read", {S("in.txt")});
  double out = Real("file_text_open_write", {S("out.txt")});
  struct Case {
    const char* function;
    // The list refers to an array that lives as long as the Case it initialises, because the cases
    // are built directly from braces. Copying such a list into something that outlives the table
    // would leave it dangling.
    std::initializer_list<RValue> args;
  };
  // Every id function says the same, whichever direction it wanted.
  const Case cases[] = {
      {"file_text_write_string", {in, S("x")}}, {"file_text_write_real", {in, 1.0}},
      {"file_text_writeln", {in}},              {"file_text_read_string", {out}},
      {"file_text_read_real", {out}},           {"file_text_readln", {out}},
      {"file_text_eof", {out}},                 {"file_text_eoln", {out}},
      {"file_text_read_string", {7.0}},         {"file_text_eof", {0.0}},
      {"file_text_write_string", {99.0, S("")}},
  };
  // The two open files have ids 1 and 2, so 7 is a free slot while 0 and 99 lie outside the range
  // of 1 to 32. All of them get the same message as a file open in the wrong direction.
  for (const Case& c : cases) {
    Call(c.function, c.args);
    EXPECT_EQ(std::vector<std::string>{"File is not opened for reading."}, TakeErrors()) << c.function;
  }
  // The refused calls left the file that was open for writing empty.
  EXPECT_EQ("", ReadWholeFile("out.txt"));
}

TEST_F(TextFiles, CloseMessages) {
  Call("file_text_close", {5.0});  // free slot: nothing
  EXPECT_TRUE(TakeErrors().empty());
  // These ids lie outside 1 to 32, with 0 and 33 just past either end. They raise an error,
  // whereas a free slot inside the range is passed over silently.
  for (double id : {40.0, 0.0, -1.0, 33.0}) {
    Call("file_text_close", {id});
    EXPECT_EQ(std::vector<std::string>{"Trying to close unexisting text file."}, TakeErrors()) << id;
  }
}

TEST_F(TextFiles, ThirtyTwoSlotsLowestFirst) {
  for (int i = 1; i <= 32; ++i) EXPECT_EQ(i, Real("file_text_open_write", {S("f" + std::to_string(i))}));
  EXPECT_EQ(-1.0, Real("file_text_open_write", {S("f33")}));
  EXPECT_EQ(std::vector<std::string>{"Cannot open another file (maximum exceeded)."}, TakeErrors());
  // The slot is looked for before the disk is touched, so a refused open does not leave an empty
  // file behind.
  EXPECT_FALSE(std::filesystem::exists("f33"));
  // A full table is an error for reading too, although a missing file is not.
  EXPECT_EQ(-1.0, Real("file_text_open_read", {S("f1")}));
  EXPECT_EQ(std::vector<std::string>{"Cannot open another file (maximum exceeded)."}, TakeErrors());
  // Binary files have their own 32.
  EXPECT_EQ(1.0, Real("file_bin_open", {S("b"), 1.0}));
  Call("file_text_close", {7.0});
  EXPECT_EQ(7.0, Real("file_text_open_write", {S("again")}));
  // Ids are rounded half to even: 6.5 is 6.
  Call("file_text_close", {6.5});
  // Getting 6 back proves which slot was freed. Had 6.5 been rounded up, slot 7 would have been
  // closed and this open would return 7.
  EXPECT_EQ(6.0, Real("file_text_open_write", {S("six")}));
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(TextFiles, FailedWritesAreReported) {
  // Every write to this device fails once it reaches the disk.
  double f = Real("file_text_open_write", {S("/dev/full")});
  // The open itself succeeds and gives an id; the failure comes with the first write.
  ASSERT_GT(f, 0.0);
  Call("file_text_write_string", {f, S("lost")});
  EXPECT_EQ(std::vector<std::string>{"Error writing string."}, TakeErrors());
  // A failed write does not close the file. The second write gets as far as the disk and reports
  // its own error, not one about a file that is not open.
  Call("file_text_write_real", {f, 3.0});
  EXPECT_EQ(std::vector<std::string>{"Error writing real."}, TakeErrors());
  Call("file_open_write", {S("/dev/full")});
  Call("file_write_string", {S("lost")});
  EXPECT_EQ(std::vector<std::string>{"Error writing string."}, TakeErrors());
}

class SingleTextFile : public LibraryFixture {};

TEST_F(SingleTextFile, RoundTripAndImplicitClose) {
  Call("file_open_write", {S("one.txt")});
  Call("file_write_string", {S("x=")});
  Call("file_write_real", {0.25});
  Call("file_writeln");
  // Opening again closes the file first.
  Call("file_open_append", {S("one.txt")});
  Call("file_write_string", {S("end")});
  Call("file_close");
  EXPECT_EQ("x= 0.250000\r\nend", ReadWholeFile("one.txt"));

  Call("file_open_read", {S("one.txt")});
  EXPECT_EQ("x= 0.250000", Str("file_read_string"));
  EXPECT_EQ(1.0, Real("file_eoln"));
  Call("file_readln");
  // No digit comes before the e, so the value is 0, and the e is consumed like any other character
  // that ends a number.
  EXPECT_EQ(0.0, Real("file_read_real"));  // "end": e ends the number at once
  EXPECT_EQ("nd", Str("file_read_string"));
  EXPECT_EQ(1.0, Real("file_eof"));
  Call("file_close");
  // Closing with no file open is silent, so a second close does no harm.
  Call("file_close");
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(SingleTextFile, WrongStateMessagesDiffer) {
  struct Case {
    const char* function;
    std::initializer_list<RValue> args;
    const char* message;
  };
  // The wording depends on the function: eof and eoln say "is not opened", while the reading
  // functions say "not opened". Both forms are compared exactly.
  const Case closed[] = {
      {"file_read_string", {}, "File not opened for reading."},
      {"file_read_real", {}, "File not opened for reading."},
      {"file_readln", {}, "File not opened for reading."},
      {"file_eof", {}, "File is not opened for reading."},
      {"file_eoln", {}, "File is not opened for reading."},
      {"file_write_string", {S("x")}, "File not opened for writing."},
      {"file_write_real", {1.0}, "File not opened for writing."},
      {"file_writeln", {}, "File not opened for writing."},
  };
  for (const Case& c : closed) {
    Call(c.function, c.args);
    EXPECT_EQ(std::vector<std::string>{c.message}, TakeErrors()) << c.function;
  }
  Call("file_open_write", {S("w.txt")});
  Call("file_read_string");
  EXPECT_EQ(std::vector<std::string>{"File not opened for reading."}, TakeErrors());
  Call("file_eof");
  EXPECT_EQ(std::vector<std::string>{"File is not opened for reading."}, TakeErrors());
  WriteWholeFile("r.txt", "x");
  // This open replaces w.txt, which was still open for writing, so the writeln below meets a file
  // open for reading.
  Call("file_open_read", {S("r.txt")});
  Call("file_writeln");
  EXPECT_EQ(std::vector<std::string>{"File not opened for writing."}, TakeErrors());
}

}  // namespace
}  // namespace vorlan
