/*
 * Implements the script functions for messages, questions, menus, choosers and the high-score
 * table. Each handler converts its script arguments, works on the CDialogs object reached through
 * self, and stores a value in result if the function has one. The setters only change the looks
 * kept in that object, so they apply to forms shown afterwards. Functions that show a form run it
 * with RunModalForm and read the answer after it returns. DialogFunctionTable exposes the handlers
 * with their script names and argument counts.
 */
#include "dialogs/dialog_functions.h"

#include <algorithm>
#include <array>

#include "base/numbers.h"
#include "code/number_text.h"
#include "dialogs/choosers.h"
#include "dialogs/dialog_text.h"
#include "dialogs/dialogs.h"
#include "dialogs/message_form.h"
#include "dialogs/popup_menu.h"
#include "dialogs/score_form.h"
#include "gamedata/game_data.h"
#include "graphics/graphics.h"
#include "graphics/text.h"
#include "input/input.h"
#include "runtime/game_loop.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

// The F_ prefix must match the one in ENTRY, which finds each handler by it.
#define DIALOG_BUILTIN(name) \
  void F_##name(CInstance& self, CInstance& other, int32_t argc, RValue& result, const RValue* args)
// Silences warnings for parameters a handler may not use. Casting one that is used later does no
// harm. Handlers that return nothing also cast result.
#define UNUSED_ARGS (void)other, (void)argc, (void)args

// Reads by index without looking at argc, so every index a handler uses must lie below its count
// in kTable.
int32_t Int(const RValue* args, int i) { return RoundToInt(args[i].Real()); }
// Script truth: 0.5 and above is true, while 0.4 and negative numbers are false.
bool Flag(const RValue* args, int i) { return args[i].Real() >= 0.5; }
// A caption or menu text: a real as the language writes it.
std::string Text(const RValue* args, int i) {
  return args[i].IsString() ? args[i].StdString() : RealToString(args[i].Real());
}
CDialogs& Dlg(CInstance& self) { return self.runner().Dialogs(); }

// Shows the message form and gives the button that closed it.
int32_t ShowForm(CInstance& self, const std::string& text, const std::array<std::string, 3>& captions) {
  // The three captions are placed by position, and the position matters to callers: show_question
  // takes result 1 to mean the first. The false and the empty string take the places where AskText
  // asks for input and gives its start text.
  CMessageForm form(Dlg(self), text, captions, false, "");
  RunModalForm(self.runner(), form);
  return form.Result();
}

// The input box; false when it was cancelled.
bool AskText(CInstance& self, const std::string& prompt, const std::string& start, std::string& answer) {
  CMessageForm form(Dlg(self), prompt, {"", "OK", ""}, true, start);
  RunModalForm(self.runner(), form);
  // The answer is filled even when the box was cancelled, so callers must check the returned flag
  // before using it.
  answer = form.Input();
  return form.Result() != 0;
}

// --- messages

DIALOG_BUILTIN(show_message) {
  UNUSED_ARGS;
  (void)result;
  // The button is ignored, and result is left as the caller passed it.
  ShowForm(self, MessageText(args[0]), {"", "OK", ""});
}
DIALOG_BUILTIN(show_message_ext) {
  UNUSED_ARGS;
  result = ShowForm(self, MessageText(args[0]), {Text(args, 1), Text(args, 2), Text(args, 3)});
}
DIALOG_BUILTIN(show_question) {
  UNUSED_ARGS;
  // Yes has to stay in the first slot, as only result 1 counts as yes. Every other outcome gives
  // 0.
  result = ShowForm(self, MessageText(args[0]), {"&Yes", "", "&No"}) == 1 ? 1.0 : 0.0;
}
DIALOG_BUILTIN(get_integer) {
  UNUSED_ARGS;
  // Rounded once and used three times: as the text first shown, as the fallback for IntegerAnswer,
  // and as the result on cancel.
  const int32_t fallback = Int(args, 1);
  std::string answer;
  result = AskText(self, MessageText(args[0]), std::to_string(fallback), answer) ? IntegerAnswer(answer, fallback)
                                                                                  : fallback;
}
DIALOG_BUILTIN(get_string) {
  UNUSED_ARGS;
  const std::string start = Text(args, 1);
  std::string answer;
  // The condition runs AskText before either branch is read, so answer is already filled when it
  // is chosen. Cancelling returns the start text.
  result = RValue::String(AskText(self, MessageText(args[0]), start, answer) ? answer : start);
}

