/*
 * Runs the game window, the off-screen back buffer that drawing goes into, and the states handed
 * to the render device. Setters for position, size and border store the wish in fields and let
 * ApplyWindowStyle push them all to the window. AttachGameWindow must come before
 * CreateDisplayDevice; then each frame goes from BeginFrame to EndFrame, where PresentFrame scales
 * the drawn part of the back buffer into the window. Changes of screen mode, full screen or 3D go
 * through ResetDisplayDevice, which grows the buffer if needed and applies the states again. Mouse
 * conversions use the same region layout as presenting, so both agree on where the region lies.
 */
#include "graphics/display.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "base/numbers.h"
#include "graphics/color.h"
#include "graphics/render_device.h"
#include "graphics/texture_table.h"
#include "platform/dialogs.h"

namespace vorlan {

namespace {

const char* const kBadDepthMessage =
    "This program requires 16-bit (High Color) or 32-bit (Full Color) mode. Please change this in your "
    "display properties and run again.";
const char* const kNoDeviceMessage =
    "Failed to initialize Direct3D. Old graphics cards do not support this. Also make sure version 8.0 or "
    "later of DirectX is installed on your machine.";
const char* const kNoSurfacesMessage =
    "Failed to initialize drawing surfaces. Please check that your graphics card meets the minimum "
    "requirements and that your drivers are up-to-date. If your graphics card has little memory, try "
    "switching your computer to a lower resolution.";

const char* const kNo3DMessage = "Failed to use 3D mode.";

constexpr uint32_t kOpaqueBlack = 0xFF000000u;

}  // namespace

Display::Display(CRenderDevice& device, CTextureTable& textures, const PlatformDialogs* dialogs)
    : device_(device), textures_(textures), dialogs_(dialogs) {}

// The body runs before the members are destroyed, so the window and its context still exist while
// the GL objects are deleted.
Display::~Display() { ReleaseDisplayDevice(); }

bool Display::AttachGameWindow(bool headless, std::string& error) {
  window_ = PlatformGLWindow::Create(headless, SavedClientWidth, SavedClientHeight, error);
  if (!window_) return false;
  int32_t bw = 0, bh = 0;
  // When the border size cannot be told, the values already held stay in use.
  if (window_->BorderExtra(bw, bh)) {
    BorderExtraWidth = bw;
    BorderExtraHeight = bh;
  }
  window_->SetCaption(caption_);
  ApplyWindowStyle();
  return true;
}

// ---------------------------------------------------------------- window

void Display::ApplyMinimumSize() {
  if (!window_) return;
  // A positive scale is fixed, so the client area may not get smaller than the scaled region: 640
  // x 480 at scale 2 needs 1280 x 960.
  if (RegionScale > 0)
    window_->SetMinimumClientSize(RoundToInt(RegionWidth * RegionScale), RoundToInt(RegionHeight * RegionScale));
  else
    window_->SetMinimumClientSize(1, 1);
}

void Display::ApplyWindowStyle() {
  // While this is set RememberWindowRect does nothing, so a resize reported halfway through the
  // calls below cannot overwrite the saved rectangle they are still applying.
  Adjusting = true;
  if (window_) {
    if (IsFullScreen) {
      window_->SetFullScreen(true, modeOverride_ ? &*modeOverride_ : nullptr);
    } else {
      window_->SetFullScreen(false, nullptr);
      window_->SetBordered(ShowBorder);
      window_->SetResizable(ShowBorder && IsSizeable);
      ApplyMinimumSize();
      window_->SetClientPosition(SavedClientLeft, SavedClientTop);
      window_->SetClientSize(SavedClientWidth, SavedClientHeight);
    }
  }
  Adjusting = false;
}

void Display::RememberWindowRect() {
  // The saved rectangle is that of the normal window. Full screen must not replace it, because
  // ApplyWindowStyle returns to it when full screen ends.
  if (IsFullScreen || Adjusting || !window_) return;
  PlatformRect r = window_->ClientRect();
  SavedClientLeft = r.X;
  SavedClientTop = r.Y;
  SavedClientWidth = r.W;
  SavedClientHeight = r.H;
  int32_t bw = 0, bh = 0;
  if (window_->BorderExtra(bw, bh)) {
    BorderExtraWidth = bw;
    BorderExtraHeight = bh;
  }
}

void Display::OnWindowResized() {
  RememberWindowRect();
  OnWindowExposed();
}

void Display::OnWindowExposed() {
  // The back buffer still holds the last picture, so it can be shown again without running a
  // frame.
  if (HasDevice()) PresentFrame();
}

void Display::SetVisible(bool visible) {
  visible_ = visible;
  // Before there is a device only the wish is kept; CreateDisplayDevice shows the window later if
  // `visible_` is set.
  if (window_ && HasDevice()) window_->SetVisible(visible);
  RememberWindowRect();
}

bool Display::GetVisible() const { return visible_; }

void Display::SetFullScreen(bool full) {
  if (full == IsFullScreen) return;
  // Has to come before the flag changes: once IsFullScreen is true the rectangle is no longer
  // taken.
  RememberWindowRect();
  IsFullScreen = full;
  ApplyWindowStyle();
  // Switching the window mode resets the device: surfaces are lost.
  ResetDisplayDevice();
}

void Display::SetShowBorder(bool show) {
  // ApplyWindowStyle puts the window back at the saved rectangle. Without taking the current one
  // first, a window the user has moved would jump back; the other setters do this for the same
  // reason.
  RememberWindowRect();
  ShowBorder = show;
  ApplyWindowStyle();
}

void Display::SetShowIcons(bool show) {
  RememberWindowRect();
  ShowIcons = show;
  ApplyWindowStyle();
}

void Display::SetSizeable(bool sizeable) {
  RememberWindowRect();
  IsSizeable = sizeable;
  ApplyWindowStyle();
}

void Display::SetStayOnTop(bool on_top) {
  stayOnTop_ = on_top;
  if (window_) window_->SetAlwaysOnTop(on_top);
}

void Display::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  // Kept even without a window: AttachGameWindow applies it, and device messages use it as their
  // title.
  caption_ = caption;
  if (window_) window_->SetCaption(caption);
}

