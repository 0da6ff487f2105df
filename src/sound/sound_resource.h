#pragma once
// A sound resource: the bytes of its file as the game carries them, how it
// is meant to play, and the playback slot it holds once prepared.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorlan {

class CStream;

// How a sound plays (stored as these integers).
namespace sound_kind {
inline constexpr int32_t kNone = -1;
inline constexpr int32_t kNormal = 0;
inline constexpr int32_t kBackground = 1;
inline constexpr int32_t k3D = 2;
inline constexpr int32_t kMultimedia = 3;
}  // namespace sound_kind

struct CSound {
  int32_t Kind = sound_kind::kNone;
  std::string FileType;  // extension with its dot
  std::string FileName;  // without folder
  // The file's bytes; dropped once written to a temporary file.
  std::optional<std::vector<uint8_t>> Data;
  bool Preload = true;
  int32_t Effects = 0;
  double Volume = 1.0;
  double Pan = 0.0;
  int32_t Slot = -1;     // playback slot, -1 when not prepared
  std::string TempFile;  // written for a multimedia sound

  // Back to the values of a new resource. Freeing the slot is the sound
  // system's business; callers unprepare first.
  void ClearFields() { *this = CSound(); }
};

// The record as stored after the resource's name. Returns false for a
// version other than the one this reader knows; a record that ends early
// throws the stream's read error, as every resource reader does.
bool ReadSound(CStream& stream, CSound& sound);
void WriteSound(CStream& stream, const CSound& sound);

// The extension of a file name with its dot ("" when it has none), and the
// name without its folder; both separators count, as game names use
// backslashes.
std::string FileExtension(const std::string& name);
std::string FileNameOnly(const std::string& name);

}  // namespace vorlan
