#pragma once
// The system's text clipboard, in UTF-8. Before the game window exists (and
// in tests) the text stays inside the player.
#include <string>

namespace vorlan {

class Clipboard {
 public:
  bool HasText() const;
  std::string Text() const;
  void SetText(const std::string& utf8);

 private:
  std::string local_;
};

}  // namespace vorlan