void Display::SetCursor(int32_t cursor) {
  cursor_ = cursor;
  if (window_) window_->SetCursor(cursor);
}

void Display::SetPosition(int32_t x, int32_t y) {
  RememberWindowRect();
  SavedClientLeft = x;
  SavedClientTop = y;
  ApplyWindowStyle();
}

void Display::SetSize(int32_t w, int32_t h) {
  RememberWindowRect();
  // With a fixed scale a request that is too small is raised to the scaled region, the same limit
  // ApplyMinimumSize gives the window.
  if (RegionScale > 0) {
    w = std::max(w, RoundToInt(RegionWidth * RegionScale));
    h = std::max(h, RoundToInt(RegionHeight * RegionScale));
  }
  SavedClientWidth = w;
  SavedClientHeight = h;
  ApplyWindowStyle();
}

void Display::SetRectangle(int32_t x, int32_t y, int32_t w, int32_t h) {
  RememberWindowRect();
  SavedClientLeft = x;
  SavedClientTop = y;
  if (RegionScale > 0) {
    w = std::max(w, RoundToInt(RegionWidth * RegionScale));
    h = std::max(h, RoundToInt(RegionHeight * RegionScale));
  }
  SavedClientWidth = w;
  SavedClientHeight = h;
  ApplyWindowStyle();
}

void Display::Center() {
  // Half of what is left over goes to each side: an 800 wide client on a 1920 wide screen starts
  // at 560.
  SetPosition((ScreenWidth() - ClientWidth()) / 2, (ScreenHeight() - ClientHeight()) / 2);
}

void Display::Default() {
  // With no fixed scale the window gets the region's own size.
  int32_t w = RegionWidth, h = RegionHeight;
  if (RegionScale > 0) {
    w = RoundToInt(RegionWidth * RegionScale);
    h = RoundToInt(RegionHeight * RegionScale);
  }
  SetRectangle((ScreenWidth() - w) / 2, (ScreenHeight() - h) / 2, w, h);
}

