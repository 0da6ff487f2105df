#pragma once
// A plain window of its own that shows one picture: the splash window and
// the game information window. Drawn with SDL's software renderer, so it
// never touches the game window's GL context.
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/bitmap32.h"

namespace vorlan {

struct PlatformInfoWindowStyle {
  std::string Caption;  // Windows-1252
  int32_t X = -1, Y = -1;  // negative: centred on the screen
  int32_t W = 640, H = 480;
  bool Border = true;
  bool Sizeable = false;
  bool StayOnTop = false;
  bool FullScreen = false;
  bool Cursor = true;
};

class PlatformInfoWindow {
 public:
  // Null when no window can be made (no video layer running).
  static std::unique_ptr<PlatformInfoWindow> Open(const PlatformInfoWindowStyle& style);
  ~PlatformInfoWindow();
  PlatformInfoWindow(const PlatformInfoWindow&) = delete;
  PlatformInfoWindow& operator=(const PlatformInfoWindow&) = delete;

  void ClientSize(int32_t& w, int32_t& h) const;
  void SetClientSize(int32_t w, int32_t h);
  // Shows the picture at the top-left corner of the client area.
  void Show(const TBitmap32& picture);
  // The system's id of the window (SDL's), to tell its events apart.
  uint32_t Id() const;

 private:
  PlatformInfoWindow() = default;
  void* window_ = nullptr;    // SDL_Window
  void* renderer_ = nullptr;  // SDL_Renderer
};

// Lets the screensaver start while the game runs, or keeps it off.
void PlatformAllowScreensaver(bool allow);

// The size of the desktop (640 x 480 when it cannot be asked).
void PlatformScreenSize(int32_t& w, int32_t& h);

}  // namespace vorlan
