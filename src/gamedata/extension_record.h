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
  // The source found for it in its package's source file; filled when the
  // packages are prepared, never stored.
  std::string CodeText;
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

// Kinds of package files.
namespace extension_kind {
inline constexpr int32_t kLibrary = 1;
inline constexpr int32_t kSource = 2;
inline constexpr int32_t kActions = 3;  // carries no content
inline constexpr int32_t kOther = 4;
}  // namespace extension_kind

// The files' contents as the package carries them: the first integer of
// Contents is a seed, the rest is scrambled with it (all but the first byte
// after the seed), and holds one compressed block for every file that is
// not an action library, in file order.
// The seed; throws StreamReadError when Contents is shorter than one.
int32_t ExtensionContentsSeed(const CExtensionPackage& package);
// One entry per file (empty for action libraries). Throws StreamReadError
// or DecompressError on damaged contents.
std::vector<std::vector<uint8_t>> DecodeExtensionContents(const CExtensionPackage& package);
// Sets Contents from one entry per file (entries of action libraries are
// ignored), scrambled with `seed`.
void EncodeExtensionContents(CExtensionPackage& package, int32_t seed,
                             const std::vector<std::vector<uint8_t>>& files);

}  // namespace vorlan