int32_t Display::ClientX() const { return window_ ? window_->ClientRect().X : SavedClientLeft; }
int32_t Display::ClientY() const { return window_ ? window_->ClientRect().Y : SavedClientTop; }
int32_t Display::ClientWidth() const { return window_ ? window_->ClientRect().W : SavedClientWidth; }
int32_t Display::ClientHeight() const { return window_ ? window_->ClientRect().H : SavedClientHeight; }

void Display::SetRegionSize(int32_t w, int32_t h, bool adapt) {
  // A size below 1 leaves that side as it was.
  if (w >= 1) RegionWidth = w;
  if (h >= 1) RegionHeight = h;
  // Setting the same scale again makes the window's size, its minimum and the picture follow the
  // new region.
  SetRegionScale(RegionScale, adapt);
}

void Display::SetRegionScale(double scale, bool adapt) {
  RegionScale = scale;
  if (RegionScale > 0) {
    const int32_t sw = RoundToInt(RegionWidth * RegionScale);
    const int32_t sh = RoundToInt(RegionHeight * RegionScale);
    // With `adapt` the window takes exactly the scaled size. Otherwise it only grows where it is
    // too small: a region of 640 x 480 at scale 2 turns a 1000 x 1000 window into 1280 x 1000.
    if (adapt)
      SetSize(sw, sh);
    else if (SavedClientWidth < sw || SavedClientHeight < sh)
      SetSize(std::max(SavedClientWidth, sw), std::max(SavedClientHeight, sh));
  }
  ApplyMinimumSize();
  // Shows the last picture at once in the new layout.
  OnWindowExposed();
}

// ---------------------------------------------------------------- screen and mouse

PlatformDisplayMode Display::EffectiveMode() const {
  // A chosen mode counts even while the game runs in a window, so the screen size and depth
  // reported then are those of the chosen mode.
  if (modeOverride_) return *modeOverride_;
  if (window_) return window_->DesktopMode();
  return {1024, 768, 32, 0};
}

int32_t Display::ScreenWidth() const { return EffectiveMode().Width; }
int32_t Display::ScreenHeight() const { return EffectiveMode().Height; }
int32_t Display::ScreenColorDepth() const { return EffectiveMode().BitsPerPixel; }
int32_t Display::ScreenFrequency() const { return EffectiveMode().Frequency; }

bool Display::TestDisplayMode(const RDisplayModeRequest& request) const {
  if (!window_) return false;
  // Parts of the request below 1 mean no preference and keep the mode in effect.
  PlatformDisplayMode want = EffectiveMode();
  if (request.Width >= 1) want.Width = request.Width;
  if (request.Height >= 1) want.Height = request.Height;
  if (request.Frequency >= 1) want.Frequency = request.Frequency;
  if (request.ColorDepth >= 1) want.BitsPerPixel = request.ColorDepth;
  for (const PlatformDisplayMode& m : window_->Modes()) {
    // A screen that does not tell its rate takes any.
    bool rate_ok = m.Frequency == 0 || want.Frequency == m.Frequency;
    if (m.Width == want.Width && m.Height == want.Height && m.BitsPerPixel == want.BitsPerPixel && rate_ok)
      return true;
  }
  return false;
}

bool Display::SetDisplayMode(const RDisplayModeRequest& request) {
  bool ok = TestDisplayMode(request);
  if (ok) {
    PlatformDisplayMode m = EffectiveMode();
    if (request.Width >= 1) m.Width = request.Width;
    if (request.Height >= 1) m.Height = request.Height;
    if (request.Frequency >= 1) m.Frequency = request.Frequency;
    if (request.ColorDepth >= 1) m.BitsPerPixel = request.ColorDepth;
    modeOverride_ = m;
    // In a window the mode is only remembered; ApplyWindowStyle passes it on when full screen
    // begins.
    if (IsFullScreen) ApplyWindowStyle();
  }
  // Runs for a refused mode too, so the caller gets a device reset either way.
  ResetDisplayDevice();
  return ok;
}

void Display::ResetDisplayMode() {
  modeOverride_.reset();
  if (IsFullScreen) ApplyWindowStyle();
  ResetDisplayDevice();
}

