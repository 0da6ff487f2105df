/*
 * Turns names into numeric ids and uses those ids to reach variables and functions while code
 * runs. Ids are split into ranges, so comparing an id with the range starts is enough to choose
 * the table behind it. The same object carries the last error, as a base text plus headings that
 * are joined only on request. It also lends out reusable instance lists and limits how deeply code
 * may nest.
 */
#include "code/code_state.h"

#include <pthread.h>

#include "code/code.h"
#include "code/module_bindings.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

// The standard variables must enter the table first: an id is a position, and builtin_id counts on
// argument being entry 1.
CodeState::CodeState(Runner& runner) : Errors(runner), runner_(runner) {
  RegisterStandardVariables(Builtins);
  InstallErrorVariables(Builtins);
  InstallBuiltinFunctions(Functions);
  AddBuiltinConstants(Constants);
}

CodeState::~CodeState() = default;

int32_t CodeState::VariableIdOf(std::string_view name) {
  int32_t id = Builtins.Find(name);
  return id >= 0 ? id : Names.IdOf(name);
}

std::string CodeState::VariableNameOf(int32_t id) const {
  // Negative ids land here too, hence the bounds check before At, which indexes without one.
  if (id < kFirstUserVariableId) {
    if (id >= 0 && id < Builtins.Count()) return Builtins.At(id).Name;
    return "<unknown built-in variable>";
  }
  const std::string* name = Names.NameOf(id);
  return name != nullptr ? *name : "<unknown variable>";
}

// A script hides an extension function of the same name, and both hide a built-in one. Script 3
// yields kFirstScriptFunctionId + 3; id is untouched when nothing matches.
bool CodeState::FindFunction(std::string_view name, int32_t& id) const {
  int32_t script = Scripts.FindScript(name);
  if (script >= 0) {
    id = kFirstScriptFunctionId + script;
    return true;
  }
  if (Extensions != nullptr) {
    int32_t e = Extensions->FindExtensionFunction(name);
    if (e >= 0) {
      id = kFirstExtensionFunctionId + e;
      return true;
    }
  }
  int32_t builtin = Functions.Find(name);
  if (builtin >= 0) {
    id = builtin;
    return true;
  }
  return false;
}

// Tests ranges from the highest start down. Scripts give -1 whatever their index, and -100 means
// that no function has this id.
int32_t CodeState::FunctionArgCount(int32_t id) const {
  if (id >= kFirstExtensionFunctionId)
    return Extensions != nullptr ? Extensions->ExtensionFunctionArgCount(id - kFirstExtensionFunctionId)
                                 : -100;
  if (id >= kFirstScriptFunctionId) return -1;
  if (id >= 0 && id < Functions.Count()) return Functions.At(id).ArgCount;
  return -100;
}

bool CodeState::FindConstantValue(std::string_view name, RValue& value) const {
  double index;
  // Once ResourceNames is set it alone answers for resources; script names are searched directly
  // only without it.
  if (ResourceNames) {
    if (ResourceNames(name, index)) {
      value = RValue(index);
      return true;
    }
  } else {
    int32_t script = Scripts.FindScript(name);
    if (script >= 0) {
      value = RValue(static_cast<double>(script));
      return true;
    }
  }
  return Constants.Find(name, value);
}

void CodeState::ReportCodeError(const CCode& code, int32_t position, std::string_view message) {
  // The first error wins: later ones are dropped while the flag is set, so a follow-on failure
  // can't mask the cause.
  if (errorRecorded_) return;
  errorRecorded_ = true;
  lastError_ = FormatCodeError(code, position, message);
  errorHeadings_.clear();
}

std::string CodeState::LastErrorText() const {
  if (errorHeadings_.empty()) return lastError_;
  std::string text;
  // Headings are pushed from the innermost level outwards, so they are joined backwards: pushing
  // A, then B, gives B, A, error text.
  for (size_t i = errorHeadings_.size(); i-- > 0;) text += errorHeadings_[i];
  text += lastError_;
  return text;
}

void CodeState::SetLastErrorText(std::string text) {
  lastError_ = std::move(text);
  errorHeadings_.clear();
}

void CodeState::PrefixLastError(std::string heading) { errorHeadings_.push_back(std::move(heading)); }

