#pragma once
// Inputs of the fuzz targets whose readers take a file name: each input is
// written to one file of a folder that this process owns alone.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace vorlan::fuzz {

inline const std::string& OwnFolder() {
  static const std::string folder = [] {
    std::string base = "/tmp/vorlan-fuzz-XXXXXX";
    if (mkdtemp(base.data()) == nullptr) abort();
    return base;
  }();
  return folder;
}

// The input as the file `name` of the folder; its path.
inline std::string InputFile(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = OwnFolder() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) abort();
  std::fclose(f);
  return path;
}

}  // namespace vorlan::fuzz
