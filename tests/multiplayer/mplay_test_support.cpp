/*
 * Builds one game out of the code of several roles and plays it in one process per role. The
 * create and step events hold every role's code and branch on the first command line parameter, so
 * all processes can run the same file. A role's name is at once that parameter, the name of its
 * output file and its key in the results, so names must be distinct and fit inside a quoted script
 * string.
 */
#include "multiplayer/mplay_test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "runtime/runtime_game.h"

namespace vorlan::test {

namespace fs = std::filesystem;

int FreeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in the address is still 0, which lets the system pick a free one; getsockname then
  // tells which. The socket is closed afterwards so that the host process can bind the port
  // itself.
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

std::string BuildMplayGame(const std::vector<MplayRole>& roles, const std::string& testName, const std::string& guid) {
  std::string create =
      "role = parameter_string(1); port = parameter_string(2); state = 0;\n"
      "global.out = file_text_open_write(role + \".txt\");\n";
  std::string step;
  for (const MplayRole& r : roles) {
    create += "if (role == \"" + r.name + "\") {\n" + r.create + "\n}\n";
    step += "if (role == \"" + r.name + "\") {\n" + r.step + "\n}\n";
  }
  GameDef def;
  def.scripts = {
      "say=file_text_write_string(global.out, argument0); file_text_writeln(global.out);",
      "mark=var f; f = file_text_open_write(argument0); file_text_close(f);",
      "text_of=if (is_string(argument0)) return argument0; return string(argument0);",
      "finish=file_text_close(global.out); mplay_end(); game_end();",
  };
  def.objects = {{"obj", {{"create", 0, create}, {"step", 0, step}}}};
  def.rooms = {{"room0", {{"obj", 0, 0}}, "", false, 64, 64, 60}};
  def.guid = guid;
  return BuildGameFile(def, testName);
}

namespace {
// A file that does not exist gives an empty string, so a role that wrote nothing shows up as a
// failed comparison.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

MplayRun PlayTogether(const std::string& testName, const std::string& gameFile, const std::vector<MplayRole>& roles,
                      int port, int steps, const std::vector<std::string>& env) {
  const std::string folder = MakeTestFolder(testName);
  std::map<std::string, std::future<ProcessResult>> running;
  for (const MplayRole& r : roles) {
    const std::string file = r.gameFile.empty() ? gameFile : r.gameFile;
    std::vector<std::string> args = {"--headless", "--steps", std::to_string(steps), "--cwd", folder, file,
                                     "--",         r.name,    std::to_string(port)};
    // The async policy starts each process on a thread of its own. Deferred calls would run one
    // after another in get(), and roles that wait for each other would never meet. The arguments
    // are captured by copy because args ends with this pass of the loop.
    running[r.name] = std::async(std::launch::async, [args, env, folder] {
      return RunProcess(VORLAN_PLAYER_PATH, args, env, folder);
    });
  }
  MplayRun run;
  for (auto& [name, future] : running) {
    // Waiting for the process comes first, so its output file is complete when it is read.
    run.results[name] = future.get();
    run.out[name] = ReadAll(fs::path(folder) / (name + ".txt"));
  }
  return run;
}

}  // namespace vorlan::test