void Display::DisplayMouse(int32_t& x, int32_t& y) const {
  // The answer when there is neither a cursor hook nor a window.
  x = y = 0;
  if (CursorInClient) {
    CursorInClient(x, y);
    // The hook reports positions inside the client area, so the window's origin is added to get
    // screen coordinates. The sum saturates instead of overflowing for extreme positions.
    x = SaturatingAdd(x, ClientX());
    y = SaturatingAdd(y, ClientY());
    return;
  }
  if (window_) window_->GlobalMouse(x, y);
}

void Display::SetDisplayMouse(int32_t x, int32_t y) {
  // A headless window leaves the real pointer alone, but the hook below still hears of the move,
  // in client coordinates.
  if (window_ && !window_->Headless()) window_->SetGlobalMouse(x, y);
  if (CursorPlaced) CursorPlaced(SaturatingSub(x, ClientX()), SaturatingSub(y, ClientY()));
}

void Display::WindowMouse(int32_t& x, int32_t& y) const {
  DisplayMouse(x, y);
  x = SaturatingSub(x, ClientX());
  y = SaturatingSub(y, ClientY());
}

void Display::MouseInRegion(int32_t& x, int32_t& y) const {
  int32_t cx = 0, cy = 0;
  WindowMouse(cx, cy);
  x = cx;
  y = cy;
  // Without a window nothing is scaled.
  if (window_) Layout().ClientToRegion(cx, cy, x, y);
}

void Display::SetWindowMouse(int32_t x, int32_t y) {
  SetDisplayMouse(SaturatingAdd(ClientX(), x), SaturatingAdd(ClientY(), y));
}

RRegionLayout Display::Layout() const {
  RRegionLayout l;
  l.ClientWidth = ClientWidth();
  l.ClientHeight = ClientHeight();
  l.RegionWidth = RegionWidth;
  l.RegionHeight = RegionHeight;
  l.Scale = RegionScale;
  return l;
}

void Display::WindowToRegion(int32_t sx, int32_t sy, int32_t& x, int32_t& y) const {
  // The input is in screen coordinates, while the layout counts from the client area's corner, so
  // the window's origin comes off first.
  Layout().ClientToRegion(SaturatingSub(sx, ClientX()), SaturatingSub(sy, ClientY()), x, y);
}

void Display::SetMouseInRegion(int32_t x, int32_t y) {
  int32_t dx = 0, dy = 0;
  // The reverse of MouseInRegion: region to client, then client to screen.
  Layout().RegionToClient(x, y, dx, dy);
  SetDisplayMouse(SaturatingAdd(ClientX(), dx), SaturatingAdd(ClientY(), dy));
}

// ---------------------------------------------------------------- device

void Display::ShowDeviceMessage(const std::string& text) const {
  if (dialogs_ != nullptr) dialogs_->ShowMessage(caption_, text);
}

// Both parts are needed: a ready device without a back buffer, as after a failed CreateBackBuffer,
// counts as none, and the drawing methods then do nothing.
bool Display::HasDevice() const { return device_.Ready() && backFramebuffer_ != 0; }

bool Display::CreateBackBuffer(int32_t w, int32_t h) {
  // The old buffer goes first, so after a failure there is no back buffer at all and HasDevice is
  // false.
  FreeBackBuffer();
  GLuint tex = 0, fbo = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  // The texture has this one level only. With the default limit GL would expect a full mipmap
  // chain and treat it as incomplete when sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &tex);
    return false;
  }
  backTexture_ = tex;
  backFramebuffer_ = fbo;
  backWidth_ = w;
  backHeight_ = h;
  // Alpha is 1 everywhere and never written afterwards.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // glClear obeys the scissor box and the colour mask, so both are lifted to reach every pixel,
  // alpha included.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  return true;
}

