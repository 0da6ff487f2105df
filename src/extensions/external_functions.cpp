/*
 * Lets game code bind functions of shared libraries and call them through the one CDllTable owned
 * by the runner's CExtensions, which also holds the packages' library functions. A define call
 * turns script values into type codes and returns the table's index; a later call passes that
 * index back, followed by the arguments. Each handler checks secure mode before it reads an
 * argument.
 */
#include "extensions/external_functions.h"

#include "base/numbers.h"
#include "extensions/extensions.h"
#include "library/library_state.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

#define BUILTIN(name) \
  void name(CInstance& self, CInstance& other, int32_t argc, RValue& result, const RValue* args)

CDllTable& Dlls(CInstance& self) { return self.runner().Extensions().Dlls(); }

// Every one of these refuses in secure mode, before looking at anything.
bool Refused(CInstance& self) {
  if (!self.runner().Library().SecureMode) return false;
  self.runner().ShowRuntimeError("In secure mode you cannot use DLLs", false);
  return true;
}

// Only a value that rounds to 1 means string; 0, 2 or -1 all become real.
int32_t TypeCode(const RValue& value) { return RoundToInt(value.Real()) == 1 ? kDllString : kDllReal; }

void Define(CInstance& self, RValue& result, const RValue& dll, const RValue& name, int32_t callType,
            const RValue& resultType, const int32_t* types, int32_t count) {
  const int32_t index =
      Dlls(self).DefineDllFunction(dll.StdString(), name.StdString(), callType, TypeCode(resultType), types, count);
  // The negative index is still stored as the result after the error is reported.
  if (index < 0) self.runner().ShowRuntimeError("Error defining an external function.", false);
  result.SetReal(index);
}

BUILTIN(external_define) {
  if (Refused(self)) return;
  // args[4] holds the declared argument count and the types start at args[5]. With 7 arguments it
  // must be 2, since 7 - 5 = 2. This equality also rules out a negative count.
  const int32_t count = argc >= 5 ? RoundToInt(args[4].Real()) : -1;
  if (argc < 5 || count != argc - 5) {
    self.runner().ShowRuntimeError("Wrong number of arguments to external_define()", false);
    return;
  }
  // Must come before the loop below, which writes count entries into a fixed array.
  if (count > kMaxDllArguments) {
    self.runner().ShowRuntimeError("DLL functions can have at most 16 arguments", false);
    return;
  }
  int32_t types[kMaxDllArguments + 1] = {};
  for (int32_t k = 0; k < count; ++k) types[k] = TypeCode(args[5 + k]);
  // Up to four arguments may mix strings and reals; from five on, one string type rejects the
  // definition.
  if (count > 4)
    for (int32_t k = 0; k < count; ++k)
      if (types[k] != kDllReal) {
        self.runner().ShowRuntimeError("DLL functions with more than 4 arguments cannot have string arguments", false);
        return;
      }
  const int32_t callType = RoundToInt(args[2].Real()) == 1 ? 1 : 0;
  Define(self, result, args[0], args[1], callType, args[3], types, count);
}

BUILTIN(external_call) {
  if (Refused(self) || argc < 1) return;
  Dlls(self).CallDllFunction(RoundToInt(args[0].Real()), argc - 1, args + 1, result);
}

BUILTIN(external_free) {
  if (Refused(self)) return;
  Dlls(self).FreeDll(args[0].StdString());
}

// external_defineN (dll, name, type1 .. typeN, restype) for N up to 4, and
// (dll, name, restype) with N real arguments above.
template <int N>
BUILTIN(external_define_n) {
  if (Refused(self)) return;
  int32_t types[kMaxDllArguments + 1] = {};
  if constexpr (N <= 4) {
    for (int32_t k = 0; k < N; ++k) types[k] = TypeCode(args[2 + k]);
    Define(self, result, args[0], args[1], 0, args[2 + N], types, N);
  } else {
    // The script passes no argument types here, so the array goes on zeroed; this means real
    // arguments only as long as kDllReal is 0.
    Define(self, result, args[0], args[1], 0, args[2], types, N);
  }
}

template <int N>
BUILTIN(external_call_n) {
  if (Refused(self)) return;
  Dlls(self).CallDllFunction(RoundToInt(args[0].Real()), N, args + 1, result);
}

#undef BUILTIN

// The last field is the argument count, -1 where the handler checks argc itself. Fixed-count
// handlers index args unchecked, so the counts must match: external_define4 reads up to args[6]
// and needs 7, external_define5 stops at args[2] and needs 3.
const FunctionTableEntry kExternalFunctions[] = {
    {"external_define", external_define, -1},
    {"external_call", external_call, -1},
    {"external_free", external_free, 1},
    {"external_define0", external_define_n<0>, 3},
    {"external_call0", external_call_n<0>, 1},
    {"external_define1", external_define_n<1>, 4},
    {"external_call1", external_call_n<1>, 2},
    {"external_define2", external_define_n<2>, 5},
    {"external_call2", external_call_n<2>, 3},
    {"external_define3", external_define_n<3>, 6},
    {"external_call3", external_call_n<3>, 4},
    {"external_define4", external_define_n<4>, 7},
    {"external_call4", external_call_n<4>, 5},
    {"external_define5", external_define_n<5>, 3},
    {"external_call5", external_call_n<5>, 6},
    {"external_define6", external_define_n<6>, 3},
    {"external_call6", external_call_n<6>, 7},
    {"external_define7", external_define_n<7>, 3},
    {"external_call7", external_call_n<7>, 8},
    {"external_define8", external_define_n<8>, 3},
    {"external_call8", external_call_n<8>, 9},
};

}  // namespace

const FunctionTableEntry* ExternalFunctionTable(size_t& count) {
  count = sizeof kExternalFunctions / sizeof kExternalFunctions[0];
  return kExternalFunctions;
}

}  // namespace vorlan