// --- message looks

DIALOG_BUILTIN(message_background) {
  UNUSED_ARGS;
  (void)result;
  const GameData* game = self.runner().Game();
  // Without loaded game data the lookup is skipped and treated like an unknown index.
  const CBackground* b = game != nullptr ? game->Backgrounds.Get(Int(args, 0)) : nullptr;
  if (b == nullptr) {
    // Reports the error and returns before the assignment, so the previous background stays in
    // use.
    self.runner().ShowRuntimeError("Trying to set a non-existing message background", false);
    return;
  }
  Dlg(self).Message.Background = b->Image;
}
DIALOG_BUILTIN(message_button) {
  UNUSED_ARGS;
  (void)result;
  const GameData* game = self.runner().Game();
  const CSprite* s = game != nullptr ? game->Sprites.Get(Int(args, 0)) : nullptr;
  if (s == nullptr) {
    self.runner().ShowRuntimeError("Trying to set a non-existing message button", false);
    return;
  }
  std::vector<TBitmap32> pictures;
  // Takes at most the first three images; a sprite with two gives two pictures. The list is built
  // apart and then moved in, replacing the old set as a whole.
  for (size_t i = 0; i < 3 && i < s->Images.size(); ++i) pictures.push_back(s->Images[i]);
  Dlg(self).Message.ButtonPictures = std::move(pictures);
}
// Shared by the three font setters, so they must keep the same argument order: the name first,
// then three numbers passed on as they come.
void ChangeFont(RFormFont& font, const RValue* args) {
  font.Change(args[0].StdString(), Int(args, 1), Int(args, 2), Int(args, 3));
}
DIALOG_BUILTIN(message_text_font) {
  UNUSED_ARGS;
  (void)result;
  ChangeFont(Dlg(self).Message.TextFont, args);
}
DIALOG_BUILTIN(message_button_font) {
  UNUSED_ARGS;
  (void)result;
  ChangeFont(Dlg(self).Message.ButtonFont, args);
}
DIALOG_BUILTIN(message_input_font) {
  UNUSED_ARGS;
  (void)result;
  ChangeFont(Dlg(self).Message.InputFont, args);
}
DIALOG_BUILTIN(message_mouse_color) {
  UNUSED_ARGS;
  (void)result;
  Dlg(self).Message.MouseColor = Int(args, 0);
}
DIALOG_BUILTIN(message_input_color) {
  UNUSED_ARGS;
  (void)result;
  Dlg(self).Message.InputColor = Int(args, 0);
}
DIALOG_BUILTIN(message_alpha) {
  UNUSED_ARGS;
  (void)result;
  // Turns a script alpha of 0 to 1 into 0 to 255: 0.2 becomes 51. Values outside are clamped, so 2
  // gives 255 and -1 gives 0.
  Dlg(self).Message.Alpha = std::clamp(RoundToInt(args[0].Real() * 255), 0, 255);
}
DIALOG_BUILTIN(message_position) {
  UNUSED_ARGS;
  (void)result;
  Dlg(self).Message.X = Int(args, 0);
  Dlg(self).Message.Y = Int(args, 1);
}
DIALOG_BUILTIN(message_size) {
  UNUSED_ARGS;
  (void)result;
  Dlg(self).Message.W = Int(args, 0);
  Dlg(self).Message.H = Int(args, 1);
}
DIALOG_BUILTIN(message_caption) {
  UNUSED_ARGS;
  (void)result;
  Dlg(self).Message.ShowCaption = Flag(args, 0);
  Dlg(self).Message.Caption = Text(args, 1);
}

