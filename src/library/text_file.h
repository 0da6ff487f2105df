#pragma once
// A text file open for reading or for writing, line by line. Lines end in
// CR LF, LF or a lone CR when read; the player writes CR LF.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "library/real_text.h"

namespace vorlan {

class CTextFile : public CharSource {
 public:
  enum class Mode { Read, Write };

  // Null when the file cannot be opened. `host_path` is already mapped.
  static std::unique_ptr<CTextFile> OpenRead(const std::string& host_path);
  // Creates or empties the file, or with `append` keeps it and writes at
  // its end.
  static std::unique_ptr<CTextFile> OpenWrite(const std::string& host_path, bool append);

  ~CTextFile() override;
  CTextFile(const CTextFile&) = delete;
  CTextFile& operator=(const CTextFile&) = delete;

  Mode GetMode() const { return mode_; }

  // Reading. False on a read error.
  // The rest of the line, leaving the line end in place.
  bool ReadString(std::string& out);
  bool ReadReal(double& out);
  // Skips the rest of the line and its line end.
  bool ReadLine();
  bool Eof();
  bool Eoln();
  int Peek() override;
  int Get() override;

  // Writing. False when the bytes did not reach the file.
  bool Write(std::string_view text);
  bool Flush();

  // False when closing failed; the file is closed either way.
  bool Close();

 private:
  CTextFile(FILE* file, Mode mode) : file_(file), mode_(mode) {}
  FILE* file_;
  Mode mode_;
  bool read_error_ = false;
};

}  // namespace vorlan
