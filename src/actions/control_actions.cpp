// Questions about places, instances, the player and values, and the
// actions that run scripts.
#include <cmath>
#include <string>

#include "actions/action_support.h"
#include "code/code_state.h"
#include "code/random_generator.h"

namespace vorlan::actions {

namespace {

// Objects 0: only solid instances count; otherwise all instances.
bool PlaceEmpty(CInstance& self, CInstance& other, const RValue* args) {
  const RValue x = RelX(self, args[0]);
  const RValue y = RelY(self, args[1]);
  return Library(self).Value(self, other, Int(args[2]) == 0 ? "place_free" : "place_empty", {x, y}).Truth();
}

VORLAN_ACTION(A_if_empty) {
  CActionLibrary& library = Library(self);
  // Asked before PlaceEmpty, whose false cannot be told from a missing function. Returning here
  // leaves result as it was.
  if (!library.Available({Int(args[2]) == 0 ? "place_free" : "place_empty"})) return;
  Answer(result, PlaceEmpty(self, other, args));
}

VORLAN_ACTION(A_if_collision) {
  CActionLibrary& library = Library(self);
  // Needed because of the negation below: the real 0 of a missing function would otherwise turn
  // into an answer of 1.
  if (!library.Available({Int(args[2]) == 0 ? "place_free" : "place_empty"})) return;
  Answer(result, !PlaceEmpty(self, other, args));
}

VORLAN_ACTION(A_if) { Answer(result, args[0].Truth()); }

VORLAN_ACTION(A_if_number) {
  RValue count;
  // A failed call must not reach Compare, where its count of 0 would make a question such as
  // "equal to 0" come out true.
  if (!Library(self).Call(self, other, "instance_number", {args[0]}, &count)) return;
  Answer(result, Compare(count.Real(), args[1].Real(), Int(args[2])));
}

VORLAN_ACTION(A_if_object) {
  // The action has the object first, place_meeting has it last. A missing function answers 0,
  // since Value then gives real 0.
  Answer(result, Library(self)
                     .Value(self, other, "place_meeting", {RelX(self, args[1]), RelY(self, args[2]), args[0]})
                     .Truth());
}

VORLAN_ACTION(A_if_question) {
  RValue answer;
  const bool shown = Library(self).Call(self, other, "show_question", {args[0]}, &answer);
  // Runs whether or not the question was shown; the answer itself is written only after a
  // successful call.
  ClearInput(self);
  if (shown) Answer(result, answer.Truth());
}

VORLAN_ACTION(A_if_dice) {
  const double sides = args[0].Real();
  // The negated test also catches NaN, which would otherwise reach the integer conversion below.
  if (!(sides > 1)) {
    Answer(result, true);
    return;
  }
  // The draw cannot reach past the generator's range; such dice never win.
  const int64_t range = RoundToInt64(std::min(sides, 2.0e6) * 1000.0);
  // Of the range values, 1000 win: 4 sides give a range of 4000 and a chance of 1 in 4, 2.5 sides
  // give 2500 and 2 in 5. The cap holds the range at 2000000000, which still fits int32_t.
  Answer(result, self.runner().Random().RandomBelow(static_cast<int32_t>(range)) < 1000);
}

// 1, 2, 3: that button is held or was released since the last step; any
// other value asks that no button is held.
VORLAN_ACTION(A_if_mouse) {
  CActionLibrary& library = Library(self);
  const int32_t button = Int(args[0]);
  if (button >= 1 && button <= 3) {
    // Both are asked for up front because the || below skips the second call while the button is
    // held, which would hide a missing function until later.
    if (!library.Available({"mouse_check_button", "mouse_check_button_released"})) return;
    Answer(result, library.Value(self, other, "mouse_check_button", {args[0]}).Truth() ||
                       library.Value(self, other, "mouse_check_button_released", {args[0]}).Truth());
    return;
  }
  // mb_none asks whether no button is held.
  Answer(result, library.Value(self, other, "mouse_check_button", {0.0}).Truth());
}

bool Aligned(double coordinate, double snap) {
  // A snap of zero, below zero or NaN puts no limit on the coordinate, and the division below
  // never sees a zero.
  if (!(snap > 0)) return true;
  // Measures the distance to the nearest multiple of snap. With snap 32, 95.9995 rounds to
  // multiple 3, which is 96, and passes; 100 also rounds to 96 but is 4 away and fails.
  return std::fabs(coordinate - snap * std::round(coordinate / snap)) < 0.001;
}

VORLAN_ACTION(A_if_aligned) {
  Answer(result, Aligned(self.x, args[0].Real()) && Aligned(self.y, args[1].Real()));
}

VORLAN_ACTION(A_execute_script) {
  CodeState& code = self.runner().Code();
  const int32_t script = Int(args[0]);
  if (!code.Scripts.ScriptExists(script)) {
    Report(self, "Trying to execute non-existing script.");
    return;
  }
  RValue scriptArgs[5] = {args[1], args[2], args[3], args[4], args[5]};
  // A false return alone is not reported, only one with a recorded error. The error is cleared
  // after its text has been read, so it does not stay behind for a later check.
  if (!code.CallScript(script, self, other, scriptArgs, 5, result) && code.ErrorRecorded()) {
    Report(self, code.LastErrorText());
    code.ClearError();
  }
}

// Values of different kinds cannot be compared; equal ones compare
// exactly, without the language's tolerance.
VORLAN_ACTION(A_if_variable) {
  const RValue& a = args[0];
  const RValue& b = args[1];
  if (a.IsReal() != b.IsReal()) {
    Report(self, "Cannot compare arguments.");
    return;
  }
  const int32_t operation = Int(args[2]);
  if (a.IsReal()) {
    Answer(result, Compare(a.Real() - b.Real(), 0.0, operation));
    return;
  }
  // The sign of the order stands in for a difference, so strings share the operations of numbers:
  // "abc" against "abd" is below 0 and therefore smaller.
  const int order = a.Str().compare(b.Str());
  Answer(result, Compare(order, 0, operation));
}

const FunctionTableEntry kEntries[] = {
    {"action_if_empty", A_if_empty, 3},
    {"action_if_collision", A_if_collision, 3},
    {"action_if", A_if, 1},
    {"action_if_number", A_if_number, 3},
    {"action_if_object", A_if_object, 3},
    {"action_if_question", A_if_question, 1},
    {"action_if_dice", A_if_dice, 1},
    {"action_if_mouse", A_if_mouse, 1},
    {"action_if_aligned", A_if_aligned, 2},
    {"action_execute_script", A_execute_script, 6},
    {"action_if_variable", A_if_variable, 3},
};

}  // namespace

const FunctionTableEntry* ControlActionEntries(size_t& count) {
  count = std::size(kEntries);
  return kEntries;
}

}  // namespace vorlan::actions
