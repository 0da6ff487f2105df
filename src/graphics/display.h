#pragma once
// The game window and the display device: window style and layout, the
// region and its scale, the device states every drawing relies on, the back
// buffer (an offscreen framebuffer that keeps its contents between frames)
// and presenting it scaled into the window.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "graphics/bitmap32.h"
#include "graphics/region.h"
#include "platform/gl_window.h"

namespace vorlan {

class CRenderDevice;
class CTextureTable;
class PlatformDialogs;

struct RDeviceStates {
  bool Interpolation = true;
  bool TextureBlending = true;
  bool TextureRepeat = false;
  bool VSync = false;
  bool Hidden = true;
  bool Perspective = true;
  bool Lighting = false;
  bool Shading = true;
  bool FogOn = false;
  int32_t FogColor = 0;
  double FogStart = 0.0;
  double FogEnd = 1.0;
  int32_t BlendSrc = 5;
  int32_t BlendDest = 6;
  bool Culling = false;
};

// What the display functions ask of the screen: -1 (or below 1) leaves that
// part as it is.
struct RDisplayModeRequest {
  int32_t Width = -1;
  int32_t Height = -1;
  int32_t Frequency = -1;
  int32_t ColorDepth = -1;
};

class Display {
 public:
  Display(CRenderDevice& device, CTextureTable& textures, const PlatformDialogs* dialogs);
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  // --- window
  // Opens the game window (hidden until the device exists). False with the
  // platform's reason in `error`.
  bool AttachGameWindow(bool headless, std::string& error);
  PlatformGLWindow* Window() { return window_.get(); }
  // Releases the device, then closes the window.
  void CloseGameWindow();
  // Where device messages go (null: nowhere).
  void SetDialogs(const PlatformDialogs* dialogs) { dialogs_ = dialogs; }
  bool HasWindow() const { return window_ != nullptr; }

  // Runs every setter that re-lays the window.
  void ApplyWindowStyle();
  void RememberWindowRect();
  // The window handlers: a new client size arrived, or the window needs
  // painting.
  void OnWindowResized();
  void OnWindowExposed();

  bool ShowBorder = true;
  bool ShowIcons = true;
  bool IsFullScreen = false;
  bool IsSizeable = true;
  int32_t SavedClientLeft = 640;
  int32_t SavedClientTop = 480;
  int32_t SavedClientWidth = 640;
  int32_t SavedClientHeight = 480;
  int32_t BorderExtraWidth = 8;
  int32_t BorderExtraHeight = 32;
  bool Adjusting = false;

  int32_t RegionWidth = 640;
  int32_t RegionHeight = 480;
  double RegionScale = 1.0;

  void SetVisible(bool visible);
  bool GetVisible() const;
  void SetFullScreen(bool full);
  void SetShowBorder(bool show);
  void SetShowIcons(bool show);
  void SetSizeable(bool sizeable);
  void SetStayOnTop(bool on_top);
  bool StayOnTop() const { return stayOnTop_; }
  void SetCaption(const std::string& caption);
  const std::string& Caption() const { return caption_; }
  void SetCursor(int32_t cursor);
  int32_t Cursor() const { return cursor_; }
  void SetWindowColor(int32_t color) { windowColor_ = color; }
  int32_t WindowColor() const { return windowColor_; }
  void SetPosition(int32_t x, int32_t y);
  void SetSize(int32_t w, int32_t h);
  void SetRectangle(int32_t x, int32_t y, int32_t w, int32_t h);
  void Center();
  void Default();
  // The client area in screen coordinates.
  int32_t ClientX() const;
  int32_t ClientY() const;
  int32_t ClientWidth() const;
  int32_t ClientHeight() const;
  void SetRegionSize(int32_t w, int32_t h, bool adapt);
  void SetRegionScale(double scale, bool adapt);

