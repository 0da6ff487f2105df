/*
 * Loads resource files and the text files they name, and writes both kinds, with paths taken from
 * the project folder. Load stores the current file name, which Fail, GameString and TextFile put
 * into their messages, so it has to run before them. Faults are thrown as ProjectError, while text
 * that loses characters only adds a warning.
 */
#include "build/resource_files.h"

namespace vorlan::builder {

namespace fs = std::filesystem;

Json ResourceFileReader::Load(const std::string& relative, const std::string& manifest_path) {
  fs::path path = ResolveProjectPath(folder_, relative, "game.json: " + manifest_path);
  std::string shown = relative + " (game.json: " + manifest_path + ")";
  std::vector<uint8_t> bytes = ReadBinaryFile(path, shown);
  // Set between reading and parsing: a file that cannot be read is reported against its game.json
  // field, and bad JSON against the file itself.
  file_ = relative;
  try {
    return Json::parse(bytes.begin(), bytes.end());
  } catch (const Json::parse_error& e) {
    std::string what = e.what();
    // The library starts its message with a bracketed exception id; only the text after it is
    // shown.
    size_t close = what.find("] ");
    throw ProjectError(file_ + ": not valid JSON: " + (close == std::string::npos ? what : what.substr(close + 2)));
  }
}

void ResourceFileReader::Fail(const std::string& path, const std::string& message) const {
  throw ProjectError(file_ + ": " + (path.empty() ? std::string() : path + ": ") + message);
}

std::string ResourceFileReader::GameString(const Json& value, const std::string& path) {
  std::string text = AsText(value, path);
  std::string bytes = Utf8ToCp1252(text);
  if (Cp1252ToUtf8(bytes) != text)
    warnings_.push_back(file_ + ": " + path + ": characters that Windows-1252 cannot hold were replaced");
  return bytes;
}

std::string ResourceFileReader::TextFile(const Json& value, const std::string& path) {
  std::string relative = AsText(value, path);
  fs::path file = ResolveProjectPath(folder_, relative, file_ + ": " + path);
  std::string text = ReadTextFile(file, relative + " (" + file_ + ": " + path + ")", warnings_);
  CodeFileLog::Record(relative, text);
  return text;
}

void ResourceFileWriter::WriteJson(const std::string& relative, const Json& value) {
  std::string text = PrintJson(value);
  WriteBinaryFile(folder_ / relative, std::vector<uint8_t>(text.begin(), text.end()));
}

void ResourceFileWriter::WriteText(const std::string& relative, const std::string& cp1252_text) {
  WriteTextFile(folder_ / relative, cp1252_text);
}

}  // namespace vorlan::builder
