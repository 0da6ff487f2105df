/*
 * Draws a colour grid and a file or folder list inside the game window and returns what the player
 * picked. Each public chooser builds a form on the stack, hands it to RunModalForm and reads the
 * result once that returns. Draw first centres the form and stores its corner; Handle tests clicks
 * against boxes computed from that same corner, so pictures and hit areas agree. A form sets
 * Closed when it is done, and only an accepting path stores a result. Paths are UTF-8 towards the
 * file system and Windows-1252 for display, matching and the returned text.
 */
#include "dialogs/choosers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "base/codepage.h"
#include "dialogs/dialogs.h"
#include "dialogs/modal_form.h"
#include "dialogs/text_field.h"
#include "graphics/graphics.h"
#include "graphics/text.h"
#include "input/key_codes.h"
#include "platform/paths.h"
#include "runtime/runner.h"

namespace vorlan {

namespace fs = std::filesystem;

namespace {

// Colours are packed with red in the low byte, then green, then blue, as BasicColors builds them.
// So kLit, 0xCC6600 in hex, is red 0, green 102, blue 204.
constexpr int32_t kPanel = 15790320;
constexpr int32_t kEdge = 8421504;
constexpr int32_t kLit = 13395456;
constexpr int32_t kWhite = 16777215;

// The right and bottom edges are outside the box, so boxes that touch never both claim a pixel. A
// box at X 10 with W 20 holds 10 to 29.
struct RBox {
  int32_t X = 0, Y = 0, W = 0, H = 0;
  bool Contains(int32_t px, int32_t py) const { return px >= X && py >= Y && px < X + W && py < Y + H; }
};

// Centres the caption by halving the space left over. A caption wider than the box makes that
// space negative and sticks out on both sides.
void DrawButton(CFormPainter& p, const CFont& f, const RBox& b, const std::string& caption) {
  p.Fill(b.X, b.Y, b.X + b.W, b.Y + b.H, 14211288);
  p.Frame(b.X, b.Y, b.X + b.W, b.Y + b.H, kEdge);
  p.Text(f, caption, b.X + (b.W - LineWidth(f, caption)) / 2, b.Y + (b.H - LineHeight(f)) / 2, 0);
}

// The 48 colours of the chooser, as game colours.
std::array<int32_t, 48> BasicColors() {
  static const uint8_t kLevels[] = {0, 64, 128, 192, 255};
  std::array<int32_t, 48> out{};
  // Grey ramp first, then hues at two strengths.
  for (int32_t i = 0; i < 8; ++i) {
    // Multiplying before dividing keeps the ramp even and ends it exactly at 255: i = 3 gives 765
    // / 7 = 109, i = 7 gives 255.
    const int32_t v = i * 255 / 7;
    out[static_cast<size_t>(i)] = v | (v << 8) | (v << 16);
  }
  const int32_t hues[8][3] = {{255, 0, 0}, {255, 128, 0}, {255, 255, 0}, {0, 255, 0},
                              {0, 255, 255}, {0, 0, 255}, {128, 0, 255}, {255, 0, 255}};
  // Fills entries 8 to 47, one hue per column. The first four rows scale the hues by levels 64,
  // 128, 192 and 255. Orange (255, 128, 0) in row 1 has k = 128 / 255, which gives red 128, green
  // 64, blue 0 at index 8 + 8 + 1 = 17.
  for (int32_t row = 0; row < 5; ++row)
    for (int32_t h = 0; h < 8; ++h) {
      const double k = kLevels[row < 4 ? row + 1 : 2] / 255.0;
      const int32_t lift = row == 4 ? 128 : 0;
      auto ch = [&](int32_t c) { return std::min(255, static_cast<int32_t>(c * k + lift * (255 - c) / 255)); };
      out[static_cast<size_t>(8 + row * 8 + h)] = ch(hues[h][0]) | (ch(hues[h][1]) << 8) | (ch(hues[h][2]) << 16);
    }
  return out;
}

// Keeps the highlighted colour (chosen_) apart from the answer (result_). Only Accept copies one
// to the other, so Escape, Cancel and a close event all leave the result at -1.
class CColorForm : public CModalForm {
 public:
  CColorForm(CDialogs& d, int32_t start) : dialogs_(d), colors_(BasicColors()), chosen_(start) {}
  int32_t Result() const { return result_; }
  void Cancel() override { Closed = true; }
  std::string Describe() const override { return "Colour: " + std::to_string(chosen_); }

