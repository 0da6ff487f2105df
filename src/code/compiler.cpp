// Compiler phases 2 to 4: name resolution, parsing into the code tree, and
// the pass that marks locals, fixes constant owners and folds constants.
#include <algorithm>
#include <array>

#include "base/numbers.h"
#include "code/code.h"
#include "code/code_state.h"
#include "code/compiled_code.h"
#include "code/lexer.h"
#include "code/operators.h"

namespace vorlan {

namespace {

// The source is kept in memory through a fixed byte permutation.
struct Substitution {
  std::array<uint8_t, 256> forward;
  std::array<uint8_t, 256> backward;
  // Starts from the identity and then only swaps entries, so forward stays a permutation whatever
  // the seed yields. That is what makes backward, filled in afterwards as its inverse, complete.
  // The fixed seed gives the same table on every run.
  Substitution() {
    for (int i = 0; i < 256; ++i) forward[i] = static_cast<uint8_t>(i);
    uint32_t seed = 0x5EED1234u;
    for (int k = 0; k < 1000; ++k) {
      seed = seed * 134775813u + 1u;
      // The top 8 bits of the 32-bit state give an index from 0 to 255, so neither subscript needs
      // a range check. The unsigned multiplication wraps by definition, with no overflow to guard
      // against.
      int a = static_cast<int>(seed >> 24);
      seed = seed * 134775813u + 1u;
      int b = static_cast<int>(seed >> 24);
      std::swap(forward[a], forward[b]);
    }
    for (int i = 0; i < 256; ++i) backward[forward[i]] = static_cast<uint8_t>(i);
  }
};
// Built on the first call and shared afterwards; the language makes the initialisation of a local
// static thread-safe.
const Substitution& Bytes() {
  static const Substitution s;
  return s;
}

// Output of Resolve and input of Parser. Id is set for functions and variables, Value for
// constants; other kinds carry just Kind and Position.
struct RToken2 {
  int32_t Kind = 0;
  int32_t Id = 0;
  RValue Value;
  int32_t Position = 0;
};

// Nesting beyond these would make the compiler's and the interpreter's
// recursion run out of stack; such code reports an error instead.
constexpr int kMaxNesting = 1000;
// Operator and dot chains are read by loops, so kMaxNesting does not see them, yet each link makes
// the tree one level deeper on the left. Fold recurses over that depth, hence a separate limit.
constexpr int kMaxOperatorChain = 10000;
constexpr const char* kTooDeep = "Code nested too deeply.";

// Recursive descent over the resolved tokens. A parse method fills the node it is given and leaves
// the cursor behind what it read; on failure it returns false with the error already reported, and
// callers just pass the false on. The token list is held by reference, must outlive the parser and
// must end with tok::kEnd.
class Parser {
 public:
  Parser(CodeState& state, CCode& code, const std::vector<RToken2>& tokens)
      : state_(state), code_(code), t_(tokens) {}

  bool ParseProgram(RToken& root);
  bool ParseExpressionRoot(RToken& root);

 private:
  const RToken2& Cur() const { return t_[i_]; }
  int32_t Kind() const { return t_[i_].Kind; }
  void Advance() {
    // The cursor stays on the end token, which keeps Cur() within the vector without bounds
    // checks.
    if (t_[i_].Kind != tok::kEnd) ++i_;
  }
  // Returns false so that a caller can report and leave in one statement.
  bool Error(int32_t position, std::string_view message) {
    state_.ReportCodeError(code_, position, message);
    return false;
  }
  void SkipSemicolons() {
    while (Kind() == tok::kSemicolon) Advance();
  }

  bool ParseStatement(RToken& n);
  bool ParseBlock(RToken& n);
  bool ParseAssignment(RToken& n);
  bool ParseCall(RToken& n);
  bool ParseVariable(RToken& n);
  bool ParseExpression(RToken& n) {
    // Counts this level before the check below and undoes it on every return path. Statements and
    // expressions share the counter, so 1000 levels of both together pass and the next one is an
    // error.
    Nest nest(*this);
    if (TooDeep()) return Error(Cur().Position, kTooDeep);
    return ParseLevel(n, 1);
  }
  bool ParseLevel(RToken& n, int level);
  bool ParseUnary(RToken& n);
  bool ParseSuffixed(RToken& n);
  bool ParsePrimary(RToken& n);

