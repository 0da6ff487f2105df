/*
 * Reads and writes the stored record of a sound and splits file names. ReadSound and WriteSound
 * must keep the same field order, as the record carries no field names.
 */
#include "sound/sound_resource.h"

#include "gamedata/stream.h"

namespace vorlan {

namespace {
constexpr int32_t kSoundVersion = 800;
}

bool ReadSound(CStream& s, CSound& sound) {
  // Cleared before the version check, so a refused record leaves default fields rather than old
  // ones.
  sound.ClearFields();
  if (s.ReadInteger() != kSoundVersion) return false;
  sound.Kind = s.ReadInteger();
  sound.FileType = s.ReadString();
  sound.FileName = s.ReadString();
  if (s.ReadBoolean()) {
    std::unique_ptr<CStream> block = s.ReadCompressedBlock();
    sound.Data = block->Bytes();
  }
  sound.Effects = s.ReadInteger();
  sound.Volume = s.ReadReal();
  sound.Pan = s.ReadReal();
  sound.Preload = s.ReadBoolean();
  return true;
}

void WriteSound(CStream& s, const CSound& sound) {
  s.WriteInteger(kSoundVersion);
  s.WriteInteger(sound.Kind);
  s.WriteString(sound.FileType);
  s.WriteString(sound.FileName);
  s.WriteBoolean(sound.Data.has_value());
  if (sound.Data) {
    CStream block(*sound.Data);
    s.WriteCompressedBlock(block);
  }
  s.WriteInteger(sound.Effects);
  s.WriteReal(sound.Volume);
  s.WriteReal(sound.Pan);
  s.WriteBoolean(sound.Preload);
}

std::string FileNameOnly(const std::string& name) {
  size_t cut = name.find_last_of("/\\");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

std::string FileExtension(const std::string& name) {
  std::string base = FileNameOnly(name);
  // The folder is already cut off, so a dot in it does not count: "v1.2/boom" gives "",
  // "v1.2/boom.wav" gives ".wav".
  size_t dot = base.rfind('.');
  return dot == std::string::npos ? std::string() : base.substr(dot);
}

}  // namespace vorlan
