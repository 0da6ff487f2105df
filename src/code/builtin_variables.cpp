/*
 * Keeps the table of built-in variables that game code reads and writes by id, and fills it with
 * the standard set. An entry is served either by accessor functions or by a plain stored value,
 * and a getter takes precedence over the store. Plain values live in one shared array for globals,
 * or in a copy inside each instance that starts from common defaults. An entry has to be
 * registered before accessors can be attached to it, because attaching needs the id that
 * registration returns.
 */
#include "code/builtin_variables.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <ctime>
#include <string>

#include "code/code_state.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

// The id is the entry's position in the table, so entries must not be removed or reordered once
// ids have been handed out.
int32_t BuiltinVariableTable::RegisterVariable(std::string_view name, BuiltinGetter getter,
                                               BuiltinSetter setter, bool writable) {
  // A full table refuses the entry with -1, which the other methods here treat as an unknown id.
  if (Count() >= kMaxBuiltinVariables) {
    std::fprintf(stderr, "INTERNAL ERROR: Adding too many variables\n");
    return -1;
  }
  RBuiltinVariable v;
  v.Name = std::string(name);
  v.Getter = getter;
  v.Setter = setter;
  v.Writable = writable;
  entries_.push_back(std::move(v));
  // try_emplace leaves an existing name alone. A name registered twice gets a second entry and id,
  // but Find goes on returning the first. Count() already includes the new entry, hence the minus
  // 1.
  first_.try_emplace(std::string(name), Count() - 1);
  return Count() - 1;
}

// Registers an entry without accessors and reserves its storage, one value for a scalar or
// arraySize values for an array, each set to the initial value.
int32_t BuiltinVariableTable::RegisterPlain(std::string_view name, bool perInstance,
                                            bool writable, bool isString, int32_t arraySize,
                                            const RValue& initial) {
  int32_t id = RegisterVariable(name, nullptr, nullptr, writable);
  // With no entry made there is nothing to index below, and no storage is taken.
  if (id < 0) return id;
  RBuiltinVariable& v = entries_[id];
  v.PerInstance = perInstance;
  v.IsString = isString;
  v.ArraySize = arraySize;
  std::vector<RValue>& store = perInstance ? instanceDefaults_ : globalPlain_;
  // The slot is the store's size before it grows: with 10 values stored, an array of 8 gets slot
  // 10 and fills 10 to 17. Slots of globals and of instance variables are counted separately, so
  // the same number can occur in both.
  v.PlainSlot = static_cast<int32_t>(store.size());
  store.insert(store.end(), arraySize > 0 ? arraySize : 1, initial);
  return id;
}

// Moves an entry from its plain value to functions. The reserved storage stays, so passing a null
// getter and setter returns a plain entry to its stored value. A getter without a setter makes the
// entry refuse writes, even if it is marked writable.
void BuiltinVariableTable::SetAccessors(int32_t id, BuiltinGetter getter, BuiltinSetter setter) {
  if (id < 0 || id >= Count()) return;
  entries_[id].Getter = getter;
  entries_[id].Setter = setter;
}

// Gives -1 for an unknown name. Read and Write reject that id, so callers may pass the result
// straight on.
int32_t BuiltinVariableTable::Find(std::string_view name) const {
  auto it = first_.find(name);
  return it == first_.end() ? -1 : it->second;
}

// Finds the stored value behind an entry that has a slot. The reference lasts only until the array
// behind it grows, so use it at once.
RValue& BuiltinVariableTable::Plain(CInstance& instance, const RBuiltinVariable& v,
                                    int32_t index) {
  // An index outside the array falls back to element 0 instead of failing: element 9 of an array
  // of 8 is element 0. Scalars use element 0 whatever the index.
  int32_t element = v.ArraySize > 0 && index >= 0 && index < v.ArraySize ? index : 0;
  if (!v.PerInstance) return globalPlain_[v.PlainSlot + element];
  // An instance gets its copy on first use, and only the missing tail is added: with 20 values
  // held and 25 defaults, the last 5 are copied and the first 20 keep what the game wrote. This
  // also covers variables registered after the instance was first used.
  if (instance.plainBuiltins.size() < instanceDefaults_.size())
    instance.plainBuiltins.insert(instance.plainBuiltins.end(),
                                  instanceDefaults_.begin() + instance.plainBuiltins.size(),
                                  instanceDefaults_.end());
  return instance.plainBuiltins[v.PlainSlot + element];
}

