/*
 * Turns option words into a PlayerOptions and applies the result to settings and paths.
 * ParseOptions walks the words from left to right; options with a value pull in the following word
 * and move the shared index past it. The first bad word sets the error text and ends the walk,
 * with the options read so far left in the struct. In launcher mode the game file or a "--" ends
 * it too, and the remaining words go to the game.
 */
#include "startup/options.h"

#include <cctype>
#include <charconv>
#include <filesystem>

#include "gamedata/game_settings.h"

namespace vorlan {

namespace {

bool ParseInt64(const std::string& text, int64_t& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The whole text must be consumed, so "12x" is refused, as are an empty text and a number beyond
  // 64 bits. A minus sign is accepted, which is why callers check the range themselves.
  return ec == std::errc() && end == text.data() + text.size();
}

bool ParseScreenshot(const std::string& text, ScreenshotRequest& out) {
  size_t colon = text.find(':');
  // Splits at the first colon, so the file name may hold more of them: "120:a:b.png" is step 120
  // and file "a:b.png". An empty file name is refused here.
  if (colon == std::string::npos || colon + 1 >= text.size()) return false;
  if (!ParseInt64(text.substr(0, colon), out.Step) || out.Step < 0) return false;
  out.File = text.substr(colon + 1);
  return true;
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& words, bool expect_game_file, PlayerOptions& o,
                  std::string& error) {
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= words.size()) {
        error = "option " + w + " needs a value";
        return false;
      }
      out = words[++i];
      // Takes the next word whatever it looks like: "--steps --fast" yields "--fast" as the value,
      // which then fails as a number. The loop's own increment goes on to the word after it.
      return true;
    };
    std::string v;
    if (w == "--headless") {
      o.Headless = true;
    } else if (w == "--fast") {
      o.Fast = true;
    } else if (w == "--help" || w == "-h") {
      o.Help = true;
    } else if (w == "--version") {
      o.Version = true;
    } else if (w == "--steps") {
      if (!value(v)) return false;
      if (!ParseInt64(v, o.Steps) || o.Steps < 0) {
        error = "--steps needs a whole number of steps, not " + v;
        return false;
      }
    } else if (w == "--seed") {
      if (!value(v)) return false;
      int64_t seed;
      // Parsed as 64 bits so that 4294967296 is still seen as too large instead of wrapping to 0
      // in the cast.
      if (!ParseInt64(v, seed) || seed < 0 || seed > 0xFFFFFFFFLL) {
        error = "--seed needs a whole number from 0 to 4294967295, not " + v;
        return false;
      }
      o.Seed = static_cast<uint32_t>(seed);
    } else if (w == "--screenshot") {
      if (!value(v)) return false;
      ScreenshotRequest r;
      if (!ParseScreenshot(v, r)) {
        error = "--screenshot needs STEP:FILE.png, not " + v;
        return false;
      }
      o.Screenshots.push_back(r);
    } else if (w == "--strict") {
      o.Strict = true;
    } else if (w == "--watch") {
      o.Watch = true;
    } else if (w == "--fullscreen") {
      o.FullScreen = true;
    } else if (w == "--scale") {
      if (!value(v)) return false;
      int64_t scale;
      if (!ParseInt64(v, scale) || scale < 1 || scale > 16) {
        error = "--scale needs a whole number from 1 to 16, not " + v;
        return false;
      }
      o.Scale = static_cast<int32_t>(scale);
    } else if (w == "--vsync") {
      if (!value(v)) return false;
      if (v != "on" && v != "off") {
        error = "--vsync needs on or off, not " + v;
        return false;
      }
      // Either word fills the optional, so an explicit "off" stays distinct from the option not
      // being given.
      o.VSync = v == "on";
    } else if (w == "--input") {
      if (!value(o.InputFile)) return false;
    } else if (w == "--cwd") {
      if (!value(o.WorkingFolder)) return false;
    } else if (expect_game_file && w == "--") {
      o.GameArguments.assign(words.begin() + static_cast<long>(i) + 1, words.end());
      return true;
    } else if (expect_game_file && o.GameFile.empty() && !(w.size() > 1 && w[0] == '-')) {
      o.GameFile = w;
      // Everything after the game file belongs to the game; a "--" there is
      // only a separator.
      size_t rest = i + 1;
      // Drops one separator at most: "game.dat -- --fast" hands "--fast" to the game, and a second
      // "--" would be passed on as an argument.
      if (rest < words.size() && words[rest] == "--") ++rest;
      o.GameArguments.assign(words.begin() + static_cast<long>(rest), words.end());
      return true;
    } else {
      // Without expect_game_file, plain words and "--" end up here as well.
      error = "unknown option " + w;
      return false;
    }
  }
  return true;
}

