/*
 * Wraps a C stream as a text file, with Peek and Get as the base of the reading methods.
 * ReadString and ReadReal stop before a line end, so ReadLine has to follow to reach the next
 * line. A read error is remembered in read_error_ and makes later ReadString, ReadReal and
 * ReadLine calls return false.
 */
#include "library/text_file.h"

#include "code/value.h"

namespace vorlan {

std::unique_ptr<CTextFile> CTextFile::OpenRead(const std::string& host_path) {
  // Binary mode leaves CR and LF as they are for the line-end tests.
  FILE* f = std::fopen(host_path.c_str(), "rbe");
  if (!f) return nullptr;
  return std::unique_ptr<CTextFile>(new CTextFile(f, Mode::Read));
}

std::unique_ptr<CTextFile> CTextFile::OpenWrite(const std::string& host_path, bool append) {
  FILE* f = std::fopen(host_path.c_str(), append ? "abe" : "wbe");
  if (!f) return nullptr;
  return std::unique_ptr<CTextFile>(new CTextFile(f, Mode::Write));
}

CTextFile::~CTextFile() { Close(); }

bool CTextFile::Close() {
  if (!file_) return true;
  bool ok = std::fclose(file_) == 0;
  // Null marks the file as closed: the destructor does not close it twice, and later reads and
  // writes fail.
  file_ = nullptr;
  return ok;
}

int CTextFile::Peek() {
  if (!file_) return -1;
  int c = std::getc(file_);
  if (c == EOF) {
    if (std::ferror(file_)) read_error_ = true;
    return -1;
  }
  std::ungetc(c, file_);
  return c;
}

int CTextFile::Get() {
  if (!file_) return -1;
  int c = std::getc(file_);
  if (c == EOF) {
    if (std::ferror(file_)) read_error_ = true;
    return -1;
  }
  return c;
}

bool CTextFile::ReadString(std::string& out) {
  out.clear();
  while (true) {
    int c = Peek();
    if (c < 0 || c == '\r' || c == '\n') break;
    // The part read so far stays in out, and the rest of the line stays unread.
    if (out.size() >= kMaxStringLength) return false;
    out.push_back(static_cast<char>(Get()));
  }
  return !read_error_;
}

bool CTextFile::ReadReal(double& out) {
  out = ReadRealText(*this);
  return !read_error_;
}

bool CTextFile::ReadLine() {
  while (true) {
    int c = Get();
    if (c < 0 || c == '\n') break;
    if (c == '\r') {
      // CR LF is one line end; after a lone CR the next line's first character must stay unread.
      if (Peek() == '\n') Get();
      break;
    }
  }
  return !read_error_;
}

bool CTextFile::Eof() { return Peek() < 0; }

bool CTextFile::Eoln() {
  int c = Peek();
  return c < 0 || c == '\r' || c == '\n';
}

bool CTextFile::Write(std::string_view text) {
  if (!file_) return false;
  return text.empty() || std::fwrite(text.data(), 1, text.size(), file_) == text.size();
}

bool CTextFile::Flush() { return file_ && std::fflush(file_) == 0; }

}  // namespace vorlan
