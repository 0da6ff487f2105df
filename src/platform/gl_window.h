#pragma once
// The game window with its OpenGL 3.3 core context. The only place that
// talks to SDL's video layer for the graphics subsystem; everything above
// it works in client-area points (window coordinates) and drawable pixels.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorlan {

struct PlatformDisplayMode {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BitsPerPixel = 32;  // storage bits, so 32 for 24-bit colour in 4 bytes
  int32_t Frequency = 0;      // 0 when the system does not say
};

struct PlatformRect {
  int32_t X = 0;
  int32_t Y = 0;
  int32_t W = 0;
  int32_t H = 0;
};

class PlatformGLWindow {
 public:
  // Opens the video layer (the offscreen driver when headless) and makes a
  // hidden window with a current GL 3.3 core context. Null with a reason in
  // `error` when either fails.
  static std::unique_ptr<PlatformGLWindow> Create(bool headless, int32_t width, int32_t height,
                                                  std::string& error);
  ~PlatformGLWindow();
  PlatformGLWindow(const PlatformGLWindow&) = delete;
  PlatformGLWindow& operator=(const PlatformGLWindow&) = delete;

  bool Headless() const { return headless_; }
  void MakeCurrent();

  // Caption in Windows-1252; converted at this edge.
  void SetCaption(const std::string& caption);
  // The caption as the system has it (UTF-8).
  std::string SystemCaption() const;
  void SetBordered(bool bordered);
  void SetResizable(bool resizable);
  void SetAlwaysOnTop(bool on_top);
  // `mode` null: desktop full screen (no mode change); otherwise an
  // exclusive full screen in the closest available mode.
  void SetFullScreen(bool full, const PlatformDisplayMode* mode);
  void SetVisible(bool visible);
  bool Visible() const;
  // The client area in screen points.
  PlatformRect ClientRect() const;
  void SetClientPosition(int32_t x, int32_t y);
  void SetClientSize(int32_t w, int32_t h);
  void SetMinimumClientSize(int32_t w, int32_t h);
  // Frame sizes around the client area (left + right, top + bottom); false
  // when the system does not tell.
  bool BorderExtra(int32_t& width, int32_t& height) const;
  // Size of the GL drawable in pixels (larger than the client size on
  // high-DPI screens).
  void DrawableSize(int32_t& w, int32_t& h) const;

  PlatformDisplayMode DesktopMode() const;
  PlatformDisplayMode CurrentMode() const;
  // The modes the screen offers; the desktop's is always among them.
  std::vector<PlatformDisplayMode> Modes() const;

  void GlobalMouse(int32_t& x, int32_t& y) const;
  void SetGlobalMouse(int32_t x, int32_t y);
  // The cursor identifiers of the game language (0 default, -1 none, ...).
  void SetCursor(int32_t cursor);

  // The system's id of the window (the X11 window id), 0 where there is
  // none (offscreen, Wayland).
  uint64_t NativeHandle() const;

  void SetSwapInterval(bool vsync);
  void Swap();

 private:
  PlatformGLWindow() = default;
  void* window_ = nullptr;   // SDL_Window
  void* context_ = nullptr;  // SDL_GLContext
  void* cursor_ = nullptr;   // SDL_Cursor
  bool headless_ = false;
  bool video_started_ = false;
};

}  // namespace vorlan
