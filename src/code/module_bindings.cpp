/*
 * Fills a function registry with the implementations that the listed modules supply.
 * InstallBuiltinFunctions registers the standard functions, gathers the table function of each
 * kModules entry and passes them on to BindFunctionTables, which calls each one for its entries
 * and binds them. Problems are collected as text and do not stop the work, so the caller sees all
 * of them after one run.
 */
#include "code/module_bindings.h"

#include <string_view>
#include <unordered_set>

#include "actions/action_functions.h"
#include "code/code_functions.h"
#include "code/function_registry.h"
#include "code/math_functions.h"
#include "code/string_functions.h"
#include "dialogs/dialog_functions.h"
#include "extensions/external_functions.h"
#include "graphics/graphics_functions.h"
#include "info/info_functions.h"
#include "input/input_functions.h"
#include "library/date_functions.h"
#include "library/ds_functions.h"
#include "library/file_functions.h"
#include "library/system_functions.h"
#include "multiplayer/multiplayer_functions.h"
#include "particles/particles.h"
#include "resources/resource_functions.h"
#include "runtime/collision_functions.h"
#include "runtime/event_functions.h"
#include "runtime/instance_functions.h"
#include "runtime/motion_functions.h"
#include "runtime/motion_planning.h"
#include "runtime/room_functions.h"
#include "runtime/save_game.h"
#include "sound/sound_functions.h"

namespace vorlan {

namespace {

// One entry per module: its table of implementations. A module adds itself
// with a line here (declare its table function in its own header).
struct ModuleTable {
  FunctionTableSource table;
};

const ModuleTable kModules[] = {
    {MathFunctionTable},
    {StringFunctionTable},
    {GraphicsFunctionTable},
    {FileFunctionTable},
    {SystemFunctionTable},
    {DateFunctionTable},
    {DataStructureFunctionTable},
    {InstanceFunctionTable},
    {EventFunctionTable},
    {RoomFunctionTable},
    {ActionFunctionTable},
    {InputFunctionTable},
    {SaveGameFunctionTable},
    {ResourceFunctionTable},
    {CollisionFunctionTable},
    {MotionFunctionTable},
    {MotionPlanningFunctionTable},
    {CodeFunctionTable},
    {SoundFunctionTable},
    {ParticleFunctionTable},
    {ExternalFunctionTable},
    {InfoFunctionTable},
    {MultiplayerFunctionTable},
    {DialogFunctionTable},
};

}  // namespace

std::vector<std::string> BindFunctionTables(FunctionRegistry& registry, std::span<const FunctionTableSource> tables) {
  std::vector<std::string> problems;
  // A name two entries bind would silently take the later implementation,
  // whichever module happens to come last.
  std::unordered_set<std::string_view> bound;
  // The set lives across all tables, so it catches a name repeated in another module as well as
  // one repeated within a table. It stores views of the entry names, which must therefore stay
  // alive until the loop ends.
  for (const FunctionTableSource table : tables) {
    // A null source is skipped, so the span may contain gaps.
    if (!table) continue;
    size_t count = 0;
    const FunctionTableEntry* entries = table(count);
    for (size_t i = 0; i < count; ++i)
      if (!bound.insert(entries[i].name).second) problems.push_back(std::string(entries[i].name) + " (bound twice)");
    // A repeated name is reported but not held back: the whole table is still handed to Bind.
    for (std::string& name : registry.Bind(entries, count)) problems.push_back(std::move(name));
  }
  return problems;
}

std::vector<std::string> InstallBuiltinFunctions(FunctionRegistry& registry) {
  // Registration has to come first, because the tables are then bound against the names it puts in
  // the registry.
  registry.RegisterStandardFunctions();
  std::vector<FunctionTableSource> tables;
  for (const ModuleTable& module : kModules) tables.push_back(module.table);
  return BindFunctionTables(registry, tables);
}

}  // namespace vorlan
