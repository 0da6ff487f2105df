#pragma once
// The places where other subsystems take part in the step and the main
// loop: input, motion along paths, collisions, particles, drawing, the
// window and extension packages. An empty hook does
// nothing (and a query hook answers as if its subsystem were absent), so
// the loop runs headless with none of them.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "graphics/bitmap32.h"

namespace vorlan {

class CInstance;

// The resources whose pictures become textures.
namespace picture_kind {
inline constexpr int32_t kSprite = 0;
inline constexpr int32_t kBackground = 1;
inline constexpr int32_t kFont = 2;
}  // namespace picture_kind

struct RuntimeHooks {
  // Step phase 1: true while the step must do nothing (game information or
  // a splash window shown, or the game frozen because its window lost the
  // focus).
  std::function<bool()> StepSuspended;
  // Phase 2: the special keys (Esc, F1, F4, F5, F6, F9).
  std::function<void()> SpecialKeys;
  // Phase 3: clears the input when the game window is not active.
  std::function<void()> ClearInputIfInactive;
  // Phases 8, 9 and 10: keyboard (held, pressed, released), joystick and
  // mouse events.
  std::function<void()> KeyboardEvents;
  std::function<void()> JoystickEvents;
  std::function<void()> MouseEvents;
  // Phase 12, per instance, between friction/gravity and the move by
  // hspeed/vspeed: one step along the instance's path; true when the end
  // of the path was reached (the step then performs the end-of-path event).
  std::function<bool(CInstance&)> PathStep;
  // Phase 14: collision events and solid handling.
  std::function<void()> Collisions;
  // Phase 16: particle systems advance.
  std::function<void()> ParticlesStep;
  // Phase 18 and the room start: draws the room (views, depth order, draw
  // events, caption).
  std::function<void()> DrawRoom;
  // Room start, after drawing: runs the transition chosen by
  // transition_kind and begins the next frame.
  std::function<void()> RoomTransition;
  // Room end, before anything else: lets the transitions capture the
  // outgoing image.
  std::function<void()> CaptureTransition;
  // Main loop: ends the frame, presents it and begins the next.
  std::function<void()> PresentFrame;
  // Phase 21: clears the pressed and released keys and buttons and the
  // wheel flags.
  std::function<void()> EndStepInput;
  // Phase 21 in debug mode.
  std::function<void()> RefreshDebug;
  // While the debug window pauses the loop: one round of its messages;
  // false when nothing can resume the game (it then ends).
  std::function<bool()> WaitWhilePaused;
  // Handles pending window messages (keys, mouse, activation, close).
  std::function<void()> ProcessMessages;
  // Clears all input (io_clear).
  std::function<void()> ClearInput;
  // Room start: fits the game region to the room or its views; at game
  // start also shows the game window.
  std::function<void(bool gameStart)> ResizeForRoom;
  // Room start: removes the simple effects.
  std::function<void()> RemoveEffects;
  // Game start: library initialization code and extension packages; false
  // when the game must not start.
  std::function<bool()> StartExtensions;
  // Game end: finalises the extension packages.
  std::function<void()> EndExtensions;
  // Load request: loads the game from the remembered file.
  std::function<void()> LoadGame;

  // Resource functions. A sprite, background or font (picture_kind above)
  // whose pictures were made or changed needs its textures made again; one
  // about to be deleted or replaced releases them first.
  std::function<void(int32_t kind, int32_t index)> PicturesChanged;
  std::function<void(int32_t kind, int32_t index)> PicturesReleasing;
  // A rectangle of the drawing area, or of a surface (clipped to it); none
  // when nothing can be grabbed.
  std::function<std::optional<TBitmap32>(int32_t x, int32_t y, int32_t w, int32_t h)> GrabScreen;
  std::function<std::optional<TBitmap32>(int32_t surface, int32_t x, int32_t y, int32_t w, int32_t h)>
      GrabSurface;
};

}  // namespace vorlan
