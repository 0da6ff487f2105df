/*
 * Writes files held in the game data to disk and deletes them again later. Export asks Target for
 * a host path and passes it to WriteTo, which notes the outcome and the path in the file's own
 * record. RemoveExported relies on that note, so removal works from what was really written. The
 * secure flag is checked in both directions.
 */
#include "startup/included_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/atomic_file.h"
#include "platform/paths.h"

namespace vorlan {

void CIncludedFiles::Error(const std::string& message) const {
  if (sink_) sink_(sink_context_, message);
}

int32_t CIncludedFiles::Find(const std::string& name) const {
  for (size_t i = 0; i < files_.size(); ++i)
    if (files_[i].FileName == name) return static_cast<int32_t>(i);
  return -1;
}

std::string CIncludedFiles::Target(const CDataFile& file) {
  // Names from the game file stay inside their target folder.
  if (file.FileName.empty() || EscapesFolder(file.FileName)) return std::string();
  switch (file.ExportKind) {
    case 1:
      return HostPath(temp_folder_ + "/" + file.FileName);
    case 2:
      return HostPath(file.FileName);
    case 3: {
      if (secure_) {
        Error("In secure mode you cannot export a data file to an indicated directory.");
        return std::string();
      }
      std::string folder = HostPath(file.ExportFolder);
      std::error_code ec;
      std::filesystem::create_directories(folder, ec);
      return HostPath(JoinPath(folder, file.FileName));
    }
    default:
      return std::string();
  }
}

bool CIncludedFiles::Export(CDataFile& file) {
  if (!file.HasData()) return false;
  if (file.ExportKind == 0) return true;
  if (secure_ && LeavesCurrentFolder(file.FileName)) {
    Error("In secure mode you cannot export a data file to " + file.FileName);
    return false;
  }
  std::string target = Target(file);
  if (target.empty()) return false;
  bool ok = WriteTo(file, target);
  if (file.FreeAfterExport) Discard(file);
  return ok;
}

bool CIncludedFiles::WriteTo(CDataFile& file, const std::string& path) {
  if (!file.HasData()) return false;
  std::string host = HostPath(path);
  struct stat st;
  // lstat does not follow links, so a dangling symbolic link also counts as an existing file and
  // blocks the write unless Overwrite is set.
  if (lstat(host.c_str(), &st) == 0 && !file.Overwrite) return false;
  const bool ok = ReplaceFile(host, file.Data.data(), file.Data.size());
  if (ok) {
    file.WrittenByThisRun = true;
    file.WrittenPath = host;
  }
  return ok;
}

void CIncludedFiles::Discard(CDataFile& file) {
  if (!file.Stored) return;
  file.Data.clear();
  // clear leaves the capacity allocated; shrink_to_fit asks for the memory itself to be given
  // back.
  file.Data.shrink_to_fit();
  file.Stored = false;
}

bool CIncludedFiles::RemoveExported(CDataFile& file) {
  if (!file.RemoveAtEnd) return true;
  if (secure_ && LeavesCurrentFolder(file.FileName)) return false;
  if (file.ExportKind == 0) return true;
  if (file.ExportKind == 3 && secure_) return false;
  // A file that was already on disk and was not overwritten carries no note from this run, so it
  // is left where it is.
  if (!file.WrittenByThisRun) return false;
  return unlink(file.WrittenPath.c_str()) == 0;
}

void CIncludedFiles::ExtractAll() {
  for (CDataFile& file : files_) Export(file);
}

void CIncludedFiles::RemoveAll() {
  for (CDataFile& file : files_) RemoveExported(file);
}

}  // namespace vorlan
