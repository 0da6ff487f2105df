/*
 * Carries a game from its file to a finished run. RunGame makes the temporary folder, has
 * OpenGameFile read the data into game_, lets PrepareGame build runner_ through a table of steps,
 * and then plays the loop. The runner and the included files both refer to game_, so it has to be
 * loaded before them and outlive them. Failures come back as false or as exceptions, which RunGame
 * turns into one message for loading and another for what follows. ShutdownGame then stops the
 * devices and removes exported files.
 */
#include "startup/startup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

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

// A game file opened for probing: only the 4 bytes at each probe position
// are read, so the player in front of the data costs nothing.
class GameFile {
 public:
  explicit GameFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat st{};
    if (fd_ < 0) return;
    // A folder opens but cannot be read, as a failed read reports it.
    if (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode) || st.st_size < 0) {
      ::close(fd_);
      // Marks the file as not open, so Open reports false and the destructor does not close the
      // descriptor a second time.
      fd_ = -1;
      return;
    }
    size_ = static_cast<size_t>(st.st_size);
  }
  ~GameFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would share the descriptor, and both destructors would close it.
  GameFile(const GameFile&) = delete;
  GameFile& operator=(const GameFile&) = delete;

  bool Open() const { return fd_ >= 0; }
  size_t Size() const { return size_; }
  bool MagicAt(size_t pos) const {
    uint8_t b[4];
    if (pos + 4 > size_ || !ReadAt(pos, b, 4)) return false;
    // Puts the bytes together lowest first, whatever the machine's own byte order: 78 56 34 12
    // reads as 0x12345678.
    return (uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24) ==
           static_cast<uint32_t>(kGameMagic);
  }
  // Everything from pos to the end, read once into a buffer of its size.
  bool ReadFrom(size_t pos, CStream& out) const {
    // pos must not lie beyond the size, or the unsigned subtraction wraps. ReadGameFile keeps to
    // this by calling it where MagicAt has just succeeded.
    std::vector<uint8_t> bytes(size_ - pos);
    if (!ReadAt(pos, bytes.data(), bytes.size())) return false;
    out = CStream(std::move(bytes));
    return true;
  }

 private:
  bool ReadAt(size_t pos, uint8_t* out, size_t count) const {
    while (count > 0) {
      // pread may return fewer bytes than asked for, hence the loop, and it may be interrupted by
      // a signal, hence the retry. A result of 0 means the file ended early and counts as failure.
      // It takes its own offset and leaves no file position behind.
      const ssize_t n = ::pread(fd_, out, count, static_cast<off_t>(pos));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      out += n;
      pos += static_cast<size_t>(n);
      count -= static_cast<size_t>(n);
    }
    return true;
  }

  int fd_;
  size_t size_ = 0;
};

}  // namespace

std::string TitleFromPath(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  // Cuts the last extension: "/games/My.Game.dat" becomes "My.Game". A name whose only dot comes
  // first, such as ".game", is kept whole.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

// Probes the same positions as ReadGameFile but stays silent: an unreadable file or one that ends
// before a match is simply false.
bool HasGameData(const std::string& path) {
  GameFile file(path);
  if (!file.Open()) return false;
  if (file.MagicAt(0)) return true;
  for (size_t pos = kFirstProbe; pos + 4 <= file.Size(); pos += kProbeStep)
    if (file.MagicAt(pos)) return true;
  return false;
}

// The initialisers read the member options_, since the parameter has been moved from by then. That
// needs options_ to be declared ahead of dialogs_ and load_window_.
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
  // Set before anything can fail, because ShowMessage uses it as the title.
  title_ = TitleFromPath(game_file_);
  // Keeps the trailing slash: "/games/a.dat" gives "/games/". Without a slash, npos + 1 wraps to 0
  // and the folder is empty, which the next line replaces with ".".
  std::string program_folder = game_file_.substr(0, game_file_.find_last_of('/') + 1);
  if (!temp_folder_.Create(program_folder.empty() ? "." : program_folder))
    ShowMessage("Failed to create temp dir. This can cause serious problems with sounds, etc.");
  try {
    if (!OpenGameFile()) return false;
    // Needs the loaded settings and must run before PrepareGame, whose steps read them.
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
    // The exception may have come before PrepareGame created the runner, so it can still be null.
    if (runner_) runner_->Graphics().Shutdown();
  if (runner_) runner_->Sound().StopSound();
    load_window_->Hide();
    ShowMessage(kUnexpected);
    return false;
  }
}

// Finds the game data in the game file and reads it, from the magic on.
bool Startup::ReadGameFile(CStream& file) {
  GameFile probe(game_file_);
  if (!probe.Open()) {
    ShowMessage("Error: Cannot read the game file.");
    return false;
  }
  // A bare data file carries the magic at its very start; else the probe
  // positions are tried in turn. A last position too close to the end to
  // hold the magic is a damaged file.
  size_t start = 0;
  if (!probe.MagicAt(0)) {
    for (start = kFirstProbe;; start += kProbeStep) {
      if (start > probe.Size()) {
        ShowMessage("Error: Not a valid game file.");
        return false;
      }
      // In a file of 1002 bytes, a probe at 1000 ends here because its 4 bytes would reach 1004,
      // while a probe at 1003 is already past the end and gets the message above.
      if (start + 4 > probe.Size()) throw StreamReadError("read past the end of the stream");
      if (probe.MagicAt(start)) break;
    }
  }
  if (!probe.ReadFrom(start, file)) {
    ShowMessage("Error: Cannot read the game file.");
    return false;
  }
  return true;
}