// Returns false for an unknown id, or for an entry with neither getter nor storage, and then
// leaves value as it was.
bool BuiltinVariableTable::Read(CInstance& instance, int32_t id, int32_t index, RValue& value) {
  if (id < 0 || id >= Count()) return false;
  const RBuiltinVariable& v = entries_[id];
  // The getter receives the index unchecked. The fallback to element 0 applies to plain storage
  // only, so each getter settles its own range.
  if (v.Getter != nullptr) return v.Getter(instance, index, value);
  if (v.PlainSlot < 0) return false;
  value = Plain(instance, v, index);
  return true;
}

bool BuiltinVariableTable::Write(CInstance& instance, int32_t id, int32_t index,
                                 const RValue& value) {
  if (id < 0 || id >= Count()) return false;
  const RBuiltinVariable& v = entries_[id];
  // Tested before the setter, so a setter attached to a read-only entry does not run from here.
  if (!v.Writable) return false;
  if (v.Setter != nullptr) return v.Setter(instance, index, value);
  // A getter without a setter hides the plain value, so a write to the store could not be read
  // back; it is refused instead.
  if (v.Getter != nullptr || v.PlainSlot < 0) return false;
  // A setter takes the field that matches the variable's kind.
  if (v.IsString)
    Plain(instance, v, index) = RValue::String(value.Str());
  else
    Plain(instance, v, index) = RValue(value.Real());
  return true;
}

