#pragma once
// Shared by the files that bind the graphics built-ins: argument reading and
// the way from an instance to its graphics subsystem.
#include <cstdint>
#include <iterator>
#include <string>

#include "base/numbers.h"
#include "code/function_registry.h"
#include "code/value.h"
#include "graphics/graphics.h"
#include "graphics/graphics_functions.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan::gfxfn {

inline double Real(const RValue* args, int i) { return args[i].Real(); }
inline int32_t Int(const RValue* args, int i) { return RoundToInt(args[i].Real()); }
inline int64_t Int64(const RValue* args, int i) { return RoundToInt64(args[i].Real()); }
inline bool Bool(const RValue* args, int i) { return args[i].Real() >= 0.5; }
inline std::string Str(const RValue* args, int i) { return args[i].StdString(); }
inline double Radians(double degrees) { return degrees * 3.14159265358979323846 / 180.0; }

inline CGraphics* Gfx(CInstance& self) { return &self.runner().Graphics(); }
// The size of the room being played (of a new room between rooms).
int32_t RoomWidth(CInstance& self);
int32_t RoomHeight(CInstance& self);
inline void Error(CInstance& self, const std::string& message) { self.runner().ShowRuntimeError(message, false); }

#define VORLAN_GFX_BUILTIN(name) \
  void name(CInstance& self, CInstance& other, int32_t argc, RValue& result, const RValue* args)

// The segments of the module's table, in registry order.
extern const FunctionTableEntry kDisplayFunctions[];
extern const size_t kDisplayFunctionCount;
extern const FunctionTableEntry kScreenFunctions[];
extern const size_t kScreenFunctionCount;
extern const FunctionTableEntry kDrawFunctions[];
extern const size_t kDrawFunctionCount;
extern const FunctionTableEntry kTextureFunctions[];
extern const size_t kTextureFunctionCount;
extern const FunctionTableEntry kSurfaceFunctions[];
extern const size_t kSurfaceFunctionCount;
extern const FunctionTableEntry kRoomDrawFunctions[];
extern const size_t kRoomDrawFunctionCount;
extern const FunctionTableEntry kTextFunctions[];
extern const size_t kTextFunctionCount;
extern const FunctionTableEntry kD3DFunctions[];
extern const size_t kD3DFunctionCount;

}  // namespace vorlan::gfxfn
