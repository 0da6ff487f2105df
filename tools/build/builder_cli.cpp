#include "build/builder_cli.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "build/game_file_io.h"
#include "build/project.h"
#include "platform/process.h"

namespace vorlan::builder {

namespace fs = std::filesystem;

namespace {

struct Command {
  bool Unpack = false;
  bool DataOnly = false;
  bool Help = false;
  bool Version = false;
  std::string Input;
  std::string Output;
  std::string Player;
};

bool ParseCommand(const std::vector<std::string>& args, Command& c, std::string& error) {
  size_t i = 0;
  if (!args.empty() && args[0] == "unpack") {
    c.Unpack = true;
    i = 1;
  }
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      into = args[++i];
      return true;
    };
    if (a == "-o" || a == "--output") {
      if (!value(c.Output)) return false;
    } else if (a == "--player" && !c.Unpack) {
      if (!value(c.Player)) return false;
    } else if (a == "--data-only" && !c.Unpack) {
      c.DataOnly = true;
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
  if (c.Help || c.Version) return true;
  if (c.Input.empty()) {
    error = c.Unpack ? "no game file given" : "no project folder given";
    return false;
  }
  if (c.Output.empty()) {
    error = "no output given (-o)";
    return false;
  }
  if (c.DataOnly && !c.Player.empty()) {
    error = "--data-only writes no player; --player does not apply";
    return false;
  }
  return true;
}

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
  fs::path temp = path;
  temp += ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::error_code ec;
      fs::remove(temp, ec);
      error = path.string() + ": cannot write the file";
      return false;
    }
  }
  if (::chmod(temp.c_str(), mode) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::error_code ec;
    fs::remove(temp, ec);
    error = path.string() + ": cannot write the file";
    return false;
  }
  return true;
}

std::string DefaultPlayerPath() {
  std::string own = OwnExecutablePath();
  if (own.empty()) return "vorlan";
  return (fs::path(own).parent_path() / "vorlan").string();
}

int Build(const Command& c, std::ostream& out, std::ostream& err) {
  GameData game;
  std::string error;
  std::vector<std::string> warnings;
  bool ok = ReadProject(c.Input, game, error, warnings);
  for (const std::string& w : warnings) err << "vorlan-build: warning: " << c.Input << ": " << w << "\n";
  if (!ok) {
    err << "vorlan-build: " << c.Input << ": " << error << "\n";
    return 1;
  }
  std::vector<uint8_t> data = EncodeGameData(game);
  std::vector<uint8_t> bytes;
  mode_t mode = 0644;
  if (c.DataOnly) {
    bytes = std::move(data);
  } else {
    std::string player_path = c.Player.empty() ? DefaultPlayerPath() : c.Player;
    std::vector<uint8_t> player;
    if (!ReadFile(player_path, player)) {
      err << "vorlan-build: cannot read the player " << player_path << " (give it with --player PATH)\n";
      return 1;
    }
    if (!MakeStandaloneGame(player, data, bytes, error)) {
      err << "vorlan-build: " << player_path << ": " << error << "\n";
      return 1;
    }
    mode = 0755;
  }
  if (!WriteFileAtomically(c.Output, bytes, mode, error)) {
    err << "vorlan-build: " << error << "\n";
    return 1;
  }
  out << "vorlan-build: wrote " << c.Output << " (" << bytes.size() << " bytes)\n";
  return 0;
}

int Unpack(const Command& c, std::ostream& out, std::ostream& err) {
  GameData game;
  std::string error;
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
  return "usage: vorlan-build PROJECT_DIR -o OUT [--player PATH] [--data-only]\n"
         "       vorlan-build unpack GAMEFILE -o DIR\n"
         "\n"
         "  PROJECT_DIR -o OUT  build a standalone game: the player, padded to the next\n"
         "                      probe position, then the game data\n"
         "  --player PATH       the player to copy (default: vorlan beside vorlan-build)\n"
         "  --data-only         write the bare game data file instead\n"
         "  unpack GAMEFILE     turn a game file (standalone or bare data) into a\n"
         "  -o DIR              project folder; DIR must not exist or be empty\n"
         "  --help, --version\n";
}

int RunBuilder(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Command c;
  std::string error;
  if (!ParseCommand(args, c, error)) {
    err << "vorlan-build: " << error << "\n" << BuilderUsage();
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
    return c.Unpack ? Unpack(c, out, err) : Build(c, out, err);
  } catch (const std::exception& e) {
    // Only memory exhaustion gets here; every reader reports its own faults.
    err << "vorlan-build: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace vorlan::builder