namespace {

// Arguments belong to the runner's code state and not to the instance, so the instance only serves
// as the way to reach them.
CodeState& StateOf(CInstance& instance) { return instance.runner().Code(); }

// The argument number is a template parameter because an accessor is a bare function with no place
// to carry it. The index is ignored, so argument3 with any index is still argument 3.
template <int K>
bool GetArgumentK(CInstance& instance, int32_t, RValue& value) {
  value = StateOf(instance).Argument(K);
  return true;
}
template <int K>
bool SetArgumentK(CInstance& instance, int32_t, const RValue& value) {
  StateOf(instance).SetArgument(K, value);
  return true;
}
// Keeps the rule of plain arrays for the accessor pair below: an index outside the arguments means
// argument 0.
int32_t ArgumentSlot(int32_t index) { return index >= 0 && index < kMaxArguments ? index : 0; }
bool GetArgument(CInstance& instance, int32_t index, RValue& value) {
  value = StateOf(instance).Argument(ArgumentSlot(index));
  return true;
}
bool SetArgument(CInstance& instance, int32_t index, const RValue& value) {
  StateOf(instance).SetArgument(ArgumentSlot(index), value);
  return true;
}

bool GetInstanceCount(CInstance& instance, int32_t, RValue& value) {
  value = RValue(static_cast<double>(instance.runner().Instances().Instances().size()));
  return true;
}
// The index is a position in the current instance list, so the same index can give another id once
// the list changes. Positions outside the list give -4 and still count as a successful read.
bool GetInstanceIdAt(CInstance& instance, int32_t index, RValue& value) {
  const auto& list = instance.runner().Instances().Instances();
  value = RValue(index >= 0 && static_cast<size_t>(index) < list.size()
                     ? static_cast<double>(list[index]->id)
                     : -4.0);
  return true;
}
bool GetId(CInstance& instance, int32_t, RValue& value) {
  value = RValue(static_cast<double>(instance.id));
  return true;
}
bool GetObjectIndex(CInstance& instance, int32_t, RValue& value) {
  value = RValue(static_cast<double>(instance.object_index));
  return true;
}
bool GetVersion(CInstance&, int32_t, RValue& value) {
  value = RValue(800.0);
  return true;
}
// Asked from the system on each read, so a change of directory shows at once. It is empty when
// getcwd fails.
bool GetWorkingDirectory(CInstance&, int32_t, RValue& value) {
  char buffer[PATH_MAX];
  value = RValue::String(getcwd(buffer, sizeof buffer) != nullptr ? buffer : "");
  return true;
}
bool GetProgramDirectory(CInstance&, int32_t, RValue& value) {
  char buffer[PATH_MAX];
  // readlink does not end the text with a zero, so the string is built from the returned length.
  // On failure the path is empty, and so is the result.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  std::string path = n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
  size_t slash = path.find_last_of('/');
  // Drops the program's own name and the slash before it: "/opt/game/run" gives "/opt/game".
  value = RValue::String(slash == std::string::npos ? std::string() : path.substr(0, slash));
  return true;
}
bool GetCurrentTime(CInstance&, int32_t, RValue& value) {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // 5 s and 250000000 ns make 5250. The count is then cut to 32 bits, so it starts again from 0
  // after about 49.7 days. The monotonic clock ignores changes to the system time, which makes the
  // value fit for measuring spans but not for telling the time of day.
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  value = RValue(static_cast<double>(static_cast<uint32_t>(ms)));
  return true;
}
// Each read takes the clock anew, so a script that reads the minute and then the second can get
// them from either side of a minute's end.
template <int Field>
bool GetDatePart(CInstance&, int32_t, RValue& value) {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  int v = 0;
  switch (Field) {
    // The C library counts years from 1900 and months from 0.
    case 0: v = t.tm_year + 1900; break;
    case 1: v = t.tm_mon + 1; break;
    case 2: v = t.tm_mday; break;
    // tm_wday has Sunday as 0, so the game sees 1 for Sunday up to 7 for Saturday.
    case 3: v = t.tm_wday + 1; break;
    case 4: v = t.tm_hour; break;
    case 5: v = t.tm_min; break;
    default: v = t.tm_sec; break;
  }
  value = RValue(static_cast<double>(v));
  return true;
}

// Flags of the standard entries.
enum : uint8_t { kGlobal = 0, kInstance = 1, kWritable = 2, kString = 4 };

// One row of the list below. A null getter leaves the variable plain, holding its stored value
// until accessors are attached.
struct StandardVariable {
  const char* name;
  uint8_t flags;
  // 0 marks a scalar, which still takes one stored value.
  int32_t arraySize;
  // Not used for strings, which start empty.
  double initial;
  BuiltinGetter getter;
  BuiltinSetter setter;
};

// kGlobal is 0, so a row is global simply by lacking kInstance; or-ing kGlobal in is for the
// reader.
constexpr uint8_t GW = kGlobal | kWritable;
constexpr uint8_t GR = kGlobal;
constexpr uint8_t IW = kInstance | kWritable;
constexpr uint8_t IR = kInstance;

// The fixed order gives the ids.
const StandardVariable kStandard[] = {
    {"argument_relative", GR, 0, 0, nullptr, nullptr},
    {"argument", GW, 16, 0, GetArgument, SetArgument},
    {"argument0", GW, 0, 0, GetArgumentK<0>, SetArgumentK<0>},
    {"argument1", GW, 0, 0, GetArgumentK<1>, SetArgumentK<1>},
    {"argument2", GW, 0, 0, GetArgumentK<2>, SetArgumentK<2>},
    {"argument3", GW, 0, 0, GetArgumentK<3>, SetArgumentK<3>},
    {"argument4", GW, 0, 0, GetArgumentK<4>, SetArgumentK<4>},
    {"argument5", GW, 0, 0, GetArgumentK<5>, SetArgumentK<5>},
    {"argument6", GW, 0, 0, GetArgumentK<6>, SetArgumentK<6>},
    {"argument7", GW, 0, 0, GetArgumentK<7>, SetArgumentK<7>},
    {"argument8", GW, 0, 0, GetArgumentK<8>, SetArgumentK<8>},
    {"argument9", GW, 0, 0, GetArgumentK<9>, SetArgumentK<9>},
    {"argument10", GW, 0, 0, GetArgumentK<10>, SetArgumentK<10>},
    {"argument11", GW, 0, 0, GetArgumentK<11>, SetArgumentK<11>},
    {"argument12", GW, 0, 0, GetArgumentK<12>, SetArgumentK<12>},
    {"argument13", GW, 0, 0, GetArgumentK<13>, SetArgumentK<13>},
    {"argument14", GW, 0, 0, GetArgumentK<14>, SetArgumentK<14>},
    {"argument15", GW, 0, 0, GetArgumentK<15>, SetArgumentK<15>},
    {"room", GW, 0, 0, nullptr, nullptr},
    {"room_first", GR, 0, 0, nullptr, nullptr},
    {"room_last", GR, 0, 0, nullptr, nullptr},
    {"transition_kind", GW, 0, 0, nullptr, nullptr},
    {"transition_steps", GW, 0, 80, nullptr, nullptr},
    {"score", GW, 0, 0, nullptr, nullptr},
    {"lives", GW, 0, -1, nullptr, nullptr},
    {"health", GW, 0, 100, nullptr, nullptr},
    {"game_id", GR, 0, 0, nullptr, nullptr},
    {"working_directory", GR | kString, 0, 0, GetWorkingDirectory, nullptr},
    {"temp_directory", GR | kString, 0, 0, nullptr, nullptr},
    {"program_directory", GR | kString, 0, 0, GetProgramDirectory, nullptr},
    {"instance_count", GR, 0, 0, GetInstanceCount, nullptr},
    {"instance_id", GR, 0, 0, GetInstanceIdAt, nullptr},
    {"room_width", GR, 0, 640, nullptr, nullptr},
    {"room_height", GR, 0, 480, nullptr, nullptr},
    {"room_caption", GW | kString, 0, 0, nullptr, nullptr},
    {"room_speed", GW, 0, 30, nullptr, nullptr},
    {"room_persistent", GW, 0, 0, nullptr, nullptr},
    {"background_color", GW, 0, 12632256, nullptr, nullptr},
    {"background_showcolor", GW, 0, 1, nullptr, nullptr},
    {"background_visible", GW, 8, 0, nullptr, nullptr},
    {"background_foreground", GW, 8, 0, nullptr, nullptr},
    {"background_index", GW, 8, -1, nullptr, nullptr},
    {"background_x", GW, 8, 0, nullptr, nullptr},
    {"background_y", GW, 8, 0, nullptr, nullptr},
    {"background_width", GR, 8, 0, nullptr, nullptr},
    {"background_height", GR, 8, 0, nullptr, nullptr},
    {"background_htiled", GW, 8, 0, nullptr, nullptr},
    {"background_vtiled", GW, 8, 0, nullptr, nullptr},
    {"background_xscale", GW, 8, 1, nullptr, nullptr},
    {"background_yscale", GW, 8, 1, nullptr, nullptr},
    {"background_hspeed", GW, 8, 0, nullptr, nullptr},
    {"background_vspeed", GW, 8, 0, nullptr, nullptr},
    {"background_blend", GW, 8, 16777215, nullptr, nullptr},
    {"background_alpha", GW, 8, 1, nullptr, nullptr},
    {"view_enabled", GW, 0, 0, nullptr, nullptr},
    {"view_current", GR, 0, 0, nullptr, nullptr},
    {"view_visible", GW, 8, 0, nullptr, nullptr},
    {"view_xview", GW, 8, 0, nullptr, nullptr},
    {"view_yview", GW, 8, 0, nullptr, nullptr},
    {"view_wview", GW, 8, 640, nullptr, nullptr},
    {"view_hview", GW, 8, 480, nullptr, nullptr},
    {"view_xport", GW, 8, 0, nullptr, nullptr},
    {"view_yport", GW, 8, 0, nullptr, nullptr},
    {"view_wport", GW, 8, 640, nullptr, nullptr},
    {"view_hport", GW, 8, 480, nullptr, nullptr},
    {"view_angle", GW, 8, 0, nullptr, nullptr},
    {"view_hborder", GW, 8, 32, nullptr, nullptr},
    {"view_vborder", GW, 8, 32, nullptr, nullptr},
    {"view_hspeed", GW, 8, -1, nullptr, nullptr},
    {"view_vspeed", GW, 8, -1, nullptr, nullptr},
    {"view_object", GW, 8, -1, nullptr, nullptr},
    {"mouse_x", GR, 0, 0, nullptr, nullptr},
    {"mouse_y", GR, 0, 0, nullptr, nullptr},
    {"mouse_button", GW, 0, 0, nullptr, nullptr},
    {"mouse_lastbutton", GW, 0, 0, nullptr, nullptr},
    {"keyboard_key", GW, 0, 0, nullptr, nullptr},
    {"keyboard_lastkey", GW, 0, 0, nullptr, nullptr},
    {"keyboard_lastchar", GW, 0, 0, nullptr, nullptr},
    {"keyboard_string", GW | kString, 0, 0, nullptr, nullptr},
    {"cursor_sprite", GW, 0, -1, nullptr, nullptr},
    {"show_score", GW, 0, 1, nullptr, nullptr},
    {"show_lives", GW, 0, 0, nullptr, nullptr},
    {"show_health", GW, 0, 0, nullptr, nullptr},
    {"caption_score", GW | kString, 0, 0, nullptr, nullptr},
    {"caption_lives", GW | kString, 0, 0, nullptr, nullptr},
    {"caption_health", GW | kString, 0, 0, nullptr, nullptr},
    {"fps", GR, 0, 0, nullptr, nullptr},
    {"current_time", GR, 0, 0, GetCurrentTime, nullptr},
    {"current_year", GR, 0, 0, GetDatePart<0>, nullptr},
    {"current_month", GR, 0, 0, GetDatePart<1>, nullptr},
    {"current_day", GR, 0, 0, GetDatePart<2>, nullptr},
    {"current_weekday", GR, 0, 0, GetDatePart<3>, nullptr},
    {"current_hour", GR, 0, 0, GetDatePart<4>, nullptr},
    {"current_minute", GR, 0, 0, GetDatePart<5>, nullptr},
    {"current_second", GR, 0, 0, GetDatePart<6>, nullptr},
    {"event_type", GR, 0, 0, nullptr, nullptr},
    {"event_number", GR, 0, 0, nullptr, nullptr},
    {"event_object", GR, 0, 0, nullptr, nullptr},
    {"event_action", GR, 0, 0, nullptr, nullptr},
    {"secure_mode", GR, 0, 0, nullptr, nullptr},
    {"debug_mode", GR, 0, 0, nullptr, nullptr},
    {"error_occurred", GW, 0, 0, nullptr, nullptr},
    {"error_last", GW | kString, 0, 0, nullptr, nullptr},
    {"vorlan_version", GR, 0, 0, GetVersion, nullptr},
    {"x", IW, 0, 0, nullptr, nullptr},
    {"y", IW, 0, 0, nullptr, nullptr},
    {"xprevious", IW, 0, 0, nullptr, nullptr},
    {"yprevious", IW, 0, 0, nullptr, nullptr},
    {"xstart", IW, 0, 0, nullptr, nullptr},
    {"ystart", IW, 0, 0, nullptr, nullptr},
    {"hspeed", IW, 0, 0, nullptr, nullptr},
    {"vspeed", IW, 0, 0, nullptr, nullptr},
    {"direction", IW, 0, 0, nullptr, nullptr},
    {"speed", IW, 0, 0, nullptr, nullptr},
    {"friction", IW, 0, 0, nullptr, nullptr},
    {"gravity", IW, 0, 0, nullptr, nullptr},
    {"gravity_direction", IW, 0, 270, nullptr, nullptr},
    {"object_index", IR, 0, 0, GetObjectIndex, nullptr},
    {"id", IR, 0, 0, GetId, nullptr},
    {"alarm", IW, 12, -1, nullptr, nullptr},
    {"solid", IW, 0, 0, nullptr, nullptr},
    {"visible", IW, 0, 1, nullptr, nullptr},
    {"persistent", IW, 0, 0, nullptr, nullptr},
    {"depth", IW, 0, 0, nullptr, nullptr},
    {"bbox_left", IR, 0, 0, nullptr, nullptr},
    {"bbox_right", IR, 0, 0, nullptr, nullptr},
    {"bbox_top", IR, 0, 0, nullptr, nullptr},
    {"bbox_bottom", IR, 0, 0, nullptr, nullptr},
    {"sprite_index", IW, 0, -1, nullptr, nullptr},
    {"image_index", IW, 0, 0, nullptr, nullptr},
    {"image_single", IW, 0, -1, nullptr, nullptr},
    {"image_number", IR, 0, 0, nullptr, nullptr},
    {"sprite_width", IR, 0, 0, nullptr, nullptr},
    {"sprite_height", IR, 0, 0, nullptr, nullptr},
    {"sprite_xoffset", IR, 0, 0, nullptr, nullptr},
    {"sprite_yoffset", IR, 0, 0, nullptr, nullptr},
    {"image_xscale", IW, 0, 1, nullptr, nullptr},
    {"image_yscale", IW, 0, 1, nullptr, nullptr},
    {"image_angle", IW, 0, 0, nullptr, nullptr},
    {"image_alpha", IW, 0, 1, nullptr, nullptr},
    {"image_blend", IW, 0, 16777215, nullptr, nullptr},
    {"image_speed", IW, 0, 1, nullptr, nullptr},
    {"mask_index", IW, 0, -1, nullptr, nullptr},
    {"path_index", IR, 0, -1, nullptr, nullptr},
    {"path_position", IW, 0, 0, nullptr, nullptr},
    {"path_positionprevious", IW, 0, 0, nullptr, nullptr},
    {"path_speed", IW, 0, 0, nullptr, nullptr},
    {"path_scale", IW, 0, 1, nullptr, nullptr},
    {"path_orientation", IW, 0, 0, nullptr, nullptr},
    {"path_endaction", IW, 0, 0, nullptr, nullptr},
    {"timeline_index", IW, 0, -1, nullptr, nullptr},
    {"timeline_position", IW, 0, 0, nullptr, nullptr},
    {"timeline_speed", IW, 0, 1, nullptr, nullptr},
    {"timeline_running", IW, 0, 0, nullptr, nullptr},
    {"timeline_loop", IW, 0, 0, nullptr, nullptr},
};

}  // namespace

