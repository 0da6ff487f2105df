// The game maker's loop through the real programs: the player's command
// line, playing a project folder directly and again after each change, the
// starter project, and a bundle that runs on its own libraries.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "graphics/bitmap32.h"
#include "graphics/png_io.h"
#include "support/hand_game.h"
#include "support/run_process.h"

namespace vorlan::test {
namespace {

namespace fs = std::filesystem;

// A missing file reads as empty, which lets the watch test poll for out.txt before the game has
// created it.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Missing parent folders are created, and an existing file is replaced. The temporary stream
// closes at the end of the statement, so a process started next sees the whole text.
void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A one-room project whose object runs scripts/act.txt in its step event.
fs::path ProjectWithStep(const fs::path& dir, const std::string& step_code) {
  // The file names inside the manifest are relative to the project folder.
  Write(dir / "game.json", R"({"format": 1,
 "scripts": [{"name": "scr_act", "file": "scripts/act.txt"}],
 "objects": [{"name": "obj", "file": "objects/obj/object.json"}],
 "rooms": [{"name": "r", "file": "rooms/r/room.json"}],
 "room_order": ["r"]})");
  Write(dir / "objects/obj/object.json",
        R"({"events": [{"event": "step", "actions": [{"code": "objects/obj/step.txt"}]}]})");
  // The event's own code only calls the script, so a test can change what the game does by
  // rewriting scripts/act.txt alone.
  Write(dir / "objects/obj/step.txt", "scr_act();\n");
  // The width of 64 matters to the scale test, which expects the window to be that wide at its
  // normal size.
  Write(dir / "rooms/r/room.json", R"({"width": 64, "height": 48, "instances": [{"object": "obj", "x": 0, "y": 0}]})");
  Write(dir / "scripts/act.txt", step_code);
  return dir;
}

// The text is pasted between double quotes in the script, so it must not contain any itself.
// Without a game_end() after it, the step event writes the file again in every step.
std::string WriteOut(const std::string& text) {
  return "var f; f = file_text_open_write(\"out.txt\");\nfile_text_write_string(f, \"" + text +
         "\");\nfile_text_close(f);\n";
}

// A bare data file of the project, built by the real builder.
fs::path BuildData(const fs::path& project, const fs::path& out, bool check = true) {
  // With check set to false the builder lets code that does not compile through, so that the
  // player's own compile error can be tested. A failed build is recorded, but the caller goes on
  // and will then fail on the missing file.
  std::vector<std::string> args = {project.string(), "--data-only", "-o", out.string()};
  if (!check) args.push_back("--no-check");
  ProcessResult r = RunProcess(VORLAN_BUILDER_PATH, args);
  EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
  return out;
}

// Runs `program` in `cwd` in a private mount namespace in which an empty
// file stands over each of `hidden`. Its standard error goes to
// cwd/hidden_stderr.txt. kCannotHide when no namespace can be made here.
constexpr int kCannotHide = 90;
int RunWithFilesHidden(const std::string& program, const std::vector<std::string>& hidden, const std::string& cwd,
                       const std::string& env_entry) {
  // Everything the child needs is ready before fork: after it only system
  // calls run.
  const std::string err_path = cwd + "/hidden_stderr.txt";
  // This is the child's whole environment, as execve passes on nothing else. The offscreen and
  // dummy drivers let the game start without a display or sound device.
  std::vector<std::string> env_store = {env_entry, "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                        "PATH=/usr/bin:/bin"};
  std::vector<char*> envp;
  // The pointers lead into the strings of env_store, which must not be changed or moved from here
  // until execve.
  for (std::string& e : env_store) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program_copy = program;
  char* argv[] = {program_copy.data(), nullptr};
  pid_t pid = fork();
  if (pid == 0) {
    // A new namespace can still share mount events with the one it came from. Making the whole
    // tree private first keeps the mounts below from spreading to the rest of the system.
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      _exit(kCannotHide);
    // Each bind needs an existing target file. One failure gives up, because a library left
    // visible would make the result meaningless.
    for (const std::string& file : hidden)
      if (mount("/dev/null", file.c_str(), nullptr, MS_BIND, nullptr) != 0) _exit(kCannotHide);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The codes 91 and 92 tell a failed set-up or a failed execve apart from kCannotHide.
    if (err < 0 || chdir(cwd.c_str()) != 0) _exit(91);
    dup2(err, 2);
    // execve returns only when it fails. The child then leaves through _exit, so it neither
    // flushes buffers copied from the parent nor goes on running the tests.
    execve(argv[0], argv, envp.data());
    _exit(92);
  }
  int status = 0;
  // A failed fork, a failed wait and a death by signal all come back as -1, which no exit status
  // can equal.
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PlayerCommandLine, RelativePathsAreTakenFromTheCommandsFolder) {
  fs::path dir = MakeTestFolder("cli_relative");
  fs::create_directories(dir / "games");
  fs::path data = BuildData(ProjectWithStep(dir / "proj", "x += 1;\n"), dir / "games/game.dat");
  Write(dir / "in.txt", "2 key vk_space\n");
  // The input, screenshot and game paths are all relative, and the player starts in dir, not in
  // the folder the tests run from.
  ProcessResult r = RunProcess(VORLAN_PLAYER_PATH,
                               {"--headless", "--fast", "--steps", "3", "--input", "in.txt", "--screenshot",
                                "2:shots/s.png", "games/game.dat"},
                               {}, dir.string());
  EXPECT_EQ(r.ExitStatus, 1) << r.Stderr;  // shots/ does not exist yet
  // The message gives the full path, which shows where the relative name was resolved.
  EXPECT_NE(r.Stderr.find("vorlan: the screenshot " + (dir / "shots/s.png").string() + " could not be written"),
            std::string::npos)
      << r.Stderr;
  fs::create_directories(dir / "shots");
  // --cwd moves the game into games, yet the paths on the command line must still be taken from
  // dir. The last check would find games/shots if they followed the game.
  r = RunProcess(VORLAN_PLAYER_PATH,
                 {"--headless", "--fast", "--steps", "3", "--input", "in.txt", "--screenshot", "2:shots/s.png",
                  "--cwd", "games", "games/game.dat"},
                 {}, dir.string());
  EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
  EXPECT_TRUE(fs::exists(dir / "shots/s.png"));
  EXPECT_FALSE(fs::exists(dir / "games/shots"));
}

TEST(PlayerCommandLine, FailuresEndWithOneLineAndAStatus) {
  fs::path dir = MakeTestFolder("cli_failures");
  fs::path data = BuildData(ProjectWithStep(dir / "proj", "x += 1;\n"), dir / "game.dat");
  // Empty values take the place of any the tests were started with, so the missing display does
  // not depend on the machine.
  const std::vector<std::string> no_display = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};
  // Mistakes on the command line end with status 2. A missing display and a screenshot that was
  // never reached are failures of the run and end with 1.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    int status;
    std::string stderr_text;  // the whole of standard error
  } cases[] = {
      {"unknown_option", {"--wat", data.string()}, {}, 2, "vorlan: unknown option --wat; try --help\n"},
      {"bad_scale", {"--scale", "0", data.string()}, {}, 2,
       "vorlan: --scale needs a whole number from 1 to 16, not 0; try --help\n"},
      {"bad_vsync", {"--vsync", "maybe", data.string()}, {}, 2,
       "vorlan: --vsync needs on or off, not maybe; try --help\n"},
      {"watch_a_file", {"--watch", "--headless", data.string()}, {}, 2,
       "vorlan: --watch plays a project folder, not a game file; try --help\n"},
      {"no_display", {"--steps", "3", data.string()}, no_display, 1,
       "vorlan: no display to open the game window on (set DISPLAY, or play with --headless)\n"},
      {"never_reached", {"--headless", "--fast", "--steps", "3", "--screenshot", "10:s.png", data.string()}, {}, 1,
       "vorlan: no screenshot " + (dir / "s.png").string() + ": the game ended after 3 steps, before step 10\n"},
  };
  for (const Case& c : cases) {
    ProcessResult r = RunProcess(VORLAN_PLAYER_PATH, c.args, c.env, dir.string());
    EXPECT_EQ(r.ExitStatus, c.status) << c.name << ": " << r.Stderr;
    // Comparing the whole text also catches extra lines, such as a second message after the first.
    EXPECT_EQ(r.Stderr, c.stderr_text) << c.name;
  }
}

