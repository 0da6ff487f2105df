/*
 * Turns a command line into one of four jobs (build, unpack, check, new) and its outcome into an
 * exit status. The arguments are first parsed into a Command, and impossible combinations are
 * refused there, so the job functions rely on its fields without testing them again. A build reads
 * the project, encodes it, joins it to a player unless bare data is wanted, and only then writes a
 * single file or a bundle. Messages go to the two streams passed in.
 */
#include "build/builder_cli.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "build/game_file_io.h"
#include "build/project.h"
#include "build/project_build.h"
#include "build/bundle.h"
#include "build/starter_project.h"
#include "platform/process.h"

namespace vorlan::builder {

namespace fs = std::filesystem;

namespace {

enum class Mode { kBuild, kUnpack, kCheck, kNew };

// The parsed command line. Building is the default kind because it has no word of its own; the
// other three are chosen by the first argument.
struct Command {
  Mode Kind = Mode::kBuild;
  bool DataOnly = false;
  bool NoCheck = false;
  bool Help = false;
  bool Version = false;
  std::string Input;
  std::string Output;
  std::string Player;
  std::string Bundle;
};

// Each option is matched together with the kinds that accept it. Used with another kind it matches
// no branch and ends up as an unknown option, so "check DIR --player X" is refused.
bool ParseCommand(const std::vector<std::string>& args, Command& c, std::string& error) {
  size_t i = 0;
  // Only the first argument can be a command word. A project folder that is itself called "check"
  // has to be given as "./check" to be built.
  if (!args.empty() && (args[0] == "unpack" || args[0] == "check" || args[0] == "new")) {
    c.Kind = args[0] == "unpack" ? Mode::kUnpack : args[0] == "check" ? Mode::kCheck : Mode::kNew;
    i = 1;
  }
  const bool building = c.Kind == Mode::kBuild;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the following argument whatever it looks like and steps the loop index past it: "-o
    // --data-only" makes "--data-only" the output name.
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      into = args[++i];
      return true;
    };
    if ((a == "-o" || a == "--output") && (building || c.Kind == Mode::kUnpack)) {
      if (!value(c.Output)) return false;
    } else if (a == "--player" && building) {
      if (!value(c.Player)) return false;
    } else if (a == "--bundle" && building) {
      if (!value(c.Bundle)) return false;
    } else if (a == "--data-only" && building) {
      c.DataOnly = true;
    } else if (a == "--no-check" && building) {
      c.NoCheck = true;
    } else if (a == "-h" || a == "--help") {
      c.Help = true;
    } else if (a == "--version") {
      c.Version = true;
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      error = "unknown option " + a;
      return false;
    } else if (c.Input.empty()) {
      c.Input = a;
    } else {
      error = "unexpected argument " + a;
      return false;
    }
  }
  // Help and version need no input or output, so they return before the completeness checks.
  if (c.Help || c.Version) return true;
  if (c.Input.empty()) {
    error = c.Kind == Mode::kUnpack ? "no game file given" : c.Kind == Mode::kNew ? "no project name given"
                                                                                  : "no project folder given";
    return false;
  }
  // The two tests are equal when both are empty or both are given, and each case is an error. With
  // only -o given the sides are false and true, and the build goes on.
  if (c.Kind == Mode::kBuild && c.Output.empty() == c.Bundle.empty()) {
    error = c.Output.empty() ? "no output given (-o or --bundle)" : "give either -o or --bundle, not both";
    return false;
  }
  if (c.Kind == Mode::kUnpack && c.Output.empty()) {
    error = "no output given (-o)";
    return false;
  }
  // A bundle has already ruled out -o above, so bare data is written only through -o.
  if (c.DataOnly && (!c.Player.empty() || !c.Bundle.empty())) {
    error = "--data-only writes no player; --player and --bundle do not apply";
    return false;
  }
  return true;
}

// An empty file is read successfully as zero bytes; only a failed open or a read error returns
// false.
bool ReadFile(const fs::path& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Writes beside the target and renames, so a failed build never leaves a
// half-written game where a good one was.
bool WriteFileAtomically(const fs::path& path, const std::vector<uint8_t>& bytes, mode_t mode,
                         std::string& error) {
  // The temporary name keeps the target's folder, because a rename can only replace a file within
  // one file system. For "out/game" it is "out/game.part".
  fs::path temp = path;
  temp += ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the last buffered bytes, so a full disk may show only here. The stream is
    // therefore tested after the close; a failed open also ends in this test.
    out.close();
    if (!out) {
      std::error_code ec;
      fs::remove(temp, ec);
      error = path.string() + ": cannot write the file";
      return false;
    }
  }
  // The mode is set before the rename, so the file never appears under its final name without its
  // execute bit.
  if (::chmod(temp.c_str(), mode) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::error_code ec;
    fs::remove(temp, ec);
    error = path.string() + ": cannot write the file";
    return false;
  }
  return true;
}

// Looks beside the running program. If its own path is unknown, the bare name is opened relative
// to the current folder; PATH is not searched.
std::string DefaultPlayerPath() {
  std::string own = OwnExecutablePath();
  if (own.empty()) return "vorlan";
  return (fs::path(own).parent_path() / "vorlan").string();
}

// The player a standalone game starts from: it must be a Vorlan player, or
// the game would not run at all.
bool ReadPlayer(const Command& c, std::vector<uint8_t>& player, std::string& player_path, std::ostream& err) {
  // The chosen path is handed back as well as the bytes, since the caller names it in messages and
  // the bundle lists the libraries of that file.
  player_path = c.Player.empty() ? DefaultPlayerPath() : c.Player;
  if (!ReadFile(player_path, player)) {
    err << "vorlan-build: cannot read the player " << player_path << " (give it with --player PATH)\n";
    return false;
  }
  if (!IsVorlanPlayer(player)) {
    err << "vorlan-build: " << player_path << " is not a Vorlan player (give the vorlan program with --player PATH)\n";
    return false;
  }
  return true;
}

