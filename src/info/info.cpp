/*
 * Shows pictures, texts, videos, web pages and the game information, in the game window or a
 * window of their own, and ties them and the debug window to the runner. A Show method builds a
 * Session; session_ holds one at a time, and starting another ends it first. A modal session is
 * driven by RunModal, which blocks until it is over, while a session that is not modal is advanced
 * by Tick from the message hooks. Input arrives through OnInput, which scrolls or ends the
 * session, and End gives back its sound, cursor and window. AttachInfo makes the connections to
 * the runner.
 */
#include "info/info.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "base/numbers.h"
#include "gamedata/game_data.h"
#include "graphics/graphics.h"
#include "graphics/room_draw.h"
#include "info/rich_text_render.h"
#include "info/video_decoder.h"
#include "input/input.h"
#include "input/key_codes.h"
#include "library/library_state.h"
#include "platform/gl_window.h"
#include "platform/input_device.h"
#include "platform/debug_window.h"
#include "platform/info_window.h"
#include "platform/paths.h"
#include "resources/image_files.h"
#include "runtime/game_loop.h"
#include "runtime/runner.h"
#include "sound/sound_system.h"

namespace vorlan {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kWhiteColor = 0xFFFFFF;
// Pixels scrolled by an arrow key; a wheel unit moves three times as far, and a page keeps this
// much of the previous one in view.
constexpr int32_t kScrollLine = 16;
// A video's name must be shorter than this.
constexpr size_t kMaxVideoName = 127;
// Text files larger than this are not loaded as a whole.
constexpr uintmax_t kMaxTextFile = uintmax_t{64} << 20;

// Turns a colour with red in its low byte into the bitmaps' order with alpha on top, swapping red
// and blue: 0x0000FF becomes 0xFFFF0000.
uint32_t Opaque(int32_t color) {
  const uint32_t c = static_cast<uint32_t>(color);
  return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

bool IsFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// The size is checked before anything is read, so a file over the limit costs no memory. False
// also covers a file that cannot be measured or opened, or a read that breaks off.
bool ReadWholeFile(const std::string& path, std::string& out) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > kMaxTextFile) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Nearest-pixel stretch of `src` into the rectangle of `dst`.
void StretchInto(TBitmap32& dst, const TBitmap32& src, const RSplashRect& r) {
  // Besides skipping empty work, this keeps the divisions by r.W and r.H below from dividing by
  // zero.
  if (src.Empty() || r.W < 1 || r.H < 1) return;
  // The loops are clipped to dst because the rectangle may reach beyond it, with a negative X or
  // Y, when a fixed scale makes the content larger than the panel.
  for (int32_t y = std::max(0, r.Y); y < std::min(dst.Height(), r.Y + r.H); ++y) {
    // Since y - r.Y stays below r.H, the result stays below the source height: row 151 of 200
    // reads row 151 * 100 / 200 = 75 of a source with 100 rows. The product is taken in 64 bits so
    // that large sizes cannot overflow.
    const int32_t sy = static_cast<int32_t>((static_cast<int64_t>(y - r.Y) * src.Height()) / r.H);
    for (int32_t x = std::max(0, r.X); x < std::min(dst.Width(), r.X + r.W); ++x) {
      const int32_t sx = static_cast<int32_t>((static_cast<int64_t>(x - r.X) * src.Width()) / r.W);
      const uint32_t p = src.At(sx, sy);
      const uint32_t a = p >> 24;
      if (a == 255) {
        dst.At(x, y) = p;
      } else if (a > 0) {
        const uint32_t q = dst.At(x, y);
        // Adding 127 rounds the division by 255 instead of cutting it: a source of 255 over 0 at
        // alpha 128 gives (32640 + 127) / 255 = 128. The result is written opaque.
        auto mix = [a](uint32_t s, uint32_t d) { return (s * a + d * (255 - a) + 127) / 255; };
        dst.At(x, y) = 0xFF000000u | mix(p >> 16 & 255, q >> 16 & 255) << 16 | mix(p >> 8 & 255, q >> 8 & 255) << 8 |
                       mix(p & 255, q & 255);
      }
    }
  }
}

// The close button: a grey square with a dark cross.
void DrawCloseButton(TBitmap32& panel) {
  // Negative when the panel is narrower than the button; the loop then starts at column 0 and
  // draws the part that fits. OnInput tests clicks against the same top right square.
  const int32_t left = panel.Width() - kCloseButtonSize;
  for (int32_t y = 0; y < std::min(kCloseButtonSize, panel.Height()); ++y)
    for (int32_t x = std::max(0, left); x < panel.Width(); ++x) {
      const int32_t u = x - left, v = y;
      const bool edge = u == 0 || v == 0 || u == kCloseButtonSize - 1 || v == kCloseButtonSize - 1;
      // Both diagonals, kept four pixels away from the border of the square.
      const bool cross = u >= 4 && u < kCloseButtonSize - 4 && (u == v || u == kCloseButtonSize - 1 - v);
      panel.At(x, y) = cross || edge ? 0xFF404040u : 0xFFC0C0C0u;
    }
}

// A video's sound track plays through the mixer as a sound of its own,
// handed over as a WAV file in memory.
int32_t PlaySamples(CSoundEngine& engine, const std::vector<int16_t>& samples, bool loop) {
  // Two bytes for each 16-bit sample. The size is needed before the header is written, because two
  // of its fields depend on it.
  const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> wav;
  wav.reserve(44 + data);
  auto text = [&wav](const char* t) {
    for (int k = 0; k < 4; ++k) wav.push_back(static_cast<uint8_t>(t[k]));
  };
  auto u32 = [&wav](uint32_t v) {
    for (int k = 0; k < 4; ++k) wav.push_back(static_cast<uint8_t>(v >> (8 * k)));
  };
  auto u16 = [&wav](uint32_t v) {
    wav.push_back(static_cast<uint8_t>(v));
    wav.push_back(static_cast<uint8_t>(v >> 8));
  };
  text("RIFF");
  // A RIFF size leaves out the first eight bytes, so of the 44 header bytes 36 are counted
  // together with the samples.
  u32(36 + data);
  text("WAVE");
  text("fmt ");
  u32(16);
  u16(1);  // PCM
  // The header declares two channels, so the samples must alternate left and right at 44100 frames
  // a second. A frame takes 2 * 2 = 4 bytes, which makes the byte rate 44100 * 4 = 176400.
  u16(2);
  u32(44100);
  u32(44100 * 4);
  u16(4);
  u16(16);
  text("data");
  u32(data);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(samples.data());
  wav.insert(wav.end(), bytes, bytes + data);
  const int32_t slot = engine.SlotFromData(wav, 0);
  // A negative slot means the engine did not take the sound. It is returned all the same, and the
  // picture then runs silently because End skips negative slots.
  if (slot >= 0) engine.PlaySlot(slot, loop);
  return slot;
}

}  // namespace

