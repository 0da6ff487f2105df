#pragma once
// File names as games write them (backslashes, drive letters, any letter
// case) turned into paths of this system. Every file a game names goes
// through here.
#include <cstddef>
#include <string>

namespace vorlan {

// Backslashes become slashes. A drive letter ("C:\dir") or a path from the
// root of the drive ("\dir") lands in that drive's folder under the user's
// data folder (see DriveRoot), so a game's absolute Windows paths stay
// usable and stay in one place; a path from the root whose first folder
// exists on this system ("/tmp/...", as the player hands out) is taken as is. Relative names stay relative. When the name
// does not exist as written, each part of it is looked up without regard
// to letter case, as Windows games expect; the first match wins, and parts
// that do not exist at all stay as written.
std::string HostPath(const std::string& game_name);

// The folder standing in for drive `letter` (a-z):
// $XDG_DATA_HOME/vorlan/drives/<letter>, or ~/.local/share/... without it.
// Overridable with VORLAN_DRIVES (the folder holding the drive folders).
std::string DriveRoot(char letter);

// True when the name, taken relative to some folder, could leave it: an
// absolute path, a drive letter, or a ".." part.
bool EscapesFolder(const std::string& game_name);

// True when the name reaches beyond the current folder: it holds a folder
// separator of either kind, or once mapped to this system (drive letters
// and all) it is not a plain entry of the current folder. Secure mode
// judges every name a game would write through this one test.
bool LeavesCurrentFolder(const std::string& game_name);

// A name from game data made safe as a piece of one path part: ASCII
// letters, digits, ".", "_" and "-" stay, every other byte becomes "_",
// and at most max_length bytes are kept. Folder separators, drive colons
// and control characters cannot survive it.
std::string SafeNamePart(const std::string& part, size_t max_length);

// Joins a folder and a name with one slash.
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace vorlan