bool CodeState::GetInstanceVariable(CInstance& instance, int32_t id, int32_t index, RValue& value) {
  if (id >= kFirstUserVariableId) return instance.Locals.GetValue(id, index, value, TreatUninitializedAsZero);
  return Builtins.Read(instance, id, index, value);
}

bool CodeState::SetInstanceVariable(CInstance& instance, int32_t id, int32_t index,
                                    const RValue& value) {
  if (id >= kFirstUserVariableId) {
    instance.Locals.SetValue(id, index, value);
    return true;
  }
  return Builtins.Write(instance, id, index, value);
}

// Reads from one instance: the one named by an instance id, or the first active one for an object
// or kAll. Other negative owner codes fail.
bool CodeState::ReadOwnedVariable(int32_t owner, int32_t id, int32_t index, RValue& value) {
  CInstanceDirectory& instances = runner_.Instances();
  CInstance* inst = nullptr;
  if (owner >= kFirstInstanceId)
    inst = instances.FindActive(owner);
  else if (owner == owner::kAll || owner >= 0)
    inst = instances.FirstActive(owner);
  if (inst == nullptr) return false;
  return GetInstanceVariable(*inst, id, index, value);
}

bool CodeState::WriteOwnedVariable(int32_t owner, int32_t id, int32_t index, const RValue& value) {
  CInstanceDirectory& instances = runner_.Instances();
  if (owner >= kFirstInstanceId) {
    CInstance* inst = instances.FindActive(owner);
    // Unlike a read, a write to an instance that isn't found counts as done.
    return inst == nullptr || SetInstanceVariable(*inst, id, index, value);
  }
  if (owner != owner::kAll && owner < 0) return false;
  const std::vector<CInstance*>& list =
      owner == owner::kAll ? instances.Instances() : instances.FamilyInstances(owner);
  bool result = true;
  // Indexing with a fresh size check stays valid if a setter makes the list grow, where an
  // iterator might not. The result is that of the last active instance, or true if there was none.
  for (size_t i = 0; i < list.size(); ++i) {
    CInstance* inst = list[i];
    if (inst->Active()) result = SetInstanceVariable(*inst, id, index, value);
  }
  return result;
}

CodeState::InstanceBuffer::InstanceBuffer(CodeState& state) : state_(state) {
  auto& pool = state.instanceBuffers_;
  // The pool works as a stack and grows only when nesting goes deeper than before. Each vector is
  // held by pointer, so growth doesn't move lists already lent out.
  if (state.instanceBuffersUsed_ == pool.size())
    pool.push_back(std::make_unique<std::vector<CInstance*>>());
  list_ = pool[state.instanceBuffersUsed_++].get();
  list_->clear();
}

CodeState::InstanceBuffer::~InstanceBuffer() {
  list_->clear();
  // Frees the top slot, so buffers must be destroyed in reverse order of creation, as scoped
  // locals are.
  --state_.instanceBuffersUsed_;
}

namespace {
// The lowest address the calling thread's stack may use, less a safety
// margin; nesting stops with an error before it gets there.
uintptr_t ComputeStackFloor() {
  pthread_attr_t attr;
  uintptr_t low = 0;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    void* addr = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &addr, &size) == 0) low = reinterpret_cast<uintptr_t>(addr);
    pthread_attr_destroy(&attr);
  }
  constexpr uintptr_t kMargin = 256 * 1024;
  // Zero means the bounds are unknown; no address is below it, so only kMaxDepth then limits
  // nesting.
  return low == 0 ? 0 : low + kMargin;
}
}  // namespace

// A refusal leaves depth_ unchanged, so only a true result has a level to undo.
bool CodeState::EnterNesting() {
  if (depth_ >= kMaxDepth) return false;
  if (depth_ == 0) {
    // Code normally runs on one thread; look the stack up again only when
    // another thread starts running it.
    unsigned long thread = static_cast<unsigned long>(pthread_self());
    if (thread != stackThread_ || stackFloor_ == 0) {
      stackThread_ = thread;
      stackFloor_ = ComputeStackFloor();
    }
  }
  char here;
  // The address of a local stands in for the stack pointer, which moves down towards the floor as
  // calls nest.
  if (reinterpret_cast<uintptr_t>(&here) < stackFloor_) return false;
  ++depth_;
  return true;
}

}  // namespace vorlan