bool Display::AttachDepthBuffer() {
  // An attached buffer is kept, so repeated resets in 3D mode cost nothing here.
  if (depthBuffer_ != 0) return true;
  // Drawing that is still queued belongs to the old setup and has to go out before the attachments
  // change.
  device_.Flush();
  GLuint rb = 0;
  glGenRenderbuffers(1, &rb);
  glBindRenderbuffer(GL_RENDERBUFFER, rb);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, backWidth_, backHeight_);
  glBindFramebuffer(GL_FRAMEBUFFER, backFramebuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && glGetError() == GL_NO_ERROR;
  if (!ok) {
    // Detached before it is deleted, so that the back buffer is complete again and 2D drawing can
    // go on.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    glDeleteRenderbuffers(1, &rb);
    device_.RestoreTarget();
    return false;
  }
  depthBuffer_ = rb;
  glDisable(GL_SCISSOR_TEST);
  // Clearing depth obeys the depth mask, so writing must be on. A new buffer has undefined
  // contents and starts at 1.0, the farthest depth.
  glDepthMask(GL_TRUE);
  glClearDepth(1.0);
  glClear(GL_DEPTH_BUFFER_BIT);
  device_.RestoreTarget();
  return true;
}

void Display::FreeDepthBuffer() {
  if (depthBuffer_ == 0) return;
  device_.Flush();
  glBindFramebuffer(GL_FRAMEBUFFER, backFramebuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
  glDeleteRenderbuffers(1, &depthBuffer_);
  depthBuffer_ = 0;
  device_.RestoreTarget();
}

void Display::FreeBackBuffer() {
  if (backFramebuffer_ == 0) return;
  device_.Flush();
  // The depth buffer was sized for this back buffer, so it goes too. With its handle at 0, the
  // next AttachDepthBuffer makes one of the new size.
  if (depthBuffer_ != 0) glDeleteRenderbuffers(1, &depthBuffer_);
  depthBuffer_ = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &backFramebuffer_);
  glDeleteTextures(1, &backTexture_);
  backFramebuffer_ = backTexture_ = 0;
  backWidth_ = backHeight_ = 0;
}

bool Display::CreateDisplayDevice(int32_t width, int32_t height, bool vsync) {
  States.VSync = vsync;
  // The back buffer is as large as the screen, so a larger drawing size would not fit into it.
  DrawWidth = std::min(width, ScreenWidth());
  DrawHeight = std::min(height, ScreenHeight());
  const int32_t depth = ScreenColorDepth();
  if (depth != 16 && depth != 32) {
    ShowDeviceMessage(kBadDepthMessage);
    return false;
  }
  if (!window_) {
    ShowDeviceMessage(kNoDeviceMessage);
    return false;
  }
  // The GL calls that follow, from creating the device on, need this window's context to be
  // current.
  window_->MakeCurrent();
  if (!device_.Create()) {
    ShowDeviceMessage(kNoSurfacesMessage);
    return false;
  }
  // The back buffer has the screen's size and is never re-made for a new
  // room or region: only the viewport and the presented part change.
  if (!CreateBackBuffer(std::max(ScreenWidth(), 1), std::max(ScreenHeight(), 1))) {
    // Undoes the device's creation, so a failed call leaves nothing half set up.
    device_.Release();
    ShowDeviceMessage(kNoSurfacesMessage);
    return false;
  }
  TargetBackBuffer();
  // The viewport covers the whole buffer for the clear and is narrowed to the drawing size
  // afterwards.
  device_.SetViewport(0, 0, backWidth_, backHeight_);
  device_.Clear(kOpaqueBlack);
  SetDrawViewport(0, 0, DrawWidth, DrawHeight);
  SetViewProjection(0, 0, DrawWidth, DrawHeight, 0);
  textures_.Clear();
  ApplyDeviceStates();
  if (visible_) window_->SetVisible(true);
  return true;
}

