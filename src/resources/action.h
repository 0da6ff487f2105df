#pragma once
// Drag-and-drop actions and the action lists (events, time-line moments)
// that hold them: data and records. Compiling them lives in
// action_compile.h; running them belongs to the runtime.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "code/value.h"
#include "gamedata/stream.h"

namespace vorlan {

class CCode;

inline constexpr int32_t kActionRecordVersion = 440;
inline constexpr int32_t kEventRecordVersion = 400;
inline constexpr int32_t kMaxActionArguments = 8;

namespace action_kind {
inline constexpr int32_t kNormal = 0;
inline constexpr int32_t kBeginBlock = 1;
inline constexpr int32_t kEndBlock = 2;
inline constexpr int32_t kElse = 3;
inline constexpr int32_t kExit = 4;
inline constexpr int32_t kRepeat = 5;
inline constexpr int32_t kVariable = 6;
inline constexpr int32_t kCode = 7;
}  // namespace action_kind

namespace execute_kind {
inline constexpr int32_t kNothing = 0;
inline constexpr int32_t kFunction = 1;
inline constexpr int32_t kCode = 2;
}  // namespace execute_kind

namespace argument_kind {
inline constexpr int32_t kConstant = -1;  // compiled to a stored value
inline constexpr int32_t kExpression = 0;
inline constexpr int32_t kString = 1;
inline constexpr int32_t kStringOrExpression = 2;
inline constexpr int32_t kFontString = 15;
}  // namespace argument_kind

class CAction {
 public:
  CAction();
  ~CAction();
  CAction(const CAction&) = delete;
  CAction& operator=(const CAction&) = delete;

  int32_t LibraryId = 0;
  int32_t ActionId = 0;
  int32_t Kind = action_kind::kNormal;
  bool MayBeRelative = false;
  bool IsQuestion = false;
  bool UsesAppliesTo = false;
  int32_t ExecuteKind = execute_kind::kNothing;
  // As stored; resolved into FunctionIndex once the functions are known.
  std::string FunctionName;
  int32_t FunctionIndex = -1;
  std::string CodeText;
  std::unique_ptr<CCode> Code;
  int32_t ArgumentCount = 0;
  std::array<int32_t, kMaxActionArguments> ArgumentKinds{};
  int32_t AppliesTo = -1;
  bool Relative = false;
  std::array<std::string, kMaxActionArguments> ArgumentTexts;
  std::array<RValue, kMaxActionArguments> ArgumentValues;
  std::array<std::unique_ptr<CCode>, kMaxActionArguments> ArgumentCodes;
  bool Not = false;
  // How many argument kinds and texts the record holds (at most 8 each);
  // kept so that a record is written back as it was read.
  int32_t StoredKindCount = 0;
  int32_t StoredTextCount = 0;
};

// An ordered list of actions: an object's event or a time-line moment.
struct CEvent {
  std::vector<std::unique_ptr<CAction>> Actions;
  int32_t ActionCount() const { return static_cast<int32_t>(Actions.size()); }
};

// Reads an action record into a fresh action. False for a record that
// cannot be genuine: a version other than 440, or an argument count,
// kind count or text count outside 0..8.
bool ReadAction(CStream& s, CAction& action);
void WriteAction(CStream& s, const CAction& action);

// Reads an event record and appends its actions to `event`. False for a
// version other than 400, an action count larger than the data could hold,
// or an action that fails.
bool ReadEvent(CStream& s, CEvent& event);
void WriteEvent(CStream& s, const CEvent& event);

// Appends a code action running `code` (what object_event_add and
// timeline_moment_add create).
CAction& AddCodeAction(CEvent& event, const std::string& code);

}  // namespace vorlan