std::vector<std::string> SplitOptionWords(const std::string& text) {
  std::vector<std::string> words;
  std::string current;
  bool in_word = false, quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      // A quote starts a word even if nothing follows inside it, so "" gives an empty word. Quotes
      // may also open mid-word: --cwd "My Games" gives two words, the second with its space. An
      // unclosed quote runs to the end of the text.
      in_word = true;
    } else if (!quoted && std::isspace(static_cast<unsigned char>(c))) {
      if (in_word) words.push_back(current);
      current.clear();
      in_word = false;
    } else {
      current.push_back(c);
      in_word = true;
    }
  }
  if (in_word) words.push_back(current);
  return words;
}

std::string OptionsHelp() {
  return "usage: vorlan [options] GAMEFILE|PROJECT_DIR [-- game arguments]\n"
         "Plays a Vorlan game. GAMEFILE is a game built by vorlan-build (or any file\n"
         "with game data appended) or a bare game data file; PROJECT_DIR is a project\n"
         "folder, built in memory and played directly.\n"
         "A game built as a standalone program takes these options from the\n"
         "environment variable VORLAN_OPTIONS instead; its arguments go to the game.\n"
         "\n"
         "options:\n"
         "  --headless            draw offscreen, no sound device, messages to stderr\n"
         "  --steps N             end the game after N steps\n"
         "  --fast                do not wait between steps\n"
         "  --seed N              seed the random generator with N at game start\n"
         "  --screenshot STEP:F   save the screen after step STEP to F (repeatable)\n"
         "  --input FILE          replay the key, mouse and wheel events in FILE\n"
         "  --cwd DIR             run the game in DIR (default: the game file's folder)\n"
         "  --strict              end with status 2 at the first run-time error\n"
         "  --watch               play PROJECT_DIR again whenever one of its files changes\n"
         "  --fullscreen          start in full screen, whatever the game says\n"
         "  --scale N             draw every game pixel as N x N screen pixels\n"
         "  --vsync on|off        wait for the screen's refresh, or not\n"
         "  --help                show this text\n"
         "  --version             show the player's version\n";
}

void ApplySettingOverrides(const PlayerOptions& options, GameSettings& settings) {
  // The flag can switch full screen on but not off; without it the game's own setting stands.
  if (options.FullScreen) settings.FullScreen = true;
  // Scaling is a percentage; a whole multiple keeps every pixel square.
  if (options.Scale > 0) settings.Scaling = options.Scale * 100;
  if (options.VSync) settings.VSync = *options.VSync;
}

void MakeOptionPathsAbsolute(PlayerOptions& options) {
  namespace fs = std::filesystem;
  auto absolute = [](std::string& path) {
    std::error_code ec;
    // An empty path means the option was not given and has to stay empty. If the path cannot be
    // resolved, it is left as it was typed.
    if (!path.empty()) {
      fs::path full = fs::absolute(path, ec);
      if (!ec) path = full.string();
    }
  };
  absolute(options.InputFile);
  absolute(options.WorkingFolder);
  for (ScreenshotRequest& shot : options.Screenshots) absolute(shot.File);
}

}  // namespace vorlan