  void Draw(CFormPainter& p) override {
    // Recomputed on each draw because the drawing area may change size. Handle uses the corner
    // stored here, so a form must be drawn before its clicks can hit the right boxes.
    Place(p.G);
    const CFont& f = dialogs_.Font("Arial", 10, 0);
    p.Fill(x_, y_, x_ + kW, y_ + kH, kPanel);
    p.Frame(x_, y_, x_ + kW, y_ + kH, kEdge);
    for (int32_t i = 0; i < 48; ++i) {
      const RBox b = Cell(i);
      p.Fill(b.X, b.Y, b.X + b.W, b.Y + b.H, colors_[static_cast<size_t>(i)]);
      // The frame goes one pixel outside the 20 pixel cell, into the 4 pixel gap of the 24 pixel
      // grid. Black marks the cursor cell.
      p.Frame(b.X - 1, b.Y - 1, b.X + b.W + 1, b.Y + b.H + 1, i == cursor_ ? 0 : kEdge);
    }
    const RBox swatch{x_ + 12, y_ + 12 + 6 * 24 + 4, 60, 24};
    // A negative start colour is shown as black; chosen_ itself is not changed by this.
    p.Fill(swatch.X, swatch.Y, swatch.X + swatch.W, swatch.Y + swatch.H, chosen_ < 0 ? 0 : chosen_);
    p.Frame(swatch.X, swatch.Y, swatch.X + swatch.W, swatch.Y + swatch.H, 0);
    DrawButton(p, f, Ok(), "OK");
    DrawButton(p, f, CancelBox(), "Cancel");
  }

  void Handle(const RFormEvent& e) override {
    if (e.Type == RFormEvent::kClose) Closed = true;
    if (e.Type == RFormEvent::kKeyDown) {
      if (e.Key == vk::kEscape) Closed = true;
      if (e.Key == vk::kEnter || e.Key == vk::kSpace) Accept();
      // Left and right move one cell, up and down one row of eight. Any other key gives 0 and
      // leaves the choice alone.
      const int32_t step = e.Key == vk::kLeft ? -1 : e.Key == vk::kRight ? 1 : e.Key == vk::kUp ? -8
                           : e.Key == vk::kDown                        ? 8
                                                                       : 0;
      if (step != 0) {
        // The first arrow key lands on cell 0, since no cell is marked at the start. Later moves
        // are clamped to the grid: up from cell 3 gives -5 and so cell 0, down from 45 gives 53
        // and so 47. Right from 7 runs on to 8, the start of the next row.
        cursor_ = cursor_ < 0 ? 0 : std::clamp(cursor_ + step, 0, 47);
        chosen_ = colors_[static_cast<size_t>(cursor_)];
      }
    }
    // Acts on release of the first button. Clicking a colour only selects it; OK or Enter is still
    // needed to confirm.
    if (e.Type == RFormEvent::kMouseUp && e.Button == 1) {
      for (int32_t i = 0; i < 48; ++i)
        if (Cell(i).Contains(e.X, e.Y)) {
          cursor_ = i;
          chosen_ = colors_[static_cast<size_t>(i)];
        }
      if (Ok().Contains(e.X, e.Y)) Accept();
      if (CancelBox().Contains(e.X, e.Y)) Closed = true;
    }
  }