// With no positive scale the content is fitted whole and keeps its proportions: 320 x 240 in a 640
// x 400 panel takes min(2, 1.667), giving 533 x 400 at X = (640 - 533) / 2 = 53, Y = 0. A positive
// scale is used as given, even if the result is larger than the panel and starts at negative
// positions. Empty content gives the default rectangle.
RSplashRect ScaleIntoPanel(int32_t w, int32_t h, int32_t panelW, int32_t panelH, double scale) {
  RSplashRect r;
  if (w < 1 || h < 1) return r;
  const double factor = scale > 0 ? scale : std::min(static_cast<double>(panelW) / w, static_cast<double>(panelH) / h);
  r.W = RoundToInt(w * factor);
  r.H = RoundToInt(h * factor);
  r.X = (panelW - r.W) / 2;
  r.Y = (panelH - r.H) / 2;
  return r;
}

// What is being shown and where.
struct CInfo::Session {
  enum Kind { kImage, kText, kVideo, kWeb, kInformation } Type = kImage;
  // A copy taken at the start, so changing Splash while a session is shown affects only the next
  // one.
  RSplashSettings Settings;
  bool InGameWindow = true;
  bool Modal = true;
  TBitmap32 Image;
  RichDocument Document;
  int32_t TextColor = 0;  // background of the text box
  std::unique_ptr<CVideoDecoder> Video;
  bool Loop = false;
  int32_t Scroll = 0;
  Clock::time_point Start = Clock::now();
  int32_t Delay = 0;
  // For a modal session OnInput only sets this flag; RunModal sees it and calls End, because its
  // loop still uses the session.
  bool Ended = false;
  bool Shot = false;
  // Set when scrolling or a new video picture changes the panel. Present clears it, so an
  // unchanged panel is not composed again on every round.
  bool Dirty = true;
  std::unique_ptr<PlatformInfoWindow> Window;
  int32_t SoundSlot = -1;
  int32_t SavedCursor = 0;  // the game window's cursor while this one hides it

