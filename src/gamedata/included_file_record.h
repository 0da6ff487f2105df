#pragma once
// An included file as the game data stores it: a file the game carries,
// with where and how to write it out.
#include <cstdint>
#include <string>
#include <vector>

#include "gamedata/stream.h"

namespace vorlan {

struct CDataFile {
  std::string FileName;
  std::string SourcePath;
  bool Stored = false;
  int32_t SourceSize = 0;
  bool StoreInGame = false;
  std::vector<uint8_t> Data;
  int32_t ExportKind = 2;  // 0 none, 1 temporary folder, 2 working folder, 3 ExportFolder
  std::string ExportFolder;
  bool Overwrite = false;
  bool FreeAfterExport = true;
  bool RemoveAtEnd = true;
  // Set when this run wrote the file: only such files are removed at the
  // end, so a file the player already had is never deleted.
  bool WrittenByThisRun = false;
  std::string WrittenPath;

  // Only a file whose bytes travel in the game and are still held can be
  // written out.
  bool HasData() const { return Stored && StoreInGame; }
  bool operator==(const CDataFile&) const = default;
};

// The record: false when its version is not 800. Stream faults throw.
bool ReadIncludedFile(CStream& stream, CDataFile& file);
void WriteIncludedFile(CStream& stream, const CDataFile& file);

}  // namespace vorlan
