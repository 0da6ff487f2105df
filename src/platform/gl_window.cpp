/*
 * Owns one SDL window with an OpenGL 3.3 core context and offers what the display code needs:
 * caption, frame, size, full screen, screen modes, mouse and cursor. Create starts SDL video, then
 * makes the window, then the context, and the destructor takes them down in reverse. The SDL
 * objects are kept as untyped pointers and cast back at each use. Positions and sizes are those of
 * the client area in SDL's window units, and mode queries concern the screen the window is on.
 */
#include "platform/gl_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <algorithm>

#include "base/codepage.h"

namespace vorlan {

namespace {

SDL_Window* Win(void* w) { return static_cast<SDL_Window*>(w); }

PlatformDisplayMode FromSdl(const SDL_DisplayMode& m) {
  PlatformDisplayMode mode;
  mode.Width = m.w;
  mode.Height = m.h;
  // Counts the bytes a pixel takes up, so a format with 24 colour bits stored in 4 bytes reports
  // 32.
  mode.BitsPerPixel = static_cast<int32_t>(SDL_BYTESPERPIXEL(m.format)) * 8;
  mode.Frequency = m.refresh_rate;
  return mode;
}

// Some codes share a shape, such as -7 and -15, and codes without a case get the arrow. SetCursor
// deals with -1 itself before calling this.
SDL_SystemCursor CursorFor(int32_t cursor) {
  switch (cursor) {
    case -3: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case -4: return SDL_SYSTEM_CURSOR_IBEAM;
    case -6: return SDL_SYSTEM_CURSOR_SIZENESW;
    case -7: case -15: return SDL_SYSTEM_CURSOR_SIZENS;
    case -8: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case -9: case -14: return SDL_SYSTEM_CURSOR_SIZEWE;
    case -11: case -17: return SDL_SYSTEM_CURSOR_WAIT;
    case -13: case -18: return SDL_SYSTEM_CURSOR_NO;
    case -19: return SDL_SYSTEM_CURSOR_WAITARROW;
    case -21: return SDL_SYSTEM_CURSOR_HAND;
    case -22: return SDL_SYSTEM_CURSOR_SIZEALL;
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

// Whether the window sits on an X server that no window manager runs:
// nothing then carries out a request for full screen, and the window keeps
// its size while SDL draws for the whole screen. Xlib is the one SDL has
// loaded already; without it (another video driver) the answer is no.
bool OnXWithoutWindowManager(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL fills the structure only when it carries the version the caller was built with.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  // RTLD_NOLOAD yields a handle only if the library is in the process already. It still adds a
  // reference, which dlclose gives back.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return false;
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using GetProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                              unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  auto intern = reinterpret_cast<InternAtom>(dlsym(xlib, "XInternAtom"));
  auto get = reinterpret_cast<GetProperty>(dlsym(xlib, "XGetWindowProperty"));
  auto free_data = reinterpret_cast<Free>(dlsym(xlib, "XFree"));
  bool none = false;
  if (intern && get && free_data) {
    Display* display = info.info.x11.display;
    // With True the atom is looked up, not created: None means nobody on this server has ever
    // named it. Otherwise the root window is asked for the property, which a running window
    // manager sets; a failed call or an empty result also counts as no manager.
    Atom check = intern(display, "_NET_SUPPORTING_WM_CHECK", True);
    unsigned char* data = nullptr;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    none = check == None ||
           get(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
               &data) != Success ||
           count == 0;
    // Xlib allocates this buffer even for an empty property, so it is freed whatever the count.
    if (data) free_data(data);
  }
  dlclose(xlib);
  return none;
}

}  // namespace

// Each member is set as soon as its step succeeds. On failure `error` gets SDL's text, and the
// destructor of `self` releases just what had been made by then.
std::unique_ptr<PlatformGLWindow> PlatformGLWindow::Create(bool headless, int32_t width, int32_t height,
                                                           std::string& error) {
  std::unique_ptr<PlatformGLWindow> self(new PlatformGLWindow());
  self->headless_ = headless;
  // Must come before the video start below, which is when SDL picks its driver.
  if (headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  self->video_started_ = true;
  // These attributes are global to SDL and read when a window and its context are made. They are
  // reset first so that nothing set for another window leaks in, and all must be in place before
  // SDL_CreateWindow.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The window stays hidden until SetVisible, so it can be set up unseen.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
  SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        std::max(width, 1), std::max(height, 1), flags);
  if (window == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  self->window_ = window;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  self->context_ = context;
  SDL_GL_MakeCurrent(window, context);
  // Needs the context made current just above; until SetSwapInterval(true), Swap does not wait for
  // the screen.
  SDL_GL_SetSwapInterval(0);
  // The software driver's libraries, unloaded at exit, would show their
  // allocations as leaks to the address sanitizer: keep them loaded.
  for (const char* lib : {"swrast_dri.so", "libEGL_mesa.so.0", "libGLX_mesa.so.0"})
    dlopen(lib, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
  return self;
}

// The cursor, context and window need the video system, so that is shut down last. SDL counts its
// users, so others that started video keep it.
PlatformGLWindow::~PlatformGLWindow() {
  if (cursor_ != nullptr) SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor_));
  if (context_ != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_ != nullptr) SDL_DestroyWindow(Win(window_));
  if (video_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void PlatformGLWindow::MakeCurrent() { SDL_GL_MakeCurrent(Win(window_), static_cast<SDL_GLContext>(context_)); }

void PlatformGLWindow::SetCaption(const std::string& caption) {
  SDL_SetWindowTitle(Win(window_), Cp1252ToUtf8(caption).c_str());
}

// Comes back as the UTF-8 that SDL holds, not as the Windows-1252 text given to SetCaption.
std::string PlatformGLWindow::SystemCaption() const { return SDL_GetWindowTitle(Win(window_)); }

void PlatformGLWindow::SetBordered(bool bordered) {
  SDL_SetWindowBordered(Win(window_), bordered ? SDL_TRUE : SDL_FALSE);
}

void PlatformGLWindow::SetResizable(bool resizable) {
  SDL_SetWindowResizable(Win(window_), resizable ? SDL_TRUE : SDL_FALSE);
}

void PlatformGLWindow::SetAlwaysOnTop(bool on_top) {
  SDL_SetWindowAlwaysOnTop(Win(window_), on_top ? SDL_TRUE : SDL_FALSE);
}

// Takes one of three ways: a frameless window over the screen when no window manager runs, a real
// mode change when a mode is given and SDL finds a match, and otherwise full screen in the
// desktop's own mode.
void PlatformGLWindow::SetFullScreen(bool full, const PlatformDisplayMode* mode) {
  SDL_Window* w = Win(window_);
  if (!full) {
    SDL_SetWindowFullscreen(w, 0);
    return;
  }
  if (OnXWithoutWindowManager(w)) {
    // Full screen by hand: a window without a frame over the whole screen.
    // Leaving it, the display puts back the frame, place and size. No mode
    // is changed: nothing would give it back.
    PlatformDisplayMode desk = DesktopMode();
    SDL_SetWindowBordered(w, SDL_FALSE);
    SDL_SetWindowPosition(w, 0, 0);
    SDL_SetWindowSize(w, desk.Width, desk.Height);
    return;
  }
  if (mode != nullptr) {
    // The format stays 0, so the colour depth in `mode` plays no part in the choice.
    SDL_DisplayMode want{};
    want.w = mode->Width;
    want.h = mode->Height;
    want.refresh_rate = mode->Frequency;
    SDL_DisplayMode got{};
    int display = std::max(SDL_GetWindowDisplayIndex(w), 0);
    // SDL looks for a mode at least as large as the one wanted. Asking for 1920x1080 on a screen
    // that reaches only 1280x1024 gives null and falls through to the desktop mode.
    if (SDL_GetClosestDisplayMode(display, &want, &got) != nullptr) {
      SDL_SetWindowDisplayMode(w, &got);
      SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN);
      return;
    }
  }
  SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP);
  // Drivers without full-screen support (the offscreen one) keep the old
  // size; give them the screen's so that both paths lay out alike.
  PlatformDisplayMode desk = DesktopMode();
  int cw = 0, ch = 0;
  SDL_GetWindowSize(w, &cw, &ch);
  if (cw != desk.Width || ch != desk.Height) {
    SDL_SetWindowPosition(w, 0, 0);
    SDL_SetWindowSize(w, desk.Width, desk.Height);
  }
}

void PlatformGLWindow::SetVisible(bool visible) {
  if (visible)
    SDL_ShowWindow(Win(window_));
  else
    SDL_HideWindow(Win(window_));
}

bool PlatformGLWindow::Visible() const { return (SDL_GetWindowFlags(Win(window_)) & SDL_WINDOW_SHOWN) != 0; }

PlatformRect PlatformGLWindow::ClientRect() const {
  PlatformRect r;
  SDL_GetWindowPosition(Win(window_), &r.X, &r.Y);
  SDL_GetWindowSize(Win(window_), &r.W, &r.H);
  return r;
}

void PlatformGLWindow::SetClientPosition(int32_t x, int32_t y) { SDL_SetWindowPosition(Win(window_), x, y); }

void PlatformGLWindow::SetClientSize(int32_t w, int32_t h) {
  // SDL rejects sizes below 1 and would keep the old one, so 0 or less becomes 1.
  SDL_SetWindowSize(Win(window_), std::max(w, 1), std::max(h, 1));
}

void PlatformGLWindow::SetMinimumClientSize(int32_t w, int32_t h) {
  // Raised to 1 for the same reason; 0 by 0 thus lets the window shrink to a single unit.
  SDL_SetWindowMinimumSize(Win(window_), std::max(w, 1), std::max(h, 1));
}

// Gives the frame's total in each direction: left 4, right 4, top 24 and bottom 4 make 8 and 28.
// False, with both values untouched, when the driver cannot tell.
bool PlatformGLWindow::BorderExtra(int32_t& width, int32_t& height) const {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(Win(window_), &top, &left, &bottom, &right) != 0) return false;
  width = left + right;
  height = top + bottom;
  return true;
}

// In pixels, which can outnumber the client units on a high-density screen: at scale 2, a 640x480
// window may draw 1280x960.
void PlatformGLWindow::DrawableSize(int32_t& w, int32_t& h) const { SDL_GL_GetDrawableSize(Win(window_), &w, &h); }

PlatformDisplayMode PlatformGLWindow::DesktopMode() const {
  SDL_DisplayMode m{};
  // SDL answers -1 when it cannot tell the screen; the first one is used then.
  int display = std::max(SDL_GetWindowDisplayIndex(Win(window_)), 0);
  // Callers always get a usable size, even without an answer from SDL; frequency 0 stands for
  // unknown.
  if (SDL_GetDesktopDisplayMode(display, &m) != 0) return {640, 480, 32, 0};
  return FromSdl(m);
}

// Differs from DesktopMode while a full-screen mode change is in force.
PlatformDisplayMode PlatformGLWindow::CurrentMode() const {
  SDL_DisplayMode m{};
  int display = std::max(SDL_GetWindowDisplayIndex(Win(window_)), 0);
  if (SDL_GetCurrentDisplayMode(display, &m) != 0) return DesktopMode();
  return FromSdl(m);
}

std::vector<PlatformDisplayMode> PlatformGLWindow::Modes() const {
  std::vector<PlatformDisplayMode> modes;
  int display = std::max(SDL_GetWindowDisplayIndex(Win(window_)), 0);
  // Negative on failure: the loop is then skipped and the desktop mode alone is returned.
  int n = SDL_GetNumDisplayModes(display);
  for (int i = 0; i < n; ++i) {
    SDL_DisplayMode m{};
    if (SDL_GetDisplayMode(display, i, &m) == 0 && m.w > 0 && m.h > 0) modes.push_back(FromSdl(m));
  }
  // Some drivers (the offscreen one) list nothing usable; the desktop's own
  // mode is always there.
  const PlatformDisplayMode desk = DesktopMode();
  // Frequency is left out of the comparison, so a desktop at 75 Hz counts as listed when its size
  // and depth appear at 60 Hz.
  bool listed = false;
  for (const PlatformDisplayMode& m : modes)
    listed = listed || (m.Width == desk.Width && m.Height == desk.Height && m.BitsPerPixel == desk.BitsPerPixel);
  if (!listed) modes.push_back(desk);
  return modes;
}

// Measured on the whole desktop, not from the window's corner.
void PlatformGLWindow::GlobalMouse(int32_t& x, int32_t& y) const { SDL_GetGlobalMouseState(&x, &y); }

void PlatformGLWindow::SetGlobalMouse(int32_t x, int32_t y) { SDL_WarpMouseGlobal(x, y); }

void PlatformGLWindow::SetCursor(int32_t cursor) {
  // Only hides the pointer; the cursor made earlier is kept in cursor_ and freed by a later change
  // or the destructor.
  if (cursor == -1) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  SDL_ShowCursor(SDL_ENABLE);
  SDL_Cursor* made = SDL_CreateSystemCursor(CursorFor(cursor));
  if (made == nullptr) return;
  // The new cursor is put in use before the old one is freed, as SDL would fall back to its
  // default on freeing the active one. If none could be made, the old one stays.
  SDL_SetCursor(made);
  if (cursor_ != nullptr) SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor_));
  cursor_ = made;
}

// The X11 window id, or 0 without a window or under another video driver.
uint64_t PlatformGLWindow::NativeHandle() const {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window_ == nullptr || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window_), &info)) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) return static_cast<uint64_t>(info.info.x11.window);
#endif
  return 0;
}

// Applies to whichever context is current, so MakeCurrent has to come first if another window was
// drawn to.
void PlatformGLWindow::SetSwapInterval(bool vsync) { SDL_GL_SetSwapInterval(vsync ? 1 : 0); }

void PlatformGLWindow::Swap() { SDL_GL_SwapWindow(Win(window_)); }

}  // namespace vorlan
