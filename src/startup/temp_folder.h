#pragma once
// The player's private temporary folder: made when the program starts,
// removed with everything in it when the program ends.
#include <string>

namespace vorlan {

class CTempFolder {
 public:
  CTempFolder() = default;
  ~CTempFolder() { Remove(); }
  CTempFolder(const CTempFolder&) = delete;
  CTempFolder& operator=(const CTempFolder&) = delete;

  // Makes "vn_ttt_" + a number from 0 to 99999 in the first base that works:
  // the first line of "tempdir.txt" in `program_folder`, else $TMPDIR, $TEMP
  // or $TMP, else /tmp; then /tmp; then the working folder. Created with
  // mode 0700 in one step, so no other user can slip a folder in first.
  // False (after which Path() is still set) when no folder could be made.
  bool Create(const std::string& program_folder);
  // Removes the folder and everything below it without following links.
  void Remove();

  const std::string& Path() const { return path_; }
  bool Created() const { return created_; }
  // A new file name in the folder: "a" + a number from 0 to 99999 + suffix.
  std::string TempFileName(const std::string& suffix) const;

 private:
  bool TryBase(const std::string& base);

  std::string path_;
  bool created_ = false;
};

}  // namespace vorlan
