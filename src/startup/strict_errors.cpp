/*
 * Supplies an error window that prints the first run-time error to standard error and refuses to
 * continue from that one or a later one; the flag shared with the caller records that it happened.
 */
#include "startup/strict_errors.h"

#include <cstdio>

#include "base/terminal_text.h"

namespace vorlan {

namespace {

class StrictErrorWindow final : public CErrorWindow {
 public:
  explicit StrictErrorWindow(std::shared_ptr<bool> stopped) : stopped_(std::move(stopped)) {}
  bool Show(const std::string& text, CErrorMemo&, bool) override {
    if (!*stopped_) {
      std::fprintf(stderr, "%s\nvorlan: --strict: the game ends at its first error\n",
                   TerminalText(text).c_str());
      std::fflush(stderr);
    }
    *stopped_ = true;
    return false;
  }

 private:
  std::shared_ptr<bool> stopped_;
};

}  // namespace

std::unique_ptr<CErrorWindow> MakeStrictErrorWindow(std::shared_ptr<bool> stopped) {
  return std::make_unique<StrictErrorWindow>(std::move(stopped));
}

}  // namespace vorlan
