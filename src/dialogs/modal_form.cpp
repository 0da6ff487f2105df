/*
 * Runs a form over the game's picture in a nested loop until it closes. RunModalForm redirects
 * platform events into the form and repeats draw, present and pump, while CFrameKeeper holds a
 * copy of the game's frame as the backdrop and puts the drawing state back at the end.
 * CFormPainter turns the form's drawing calls into graphics calls with one Alpha for all. The
 * answer stays in the form for the caller to read.
 */
#include "dialogs/modal_form.h"

#include <cstdio>
#include <optional>

#include "base/codepage.h"
#include "gamedata/game_data.h"
#include "graphics/color.h"
#include "graphics/graphics.h"
#include "input/input.h"
#include "input/key_codes.h"
#include "runtime/runner.h"

namespace vorlan {

// x2 and y2 lie just outside: Fill(5, 0, 6, 10) is one pixel wide and reaches FilledRect as 5 to
// 5. Empty or reversed areas draw nothing.
void CFormPainter::Fill(double x1, double y1, double x2, double y2, int32_t color) {
  if (x2 <= x1 || y2 <= y1) return;
  G.Draw.FilledRect(x1, y1, x2 - 1, y2 - 1, DeviceColor(color, Alpha));
}

void CFormPainter::Frame(double x1, double y1, double x2, double y2, int32_t color) {
  Fill(x1, y1, x2, y1 + 1, color);
  Fill(x1, y2 - 1, x2, y2, color);
  // The sides leave out the corner pixels, which would otherwise blend twice when Alpha is below
  // 1.
  Fill(x1, y1 + 1, x1 + 1, y2 - 1, color);
  Fill(x2 - 1, y1 + 1, x2, y2 - 1, color);
}

void CFormPainter::Picture(int32_t texture, double x, double y, double w, double h) {
  const RTexture* t = G.Textures.Get(texture);
  if (t == nullptr || t->ImageWidth < 1 || t->ImageHeight < 1) return;
  G.Draw.DrawTextureExt(texture, 0xFFFFFF, Alpha, 0, w / t->ImageWidth, h / t->ImageHeight, 0, 0, x, y);
}

void CFormPainter::Text(const CFont& font, const std::string& line, double x, double y, int32_t color) {
  RTextColors colors;
  colors.C1 = colors.C2 = colors.C3 = colors.C4 = color;
  colors.Alpha = Alpha;
  G.Text.DrawTextLine(G.Draw, font, line, x, y, &colors);
}

namespace {

// The game's frame and drawing state while a form is shown over it.
class CFrameKeeper {
 public:
  explicit CFrameKeeper(CGraphics& g) : g_(g) {
    if (!g.Screen.HasDevice()) return;
    saved_color_ = g.Draw.DrawColor;
    saved_alpha_ = g.Draw.DrawAlpha;
    // The state is noted before TargetBackBuffer changes it, and the flush sends the game's
    // pending drawing out so that the grabbed frame contains it.
    state_ = g.Device.Snapshot();
    g.Device.Flush();
    g.Screen.TargetBackBuffer();
    std::optional<TBitmap32> frame = g.Screen.GrabRegion(0, 0, g.Screen.DrawWidth, g.Screen.DrawHeight);
    if (frame) frame_ = g.Textures.TextureFromBitmap(*frame);
    ready_ = true;
  }
  ~CFrameKeeper() {
    if (!ready_) return;
    // The game goes on drawing its frame where it left it.
    Start();
    if (frame_ >= 0) g_.Textures.FreeTexture(frame_);
    g_.Device.Flush();
    g_.Device.Restore(state_);
    g_.Draw.DrawColor = saved_color_;
    g_.Draw.DrawAlpha = saved_alpha_;
  }
  CFrameKeeper(const CFrameKeeper&) = delete;
  CFrameKeeper& operator=(const CFrameKeeper&) = delete;

  bool Ready() const { return ready_; }

  // The back buffer as the game left it, over the whole drawing area.
  void Start() {
    // Repainting the frame each pass keeps a translucent form from building up over its own last
    // drawing.
    Display& s = g_.Screen;
    s.TargetBackBuffer();
    // The form is flat whatever 3D states the game left; the keeper puts
    // them back.
    g_.Device.SetState(Flat2D(g_.Device.State()));
    g_.Device.SetViewport(0, 0, s.DrawWidth, s.DrawHeight);
    g_.Device.SetViewProjection(0, 0, s.DrawWidth, s.DrawHeight, 0);
    g_.Device.SetBlend(kBlendSrcAlpha, kBlendInvSrcAlpha);
    g_.Device.SetTextureFilter(false);
    g_.Device.SetTextureRepeat(false);
    g_.Device.SetTextureModulate(true);
    // Without a grabbed frame the form is drawn over whatever the buffer holds.
    if (frame_ >= 0) {
      g_.Device.SetBlend(2, 1);  // the frame replaces what is there
      g_.Draw.DrawTexture(frame_, 0, 0);
      g_.Device.SetBlend(kBlendSrcAlpha, kBlendInvSrcAlpha);
    }
  }