bool Startup::OpenGameFile() {
  title_ = TitleFromPath(game_file_);
  CStream file;
  if (!game_bytes_.empty()) {
    // A project built in memory: bare game data, the magic first.
    file = CStream(std::move(game_bytes_));
    // A moved-from container has no guaranteed content; clearing it makes sure that a later call
    // reads the game file instead.
    game_bytes_.clear();
    if (file.Size() < 4 || file.ReadInteger() != kGameMagic) {
      ShowMessage("Error: Not a valid game file.");
      return false;
    }
    // Back to the start, so that both ways of getting the data reach the next read with the magic
    // still ahead.
    file.SetPosition(0);
  } else if (!ReadGameFile(file)) {
    return false;
  }
  file.ReadInteger();  // the magic
  game_ = std::make_unique<GameData>();
  LoadObserver observer;
  observer.Progress = [this](int percent, const std::string& text) { SetLoadProgress(percent, text); };
  // The window can appear no earlier than this, since its size, pictures and bar come from the
  // game's settings.
  observer.SettingsRead = [this](const GameData& g) { load_window_->Show(g.Settings, g.DebugMode); };
  observer.Message = [this](const std::string& text) {
    load_window_->Hide();
    ShowMessage(text);
  };
  return ReadGameHeader(file, *game_, observer);
}

bool Startup::PrepareGame() {
  ApplyProcessPriority(game_->Settings.Priority);
  // Keeps a reference to the list inside game_, so game_ must not be replaced while included_ is
  // in use.
  included_ = std::make_unique<CIncludedFiles>(game_->IncludedFiles);
  included_->SetTempFolder(temp_folder_.Path());
  runner_ = std::make_unique<Runner>();
  if (!options_.Headless) runner_->Code().Errors.SetWindow(MakeDesktopErrorWindow());
  if (options_.Strict) {
    stopped_on_error_ = std::make_shared<bool>(false);
    // Every error counts, also in games that hide them.
    game_->Settings.DisplayErrors = true;
    // Comes after the desktop window was set, so in strict mode this one takes its place.
    runner_->Code().Errors.SetWindow(MakeStrictErrorWindow(stopped_on_error_));
  }
  // Export problems are the game's own run-time errors.
  included_->SetErrorSink(
      [](void* runner, const std::string& message) { static_cast<Runner*>(runner)->ShowRuntimeError(message, false); },
      runner_.get());
  // The error sink and both attachments are in place before the steps run: the first step,
  // ExtractAll, can already report through the sink.
  AttachGame(*runner_, *game_);
  AttachLibrary(*runner_, {game_file_, options_.GameArguments, temp_folder_.Path(), included_.get(),
                           &game_->IncludedFiles});
  // The steps capture this by reference, which holds because they run before the function returns.
  // The sound system takes its sink by value and so has its own copy.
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
         // The sink goes first because StartSound may have to tell the player that no mixer was
         // found, and the engine must be started before sounds are prepared in it.
         sound.SetMessageSink(message);
         sound.StartSound(options_.Headless ? SoundOutput::kSilent : SoundOutput::kDevice);
         sound.PrepareSounds();
         return true;
       }},
      {90, "Preparing graphics", nullptr, [this] { return PrepareGraphics(); }},
  };
  for (const Step& step : steps) {
    // Progress is reported ahead of the work, so the bar names the step in progress: it stands at
    // 80 while sounds are being prepared. The first failing step ends the loop and the later ones
    // do not run.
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
  // The hooks are stored in the runner itself, so they capture the plain pointer, which is valid
  // as long as they are.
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
  // Texture making is handed over as a callback, which leaves the moment for it to the graphics
  // code.
  return g.PrepareGraphics(game_->Settings, options_.Headless, [this] { MakeGameTextures(*runner_); });
}

bool Startup::PrepareInput() {
  CInput& input = runner_->Input();
  // Set before the early return, so it applies with and without an input file.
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
  // The capture copies the earlier hook before the assignment replaces it, so the new one calls
  // the old and not itself. A hook assigned later would drop the stop check, so this runs after
  // PrepareGame. A stop becomes a room request that the loop acts on, not an immediate exit.
  hooks.ProcessMessages = [runner, stop = StopRequested, process = hooks.ProcessMessages] {
    if (process) process();
    if (stop()) runner->Loop().SetRoomRequest(room_request::kEnd);
  };
}

void Startup::ShutdownGame() {
  // The null checks let this run after a start that failed early. After RunGame, graphics has
  // often been shut down already, so its Shutdown must bear a repeated call. Exported files go
  // last, once sound has stopped.
  if (runner_) runner_->Graphics().Shutdown();
  if (runner_) runner_->Sound().StopSound();
  if (included_) included_->RemoveAll();
}

}  // namespace vorlan