TEST(PlayerCommandLine, StrictEndsAtTheFirstRuntimeError) {
  fs::path dir = MakeTestFolder("cli_strict");
  // The unknown variable passes the builder's check and fails only when the step event reads it.
  fs::path data = BuildData(ProjectWithStep(dir / "proj", "x = no_such_variable + 1;\n"), dir / "game.dat");
  ProcessResult lenient = RunProcess(VORLAN_PLAYER_PATH, {"--headless", "--fast", "--steps", "5", data.string()});
  EXPECT_EQ(lenient.ExitStatus, 0) << lenient.Stderr;
  ProcessResult strict =
      RunProcess(VORLAN_PLAYER_PATH, {"--headless", "--fast", "--strict", "--steps", "5", data.string()});
  EXPECT_EQ(strict.ExitStatus, 2) << strict.Stderr;
  // Each line of the error on a line of its own; the game ended at once.
  EXPECT_NE(strict.Stderr.find("ERROR in\naction number 1\nof  Step Event\nfor object obj:\n"), std::string::npos)
      << strict.Stderr;
  EXPECT_EQ(strict.Stderr.find('\r'), std::string::npos);
  EXPECT_NE(strict.Stderr.find("vorlan: --strict: the game ends at its first error\n"), std::string::npos);
  // The lenient run goes on for all five steps and has more to report. The strict one must come
  // out shorter although it adds a closing line of its own.
  EXPECT_LT(strict.Stderr.size(), lenient.Stderr.size());
}

