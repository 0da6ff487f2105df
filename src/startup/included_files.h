#pragma once
// Files a game carries inside its data, written to disk when the game starts
// or on request, and removed again when it ends.
#include <cstdint>
#include <string>
#include <vector>

#include "gamedata/included_file_record.h"

namespace vorlan {

// Export and removal. Messages go to the error reporter given at creation;
// they are the game's own run-time errors.
class CIncludedFiles {
 public:
  using ErrorSink = void (*)(void* context, const std::string& message);

  // Works on the list loaded with the game data, which outlives it.
  explicit CIncludedFiles(std::vector<CDataFile>& files) : files_(files) {}
  void SetTempFolder(std::string folder) { temp_folder_ = std::move(folder); }
  void SetSecureMode(bool secure) { secure_ = secure; }
  void SetErrorSink(ErrorSink sink, void* context) {
    sink_ = sink;
    sink_context_ = context;
  }

  int32_t Find(const std::string& name) const;
  bool Export(CDataFile& file);
  bool WriteTo(CDataFile& file, const std::string& path);
  void Discard(CDataFile& file);
  bool RemoveExported(CDataFile& file);
  // Start-up: every file in order; single failures do not matter.
  void ExtractAll();
  // Shut-down: every file marked for removal that this run wrote.
  void RemoveAll();

 private:
  void Error(const std::string& message) const;
  // The host path a file is exported to, or empty when it has none.
  std::string Target(const CDataFile& file);

  std::vector<CDataFile>& files_;
  std::string temp_folder_;
  bool secure_ = false;
  ErrorSink sink_ = nullptr;
  void* sink_context_ = nullptr;
};

}  // namespace vorlan
