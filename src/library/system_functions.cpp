/*
 * Implements the window, message, priority, title and clipboard built-ins and lists them by name
 * in a table. Most of them reach the running game's CLibraryState through Lib. The hooks found
 * there are optional, so each is tested before it is called. Clipboard text is converted between
 * the game's code page 1252 and UTF-8 on the way in and out.
 */
#include "library/system_functions.h"

#include <cmath>
#include <cstdio>

#include "base/codepage.h"
#include "base/numbers.h"
#include "library/library_state.h"
#include "platform/program_priority.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

std::string MessageValueText(const RValue& value) {
  if (value.IsString()) return value.StdString();
  double x = value.Real();
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x < 0 ? "-INF" : "INF";
  // The longest "%.0f" result is 309 digits and a sign.
  char buffer[400];
  if (x == std::nearbyint(x)) {
    std::snprintf(buffer, sizeof buffer, "%.0f", x == 0.0 ? 0.0 : x);  // no "-0"
  } else if (std::fabs(x) < 1e10) {
    // 2.5 becomes "2.50", while 12345678901.5 falls to the branch below and becomes
    // "1.234567890E+10".
    std::snprintf(buffer, sizeof buffer, "%.2f", x);
  } else {
    // More whole digits than the ten significant ones fixed notation shows.
    std::snprintf(buffer, sizeof buffer, "%.9E", x);
  }
  return buffer;
}

namespace {

#define BUILTIN(name) \
  void name(CInstance& self, CInstance& other, int32_t argc, RValue& result, const RValue* args)

CLibraryState& Lib(CInstance& self) { return self.runner().Library(); }

BUILTIN(window_handle) {
  CLibraryState& lib = Lib(self);
  result = lib.WindowHandle ? lib.WindowHandle() : 0.0;
}

BUILTIN(show_debug_message) {
  CLibraryState& lib = Lib(self);
  if (lib.DebugMessage) lib.DebugMessage(MessageValueText(args[0]));
}

BUILTIN(set_program_priority) { SetProgramPriority(RoundToInt(args[0].Real())); }

BUILTIN(set_application_title) {
  CLibraryState& lib = Lib(self);
  // Stored before the hook is tested, so the title is known to the state even when nothing shows
  // it.
  lib.Title = args[0].StdString();
  if (lib.SetTitle) lib.SetTitle(lib.Title);
}

BUILTIN(clipboard_has_text) { result = Lib(self).ClipboardText.HasText() ? 1.0 : 0.0; }
BUILTIN(clipboard_set_text) { Lib(self).ClipboardText.SetText(Cp1252ToUtf8(args[0].StdString())); }
BUILTIN(clipboard_get_text) { result = RValue::String(Utf8ToCp1252(Lib(self).ClipboardText.Text())); }

#undef BUILTIN

}  // namespace

const FunctionTableEntry kSystemFunctions[] = {
    {"window_handle", window_handle, 0},
    {"show_debug_message", show_debug_message, 1},
    {"set_program_priority", set_program_priority, 1},
    {"set_application_title", set_application_title, 1},
    {"clipboard_has_text", clipboard_has_text, 0},
    {"clipboard_set_text", clipboard_set_text, 1},
    {"clipboard_get_text", clipboard_get_text, 0},
};
// Must be computed where the array's length is known; the header declares the array without one.
const size_t kSystemFunctionCount = sizeof kSystemFunctions / sizeof kSystemFunctions[0];

const FunctionTableEntry* SystemFunctionTable(size_t& count) {
  count = kSystemFunctionCount;
  return kSystemFunctions;
}

}  // namespace vorlan
