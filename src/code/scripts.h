#pragma once
// The game's scripts: named programs that code calls like functions, as
// function id 100000 + index.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan {

class CCode;
class CodeState;

struct CScript {
  CScript();
  CScript(std::string name, std::string source);
  ~CScript();
  std::string Name;
  std::string Source;
  std::unique_ptr<CCode> Code;
};

class ScriptTable {
 public:
  ScriptTable();
  ~ScriptTable();
  // Appends a script slot (null for an empty slot); returns its index.
  int32_t Add(std::unique_ptr<CScript> script);
  void Clear() { scripts_.clear(); }
  int32_t Count() const { return static_cast<int32_t>(scripts_.size()); }
  // The first existing script with exactly that name, or -1.
  int32_t FindScript(std::string_view name) const;
  bool ScriptExists(int32_t index) const {
    return index >= 0 && index < Count() && scripts_[index] != nullptr;
  }
  // "<undefined>" when the index names no script.
  std::string ScriptName(int32_t index) const;
  CScript* ScriptAt(int32_t index) const { return ScriptExists(index) ? scripts_[index].get() : nullptr; }

 private:
  std::vector<std::unique_ptr<CScript>> scripts_;
};

}  // namespace vorlan
