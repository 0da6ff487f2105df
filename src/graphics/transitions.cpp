/*
 * Plays the animation between two rooms, with CTransitions holding the state that its two halves
 * share. CaptureOutgoing fixes the kind, draws the old room into one surface and leaves a second
 * surface as the drawing target, so the new room's first drawing must come next. RunTransition
 * then blends the two surfaces frame by frame, through a custom function or DrawBuiltinTransition,
 * and frees them. A Kind of -1 means that no transition is under way, and RunTransition then just
 * ends the frame.
 */
#include "graphics/transitions.h"

#include <cmath>

#include "base/numbers.h"
#include "resources/room.h"
#include "code/code_state.h"
#include "graphics/graphics.h"
#include "graphics/room_draw.h"
#include "runtime/game_loop.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

// Bounds the table that Define grows, since the kind is used directly as an index.
constexpr int32_t kMaxCustomKind = 999999;

// What one frame of a built-in kind needs. Either surface pointer may be null, and the helpers
// then skip that picture.
struct Pictures {
  CDraw& draw;
  const RSurface* old;
  const RSurface* neu;
  int32_t w, h;

  void Whole(const RSurface* s, double x, double y, double alpha = 1) const {
    if (s != nullptr) draw.DrawTextureExt(s->Texture, kWhite, alpha, 0, 1, 1, 0, 0, x, y);
  }
  // A part of the new picture where it lies in the picture.
  void NewPart(double left, double top, double width, double height) const {
    // At the start of an animation the uncovered strip is still 0 pixels wide or high, and nothing
    // is drawn for it.
    if (neu != nullptr && width > 0 && height > 0)
      draw.DrawTexturePart(neu->Texture, kWhite, 1, 0, left, top, width, height, 1, 1, left, top);
  }
};

// Kinds 1 to 4: the new picture uncovered from an edge.
void Uncover(const Pictures& p, int32_t kind, double t) {
  const double W = p.w, H = p.h;
  p.Whole(p.old, 0, 0);
  // Rounded once and used for both position and size, so that the strip ends exactly at the edge:
  // 640 wide at t = 0.25 gives 160, and kind 2 starts at 480.
  const int32_t rw = RoundToInt(W * t), rh = RoundToInt(H * t);
  switch (kind) {
    case 1: p.NewPart(0, 0, rw, H); break;
    case 2: p.NewPart(W - rw, 0, rw, H); break;
    case 3: p.NewPart(0, 0, W, rh); break;
    case 4: p.NewPart(0, H - rh, W, rh); break;
  }
}

// The new picture arrives as strips with gaps during the first half of the steps, and the gaps are
// closed by an Uncover from the same side during the second half. With 80 steps and a width of 640
// the strips are 8 wide and 16 apart; at step 20 those from 0 to 320 show, and at step 60 the left
// half is complete.
void Interlaced(const Pictures& p, int32_t kind, double t, int32_t steps) {
  const int32_t dx = kind == 10 ? 1 : kind == 11 ? -1 : 0;
  const int32_t dy = kind == 12 ? 1 : kind == 13 ? -1 : 0;
  const int32_t S = steps;
  const int32_t k = RoundToInt(S * t);
  const int32_t half = S / 2;
  // Leaving here at the last step also covers a single step, where half is 0 and the division
  // below must not be reached.
  if (k == S) {
    p.Whole(p.neu, 0, 0);
    return;
  }
  if (half >= k)
    p.Whole(p.old, 0, 0);
  else
    Uncover(p, kind - 9, static_cast<double>(k - half) / half);
  const double W = p.w, H = p.h;
  for (int32_t i = 0; i <= half; ++i) {
    if ((dx >= 1 && i <= k) || (dx < 0 && i >= half - k))
      p.NewPart(RoundToInt(2.0 * i * W / S), 0, RoundToInt(W / S), H);
    if ((dy >= 1 && i <= k) || (dy < 0 && i >= half - k))
      p.NewPart(0, RoundToInt(2.0 * i * H / S), W, RoundToInt(H / S));
  }
}

}  // namespace

bool CTransitions::Valid(int32_t kind) const {
  return (kind >= 1 && kind <= kBuiltinTransitionCount) || Custom(kind) != nullptr;
}

const RCustomTransition* CTransitions::Custom(int32_t kind) const {
  // Entry 0 is never filled, because Define starts at 1.
  if (kind < 1 || static_cast<size_t>(kind) >= custom_.size()) return nullptr;
  const RCustomTransition& c = custom_[static_cast<size_t>(kind)];
  // Entries that only exist because the table grew keep the function id -1 and count as undefined.
  return c.FunctionId >= 0 ? &c : nullptr;
}