  // A delay of zero or less never passes, so such a session waits for the player or for the end of
  // its video.
  bool DelayPassed() const {
    return Delay > 0 && Clock::now() - Start >= std::chrono::milliseconds(Delay);
  }
  // Something other than the player can end it: its delay, or a video
  // that is not looping.
  bool EndsByItself() const { return Delay > 0 || (Type == kVideo && !Loop); }
};

CInfo::CInfo(Runner& runner) : runner_(runner) {}

CInfo::~CInfo() = default;

bool CInfo::Interactive() const { return runner_.Input().Interactive(); }

bool CInfo::DialogShown() const { return session_ != nullptr && session_->Modal && !session_->Ended; }

// --- splashes ------------------------------------------------------------------------

std::string CInfo::ShowImage(const std::string& file, int32_t delay) {
  auto s = std::make_unique<Session>();
  s->Type = Session::kImage;
  // A failed load returns before StartSplash, so a splash that is already showing stays as it is.
  // The other Show methods for splashes keep the same order.
  if (!LoadPictureFile(HostPath(file), s->Image)) return "Image file not found.";
  return StartSplash(std::move(s), delay);
}

std::string CInfo::ShowText(const std::string& file, int32_t delay) {
  auto s = std::make_unique<Session>();
  s->Type = Session::kText;
  std::string bytes;
  const std::string path = HostPath(file);
  if (!IsFile(path) || !ReadWholeFile(path, bytes)) return "Text file not found.";
  s->Document = ReadRichText(bytes);
  return StartSplash(std::move(s), delay);
}

std::string CInfo::ShowVideo(const std::string& file, bool loop) {
  const std::string path = HostPath(file);
  if (file.size() >= kMaxVideoName || !IsFile(path)) return "Video file not found (or name too long).";
  auto s = std::make_unique<Session>();
  s->Type = Session::kVideo;
  s->Loop = loop;
  s->Video = CVideoDecoder::Open(path);
  // A file the decoders cannot read is as good as missing: nothing to show.
  if (s->Video == nullptr) return "Video file not found (or name too long).";
  s->Video->Advance(0);
  return StartSplash(std::move(s), 0);
}

std::string CInfo::ShowWeb(const std::string& url, int32_t delay) {
  // An address with a scheme is the browser's to find; anything else is a
  // file that must exist.
  const bool address = url.find("://") != std::string::npos;
  const std::string target = address ? url : HostPath(url);
  if (!address && !IsFile(target)) return "Web page not found.";
  auto s = std::make_unique<Session>();
  s->Type = Session::kWeb;
  // No browser can be embedded here: the desktop's browser shows the page,
  // and the splash panel stands for it until it ends. Headless runs show
  // no browser.
  if (Interactive()) {
    if (!runner_.Library().Launcher.OpenDocument(target)) return "Failed to display the webpage";
  } else {
    std::fprintf(stderr, "vorlan: web page: %s\n", target.c_str());
  }
  return StartSplash(std::move(s), delay);
}

