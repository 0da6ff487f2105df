#pragma once
// Extension packages as stored in the game data. The section has no framing
// per record, so the whole record is parsed to keep the stream in step; the
// scrambled file contents stay a raw block until the packages are prepared.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gamedata/stream.h"

namespace vorlan {

struct CExtensionFunction {
  bool Loaded = false;  // false when its version word was wrong: left empty
  std::string Name;
  std::string ExternalName;
  int32_t CallConvention = 0;
  int32_t Id = 0;
  int32_t ArgCount = 0;
  std::array<int32_t, 17> ArgTypes{};
  int32_t ResultType = 2;
};

struct CExtensionConstant {
  bool Loaded = false;
  std::string Name;
  std::string ValueText;
};

struct CExtensionFile {
  bool Loaded = false;
  std::string FileName;
  int32_t Kind = 0;
  std::string InitFunction;
  std::string FinalFunction;
  std::vector<CExtensionFunction> Functions;
  std::vector<CExtensionConstant> Constants;
};

struct CExtensionPackage {
  std::string Name;
  std::string FolderName;
  std::vector<CExtensionFile> Files;
  std::vector<uint8_t> Contents;  // the plain block, still scrambled
};

// False when the package's version word is not 700. Stream faults throw.
bool ReadExtensionPackage(CStream& stream, CExtensionPackage& package);
void WriteExtensionPackage(CStream& stream, const CExtensionPackage& package);

}  // namespace vorlan
