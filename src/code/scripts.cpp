/*
 * Keeps scripts in a list that only grows until it is cleared, so an index stays valid meanwhile.
 */
#include "code/scripts.h"

#include "code/code.h"

namespace vorlan {

// Defined here because destroying the unique_ptr to CCode needs the complete class, which the
// header only declares.
CScript::CScript() = default;
CScript::CScript(std::string name, std::string source)
    : Name(std::move(name)), Source(std::move(source)) {}
CScript::~CScript() = default;

ScriptTable::ScriptTable() = default;
ScriptTable::~ScriptTable() = default;

int32_t ScriptTable::Add(std::unique_ptr<CScript> script) {
  scripts_.push_back(std::move(script));
  return Count() - 1;
}

int32_t ScriptTable::FindScript(std::string_view name) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (scripts_[i] != nullptr && scripts_[i]->Name == name) return i;
  return -1;
}

std::string ScriptTable::ScriptName(int32_t index) const {
  return ScriptExists(index) ? scripts_[index]->Name : "<undefined>";
}

}  // namespace vorlan