void CTransitions::Define(int32_t kind, int32_t functionId, const std::string& name) {
  if (kind < 1 || kind > kMaxCustomKind) return;
  // Grows with 1000 spare entries, so that kinds defined in rising order do not resize the table
  // each time.
  if (static_cast<size_t>(kind) >= custom_.size()) custom_.resize(static_cast<size_t>(kind) + 1000);
  custom_[static_cast<size_t>(kind)] = RCustomTransition{functionId, name};
}

void CTransitions::Reset() {
  KindVariable = 0;
  Steps = 80;
  Kind = -1;
  OldSurface = NewSurface = -1;
}

void DrawBuiltinTransition(CGraphics& g, int32_t kind, int32_t oldSurface, int32_t newSurface, int32_t w, int32_t h,
                           double t, int32_t steps) {
  const Pictures p{g.Draw, g.Surfaces.Get(oldSurface), g.Surfaces.Get(newSurface), w, h};
  const double W = w, H = h;
  const int32_t rw = RoundToInt(W * t), rh = RoundToInt(H * t);
  switch (kind) {
    case 1:
    case 2:
    case 3:
    case 4: Uncover(p, kind, t); break;
    case 5:
      p.Whole(p.old, 0, 0);
      // Grows from the centre: 640 wide at t = 0.5 gives a left edge of 160 and a width of 320.
      p.NewPart(RoundToInt((W - W * t) * 0.5), RoundToInt((H - H * t) * 0.5), rw, rh);
      break;
    // In kinds 6 to 9 the new picture slides in over an old one that stays put.
    case 6: p.Whole(p.old, 0, 0); p.Whole(p.neu, rw - W, 0); break;
    case 7: p.Whole(p.old, 0, 0); p.Whole(p.neu, W - rw, 0); break;
    case 8: p.Whole(p.old, 0, 0); p.Whole(p.neu, 0, rh - H); break;
    case 9: p.Whole(p.old, 0, 0); p.Whole(p.neu, 0, H - rh); break;
    case 10:
    case 11:
    case 12:
    case 13: Interlaced(p, kind, t, steps); break;
    // In kinds 14 to 17 both pictures move by the same rounded distance, so no gap opens between
    // them.
    case 14: p.Whole(p.old, rw, 0); p.Whole(p.neu, rw - W, 0); break;
    case 15: p.Whole(p.old, -rw, 0); p.Whole(p.neu, W - rw, 0); break;
    case 16: p.Whole(p.old, 0, rh); p.Whole(p.neu, 0, rh - H); break;
    case 17: p.Whole(p.old, 0, -rh); p.Whole(p.neu, 0, H - rh); break;
    case 18:
    case 19: {
      p.Whole(p.old, 0, 0);
      if (p.neu == nullptr) break;
      // The square root makes the turn fast at first and slow at the end: half a turn is done at t
      // = 0.25, the full turn at t = 1, where the picture stands upright.
      const double degrees = (kind == 18 ? 360.0 : -360.0) * std::sqrt(t);
      const double a = degrees * M_PI / 180.0;
      // The picture turns around its top-left corner, so that corner is placed where the scaled
      // and turned picture has its centre at (W / 2, H / 2). At t = 0.25, half a turn, a width of
      // 640 gives x = 400.
      const double x = W / 2 - W * t * std::cos(a) / 2 - H * t * std::sin(a) / 2;
      const double y = H / 2 - H * t * std::cos(a) / 2 + W * t * std::sin(a) / 2;
      g.Draw.DrawTextureExt(p.neu->Texture, kWhite, 1, a, t, t, 0, 0, x, y);
      break;
    }
    case 20: p.Whole(p.old, 0, 0); p.Whole(p.neu, 0, 0, t); break;
    case 21:
      // Fades through black: the old picture is gone at t = 0.5, and at t = 0.75 the new one has
      // alpha 0.5.
      g.Draw.Clear(0, 1);
      if (t > 0.5)
        p.Whole(p.neu, 0, 0, 2 * t - 1);
      else
        p.Whole(p.old, 0, 0, 1 - 2 * t);
      break;
    default: break;
  }
}