bool Display::ResetDisplayDevice() {
  if (!HasDevice()) return false;
  // Called while the old back buffer still exists, before anything is replaced.
  if (BeforeReset) BeforeReset();
  const int32_t sw = std::max(ScreenWidth(), 1);
  const int32_t sh = std::max(ScreenHeight(), 1);
  // The buffer never shrinks, and each side keeps the larger value: a 1024 x 768 buffer on an 800
  // x 1280 screen becomes 1024 x 1280.
  if (sw > backWidth_ || sh > backHeight_) {
    if (!CreateBackBuffer(std::max(sw, backWidth_), std::max(sh, backHeight_))) return false;
  }
  DrawWidth = std::min(DrawWidth, sw);
  DrawHeight = std::min(DrawHeight, sh);
  TargetBackBuffer();
  // 3D mode draws with a depth buffer; leaving it frees one.
  if (Use3D) {
    // This failure is how Set3DMode learns that 3D cannot be used.
    if (!AttachDepthBuffer()) return false;
  } else {
    FreeDepthBuffer();
  }
  int32_t vx, vy, vw, vh;
  // The caller's viewport is read here and put back after the whole buffer has been cleared.
  device_.Viewport(vx, vy, vw, vh);
  device_.SetViewport(0, 0, backWidth_, backHeight_);
  device_.Clear(kOpaqueBlack);
  device_.SetViewport(vx, vy, vw, vh);
  ApplyDeviceStates();
  return true;
}

void Display::ReleaseDisplayDevice() {
  if (!device_.Ready()) return;
  // GL objects can only be deleted in their own context, and another window may have made its own
  // current.
  if (window_) window_->MakeCurrent();
  FreeBackBuffer();
  textures_.Clear();
  device_.Release();
}

void Display::CloseGameWindow() {
  // The device goes first because its objects need the window's context to be freed.
  ReleaseDisplayDevice();
  window_.reset();
}

void Display::ApplyDeviceStates() {
  // Without a device the values just stay in States; creating one runs this method and sends them
  // all.
  if (!HasDevice()) return;
  device_.SetBlend(States.BlendSrc, States.BlendDest);
  device_.SetTextureFilter(States.Interpolation);
  device_.SetTextureModulate(States.TextureBlending);
  device_.SetTextureRepeat(States.TextureRepeat);
  device_.SetDepthMode(Use3D, States.Hidden);
  device_.SetLighting(States.Lighting);
  // The two flags are opposites: Shading means smooth, the device asks for flat.
  device_.SetFlatShading(!States.Shading);
  device_.SetCulling(States.Culling);
  // Our device does fog per pixel over the eye's depth (table fog), so the
  // fall-backs for devices without it never apply.
  device_.SetFog(States.FogOn, DeviceColor(States.FogColor, 1.0), States.FogStart, States.FogEnd);
  if (window_) window_->SetSwapInterval(States.VSync);
}

void Display::SetDrawingSize(int32_t w, int32_t h) {
  w = std::min(w, ScreenWidth());
  h = std::min(h, ScreenHeight());
  // An unchanged size returns early, so a viewport or projection set by other code is not
  // overwritten.
  if (w == DrawWidth && h == DrawHeight) return;
  DrawWidth = w;
  DrawHeight = h;
  SetDrawViewport(0, 0, w, h);
  SetViewProjection(0, 0, w, h, 0);
}

void Display::SetDrawViewport(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!HasDevice()) return;
  device_.SetViewport(x, y, w, h);
}

void Display::SetViewProjection(double x, double y, double w, double h, double angle) {
  if (!HasDevice()) return;
  // Perspective needs both the 3D mode and its own switch; in 2D the switch has no effect.
  device_.SetViewProjection(x, y, w, h, angle, Use3D && States.Perspective);
}

void Display::ClearDepth() {
  if (!HasDevice() || !Use3D) return;
  device_.ClearDepth();
}

bool Display::Set3DMode(bool on) {
  if (Use3D == on) return true;
  Use3D = on;
  // Perspective and hidden surface removal follow the mode, so each switch overrides what was set
  // for them before.
  States.Perspective = on;
  States.Hidden = on;
  if (!HasDevice()) return true;
  device_.SetDepthMode(Use3D, States.Hidden);
  // The reset does the real work, attaching the depth buffer when 3D begins and freeing it when it
  // ends.
  if (ResetDisplayDevice()) return true;
  ShowDeviceMessage(kNo3DMessage);
  // Back to 2D before the second reset, which then takes the branch without a depth buffer.
  Use3D = false;
  ResetDisplayDevice();
  return false;
}

