/*
 * Converts actions and their lists to and from binary records, and builds code actions on request.
 * An event record is a version, a count and that many action records, so the event functions rely
 * on the action ones. The writers mirror the readers field for field: a change of order on one
 * side needs the same change on the other.
 */
#include "resources/action.h"

#include "code/code.h"

namespace vorlan {

namespace {

// The smallest action record: sixteen 4-byte fields, strings empty and no
// argument kinds or texts.
constexpr size_t kMinActionRecordSize = 16 * 4;

// The counts index arrays of kMaxActionArguments elements, so this test keeps the read loops
// inside them.
bool InArgumentRange(int32_t n) { return n >= 0 && n <= kMaxActionArguments; }

}  // namespace

// Defined here because the header only forward-declares CCode, and destroying its unique_ptr
// members needs the complete type.
CAction::CAction() = default;
CAction::~CAction() = default;

bool ReadAction(CStream& s, CAction& a) {
  for (auto& text : a.ArgumentTexts) text.clear();
  a.FunctionIndex = -1;
  if (s.ReadInteger() != kActionRecordVersion) return false;
  a.LibraryId = s.ReadInteger();
  a.ActionId = s.ReadInteger();
  a.Kind = s.ReadInteger();
  a.MayBeRelative = s.ReadBoolean();
  a.IsQuestion = s.ReadBoolean();
  a.UsesAppliesTo = s.ReadBoolean();
  a.ExecuteKind = s.ReadInteger();
  a.FunctionName = s.ReadString();
  a.CodeText = s.ReadString();
  a.ArgumentCount = s.ReadInteger();
  if (!InArgumentRange(a.ArgumentCount)) return false;
  int32_t kinds = s.ReadInteger();
  if (!InArgumentRange(kinds)) return false;
  // Kept apart from ArgumentCount, as the two may differ; WriteAction loops over the stored count.
  a.StoredKindCount = kinds;
  for (int32_t i = 0; i < kinds; ++i) a.ArgumentKinds[i] = s.ReadInteger();
  a.AppliesTo = s.ReadInteger();
  a.Relative = s.ReadBoolean();
  int32_t texts = s.ReadInteger();
  if (!InArgumentRange(texts)) return false;
  a.StoredTextCount = texts;
  for (int32_t i = 0; i < texts; ++i) a.ArgumentTexts[i] = s.ReadString();
  a.Not = s.ReadBoolean();
  return true;
}

// CompileAction empties the texts and rewrites the kinds, so an action must be written before it
// is compiled to keep its source.
void WriteAction(CStream& s, const CAction& a) {
  s.WriteInteger(kActionRecordVersion);
  s.WriteInteger(a.LibraryId);
  s.WriteInteger(a.ActionId);
  s.WriteInteger(a.Kind);
  s.WriteBoolean(a.MayBeRelative);
  s.WriteBoolean(a.IsQuestion);
  s.WriteBoolean(a.UsesAppliesTo);
  s.WriteInteger(a.ExecuteKind);
  s.WriteString(a.FunctionName);
  s.WriteString(a.CodeText);
  s.WriteInteger(a.ArgumentCount);
  s.WriteInteger(a.StoredKindCount);
  for (int32_t i = 0; i < a.StoredKindCount; ++i) s.WriteInteger(a.ArgumentKinds[i]);
  s.WriteInteger(a.AppliesTo);
  s.WriteBoolean(a.Relative);
  s.WriteInteger(a.StoredTextCount);
  for (int32_t i = 0; i < a.StoredTextCount; ++i) s.WriteString(a.ArgumentTexts[i]);
  s.WriteBoolean(a.Not);
}

bool ReadEvent(CStream& s, CEvent& event) {
  if (s.ReadInteger() != kEventRecordVersion) return false;
  int32_t n = s.ReadInteger();
  // Dividing avoids overflow and bounds the loop by the data: with 640 bytes left, at most 10
  // actions are accepted.
  if (n < 0 || static_cast<size_t>(n) > s.Remaining() / kMinActionRecordSize) return false;
  for (int32_t i = 0; i < n; ++i) {
    auto action = std::make_unique<CAction>();
    if (!ReadAction(s, *action)) return false;
    event.Actions.push_back(std::move(action));
  }
  return true;
}

void WriteEvent(CStream& s, const CEvent& event) {
  s.WriteInteger(kEventRecordVersion);
  s.WriteInteger(event.ActionCount());
  for (const auto& action : event.Actions) WriteAction(s, *action);
}

CAction& AddCodeAction(CEvent& event, const std::string& code) {
  auto action = std::make_unique<CAction>();
  action->Kind = action_kind::kCode;
  action->ExecuteKind = execute_kind::kCode;
  action->ArgumentCount = 0;
  // CompileAction takes the code of a kCode action from the first text, so the new action still
  // has to be compiled.
  action->ArgumentTexts[0] = code;
  action->StoredTextCount = 1;
  event.Actions.push_back(std::move(action));
  // The reference survives later growth of the list, since the vector moves only the owning
  // pointers.
  return *event.Actions.back();
}

}  // namespace vorlan
