/*
 * Moves extension packages between the game data stream and their structs, and separately packs
 * and unpacks the scrambled file contents they hold. Reading goes from package to files to each
 * file's functions and constants, with a version word before every record. Writing repeats that
 * order exactly, since the fields carry no marks of their own. Contents passes through both as raw
 * bytes; the decode and encode pair works on it in memory and matches blocks to files by order
 * alone.
 */
#include "gamedata/extension_record.h"

#include <algorithm>

#include "gamedata/scramble.h"

namespace vorlan {

namespace {
constexpr int32_t kVersion = 700;

// Counts that are read before their items are allocated: each item takes at
// least its version word, so a count above remaining/4 cannot be genuine.
size_t ReadCount(CStream& s) {
  int32_t n = s.ReadInteger();
  if (n < 0) throw StreamReadError("negative count");
  // With 12 bytes left a count of 3 passes and 4 throws. The sign is tested first because a
  // negative value cast to size_t would turn huge.
  if (static_cast<size_t>(n) > s.Remaining() / 4) throw StreamReadError("count past the end");
  return static_cast<size_t>(n);
}

void ReadFunction(CStream& s, CExtensionFunction& f) {
  // On another version only this word is consumed, the entry stays in its list with Loaded false,
  // and the caller reads on from the next word.
  if (s.ReadInteger() != kVersion) return;
  f.Loaded = true;
  f.Name = s.ReadString();
  f.ExternalName = s.ReadString();
  f.CallConvention = s.ReadInteger();
  f.Id = s.ReadInteger();
  f.ArgCount = s.ReadInteger();
  // All 17 type words are stored whatever ArgCount says, so a function with 2 arguments still
  // takes 17 integers here.
  for (auto& t : f.ArgTypes) t = s.ReadInteger();
  f.ResultType = s.ReadInteger();
}

void ReadConstant(CStream& s, CExtensionConstant& c) {
  if (s.ReadInteger() != kVersion) return;
  c.Loaded = true;
  c.Name = s.ReadString();
  c.ValueText = s.ReadString();
}

void ReadFile(CStream& s, CExtensionFile& file) {
  if (s.ReadInteger() != kVersion) return;
  file.Loaded = true;
  file.FileName = s.ReadString();
  file.Kind = s.ReadInteger();
  file.InitFunction = s.ReadString();
  file.FinalFunction = s.ReadString();
  // Items are added as they are read, so a false count cannot allocate
  // more than the data holds.
  for (size_t i = ReadCount(s); i > 0; --i) ReadFunction(s, file.Functions.emplace_back());
  for (size_t i = ReadCount(s); i > 0; --i) ReadConstant(s, file.Constants.emplace_back());
}
}  // namespace

bool ReadExtensionPackage(CStream& s, CExtensionPackage& p) {
  if (s.ReadInteger() != kVersion) return false;
  p.Name = s.ReadString();
  p.FolderName = s.ReadString();
  for (size_t i = ReadCount(s); i > 0; --i) ReadFile(s, p.Files.emplace_back());
  size_t n = s.ReadLength();
  p.Contents.resize(n);
  s.ReadBytes(p.Contents.data(), n);
  return true;
}

void WriteExtensionPackage(CStream& s, const CExtensionPackage& p) {
  s.WriteInteger(kVersion);
  s.WriteString(p.Name);
  s.WriteString(p.FolderName);
  s.WriteInteger(static_cast<int32_t>(p.Files.size()));
  for (const auto& file : p.Files) {
    s.WriteInteger(kVersion);
    s.WriteString(file.FileName);
    s.WriteInteger(file.Kind);
    s.WriteString(file.InitFunction);
    s.WriteString(file.FinalFunction);
    s.WriteInteger(static_cast<int32_t>(file.Functions.size()));
    for (const auto& f : file.Functions) {
      s.WriteInteger(kVersion);
      s.WriteString(f.Name);
      s.WriteString(f.ExternalName);
      s.WriteInteger(f.CallConvention);
      s.WriteInteger(f.Id);
      s.WriteInteger(f.ArgCount);
      for (int32_t t : f.ArgTypes) s.WriteInteger(t);
      s.WriteInteger(f.ResultType);
    }
    s.WriteInteger(static_cast<int32_t>(file.Constants.size()));
    for (const auto& c : file.Constants) {
      s.WriteInteger(kVersion);
      s.WriteString(c.Name);
      s.WriteString(c.ValueText);
    }
  }
  s.WriteInteger(static_cast<int32_t>(p.Contents.size()));
  s.WriteBytes(p.Contents.data(), p.Contents.size());
}

namespace {
// The scrambled range starts one byte after the seed: the byte right after
// it is stored plain.
constexpr int64_t kScrambleStart = 5;
}  // namespace

int32_t ExtensionContentsSeed(const CExtensionPackage& p) {
  // The cap at 4 keeps the view inside a shorter Contents, so a 3-byte one runs out in
  // ReadInteger.
  CStream s(p.Contents.data(), std::min<size_t>(p.Contents.size(), 4));
  return s.ReadInteger();
}

std::vector<std::vector<uint8_t>> DecodeExtensionContents(const CExtensionPackage& p) {
  CStream s(p.Contents);
  const int32_t seed = s.ReadInteger();
  DescrambleRange(s, seed, kScrambleStart, 0);
  std::vector<std::vector<uint8_t>> files;
  files.reserve(p.Files.size());
  for (const CExtensionFile& file : p.Files) {
    // The entry is added before the kind is tested, so result and file indexes agree: kinds 2, 3,
    // 1 give three entries, the second empty, from two blocks.
    std::vector<uint8_t>& bytes = files.emplace_back();
    if (file.Kind == extension_kind::kActions) continue;
    bytes = s.ReadCompressedBlock()->Bytes();
  }
  return files;
}

void EncodeExtensionContents(CExtensionPackage& p, int32_t seed, const std::vector<std::vector<uint8_t>>& files) {
  CStream s;
  s.WriteInteger(seed);
  for (size_t i = 0; i < p.Files.size(); ++i) {
    if (p.Files[i].Kind == extension_kind::kActions) continue;
    // A file without an entry still gets an empty block, because decoding expects one for each
    // file that is not an action library.
    s.WriteCompressedBlock(i < files.size() ? CStream(files[i]) : CStream());
  }
  ScrambleRange(s, seed, kScrambleStart, 0);
  p.Contents = s.Bytes();
}

}  // namespace vorlan