TEST(PlayerCommandLine, CompileErrorQuotesTheLineOfMultiLineCode) {
  fs::path dir = MakeTestFolder("cli_excerpt");
  fs::path data =
      BuildData(ProjectWithStep(dir / "proj", "x = 1;\ny = (2 +;\nz = 3;\n"), dir / "game.dat", false);
  ProcessResult r = RunProcess(VORLAN_PLAYER_PATH, {"--headless", "--fast", "--steps", "5", data.string()});
  EXPECT_EQ(r.ExitStatus, 1);
  EXPECT_NE(r.Stderr.find("COMPILATION ERROR in Script: scr_act\nError in code at line 2:\n   y = (2 +;\n"),
            std::string::npos)
      << r.Stderr;
  // The caret stands under the semicolon of the quoted line.
  size_t caret = r.Stderr.find('^');
  ASSERT_NE(caret, std::string::npos) << r.Stderr;
  // If the caret were on the very first line, rfind would return npos, and adding 1 wraps that to
  // 0, the correct start.
  size_t line_start = r.Stderr.rfind('\n', caret) + 1;
  // The quoted line is indented by 3, and "y = (2 +" is 8 long, so the caret belongs at offset 11,
  // where the semicolon stands.
  EXPECT_EQ(caret - line_start, std::string("   y = (2 +").size()) << r.Stderr;
}

TEST(PlayerCommandLine, StandaloneGamesAnswerVersionAndHelpFromTheEnvironment) {
  fs::path dir = MakeTestFolder("cli_standalone_env");
  ProjectWithStep(dir / "proj", "x += 1;\n");
  ProcessResult built = RunProcess(VORLAN_BUILDER_PATH, {(dir / "proj").string(), "-o", (dir / "mygame").string()});
  ASSERT_EQ(built.ExitStatus, 0) << built.Stderr;
  // A standalone game leaves its command line to the game, so the player's options have to come
  // from the environment.
  ProcessResult r = RunProcess((dir / "mygame").string(), {}, {"VORLAN_OPTIONS=--version"});
  EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
  EXPECT_EQ(r.Stdout.rfind("vorlan ", 0), 0u) << r.Stdout;
  r = RunProcess((dir / "mygame").string(), {}, {"VORLAN_OPTIONS=--help"});
  EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
  EXPECT_NE(r.Stdout.find("--strict"), std::string::npos) << r.Stdout;
  r = RunProcess((dir / "mygame").string(), {}, {"VORLAN_OPTIONS=--bogus"});
  EXPECT_EQ(r.ExitStatus, 2);
  // The message names VORLAN_OPTIONS, as a user who typed no option would not know where the bad
  // one came from.
  EXPECT_EQ(r.Stderr, "vorlan: unknown option --bogus in VORLAN_OPTIONS; try --help\n");
}

