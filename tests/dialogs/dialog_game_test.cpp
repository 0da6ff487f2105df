// Games played headless by the real player whose dialogs are answered from
// an input script: messages, questions, input boxes and menus, the
// high-score table, and dialogs that nothing can answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dialogs/highscore_table.h"
#include "platform/user_store.h"
#include "runtime/runtime_game.h"
#include "support/run_process.h"

namespace vorlan::test {
namespace {

namespace fs = std::filesystem;

struct Played {
  ProcessResult result;
  std::string out;  // what the game wrote to out.txt
  fs::path folder;
};

// A game whose one instance runs `code` in its create event, then ends;
// played with `script` as its input script (none when empty) in a fresh
// folder with its own user store.
Played Play(const std::string& name, const std::string& code, const std::string& script, int32_t gameId = 0) {
  GameDef def;
  def.objects = {{"obj", {{"create", 0, "var f; f = file_text_open_write(\"out.txt\");\n" + code +
                                             "\nfile_text_close(f); game_end();"}}}};
  def.rooms = {{"room0", {{"obj", 0, 0}}}};
  def.game_id = gameId;
  const std::string file = BuildGameFile(def, "dlg_" + name);
  Played p;
  p.folder = MakeTestFolder("dlg_play_" + name);
  std::vector<std::string> args = {"--headless", "--fast", "--steps", "5", "--cwd", p.folder.string()};
  if (!script.empty()) {
    std::ofstream(p.folder / "input.txt") << script;
    args.insert(args.end(), {"--input", (p.folder / "input.txt").string()});
  }
  args.push_back(file);
  p.result = RunProcess(VORLAN_PLAYER_PATH, args, {"VORLAN_DATA_HOME=" + p.folder.string()}, p.folder.string());
  p.out = ReadWholeFile(p.folder / "out.txt");
  return p;
}

// Writes the value of each expression on its own line.
std::string Write(const std::string& expression) {
  return "file_text_write_string(f, string(" + expression + ")); file_text_writeln(f);\n";
}

TEST(DialogGames, ScriptedKeysTextAndClicksAnswerEveryKindOfDialog) {
  const std::string code =
      Write("show_question(\"Ready?\")") + Write("show_question(\"Again?\")") + Write("show_question(\"Third?\")") +
      Write("show_message_ext(\"Pick\", \"One\", \"&Two\", \"Three\")") +
      Write("show_message_ext(\"None\", \"\", \"\", \"\")") + Write("get_integer(\"Number?\", 5)") +
      Write("get_integer(\"Again\", 5)") + Write("get_integer(\"Empty\", 7.4)") +
      Write("get_string(\"Name?\", \"Bob\")") + Write("get_string(\"Cancel?\", \"Bob\")") +
      Write("show_menu(\"New|-|&Open|Quit\", -1)") + Write("show_menu_pos(10, 10, \"A|B\", -1)") +
      Write("show_menu(\"A|&Beta\", 9)") +
      "clipboard_set_text(\"pasted\");\n" + Write("get_string(\"Paste\", \"\")") +
      "message_position(100, 100); message_size(300, 150);\n" + Write("show_question(\"Click?\")") +
      Write("mouse_check_button(mb_left)") + "show_message(\"Hello#World \\#1\");\n" + Write("\"end\"");
  const std::string script =
      "1 key vk_enter\n"
      "2 key vk_escape\n"
      "3 text \"y\"\n"
      "4 key_down vk_alt\n4 key T\n4 key_up vk_alt\n"
      "5 key vk_enter\n"
      "6 text \"12\"\n7 key vk_enter\n"
      "8 text \"12a\"\n9 key vk_enter\n"
      "10 text \"\\b\"\n11 key vk_enter\n"
      "12 text \"Ann\"\n13 key vk_enter\n"
      "14 text \"x\"\n15 key vk_escape\n"
      "16 key vk_down\n17 key vk_down\n18 key vk_enter\n"
      "19 key vk_escape\n"
      "20 text \"b\"\n"
      "21 key_down vk_control\n21 key V\n21 key_up vk_control\n22 key vk_enter\n"
      "23 mouse_move 130 215\n23 click left\n"
      "24 key vk_space\n";
  Played p = Play("answers", code, script);
  ASSERT_EQ(p.result.ExitStatus, 0) << p.result.Stderr;
  EXPECT_EQ(p.out,
            "1\r\n0\r\n1\r\n2\r\n0\r\n12\r\n5\r\n7\r\nAnn\r\nBob\r\n2\r\n-1\r\n1\r\npasted\r\n1\r\n0\r\nend\r\n")
      << p.result.Stderr;
  // Without a player every dialog also prints what it shows.
  EXPECT_NE(p.result.Stderr.find("Ready? [Yes] [No]"), std::string::npos) << p.result.Stderr;
  EXPECT_NE(p.result.Stderr.find("Hello\nWorld #1 [OK]"), std::string::npos) << p.result.Stderr;
  EXPECT_EQ(p.result.Stderr.find("not implemented"), std::string::npos) << p.result.Stderr;
}

TEST(DialogGames, WithoutAScriptDialogsGiveTheirCancelAnswersAtOnce) {
  const std::string code = "show_message(3); show_message(2.5);\n" + Write("show_question(\"Sure?\")") +
                           Write("get_integer(\"n\", 2.5)") + Write("get_string(\"s\", \"dflt\")") +
                           Write("show_menu(\"a|b\", 4)") + Write("get_color(255)") +
                           Write("get_open_filename(\"Text|*.txt\", \"\")") + Write("get_directory(\"\")");
  Played p = Play("cancel", code, "");
  ASSERT_EQ(p.result.ExitStatus, 0) << p.result.Stderr;
  EXPECT_EQ(p.out, "0\r\n2\r\ndflt\r\n4\r\n-1\r\n\r\n\r\n");
  EXPECT_NE(p.result.Stderr.find("3 [OK]"), std::string::npos) << p.result.Stderr;
  EXPECT_NE(p.result.Stderr.find("2.50 [OK]"), std::string::npos) << p.result.Stderr;
}

TEST(DialogGames, ChoosersAnswerFromTheScript) {
  const std::string code = "file_text_close(file_text_open_write(\"b.txt\")); directory_create(\"sub\");\n" +
                           Write("get_color(255)") + Write("get_color(255)") +
                           Write("get_open_filename(\"Text|*.txt\", \"\")") +
                           Write("get_save_filename(\"\", \"new.dat\")") + Write("get_directory(\"\")");
  // The colour chooser starts at the given colour; the arrows pick from
  // its palette (the first is black). In the file list ".." comes first,
  // then folders, then the files the filter lets through.
  const std::string script =
      "1 key vk_enter\n"
      "2 key vk_right\n3 key vk_enter\n"
      "4 key vk_down\n5 key vk_down\n6 key vk_down\n7 key vk_enter\n"
      "8 key vk_enter\n"
      "9 key vk_down\n10 key vk_down\n11 key vk_enter\n";
  Played p = Play("choosers", code, script);
  ASSERT_EQ(p.result.ExitStatus, 0) << p.result.Stderr;
  // Names come back as paths of this system, as the player hands them out.
  const fs::path folder = fs::canonical(p.folder);
  EXPECT_EQ(p.out, "255\r\n0\r\n" + (folder / "b.txt").string() + "\r\n" + (folder / "new.dat").string() + "\r\n" +
                       (folder / "sub").string() + "\r\n")
      << p.result.Stderr;
}

TEST(DialogGames, HighscoreTableTakesANameAndIsStoredEncoded) {
  const std::string code =
      "highscore_clear(); highscore_add(\"Cat\", 300); highscore_add(\"Dan\", 100);\n" +
      Write("show_question(\"Play?\")") + "highscore_show(200);\n" + "highscore_show(0);\n" +
      "score = 150; highscore_add_current();\n" +
      Write("highscore_name(1) + \",\" + highscore_name(2) + \",\" + highscore_name(3) + \",\" + highscore_name(4)") +
      Write("highscore_value(2)") + Write("highscore_value(11)") + Write("highscore_name(11)") +
      "highscore_set_strings(\"Best\", \"(none)\", \"bye\");\n" + Write("highscore_name(11)");
  const std::string script =
      "1 key vk_enter\n"
      "2 text \"Evx\\b\"\n3 text \"e\"\n4 key vk_enter\n"
      "5 key vk_escape\n"
      "6 text \"Fay\"\n7 key vk_enter\n";
  Played p = Play("scores", code, script, 4711);
  ASSERT_EQ(p.result.ExitStatus, 0) << p.result.Stderr;
  EXPECT_EQ(p.out, "1\r\nCat,Eve,Fay,Dan\r\n200\r\n0\r\n<nobody>\r\n(none)\r\n") << p.result.Stderr;
  // A score that earns no place shows the table without a cursor.
  EXPECT_NE(p.result.Stderr.find("2. Eve 200"), std::string::npos) << p.result.Stderr;
  EXPECT_NE(p.result.Stderr.find("You reached a place in the highscore table.\nPlease provide your name."),
            std::string::npos)
      << p.result.Stderr;
  UserStore store((p.folder / "user_store.db").string());
  const std::string key = "Software\\Vorlan\\Scores\\4711";
  auto rank = [&](const char* name) {
    std::optional<StoreValue> v = store.Read(StoreRoot::CurrentUser, key, name);
    return v ? v->Bytes : std::string("<missing>");
  };
  EXPECT_EQ(rank("Rank1"), EncodeHighscoreEntry(300, "Cat", 4711));
  EXPECT_EQ(rank("Rank2"), EncodeHighscoreEntry(200, "Eve", 4711));
  EXPECT_EQ(rank("Rank3"), EncodeHighscoreEntry(150, "Fay", 4711));
  EXPECT_EQ(rank("Rank10"), EncodeHighscoreEntry(0, "<nobody>", 4711));
  EXPECT_EQ(store.Read(StoreRoot::CurrentUser, "Software\\Vorlan\\Scores\\0", "Rank1"), std::nullopt);
}

}  // namespace
}  // namespace vorlan::test
