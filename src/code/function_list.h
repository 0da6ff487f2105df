#pragma once
// The names and argument counts of every built-in function, in id order.
#include <cstddef>
#include <cstdint>

namespace vorlan {

struct BuiltinFunctionName {
  const char* name;
  int32_t argCount;  // -1: any number from 0 to 16
};

extern const BuiltinFunctionName kBuiltinFunctionNames[];
extern const size_t kBuiltinFunctionCount;

}  // namespace vorlan
