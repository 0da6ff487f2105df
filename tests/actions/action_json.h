#pragma once
// Action lists for test games, written as the project format writes them.
#include <string>
#include <vector>

namespace vorlan::test {

// An argument: an expression, or a literal string when `text` starts with
// the marker '$' (the marker is dropped).
inline std::string ActionArgument(const std::string& text) {
  if (!text.empty() && text[0] == '$') return R"({"kind": "string", "text": ")" + text.substr(1) + R"("})";
  return R"({"kind": "expression", "text": ")" + text + R"("})";
}

struct ActionOptions {
  bool relative = false;
  bool question = false;
  bool negate = false;
  // "self", "other" or an object name; empty: the action ignores it.
  std::string appliesTo = {};
};

// An action calling `function` with the arguments.
inline std::string Act(const std::string& function, const std::vector<std::string>& arguments,
                       const ActionOptions& o = {}) {
  std::string out = R"({"function": ")" + function + R"(", "may_be_relative": true, "relative": )" +
                    (o.relative ? "true" : "false") + R"(, "question": )" + (o.question ? "true" : "false") +
                    R"(, "not": )" + (o.negate ? "true" : "false");
  if (!o.appliesTo.empty()) out += R"(, "uses_applies_to": true, "applies_to": ")" + o.appliesTo + R"(")";
  out += R"(, "arguments": [)";
  for (size_t i = 0; i < arguments.size(); ++i) out += (i > 0 ? ", " : "") + ActionArgument(arguments[i]);
  return out + "]}";
}

// An action running a piece of code (what a code action compiles into).
inline std::string Code(const std::string& code) {
  return R"({"execute": "code", "code_text": ")" + code + R"("})";
}

// The structure actions of a list.
inline const std::string kBegin = R"({"kind": "begin_block"})";
inline const std::string kEnd = R"({"kind": "end_block"})";
inline const std::string kElse = R"({"kind": "else"})";
inline const std::string kExit = R"({"kind": "exit"})";
inline std::string Repeat(const std::string& n) {
  return R"({"kind": "repeat", "arguments": [{"kind": "expression", "text": ")" + n + R"("}]})";
}

inline std::string ActionList(const std::vector<std::string>& actions) {
  std::string out = "[";
  for (size_t i = 0; i < actions.size(); ++i) out += (i > 0 ? ", " : "") + actions[i];
  return out + "]";
}

}  // namespace vorlan::test