// Takes over the prepared session and shows it. For a modal splash the call returns only after the
// splash has ended; otherwise it returns at once and Tick carries on. The empty string means that
// it was shown.
std::string CInfo::StartSplash(std::unique_ptr<Session> s, int32_t delay) {
  // Done before the new settings are applied, so that the old splash restores the cursor first and
  // its hidden state is not saved as the one to go back to.
  if (session_ != nullptr) End();
  s->Settings = Splash;
  s->Delay = delay;
  s->TextColor = Splash.Color;
  // Full screen wins over the game window. A splash inside the game window is modal in any case,
  // as it takes the place of the game's picture.
  s->InGameWindow = Splash.InGameWindow && !Splash.FullScreen;
  s->Modal = s->InGameWindow || Splash.Interrupt;
  // Taken again here, so the time spent loading the file does not count against the delay.
  s->Start = Clock::now();
  session_ = std::move(s);
  Session& ss = *session_;
  if (!ss.InGameWindow && Interactive()) {
    PlatformInfoWindowStyle style;
    style.Caption = Splash.Caption;
    style.Border = Splash.Border;
    style.StayOnTop = Splash.StayOnTop;
    style.FullScreen = Splash.FullScreen;
    style.Cursor = Splash.Cursor;
    style.X = Splash.X;
    style.Y = Splash.Y;
    style.W = Splash.Width;
    style.H = Splash.Height;
    // The window shrinks or grows to the scaled content. Texts and web pages have no picture size,
    // so w and h stay 0 and the configured size is kept.
    if (Splash.Adapt && !Splash.FullScreen) {
      const int32_t w = ss.Type == Session::kImage ? ss.Image.Width() : ss.Video ? ss.Video->Width() : 0;
      const int32_t h = ss.Type == Session::kImage ? ss.Image.Height() : ss.Video ? ss.Video->Height() : 0;
      if (w > 0 && h > 0) {
        const RSplashRect r = ScaleIntoPanel(w, h, Splash.Width, Splash.Height, Splash.Scale);
        style.W = r.W;
        style.H = r.H;
      }
    }
    ss.Window = PlatformInfoWindow::Open(style);
  }
  if (ss.Video != nullptr && !ss.Video->Sound().empty())
    ss.SoundSlot = PlaySamples(runner_.Sound().Engine(), ss.Video->Sound(), ss.Loop);
  // The same condition as in End, which puts the saved cursor back; the two have to change
  // together.
  if (ss.InGameWindow && !Splash.Cursor) {
    ss.SavedCursor = runner_.Graphics().Screen.Cursor();
    runner_.Graphics().Screen.SetCursor(-1);
  }
  // RunModal finishes with End, which destroys the session, so ss must not be used after this
  // line.
  if (ss.Modal) RunModal();
  return "";
}

// --- game information --------------------------------------------------------------------

bool CInfo::LoadInformation(const std::string& file) {
  const std::string path = HostPath(file);
  std::string bytes;
  if (!IsFile(path) || !ReadWholeFile(path, bytes)) return false;
  // Only the text is replaced; caption, size and colours stay as the game set them. When the file
  // cannot be read, the old text remains.
  Information.Text = std::move(bytes);
  return true;
}

void CInfo::ShowInformation() {
  if (session_ != nullptr) End();
  auto s = std::make_unique<Session>();
  s->Type = Session::kInformation;
  s->Document = ReadRichText(Information.Text);
  s->TextColor = Information.BackgroundColor;
  s->InGameWindow = Information.InGameWindow;
  // Inside the game window the information always stops the game; in its own window PauseGame
  // decides. Delay stays 0, so only the player or another session ends it.
  s->Modal = Information.InGameWindow || Information.PauseGame;
  s->Settings.CloseButton = false;
  session_ = std::move(s);
  if (!session_->InGameWindow && Interactive()) {
    int32_t sw = 0, sh = 0;
    PlatformScreenSize(sw, sh);
    const RInfoPlacement p = PlaceInformationWindow(Information, sw, sh);
    PlatformInfoWindowStyle style;
    style.Caption = Information.Caption;
    style.X = p.X;
    style.Y = p.Y;
    style.W = p.W;
    style.H = p.H;
    style.Border = Information.Border;
    // A window without a border is never sizeable, whatever the setting says.
    style.Sizeable = Information.Border && Information.Sizeable;
    style.StayOnTop = Information.StayOnTop;
    session_->Window = PlatformInfoWindow::Open(style);
  }
  if (session_->Modal) RunModal();
}

// --- showing ----------------------------------------------------------------------------------

TBitmap32 CInfo::ComposePanel(int32_t w, int32_t h) {
  Session& s = *session_;
  // Texts fill the panel themselves, with their own background and scroll position, so the steps
  // for pictures below do not apply.
  if (s.Type == Session::kText || s.Type == Session::kInformation)
    return RenderRichText(s.Document, w, h, s.TextColor, s.Scroll);
  TBitmap32 panel(w, h);
  std::fill(panel.Pixels(), panel.Pixels() + static_cast<size_t>(w) * h, Opaque(s.Settings.Color));
  // A web page has neither image nor video, so its panel is just the background colour.
  const TBitmap32* content = s.Type == Session::kImage ? &s.Image : s.Video ? &s.Video->Frame() : nullptr;
  if (content != nullptr && !content->Empty()) {
    RSplashRect r = ScaleIntoPanel(content->Width(), content->Height(), w, h, s.Settings.Scale);
    // A window that took the content's size shows it from its corner.
    if (s.Window != nullptr && s.Settings.Adapt && !s.Settings.FullScreen) r.X = r.Y = 0;
    StretchInto(panel, *content, r);
  }
  if (s.Settings.CloseButton) DrawCloseButton(panel);
  return panel;
}

