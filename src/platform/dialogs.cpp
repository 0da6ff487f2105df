/*
 * Puts messages and Yes/No questions on screen through SDL, with the texts turned into UTF-8
 * first. Headless runs and boxes that SDL fails to show share one fallback, a line on stderr; a
 * question then returns the caller's default answer.
 */
#include "platform/dialogs.h"

#include <SDL.h>

#include <cstdio>

#include "base/codepage.h"

namespace vorlan {

namespace {
void PrintToStderr(const std::string& caption, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", Cp1252ToUtf8(caption).c_str(), Cp1252ToUtf8(text).c_str());
  std::fflush(stderr);
}
}  // namespace

void PlatformDialogs::ShowMessage(const std::string& caption, const std::string& text) const {
  if (headless_) {
    PrintToStderr(caption, text);
    return;
  }
  std::string c = Cp1252ToUtf8(caption), t = Cp1252ToUtf8(text);
  // Without a desktop to show it on, the message must still reach someone.
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, c.c_str(), t.c_str(), nullptr) != 0)
    PrintToStderr(caption, text);
}

bool PlatformDialogs::AskYesNo(const std::string& caption, const std::string& text,
                               bool default_answer) const {
  if (headless_) {
    PrintToStderr(caption, text);
    return default_answer;
  }
  std::string c = Cp1252ToUtf8(caption), t = Cp1252ToUtf8(text);
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
  };
  // Holds bare pointers into c, t and buttons, so all three must live until the box has closed.
  SDL_MessageBoxData data{SDL_MESSAGEBOX_INFORMATION, nullptr, c.c_str(), t.c_str(), 2, buttons, nullptr};
  // SDL leaves -1 here when the box is closed without a button, and that counts as No: only id 1
  // gives true.
  int pressed = -1;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) {
    PrintToStderr(caption, text);
    return default_answer;
  }
  return pressed == 1;
}

}  // namespace vorlan
