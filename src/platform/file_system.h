#pragma once
// File and folder operations on host paths (already mapped by HostPath),
// and the attribute bits games know from their original platform.
#include <cstdint>
#include <string>
#include <vector>

namespace vorlan {

// Attribute bits, as the game constants fa_* number them.
namespace attr {
inline constexpr int32_t kReadOnly = 1;
inline constexpr int32_t kHidden = 2;
inline constexpr int32_t kSystem = 4;
inline constexpr int32_t kVolumeId = 8;
inline constexpr int32_t kDirectory = 16;
inline constexpr int32_t kArchive = 32;
}  // namespace attr

// The attribute bits of a host path, or -1 when it cannot be examined.
// Folders are kDirectory; regular files kArchive (as a freshly written file
// is on the original platform), plus kReadOnly when this user may not
// write them; other kinds (devices, pipes, sockets) kSystem; names starting
// with "." (except "." and "..") are kHidden.
int32_t HostAttributes(const std::string& path);

bool IsRegularFile(const std::string& path);  // symbolic links followed
bool IsDirectory(const std::string& path);

struct FolderEntry {
  std::string Name;
  int32_t Attributes = 0;
};
// Every entry of the folder, "." and ".." included, sorted by name without
// regard to case (the order games see on their original platform). Empty
// when the folder cannot be read.
std::vector<FolderEntry> ListFolder(const std::string& folder);

// Deletes a file (not a folder).
bool DeleteHostFile(const std::string& path);
// Moves a file or folder; fails when the target exists.
bool RenameNoReplace(const std::string& from, const std::string& to);
// Copies a file's bytes over the target; copying a file onto itself fails.
bool CopyHostFile(const std::string& from, const std::string& to);
// Creates the folder and every missing parent.
bool MakeFolders(const std::string& path);

// Total and free bytes of the file system that holds the path.
bool DiskSpace(const std::string& path, double& total, double& free);

}  // namespace vorlan
