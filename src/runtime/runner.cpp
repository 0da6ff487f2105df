/*
 * Owns the subsystems of a running game and ties them together: most receive the runner itself and
 * reach each other through it. The game data is only pointed to and is set separately with
 * SetGame. The runner also swaps whole instance directories when rooms change, keeping the id
 * numbering continuous, and sends errors to the sink, the error log and the game loop.
 */
#include "runtime/runner.h"

#include <algorithm>
#include <cstdio>

#include "actions/action_library.h"
#include "code/code_state.h"
#include "dialogs/dialogs.h"
#include "extensions/extensions.h"
#include "gamedata/game_data.h"
#include "graphics/graphics.h"
#include "info/info.h"
#include "input/input.h"
#include "library/data_structures.h"
#include "library/library_state.h"
#include "multiplayer/multiplayer.h"
#include "particles/particles.h"
#include "runtime/event_system.h"
#include "runtime/game_loop.h"
#include "runtime/instance.h"
#include "runtime/motion_planning.h"
#include "runtime/runtime_variables.h"
#include "sound/sound_system.h"

namespace vorlan {

Runner::Runner()
    : code_(std::make_unique<CodeState>(*this)),
      instances_(std::make_unique<CInstanceDirectory>(*this)),
      events_(std::make_unique<CEventSystem>(*this)),
      loop_(std::make_unique<CGameLoop>(*this)),
      library_(std::make_unique<CLibraryState>()),
      dataStructures_(std::make_unique<CDataStructures>()),
      actionLibrary_(std::make_unique<CActionLibrary>(*this)),
      ownGraphics_(std::make_unique<CGraphics>(nullptr)),
      graphics_(ownGraphics_.get()),
      planning_(std::make_unique<CMotionPlanning>()),
      input_(std::make_unique<CInput>(*this)),
      sound_(std::make_unique<CSoundSystem>(*this)),
      dialogs_(std::make_unique<CDialogs>(*this)),
      multiplayer_(std::make_unique<CMultiplayer>()),
      particles_(std::make_unique<CParticles>(random_)),
      info_(std::make_unique<CInfo>(*this)),
      extensions_(std::make_unique<CExtensions>(*this)) {
  // Left to the body because it needs the finished code state, whose built-in table it fills.
  InstallRuntimeVariables(code_->Builtins);
}

// Null switches back to the runner's own graphics; an object passed in is used but not owned.
void Runner::SetGraphics(CGraphics* graphics) { graphics_ = graphics != nullptr ? graphics : ownGraphics_.get(); }

// Instances go first: their variables may hold values the code state's
// tables refer to.
Runner::~Runner() {
  // The loop goes before the directory because it holds instances too, in stored room copies and
  // among the carried ones.
  loop_.reset();
  instances_.reset();
  events_.reset();
}

void Runner::SetGame(GameData* game) {
  game_ = game;
  // Reads game_ at each call instead of capturing the game, so the lookup follows a later SetGame
  // and gives -1 while there is none.
  auto parentOf = [this](int32_t o) {
    const CObject* obj = game_ != nullptr ? game_->Objects.Get(o) : nullptr;
    return obj != nullptr ? obj->ParentIndex : -1;
  };
  instances_->SetParentLookup(parentOf);
  if (game_ == nullptr) return;
  // New ids follow the game's last id, and also every id its rooms place,
  // so that a last id the data understates cannot hand out an id twice.
  int32_t last = game_->LastInstanceId;
  // With a stated last id of 100005 and a room that places 100020, numbering continues from
  // 100020.
  for (int32_t r = 0; r < game_->Rooms.Count(); ++r)
    if (const CRoom* room = game_->Rooms.Get(r))
      for (const RRoomInstance& placed : room->Instances) last = std::max(last, placed.Id);
  instances_->SetLastInstanceId(last);
}

std::unique_ptr<CInstanceDirectory> Runner::NewInstanceDirectory() {
  auto directory = std::make_unique<CInstanceDirectory>(*this);
  // Each directory needs its own parent lookup, since SwapInstances hands over only the last id.
  directory->SetParentLookup([this](int32_t o) {
    const CObject* obj = game_ != nullptr ? game_->Objects.Get(o) : nullptr;
    return obj != nullptr ? obj->ParentIndex : -1;
  });
  return directory;
}

std::unique_ptr<CInstanceDirectory> Runner::SwapInstances(std::unique_ptr<CInstanceDirectory> directory) {
  // Must come before the swap, while instances_ is still the old directory. Without it a new room
  // could give out ids already used by instances in stored rooms.
  directory->SetLastInstanceId(instances_->LastInstanceId());
  std::swap(directory, instances_);
  // After the swap this is the previous directory, now owned by the caller: LeaveRoom stores it,
  // EnterRoom lets it go.
  return directory;
}

void Runner::ShowRuntimeError(const std::string& message, bool fatal) {
  // The abort is requested before the sink is called, so the sink already finds it in place.
  if (fatal) loop_->SetRoomRequest(room_request::kAbort);
  if (errorSink_) errorSink_(message, fatal);
  // The last argument is true only when no sink is installed to take the message.
  code_->Errors.ShowRuntimeError(message, fatal, !errorSink_);
}

// Follows the same steps as ShowRuntimeError but passes the text to the log's ReportError.
void Runner::ReportError(const std::string& text, bool fatal) {
  if (fatal) loop_->SetRoomRequest(room_request::kAbort);
  if (errorSink_) errorSink_(text, fatal);
  code_->Errors.ReportError(text, fatal, !errorSink_);
}

}  // namespace vorlan