 private:
  // Eight columns and six rows of 24 pixels inside 12 pixel margins, with 40 more below for the
  // swatch and buttons: 216 by 208.
  static constexpr int32_t kW = 12 + 8 * 24 + 12, kH = 12 + 6 * 24 + 40 + 12;
  void Place(CGraphics& g) {
    x_ = (g.Screen.DrawWidth - kW) / 2;
    y_ = (g.Screen.DrawHeight - kH) / 2;
  }
  // Index 17 is column 1, row 2, so its box starts at x_ + 38, y_ + 62. The extra 2 centres the 20
  // pixel cell in its 24 pixel square.
  RBox Cell(int32_t i) const { return {x_ + 12 + (i % 8) * 24 + 2, y_ + 12 + (i / 8) * 24 + 2, 20, 20}; }
  RBox Ok() const { return {x_ + kW - 12 - 2 * 64 - 8, y_ + kH - 12 - 24, 64, 24}; }
  RBox CancelBox() const { return {x_ + kW - 12 - 64, y_ + kH - 12 - 24, 64, 24}; }
  void Accept() {
    result_ = chosen_;
    Closed = true;
  }

  CDialogs& dialogs_;
  std::array<int32_t, 48> colors_;
  int32_t chosen_;
  // -1 until a key or click picks a cell, as the start colour need not be one of the 48.
  int32_t cursor_ = -1;
  int32_t result_ = -1;
  int32_t x_ = 0, y_ = 0;
};

// Takes a copy, so the caller's string keeps its case. The cast to unsigned char is needed because
// tolower is undefined for negative values, which bytes above 127 can be where char is signed.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Matches the whole name, with case already removed by the caller. At a star it tries the rest of
// the pattern at each remaining position, including the end of the name, so a star may stand for
// nothing. "a.txt" against "*.txt" fails at "a" and succeeds at ".txt". A question mark needs
// exactly one character.
bool Match(const char* n, const char* p) {
  for (; *p != 0; ++p, ++n) {
    if (*p == '*') {
      for (const char* rest = n;; ++rest) {
        if (Match(rest, p + 1)) return true;
        if (*rest == 0) return false;
      }
    }
    if (*n == 0 || (*p != '?' && *p != *n)) return false;
  }
  return *n == 0;
}

// Files and folders of one folder, a name field and OK / Cancel.
class CFileForm : public CModalForm {
 public:
  CFileForm(CDialogs& d, std::string title, const std::string& startGameName, std::vector<std::string> patterns,
            bool folders)
      : dialogs_(d), title_(std::move(title)), patterns_(std::move(patterns)), folders_(folders) {
    std::error_code ec;
    // An empty start means the current folder. The error code overloads here report failure
    // through ec instead of throwing.
    fs::path start = startGameName.empty() ? fs::current_path(ec) : fs::path(HostPath(startGameName));
    // In file mode a start that is not a folder is split: "saves/a.txt" puts "a.txt" in the name
    // field and opens "saves". A bare name has no parent, so the current folder is opened.
    if (!folders_ && !fs::is_directory(start, ec)) {
      field_.Reset(start.filename().string());
      start = start.has_parent_path() ? start.parent_path() : fs::current_path(ec);
    }
    // Catches a start folder that does not exist, in either mode.
    if (!fs::is_directory(start, ec)) start = fs::current_path(ec);
    // Made absolute so that parent_path can climb to the root when the player follows "..".
    Enter(fs::absolute(start, ec));
  }
  bool Accepted() const { return accepted_; }
  std::string Result() const { return result_; }
  void Cancel() override { Closed = true; }
  std::string Describe() const override { return title_ + ": " + Utf8ToCp1252(folder_.string()); }

