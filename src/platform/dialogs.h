#pragma once
// Message and question boxes. Headless runs have no screen to show them on:
// they print to stderr, and questions take their default answer.
#include <string>

namespace vorlan {

class PlatformDialogs {
 public:
  explicit PlatformDialogs(bool headless) : headless_(headless) {}
  bool Headless() const { return headless_; }

  // Texts and captions are Windows-1252 game strings.
  void ShowMessage(const std::string& caption, const std::string& text) const;
  // A Yes/No question; true for Yes. Headless answers `default_answer`.
  bool AskYesNo(const std::string& caption, const std::string& text, bool default_answer) const;

 private:
  bool headless_;
};

}  // namespace vorlan