void CaptureOutgoing(Runner& runner) {
  CGraphics& g = runner.Graphics();
  CTransitions& tr = g.Transitions;
  // Copied, so that a change of the variable during the room change does not affect the transition
  // under way.
  tr.Kind = tr.KindVariable;
  if (!tr.Valid(tr.Kind) || !g.Screen.HasDevice()) {
    tr.Kind = -1;
    return;
  }
  const int32_t W = g.Screen.DrawWidth, H = g.Screen.DrawHeight;
  tr.OldSurface = g.Surfaces.CreateSurface(W, H);
  if (tr.OldSurface < 0 || !g.Surfaces.SetTarget(tr.OldSurface)) {
    g.Surfaces.FreeSurface(tr.OldSurface);
    tr.OldSurface = -1;
    tr.Kind = -1;
    return;
  }
  // A normal frame: draw events do not run while a request is pending.
  CGameLoop& loop = runner.Loop();
  // The pending request is put aside while the old room is drawn. If the draw events ask for
  // another room, that newer request stays; otherwise the first one is put back.
  const int32_t request = loop.RoomRequest();
  loop.SetRoomRequest(room_request::kNone);
  DrawRoom(runner);
  if (loop.RoomRequest() == room_request::kNone) loop.SetRoomRequest(request);
  tr.NewSurface = g.Surfaces.CreateSurface(W, H);
  // On failure the normal target must come back, or the new room would be drawn into a surface
  // that RunTransition never shows.
  if (tr.NewSurface < 0 || !g.Surfaces.SetTarget(tr.NewSurface)) {
    tr.Kind = -1;
    g.Surfaces.ResetTarget();
    g.Surfaces.FreeSurface(tr.NewSurface);
    g.Surfaces.FreeSurface(tr.OldSurface);
    tr.NewSurface = tr.OldSurface = -1;
  }
}

void RunTransition(Runner& runner) {
  CGraphics& g = runner.Graphics();
  CTransitions& tr = g.Transitions;
  if (!tr.Valid(tr.Kind) || !g.Screen.HasDevice()) {
    tr.Kind = -1;
    g.Screen.EndFrame();
    return;
  }
  // The new picture is still the drawing target here; it must be released before it can be used as
  // a texture.
  g.Surfaces.ResetTarget();
  const int32_t W = g.Screen.DrawWidth, H = g.Screen.DrawHeight;
  // Steps is a public field and can bypass SetSteps, and S is a divisor below.
  const int32_t S = tr.Steps < 1 ? 1 : tr.Steps;
  // Custom kinds are looked up first, so a definition numbered 1 to 21 replaces the built-in kind.
  const RCustomTransition* custom = tr.Custom(tr.Kind);
  const int32_t savedSrc = g.Screen.States.BlendSrc, savedDest = g.Screen.States.BlendDest;
  // The frames are flat pictures whatever 3D states the game left.
  const RRenderState saved = g.Device.State();
  g.Device.SetState(Flat2D(saved));
  g.Draw.SetBlendMode(0);
  // Both ends are included: 80 steps give 81 frames, from t = 0 to exactly t = 1.
  for (int32_t k = 0; k <= S; ++k) {
    const double t = static_cast<double>(k) / S;
    g.Screen.BeginFrame();
    g.Screen.SetDrawViewport(0, 0, W, H);
    g.Device.SetViewProjection(0, 0, W, H, 0, false);
    if (custom != nullptr) {
      CodeState& code = runner.Code();
      // A new instance for each frame, so variables that the function sets on it are gone in the
      // next one.
      CInstance temp(runner, 0, 0);
      RValue args[5] = {RValue(double(tr.OldSurface)), RValue(double(tr.NewSurface)), RValue(double(W)),
                        RValue(double(H)), RValue(t)};
      RValue result;
      bool ok = true;
      code.ClearError();
      // The extension range lies above the script range and must be tested first: 500002 is
      // extension function 2, 100007 is script 7.
      if (custom->FunctionId >= kFirstExtensionFunctionId) {
        ok = code.Extensions == nullptr ||
             code.Extensions->CallExtensionFunction(custom->FunctionId - kFirstExtensionFunctionId, temp, temp,
                                                    result, args, 5);
      } else if (custom->FunctionId >= kFirstScriptFunctionId) {
        ok = code.CallScript(custom->FunctionId - kFirstScriptFunctionId, temp, temp, args, 5, result);
      }
      if (!ok)
        runner.ShowRuntimeError("ERROR in transition function " + custom->Name + "\r\n" + code.LastErrorText(),
                                false);
    } else {
      DrawBuiltinTransition(g, tr.Kind, tr.OldSurface, tr.NewSurface, W, H, t, S);
    }
    if (!g.Fast) g.Screen.WaitVerticalBlank();
    g.Screen.EndFrame();
  }
  g.Device.SetState(saved);
  g.Draw.SetBlendModeExt(savedSrc, savedDest);
  g.Surfaces.FreeSurface(tr.OldSurface);
  g.Surfaces.FreeSurface(tr.NewSurface);
  tr.OldSurface = tr.NewSurface = -1;
  tr.Kind = -1;
}

}  // namespace vorlan