// --- menus and choosers

int32_t Menu(CInstance& self, int32_t x, int32_t y, const std::string& text, int32_t fallback) {
  CPopupMenu menu(Dlg(self), text, x, y);
  RunModalForm(self.runner(), menu);
  // A negative choice means no item was picked, and the script's own default is returned instead.
  return menu.Chosen() >= 0 ? menu.Chosen() : fallback;
}
DIALOG_BUILTIN(show_menu) {
  UNUSED_ARGS;
  Display& screen = self.runner().Graphics().Screen;
  int32_t x = 0, y = 0;
  // Opens the menu at the mouse, in the region coordinates that Menu expects.
  screen.MouseInRegion(x, y);
  result = Menu(self, x, y, Text(args, 0), Int(args, 1));
}
DIALOG_BUILTIN(show_menu_pos) {
  UNUSED_ARGS;
  Display& screen = self.runner().Graphics().Screen;
  int32_t x = 0, y = 0;
  // The script gives window coordinates here, so they are converted before use.
  screen.WindowToRegion(Int(args, 0), Int(args, 1), x, y);
  result = Menu(self, x, y, Text(args, 2), Int(args, 3));
}
DIALOG_BUILTIN(get_color) {
  UNUSED_ARGS;
  // A cancelled chooser returns -1, which the script can tell from a colour.
  result = ChooseColor(Dlg(self), Int(args, 0));
}
DIALOG_BUILTIN(get_open_filename) {
  UNUSED_ARGS;
  result = RValue::String(ChooseFile(Dlg(self), Text(args, 0), Text(args, 1), false));
}
DIALOG_BUILTIN(get_save_filename) {
  UNUSED_ARGS;
  result = RValue::String(ChooseFile(Dlg(self), Text(args, 0), Text(args, 1), true));
}
DIALOG_BUILTIN(get_directory) {
  UNUSED_ARGS;
  // The empty caption makes ChooseFolder use its default title.
  result = RValue::String(ChooseFolder(Dlg(self), "", Text(args, 0)));
}
DIALOG_BUILTIN(get_directory_alt) {
  UNUSED_ARGS;
  result = RValue::String(ChooseFolder(Dlg(self), Text(args, 0), Text(args, 1)));
}

// --- high-score table

