#pragma once
// What the action functions keep for one running game: the registry ids of
// the functions of other subsystems they call (looked up by name once), and
// the particle system, types and emitters the particle actions work with.
//
// Actions reach other subsystems only through the function registry, so an
// action whose subsystem is not built yet reports that its function is not
// implemented, and works as soon as that function is bound.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <unordered_map>

#include "code/value.h"

namespace vorlan {

class CInstance;
class Runner;

inline constexpr int32_t kActionParticleSlots = 16;

class CActionLibrary {
 public:
  explicit CActionLibrary(Runner& runner) : runner_(runner) { Forget(); }
  CActionLibrary(const CActionLibrary&) = delete;
  CActionLibrary& operator=(const CActionLibrary&) = delete;

  // Calls the built-in function `name` (a literal that stays alive) with
  // (self, other) and the arguments. A function without implementation
  // reports "Function NAME is not implemented yet." and gives false; the
  // result is then real 0.
  bool Call(CInstance& self, CInstance& other, std::string_view name, std::initializer_list<RValue> args,
            RValue* result = nullptr);
  // The same with the result's value, real 0 when the call did not happen.
  RValue Value(CInstance& self, CInstance& other, std::string_view name, std::initializer_list<RValue> args);
  // Whether every one of the functions has an implementation; reports the
  // first that has none. Actions that need several calls ask first, so a
  // missing subsystem gives one message and leaves nothing half done.
  bool Available(std::initializer_list<std::string_view> names);

  // The particle system, type and emitter ids of the actions; -1 when none
  // was made.
  int32_t ParticleSystem = -1;
  std::array<int32_t, kActionParticleSlots> ParticleTypes{};
  std::array<int32_t, kActionParticleSlots> Emitters{};
  // Drops every remembered type and emitter (creating the system again).
  void Forget() {
    ParticleTypes.fill(-1);
    Emitters.fill(-1);
  }

 private:
  // Registry id of `name`, -1 when it is not registered.
  int32_t Id(std::string_view name);

  Runner& runner_;
  std::unordered_map<std::string_view, int32_t> ids_;
};

}  // namespace vorlan
