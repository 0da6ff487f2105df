#pragma once
// The game as it runs: the running copies of rooms, the requests that
// change room or end the game, the step with its fixed order of events, and
// the loop that paces steps at the room speed.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "resources/room.h"
#include "runtime/step_clock.h"

namespace vorlan {

class CInstance;
class CInstanceDirectory;
class Runner;

// RoomRequest values besides a room index.
namespace room_request {
inline constexpr int32_t kNone = -1;
inline constexpr int32_t kEnd = -100;
inline constexpr int32_t kRestart = -200;
inline constexpr int32_t kLoad = -300;
inline constexpr int32_t kAbort = -400;
}  // namespace room_request

// The running copy of a room: its settings, layers, views and tiles, and
// its instances while it is not the current room (a persistent room left
// keeps them here; the current room's are the runner's).
struct CRunningRoom {
  CRoom Room;
  std::unique_ptr<CInstanceDirectory> Instances;
  ~CRunningRoom();
};

class CGameLoop {
 public:
  explicit CGameLoop(Runner& runner);
  ~CGameLoop();
  CGameLoop(const CGameLoop&) = delete;
  CGameLoop& operator=(const CGameLoop&) = delete;

  // Options of the player: end after this many steps (as if game_end were
  // called after the last one; -1 no limit), no waiting between steps, a
  // fixed seed for the random generator at game start.
  void SetStepLimit(int64_t steps) { stepLimit_ = steps; }
  void SetFast(bool fast) { fast_ = fast; }
  void SetSeed(std::optional<uint32_t> seed) { seed_ = seed; }

  int32_t RoomRequest() const { return roomRequest_; }
  void SetRoomRequest(int32_t request) { roomRequest_ = request; }

  // Plays the whole game: start, loop, end. False when it ended by a fatal
  // error or could not start.
  bool Play();
  // False when the game could not start (an extension package failed).
  bool GameStart();
  void GameEnd();
  void EnterRoom(int32_t room, bool gameStart);
  void LeaveRoom(bool gameEnd);
  // Paces steps until the game ends or the loop is paused.
  void RunLoop();
  // One step in its fixed order.
  void Step();
  // Carries out the pending request; false when the loop must end.
  bool CarryOutRequest();

  bool Running() const { return running_; }
  bool Paused() const { return paused_; }
  void SetPaused(bool paused) { paused_ = paused; }
  // The step run by the debug window while paused.
  void SingleStep();

  // The current room's index and running copy (null between rooms).
  int32_t CurrentRoomIndex() const { return currentRoom_; }
  CRoom* CurrentRoom() const;
  // The current room, or a stand-in with a new room's values that room
  // settings read and write while no room runs.
  CRoom& RoomSettings() {
    CRoom* room = CurrentRoom();
    return room != nullptr ? *room : idleRoom_;
  }
  // The running copy of a room, or null.
  CRunningRoom* RoomCopy(int32_t room) const;

  int64_t StepCounter() const { return stepCounter_; }
  int32_t Fps() const { return fps_; }
  bool AutomaticDraw() const { return automaticDraw_; }
  void SetAutomaticDraw(bool on) { automaticDraw_ = on; }

  // Score, lives and health. Lives dropping from 1 or more to below 1
  // performs the no-more-lives event of every instance, health dropping
  // from above 0 to 0 or below the no-more-health event.
  int32_t Score() const { return score_; }
  void SetScore(int32_t score) { score_ = score; }
  int32_t Lives() const { return lives_; }
  void SetLives(int32_t lives);
  double Health() const { return health_; }
  void SetHealth(double health);

  // Persistent instances on their way to the next room.
  const std::vector<std::unique_ptr<CInstance>>& CarriedInstances() const { return carried_; }

  const CStepClock& Clock() const { return clock_; }

  // The file a load request reads (game_load and the load action).
  std::string& LoadFile() { return loadFile_; }

 private:
  // Saved games read and write the loop's state as it is.
  friend class CSaveGame;

  // Step phases.
  bool Check() const;
  void BeginStepPositions();
  void TestTriggers(int32_t moment);
  void TimeLines();
  void Alarms();
  void Motion();
  void OtherEvents();
  void ScrollBackgrounds();
  void AdvanceAnimations();
  void RunCreationCode(CInstance& inst, const std::string& roomName);
  void RunRoomCreationCode(const CRoom& room, const std::string& roomName);
  void CarryPersistentInstances();
  void ReceiveCarriedInstances();
  void FreeRoomCopies();

  Runner& runner_;
  int32_t roomRequest_ = room_request::kNone;
  bool running_ = false;
  bool paused_ = false;
  int64_t stepLimit_ = -1;
  int64_t stepsRun_ = 0;
  bool fast_ = false;
  std::optional<uint32_t> seed_;
  bool automaticDraw_ = true;
  int64_t stepCounter_ = 0;
  int32_t fps_ = 0;
  int32_t score_ = 0;
  int32_t lives_ = -1;
  double health_ = 100;
  int32_t currentRoom_ = -1;
  std::vector<std::unique_ptr<CRunningRoom>> rooms_;
  std::vector<std::unique_ptr<CInstance>> carried_;
  CRoom idleRoom_;
  CStepClock clock_;
  std::string loadFile_;
  // Pacing of RunLoop.
  int64_t t0_ = 0;
  int64_t secondMarker_ = 0;
  int32_t frames_ = 0;
};

}  // namespace vorlan
