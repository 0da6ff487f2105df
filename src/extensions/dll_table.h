#pragma once
// Functions of shared libraries that games call by name: one table of
// definitions shared by extension packages and external_define. A library
// is loaded once per name and released once, by name or at exit.
//
// Both calling-convention codes a game may ask for are served by the
// platform's C convention: on this system there is no other.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "code/value.h"

namespace vorlan {

inline constexpr int32_t kMaxDllArguments = 16;
// Argument and result type codes of a definition.
inline constexpr int32_t kDllReal = 0;
inline constexpr int32_t kDllString = 1;

struct RFunction {
  std::string DllName;     // as the game gave it
  void* Library = nullptr;  // null once freed
  std::string FuncName;
  void* Address = nullptr;
  int32_t CallType = 0;  // 0 C, 1 standard (the same here)
  int32_t ArgCount = 0;
  std::array<int32_t, kMaxDllArguments + 1> ArgTypes{};
  int32_t ResultType = kDllReal;
  // The prepared foreign call (libffi's call interface and its types).
  struct Call;
  std::shared_ptr<Call> Prepared;
};

class CDllTable {
 public:
  CDllTable() = default;
  ~CDllTable() { FreeAllDlls(); }
  CDllTable(const CDllTable&) = delete;
  CDllTable& operator=(const CDllTable&) = delete;

  // The definition's index, or -1 (with the reason in `why` when the
  // library could not be loaded; empty for other failures).
  int32_t DefineDllFunction(const std::string& dllName, const std::string& funcName, int32_t callType,
                            int32_t resultType, const int32_t* argTypes, int32_t argCount, std::string* why = nullptr);
  // result is real 0 unless index is a loaded definition taking exactly
  // argCount arguments; then it is what the function returned.
  void CallDllFunction(int32_t index, int32_t argCount, const RValue* args, RValue& result) const;
  // Releases the library of that name (letter case aside) for all its
  // definitions.
  void FreeDll(const std::string& dllName);
  void FreeAllDlls();

  int32_t Count() const { return static_cast<int32_t>(functions_.size()); }

 private:
  void* LoadLibrary(const std::string& dllName, std::string* why);

  std::vector<RFunction> functions_;
};

// Where a game's library name leads on this system: its file path, or the
// bare name for the system's own search when no such file is here.
std::string LibraryPath(const std::string& dllName);

}  // namespace vorlan