void ShowScores(CInstance& self, int32_t score) {
  CDialogs& d = Dlg(self);
  CHighscoreTable& table = d.LoadTable();
  // The score goes in under an empty name first, so the form can be given the rank it has to fill
  // in. Rank 0 means the score earned no place.
  const int32_t rank = table.Insert("", score);
  // Saved before the form opens, so recording the score does not wait for the player to finish
  // typing.
  if (rank != 0) d.SaveTable();
  CScoreForm form(d, table, rank);
  RunModalForm(self.runner(), form);
  // Without a place the table was only shown, and there is no entry to name.
  if (rank == 0) return;
  // Uses the rank from the insertion above, so the table must not be reordered while the form is
  // open.
  table.At(rank).Name = form.Typed();
  d.SaveTable(rank);
}
DIALOG_BUILTIN(highscore_show) {
  UNUSED_ARGS;
  (void)result;
  ShowScores(self, Int(args, 0));
}
DIALOG_BUILTIN(highscore_show_ext) {
  UNUSED_ARGS;
  (void)result;
  // The looks are stored before ShowScores runs, so this showing already uses them. They remain
  // set for later calls too. The back colour and font style are not among the arguments and keep
  // their values.
  RHighscoreLooks& looks = Dlg(self).Scores;
  looks.Background = Int(args, 1);
  looks.Border = Flag(args, 2);
  looks.NewColor = Int(args, 3);
  looks.OtherColor = Int(args, 4);
  looks.FontName = Text(args, 5);
  looks.FontSize = Int(args, 6);
  ShowScores(self, Int(args, 0));
}
DIALOG_BUILTIN(highscore_set_background) {
  UNUSED_ARGS;
  (void)result;
  Dlg(self).Scores.Background = Int(args, 0);
}
DIALOG_BUILTIN(highscore_set_border) {
  UNUSED_ARGS;
  (void)result;
  Dlg(self).Scores.Border = Flag(args, 0);
}
DIALOG_BUILTIN(highscore_set_font) {
  UNUSED_ARGS;
  (void)result;
  RHighscoreLooks& looks = Dlg(self).Scores;
  looks.FontName = Text(args, 0);
  looks.FontSize = Int(args, 1);
  const int32_t style = Int(args, 2);
  // A style outside 0 to 3 falls back to 0 instead of being clamped, so 7 gives 0, not 3.
  looks.FontStyle = style >= 0 && style <= 3 ? style : 0;
}
DIALOG_BUILTIN(highscore_set_colors) {
  UNUSED_ARGS;
  (void)result;
  RHighscoreLooks& looks = Dlg(self).Scores;
  looks.BackColor = Int(args, 0);
  looks.NewColor = Int(args, 1);
  looks.OtherColor = Int(args, 2);
}
DIALOG_BUILTIN(highscore_set_strings) {
  UNUSED_ARGS;
  (void)result;
  RHighscoreLooks& looks = Dlg(self).Scores;
  looks.Caption = Text(args, 0);
  looks.Nobody = Text(args, 1);
  looks.Escape = Text(args, 2);
  // Called after the new strings are stored, so that whatever loads the table next finds them in
  // place.
  Dlg(self).ForgetTable();
}
DIALOG_BUILTIN(highscore_clear) {
  UNUSED_ARGS;
  (void)result;
  CDialogs& d = Dlg(self);
  // The name for empty places is passed in, so the cleared table carries the text set by
  // highscore_set_strings.
  d.LoadTable().Clear(d.Scores.Nobody);
  d.SaveTable();
}
DIALOG_BUILTIN(highscore_add) {
  UNUSED_ARGS;
  (void)result;
  CDialogs& d = Dlg(self);
  const int32_t rank = d.LoadTable().Insert(Text(args, 0), Int(args, 1));
  // Rank 0 means the score was too low for a place, so nothing needs writing.
  if (rank != 0) d.SaveTable();
}
DIALOG_BUILTIN(highscore_add_current) {
  UNUSED_ARGS;
  (void)result;
  CDialogs& d = Dlg(self);
  const int32_t score = self.runner().Loop().Score();
  // Compares with the last rank, so the player is asked for a name only when the score beats it. A
  // tie does not qualify.
  if (score <= d.LoadTable().At(kHighscoreRanks).Score) return;
  std::string name;
  // Cancelling gives "player", overwriting whatever AskText left in name. A name confirmed as
  // empty is kept empty.
  if (!AskText(self, "You reached a place in the highscore table.\rPlease provide your name.", "player", name))
    name = "player";
  const int32_t rank = d.LoadTable().Insert(name, score);
  if (rank != 0) d.SaveTable();
  // Drops the input state left over from typing the name, which the game could otherwise take for
  // its own keys.
  self.runner().Input().State.Clear();
}
DIALOG_BUILTIN(highscore_value) {
  UNUSED_ARGS;
  const int32_t place = Int(args, 0);
  // The range test keeps At from being called with a place the table does not have; such places
  // read as 0.
  result = place >= 1 && place <= kHighscoreRanks ? Dlg(self).LoadTable().At(place).Score : 0;
}
DIALOG_BUILTIN(highscore_name) {
  UNUSED_ARGS;
  const int32_t place = Int(args, 0);
  CDialogs& d = Dlg(self);
  // A place outside the table reads like an unfilled one.
  result = RValue::String(place >= 1 && place <= kHighscoreRanks ? d.LoadTable().At(place).Name : d.Scores.Nobody);
}
DIALOG_BUILTIN(draw_highscore) {
  UNUSED_ARGS;
  (void)result;
  CGraphics& g = self.runner().Graphics();
  GameData* game = self.runner().Game();
  // Must come before DrawingFont, which picks its font from these resources. Without game data
  // both are null.
  g.Text.SetResources(game != nullptr ? &game->Fonts : nullptr, game != nullptr ? &game->Sprites : nullptr);
  const double x1 = args[0].Real(), y1 = args[1].Real(), x2 = args[2].Real(), y2 = args[3].Real();
  // Each row is a tenth of the height, rounded to whole pixels: y1 = 10 and y2 = 210 give 20, so
  // rank 3 is drawn at 50.
  const int32_t row = RoundToInt((y2 - y1) / 10);
  const CHighscoreTable& table = Dlg(self).LoadTable();
  const CFont& font = g.Text.DrawingFont(g.Textures);
  for (int32_t rank = 1; rank <= kHighscoreRanks; ++rank) {
    const double y = y1 + (rank - 1) * row;
    const RHighscoreEntry& e = table.At(rank);
    const std::string score = std::to_string(e.Score);
    g.Text.DrawTextBlock(g.Draw, g.Textures, e.Name, -1, -1, x1, y, nullptr);
    // Right-aligns the score by subtracting its measured width. With x1 = 100, x2 = 300 and a
    // score 40 wide, it starts at 260.
    const double sx = x1 + RoundToInt(x2 - x1) - MeasureWidth(font, score, -1);
    g.Text.DrawTextBlock(g.Draw, g.Textures, score, -1, -1, sx, y, nullptr);
  }
}

