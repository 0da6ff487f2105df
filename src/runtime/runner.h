#pragma once
// One running game: owns the subsystems and is reachable from every
// instance, so built-in functions find their state through `self`.
#include <functional>
#include <memory>
#include <string>

#include "runtime/runtime_hooks.h"
#include "code/random_generator.h"

namespace vorlan {

class CodeState;
class CInstanceDirectory;
class CEventSystem;
class CGameLoop;
struct GameData;
class CLibraryState;
class CDataStructures;
class CActionLibrary;
class CInput;
class CGraphics;
class CMotionPlanning;
class CParticles;
class CSoundSystem;
class CExtensions;
class CInfo;
class CMultiplayer;
class CDialogs;

class Runner {
 public:
  Runner();
  ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  CodeState& Code() { return *code_; }
  // The running room's instances.
  CInstanceDirectory& Instances() { return *instances_; }
  // Event lists, the event context, performing events and running actions.
  CEventSystem& Events() { return *events_; }
  // Rooms, the step and the main loop.
  CGameLoop& Loop() { return *loop_; }
  // What other subsystems plug into the step and the loop.
  RuntimeHooks& Hooks() { return hooks_; }
  // Files, INI, registry, date and system functions.
  CLibraryState& Library() { return *library_; }
  // The one random generator of the game; every random draw uses it.
  CRandomGenerator& Random() { return random_; }
  CDataStructures& DataStructures() { return *dataStructures_; }
  // What the drag-and-drop action functions keep between calls.
  CActionLibrary& ActionLibrary() { return *actionLibrary_; }
  // Keyboard, mouse, joysticks and the window's messages.
  CInput& Input() { return *input_; }
  // Window, display device, textures and drawing state: the runner's own
  // (without a device until the start-up prepares it) unless another was
  // set.
  CGraphics& Graphics() { return *graphics_; }
  // Draws with `graphics` instead (tests share one device); null returns
  // to the runner's own.
  void SetGraphics(CGraphics* graphics);
  // Potential-field settings and grids of motion planning (kept for the
  // whole run).
  CMotionPlanning& Planning() { return *planning_; }
  // Particle types and systems and the simple effects (kept for the whole
  // run, whatever rooms are entered).
  CParticles& Particles() { return *particles_; }
  // Sound resources' playback slots and the mixer.
  CSoundSystem& Sound() { return *sound_; }
  // Extension packages and the functions of shared libraries games define.
  CExtensions& Extensions() { return *extensions_; }
  // Splash screens, the game information and the debug window.
  CInfo& Info() { return *info_; }
  // Multiplayer sessions, their messages and shared data.
  CMultiplayer& Multiplayer() { return *multiplayer_; }
  // Message form looks, the high-score table and the fonts of the
  // player's own forms.
  CDialogs& Dialogs() { return *dialogs_; }

  // The game being played; null until one is set (the resource tables,
  // settings and room order live there). Not owned.
  GameData* Game() const { return game_; }
  void SetGame(GameData* game);

  // A fresh, empty instance directory that knows the game's parent chains.
  std::unique_ptr<CInstanceDirectory> NewInstanceDirectory();
  // Makes `directory` the running room's instances and returns the one
  // that was current (the id counter carries over).
  std::unique_ptr<CInstanceDirectory> SwapInstances(std::unique_ptr<CInstanceDirectory> directory);

  // The one way a runtime error reaches the player: headed with the event
  // being performed, then shown, logged and recorded (error_last). A fatal
  // error ends the game (room request -400).
  void ShowRuntimeError(const std::string& message, bool fatal);
  // The same for a text that carries its own heading (start-up compile
  // errors, trigger conditions).
  void ReportError(const std::string& text, bool fatal);
  // Tests see every message (without heading) here; the error window is
  // then left out and errors count as ignored.
  using RuntimeErrorSink = std::function<void(const std::string& message, bool fatal)>;
  void SetRuntimeErrorSink(RuntimeErrorSink sink) { errorSink_ = std::move(sink); }

 private:
  std::unique_ptr<CodeState> code_;
  std::unique_ptr<CInstanceDirectory> instances_;
  std::unique_ptr<CEventSystem> events_;
  std::unique_ptr<CGameLoop> loop_;
  RuntimeHooks hooks_;
  GameData* game_ = nullptr;
  std::unique_ptr<CLibraryState> library_;
  std::unique_ptr<CDataStructures> dataStructures_;
  std::unique_ptr<CActionLibrary> actionLibrary_;
  std::unique_ptr<CGraphics> ownGraphics_;
  CGraphics* graphics_ = nullptr;
  std::unique_ptr<CMotionPlanning> planning_;
  std::unique_ptr<CInput> input_;
  std::unique_ptr<CSoundSystem> sound_;
  std::unique_ptr<CDialogs> dialogs_;
  RuntimeErrorSink errorSink_;
  CRandomGenerator random_;
  std::unique_ptr<CMultiplayer> multiplayer_;
  // Draws from random_, so it goes first.
  std::unique_ptr<CParticles> particles_;
  std::unique_ptr<CInfo> info_;
  // Last, so it goes first: its compiled code belongs to code_, and the
  // libraries it loaded are released before anything else is torn down.
  std::unique_ptr<CExtensions> extensions_;
};

}  // namespace vorlan