  void Draw(CFormPainter& p) override {
    Place(p.G);
    const CFont& f = dialogs_.Font("Arial", 10, 0);
    const int32_t lh = LineHeight(f);
    p.Fill(x_, y_, x_ + kW, y_ + kH, kPanel);
    p.Frame(x_, y_, x_ + kW, y_ + kH, kEdge);
    p.Text(dialogs_.Font("Arial", 10, 1), title_, x_ + 10, y_ + 8, 0);
    p.Text(f, Utf8ToCp1252(folder_.string()), x_ + 10, y_ + 8 + lh + 4, 4210752);
    const RBox list = List();
    p.Fill(list.X, list.Y, list.X + list.W, list.Y + list.H, kWhite);
    p.Frame(list.X, list.Y, list.X + list.W, list.Y + list.H, kEdge);
    for (int32_t row = 0; row < Rows(); ++row) {
      const int32_t i = top_ + row;
      if (i >= static_cast<int32_t>(entries_.size())) break;
      const int32_t y = list.Y + 2 + row * kRow;
      if (i == selected_) p.Fill(list.X + 1, y, list.X + list.W - 1, y + kRow, kLit);
      const Entry& e = entries_[static_cast<size_t>(i)];
      p.Text(f, e.Folder ? "[" + e.Name + "]" : e.Name, list.X + 6, y + (kRow - lh) / 2, i == selected_ ? kWhite : 0);
    }
    if (!folders_) {
      const RBox b = Field();
      p.Fill(b.X, b.Y, b.X + b.W, b.Y + b.H, kWhite);
      p.Frame(b.X, b.Y, b.X + b.W, b.Y + b.H, kEdge);
      p.Text(f, field_.Text(), b.X + 4, b.Y + (b.H - lh) / 2, 0);
      // The caret goes after the measured width of the text left of the cursor, because letters
      // may differ in width.
      const int32_t cx = b.X + 4 + LineWidth(f, field_.Text().substr(0, field_.Cursor()));
      p.Fill(cx, b.Y + 3, cx + 1, b.Y + b.H - 3, 0);
    }
    DrawButton(p, f, Ok(), "OK");
    DrawButton(p, f, CancelBox(), "Cancel");
  }

  void Handle(const RFormEvent& e) override {
    switch (e.Type) {
      case RFormEvent::kClose: Closed = true; break;
      case RFormEvent::kCharacter:
        // The folder form has no name field, so it ignores characters. With Control or Alt held
        // nothing is typed either. Of the bytes below 32 only 8, backspace, has an effect; Enter
        // and Escape are handled as keys instead.
        if (folders_ || e.Control || e.Alt) break;
        if (e.Byte == 8)
          field_.Backspace();
        else if (e.Byte >= 32)
          field_.Type(std::string(1, static_cast<char>(e.Byte)));
        break;
      case RFormEvent::kKeyDown: Key(e); break;
      case RFormEvent::kWheel: Scroll(e.Delta > 0 ? -3 : 3); break;
      case RFormEvent::kMouseUp:
        if (e.Button == 1) Click(e.X, e.Y);
        break;
      default: break;
    }
  }

 private:
  struct Entry {
    std::string Name;  // Windows-1252
    bool Folder = false;
  };
  static constexpr int32_t kW = 420, kH = 320, kRow = 18;

  void Place(CGraphics& g) {
    x_ = std::max(0, (g.Screen.DrawWidth - kW) / 2);
    y_ = std::max(0, (g.Screen.DrawHeight - kH) / 2);
  }
  // The file form leaves 32 pixels more below the list, for the name field. The list is 196 high
  // there and 228 in the folder form, which Rows turns into 10 and 12 full rows.
  RBox List() const { return {x_ + 10, y_ + 48, kW - 20, kH - 48 - (folders_ ? 44 : 76)}; }
  RBox Field() const { return {x_ + 10, y_ + kH - 68, kW - 20, 22}; }
  RBox Ok() const { return {x_ + kW - 10 - 2 * 72 - 8, y_ + kH - 36, 72, 24}; }
  RBox CancelBox() const { return {x_ + kW - 10 - 72, y_ + kH - 36, 72, 24}; }
  int32_t Rows() const { return (List().H - 4) / kRow; }

