// Actions on alarms, time lines, waiting, messages and splash windows, the
// game as a whole (end, restart, save, load) and replacing resources.
#include <algorithm>
#include <cctype>
#include <string>

#include "actions/action_support.h"
#include "gamedata/game_data.h"
#include "library/library_state.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "resources/sprite.h"
#include "runtime/game_loop.h"

namespace vorlan::actions {

namespace {

VORLAN_ACTION(A_set_alarm) {
  const int32_t alarm = Int(args[1]);
  // An alarm number outside 0 to kAlarmCount - 1 is ignored without a message; the check has to
  // come before the array is indexed.
  if (alarm < 0 || alarm >= kAlarmCount) return;
  const int32_t steps = Int(args[0]);
  int32_t& slot = self.alarm[static_cast<size_t>(alarm)];
  // Relative adds only to an alarm that is not negative. With 30 steps, an alarm at 10 becomes 40,
  // but one at -1 becomes 30 and not 29.
  if (Relative(self) && slot >= 0)
    slot += steps;
  else
    slot = steps;
}

VORLAN_ACTION(A_sleep) {
  Runner& runner = self.runner();
  // Draws and shows a frame before the wait, so that changes made earlier in the event are on the
  // screen while the game stands still. Both hooks are optional, and drawing has to come before
  // presenting.
  if (Flag(args[1])) {
    if (runner.Hooks().DrawRoom) runner.Hooks().DrawRoom();
    if (runner.Hooks().PresentFrame) runner.Hooks().PresentFrame();
  }
  const double micros = args[0].Real() * 1000.0;
  // The argument is in milliseconds and the wait in microseconds: 250 becomes 250000. Negative
  // values and NaN become a wait of 0. The message hook goes along so that the wait can keep
  // handling window messages.
  runner.Loop().Clock().Wait(micros > 0 ? RoundToInt64(micros) : 0, runner.Hooks().ProcessMessages);
}

// This form starts the time line without asking, and it leaves the loop setting as it was;
// A_timeline_set decides both.
VORLAN_ACTION(A_set_timeline) {
  self.timeline_index = Int(args[0]);
  self.timeline_position = Int(args[1]);
  self.timeline_running = true;
}

VORLAN_ACTION(A_timeline_set) {
  self.timeline_index = Int(args[0]);
  self.timeline_position = Int(args[1]);
  // The two choices count in opposite ways: 0 starts the time line and other values leave it
  // paused, while looping needs exactly 1.
  self.timeline_running = Int(args[2]) == 0;
  self.timeline_loop = Int(args[3]) == 1;
}

VORLAN_ACTION(A_timeline_start) { self.timeline_running = true; }
VORLAN_ACTION(A_timeline_pause) { self.timeline_running = false; }
// Stopping rewinds to 0, whereas A_timeline_pause keeps the position so that A_timeline_start goes
// on from there. The time line itself stays assigned.
VORLAN_ACTION(A_timeline_stop) {
  self.timeline_position = 0;
  self.timeline_running = false;
}

VORLAN_ACTION(A_set_timeline_position) {
  // The position is kept as a whole number, so the sum is rounded: 10 moved by 2.3 gives 12.
  self.timeline_position = RoundToInt64(Rel(self, self.timeline_position, args[0]));
}

VORLAN_ACTION(A_set_timeline_speed) { self.timeline_speed = Rel(self, self.timeline_speed, args[0]); }

// The message window turns # into line breaks itself.
VORLAN_ACTION(A_message) {
  Library(self).Call(self, other, "show_message", {args[0]});
  // Cleared after the call, since the key or click that closes the window arrives while the call
  // is running.
  ClearInput(self);
}

VORLAN_ACTION(A_show_info) {
  Library(self).Call(self, other, "show_info", {});
  ClearInput(self);
}

VORLAN_ACTION(A_show_video) {
  Library(self).Call(self, other, "show_video", {args[0], args[1], args[2]});
  ClearInput(self);
}

VORLAN_ACTION(A_splash_video) {
  Library(self).Call(self, other, "splash_show_video", {args[0], args[1]});
  ClearInput(self);
}

// A splash from an action stays until the player closes it.
VORLAN_ACTION(A_splash_text) {
  Library(self).Call(self, other, "splash_show_text", {args[0], 0.0});
  ClearInput(self);
}

VORLAN_ACTION(A_splash_image) {
  Library(self).Call(self, other, "splash_show_image", {args[0], 0.0});
  ClearInput(self);
}

}  // namespace

// Shared with the web page action.
void OpenWebPage(CInstance& self, const std::string& url) {
  // This is the runner's library state, a different object from the action library that
  // Library(self) gives.
  CLibraryState& library = self.runner().Library();
  // Tested before the launcher is touched, so in secure mode nothing is opened and the player sees
  // only the message.
  if (library.SecureMode) {
    Report(self, "In secure mode you cannot open webpages.");
    return;
  }
  if (!library.Launcher.OpenDocument(url)) Report(self, "Failed to open the webpage.");
}

namespace {

VORLAN_ACTION(A_splash_web) {
  // Below 0.5 the page is shown as a splash by a registry function; otherwise it goes to the
  // browser, where OpenWebPage applies the secure mode rule.
  if (args[1].Real() < 0.5)
    Library(self).Call(self, other, "splash_show_web", {args[0], 0.0});
  else
    OpenWebPage(self, args[0].StdString());
  ClearInput(self);
}

// "where" 0 shows splashes in the game window, 1 in a window of their own.
VORLAN_ACTION(A_splash_settings) {
  CActionLibrary& library = Library(self);
  // The five settings belong together, so a missing function stops the action before the first one
  // is changed.
  if (!library.Available({"splash_set_caption", "splash_set_main", "splash_set_close_button",
                          "splash_set_stop_key", "splash_set_stop_mouse"}))
    return;
  library.Call(self, other, "splash_set_caption", {args[0]});
  // The choice is turned round for the function: "where" 0 becomes 1, anything else becomes 0.
  library.Call(self, other, "splash_set_main", {Int(args[1]) == 0 ? 1.0 : 0.0});
  library.Call(self, other, "splash_set_close_button", {args[2]});
  library.Call(self, other, "splash_set_stop_key", {args[3]});
  library.Call(self, other, "splash_set_stop_mouse", {args[4]});
}

// The end and the restart are handed to the game loop as room requests instead of being carried
// out inside the running event.
VORLAN_ACTION(A_end_game) { self.runner().Loop().SetRoomRequest(room_request::kEnd); }
VORLAN_ACTION(A_restart_game) { self.runner().Loop().SetRoomRequest(room_request::kRestart); }
VORLAN_ACTION(A_save_game) { Library(self).Call(self, other, "game_save", {args[0]}); }
VORLAN_ACTION(A_load_game) { Library(self).Call(self, other, "game_load", {args[0]}); }

// Compares without regard to case, but only the file's side is lowered, so extension must be given
// in lower case: "HERO.VNSPR" matches ".vnspr".
bool HasExtension(const std::string& file, const char* extension) {
  const std::string ext = extension;
  // A shorter name has to leave here, because the unsigned subtraction below would wrap round and
  // substr would throw.
  if (file.size() < ext.size()) return false;
  std::string tail = file.substr(file.size() - ext.size());
  // The parameter is unsigned char because tolower is undefined for negative values, which plain
  // char can hold for bytes above 127.
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == ext;
}

// The checks every replace action makes; false after reporting.
bool CanReplace(CInstance& self, bool exists, const std::string& file) {
  // The resource is checked before the file, so when both are missing only the resource is
  // reported.
  if (!exists) {
    Report(self, "Trying to replace non-existing resource.");
    return false;
  }
  if (!IsRegularFile(HostPath(file))) {
    Report(self, "File does not exist.");
    return false;
  }
  return true;
}

// Image files keep the sprite's origin; the tool's own sprite files bring
// everything with them.
VORLAN_ACTION(A_replace_sprite) {
  const GameData* game = self.runner().Game();
  const int32_t sprite = Int(args[0]);
  const std::string file = args[1].StdString();
  const CSprite* target = game != nullptr ? game->Sprites.Get(sprite) : nullptr;
  // A null target ends the action here, which is what allows target to be dereferenced further
  // down.
  if (!CanReplace(self, target != nullptr, file)) return;
  if (HasExtension(file, ".vnspr")) {
    // Num(sprite) passes the rounded id, the same one that was checked above, and not the raw
    // argument.
    Library(self).Call(self, other, "sprite_replace_sprite", {Num(sprite), args[1]});
    return;
  }
  Library(self).Call(self, other, "sprite_replace",
                     {Num(sprite), args[1], args[2], 0.0, 0.0, static_cast<double>(target->XOrigin),
                      static_cast<double>(target->YOrigin)});
}

// A replaced sound is a normal sound, loaded at once.
VORLAN_ACTION(A_replace_sound) {
  const GameData* game = self.runner().Game();
  const int32_t sound = Int(args[0]);
  // The && keeps a null game from being dereferenced and turns it into "does not exist" for
  // CanReplace.
  if (!CanReplace(self, game != nullptr && game->Sounds.Exists(sound), args[1].StdString())) return;
  Library(self).Call(self, other, "sound_replace", {Num(sound), args[1], 0.0, 1.0});
}

VORLAN_ACTION(A_replace_background) {
  const GameData* game = self.runner().Game();
  const int32_t background = Int(args[0]);
  const std::string file = args[1].StdString();
  if (!CanReplace(self, game != nullptr && game->Backgrounds.Exists(background), file)) return;
  // The extension alone picks the function; the contents of the file are not looked at here.
  if (HasExtension(file, ".vnbck"))
    Library(self).Call(self, other, "background_replace_background", {Num(background), args[1]});
  else
    Library(self).Call(self, other, "background_replace", {Num(background), args[1], 0.0, 0.0});
}

// Handlers read args by fixed index, so an entry's number must cover the highest one used:
// A_splash_settings reads up to args[4] and has 5.
const FunctionTableEntry kEntries[] = {
    {"action_set_alarm", A_set_alarm, 2},
    {"action_sleep", A_sleep, 2},
    {"action_set_timeline", A_set_timeline, 2},
    {"action_timeline_set", A_timeline_set, 4},
    {"action_timeline_start", A_timeline_start, 0},
    {"action_timeline_pause", A_timeline_pause, 0},
    {"action_timeline_stop", A_timeline_stop, 0},
    {"action_set_timeline_position", A_set_timeline_position, 1},
    {"action_set_timeline_speed", A_set_timeline_speed, 1},
    {"action_message", A_message, 1},
    {"action_show_info", A_show_info, 0},
    {"action_show_video", A_show_video, 3},
    {"action_splash_video", A_splash_video, 2},
    {"action_splash_text", A_splash_text, 1},
    {"action_splash_image", A_splash_image, 1},
    {"action_splash_web", A_splash_web, 2},
    {"action_splash_settings", A_splash_settings, 5},
    {"action_end_game", A_end_game, 0},
    {"action_restart_game", A_restart_game, 0},
    {"action_save_game", A_save_game, 1},
    {"action_load_game", A_load_game, 1},
    {"action_replace_sprite", A_replace_sprite, 3},
    {"action_replace_sound", A_replace_sound, 2},
    {"action_replace_background", A_replace_background, 2},
};

}  // namespace

const FunctionTableEntry* GameActionEntries(size_t& count) {
  count = std::size(kEntries);
  return kEntries;
}

}  // namespace vorlan::actions
