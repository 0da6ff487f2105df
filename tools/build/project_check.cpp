#include "build/project_check.h"

#include "base/codepage.h"

#include <map>
#include <memory>

#include "code/code.h"
#include "code/code_state.h"
#include "runtime/game_setup.h"
#include "runtime/runner.h"

namespace vorlan::builder {

namespace {

// Extension functions by name only: enough for the compiler to accept the
// calls, without loading a library or writing a package file.
class ExtensionNames : public CExtensionHost {
 public:
  explicit ExtensionNames(const GameData& game) {
    for (const CExtensionPackage& package : game.ExtensionPackages)
      for (const CExtensionFile& file : package.Files)
        for (const CExtensionFunction& f : file.Functions) {
          if (f.Name.empty() || ids_.count(f.Name)) continue;
          ids_[f.Name] = f.Id;
          counts_[f.Id] = f.ArgCount < 0 ? -1 : f.ArgCount;
        }
  }
  int32_t FindExtensionFunction(std::string_view name) override {
    auto it = ids_.find(std::string(name));
    return it == ids_.end() ? -1 : it->second;
  }
  int32_t ExtensionFunctionArgCount(int32_t id) override {
    auto it = counts_.find(id);
    return it == counts_.end() ? -100 : it->second;
  }
  bool CallExtensionFunction(int32_t, CInstance&, CInstance&, RValue&, const RValue*, int32_t) override {
    return false;
  }

 private:
  std::map<std::string, int32_t> ids_;
  std::map<int32_t, int32_t> counts_;
};

bool ValidConstantName(const std::string& name) {
  auto letter = [](unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (name.empty() || !letter(static_cast<unsigned char>(name[0]))) return false;
  for (unsigned char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

std::string Trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

bool ReadNumberAfter(const std::string& text, const std::string& key, size_t from, int& number, size_t& end) {
  size_t at = text.find(key, from);
  if (at == std::string::npos) return false;
  size_t p = at + key.size();
  if (p >= text.size() || text[p] < '0' || text[p] > '9') return false;
  number = 0;
  while (p < text.size() && text[p] >= '0' && text[p] <= '9' && number < 100000000) number = number * 10 + (text[p++] - '0');
  end = p;
  return true;
}

// Line and column of game.json where a constant's value text begins: the
// first "value" after the constant's quoted name. 1, 1 when not found.
void FindConstantValue(const std::string& manifest, const std::string& name_utf8, int& line, int& column) {
  line = column = 1;
  size_t at = manifest.find("\"" + name_utf8 + "\"");
  if (at == std::string::npos) return;
  size_t value = manifest.find("\"value\"", at);
  if (value == std::string::npos) return;
  size_t quote = manifest.find('"', value + 7);
  if (quote == std::string::npos) return;
  for (size_t i = 0; i <= quote; ++i) {
    if (manifest[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
}

class CodeChecker {
 public:
  CodeChecker(GameData& game, const std::string& manifest)
      : game_(game), manifest_(manifest), extensions_(game) {
    AttachGame(runner_, game_);
    runner_.Code().Extensions = &extensions_;
  }

  std::vector<CodeProblem> Run(const std::vector<CodeFile>& files) {
    for (const CExtensionPackage& package : game_.ExtensionPackages)
      for (const CExtensionFile& file : package.Files)
        for (const CExtensionConstant& c : file.Constants) Define(c.Name, c.ValueText, false);
    for (const ConstantDefinition& c : game_.Constants) Define(c.Name, c.ValueText, true);
    RegisterScripts(runner_);
    for (const CodeFile& file : files) Compile(file);
    return std::move(problems_);
  }

 private:
  // Makes the constant known to the compiler. Its value is what the
  // compiler folds it to; one that needs running stands as 0, since
  // nothing of the game runs at build time.
  void Define(const std::string& raw_name, const std::string& value_text, bool report) {
    CodeState& code = runner_.Code();
    const std::string name = Trimmed(raw_name);
    int line, column;
    FindConstantValue(manifest_, Cp1252ToUtf8(raw_name), line, column);
    if (!ValidConstantName(name)) {
      if (report) problems_.push_back({"game.json", line, column, "Constant name " + name + " is not valid."});
      return;
    }
    CCode value(code, value_text, true);
    code.ClearError();
    if (!value.Compile()) {
      if (report) {
        std::string text = code.LastErrorText();
        int offset = 0;
        size_t end;
        if (ReadNumberAfter(text, "\r position ", 0, offset, end) && end + 2 <= text.size())
          text = text.substr(end + 2);
        problems_.push_back({"game.json", line, column + offset,
                             "Value for constant " + name + " is not valid: " + text});
      }
      code.ClearError();
      return;
    }
    code.Constants.AddConstant(name, value.CodeKind == code_kind::kConstant ? value.ConstValue : RValue(0.0));
  }

  void Compile(const CodeFile& file) {
    CodeState& code = runner_.Code();
    code.ClearError();
    CCode compiled(code, file.Text, false);
    if (!compiled.Compile()) {
      CodeProblem problem{file.Path, 1, 1, code.LastErrorText()};
      LocateCompileError(file.Text, code.LastErrorText(), problem.Line, problem.Column, problem.Message);
      problems_.push_back(std::move(problem));
    }
    code.ClearError();
  }

  GameData& game_;
  const std::string& manifest_;
  Runner runner_;
  ExtensionNames extensions_;
  std::vector<CodeProblem> problems_;
};

}  // namespace

std::string CodeProblem::Text() const {
  std::string message = Message;
  for (char& c : message)
    if (c == '\r') c = ' ';
  return File + ":" + std::to_string(Line) + ":" + std::to_string(Column) + ": " + message;
}

bool LocateCompileError(const std::string& stored, const std::string& error_text, int& line, int& column,
                        std::string& message) {
  int error_line = 0, error_column = 0;
  size_t end = 0;
  if (!ReadNumberAfter(error_text, "Error in code at line ", 0, error_line, end)) return false;
  size_t caret = error_text.find("^\rat position ", end);
  if (caret == std::string::npos || !ReadNumberAfter(error_text, "at position ", caret, error_column, end))
    return false;
  message = end + 2 <= error_text.size() ? error_text.substr(end + 2) : std::string();
  // Walk the code as the compiler counts (CR or a bare LF ends a line; the
  // LF of CR LF counts as a column) to find the offset it pointed at.
  const int length = static_cast<int>(stored.size());
  int at = length > 0 ? 1 : 0;
  int l = 1, c = 0;
  for (int i = 1; i <= length; ++i) {
    char ch = stored[i - 1];
    if (ch == '\r' || (ch == '\n' && (i == 1 || stored[i - 2] != '\r'))) {
      ++l;
      c = 0;
    } else {
      ++c;
    }
    if (l == error_line && c == error_column) {
      at = i;
      break;
    }
  }
  // The same offset in the file on disk, where each line ends with LF. An
  // error on a line's end points just past its last character.
  line = 1;
  column = 1;
  for (int i = 0; i + 1 < at; ++i) {
    if (stored[i] == '\n') {
      ++line;
      column = 1;
    } else if (stored[i] != '\r') {
      ++column;
    }
  }
  return true;
}

std::vector<CodeProblem> CheckProjectCode(GameData& game, const std::vector<CodeFile>& files,
                                          const std::string& manifest) {
  return CodeChecker(game, manifest).Run(files);
}

}  // namespace vorlan::builder