  // Rebuilds the list for a folder: "..", then folders, then files, each group sorted by name.
  // Selection and scroll position are reset because the old indexes mean nothing in the new list.
  // The name field is kept, so a typed name survives a change of folder.
  void Enter(const fs::path& folder) {
    folder_ = folder.lexically_normal();
    entries_.clear();
    // The root gets no ".." entry, as there is nothing above it.
    if (folder_.has_parent_path() && folder_ != folder_.root_path()) entries_.push_back({"..", true});
    std::vector<Entry> dirs, files;
    std::error_code ec;
    // A folder that cannot be read sets ec and ends the loop, leaving the ".." entry as the way
    // back out.
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = Utf8ToCp1252(it->path().filename().string());
      if (it->is_directory(ec)) {
        dirs.push_back({name, true});
      } else if (!folders_) {
        // Without patterns every file is listed; otherwise one matching pattern is enough. Folders
        // are never filtered, or the player could not reach files below them.
        bool ok = patterns_.empty();
        for (const std::string& p : patterns_) ok = ok || MatchesPattern(name, p);
        if (ok) files.push_back({name, false});
      }
    }
    auto byName = [](const Entry& a, const Entry& b) { return Lower(a.Name) < Lower(b.Name); };
    std::sort(dirs.begin(), dirs.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    entries_.insert(entries_.end(), dirs.begin(), dirs.end());
    entries_.insert(entries_.end(), files.begin(), files.end());
    selected_ = -1;
    top_ = 0;
  }

  void Select(int32_t i) {
    // Needed before the clamp, whose upper bound would be -1 for an empty list.
    if (entries_.empty()) return;
    selected_ = std::clamp(i, 0, static_cast<int32_t>(entries_.size()) - 1);
    // Scrolls just far enough to show the row. With 10 rows and top_ 0, selecting entry 10 makes
    // top_ 1.
    if (selected_ < top_) top_ = selected_;
    if (selected_ >= top_ + Rows()) top_ = selected_ - Rows() + 1;
    const Entry& e = entries_[static_cast<size_t>(selected_)];
    // Only files fill the name field. Selecting a folder leaves a typed name in place, which
    // Accept then prefers over opening the folder.
    if (!e.Folder && !folders_) field_.Reset(e.Name);
  }
  void Scroll(int32_t rows) {
    // Stops with the last entry at the bottom: 25 entries and 10 rows allow top_ up to 15. A list
    // shorter than the view stays at 0.
    top_ = std::clamp(top_ + rows, 0, std::max(0, static_cast<int32_t>(entries_.size()) - Rows()));
  }

  // Enter or OK: into a selected folder, else the answer.
  void Accept() {
    if (selected_ >= 0) {
      const Entry& e = entries_[static_cast<size_t>(selected_)];
      // In folder mode only ".." is entered here, since any other selected folder is the answer
      // itself. In file mode a folder opens when the name field is empty or repeats its name;
      // another typed name wins and is taken relative to the current folder.
      if (e.Folder && (folders_ ? e.Name == ".." : field_.Text().empty() || field_.Text() == e.Name)) {
        Enter(e.Name == ".." ? folder_.parent_path() : folder_ / Cp1252ToUtf8(e.Name));
        return;
      }
    }
    if (folders_) {
      fs::path chosen = folder_;
      // With nothing selected the answer is the folder now open.
      if (selected_ >= 0) chosen /= Cp1252ToUtf8(entries_[static_cast<size_t>(selected_)].Name);
      Finish(chosen);
      return;
    }
    if (field_.Text().empty()) return;
    const fs::path typed(Cp1252ToUtf8(field_.Text()));
    // A relative name belongs to the folder shown, not to the process's current one.
    Finish(typed.is_absolute() ? typed : folder_ / typed);
  }
  void Finish(const fs::path& path) {
    // Resolves dots by text alone: "../c.txt" typed in "/a/b" becomes "/a/c.txt".
    result_ = Utf8ToCp1252(path.lexically_normal().string());
    accepted_ = true;
    Closed = true;
  }

  void Key(const RFormEvent& e) {
    switch (e.Key) {
      case vk::kEscape: Closed = true; break;
      case vk::kEnter: Accept(); break;
      case vk::kUp: Select(selected_ - 1); break;
      case vk::kDown: Select(selected_ + 1); break;
      case vk::kLeft: field_.Left(e.Shift); break;
      case vk::kRight: field_.Right(e.Shift); break;
      case vk::kHome: field_.Home(e.Shift); break;
      case vk::kEnd: field_.End(e.Shift); break;
      case vk::kDelete: field_.Delete(); break;
      default: break;
    }
  }

