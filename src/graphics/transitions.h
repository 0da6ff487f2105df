#pragma once
// Room transitions: the outgoing room's picture and the incoming room's
// first picture are kept in two surfaces, and a short animation of the two
// is shown before the game goes on. Twenty-one built-in kinds; games add
// their own kinds drawn by a script or an extension function.
#include <cstdint>
#include <string>
#include <vector>

namespace vorlan {

class CGraphics;
class Runner;

inline constexpr int32_t kBuiltinTransitionCount = 21;

struct RCustomTransition {
  int32_t FunctionId = -1;  // script (100000 + index) or extension function (500000 + index)
  std::string Name;
};

class CTransitions {
 public:
  // The variables transition_kind and transition_steps (at least 1).
  int32_t KindVariable = 0;
  int32_t Steps = 80;
  void SetSteps(int32_t steps) { Steps = steps < 1 ? 1 : steps; }

  // The transition captured for the room change under way (-1 none) and
  // its two pictures.
  int32_t Kind = -1;
  int32_t OldSurface = -1;
  int32_t NewSurface = -1;

  bool Valid(int32_t kind) const;
  const RCustomTransition* Custom(int32_t kind) const;
  // transition_define with a function id found by name; nothing outside
  // 1 .. 999999.
  void Define(int32_t kind, int32_t functionId, const std::string& name);
  // Back to a new game's state (custom kinds stay: they are definitions).
  void Reset();

 private:
  std::vector<RCustomTransition> custom_;
};

// The room change calls this before the new room starts: draws the current
// room into the old picture and makes the new picture the target of the
// new room's first drawing.
void CaptureOutgoing(Runner& runner);
// After the first drawing of the new room, instead of presenting it: the
// animation, S + 1 frames; without a valid kind the frame is presented.
void RunTransition(Runner& runner);
// One frame of a built-in kind at progress t (0..1) from the two surfaces,
// over a w x h drawing area.
void DrawBuiltinTransition(CGraphics& graphics, int32_t kind, int32_t oldSurface, int32_t newSurface, int32_t w,
                           int32_t h, double t, int32_t steps);

}  // namespace vorlan
