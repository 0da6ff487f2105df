/*
 * Passes text to and from SDL's clipboard while SDL's video part is running and keeps it in local_
 * otherwise. The choice is made at each call, and text is not carried across.
 */
#include "platform/clipboard.h"

#include <SDL.h>

namespace vorlan {

namespace {

bool SystemClipboard() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

}  // namespace

bool Clipboard::HasText() const {
  if (!SystemClipboard()) return !local_.empty();
  return SDL_HasClipboardText() == SDL_TRUE;
}

std::string Clipboard::Text() const {
  if (!SystemClipboard()) return local_;
  char* text = SDL_GetClipboardText();
  if (!text) return std::string();
  std::string out = text;
  SDL_free(text);
  return out;
}

void Clipboard::SetText(const std::string& utf8) {
  if (!SystemClipboard()) {
    local_ = utf8;
    return;
  }
  SDL_SetClipboardText(utf8.c_str());
}

}  // namespace vorlan