// Builds the script name and the handler's name from the same word, so the two cannot differ.
#define ENTRY(name, count) {#name, F_##name, count}

// The count must cover the highest argument index a handler reads: show_menu_pos reads args[3] and
// so needs 4. A new handler is reachable through this table only once it has an entry here.
const FunctionTableEntry kTable[] = {
    ENTRY(show_message, 1),
    ENTRY(show_question, 1),
    ENTRY(highscore_show, 1),
    ENTRY(highscore_set_background, 1),
    ENTRY(highscore_set_border, 1),
    ENTRY(highscore_set_font, 3),
    ENTRY(highscore_set_strings, 3),
    ENTRY(highscore_set_colors, 3),
    ENTRY(highscore_show_ext, 7),
    ENTRY(highscore_clear, 0),
    ENTRY(highscore_add, 2),
    ENTRY(highscore_add_current, 0),
    ENTRY(highscore_value, 1),
    ENTRY(highscore_name, 1),
    ENTRY(draw_highscore, 4),
    ENTRY(show_message_ext, 4),
    ENTRY(message_background, 1),
    ENTRY(message_button, 1),
    ENTRY(message_alpha, 1),
    ENTRY(message_text_font, 4),
    ENTRY(message_button_font, 4),
    ENTRY(message_input_font, 4),
    ENTRY(message_mouse_color, 1),
    ENTRY(message_input_color, 1),
    ENTRY(message_position, 2),
    ENTRY(message_size, 2),
    ENTRY(message_caption, 2),
    ENTRY(show_menu, 2),
    ENTRY(show_menu_pos, 4),
    ENTRY(get_integer, 2),
    ENTRY(get_string, 2),
    ENTRY(get_color, 1),
    ENTRY(get_open_filename, 2),
    ENTRY(get_save_filename, 2),
    ENTRY(get_directory, 1),
    ENTRY(get_directory_alt, 2),
};

#undef ENTRY

}  // namespace

// The returned array is static and stays valid for the whole run; the caller must not free it.
// count receives the number of entries, as the array has no end marker.
const FunctionTableEntry* DialogFunctionTable(size_t& count) {
  count = std::size(kTable);
  return kTable;
}

}  // namespace vorlan
