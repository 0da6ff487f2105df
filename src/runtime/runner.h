#pragma once
// One running game: owns the subsystems and is reachable from every
// instance, so built-in functions find their state through `self`.
#include <functional>
#include <memory>
#include <string>

#include "code/random_generator.h"

namespace vorlan {

class CodeState;
class CInstanceDirectory;
class CLibraryState;
class CDataStructures;

class Runner {
 public:
  Runner();
  ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  CodeState& Code() { return *code_; }
  CInstanceDirectory& Instances() { return *instances_; }
  // Files, INI, registry, date and system functions.
  CLibraryState& Library() { return *library_; }
  // The one random generator of the game; every random draw uses it.
  CRandomGenerator& Random() { return random_; }
  CDataStructures& DataStructures() { return *dataStructures_; }

  // The one way a runtime error reaches the player.
  void ShowRuntimeError(const std::string& message, bool fatal);
  // Where ShowRuntimeError delivers; by default standard error.
  using RuntimeErrorSink = std::function<void(const std::string& message, bool fatal)>;
  void SetRuntimeErrorSink(RuntimeErrorSink sink) { errorSink_ = std::move(sink); }

 private:
  std::unique_ptr<CodeState> code_;
  std::unique_ptr<CInstanceDirectory> instances_;
  std::unique_ptr<CLibraryState> library_;
  std::unique_ptr<CDataStructures> dataStructures_;
  RuntimeErrorSink errorSink_;
  CRandomGenerator random_;
};

}  // namespace vorlan
