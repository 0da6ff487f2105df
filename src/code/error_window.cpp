// The error window on a desktop: a modal message box over the game with
// the accumulated messages and the buttons Abort, Ignore, Copy and Clear.
#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/terminal_text.h"
#include "code/error_reporting.h"

namespace vorlan {

namespace {

// A message box does not scroll: it shows the newest lines of the memo.
constexpr size_t kVisibleLines = 40;

std::string VisibleText(const CErrorMemo& memo) {
  const std::vector<std::string>& lines = memo.Lines();
  size_t first = lines.size() > kVisibleLines ? lines.size() - kVisibleLines : 0;
  std::string out;
  for (size_t i = first; i < lines.size(); ++i) out += lines[i] + "\n";
  return out;
}

class DesktopErrorWindow final : public CErrorWindow {
 public:
  bool Show(const std::string& text, CErrorMemo& memo, bool allowIgnore) override {
    enum { kAbort = 0, kIgnore = 1, kCopy = 2, kClear = 3 };
    SDL_MessageBoxButtonData buttons[4];
    int count = 0;
    buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kAbort, "Abort"};
    if (allowIgnore) buttons[count++] = {0, kIgnore, "Ignore"};
    buttons[count++] = {0, kCopy, "Copy"};
    buttons[count++] = {0, kClear, "Clear"};
    // A game maker starting the game from a terminal sees the error there
    // too, where it can be copied and kept.
    std::fprintf(stderr, "%s\n", TerminalText(text).c_str());
    std::fflush(stderr);
    for (;;) {
      const std::string shown = Cp1252ToUtf8(VisibleText(memo));
      SDL_MessageBoxData data{SDL_MESSAGEBOX_ERROR, nullptr, "Error Messages", shown.c_str(), count, buttons,
                              nullptr};
      int pressed = -1;
      if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        // Nowhere to show it; it went to standard error above.
        return allowIgnore;
      }
      switch (pressed) {
        case kIgnore: return true;
        case kCopy: SDL_SetClipboardText(Cp1252ToUtf8(memo.Text()).c_str()); break;
        case kClear: memo.Clear(); break;
        default: return false;  // Abort, or the window closed
      }
    }
  }
};

}  // namespace

std::unique_ptr<CErrorWindow> MakeDesktopErrorWindow() { return std::make_unique<DesktopErrorWindow>(); }

}  // namespace vorlan
