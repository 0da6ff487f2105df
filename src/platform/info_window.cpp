/*
 * Opens a separate SDL window with its own software renderer and draws one bitmap in it over
 * black. Open makes window and renderer together, so an object that exists owns both until its
 * destructor. Nothing here starts the video layer; opening, closing, the screensaver switch and
 * the desktop size query first check that it runs. Show keeps no copy of the picture, so the
 * caller draws again whenever the contents must be restored.
 */
#include "platform/info_window.h"

#include <SDL.h>

#include "base/codepage.h"

namespace vorlan {

std::unique_ptr<PlatformInfoWindow> PlatformInfoWindow::Open(const PlatformInfoWindowStyle& style) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return nullptr;
  Uint32 flags = SDL_WINDOW_SHOWN;
  if (!style.Border || style.FullScreen) flags |= SDL_WINDOW_BORDERLESS;
  if (style.Sizeable && !style.FullScreen) flags |= SDL_WINDOW_RESIZABLE;
  if (style.StayOnTop) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  // Each axis is centred on its own: X = -1 with Y = 40 is centred across and 40 down.
  int x = style.X < 0 ? SDL_WINDOWPOS_CENTERED : style.X;
  int y = style.Y < 0 ? SDL_WINDOWPOS_CENTERED : style.Y;
  int w = style.W < 1 ? 1 : style.W, h = style.H < 1 ? 1 : style.H;
  // Full screen is a borderless window over the whole desktop, without a mode change; the style's
  // place and size are dropped.
  if (style.FullScreen) {
    x = y = 0;
    PlatformScreenSize(w, h);
  }
  SDL_Window* window = SDL_CreateWindow(Cp1252ToUtf8(style.Caption).c_str(), x, y, w, h, flags);
  if (window == nullptr) return nullptr;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) {
    SDL_DestroyWindow(window);
    return nullptr;
  }
  // SDL shows or hides the cursor for the whole program, so the destructor turns it on again.
  if (!style.Cursor) SDL_ShowCursor(SDL_DISABLE);
  std::unique_ptr<PlatformInfoWindow> made(new PlatformInfoWindow());
  made->window_ = window;
  made->renderer_ = renderer;
  SDL_RaiseWindow(window);
  return made;
}

PlatformInfoWindow::~PlatformInfoWindow() {
  // Shutting down the video layer destroys its windows, so the stored handles are stale by then.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  SDL_ShowCursor(SDL_ENABLE);
  if (renderer_ != nullptr) SDL_DestroyRenderer(static_cast<SDL_Renderer*>(renderer_));
  if (window_ != nullptr) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
}

void PlatformInfoWindow::ClientSize(int32_t& w, int32_t& h) const {
  int cw = 0, ch = 0;
  SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &cw, &ch);
  w = cw;
  h = ch;
}

void PlatformInfoWindow::SetClientSize(int32_t w, int32_t h) {
  SDL_SetWindowSize(static_cast<SDL_Window*>(window_), w < 1 ? 1 : w, h < 1 ? 1 : h);
}

uint32_t PlatformInfoWindow::Id() const { return SDL_GetWindowID(static_cast<SDL_Window*>(window_)); }

void PlatformInfoWindow::Show(const TBitmap32& picture) {
  SDL_Renderer* r = static_cast<SDL_Renderer*>(renderer_);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  if (!picture.Empty()) {
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, picture.Width(),
                                       picture.Height());
    if (t != nullptr) {
      // The pitch is in bytes, four to a pixel: a picture 100 wide has rows of 400.
      SDL_UpdateTexture(t, nullptr, picture.Pixels(), picture.Width() * 4);
      SDL_Rect dst{0, 0, picture.Width(), picture.Height()};
      SDL_RenderCopy(r, t, nullptr, &dst);
      SDL_DestroyTexture(t);
    }
  }
  SDL_RenderPresent(r);
}

void PlatformAllowScreensaver(bool allow) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  if (allow)
    SDL_EnableScreenSaver();
  else
    SDL_DisableScreenSaver();
}

void PlatformScreenSize(int32_t& w, int32_t& h) {
  SDL_DisplayMode mode;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    w = mode.w;
    h = mode.h;
  } else {
    w = 640;
    h = 480;
  }
}

}  // namespace vorlan