  // --- screen and mouse
  int32_t ScreenWidth() const;
  int32_t ScreenHeight() const;
  int32_t ScreenColorDepth() const;
  int32_t ScreenFrequency() const;
  // True when the screen accepts that mode (parts below 1 unchanged).
  bool TestDisplayMode(const RDisplayModeRequest& request) const;
  // Applies the mode (used in full screen; the desktop keeps its own) and
  // resets the device; true when the screen accepts it.
  bool SetDisplayMode(const RDisplayModeRequest& request);
  void ResetDisplayMode();
  // The game's cursor in screen points.
  void DisplayMouse(int32_t& x, int32_t& y) const;
  // Moves the system's cursor and tells `CursorPlaced` where it went.
  void SetDisplayMouse(int32_t x, int32_t y);
  // The game's cursor in client-area points (window_mouse_get_*).
  void WindowMouse(int32_t& x, int32_t& y) const;
  void SetWindowMouse(int32_t x, int32_t y);
  // The game's cursor in region pixels.
  void MouseInRegion(int32_t& x, int32_t& y) const;

  // Where the game's cursor is, in client-area points. Games must see one
  // cursor whichever function they ask (mouse_x, display_mouse_get_x,
  // window_mouse_get_x, the view mouse functions), and with a replayed
  // input script the system's cursor never moves: so the input module's
  // cursor answers once it is attached. Unset: the system's cursor.
  std::function<void(int32_t& x, int32_t& y)> CursorInClient;
  // Told where a mouse setter put the cursor (client-area points), so the
  // game sees the new place at once rather than when the system reports
  // the move, and also where no system cursor exists (headless).
  std::function<void(int32_t x, int32_t y)> CursorPlaced;

  RRegionLayout Layout() const;
  RRegionRect GetRegionRect() const { return Layout().RegionRect(); }
  // A screen point to region pixels.
  void WindowToRegion(int32_t sx, int32_t sy, int32_t& x, int32_t& y) const;
  void SetMouseInRegion(int32_t x, int32_t y);

  // --- device
  bool CreateDisplayDevice(int32_t width, int32_t height, bool vsync);
  bool ResetDisplayDevice();
  void ReleaseDisplayDevice();
  bool HasDevice() const;
  void ApplyDeviceStates();
  void SetDrawingSize(int32_t w, int32_t h);
  void SetDrawViewport(int32_t x, int32_t y, int32_t w, int32_t h);
  // The flat view of the room rectangle, or in 3D mode with perspective on
  // the perspective one.
  void SetViewProjection(double x, double y, double w, double h, double angle);
  // 3D mode: before each view the depth buffer is cleared.
  void ClearDepth();
  // Switches 3D mode (perspective and hidden-surface removal on) and
  // resets the device, which then has a depth buffer. False (after
  // "Failed to use 3D mode.") when the reset fails: 3D mode stays off.
  bool Set3DMode(bool on);
  // Drawing goes to the back buffer again, over the whole drawing area.
  void TargetBackBuffer();
  bool BeginFrame();
  bool EndFrame();
  bool PresentFrame();
  // Waits for the next frame of the screen's refresh (or a 60 Hz one).
  void WaitVerticalBlank();

  int32_t DrawWidth = 640;
  int32_t DrawHeight = 480;
  RDeviceStates States;
  bool Use3D = false;

  // A rectangle of the drawing area (clipped to it), top row first with
  // every alpha 255; none when nothing remains.
  std::optional<TBitmap32> GrabRegion(int32_t x, int32_t y, int32_t w, int32_t h);

  // Called before every device reset: surfaces do not survive one.
  std::function<void()> BeforeReset;
  // Called after every EndFrame, with the frame still in the back buffer:
  // the only way to see the frames of a transition, which all fall within
  // one step.
  std::function<void()> FrameEnded;

 private:
  PlatformDisplayMode EffectiveMode() const;
  void ApplyMinimumSize();
  void ShowDeviceMessage(const std::string& text) const;
  bool CreateBackBuffer(int32_t w, int32_t h);
  void FreeBackBuffer();
  bool AttachDepthBuffer();
  void FreeDepthBuffer();

  CRenderDevice& device_;
  CTextureTable& textures_;
  const PlatformDialogs* dialogs_;
  std::unique_ptr<PlatformGLWindow> window_;

  bool visible_ = true;
  bool stayOnTop_ = false;
  std::string caption_;
  int32_t cursor_ = 0;
  int32_t windowColor_ = 0;
  std::optional<PlatformDisplayMode> modeOverride_;

  uint32_t backFramebuffer_ = 0;
  uint32_t backTexture_ = 0;
  uint32_t depthBuffer_ = 0;
  int32_t backWidth_ = 0;
  int32_t backHeight_ = 0;
  bool frameOpen_ = false;
};

}  // namespace vorlan