TEST(PlayerCommandLine, ScaleAndFullScreenOverrideTheGamesSettings) {
  fs::path dir = MakeTestFolder("cli_scale");
  // The script reports the window's width and full-screen flag in the first step and then ends the
  // game.
  const std::string report = "var f; f = file_text_open_write(\"out.txt\");\n"
                             "file_text_write_string(f, string(window_get_width()) + \" \" + "
                             "string(window_get_fullscreen()));\nfile_text_close(f);\ngame_end();\n";
  fs::path data = BuildData(ProjectWithStep(dir / "proj", report), dir / "game.dat");
  // At scale 3 the 64 pixels of the room become 192. In full screen the width is left out of the
  // expectation, and a bare "1" marks a case where only the flag is compared.
  struct Case {
    std::vector<std::string> options;
    const char* seen;
  } cases[] = {
      {{}, "64 0"},
      {{"--scale", "3", "--vsync", "off"}, "192 0"},
      {{"--fullscreen", "--vsync", "on"}, "1"},
  };
  for (const Case& c : cases) {
    // Without this, a run that wrote nothing could pass on the file of the case before it.
    fs::remove(dir / "out.txt");
    std::vector<std::string> args = {"--headless", "--fast", "--steps", "5"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(data.string());
    ProcessResult r = RunProcess(VORLAN_PLAYER_PATH, args);
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    const std::string seen = Slurp(dir / "out.txt");
    if (std::string(c.seen) == "1")
      EXPECT_EQ(seen.substr(seen.find(' ') + 1), "1") << seen;
    else
      EXPECT_EQ(seen, c.seen);
  }
}

TEST(BuilderCommandLine, PlayerMustBeAVorlanPlayer) {
  fs::path dir = MakeTestFolder("cli_player_marker");
  ProjectWithStep(dir / "proj", "x += 1;\n");
  // /bin/ls is a working program, so the refusal has to come from looking for the player's marker
  // and not from a failed launch.
  ProcessResult r =
      RunProcess(VORLAN_BUILDER_PATH, {(dir / "proj").string(), "--player", "/bin/ls", "-o", (dir / "g").string()});
  EXPECT_EQ(r.ExitStatus, 1);
  EXPECT_EQ(r.Stderr, "vorlan-build: /bin/ls is not a Vorlan player (give the vorlan program with --player PATH)\n");
  // The refusal must come before any output is created.
  EXPECT_FALSE(fs::exists(dir / "g"));
  // The builder is no player either, although it knows what to look for.
  r = RunProcess(VORLAN_BUILDER_PATH,
                 {(dir / "proj").string(), "--player", VORLAN_BUILDER_PATH, "-o", (dir / "g").string()});
  EXPECT_EQ(r.ExitStatus, 1) << r.Stderr;
  // The option is rejected even though it stands last, after a complete set of valid arguments.
  r = RunProcess(VORLAN_BUILDER_PATH, {(dir / "proj").string(), "-o", (dir / "g").string(), "--wat"});
  EXPECT_EQ(r.ExitStatus, 2);
  EXPECT_EQ(r.Stderr, "vorlan-build: unknown option --wat; try --help\n");
}

TEST(PlayProject, FolderIsBuiltInMemoryAndPlayed) {
  fs::path dir = MakeTestFolder("play_project");
  fs::path project = ProjectWithStep(dir / "proj", WriteOut("from the folder") + "game_end();\n");
  ProcessResult r = RunProcess(VORLAN_PLAYER_PATH, {"--headless", "--fast", "--steps", "10", "proj"}, {}, dir.string());
  EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
  // The player was started in dir, but the game's relative file name ends up in the project
  // folder, which is the game's working folder.
  EXPECT_EQ(Slurp(project / "out.txt"), "from the folder");

  // Code errors are the builder's, with the file, line and column.
  Write(project / "scripts/act.txt", "x = ;\n");
  r = RunProcess(VORLAN_PLAYER_PATH, {"--headless", "--fast", "--steps", "10", "proj"}, {}, dir.string());
  EXPECT_EQ(r.ExitStatus, 1);
  // Line and column count from 1: in "x = ;" the semicolon is the fifth character. The position
  // must open the output, so the search is limited to offset 0.
  EXPECT_EQ(r.Stderr.rfind((project / "scripts/act.txt").string() + ":1:5: ", 0), 0u) << r.Stderr;
}

TEST(PlayProject, WatchPlaysTheChangedProject) {
  fs::path dir = MakeTestFolder("play_watch");
  // The first version never calls game_end(), so it plays until the changed script takes over.
  fs::path project = ProjectWithStep(dir / "proj", WriteOut("first version"));
  // While the first version runs, its script changes: the game restarts
  // with the new one, which ends the game.
  std::thread editor([&] {
    // Waiting for the output proves that the first version is running before its script changes.
    // The wait gives up after 600 times 100 ms, one minute, and the change is then made anyway.
    for (int i = 0; i < 600 && Slurp(project / "out.txt") != "first version"; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Write(project / "scripts/act.txt", WriteOut("the second version") + "game_end();\n");
  });
  // No step limit is given, so timeout ends a player that misses the change. Its limit of 120
  // seconds leaves room for the editor's full minute.
  ProcessResult r = RunProcess("timeout", {"120", VORLAN_PLAYER_PATH, "--headless", "--watch", project.string()});
  // The join comes before any check, because destroying a thread that is still joinable ends the
  // whole test program.
  editor.join();
  EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
  EXPECT_EQ(Slurp(project / "out.txt"), "the second version");
  EXPECT_NE(r.Stderr.find("changed; playing it again"), std::string::npos) << r.Stderr;
}

TEST(StarterProject, BuildsAndPlaysAndMovesWithTheArrowKeys) {
  fs::path dir = MakeTestFolder("starter");
  ProcessResult r = RunProcess(VORLAN_BUILDER_PATH, {"new", "mygame"}, {}, dir.string());
  ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
  r = RunProcess(VORLAN_BUILDER_PATH, {"new", "mygame"}, {}, dir.string());
  EXPECT_EQ(r.ExitStatus, 1) << "a second new must not overwrite the first";
  r = RunProcess(VORLAN_BUILDER_PATH, {"check", "mygame"}, {}, dir.string());
  EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;

  // Ten steps with the right arrow held: the player moves 40 pixels right.
  Write(dir / "in.txt", "1 key_down vk_right\n11 key_up vk_right\n");
  r = RunProcess(VORLAN_PLAYER_PATH,
                 {"--headless", "--fast", "--strict", "--steps", "12", "--input", "in.txt", "--screenshot",
                  "12:shot.png", "mygame"},
                 {}, dir.string());
  ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
  TBitmap32 shot;
  ASSERT_TRUE(LoadPng((dir / "shot.png").string(), shot));
  const uint32_t player = 0x3C8CF0u, floor = 0x404040u;
  // The mask drops the top byte, so only the colour is compared.
  EXPECT_EQ(shot.At(280, 180) & 0xFFFFFFu, player);
  EXPECT_EQ(shot.At(240 - 20, 180) & 0xFFFFFFu, floor);
}

TEST(Bundle, RunsOnItsOwnLibraries) {
  fs::path dir = MakeTestFolder("bundle");
  ASSERT_EQ(RunProcess(VORLAN_BUILDER_PATH, {"new", "proj"}, {}, dir.string()).ExitStatus, 0);
  ProcessResult r = RunProcess(VORLAN_BUILDER_PATH, {"proj", "--bundle", "out"}, {}, dir.string());
  ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
  ASSERT_TRUE(fs::exists(dir / "out/proj"));
  EXPECT_NE(Slurp(dir / "out/proj.desktop").find("Name=My Vorlan game\n"), std::string::npos);
  TBitmap32 icon;
  EXPECT_TRUE(LoadPng((dir / "out/proj.png").string(), icon));
  std::vector<std::string> libraries;
  for (const auto& entry : fs::directory_iterator(dir / "out/lib")) libraries.push_back(entry.path().filename());
  // Library file names carry version suffixes, so only their beginnings are compared.
  auto has = [&](const std::string& prefix) {
    for (const std::string& name : libraries)
      if (name.rfind(prefix, 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(has("libSDL2")) << "the bundle lacks SDL";
  EXPECT_TRUE(has("libopenal"));
  // The C library has to match the system's loader, and libGL its graphics driver, so both must
  // come from the machine the game runs on.
  EXPECT_FALSE(has("libc.so"));
  EXPECT_FALSE(has("libGL"));

  // The system's copies of the bundled libraries are hidden, so the game
  // can only run on the bundle's own.
  std::vector<std::string> system_copies;
  for (const std::string& name : libraries) {
    std::error_code ec;
    // canonical resolves the links to the real file. A library the system does not have sets ec
    // and is skipped, as there is nothing to hide.
    fs::path real = fs::canonical(fs::path("/usr/lib/x86_64-linux-gnu") / name, ec);
    if (!ec) system_copies.push_back(real.string());
  }
  // With no copy to hide, the runs below would prove nothing about the bundle.
  ASSERT_FALSE(system_copies.empty());
  const std::string options = "VORLAN_OPTIONS=--headless --fast --strict --steps 5 --screenshot 5:shot.png";
  int status = RunWithFilesHidden((dir / "out/proj").string(), system_copies, dir.string(), options);
  // The skip leaves the test here, so the counter-check below runs only where hiding is known to
  // work.
  if (status == kCannotHide) GTEST_SKIP() << "no private mount namespace here to hide libraries in";
  EXPECT_EQ(status, 0) << Slurp(dir / "hidden_stderr.txt");
  EXPECT_TRUE(fs::exists(dir / "shot.png"));
  // Without the bundle's libraries the same hiding stops the game.
  fs::rename(dir / "out/lib", dir / "out/lib_away");
  status = RunWithFilesHidden((dir / "out/proj").string(), system_copies, dir.string(), options);
  EXPECT_NE(status, 0) << "the game ran without its libraries: the hiding hid nothing";
}

}  // namespace
}  // namespace vorlan::test
