#include "library/file_names.h"

namespace vorlan {

namespace {

// 1-based position of the last character of name that is one of delims,
// 0 when there is none.
size_t LastDelimiter(std::string_view delims, std::string_view name) {
  size_t pos = name.find_last_of(delims);
  return pos == std::string_view::npos ? 0 : pos + 1;
}

}  // namespace

std::string FilenameName(std::string_view name) {
  return std::string(name.substr(LastDelimiter("\\:", name)));
}

std::string FilenamePath(std::string_view name) {
  return std::string(name.substr(0, LastDelimiter("\\:", name)));
}

std::string FilenameDir(std::string_view name) {
  size_t i = LastDelimiter("\\:", name);
  if (i > 1 && name[i - 1] == '\\' && name[i - 2] != '\\' && name[i - 2] != ':') --i;
  return std::string(name.substr(0, i));
}

std::string FilenameDrive(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') return std::string(name.substr(0, 2));
  if (name.size() >= 2 && name[0] == '\\' && name[1] == '\\') {
    // Walks (1-based, i) to the backslash after the share; the last
    // character is never counted, only dropped when it is a backslash.
    size_t len = name.size();
    size_t i = 3;
    int separators = 0;
    while (i < len && separators < 2) {
      if (name[i - 1] == '\\') ++separators;
      if (separators < 2) ++i;
    }
    if (i <= len && name[i - 1] == '\\') --i;
    return std::string(name.substr(0, i < len ? i : len));
  }
  return std::string();
}

std::string FilenameExt(std::string_view name) {
  size_t i = LastDelimiter(".\\:", name);
  if (i > 0 && name[i - 1] == '.') return std::string(name.substr(i - 1));
  return std::string();
}

std::string FilenameChangeExt(std::string_view name, std::string_view ext) {
  size_t i = LastDelimiter(".\\:", name);
  std::string out(i > 0 && name[i - 1] == '.' ? name.substr(0, i - 1) : name);
  out.append(ext);
  return out;
}

bool IsPathName(std::string_view name) { return name.find_first_of("\\/") != std::string_view::npos; }

}  // namespace vorlan