 private:
  CGraphics& g_;
  bool ready_ = false;
  int32_t frame_ = -1;
  RDeviceSnapshot state_;
  uint32_t saved_color_ = 0;
  double saved_alpha_ = 1;
};

void PrintForm(const std::string& text) {
  std::string shown = text;
  for (char& c : shown)
    if (c == '\r') c = '\n';
  std::fprintf(stderr, "%s\n", Cp1252ToUtf8(shown).c_str());
  std::fflush(stderr);
}

}  // namespace

void RunModalForm(Runner& runner, CModalForm& form) {
  CInput& input = runner.Input();
  CGraphics& g = runner.Graphics();
  if (!input.Interactive()) PrintForm(form.Describe());
  // With no input to wait for, the loop below would have nothing to end it, so the form is
  // cancelled at once.
  if (!input.InputCanCome()) {
    form.Cancel();
    input.State.Clear();
    return;
  }
  const GameData* game = runner.Game();
  const bool f9 = game != nullptr && game->Settings.LetF9Screenshot;
  // Starts from the game's key state, so a modifier already held when the form opens counts.
  bool alt = input.State.KeyDown[vk::kAlt], shift = input.State.KeyDown[vk::kShift],
       control = input.State.KeyDown[vk::kControl];
  bool screenshot = false;
  // The callback refers to locals of this function, so it must be cleared before returning.
  input.ModalInput = [&](const PlatformInputEvent& p) {
    RFormEvent e;
    switch (p.Type) {
      case PlatformInputEvent::kKeyDown:
      case PlatformInputEvent::kKeyUp: {
        const bool down = p.Type == PlatformInputEvent::kKeyDown;
        if (p.Key == vk::kAlt) alt = down;
        if (p.Key == vk::kShift) shift = down;
        if (p.Key == vk::kControl) control = down;
        // Only noted here; the picture is taken after the next drawing, so that it includes the
        // form.
        if (down && p.Key == vk::kF9 && f9) screenshot = true;
        e.Type = down ? RFormEvent::kKeyDown : RFormEvent::kKeyUp;
        break;
      }
      case PlatformInputEvent::kCharacter: e.Type = RFormEvent::kCharacter; break;
      case PlatformInputEvent::kMouseMove: e.Type = RFormEvent::kMouseMove; break;
      case PlatformInputEvent::kMouseDown: e.Type = RFormEvent::kMouseDown; break;
      case PlatformInputEvent::kMouseUp: e.Type = RFormEvent::kMouseUp; break;
      case PlatformInputEvent::kWheel: e.Type = RFormEvent::kWheel; break;
      case PlatformInputEvent::kClose: e.Type = RFormEvent::kClose; break;
      default: return;
    }
    // Events that come after closing must not change the result. Modifiers are still tracked
    // above.
    if (form.Closed) return;
    e.Key = p.Key;
    e.Byte = p.Byte;
    e.Button = p.Button;
    e.Delta = p.Delta;
    e.Alt = alt;
    e.Shift = shift;
    e.Control = control;
    int32_t cx = input.CursorClientX(), cy = input.CursorClientY();
    e.X = cx;
    e.Y = cy;
    // The form's layout is in drawing-area pixels, so the client position is converted; without a
    // window it is used as it is.
    if (g.Screen.HasWindow()) g.Screen.Layout().ClientToRegion(cx, cy, e.X, e.Y);
    form.Handle(e);
  };
  {
    CFrameKeeper keeper(g);
    while (true) {
      // Without a device nothing is drawn, yet events are still pumped and can close the form.
      if (keeper.Ready()) {
        keeper.Start();
        CFormPainter painter(g);
        form.Draw(painter);
        g.Device.Flush();
        if (screenshot) SaveNumberedScreenshot(runner);
        screenshot = false;
        g.Screen.EndFrame();
        g.Screen.BeginFrame();
      }
      if (form.Closed) break;
      if (!input.PumpModal()) {
        form.Cancel();
        break;
      }
    }
  }
  input.ModalInput = nullptr;
  input.State.Clear();
}

}  // namespace vorlan