// The complete output is assembled in memory before anything is written, so a bad project or
// player leaves an existing output as it was.
int Build(const Command& c, std::ostream& out, std::ostream& err) {
  GameData game;
  if (!ReadCheckedProject(c.Input, !c.NoCheck, game, err, "vorlan-build")) {
    // The hint appears only if checking was on; with --no-check already given it would not help.
    err << "vorlan-build: nothing written" << (c.NoCheck ? "" : " (--no-check builds anyway)") << "\n";
    return 1;
  }
  std::vector<uint8_t> data = EncodeGameData(game);
  std::vector<uint8_t> bytes;
  std::string error;
  mode_t mode = 0644;
  std::string player_path;
  // Bare data needs no player and keeps mode 0644. The empty player_path does no harm, as
  // ParseCommand refuses --bundle together with --data-only.
  if (c.DataOnly) {
    bytes = std::move(data);
  } else {
    std::vector<uint8_t> player;
    if (!ReadPlayer(c, player, player_path, err)) return 1;
    if (!MakeStandaloneGame(player, data, bytes, error)) {
      err << "vorlan-build: " << player_path << ": " << error << "\n";
      return 1;
    }
    mode = 0755;
  }
  // The bundle takes the finished game bytes but also the player's path, because ldd is run on the
  // player. It sets its own file modes, so `mode` matters only for the single file below.
  if (!c.Bundle.empty()) {
    if (!WriteBundle(c.Bundle, c.Input, player_path, game, bytes, error)) {
      err << "vorlan-build: " << error << "\n";
      return 1;
    }
    out << "vorlan-build: wrote the bundle " << c.Bundle << "\n";
    return 0;
  }
  if (!WriteFileAtomically(c.Output, bytes, mode, error)) {
    err << "vorlan-build: " << error << "\n";
    return 1;
  }
  out << "vorlan-build: wrote " << c.Output << " (" << bytes.size() << " bytes)\n";
  return 0;
}

// Checking is fixed to true here: ParseCommand accepts --no-check only for a build.
int Check(const Command& c, std::ostream& out, std::ostream& err) {
  GameData game;
  if (!ReadCheckedProject(c.Input, true, game, err, "vorlan-build")) return 1;
  out << "vorlan-build: " << c.Input << ": no errors\n";
  return 0;
}

int New(const Command& c, std::ostream& out, std::ostream& err) {
  std::string error;
  if (!WriteStarterProject(c.Input, error)) {
    err << "vorlan-build: " << error << "\n";
    return 1;
  }
  out << "vorlan-build: wrote the project " << c.Input << "; play it with: vorlan " << c.Input << "\n";
  return 0;
}

int Unpack(const Command& c, std::ostream& out, std::ostream& err) {
  GameData game;
  std::string error;
  // The game is loaded completely before the output folder is touched, so an unreadable file
  // creates no project.
  if (!LoadGameFile(c.Input, game, error)) {
    err << "vorlan-build: " << c.Input << ": " << error << "\n";
    return 1;
  }
  if (!WriteProject(game, c.Output, error)) {
    err << "vorlan-build: " << error << "\n";
    return 1;
  }
  out << "vorlan-build: unpacked " << c.Input << " into " << c.Output << "\n";
  return 0;
}

}  // namespace

std::string BuilderUsage() {
  return "usage: vorlan-build PROJECT_DIR -o OUT [--player PATH] [--data-only] [--no-check]\n"
         "       vorlan-build PROJECT_DIR --bundle DIR [--player PATH]\n"
         "       vorlan-build check PROJECT_DIR\n"
         "       vorlan-build new NAME\n"
         "       vorlan-build unpack GAMEFILE -o DIR\n"
         "\n"
         "  PROJECT_DIR -o OUT  build a standalone game: the player, padded to the next\n"
         "                      probe position, then the game data\n"
         "  --player PATH       the player to copy (default: vorlan beside vorlan-build)\n"
         "  --data-only         write the bare game data file instead\n"
         "  --no-check          build even when the code does not compile\n"
         "  --bundle DIR        write a folder to ship: the game, the libraries it needs,\n"
         "                      a .desktop file and an icon\n"
         "  check PROJECT_DIR   compile all of the project's code; errors as\n"
         "                      FILE:LINE:COLUMN: message\n"
         "  new NAME            write a starter project into the new folder NAME\n"
         "  unpack GAMEFILE     turn a game file (standalone or bare data) into a\n"
         "  -o DIR              project folder; DIR must not exist or be empty\n"
         "  --help, --version\n";
}

// A wrong command line gives 2 and a failed job gives 1, which lets scripts tell them apart. If
// both --help and --version are given, help wins.
int RunBuilder(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Command c;
  std::string error;
  if (!ParseCommand(args, c, error)) {
    err << "vorlan-build: " << error << "; try --help\n";
    return 2;
  }
  if (c.Help) {
    out << BuilderUsage();
    return 0;
  }
  if (c.Version) {
    out << "vorlan-build " << VORLAN_VERSION << "\n";
    return 0;
  }
  try {
    switch (c.Kind) {
      case Mode::kUnpack: return Unpack(c, out, err);
      case Mode::kCheck: return Check(c, out, err);
      case Mode::kNew: return New(c, out, err);
      // Building leaves the switch so that the function ends in a return on every path.
      case Mode::kBuild: break;
    }
    return Build(c, out, err);
  } catch (const std::exception& e) {
    // Only memory exhaustion gets here; every reader reports its own faults.
    err << "vorlan-build: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace vorlan::builder
