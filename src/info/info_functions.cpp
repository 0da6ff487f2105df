/*
 * Binds the splash and game information functions of the game language to the CInfo of the running
 * game. The splash_set_ bodies convert their arguments and write them into the shared Splash
 * settings, where they stay until another call changes them. The showing bodies then call CInfo,
 * which works from those settings, so a setter has to run before the show call it is meant for.
 * Errors come back as strings and go through Report, and InfoFunctionTable hands out the table
 * that ties names to bodies.
 */
#include "info/info_functions.h"

#include "base/numbers.h"
#include "code/function_registry.h"
#include "info/info.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

using Args = const RValue*;

// Gives the bodies one signature, as the table stores them as plain function pointers. The other
// instance and the argument count stay unnamed because no body reads them.
#define INFO_BUILTIN(name) void name(CInstance& self, CInstance&, int32_t, RValue& result, Args a)

CInfo& Info(CInstance& self) { return self.runner().Info(); }
RSplashSettings& Settings(CInstance& self) { return Info(self).Splash; }
// A boolean setting is on when its argument rounds to 1 or more.
bool On(const RValue& v) { return RoundToInt(v.Real()) >= 1; }
int32_t Int(const RValue& v) { return RoundToInt(v.Real()); }

// An empty string means the splash was shown, so only a non-empty one becomes a runtime error.
void Report(CInstance& self, const std::string& error) {
  if (!error.empty()) self.runner().ShowRuntimeError(error, false);
}

INFO_BUILTIN(splash_set_caption) { Settings(self).Caption = a[0].StdString(); }
INFO_BUILTIN(splash_set_fullscreen) { Settings(self).FullScreen = On(a[0]); }
INFO_BUILTIN(splash_set_border) { Settings(self).Border = On(a[0]); }
INFO_BUILTIN(splash_set_size) {
  Settings(self).Width = Int(a[0]);
  Settings(self).Height = Int(a[1]);
}
INFO_BUILTIN(splash_set_position) {
  Settings(self).X = Int(a[0]);
  Settings(self).Y = Int(a[1]);
}
INFO_BUILTIN(splash_set_adapt) { Settings(self).Adapt = On(a[0]); }
INFO_BUILTIN(splash_set_top) { Settings(self).StayOnTop = On(a[0]); }
INFO_BUILTIN(splash_set_color) { Settings(self).Color = Int(a[0]); }
INFO_BUILTIN(splash_set_main) { Settings(self).InGameWindow = On(a[0]); }
// Kept as a real and not rounded like the sizes, so that a scale such as 0.5 survives.
INFO_BUILTIN(splash_set_scale) { Settings(self).Scale = a[0].Real(); }
INFO_BUILTIN(splash_set_cursor) { Settings(self).Cursor = On(a[0]); }
INFO_BUILTIN(splash_set_interrupt) { Settings(self).Interrupt = On(a[0]); }
INFO_BUILTIN(splash_set_stop_key) { Settings(self).StopKey = On(a[0]); }
INFO_BUILTIN(splash_set_close_button) { Settings(self).CloseButton = On(a[0]); }
INFO_BUILTIN(splash_set_stop_mouse) { Settings(self).StopMouse = On(a[0]); }

INFO_BUILTIN(splash_show_video) { Report(self, Info(self).ShowVideo(a[0].StdString(), On(a[1]))); }
INFO_BUILTIN(splash_show_image) { Report(self, Info(self).ShowImage(a[0].StdString(), Int(a[1]))); }
INFO_BUILTIN(splash_show_text) { Report(self, Info(self).ShowText(a[0].StdString(), Int(a[1]))); }
INFO_BUILTIN(splash_show_web) { Report(self, Info(self).ShowWeb(a[0].StdString(), Int(a[1]))); }

// The show_ forms choose full screen in a window of its own, or the game
// window.
void FullOrMain(CInstance& self, const RValue& full) {
  // The two settings are written as opposites: 1 gives FullScreen true and InGameWindow false,
  // while 0 gives the reverse. Both stay set afterwards, so a later splash_show_ call uses them
  // too.
  Settings(self).FullScreen = On(full);
  Settings(self).InGameWindow = !On(full);
}
INFO_BUILTIN(show_image) {
  FullOrMain(self, a[1]);
  Report(self, Info(self).ShowImage(a[0].StdString(), Int(a[2])));
}
INFO_BUILTIN(show_video) {
  FullOrMain(self, a[1]);
  Report(self, Info(self).ShowVideo(a[0].StdString(), On(a[2])));
}
INFO_BUILTIN(show_text) {
  FullOrMain(self, a[1]);
  // The colour also goes into the shared settings and outlives this call.
  Settings(self).Color = Int(a[2]);
  Report(self, Info(self).ShowText(a[0].StdString(), Int(a[3])));
}

INFO_BUILTIN(show_info) { Info(self).ShowInformation(); }
INFO_BUILTIN(load_info) { result = Info(self).LoadInformation(a[0].StdString()) ? 1.0 : 0.0; }

#undef INFO_BUILTIN

// The number is how many arguments the body reads from a. The bodies index a without checking a
// count, so a change to one must be made to the other: show_text reads a[0] to a[3] and is listed
// with 4.
const FunctionTableEntry kFunctions[] = {
    {"splash_set_caption", splash_set_caption, 1},
    {"splash_set_fullscreen", splash_set_fullscreen, 1},
    {"splash_set_border", splash_set_border, 1},
    {"splash_set_size", splash_set_size, 2},
    {"splash_set_position", splash_set_position, 2},
    {"splash_set_adapt", splash_set_adapt, 1},
    {"splash_set_top", splash_set_top, 1},
    {"splash_set_color", splash_set_color, 1},
    {"splash_set_main", splash_set_main, 1},
    {"splash_set_scale", splash_set_scale, 1},
    {"splash_set_cursor", splash_set_cursor, 1},
    {"splash_set_interrupt", splash_set_interrupt, 1},
    {"splash_set_stop_key", splash_set_stop_key, 1},
    {"splash_set_close_button", splash_set_close_button, 1},
    {"splash_set_stop_mouse", splash_set_stop_mouse, 1},
    {"splash_show_video", splash_show_video, 2},
    {"splash_show_image", splash_show_image, 2},
    {"splash_show_text", splash_show_text, 2},
    {"splash_show_web", splash_show_web, 2},
    {"show_image", show_image, 3},
    {"show_video", show_video, 3},
    {"show_text", show_text, 4},
    {"show_info", show_info, 0},
    {"load_info", load_info, 1},
};

}  // namespace

// The count comes from the array's size, so a new row needs no other change. The table is static,
// and the pointer stays valid for the whole run.
const FunctionTableEntry* InfoFunctionTable(size_t& count) {
  count = sizeof kFunctions / sizeof kFunctions[0];
  return kFunctions;
}

}  // namespace vorlan
