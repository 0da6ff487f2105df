/*
 * Reads and writes one included file record, whose data bytes are present only when both Stored
 * and StoreInGame are set.
 */
#include "gamedata/included_file_record.h"

namespace vorlan {

bool ReadIncludedFile(CStream& s, CDataFile& f) {
  if (s.ReadInteger() != 800) return false;
  f.FileName = s.ReadString();
  f.SourcePath = s.ReadString();
  f.Stored = s.ReadBoolean();
  f.SourceSize = s.ReadInteger();
  f.StoreInGame = s.ReadBoolean();
  // Clearing first keeps a reused struct from holding old bytes when the record carries none.
  f.Data.clear();
  if (f.Stored && f.StoreInGame) {
    size_t n = s.ReadLength();
    f.Data.resize(n);
    s.ReadBytes(f.Data.data(), n);
  }
  f.ExportKind = s.ReadInteger();
  f.ExportFolder = s.ReadString();
  f.Overwrite = s.ReadBoolean();
  f.FreeAfterExport = s.ReadBoolean();
  f.RemoveAtEnd = s.ReadBoolean();
  return true;
}

void WriteIncludedFile(CStream& s, const CDataFile& f) {
  s.WriteInteger(800);
  s.WriteString(f.FileName);
  s.WriteString(f.SourcePath);
  // This has to be the same test the reader makes on the two flags. It does not look at Data, so
  // an empty Data is written as length 0.
  bool with_data = f.HasData();
  s.WriteBoolean(f.Stored);
  s.WriteInteger(f.SourceSize);
  s.WriteBoolean(f.StoreInGame);
  if (with_data) {
    s.WriteInteger(static_cast<int32_t>(f.Data.size()));
    s.WriteBytes(f.Data.data(), f.Data.size());
  }
  s.WriteInteger(f.ExportKind);
  s.WriteString(f.ExportFolder);
  s.WriteBoolean(f.Overwrite);
  s.WriteBoolean(f.FreeAfterExport);
  s.WriteBoolean(f.RemoveAtEnd);
}

}  // namespace vorlan