// Adds the rows in order. Ids match row positions only when the table is empty beforehand, so this
// has to run before any other registration if that match is wanted.
void RegisterStandardVariables(BuiltinVariableTable& table) {
  for (const StandardVariable& s : kStandard) {
    const bool perInstance = (s.flags & kInstance) != 0;
    const bool writable = (s.flags & kWritable) != 0;
    const bool isString = (s.flags & kString) != 0;
    RValue initial = isString ? RValue::String("") : RValue(s.initial);
    // Storage is reserved even for rows with accessors: "argument" takes 16 values that its getter
    // then bypasses.
    int32_t id = table.RegisterPlain(s.name, perInstance, writable, isString, s.arraySize, initial);
    // A setter is attached only along with a getter, so a row that had a setter alone would stay
    // plain. If the table was full, id is -1 and SetAccessors ignores it.
    if (s.getter != nullptr) table.SetAccessors(id, s.getter, s.setter);
  }
}

// Turns a run-time argument number into the matching template function, or null outside the range.
// The array is sized by kMaxArguments but lists 16 functions, so raising that limit needs more
// rows here; the extra places would otherwise be null.
BuiltinGetter StandardArgumentGetter(int32_t k) {
  static constexpr BuiltinGetter kGetters[kMaxArguments] = {
      GetArgumentK<0>,  GetArgumentK<1>,  GetArgumentK<2>,  GetArgumentK<3>,
      GetArgumentK<4>,  GetArgumentK<5>,  GetArgumentK<6>,  GetArgumentK<7>,
      GetArgumentK<8>,  GetArgumentK<9>,  GetArgumentK<10>, GetArgumentK<11>,
      GetArgumentK<12>, GetArgumentK<13>, GetArgumentK<14>, GetArgumentK<15>};
  return k >= 0 && k < kMaxArguments ? kGetters[k] : nullptr;
}

}  // namespace vorlan
