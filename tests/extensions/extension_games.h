#pragma once
// Games for the extension tests: a project with extension packages and
// library initialization code, built by vorlan-build and played by the real
// player in a folder of its own, with its own user store and temporary
// folder.
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_process.h"

namespace vorlan::test {

using Json = nlohmann::ordered_json;

struct ExtensionGame {
  // The manifest's extension_packages.
  Json packages = Json::array();
  // Files of the project by relative path (package file contents).
  std::map<std::string, std::string> files = {};
  std::vector<std::string> initCode = {};
  // The create event of the room's one instance.
  std::string create = {};
  bool secure = false;
  int steps = 3;
};

struct PlayedExtensionGame {
  ProcessResult result;
  std::string folder;  // the game's working folder
  std::string tempBase;  // where its temporary folder was made
  // A file the game wrote in its working folder ("" when there is none).
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
};

PlayedExtensionGame PlayExtensionGame(const std::string& name, const ExtensionGame& game);

// Code that writes each expression's string() on a line of out.txt.
std::string WriteLines(const std::vector<std::string>& expressions);

// The bytes of a file.
std::string FileBytes(const std::string& path);

}  // namespace vorlan::test
