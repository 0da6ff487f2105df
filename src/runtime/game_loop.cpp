// The main loop: pacing steps at the room speed and carrying out requests.
#include "runtime/game_loop.h"

#include <exception>

#include "gamedata/game_data.h"
#include "platform/termination.h"
#include "runtime/event_system.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

// Defined here because the header only declares CInstanceDirectory, which the unique_ptr member
// must be able to delete.
CRunningRoom::~CRunningRoom() = default;

CGameLoop::CGameLoop(Runner& runner) : runner_(runner) {}

CGameLoop::~CGameLoop() = default;

// Between rooms currentRoom_ is -1, which RoomCopy rejects, so the result is null.
CRoom* CGameLoop::CurrentRoom() const {
  CRunningRoom* copy = RoomCopy(currentRoom_);
  return copy != nullptr ? &copy->Room : nullptr;
}

CRunningRoom* CGameLoop::RoomCopy(int32_t room) const {
  if (room < 0 || static_cast<size_t>(room) >= rooms_.size()) return nullptr;
  return rooms_[static_cast<size_t>(room)].get();
}

void CGameLoop::SetLives(int32_t lives) {
  const int32_t old = lives_;
  lives_ = lives;
  // The new value is stored before the events run, so they read the current count. Only the
  // crossing counts: going from 1 to 0 performs the event, going on from 0 to -1 does not.
  if (old >= 1 && lives < 1) runner_.Events().PerformEventAll(event_kind::kOther, other_event::kNoMoreLives);
}

void CGameLoop::SetHealth(double health) {
  const double old = health_;
  health_ = health;
  // Health follows the same rule with zero as the limit: 5 to -2 performs the event, -2 to -3 does
  // not.
  if (old > 0 && health <= 0) runner_.Events().PerformEventAll(event_kind::kOther, other_event::kNoMoreHealth);
}

bool CGameLoop::Play() {
  running_ = true;
  paused_ = false;
  stepsRun_ = 0;
  if (!GameStart()) {
    running_ = false;
    return false;
  }
  RunLoop();
  // The debug window paused the loop: it resumes, steps or stops it.
  while (running_ && paused_ && runner_.Hooks().WaitWhilePaused && runner_.Hooks().WaitWhilePaused()) {
    if (!paused_) RunLoop();
  }
  // The request is read before GameEnd runs, so nothing done there can change the result.
  const bool aborted = roomRequest_ == room_request::kAbort;
  GameEnd();
  running_ = false;
  return !aborted;
}

// The special requests are negative, and whatever remains after them is taken as a room index. The
// result tells the caller whether to keep looping, not whether a room was changed.
bool CGameLoop::CarryOutRequest() {
  const int32_t request = roomRequest_;
  if (request == room_request::kNone) return true;
  if (request == room_request::kEnd || request == room_request::kAbort) return false;
  if (request == room_request::kRestart) {
    GameEnd();
    return GameStart();
  }
  if (request == room_request::kLoad) {
    // The request is cleared before the hook runs, so a request made while loading is kept for the
    // next round.
    roomRequest_ = room_request::kNone;
    if (runner_.Hooks().ClearInput) runner_.Hooks().ClearInput();
    if (runner_.Hooks().LoadGame) runner_.Hooks().LoadGame();
    return true;
  }
  const GameData* game = runner_.Game();
  if (game == nullptr || !game->Rooms.Exists(request)) {
    // Requests are checked when they are made; one that names no room
    // ends the game rather than entering nothing.
    roomRequest_ = room_request::kAbort;
    return false;
  }
  LeaveRoom(false);
  EnterRoom(request, false);
  return true;
}

void CGameLoop::RunLoop() {
  RuntimeHooks& hooks = runner_.Hooks();
  // A request may already be waiting from the game's start or from a pause, so it is carried out
  // before the first step.
  if (!CarryOutRequest()) {
    running_ = false;
    return;
  }
  // Pacing starts afresh on each entry, so time spent paused is not counted as a late step.
  clock_.Restart();
  t0_ = clock_.Now();
  fps_ = 0;
  frames_ = 0;
  secondMarker_ = t0_;
  if (hooks.ProcessMessages) hooks.ProcessMessages();
  while (running_ && !paused_) {
    // A failure escaping from one round abandons that round only.
    try {
      // This check before the step matters for a limit of 0, which ends the game without running
      // any step.
      if (stepLimit_ >= 0 && stepsRun_ >= stepLimit_) {
        roomRequest_ = room_request::kEnd;
      } else {
        Step();
        ++stepsRun_;
        // The last step allowed by --steps ends the game as game_end would,
        // and so does a request from outside to terminate.
        if (stepLimit_ >= 0 && stepsRun_ >= stepLimit_) roomRequest_ = room_request::kEnd;
        if (TerminationRequested()) roomRequest_ = room_request::kEnd;
      }
      int64_t now = clock_.Now();
      // If the clock has gone backwards, the round's start moves back with it, which keeps the
      // elapsed time from being negative.
      if (now < t0_) t0_ = now;
      CRoom* room = CurrentRoom();
      // The speed is corrected in the room itself and keeps the division below from meeting zero.
      if (room != nullptr && room->Speed < 1) room->Speed = 1;
      // Times are in microseconds. At speed 50 the period is 20000, so a step that took 8000
      // leaves a wait of 12000.
      const int64_t period = 1000000 / (room != nullptr ? room->Speed : 30);
      int64_t wait = period - (now - t0_);
      if (wait < 0) wait = 0;
      if (wait > 1000000) wait = 1000000;
      if (fast_) wait = 0;
      clock_.Wait(wait, hooks.ProcessMessages);
      // The next round is measured from the planned end of the wait, not from the actual wake-up.
      // Waking 1000 late shortens the next wait by 1000, so small delays don't add up.
      t0_ = now + wait;
      if (t0_ < secondMarker_) secondMarker_ = t0_;
      // The frame count is published when the whole second changes, for example from 1999000 to
      // 2001000. The current frame is added afterwards and belongs to the new second.
      if (t0_ / 1000000 > secondMarker_ / 1000000) {
        fps_ = frames_;
        frames_ = 0;
        secondMarker_ = t0_;
      }
      ++frames_;
      if (roomRequest_ == room_request::kNone && automaticDraw_ && hooks.PresentFrame) hooks.PresentFrame();
      if (!CarryOutRequest()) {
        running_ = false;
        break;
      }
      if (hooks.ProcessMessages) hooks.ProcessMessages();
    } catch (const std::exception&) {
    }
  }
}

// Runs one round without pacing and leaves the loop paused. If the request ends the game, clearing
// running_ lets Play leave its pause loop and go on to GameEnd.
void CGameLoop::SingleStep() {
  if (!running_ || !paused_) return;
  RuntimeHooks& hooks = runner_.Hooks();
  if (hooks.ProcessMessages) hooks.ProcessMessages();
  Step();
  if (roomRequest_ == room_request::kNone && automaticDraw_ && hooks.PresentFrame) hooks.PresentFrame();
  if (!CarryOutRequest()) running_ = false;
  if (hooks.ProcessMessages) hooks.ProcessMessages();
}

}  // namespace vorlan