void Display::TargetBackBuffer() { device_.SetRenderTarget(backFramebuffer_, backWidth_, backHeight_, true); }

bool Display::BeginFrame() {
  if (!HasDevice()) return false;
  // Other windows (the loading window) may have made their own context
  // current in between; this costs nothing when ours already is.
  if (window_) window_->MakeCurrent();
  frameOpen_ = true;
  return true;
}

bool Display::EndFrame() {
  if (!HasDevice()) return false;
  frameOpen_ = false;
  // A picture that could not be shown is treated like a lost surface: the device is reset and the
  // next frame starts from a black buffer.
  if (!PresentFrame()) ResetDisplayDevice();
  if (FrameEnded) FrameEnded();
  return true;
}

bool Display::PresentFrame() {
  if (!HasDevice() || !window_) return false;
  window_->MakeCurrent();
  // Whatever is still queued must be in the back buffer before it is copied.
  device_.Flush();
  int32_t dw = 0, dh = 0;
  // The drawable is measured in pixels, which can differ from the client size on scaled screens,
  // so the layout is asked for a rectangle in those pixels.
  window_->DrawableSize(dw, dh);
  const RRegionRect r = Layout().PixelRect(dw, dh);
  const int32_t x0 = r.X, x1 = r.X + r.W, y0 = r.Y, y1 = r.Y + r.H;

  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, backFramebuffer_);
  // The clear below covers the whole window only with the full colour mask and no scissor box, and
  // the box would cut the copy as well.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, dw, dh);
  // The bands around the region show the window colour.
  glClearColor((windowColor_ & 255) / 255.0f, ((windowColor_ >> 8) & 255) / 255.0f,
               ((windowColor_ >> 16) & 255) / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // At equal size every pixel maps to one pixel, so nearest keeps the picture exact; any other
  // size is smoothed.
  const bool same = (x1 - x0) == DrawWidth && (y1 - y0) == DrawHeight;
  // The back buffer's top row comes first; the window's bottom row does.
  glBlitFramebuffer(0, 0, DrawWidth, DrawHeight, x0, dh - y0, x1, dh - y1, GL_COLOR_BUFFER_BIT,
                    same ? GL_NEAREST : GL_LINEAR);
  window_->Swap();
  // The window's framebuffer is bound now; later drawing has to go to the device's own target
  // again.
  device_.RestoreTarget();
  return glGetError() == GL_NO_ERROR;
}

void Display::WaitVerticalBlank() {
  // A rate of 0 means unknown and would divide by zero below, so 60 stands in.
  const int32_t rate = ScreenFrequency() > 0 ? ScreenFrequency() : 60;
  const auto period = std::chrono::microseconds(1000000 / rate);
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  const auto into = std::chrono::duration_cast<std::chrono::microseconds>(now) % period;
  // Sleeps until the next multiple of the period on the steady clock, without asking the screen.
  // At 60 Hz the period is 16666 microseconds, so 10000 into it leaves 6666.
  std::this_thread::sleep_for(period - into);
}

std::optional<TBitmap32> Display::GrabRegion(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!HasDevice()) return std::nullopt;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  // Cuts the width at the edge of the drawing: at 640 wide, 100 pixels from x = 600 become 40. A
  // start beyond the edge makes it negative, which the next test turns into no bitmap. The 64-bit
  // difference cannot overflow.
  w = static_cast<int32_t>(std::min<int64_t>(w, int64_t{DrawWidth} - x));
  h = static_cast<int32_t>(std::min<int64_t>(h, int64_t{DrawHeight} - y));
  if (w < 1 || h < 1) return std::nullopt;
  TBitmap32 out(w, h);
  if (!device_.ReadPixels(backFramebuffer_, backWidth_, backHeight_, x, y, w, h, out.Pixels()))
    return std::nullopt;
  uint32_t* p = out.Pixels();
  const size_t n = static_cast<size_t>(w) * h;
  // Makes every pixel opaque whatever alpha was read.
  for (size_t i = 0; i < n; ++i) p[i] |= 0xFF000000u;
  return out;
}

}  // namespace vorlan
