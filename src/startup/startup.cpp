#include "startup/startup.h"

#include <cstdio>
#include <fstream>

#include "graphics/graphics.h"
#include "graphics/graphics_hooks.h"
#include "input/input.h"
#include "library/library_state.h"
#include "library/library_setup.h"
#include "platform/process.h"
#include "runtime/game_loop.h"
#include "runtime/game_setup.h"
#include "code/code_state.h"
#include "extensions/extensions.h"
#include "runtime/runner.h"
#include "sound/sound_system.h"
#include "startup/strict_errors.h"

namespace vorlan {

namespace {

const char kCorrupted[] = "Failed to load the game data. File seems corrupted.";
const char kUnexpected[] = "Unexpected error occured when running the game.";

bool MagicAt(const CStream& file, size_t pos) {
  if (pos + 4 > file.Size()) return false;
  const uint8_t* b = file.Data() + pos;
  return (uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24) ==
         static_cast<uint32_t>(kGameMagic);
}

}  // namespace

std::string TitleFromPath(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

bool HasGameData(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  auto magic_at = [&](std::streamoff pos) {
    uint8_t b[4];
    in.clear();
    in.seekg(pos);
    if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
    return (uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24) ==
           static_cast<uint32_t>(kGameMagic);
  };
  if (magic_at(0)) return true;
  in.clear();
  in.seekg(0, std::ios::end);
  auto size = static_cast<size_t>(in.tellg());
  for (size_t pos = kFirstProbe; pos + 4 <= size; pos += kProbeStep)
    if (magic_at(static_cast<std::streamoff>(pos))) return true;
  return false;
}

Startup::Startup(PlayerOptions options, std::string game_file)
    : options_(std::move(options)),
      game_file_(std::move(game_file)),
      dialogs_(options_.Headless),
      load_window_(MakeLoadWindow(options_.Headless)) {}

Startup::~Startup() {
  // The game's code refers to the game data: the runner goes first.
  runner_.reset();
}

void Startup::ShowMessage(const std::string& text) const { dialogs_.ShowMessage(title_, text); }

void Startup::SetLoadProgress(int percent, const std::string& text) { load_window_->SetProgress(percent, text); }

bool Startup::RunGame() {
  title_ = TitleFromPath(game_file_);
  std::string program_folder = game_file_.substr(0, game_file_.find_last_of('/') + 1);
  if (!temp_folder_.Create(program_folder.empty() ? "." : program_folder))
    ShowMessage("Failed to create temp dir. This can cause serious problems with sounds, etc.");
  try {
    if (!OpenGameFile()) return false;
    ApplySettingOverrides(options_, game_->Settings);
  } catch (const std::exception&) {
    load_window_->Hide();
    ShowMessage(kCorrupted);
    return false;
  }
  try {
    if (!PrepareGame() || !PrepareInput()) {
      if (runner_) runner_->Graphics().Shutdown();
  if (runner_) runner_->Sound().StopSound();
      return false;
    }
    CGameLoop& loop = runner_->Loop();
    loop.SetStepLimit(options_.Steps);
    loop.SetFast(options_.Fast);
    loop.SetSeed(options_.Seed);
    WatchForStop();
    const bool played = loop.Play();
    // The window and its drawing context go while the platform still runs,
    // however the game ended.
    runner_->Graphics().Shutdown();
    return played;
  } catch (const std::exception&) {
    if (runner_) runner_->Graphics().Shutdown();
  if (runner_) runner_->Sound().StopSound();
    load_window_->Hide();
    ShowMessage(kUnexpected);
    return false;
  }
}

bool Startup::FindGameData(CStream& file) const {
  // A bare data file carries the magic at its very start.
  if (MagicAt(file, 0)) {
    file.SetPosition(0);
    return true;
  }
  for (size_t pos = kFirstProbe;; pos += kProbeStep) {
    if (pos > file.Size()) return false;
    file.SetPosition(pos);
    if (file.ReadInteger() == kGameMagic) {
      file.SetPosition(pos);
      return true;
    }
  }
}

bool Startup::OpenGameFile() {
  title_ = TitleFromPath(game_file_);
  CStream file(std::move(game_bytes_));
  if (file.Size() == 0 && !file.LoadFromFile(game_file_)) {
    ShowMessage("Error: Cannot read the game file.");
    return false;
  }
  if (!FindGameData(file)) {
    ShowMessage("Error: Not a valid game file.");
    return false;
  }
  file.ReadInteger();  // the magic
  game_ = std::make_unique<GameData>();
  LoadObserver observer;
  observer.Progress = [this](int percent, const std::string& text) { SetLoadProgress(percent, text); };
  observer.SettingsRead = [this](const GameData& g) { load_window_->Show(g.Settings, g.DebugMode); };
  observer.Message = [this](const std::string& text) {
    load_window_->Hide();
    ShowMessage(text);
  };
  return ReadGameHeader(file, *game_, observer);
}

bool Startup::PrepareGame() {
  ApplyProcessPriority(game_->Settings.Priority);
  included_ = std::make_unique<CIncludedFiles>(game_->IncludedFiles);
  included_->SetTempFolder(temp_folder_.Path());
  runner_ = std::make_unique<Runner>();
  if (!options_.Headless) runner_->Code().Errors.SetWindow(MakeDesktopErrorWindow());
  if (options_.Strict) {
    stopped_on_error_ = std::make_shared<bool>(false);
    // Every error counts, also in games that hide them.
    game_->Settings.DisplayErrors = true;
    runner_->Code().Errors.SetWindow(MakeStrictErrorWindow(stopped_on_error_));
  }
  // Export problems are the game's own run-time errors.
  included_->SetErrorSink(
      [](void* runner, const std::string& message) { static_cast<Runner*>(runner)->ShowRuntimeError(message, false); },
      runner_.get());
  AttachGame(*runner_, *game_);
  AttachLibrary(*runner_, {game_file_, options_.GameArguments, temp_folder_.Path(), included_.get(),
                           &game_->IncludedFiles});
  const SetupMessage message = [this](const std::string& text) { ShowMessage(text); };
  // Each step names the subsystem work it stands for; a step with no work
  // attached yet succeeds and does nothing.
  struct Step {
    int percent;
    const char* text;
    const char* failure;  // shown when the step fails; null: no message
    std::function<bool()> work;
  };
  const Step steps[] = {
      {50, "Extracting included files", nullptr, [this] {
         included_->ExtractAll();
         return true;
       }},
      {55, "Preparing extension pacakges", "Failed to prepare extension packages.",
       [this, &message] { return PrepareExtensions(message); }},
      {60, "Preparing constants", "Failed to define the constants.",
       [this, &message] { return DefineGameConstants(*runner_, message); }},
      {61, "Preparing triggers", "Failed to prepare triggers.", [this] { return PrepareTriggers(*runner_); }},
      {62, "Compiling scripts", "Failed to compile the scripts.", [this] { return PrepareScripts(*runner_); }},
      {70, "Compiling time line actions", "Failed to compile the actions in the time lines.",
       [this, &message] { return PrepareTimeLineActions(*runner_, message); }},
      {72, "Compiling object actions", "Failed to compile the actions in the objects.",
       [this] { return PrepareObjectActions(*runner_); }},
      {80, "Preparing sounds", "Failed to prepare the sounds.", [this, &message] {
         CSoundSystem& sound = runner_->Sound();
         sound.SetMessageSink(message);
         sound.StartSound(options_.Headless ? SoundOutput::kSilent : SoundOutput::kDevice);
         sound.PrepareSounds();
         return true;
       }},
      {90, "Preparing graphics", nullptr, [this] { return PrepareGraphics(); }},
  };
  for (const Step& step : steps) {
    SetLoadProgress(step.percent, step.text);
    if (step.work && !step.work()) {
      load_window_->Hide();
      if (step.failure) ShowMessage(step.failure);
      return false;
    }
  }
  SetLoadProgress(100, "Ready");
  load_window_->Hide();
  return true;
}

bool Startup::PrepareExtensions(const std::function<void(const std::string&)>& message) {
  CExtensions& extensions = runner_->Extensions();
  extensions.SetMessageSink(message);
  Runner* runner = runner_.get();
  extensions.SetNoticeSink([runner](const std::string& text) { runner->Code().Errors.WriteNotice(text); });
  RuntimeHooks& hooks = runner_->Hooks();
  hooks.StartExtensions = [runner] { return runner->Extensions().StartGame(); };
  hooks.EndExtensions = [runner] { runner->Extensions().FinalizeExtensionPackages(); };
  return extensions.PrepareExtensionPackages(temp_folder_.Path());
}

bool Startup::PrepareGraphics() {
  CGraphics& g = runner_->Graphics();
  g.SetDialogs(&dialogs_);
  g.Fast = options_.Fast;
  g.SecureMode = runner_->Library().SecureMode;
  for (const ScreenshotRequest& shot : options_.Screenshots) g.Screenshots.push_back({shot.Step, shot.File});
  return g.PrepareGraphics(game_->Settings, options_.Headless, [this] { MakeGameTextures(*runner_); });
}

bool Startup::PrepareInput() {
  CInput& input = runner_->Input();
  input.UseSystemDevices(!options_.Headless);
  if (options_.InputFile.empty()) return true;
  CInputScript script;
  std::string error;
  if (!script.Load(options_.InputFile, error)) {
    ShowMessage(error);
    return false;
  }
  input.SetScript(script);
  return true;
}

void Startup::WatchForStop() {
  if (!StopRequested) return;
  RuntimeHooks& hooks = runner_->Hooks();
  Runner* runner = runner_.get();
  hooks.ProcessMessages = [runner, stop = StopRequested, process = hooks.ProcessMessages] {
    if (process) process();
    if (stop()) runner->Loop().SetRoomRequest(room_request::kEnd);
  };
}

void Startup::ShutdownGame() {
  if (runner_) runner_->Graphics().Shutdown();
  if (runner_) runner_->Sound().StopSound();
  if (included_) included_->RemoveAll();
}

}  // namespace vorlan
