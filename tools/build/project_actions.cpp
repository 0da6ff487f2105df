/*
 * Converts the actions of an event to JSON and back, writing mostly the fields that differ from a
 * default. Both directions start from the same Defaults and DefaultExecuteKind, so a changed
 * default alters the meaning of projects already written. An action with a "code" key keeps its
 * code in a text file, which becomes its first argument text; other actions keep all their
 * arguments in the manifest. Arguments go last in both directions, because their form depends on
 * whether there is a code file.
 */
#include "build/project_actions.h"

#include <array>

namespace vorlan::builder {

namespace {

// The position of a name here and in the next list is the number stored in the action, so the
// order must not change.
const char* const kActionKinds[] = {"normal", "begin_block", "end_block", "else", "exit", "repeat", "variable", "code"};
const char* const kExecuteKinds[] = {"none", "function", "code"};

// Ties a number to its name, so that argument kinds, unlike the lists above, need not follow the
// order of the table.
struct ArgumentKindName {
  int32_t Kind;
  const char* Name;
};
const ArgumentKindName kArgumentKinds[] = {
    {argument_kind::kExpression, "expression"},
    {argument_kind::kString, "string"},
    {argument_kind::kStringOrExpression, "string_or_expression"},
    {argument_kind::kFontString, "font_string"},
};

// What an action is before its JSON fields apply: a code action (one
// string argument holding the code) or any other action (no arguments).
void Defaults(CAction& a, bool code_form) {
  a.LibraryId = 1;
  a.ActionId = code_form ? 603 : 0;
  a.Kind = code_form ? action_kind::kCode : action_kind::kNormal;
  a.UsesAppliesTo = code_form;
  a.ExecuteKind = code_form ? execute_kind::kCode : execute_kind::kNothing;
  // -1 is what "self" means in "applies_to"; the writer leaves the field out for it.
  a.AppliesTo = -1;
  a.ArgumentCount = code_form ? 1 : 0;
  // A plain code action thus has one argument with one kind and one text stored; other actions
  // start with 0 for all three counts.
  a.StoredKindCount = a.StoredTextCount = a.ArgumentCount;
  if (code_form) a.ArgumentKinds[0] = argument_kind::kString;
}

// The execute kind an action gets when the JSON does not say: variable
// actions run code, actions that name a function call it.
int32_t DefaultExecuteKind(const CAction& a, bool code_form) {
  // Depends on the kind and the function name, so both must be set before the call. A variable
  // action gives "code" even when it names a function.
  if (code_form || a.Kind == action_kind::kVariable) return execute_kind::kCode;
  return a.FunctionName.empty() ? execute_kind::kNothing : execute_kind::kFunction;
}

// A known name gives its position and an unknown one is an error. A number is taken as it is,
// without a range check, so that values without a name survive.
int32_t NamedNumber(const Json& value, const char* const* names, size_t count, const std::string& path,
                    const char* expected) {
  if (value.is_string()) {
    for (size_t i = 0; i < count; ++i)
      if (value.get<std::string>() == names[i]) return static_cast<int32_t>(i);
    ManifestError(path, std::string("expected ") + expected + " or a number");
  }
  return AsInt32(value, path);
}

// The counterpart of NamedNumber: with the action kinds, 7 becomes "code", while 12 or -1 stays a
// number.
Json NumberOrName(int32_t value, const char* const* names, size_t count) {
  if (value >= 0 && static_cast<size_t>(value) < count) return names[value];
  return value;
}

int32_t ArgumentKind(const Json& value, const std::string& path) {
  if (value.is_string()) {
    for (const auto& k : kArgumentKinds)
      if (value.get<std::string>() == k.Name) return k.Kind;
    ManifestError(path, "expected \"expression\", \"string\", \"string_or_expression\", \"font_string\" or a number");
  }
  return AsInt32(value, path);
}

Json ArgumentKindJson(int32_t kind) {
  // A kind missing from the table is written as its number, which ArgumentKind accepts.
  for (const auto& k : kArgumentKinds)
    if (k.Kind == kind) return k.Name;
  return kind;
}

// Both 0 and max are allowed. For the stored counts max is the number of slots, so neither can
// exceed it.
int32_t CountField(const Json& value, const std::string& path, int32_t max) {
  int32_t n = AsInt32(value, path);
  if (n < 0 || n > max) ManifestError(path, "expected a number from 0 to " + std::to_string(max));
  return n;
}

// Must run after the code file is loaded, as it keeps the first text of a code action. Without
// "arguments" the defaults stand, and the four count fields are refused because they would
// describe nothing.
void ReadArguments(ResourceFileReader& r, const Json& action, const std::string& at, CAction& a, bool code_form) {
  const Json* args = Member(action, "arguments");
  for (const char* key : {"argument_count", "slots", "kinds_stored", "texts_stored"})
    if (!args && Member(action, key)) ManifestError(FieldPath(at, key), "needs \"arguments\" beside it");
  if (!args) return;
  std::string path = FieldPath(at, "arguments");
  const Json& list = ExpectArray(*args, path);
  // Checked before any slot is touched: the loops below index the action's arrays by position in
  // this list.
  if (list.size() > kMaxActionArguments) ManifestError(path, "an action has at most 8 arguments");
  int32_t given = static_cast<int32_t>(list.size());
  // Slots are the places stored in the game data, which may outnumber the arguments listed. Two
  // arguments with "slots": 8 give 8 stored kinds and texts, the last six being 0 and empty.
  int32_t slots = given;
  if (const Json* v = Member(action, "slots")) {
    slots = CountField(*v, FieldPath(at, "slots"), kMaxActionArguments);
    if (slots < given) ManifestError(FieldPath(at, "slots"), "fewer slots than arguments");
  }
  // Wipes the defaults, so an argument without "kind" gets 0, even the first one of a code action,
  // whose default was the string kind. The text of that one is spared, because it already holds
  // the contents of the code file.
  for (int32_t i = 0; i < kMaxActionArguments; ++i) {
    a.ArgumentKinds[i] = 0;
    if (!(code_form && i == 0)) a.ArgumentTexts[i].clear();
  }
  for (int32_t i = 0; i < given; ++i) {
    std::string item = ElementPath(path, static_cast<size_t>(i));
    const Json& arg = list[static_cast<size_t>(i)];
    ExpectObject(arg, item);
    ExpectKnownKeys(arg, {"kind", "text"}, item);
    if (const Json* k = Member(arg, "kind")) a.ArgumentKinds[i] = ArgumentKind(*k, FieldPath(item, "kind"));
    if (const Json* t = Member(arg, "text")) {
      if (code_form && i == 0) ManifestError(FieldPath(item, "text"), "the text of a code action is its code file");
      a.ArgumentTexts[i] = r.GameString(*t, FieldPath(item, "text"));
    }
  }
  // The list length is the argument count unless "argument_count" says otherwise; the two may
  // differ in the game data.
  a.ArgumentCount = given;
  if (const Json* v = Member(action, "argument_count"))
    a.ArgumentCount = CountField(*v, FieldPath(at, "argument_count"), kMaxActionArguments);
  a.StoredKindCount = a.StoredTextCount = slots;
  if (const Json* v = Member(action, "kinds_stored")) a.StoredKindCount = CountField(*v, FieldPath(at, "kinds_stored"), slots);
  if (const Json* v = Member(action, "texts_stored")) a.StoredTextCount = CountField(*v, FieldPath(at, "texts_stored"), slots);
  // With no text stored, the code read from the file would have no place in the game data.
  if (code_form && a.StoredTextCount < 1)
    ManifestError(path, "a code action keeps its code in the first argument; it needs at least one");
}

// Sets the defaults first and lets each field present replace its own value. Unknown keys are
// refused, so a misspelt field cannot silently keep its default.
void ReadAction(ResourceFileReader& r, const Json& value, const std::string& at, CAction& a) {
  ExpectObject(value, at);
  ExpectKnownKeys(value,
                  {"code", "library", "action", "kind", "execute", "function", "code_text", "question",
                   "may_be_relative", "uses_applies_to", "applies_to", "relative", "not", "arguments",
                   "argument_count", "slots", "kinds_stored", "texts_stored"},
                  at);
  const Json* code = Member(value, "code");
  const bool code_form = code != nullptr;
  Defaults(a, code_form);
  // The code goes in before ReadArguments, which leaves this text alone.
  if (code_form) a.ArgumentTexts[0] = r.TextFile(*code, FieldPath(at, "code"));
  if (const Json* v = Member(value, "library")) a.LibraryId = AsInt32(*v, FieldPath(at, "library"));
  if (const Json* v = Member(value, "action")) a.ActionId = AsInt32(*v, FieldPath(at, "action"));
  if (const Json* v = Member(value, "kind"))
    a.Kind = NamedNumber(*v, kActionKinds, std::size(kActionKinds), FieldPath(at, "kind"),
                         "\"normal\", \"begin_block\", \"end_block\", \"else\", \"exit\", \"repeat\", \"variable\", "
                         "\"code\"");
  if (const Json* v = Member(value, "function")) a.FunctionName = r.GameString(*v, FieldPath(at, "function"));
  // Placed after "kind" and "function", on which the default depends, and before "execute", which
  // overrides it. An action with just a function name therefore becomes a function call.
  a.ExecuteKind = DefaultExecuteKind(a, code_form);
  if (const Json* v = Member(value, "execute"))
    a.ExecuteKind = NamedNumber(*v, kExecuteKinds, std::size(kExecuteKinds), FieldPath(at, "execute"),
                                "\"none\", \"function\", \"code\"");
  if (const Json* v = Member(value, "code_text")) a.CodeText = r.GameString(*v, FieldPath(at, "code_text"));
  if (const Json* v = Member(value, "question")) a.IsQuestion = AsBool(*v, FieldPath(at, "question"));
  if (const Json* v = Member(value, "may_be_relative")) a.MayBeRelative = AsBool(*v, FieldPath(at, "may_be_relative"));
  if (const Json* v = Member(value, "uses_applies_to")) a.UsesAppliesTo = AsBool(*v, FieldPath(at, "uses_applies_to"));
  if (const Json* v = Member(value, "applies_to")) {
    std::string path = FieldPath(at, "applies_to");
    // The two words are matched before the object table is consulted and give -1 and -2; other
    // strings and numbers go to Reference, and null is refused here.
    if (v->is_string() && v->get<std::string>() == "self")
      a.AppliesTo = -1;
    else if (v->is_string() && v->get<std::string>() == "other")
      a.AppliesTo = -2;
    else if (v->is_null())
      r.Fail(path, "expected \"self\", \"other\", an object name or a number");
    else
      a.AppliesTo = r.Reference(r.Game().Objects, "object", *v, path);
  }
  if (const Json* v = Member(value, "relative")) a.Relative = AsBool(*v, FieldPath(at, "relative"));
  if (const Json* v = Member(value, "not")) a.Not = AsBool(*v, FieldPath(at, "not"));
  ReadArguments(r, value, at, a, code_form);
}

// Whether the arguments are what the form gives without an "arguments"
// field.
bool DefaultArguments(const CAction& a, bool code_form) {
  // A fresh action with the same defaults serves as the pattern to compare with.
  CAction d;
  Defaults(d, code_form);
  if (a.ArgumentCount != d.ArgumentCount || a.StoredKindCount != d.StoredKindCount ||
      a.StoredTextCount != d.StoredTextCount)
    return false;
  // Only stored slots count; what lies beyond the stored counts is not compared.
  for (int32_t i = 0; i < a.StoredKindCount; ++i)
    if (a.ArgumentKinds[i] != d.ArgumentKinds[i]) return false;
  // The first text of a code action is skipped: it lives in the code file and does not force an
  // "arguments" field.
  for (int32_t i = code_form ? 1 : 0; i < a.StoredTextCount; ++i)
    if (!a.ArgumentTexts[i].empty()) return false;
  return true;
}

// Writes a list from which ReadArguments restores the same three counts and the same stored kinds
// and texts. Nothing is written when the defaults already give them.
void WriteArguments(const CAction& a, bool code_form, Json& out) {
  if (DefaultArguments(a, code_form)) return;
  // The two stored counts can differ, so the list covers the larger one. The helpers below give 0
  // or an empty text for a slot that one side does not store.
  int32_t slots = std::max(a.StoredKindCount, a.StoredTextCount);
  auto kind = [&](int32_t i) { return i < a.StoredKindCount ? a.ArgumentKinds[i] : 0; };
  auto text = [&](int32_t i) { return i < a.StoredTextCount ? a.ArgumentTexts[i] : std::string(); };
  // Editors store every slot; the unused ones at the end are left out and
  // counted by "slots".
  int32_t given = slots;
  // Trimming is done only when both counts agree; otherwise every slot is listed.
  if (a.StoredKindCount == a.StoredTextCount) {
    // An action with 2 arguments and 8 stored slots, the last six empty, is cut to 2 entries plus
    // "slots": 8. Slots that the argument count covers are kept even when empty, and a code action
    // keeps its first.
    int32_t keep = std::max(a.ArgumentCount, code_form ? 1 : 0);
    while (given > keep && kind(given - 1) == 0 && text(given - 1).empty()) --given;
  }
  Json list = Json::array();
  for (int32_t i = 0; i < given; ++i) {
    Json arg{{"kind", ArgumentKindJson(kind(i))}};
    // The reader rejects a text here for a code action, since the code file supplies it.
    if (!(code_form && i == 0)) arg["text"] = Cp1252ToUtf8(text(i));
    list.push_back(arg);
  }
  out["arguments"] = list;
  // Each count appears only where the reader would assume something else: the list length for the
  // first two, the slots for the stored ones. With 8 kinds and 3 texts, only "texts_stored": 3 is
  // needed to tell them apart.
  if (a.ArgumentCount != given) out["argument_count"] = a.ArgumentCount;
  if (slots != given) out["slots"] = slots;
  if (a.StoredKindCount != slots) out["kinds_stored"] = a.StoredKindCount;
  if (a.StoredTextCount != slots) out["texts_stored"] = a.StoredTextCount;
}

// An empty code_file selects the form without code, and with it the defaults to compare against.
// The reader makes the same choice from the "code" key.
Json WriteAction(ResourceFileWriter& w, const CAction& a, const std::string& code_file) {
  const bool code_form = !code_file.empty();
  CAction d;
  Defaults(d, code_form);
  Json out = Json::object();
  if (code_form) out["code"] = code_file;
  PutUnlessDefault(out, "library", a.LibraryId, d.LibraryId);
  PutUnlessDefault(out, "action", a.ActionId, d.ActionId);
  if (a.Kind != d.Kind) out["kind"] = NumberOrName(a.Kind, kActionKinds, std::size(kActionKinds));
  if (!a.FunctionName.empty()) out["function"] = Cp1252ToUtf8(a.FunctionName);
  // Compared with what the reader would derive from the kind and function name written above, not
  // with the fixed default.
  if (a.ExecuteKind != DefaultExecuteKind(a, code_form))
    out["execute"] = NumberOrName(a.ExecuteKind, kExecuteKinds, std::size(kExecuteKinds));
  if (!a.CodeText.empty()) out["code_text"] = Cp1252ToUtf8(a.CodeText);
  PutUnlessDefault(out, "question", a.IsQuestion, d.IsQuestion);
  PutUnlessDefault(out, "may_be_relative", a.MayBeRelative, d.MayBeRelative);
  PutUnlessDefault(out, "uses_applies_to", a.UsesAppliesTo, d.UsesAppliesTo);
  // -2 has its own word and -1 is left out as the default; other values are written as a reference
  // into the object table.
  if (a.AppliesTo == -2)
    out["applies_to"] = "other";
  else if (a.AppliesTo != -1)
    out["applies_to"] = ResourceFileWriter::Reference(w.Game().Objects, a.AppliesTo);
  PutUnlessDefault(out, "relative", a.Relative, d.Relative);
  PutUnlessDefault(out, "not", a.Not, d.Not);
  WriteArguments(a, code_form, out);
  return out;
}

}  // namespace

void ReadActionList(ResourceFileReader& reader, const Json& list, const std::string& path, CEvent& event) {
  ExpectArray(list, path);
  for (size_t i = 0; i < list.size(); ++i) {
    auto action = std::make_unique<CAction>();
    // The action is appended only after it has been read whole. Array order becomes the order of
    // the actions in the event.
    ReadAction(reader, list[i], ElementPath(path, i), *action);
    event.Actions.push_back(std::move(action));
  }
}

Json WriteActionList(ResourceFileWriter& writer, const CEvent& event, const std::string& code_folder,
                     const std::string& stem, FileNameAllocator& names) {
  Json list = Json::array();
  for (const auto& action : event.Actions) {
    std::string code_file;
    // A code action without a stored text has nothing to put in a file. It takes the other form,
    // where "kind": "code" is written out because the default there is "normal".
    if (action->Kind == action_kind::kCode && action->StoredTextCount >= 1) {
      // The stem is the same for all actions of the list, so the allocator has to keep their files
      // apart. It belongs to the caller, and passing the same one for several events in a folder
      // keeps those names distinct too.
      code_file = code_folder + "/" + names.Allocate(stem, "action", ".txt");
      writer.WriteText(code_file, action->ArgumentTexts[0]);
    }
    list.push_back(WriteAction(writer, *action, code_file));
  }
  return list;
}

}  // namespace vorlan::builder