  struct Nest {
    explicit Nest(Parser& p) : p_(p) { ++p_.depth_; }
    ~Nest() { --p_.depth_; }
    Parser& p_;
  };
  bool TooDeep() const { return depth_ > kMaxNesting; }

  CodeState& state_;
  CCode& code_;
  const std::vector<RToken2>& t_;
  size_t i_ = 0;
  int depth_ = 0;
};

// Code that opens with a brace must be one block: "{a = 1} b = 2" is rejected at b. Otherwise
// statements are gathered until the end token, so "b = 2 {a = 1}" is accepted and the root becomes
// a block with two children.
bool Parser::ParseProgram(RToken& root) {
  root.Position = Cur().Position;
  if (Kind() == tok::kEnd) {
    root.Kind = node::kEmptyProgram;
    return true;
  }
  if (Kind() == tok::kBegin) {
    if (!ParseStatement(root)) return false;
    if (Kind() != tok::kEnd) return Error(Cur().Position, "Program ends before end of the code.");
    return true;
  }
  root.Kind = node::kBlock;
  while (Kind() != tok::kEnd) {
    root.Children.emplace_back();
    if (!ParseStatement(root.Children.back())) return false;
  }
  return true;
}

bool Parser::ParseExpressionRoot(RToken& root) {
  // An empty expression counts as the constant 0, which Compile then stores without lowering
  // anything.
  if (Kind() == tok::kEnd) {
    root.Kind = tok::kConstant;
    root.Position = Cur().Position;
    root.Value = RValue(0.0);
    return true;
  }
  return ParseExpression(root);
}

bool Parser::ParseBlock(RToken& n) {
  n.Kind = node::kBlock;
  n.Position = Cur().Position;
  // Skips the opening brace; the caller has already checked that it is there.
  Advance();
  for (;;) {
    if (Kind() == tok::kEndBlock) {
      Advance();
      return true;
    }
    if (Kind() == tok::kEnd) return Error(Cur().Position, "Symbol } expected.");
    n.Children.emplace_back();
    if (!ParseStatement(n.Children.back())) return false;
  }
}

// Picks the statement form from its first token, and anything unrecognised is tried as an
// assignment. Children are stored by position, so later passes depend on the order used in each
// case. Except on failure, trailing semicolons are consumed before returning.
bool Parser::ParseStatement(RToken& n) {
  n.Position = Cur().Position;
  Nest nest(*this);
  if (TooDeep()) return Error(Cur().Position, kTooDeep);
  bool ok = true;
  switch (Kind()) {
    case tok::kBegin:
      ok = ParseBlock(n);
      break;
    case tok::kFunction:
      ok = ParseCall(n);
      break;
    case tok::kIf:
      n.Kind = tok::kIf;
      Advance();
      n.Children.resize(2);
      if (!ParseExpression(n.Children[0])) return false;
      if (Kind() == tok::kThen) Advance();
      if (!ParseStatement(n.Children[1])) return false;
      // The branch just parsed has swallowed its semicolons, so "if a b = 1; else c = 2" still
      // finds its else here. With nested ifs, the innermost one takes the else.
      if (Kind() == tok::kElse) {
        Advance();
        n.Children.emplace_back();
        if (!ParseStatement(n.Children[2])) return false;
      }
      break;
    case tok::kWhile:
      n.Kind = tok::kWhile;
      Advance();
      n.Children.resize(2);
      if (!ParseExpression(n.Children[0])) return false;
      if (Kind() == tok::kDo) Advance();
      ok = ParseStatement(n.Children[1]);
      break;
    // The body comes first and the condition second, the reverse of while.
    case tok::kDo:
      n.Kind = tok::kDo;
      Advance();
      n.Children.resize(2);
      if (!ParseStatement(n.Children[0])) return false;
      if (Kind() != tok::kUntil) return Error(Cur().Position, "Keyword until expected.");
      Advance();
      ok = ParseExpression(n.Children[1]);
      break;
    case tok::kFor:
      n.Kind = tok::kFor;
      Advance();
      if (Kind() != tok::kOpenParen) return Error(Cur().Position, "Symbol ( expected.");
      Advance();
      // Children are initialiser, condition, step and body. The initialiser is a full statement
      // and takes its own semicolons, so "for (; i < 5; i += 1)" gets an empty statement as child
      // 0. The step has to be a statement too: a closing parenthesis straight after the
      // condition's semicolon is an error.
      n.Children.resize(4);
      if (!ParseStatement(n.Children[0])) return false;
      if (Kind() == tok::kSemicolon) Advance();
      if (!ParseExpression(n.Children[1])) return false;
      if (Kind() == tok::kSemicolon) Advance();
      if (!ParseStatement(n.Children[2])) return false;
      if (Kind() != tok::kCloseParen) return Error(Cur().Position, "Symbol ) expected.");
      Advance();
      ok = ParseStatement(n.Children[3]);
      break;
    case tok::kRepeat:
      n.Kind = tok::kRepeat;
      Advance();
      n.Children.resize(2);
      if (!ParseExpression(n.Children[0])) return false;
      ok = ParseStatement(n.Children[1]);
      break;
    case tok::kWith:
      n.Kind = tok::kWith;
      Advance();
      n.Children.resize(2);
      if (!ParseExpression(n.Children[0])) return false;
      if (Kind() == tok::kDo) Advance();
      ok = ParseStatement(n.Children[1]);
      break;
    case tok::kSwitch:
      n.Kind = tok::kSwitch;
      Advance();
      // Child 0 is the selector; labels and statements follow as flat siblings in source order.
      // "switch (x) { case 1: a = 1; break; default: b = 2; }" gives six children: x, case,
      // assignment, break, default, assignment.
      n.Children.resize(1);
      if (!ParseExpression(n.Children[0])) return false;
      if (Kind() != tok::kBegin) return Error(Cur().Position, "Symbol { expected.");
      Advance();
      for (;;) {
        if (Kind() == tok::kEndBlock) {
          Advance();
          break;
        }
        if (Kind() == tok::kEnd) return Error(Cur().Position, "Symbol } expected.");
        n.Children.emplace_back();
        if (!ParseStatement(n.Children.back())) return false;
      }
      break;
    // The label holds just its expression. The statements after it become its siblings, not its
    // children.
    case tok::kCase:
      n.Kind = tok::kCase;
      Advance();
      n.Children.resize(1);
      if (!ParseExpression(n.Children[0])) return false;
      if (Kind() != tok::kColon) return Error(Cur().Position, "Symbol : expected.");
      Advance();
      break;
    case tok::kDefault:
      n.Kind = tok::kDefault;
      Advance();
      if (Kind() != tok::kColon) return Error(Cur().Position, "Symbol : expected.");
      Advance();
      break;
    case tok::kExit:
    case tok::kBreak:
    case tok::kContinue:
      n.Kind = Kind();
      Advance();
      break;
    case tok::kReturn:
      n.Kind = tok::kReturn;
      Advance();
      // A value is required: "return;" fails in ParseExpression.
      n.Children.resize(1);
      ok = ParseExpression(n.Children[0]);
      break;
    case tok::kVar:
    case tok::kGlobalVar:
      n.Kind = Kind();
      Advance();
      // Commas are optional, so the list runs on until a token that is not a variable. After "var
      // a" without a semicolon, a following "b = 1" has its b taken as a second declared name, and
      // parsing then fails at the equals sign.
      while (Kind() == tok::kVariable) {
        if (Cur().Id < kFirstUserVariableId)
          return Error(Cur().Position, "Cannot redeclare a builtin variable.");
        RToken& name = n.Children.emplace_back();
        // Declared names are stored as constants carrying an Id. Marked as variables they would
        // break Fold, which reads an owner from child 0 of a variable node.
        name.Kind = tok::kConstant;
        name.Id = Cur().Id;
        name.Position = Cur().Position;
        Advance();
        if (Kind() == tok::kComma) Advance();
      }
      break;
    case tok::kSemicolon:
      // Reached when a statement starts with a semicolon; the ones after a statement are skipped
      // without making nodes.
      n.Kind = node::kEmptyStatement;
      Advance();
      break;
    case tok::kEnd:
      return Error(Cur().Position, "Unexpected end of code reached.");
    default:
      ok = ParseAssignment(n);
      break;
  }
  if (!ok) return false;
  SkipSemicolons();
  return true;
}

bool Parser::ParseAssignment(RToken& n) {
  n.Kind = node::kAssignment;
  n.Position = Cur().Position;
  // A constant or a parenthesis may start a target because it can be the owner, as in "(100).x =
  // 1". Whether a variable really came out is checked after parsing.
  if (Kind() != tok::kVariable && Kind() != tok::kConstant && Kind() != tok::kOpenParen)
    return Error(Cur().Position, "Variable name expected.");
  n.Children.resize(2);
  // ParseExpression would not do here: inside an expression the equals sign is a comparison, so "x
  // = 5" would be consumed whole.
  if (!ParseSuffixed(n.Children[0])) return false;
  if (n.Children[0].Kind != tok::kVariable)
    return Error(n.Children[0].Position, "Variable name expected.");
  switch (Kind()) {
    case tok::kAssign:
    case tok::kAddAssign:
    case tok::kSubAssign:
    case tok::kMulAssign:
    case tok::kDivAssign:
    case tok::kOrAssign:
    case tok::kAndAssign:
    case tok::kXorAssign:
      // Id keeps the assignment operator, with the target in child 0 and the new value in child 1.
      n.Id = Kind();
      break;
    default:
      return Error(Cur().Position, "Assignment operator expected.");
  }
  Advance();
  return ParseExpression(n.Children[1]);
}

// Arguments become the children directly, with no owner node in front. The count is checked once
// the call is closed, and a mismatch is reported at the closing parenthesis.
bool Parser::ParseCall(RToken& n) {
  n.Kind = tok::kFunction;
  n.Id = Cur().Id;
  n.Position = Cur().Position;
  Advance();
  if (Kind() != tok::kOpenParen) return Error(Cur().Position, "Symbol ( expected.");
  Advance();
  int32_t close;
  if (Kind() == tok::kCloseParen) {
    close = Cur().Position;
    Advance();
  } else {
    for (;;) {
      n.Children.emplace_back();
      if (!ParseExpression(n.Children.back())) return false;
      if (Kind() == tok::kComma) {
        Advance();
        continue;
      }
      if (Kind() == tok::kCloseParen) {
        close = Cur().Position;
        Advance();
        break;
      }
      if (Kind() == tok::kEnd) return Error(Cur().Position, "Symbol ) expected.");
      return Error(Cur().Position, "Symbol , or ) expected.");
    }
  }
  // A count of -1 accepts any number up to kMaxArguments, so a script may be given 16 arguments
  // but not 17. For a function with a count of 2, three arguments fail.
  int32_t count = state_.FunctionArgCount(n.Id);
  int32_t given = n.ChildCount();
  if (given > kMaxArguments || (count >= 0 && count != given) || count == -100)
    return Error(close, "Wrong number of arguments to function or script.");
  return true;
}

// Child 0 is the owner and the indices follow: "a" has one child, "a[1]" two and "a[1, 2]" three.
// "a[]" has one as well, which makes it the same as plain "a".
bool Parser::ParseVariable(RToken& n) {
  n.Kind = tok::kVariable;
  n.Id = Cur().Id;
  n.Position = Cur().Position;
  // Finish with this reference before any index is added, since growing Children may move the
  // nodes. ParseSuffixed replaces this default owner when the variable follows a dot.
  RToken& ownerNode = n.Children.emplace_back();
  ownerNode.Kind = tok::kConstant;
  ownerNode.Value = RValue(static_cast<double>(owner::kUnqualified));
  ownerNode.Position = n.Position;
  Advance();
  if (Kind() != tok::kOpenBracket) return true;
  Advance();
  if (Kind() == tok::kCloseBracket) {
    Advance();
    return true;
  }
  for (;;) {
    n.Children.emplace_back();
    if (!ParseExpression(n.Children.back())) return false;
    if (Kind() == tok::kComma) {
      Advance();
      continue;
    }
    if (Kind() == tok::kCloseBracket) {
      Advance();
      break;
    }
    if (Kind() == tok::kEnd) return Error(Cur().Position, "Symbol ] expected.");
    return Error(Cur().Position, "Symbol , or ] expected.");
  }
  // Four children mean an owner and three indices; child 3 is the first index too many.
  if (n.ChildCount() > 3)
    return Error(n.Children[3].Position, "Only 1- and 2-dimensional arrays are supported.");
  return true;
}

// Operators by level, lowest precedence first.
bool IsLevelOperator(int level, int32_t k) {
  // The logical operators share one level, so "a || b && c" groups as "(a || b) && c". Bit
  // operators bind tighter than comparisons, unlike in C: "a & 1 == 0" means "(a & 1) == 0". At
  // level 2 a single equals sign is a comparison.
  switch (level) {
    case 1: return k == tok::kAnd || k == tok::kOr || k == tok::kXor;
    case 2:
      return k == tok::kAssign || k == tok::kEqual || k == tok::kNotEqual || k == tok::kLess ||
             k == tok::kLessEqual || k == tok::kGreater || k == tok::kGreaterEqual;
    case 3: return k == tok::kBitOr || k == tok::kBitAnd || k == tok::kBitXor;
    case 4: return k == tok::kShiftLeft || k == tok::kShiftRight;
    case 5: return k == tok::kPlus || k == tok::kMinus;
    case 6: return k == tok::kTimes || k == tok::kSlash || k == tok::kDiv || k == tok::kMod;
    default: return false;
  }
}

// Reads an operand of the next higher level, then wraps it once per operator found at this level.
// The right operand is read one level up, which makes operators group to the left: "1 - 2 - 3"
// becomes "(1 - 2) - 3", or -4.
bool Parser::ParseLevel(RToken& n, int level) {
  if (level > 6) return ParseUnary(n);
  if (!ParseLevel(n, level + 1)) return false;
  int chain = 0;
  while (IsLevelOperator(level, Kind())) {
    if (++chain > kMaxOperatorChain) return Error(Cur().Position, kTooDeep);
    RToken left = std::move(n);
    // A moved-from node has unspecified contents, so it is reset before being reused as the parent
    // of its old self.
    n = RToken();
    n.Kind = node::kBinary;
    n.Id = Kind();
    n.Position = left.Position;
    Advance();
    n.Children.resize(2);
    n.Children[0] = std::move(left);
    if (!ParseLevel(n.Children[1], level + 1)) return false;
  }
  return true;
}

bool Parser::ParseUnary(RToken& n) {
  int32_t k = Kind();
  if (k == tok::kNot || k == tok::kMinus || k == tok::kPlus || k == tok::kBitNot) {
    n.Kind = node::kUnary;
    n.Id = k;
    n.Position = Cur().Position;
    Advance();
    n.Children.resize(1);
    // The operand is a suffixed primary, so a sign covers the whole of "a.b" but cannot be
    // followed by a second sign: "!-x" is an error, "!(-x)" is not.
    return ParseSuffixed(n.Children[0]);
  }
  return ParseSuffixed(n);
}

// Each variable after a dot takes everything read so far as its owner. In "a.b.c" the result is c,
// owned by b, which is owned by a.
bool Parser::ParseSuffixed(RToken& n) {
  if (!ParsePrimary(n)) return false;
  int chain = 0;
  while (Kind() == tok::kDot) {
    if (++chain > kMaxOperatorChain) return Error(Cur().Position, kTooDeep);
    Advance();
    if (Kind() != tok::kVariable) return Error(Cur().Position, "Variable name expected.");
    RToken v;
    if (!ParseVariable(v)) return false;
    // The order matters: the old node moves into v first, and then v takes its place in n.
    v.Children[0] = std::move(n);
    n = std::move(v);
  }
  return true;
}

bool Parser::ParsePrimary(RToken& n) {
  switch (Kind()) {
    case tok::kOpenParen:
      // Parentheses leave no node of their own; n becomes the inner expression, so "(a) = 1" is
      // still an assignment to a variable.
      Advance();
      if (!ParseExpression(n)) return false;
      if (Kind() != tok::kCloseParen) return Error(Cur().Position, "Symbol ) expected.");
      Advance();
      return true;
    case tok::kConstant:
      n.Kind = tok::kConstant;
      n.Value = Cur().Value;
      n.Position = Cur().Position;
      Advance();
      return true;
    case tok::kFunction:
      return ParseCall(n);
    case tok::kVariable:
      return ParseVariable(n);
    default:
      return Error(Cur().Position, "Unexpected symbol in expression.");
  }
}

// Phase 4: post-order over the tree.
class Folder {
 public:
  Folder(CodeState& state, CCode& code) : state_(state), code_(code) {}
  bool Fold(RToken& n);