void CInfo::Present() {
  Session& s = *session_;
  // Cleared before drawing, also on the paths that return early, so that RunModal and Tick do not
  // ask again until something changes.
  s.Dirty = false;
  if (s.Window != nullptr) {
    int32_t w = 0, h = 0;
    s.Window->ClientSize(w, h);
    s.Window->Show(ComposePanel(w, h));
    return;
  }
  // Reached without a window of its own in headless runs, where such a splash has nowhere to be
  // drawn.
  if (!s.InGameWindow) return;
  CGraphics& g = runner_.Graphics();
  if (!g.Screen.HasDevice()) return;
  const int32_t W = g.Screen.DrawWidth, H = g.Screen.DrawHeight;
  const TBitmap32 panel = ComposePanel(W, H);
  g.Surfaces.ResetTarget();
  g.Screen.BeginFrame();
  // The panel is flat whatever 3D states the game left.
  const RRenderState savedState = g.Device.State();
  g.Device.SetState(Flat2D(savedState));
  g.Screen.SetDrawViewport(0, 0, W, H);
  g.Screen.SetViewProjection(0, 0, W, H, 0);
  const int32_t savedSrc = g.Screen.States.BlendSrc, savedDest = g.Screen.States.BlendDest;
  g.Draw.SetBlendMode(0);
  const int32_t texture = g.Textures.TextureFromBitmap(panel);
  // When no texture could be made the frame is still begun and ended, just without the panel, and
  // there is nothing to free.
  if (texture >= 0) {
    g.Draw.DrawTextureExt(texture, kWhiteColor, 1, 0, 1, 1, 0, 0, 0, 0);
    // Flushed while the panel's texture and the flat state are still in place, since both are gone
    // a few lines further down.
    g.Device.Flush();
  }
  // The first picture of a splash stands for the step under way.
  if (!s.Shot) {
    s.Shot = true;
    g.TakeScreenshots(runner_.Loop().StepCounter() + 1);
  }
  g.Screen.EndFrame();
  if (texture >= 0) g.Textures.FreeTexture(texture);
  g.Device.SetState(savedState);
  g.Draw.SetBlendModeExt(savedSrc, savedDest);
}

// True only when a video that does not loop has finished, which tells RunModal and Tick to end the
// session. Sessions without a video get false.
bool CInfo::AdvanceVideo() {
  Session& s = *session_;
  if (s.Video == nullptr) return false;
  // The position comes from the clock and not from the number of calls, so slow rounds skip ahead
  // in the video instead of slowing it down.
  const double seconds = std::chrono::duration<double>(Clock::now() - s.Start).count();
  if (s.Video->Advance(seconds)) s.Dirty = true;
  if (!s.Video->Finished()) return false;
  // The rewind check: a looping video starts again, another one ends.
  if (!s.Loop) return true;
  s.Video->Rewind();
  // Time has to restart with the picture; otherwise the next call would ask for a position past
  // the end again.
  s.Start = Clock::now();
  s.Video->Advance(0);
  s.Dirty = true;
  return false;
}

