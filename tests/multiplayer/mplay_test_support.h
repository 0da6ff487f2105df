#pragma once
// For multiplayer tests: a free port on the loopback, and games whose
// copies play together as real player processes, each in a role given on
// its command line, writing what it saw to ROLE.txt.
#include <map>
#include <string>
#include <vector>

#include "support/run_process.h"

namespace vorlan::test {

// A UDP port on 127.0.0.1 that nothing used a moment ago.
int FreeLoopbackPort();

struct MplayRole {
  std::string name;
  std::string create;  // code of the create event for this role
  std::string step;    // code of the step event for this role
  std::string gameFile = {};  // empty: the shared game
};

// Builds one game holding every role's code (with guid, when not empty).
// The games' scripts: say(text) writes a line to ROLE.txt, mark(name)
// creates an empty file, text_of(value) gives a real or a string as text,
// finish() closes the output, ends multiplayer and the game.
std::string BuildMplayGame(const std::vector<MplayRole>& roles, const std::string& testName,
                           const std::string& guid = "");

struct MplayRun {
  std::map<std::string, ProcessResult> results;
  std::map<std::string, std::string> out;  // ROLE.txt of each role
};

// Starts every role at once in one folder (arguments: the role and the
// port) and waits for all; each ends after at most `steps` steps.
MplayRun PlayTogether(const std::string& testName, const std::string& gameFile, const std::vector<MplayRole>& roles,
                      int port, int steps, const std::vector<std::string>& env = {});

}  // namespace vorlan::test