  void Click(int32_t x, int32_t y) {
    if (Ok().Contains(x, y)) Accept();
    if (CancelBox().Contains(x, y)) Closed = true;
    const RBox list = List();
    if (!list.Contains(x, y)) return;
    // Undoes the row position used in Draw, including its 2 pixel top margin. With top_ 5, a click
    // 40 pixels below the list's top gives 5 + 38 / 18 = 7.
    const int32_t i = top_ + (y - list.Y - 2) / kRow;
    if (i < 0 || i >= static_cast<int32_t>(entries_.size())) return;
    // A second click on a selected folder opens it.
    const bool again = i == selected_ && entries_[static_cast<size_t>(i)].Folder;
    // Must follow the test above, because Select makes this row the selected one and even a first
    // click would then count as the second.
    Select(i);
    if (again) {
      // Copied, not referenced, because Enter clears entries_.
      const std::string name = entries_[static_cast<size_t>(i)].Name;
      Enter(name == ".." ? folder_.parent_path() : folder_ / Cp1252ToUtf8(name));
    }
  }

  CDialogs& dialogs_;
  std::string title_;
  std::vector<std::string> patterns_;
  bool folders_;
  // Kept normalised by Enter. It stays UTF-8, while the names in entries_ are Windows-1252, so a
  // name must be converted back before it is joined on.
  fs::path folder_;
  std::vector<Entry> entries_;
  CTextField field_;
  int32_t selected_ = -1;
  int32_t top_ = 0;
  int32_t x_ = 0, y_ = 0;
  bool accepted_ = false;
  std::string result_;
};

}  // namespace

// Reads the text between the first and second bar, or up to the end without a second one.
// "Text|*.txt; *.log|All|*.*" gives "*.txt" and "*.log". Spaces around a pattern and empty parts
// are dropped.
std::vector<std::string> FilterPatterns(const std::string& filter) {
  std::vector<std::string> out;
  const size_t bar = filter.find('|');
  if (bar == std::string::npos) return out;
  const size_t end = filter.find('|', bar + 1);
  const std::string list = filter.substr(bar + 1, end == std::string::npos ? std::string::npos : end - bar - 1);
  size_t start = 0;
  while (start <= list.size()) {
    const size_t semi = list.find(';', start);
    std::string p = list.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
    while (!p.empty() && p.front() == ' ') p.erase(p.begin());
    while (!p.empty() && p.back() == ' ') p.pop_back();
    // One catch-all pattern removes the whole filter. Kept as a plain pattern, "*.*" would demand
    // a dot and hide a file named "README".
    if (p == "*.*" || p == "*") return {};
    if (!p.empty()) out.push_back(p);
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  return out;
}

bool MatchesPattern(const std::string& name, const std::string& pattern) {
  // The lowered copies live until the full expression ends, so the pointers stay valid throughout
  // Match.
  return Match(Lower(name).c_str(), Lower(pattern).c_str());
}

int32_t ChooseColor(CDialogs& dialogs, int32_t start) {
  CColorForm form(dialogs, start);
  RunModalForm(dialogs.runner(), form);
  return form.Result();
}

std::string ChooseFile(CDialogs& dialogs, const std::string& filter, const std::string& start, bool save) {
  // Saving and opening differ only in the title.
  CFileForm form(dialogs, save ? "Save as" : "Open", start, FilterPatterns(filter), false);
  RunModalForm(dialogs.runner(), form);
  return form.Accepted() ? form.Result() : "";
}

std::string ChooseFolder(CDialogs& dialogs, const std::string& caption, const std::string& start) {
  // No patterns are passed because folder mode lists no files.
  CFileForm form(dialogs, caption.empty() ? "Select a folder" : caption, start, {}, true);
  RunModalForm(dialogs.runner(), form);
  return form.Accepted() ? form.Result() : "";
}

}  // namespace vorlan