void CInfo::RunModal() {
  // Shown once before the loop, so that a splash that is over in its first round has still been
  // drawn.
  Present();
  CInput& input = runner_.Input();
  // OnInput only marks a modal session as ended, so s stays valid for the whole round and the flag
  // is checked again here.
  while (session_ != nullptr && !session_->Ended) {
    Session& s = *session_;
    if (s.DelayPassed() || AdvanceVideo()) break;
    if (s.Dirty) Present();
    if (Interactive()) {
      input.ProcessMessages();
      // Limits the loop to about 100 rounds a second, so waiting does not keep a processor busy.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    // Headless: each round hands over the input script's next step; once
    // none remains only the delay or the video's end can stop it.
    int calls = 0;
    // The condition is false on the first call and true on the second, so one step of the script
    // passes for each round. If calls is still 1 afterwards, WaitUntil gave up after asking once.
    input.WaitUntil([&] { return s.Ended || calls++ >= 1; });
    if (s.Ended) break;
    if (calls == 1) {
      // Without a delay or an ending video nothing could stop the splash any more, and the run
      // would hang here.
      if (!s.EndsByItself()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  End();
}

void CInfo::End() {
  if (session_ == nullptr) return;
  // Moved out first, so that session_ is already null during the clean-up and calls arriving
  // meanwhile see no session. The object itself is destroyed when this method returns.
  std::unique_ptr<Session> s = std::move(session_);
  s->Ended = true;
  if (s->SoundSlot >= 0) {
    // Stopped before its slot is freed; a looping sound track would not stop by itself.
    runner_.Sound().Engine().StopSlot(s->SoundSlot);
    runner_.Sound().Engine().FreeSlot(s->SoundSlot);
  }
  CGraphics& g = runner_.Graphics();
  if (s->InGameWindow) {
    if (!s->Settings.Cursor) g.Screen.SetCursor(s->SavedCursor);
    // The game goes on drawing into a fresh frame.
    if (g.Screen.HasDevice()) g.Screen.BeginFrame();
  }
  s->Window.reset();
  if (runner_.Hooks().ClearInput) runner_.Hooks().ClearInput();
}

void CInfo::Tick() {
  // A modal session belongs to RunModal, whose loop holds a reference to it. Ending it here, from
  // a nested message call, would destroy it under that loop.
  if (session_ == nullptr || session_->Modal) return;
  if (session_->DelayPassed() || AdvanceVideo()) {
    End();
    return;
  }
  if (session_->Dirty) Present();
}

bool CInfo::OnInput(const PlatformInputEvent& e) {
  // False lets the event go on to the game, as nothing is being shown that could take it.
  if (session_ == nullptr || session_->Ended) return false;
  Session& s = *session_;
  bool end = false;
  switch (e.Type) {
    case PlatformInputEvent::kKeyDown:
      if (s.Type == Session::kInformation) {
        // A page is the visible height less one line: 480 gives 464. The lower limit keeps the
        // step positive on a very low window.
        const int32_t page = std::max(kScrollLine, runner_.Graphics().Screen.DrawHeight - kScrollLine);
        const int32_t step = e.Key == vk::kUp ? -kScrollLine
                             : e.Key == vk::kDown ? kScrollLine
                             : e.Key == vk::kPageUp ? -page
                             : e.Key == vk::kPageDown ? page
                             : e.Key == vk::kHome ? -s.Scroll
                                                  : 0;
        // Home at the top gives a step of 0, like other keys, and so causes no redraw.
        if (step != 0) {
          s.Scroll = std::max(0, s.Scroll + step);
          s.Dirty = true;
        }
      }
      break;
    case PlatformInputEvent::kKeyUp:
      // The information closes only when Escape is released. A splash in the game window ends with
      // any key, whatever StopKey says, and one in its own window only with Escape while StopKey
      // is set.
      if (s.Type == Session::kInformation)
        end = e.Key == vk::kEscape;
      else
        end = s.InGameWindow || (e.Key == vk::kEscape && s.Settings.StopKey);
      break;
    case PlatformInputEvent::kMouseDown:
      if (s.Type != Session::kInformation) {
        const int32_t x = runner_.Input().CursorClientX(), y = runner_.Input().CursorClientY();
        const int32_t w = s.InGameWindow ? runner_.Graphics().Screen.ClientWidth() : s.Settings.Width;
        const bool onButton = s.Settings.CloseButton && x >= w - kCloseButtonSize && x < w && y >= 0 &&
                              y < kCloseButtonSize;
        end = s.Settings.StopMouse || onButton;
      }
      break;
    case PlatformInputEvent::kWheel:
      if (s.Type == Session::kInformation) {
        // A positive Delta scrolls up: 1 moves the text by 3 * 16 = 48 pixels, and the position
        // stops at 0.
        s.Scroll = std::max(0, s.Scroll - e.Delta * 3 * kScrollLine);
        s.Dirty = true;
      }
      break;
    case PlatformInputEvent::kClose: end = true; break;
    default: break;
  }
  if (end) {
    s.Ended = true;
    if (!s.Modal) End();
  }
  // A modal splash keeps every message from the game.
  return s.Modal;
}

// --- debug window ----------------------------------------------------------------------------

void CInfo::EnableDebug() {
  // A second call keeps the existing state, and with it the watches and messages collected so far.
  if (debug_ == nullptr) debug_ = std::make_unique<CDebugState>(runner_);
}

void CInfo::RefreshDebug() {
  if (debug_ == nullptr) return;
  // The values are filled in before the window opens, so its first frame already shows them.
  // Headless runs refresh the state as well but open no window.
  debug_->Refresh();
  if (debugWindow_ == nullptr && Interactive()) debugWindow_ = PlatformDebugWindow::Open(*debug_);
  if (debugWindow_ != nullptr) debugWindow_->Frame();
}

void CInfo::AddDebugMessage(const std::string& text) {
  // Outside debug mode there is no debug state, and messages are dropped here.
  if (debug_ == nullptr) return;
  debug_->AddDebugMessage(text);
  // Headless, the messages window is the error stream.
  if (!Interactive()) std::fprintf(stderr, "vorlan: debug message: %s\n", text.c_str());
}

// One round of waiting for a paused game. False means that no debug window is open whose controls
// could let the game go on; true means that a round of about 20 ms has passed and the window and
// the input have been served.
bool CInfo::WaitWhilePaused() {
  if (debugWindow_ == nullptr || !debugWindow_->IsOpen()) return false;
  debugWindow_->Frame();
  runner_.Input().ProcessMessages();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return true;
}

// --- joining the game ---------------------------------------------------------------------

void AttachInfo(Runner& runner) {
  CInfo& info = runner.Info();
  // The hooks below keep this pointer, so the runner must live at least as long as they can be
  // called.
  Runner* r = &runner;
  const GameData* game = runner.Game();
  // The result is not needed: a damaged record leaves Information untouched, so the defaults
  // apply.
  if (game != nullptr && !game->GameInformation.empty())
    ReadGameInformationRecord(game->GameInformation, info.Information);
  if (game != nullptr && game->DebugMode) info.EnableDebug();
  CInput& input = runner.Input();
  input.ShowGameInformation = [r] { r->Info().ShowInformation(); };
  input.DialogShown = [r] { return r->Info().DialogShown(); };
  input.DialogInput = [r](const PlatformInputEvent& e) { return r->Info().OnInput(e); };
  RuntimeHooks& hooks = runner.Hooks();
  hooks.RefreshDebug = [r] { r->Info().RefreshDebug(); };
  hooks.WaitWhilePaused = [r] { return r->Info().WaitWhilePaused(); };
  // The earlier hook is copied before it is replaced, and the new one calls it first. A hook
  // assigned later without the same chaining would cut off Tick, and sessions that are not modal
  // would no longer advance from here.
  std::function<void()> messages = hooks.ProcessMessages;
  hooks.ProcessMessages = [r, messages] {
    if (messages) messages();
    r->Info().Tick();
  };
  CLibraryState& lib = runner.Library();
  lib.DebugMessage = [r](const std::string& text) { r->Info().AddDebugMessage(text); };
  // Gives 0 when there is no window, as the caller expects a number in any case.
  lib.WindowHandle = [r] {
    PlatformGLWindow* window = r->Graphics().Screen.Window();
    return window != nullptr ? static_cast<double>(window->NativeHandle()) : 0.0;
  };
  // The program's title stands in the caption while the room gives none.
  lib.SetTitle = [r](const std::string&) { UpdateCaption(*r); };
  // At the start the game window takes the game's cursor and screensaver
  // settings.
  std::function<void(bool)> resize = hooks.ResizeForRoom;
  hooks.ResizeForRoom = [r, resize](bool gameStart) {
    if (resize) resize(gameStart);
    const GameData* g = r->Game();
    // Later rooms skip the rest, so a cursor changed during the game is not reset at each room
    // change.
    if (!gameStart || g == nullptr) return;
    if (!g->Settings.ShowCursor) r->Graphics().Screen.SetCursor(-1);
    // The setting says to disable, the call says to allow, hence the negation.
    PlatformAllowScreensaver(!g->Settings.DisableScreensaver);
  };
  // execute_program waiting for a program keeps the window answering.
  lib.ProcessMessages = [r] {
    r->Input().ProcessMessages();
    r->Info().Tick();
  };
}

}  // namespace vorlan
