#pragma once
// Taking game file names apart. Names are in the games' own syntax: "\"
// separates folders, "X:" names a drive, "\\server\share" a network share.
#include <string>
#include <string_view>

namespace vorlan {

// After the last "\" or ":".
std::string FilenameName(std::string_view name);
// Up to and including the last "\" or ":".
std::string FilenamePath(std::string_view name);
// The path without its final "\", except after a drive or another "\".
std::string FilenameDir(std::string_view name);
// "X:", "\\server\share", or "".
std::string FilenameDrive(std::string_view name);
// From the last "." after the last "\" or ":", with the dot; or "".
std::string FilenameExt(std::string_view name);
// The extension replaced by (or, without one, followed by) ext.
std::string FilenameChangeExt(std::string_view name, std::string_view ext);

// True when the name holds a folder separator of either kind: such names
// are what secure mode refuses to write.
bool IsPathName(std::string_view name);

}  // namespace vorlan
