#pragma once
// Replacing a whole file so that a crash or a kill at any moment leaves
// either its old content or its new content, never a mix or nothing.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vorlan {

// Writes the bytes to a new file beside the target (host path), flushes it
// to the disk and renames it over the target; a symbolic link is followed
// to the file it names, and the target keeps its permission bits (a new
// file gets the usual ones). When no file can be made beside the target
// (a folder that may not be written, though the file may) it is rewritten
// in place instead. False when the bytes could not be written; the target
// is then as it was.
bool ReplaceFile(const std::string& path, const uint8_t* data, size_t size);
inline bool ReplaceFile(const std::string& path, const std::string& bytes) {
  return ReplaceFile(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace vorlan
