#pragma once
// Colour, file and folder choosers drawn in the game window with the
// player's own forms.
#include <cstdint>
#include <string>
#include <vector>

namespace vorlan {

class CDialogs;

// The chosen colour, -1 when cancelled.
int32_t ChooseColor(CDialogs& dialogs, int32_t start);
// `filter` as games write it ("Text files|*.txt;*.log|All files|*.*"); the
// chosen file's name, "" when cancelled.
std::string ChooseFile(CDialogs& dialogs, const std::string& filter, const std::string& start, bool save);
// The chosen folder, "" when cancelled.
std::string ChooseFolder(CDialogs& dialogs, const std::string& caption, const std::string& start);

// The patterns of the first filter of a filter text ("*.txt", "*.log");
// none means every file.
std::vector<std::string> FilterPatterns(const std::string& filter);
// A name matched against a pattern with "*" and "?", without letter case.
bool MatchesPattern(const std::string& name, const std::string& pattern);

}  // namespace vorlan
