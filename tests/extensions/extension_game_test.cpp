// Games that use extension packages and foreign libraries, played by the
// real player: package functions from a library file and from a source
// file, constants, initialization and finalization, library
// initialization code, and what goes wrong and how the player says so.
#include <gtest/gtest.h>

#include <filesystem>

#include "extensions/extension_games.h"

namespace vorlan::test {
namespace {

namespace fs = std::filesystem;

// Each #define line starts a section that runs to the next one. tp_write calls tp_count, which
// lives in the library, so running it as finalization needs the library still loaded. tp_loop has
// no end on purpose, and tp_not_declared is left out of the package's function list.
const char kSource[] =
    "// helpers\r\n"
    "#define tp_double\r\n"
    "return argument0 * 2;\r\n"
    "#define tp_write\r\n"
    "var f; f = file_text_open_write(\"final.txt\");\r\n"
    "file_text_write_string(f, \"done \" + string(tp_count()));\r\n"
    "file_text_close(f);\r\n"
    "#define tp_loop\r\n"
    "return tp_loop(argument0 + 1);\r\n"
    "#define tp_not_declared\r\n"
    "return 5;\r\n";

// A package with the test library, a source file, an action library and
// another file; `init` and `sourceInit` name its initialization functions.
Json TestPackage(const std::string& init, const std::string& sourceInit = "") {
  // Builds one function entry. `external` is the name in the library or the section in the source
  // file; when it is empty, `name` serves for both.
  auto fn = [](const char* name, const char* external, int args, Json types, const char* result) {
    return Json{{"name", name}, {"external_name", external}, {"arg_count", args}, {"arg_types", types},
                {"result", result}};
  };
  Json library{{"file_name", "testlib.so"},
               {"kind", "library"},
               {"data", "ext/testlib.so"},
               {"init", init},
               {"functions",
                {fn("tp_count", "tl_count", 0, Json::array(), "real"),
                 fn("tp_join", "tl_join4", 4, {"string", "string", "string", "string"}, "string"),
                 fn("tp_sum16", "tl_sum16", 16, Json::array(), "real"),
                 fn("tp_null", "tl_null", 0, Json::array(), "string"),
                 // Names are trimmed, and an empty external name is the name.
                 fn(" tl_mixed ", "", 2, {"real", "string"}, "real")}},
               {"constants", {{{"name", "TP_LIMIT"}, {"value", "6 * 7"}}}}};
  // tp_final has no section of its own: its external name leads to tp_write, while tp_double and
  // tp_loop are found under their own names.
  Json source{{"file_name", "code.gml"},
              {"kind", "source"},
              {"data", "ext/code.gml"},
              {"init", sourceInit},
              {"final", "tp_final"},
              {"functions",
               {fn("tp_double", "", 1, Json::array(), "real"), fn("tp_final", "tp_write", 0, Json::array(), "real"),
                fn("tp_loop", "", 1, Json::array(), "real")}}};
  // The source file has to stay second in the list, because tests below change it through
  // files[1]. The action library names no data, so the project needs no file for it.
  return Json{{"name", "Testpack"},
              {"folder", "tp"},
              {"files",
               {library, source, {{"file_name", "actions.lib"}, {"kind", "actions"}},
                {{"file_name", "readme.txt"}, {"kind", "other"}, {"data", "ext/readme.txt"}}}}};
}

ExtensionGame GameWithTestPackage(const std::string& init) {
  ExtensionGame g;
  g.packages = Json::array({TestPackage(init)});
  // The keys repeat the package's "data" paths; PlayExtensionGame writes the contents there in the
  // project before it is built.
  g.files = {{"ext/testlib.so", FileBytes(VORLAN_TEST_LIBRARY)},
             {"ext/code.gml", kSource},
             {"ext/readme.txt", "hello"}};
  return g;
}

TEST(ExtensionGame, PackageFunctionsConstantsAndItsFiles) {
  ExtensionGame g = GameWithTestPackage("tp_count");
  // tp_loop(0) is added behind the code from WriteLines, so out.txt is already complete and closed
  // when the endless recursion fails.
  g.create = WriteLines({"tp_count()", "tp_join(\"a\", \"b\", \"c\", \"d\")",
                         "tp_sum16(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)", "tp_null()",
                         "tl_mixed(1, \"abc\")", "tp_double(21)", "TP_LIMIT",
                         "file_text_read_string(file_text_open_read(temp_directory + \"\\tp\\readme.txt\"))"}) +
             "tp_loop(0);\n";
  PlayedExtensionGame p = PlayExtensionGame("package", g);
  // The recursion error in the create event is only logged; the game goes on and ends normally.
  ASSERT_EQ(p.result.ExitStatus, 0) << p.result.Stderr;
  // The initialization function ran once before the create event.
  EXPECT_EQ(p.Read("out.txt"), "2\r\na|b|c|d\r\n1496\r\n\r\n4\r\n42\r\n42\r\nhello\r\n") << p.result.Stderr;
  // The finalization function ran at the end, and the library still
  // answered then.
  EXPECT_EQ(p.Read("final.txt"), "done 3");
  // A package function that calls itself without end stops like a script.
  const std::string log = p.Read("game_errors.log");
  EXPECT_NE(log.find("In extension function tp_loop:\r"), std::string::npos) << log;
  EXPECT_NE(log.find("Recursion too deep."), std::string::npos) << log;
  // The section no function declares was not made a function.
  EXPECT_EQ(log.find("tp_not_declared"), std::string::npos);
}

// Each case spoils one thing in the same package and expects the player to stop before the create
// event. `init` goes to the library file and `sourceInit` to the source file, so a function can be
// asked for in the wrong one.
TEST(ExtensionGame, StartFailuresEndTheGameWithTheirMessage) {
  struct Case {
    const char* name;
    std::string init;
    std::string sourceInit;
    std::string source;
    bool secure;
    std::string message;
  };
  const Case cases[] = {
      {"missing_init", "tp_absent", "", kSource, false, "Could not locate initialization function tp_absent"},
      // The initialization function must be one of the same file.
      {"init_in_other_file", "tp_double", "", kSource, false, "Could not locate initialization function tp_double"},
      {"init_fails", "", "tp_loop", kSource, false, "In extension function tp_loop:"},
      {"secure", "tp_count", "", kSource, true, "In secure mode you cannot use extension packages."},
      {"compile_error", "", "", std::string(kSource) + "#define tp_bad\r\nx = ;\r\n", false,
       "COMPILATION ERROR in extension package Testpack\n"},
  };
  for (const Case& c : cases) {
    ExtensionGame g = GameWithTestPackage(c.init);
    // Overrides the empty value from GameWithTestPackage, which passes no initialization function
    // for the source file.
    g.packages[0]["files"][1]["init"] = c.sourceInit;
    // A section becomes a function only when the package declares it, so tp_bad is declared for
    // the case whose source holds its broken body.
    g.packages[0]["files"][1]["functions"].push_back(Json{{"name", "tp_bad"}, {"arg_count", 0}});
    g.files["ext/code.gml"] = c.source;
    g.secure = c.secure;
    // The create event would write out.txt, so a missing file proves that it never ran.
    g.create = WriteLines({"1"});
    PlayedExtensionGame p = PlayExtensionGame(std::string("start_") + c.name, g);
    // In the init_fails case the endless recursion ends the game, though the same error in a
    // create event is just logged.
    EXPECT_NE(p.result.ExitStatus, 0) << c.name;
    EXPECT_NE(p.result.Stderr.find(c.message), std::string::npos) << c.name << "\n" << p.result.Stderr;
    EXPECT_FALSE(p.Exists("out.txt")) << c.name;
    // A game that never started is not finalized.
    EXPECT_FALSE(p.Exists("final.txt")) << c.name;
  }
}

TEST(ExtensionGame, SecureModeRefusesPackageCallsAndLibraries) {
  // With no initialization or finalization function the game can start in secure mode; with
  // tp_count as initialization it stops at once, as the "secure" case above shows.
  ExtensionGame g = GameWithTestPackage("");
  g.packages[0]["files"][1]["final"] = "";
  g.secure = true;
  // The refused external_define gives 0 and secure_mode reads 1. The package call comes last,
  // after out.txt is closed, and shows up only in the log.
  g.create = WriteLines({"external_define(\"libm.so.6\", \"cos\", 0, 0, 1, 0)", "secure_mode"}) + "tp_double(1);\n";
  PlayedExtensionGame p = PlayExtensionGame("secure_calls", g);
  ASSERT_EQ(p.result.ExitStatus, 0) << p.result.Stderr;
  EXPECT_EQ(p.Read("out.txt"), "0\r\n1\r\n");
  const std::string log = p.Read("game_errors.log");
  EXPECT_NE(log.find("In secure mode you cannot use DLLs"), std::string::npos) << log;
  EXPECT_NE(log.find("In secure mode you cannot use extension packages."), std::string::npos) << log;
}

TEST(ExtensionGame, FilesThatCannotServeAreNamedOnce) {
  // A Windows library: its functions stay undefined and give 0.
  std::string windows = "MZ";
  // Two letters and zeros up to 512 bytes are enough for the player to recognize the file as a
  // Windows library.
  windows.resize(512, '\0');
  ExtensionGame g;
  g.packages = Json::array(
      {Json{{"name", "Winpack"},
            {"folder", "wp"},
            {"files",
             {{{"file_name", "win.dll"},
               {"kind", "library"},
               {"data", "ext/win.dll"},
               {"functions",
                {{{"name", "wp_one"}, {"arg_count", 0}}, {{"name", "wp_two"}, {"arg_count", 1}}}}}}}},
       // Names that would leave the temporary folder are not written.
       Json{{"name", "Escape"},
            {"folder", ".."},
            {"files", {{{"file_name", "out.txt"}, {"kind", "other"}, {"data", "ext/x.txt"}}}}},
       Json{{"name", "Escape2"},
            {"folder", "e2"},
            {"files", {{{"file_name", "..\\escaped.txt"}, {"kind", "other"}, {"data", "ext/x.txt"}}}}}});
  g.files = {{"ext/win.dll", windows}, {"ext/x.txt", "escaped"}};
  // Both functions of the unusable library are called, so a message given per call or per function
  // would appear twice.
  g.create = WriteLines({"wp_one()", "wp_two(5)"});
  PlayedExtensionGame p = PlayExtensionGame("cannot_serve", g);
  // A library that cannot be loaded and files that are refused do not stop the game.
  ASSERT_EQ(p.result.ExitStatus, 0) << p.result.Stderr;
  EXPECT_EQ(p.Read("out.txt"), "0\r\n0\r\n");
  const std::string line = "Cannot load win.dll of extension package Winpack: it is a Windows library";
  const std::string& err = p.result.Stderr;
  ASSERT_NE(err.find(line), std::string::npos) << err;
  // The first and the last place found are the same only when the line occurs once.
  EXPECT_EQ(err.find(line), err.rfind(line)) << "named more than once:\n" << err;
  EXPECT_NE(p.Read("game_errors.log").find(line), std::string::npos);
  EXPECT_NE(err.find("Extension package Escape: the folder name \"..\" is not a plain name"), std::string::npos) << err;
  EXPECT_NE(err.find("Extension package Escape2: the file name \"..\\escaped.txt\" is not a plain name"),
            std::string::npos)
      << err;
  // Nothing landed beside the temporary folder.
  for (const auto& entry : fs::directory_iterator(p.tempBase))
    EXPECT_EQ(entry.path().filename().string().rfind("vn_ttt_", 0), 0u) << entry.path();
}

TEST(ExtensionGame, LibraryInitializationCode) {
  ExtensionGame g;
  // The second piece of code is empty and must do no harm. global.seen is set here to be read in
  // the create event.
  g.initCode = {"var f; f = file_text_open_write(\"init.txt\"); file_text_write_string(f, \"ran \" + "
                "string(instance_number(obj))); file_text_close(f); global.seen = 7;",
                ""};
  g.create = WriteLines({"global.seen"});
  PlayedExtensionGame p = PlayExtensionGame("init_code", g);
  ASSERT_EQ(p.result.ExitStatus, 0) << p.result.Stderr;
  // It ran before any instance existed, and before the first room.
  EXPECT_EQ(p.Read("init.txt"), "ran 0");
  EXPECT_EQ(p.Read("out.txt"), "7\r\n");

  // The same game is played again under another name and so in another folder, where no out.txt
  // from the first run can be found.
  g.initCode = {"x = ;"};
  p = PlayExtensionGame("init_code_error", g);
  EXPECT_NE(p.result.ExitStatus, 0);
  EXPECT_NE(p.result.Stderr.find("COMPILATION ERROR in library initialization code\n"), std::string::npos)
      << p.result.Stderr;
  EXPECT_FALSE(p.Exists("out.txt"));
}

TEST(ExtensionGame, ExternalDefineReachesTheSystemMathLibrary) {
  ExtensionGame g;
  // WriteLines returns plain statements, so its expressions can use the `c` declared in front of
  // them. cos(pi / 3) is compared with a tolerance because pi / 3 is not exact in binary, and a
  // true comparison is written as 1.
  g.create = "var c; c = external_define(\"libm.so.6\", \"cos\", dll_cdecl, ty_real, 1, ty_real);\n" +
             WriteLines({"external_call(c, 0)", "external_call(c, pi)", "abs(external_call(c, pi / 3) - 0.5) < 0.000000000001",
                         "c >= 0"});
  PlayedExtensionGame p = PlayExtensionGame("libm_cos", g);
  ASSERT_EQ(p.result.ExitStatus, 0) << p.result.Stderr;
  EXPECT_EQ(p.Read("out.txt"), "1\r\n-1\r\n1\r\n1\r\n") << p.result.Stderr;
}

}  // namespace
}  // namespace vorlan::test