 private:
  CodeState& state_;
  CCode& code_;
  // Ids declared with var so far, in source order. Nothing is removed when a block ends, so a name
  // declared in an inner block stays local to the end of the code, while uses before the
  // declaration keep their unqualified owner.
  std::vector<int32_t> declared_;
};

bool Folder::Fold(RToken& n) {
  // Children go first, so constants form from the bottom up: in "1 + 2 * 3" the product becomes 6
  // and then the sum 7. It also means that the owner in "(-1).x" is already the constant -1 when x
  // is handled.
  for (RToken& child : n.Children)
    if (!Fold(child)) return false;
  switch (n.Kind) {
    case tok::kVar:
      for (const RToken& name : n.Children) declared_.push_back(name.Id);
      return true;
    case tok::kVariable: {
      RToken& ownerNode = n.Children[0];
      // An owner that has to be computed at run time leaves the node as a general variable.
      if (ownerNode.Kind != tok::kConstant) return true;
      if (ownerNode.Value.IsReal() && ownerNode.Value.RealUnchecked() == owner::kUnqualified &&
          std::find(declared_.begin(), declared_.end(), n.Id) != declared_.end())
        ownerNode.Value.SetReal(owner::kLocal);
      // Array accesses keep the general form, though their owner may just have been changed to
      // local.
      if (n.ChildCount() != 1) return true;
      if (ownerNode.Value.IsString()) {
        state_.ReportCodeError(code_, ownerNode.Position, "Left hand side must be a real value.");
        return false;
      }
      // A simple variable with a known owner: "(-1).x" ends up with Owner -1, which is
      // owner::kSelf.
      n.Kind = tok::kVariableFixed;
      n.Owner = RoundToInt(ownerNode.Value.RealUnchecked());
      return true;
    }
    case node::kUnary: {
      RToken& operand = n.Children[0];
      if (operand.Kind != tok::kConstant) return true;
      RValue v = operand.Value;
      // Works on a copy and yields null on success. An error text fails the whole compilation,
      // even if the statement would not be reached at run time.
      if (const char* error = ApplyUnary(n.Id, v)) {
        state_.ReportCodeError(code_, operand.Position, error);
        return false;
      }
      n.Kind = tok::kConstant;
      n.Value = std::move(v);
      n.Children.clear();
      return true;
    }
    case node::kBinary: {
      // Both sides must be constant. "x + 1 + 2" is "(x + 1) + 2", whose left side is not, so
      // nothing is folded there.
      if (n.Children[0].Kind != tok::kConstant || n.Children[1].Kind != tok::kConstant) return true;
      RValue v = n.Children[0].Value;
      if (const char* error = ApplyBinary(n.Id, v, n.Children[1].Value)) {
        state_.ReportCodeError(code_, n.Children[1].Position, error);
        return false;
      }
      n.Kind = tok::kConstant;
      n.Value = std::move(v);
      n.Children.clear();
      return true;
    }
    default:
      return true;
  }
}

// Gives names their meaning. A name directly before an opening parenthesis has to be a function;
// otherwise constants and resources are tried first, and what is left becomes a variable. A
// misspelt constant is therefore not an error here but a variable.
bool Resolve(CodeState& state, CCode& code, const std::vector<RToken1>& in,
             std::vector<RToken2>& out) {
  // One output per input, so the end token is carried over and the parser can rely on it.
  out.resize(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const RToken1& t = in[i];
    RToken2& r = out[i];
    r.Position = t.Position;
    r.Kind = t.Kind;
    if (t.Kind == tok::kIdentifier) {
      if (i + 1 < in.size() && in[i + 1].Kind == tok::kOpenParen) {
        if (!state.FindFunction(t.Text, r.Id)) {
          state.ReportCodeError(code, t.Position, "Unknown function or script: " + t.Text);
          return false;
        }
        r.Kind = tok::kFunction;
      } else if (state.FindConstantValue(t.Text, r.Value)) {
        r.Kind = tok::kConstant;
      } else {
        r.Kind = tok::kVariable;
        r.Id = state.VariableIdOf(t.Text);
      }
    } else if (t.Kind == tok::kNumber) {
      r.Kind = tok::kConstant;
      r.Value = RValue(NumberLiteralValue(t.Text));
    } else if (t.Kind == tok::kString) {
      r.Kind = tok::kConstant;
      r.Value = RValue::String(t.Text);
    }
  }
  return true;
}

}  // namespace

CCode::CCode(CodeState& state, std::string_view source, bool isExpression)
    : CodeKind(isExpression ? code_kind::kExpression : code_kind::kProgram), state_(&state) {
  const auto& s = Bytes();
  source_.resize(source.size());
  // The cast to uint8_t keeps the table index from going negative where char is signed.
  for (size_t i = 0; i < source.size(); ++i)
    source_[i] = static_cast<char>(s.forward[static_cast<uint8_t>(source[i])]);
}

CCode::~CCode() = default;

// Decodes a fresh copy on every call, so a caller needing the text repeatedly should keep the
// result.
std::string CCode::SourceText() const {
  const auto& s = Bytes();
  std::string text(source_.size(), '\0');
  for (size_t i = 0; i < source_.size(); ++i)
    text[i] = static_cast<char>(s.backward[static_cast<uint8_t>(source_[i])]);
  return text;
}

// Runs the phases in order, clearing the error state before each so that its first error is the
// one recorded. Compiled and Root are set after folding has succeeded, so an earlier failure
// leaves the object uncompiled. A second call after success is refused.
bool CCode::Compile() {
  CodeState& state = *state_;
  state.ClearError();
  if (Compiled) {
    state.ReportCodeError(*this, 1, "Internal Error: Recompiling compiled code.");
    return false;
  }
  std::string source = SourceText();
  std::vector<RToken1> tokens1;
  if (!Tokenize(source, tokens1)) {
    // Reads the error position from the last token, so a failing Tokenize has to leave at least
    // one in the list.
    state.ReportCodeError(*this, tokens1.back().Position, "Unexpected symbol.");
    return false;
  }
  state.ClearError();
  std::vector<RToken2> tokens2;
  if (!Resolve(state, *this, tokens1, tokens2)) return false;
  tokens1 = {};
  state.ClearError();
  auto root = std::make_unique<RToken>();
  Parser parser(state, *this, tokens2);
  bool parsed = CodeKind == code_kind::kProgram ? parser.ParseProgram(*root)
                                                : parser.ParseExpressionRoot(*root);
  if (!parsed) return false;
  // The tree has its own copies of the constants. The parser still refers to this vector and must
  // not be used from here on.
  tokens2 = {};
  state.ClearError();
  Folder folder(state, *this);
  if (!folder.Fold(*root)) return false;
  Root = std::move(root);
  // An expression folded to a single value, such as "2 * 3", keeps just that value and gets no
  // executable form. A program is lowered in every case.
  if (CodeKind == code_kind::kExpression && Root->Kind == tok::kConstant) {
    CodeKind = code_kind::kConstant;
    ConstValue = Root->Value;
  } else {
    compiled_ = LowerCode(state, *this, *Root);
  }
  Compiled = true;
  return true;
}

std::string FormatCodeError(const CCode& code, int32_t position, std::string_view message) {
  std::string source = code.SourceText();
  const int32_t length = static_cast<int32_t>(source.size());
  // Positions count from 1. Values below 1 become 1 and values past the end become the length; for
  // empty source p is still 1, which is why the loop below also tests against length.
  int32_t p = std::max(1, std::min(position, length));
  int32_t line = 1;
  int32_t column = 0;
  for (int32_t i = 1; i <= p && i <= length; ++i) {
    char c = source[i - 1];
    if (c == '\r' || (c == '\n' && (i == 1 || source[i - 2] != '\r'))) {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  std::string text;
  if (code.CodeKind == code_kind::kProgram) {
    // The line runs from after the last carriage return before p to the next one.
    int32_t from = 0;
    // The test decrements i, so the search starts at index p - 2, the character before the
    // position. A carriage return at the position itself is not taken as the start of the line.
    for (int32_t i = std::min(p - 1, length); i-- > 0;)
      if (source[i] == '\r') {
        from = i + 1;
        break;
      }
    int32_t to = from;
    while (to < length && source[to] != '\r') ++to;
    text = "Error in code at line " + std::to_string(line) + ":\r   " +
           source.substr(from, to - from) + "\r" + std::string(column + 1, ' ') +
           "^\rat position " + std::to_string(column) + ": ";
  } else {
    text = "Error in expression:" + source + "\r position " + std::to_string(column) + ": ";
  }
  text.append(message);
  return text;
}

}  // namespace vorlan
