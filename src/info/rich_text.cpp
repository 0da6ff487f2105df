/*
 * Turns the bytes of a text into paragraphs of styled runs, in Windows-1252. Reader walks rich
 * text once from front to back, keeping a stack of group states whose top decides the style of the
 * text and whether it goes to the document, the font table, the colour table or nowhere. Bytes
 * written as hex escapes wait in a buffer and are converted together by CodePageConverter, so
 * whatever changes the group, style or paragraph flushes that buffer first. Text without the rich
 * text header is split into lines instead.
 */
#include "info/rich_text.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

#include "base/codepage.h"

namespace vorlan {

namespace {

// Tables of fonts and colours hold at most this many entries; further
// entries are read and dropped.
constexpr size_t kMaxTableEntries = 4096;
// Numeric parameters have at most this many digits (more are read and
// dropped), and sizes are cut to what a font can be.
constexpr int kMaxParamDigits = 10;
constexpr int32_t kMaxHalfPoints = 3276;

// What a group is doing with the text it holds.
enum class Destination { Text, FontTable, ColorTable, Skip };

// Opening a group copies this state and closing it drops the copy, which is how formatting set
// inside braces ends with them. A FontNumber of -1 means that no font has been chosen yet.
struct GroupState {
  RichStyle Style;
  Destination Dest = Destination::Text;
  int32_t FontNumber = -1;
  int32_t UnicodeSkip = 1;  // \ucN: bytes that stand in for a \u character
};

// A CodePage of 1252 also stands for a font with no page of its own; CurrentCodePage then falls
// back to the document's page.
struct FontEntry {
  std::string Name;
  int32_t CodePage = 1252;
};

// The code page of a font's character set.
int32_t CodePageOfCharset(int32_t charset) {
  switch (charset) {
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 1252;  // ANSI, default and symbol sets read as the game's own page
  }
}

// Writes UTF-8 of up to three bytes; 0x20AC becomes E2 82 AC. Values from 0x10000 up, which also
// covers a negative number cast to unsigned, become '?'.
void AppendCodePoint(std::string& utf8, uint32_t cp) {
  if (cp < 0x80) {
    utf8.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    utf8.push_back(static_cast<char>(0xC0 | cp >> 6));
    utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    utf8.push_back(static_cast<char>(0xE0 | cp >> 12));
    utf8.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    utf8.push_back('?');
  }
}

// Bytes of another code page become Windows-1252 through iconv; a byte the
// converter cannot take (or a code page it does not know) becomes '?'.
class CodePageConverter {
 public:
  ~CodePageConverter() {
    // Failed opens are kept in the map as well, and those must not be closed.
    for (auto& [page, cd] : open_)
      if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  std::string ToCp1252(int32_t page, const std::string& bytes) {
    if (page == 1252 || bytes.empty()) return bytes;
    iconv_t cd = Open(page);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(bytes.size(), '?');
    // The descriptor is reused between calls, so any shift state left by the last text is reset
    // first.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string in = bytes;
    // Leaves four output bytes for each input byte and a little over; the tail that was not used
    // is cut off below.
    std::string out(bytes.size() * 4 + 8, '\0');
    char* inp = in.data();
    size_t inLeft = in.size();
    char* outp = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
      // On failure iconv leaves inp at the byte it stopped at and keeps what it has already
      // written, so the loop can mark that byte and carry on behind it.
      if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1)) break;
      if (outLeft < 4) break;
      // An unconvertible or cut-off byte: skip it and mark its place.
      *outp++ = '?';
      --outLeft;
      ++inp;
      --inLeft;
    }
    out.resize(out.size() - outLeft);
    return Utf8ToCp1252(out);
  }

 private:
  // Remembers the result for each page, failures included, so an unknown page is tried only once.
  iconv_t Open(int32_t page) {
    auto found = open_.find(page);
    if (found != open_.end()) return found->second;
    const std::string name = page == 437 ? "CP437" : "CP" + std::to_string(page);
    iconv_t cd = iconv_open("UTF-8", name.c_str());
    open_[page] = cd;
    return cd;
  }
  std::map<int32_t, iconv_t> open_;
};

// Good for one Read, which moves the document out. It holds a reference to the text, so the text
// must outlive it.
class Reader {
 public:
  explicit Reader(const std::string& text) : s_(text) {}

  RichDocument Read() {
    // This bottom state belongs to no group and is never popped, so Top() stays valid even with
    // more closing braces than opening ones.
    stack_.push_back(GroupState{});
    doc_.Paragraphs.emplace_back();
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      if (c == '{') {
        ++pos_;
        OpenGroup();
      } else if (c == '}') {
        ++pos_;
        CloseGroup();
      } else if (c == '\\') {
        ++pos_;
        ControlSymbolOrWord();
      } else if (c == '\r' || c == '\n') {
        ++pos_;  // line ends of the file are not text
      } else {
        ++pos_;
        Text(std::string(1, c));
      }
    }
    // Escaped bytes at the very end have nothing after them to flush them.
    FlushPending();
    // A document ends with a paragraph mark: the empty paragraph after the
    // last one is not text.
    if (doc_.Paragraphs.size() > 1 && doc_.Paragraphs.back().Runs.empty()) doc_.Paragraphs.pop_back();
    // Without any text, as in "{\rtf1}", the one empty paragraph goes too, so that Empty() is
    // true.
    if (doc_.Paragraphs.size() == 1 && doc_.Paragraphs[0].Runs.empty()) doc_.Paragraphs.clear();
    return std::move(doc_);
  }

 private:
  GroupState& Top() { return stack_.back(); }

  void OpenGroup() {
    // The waiting bytes belong to the outer group, so they are written before the stack changes.
    FlushPending();
    if (static_cast<int32_t>(stack_.size()) >= kMaxRichGroupDepth) {
      ++overflow_;  // too deep: the group counts but keeps its parent's state
      return;
    }
    stack_.push_back(Top());
  }

  void CloseGroup() {
    FlushPending();
    // Groups past the limit were never pushed and are the innermost ones, so their closing braces
    // use up the count before a real state is popped.
    if (overflow_ > 0) {
      --overflow_;
      return;
    }
    // Covers an entry in braces of its own as well as the last entry of a table without them.
    if (Top().Dest == Destination::FontTable && fontPending_) EndFontEntry();
    if (stack_.size() > 1) stack_.pop_back();
  }

  // Reads an optional signed number after a control word.
  bool Param(int32_t& value) {
    bool negative = false;
    size_t p = pos_;
    // A minus sign counts only with a digit after it; otherwise it is left in place and read as
    // text.
    if (p < s_.size() && s_[p] == '-' && p + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p + 1]))) {
      negative = true;
      ++p;
    }
    if (p >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[p]))) return false;
    int64_t v = 0;
    int digits = 0;
    while (p < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p]))) {
      // Ten digits fit in 64 bits, so v cannot overflow. Eleven nines are read as 9999999999 and
      // then cut to 2147483647.
      if (digits++ < kMaxParamDigits) v = v * 10 + (s_[p] - '0');
      ++p;
    }
    pos_ = p;
    v = std::min<int64_t>(v, INT32_MAX);
    value = static_cast<int32_t>(negative ? -v : v);
    return true;
  }

  // Called with pos_ just after the backslash. For "\fs24 Hi" the word is "fs", the value 24, and
  // the space is consumed, so the text starts at "Hi". A backslash at the very end is dropped.
  void ControlSymbolOrWord() {
    if (pos_ >= s_.size()) return;
    const char c = s_[pos_];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++pos_;
      ControlSymbol(c);
      return;
    }
    // A word takes at most 32 letters; letters beyond that are read as text.
    const size_t start = pos_;
    while (pos_ < s_.size() && std::isalpha(static_cast<unsigned char>(s_[pos_])) && pos_ - start < 32) ++pos_;
    const std::string word = s_.substr(start, pos_ - start);
    int32_t value = 0;
    const bool hasParam = Param(value);
    if (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;  // the delimiting space belongs to the word
    ControlWord(word, hasParam, value);
  }

  void ControlSymbol(char c) {
    switch (c) {
      case '\\':
      case '{':
      case '}': Text(std::string(1, c)); break;
      case '~': Text("\xA0"); break;
      case '_': Text("-"); break;
      case '\'': HexByte(); break;
      case '*':
        // An optional destination: we know none of them.
        Top().Dest = Destination::Skip;
        break;
      // For a backslash before "\r\n" the '\r' makes the paragraph and Read then skips the '\n',
      // so only one is made.
      case '\r':
      case '\n': Paragraph(); break;  // a backslash before a line end is \par
      default: break;                 // \- (optional hyphen), \| and the rest
    }
  }

  // Reads the two digits after \': "e9" gives 14 * 16 + 9 = 233. If either is missing or not a hex
  // digit, no byte is added.
  void HexByte() {
    int v = 0;
    for (int k = 0; k < 2; ++k) {
      if (pos_ >= s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[pos_]))) return;
      const char h = static_cast<char>(std::tolower(static_cast<unsigned char>(s_[pos_++])));
      v = v * 16 + (h <= '9' ? h - '0' : h - 'a' + 10);
    }
    pendingBytes_.push_back(static_cast<char>(v));
    // The page is noted now because the font may have changed by the time the bytes are converted.
    pendingPage_ = CurrentCodePage();
  }

  // A font's own page wins over the document's: with charset 204 the bytes are read as 1251
  // whatever \ansicpg says.
  int32_t CurrentCodePage() {
    auto f = fonts_.find(Top().FontNumber);
    if (f != fonts_.end() && f->second.CodePage != 1252) return f->second.CodePage;
    return documentPage_;
  }

  void SkipUnicodeFallback() {
    // The N bytes (or escapes, or whole groups) after \u stand in for it.
    for (int32_t n = Top().UnicodeSkip; n > 0 && pos_ < s_.size(); --n) {
      if (s_[pos_] == '\\' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
        // An escape such as \'e9 is four characters but counts as one; the minimum keeps pos_
        // inside a text that is cut off.
        pos_ = std::min(s_.size(), pos_ + 4);
      } else if (s_[pos_] == '\\' || s_[pos_] == '{' || s_[pos_] == '}') {
        return;  // a control word or group ends the fallback early
      } else {
        ++pos_;
      }
    }
  }

  // Words that open a destination are tested first, whatever the group's current destination is;
  // the rest are read according to it. The change lasts until the group closes, and groups nested
  // in it inherit it.
  void ControlWord(const std::string& w, bool hasParam, int32_t v) {
    GroupState& g = Top();
    // "\b" and "\b1" switch on, "\b0" switches off.
    const bool on = !hasParam || v != 0;
    if (w == "fonttbl") {
      g.Dest = Destination::FontTable;
    } else if (w == "colortbl") {
      g.Dest = Destination::ColorTable;
      colorRed_ = colorGreen_ = colorBlue_ = 0;
    } else if (w == "stylesheet" || w == "info" || w == "pict" || w == "object" || w == "header" ||
               w == "footer" || w == "headerl" || w == "headerr" || w == "footerl" || w == "footerr" ||
               w == "fldinst" || w == "themedata" || w == "colorschememapping" || w == "datastore" ||
               w == "latentstyles" || w == "listtable" || w == "listoverridetable" || w == "rsidtbl" ||
               w == "generator" || w == "xmlnstbl" || w == "filetbl" || w == "revtbl" || w == "bkmkstart" ||
               w == "bkmkend" || w == "nonshppict" || w == "template") {
      g.Dest = Destination::Skip;
    } else if (g.Dest == Destination::ColorTable) {
      if (w == "red") colorRed_ = std::clamp(v, 0, 255);
      if (w == "green") colorGreen_ = std::clamp(v, 0, 255);
      if (w == "blue") colorBlue_ = std::clamp(v, 0, 255);
    } else if (g.Dest == Destination::FontTable) {
      if (w == "f" && hasParam) {
        // Entries need not have braces of their own, so a new \f also ends the entry before it.
        if (fontPending_) EndFontEntry();
        fontPending_ = true;
        fontNumber_ = v;
        fontEntry_ = FontEntry{};
      } else if (w == "fcharset" && hasParam) {
        fontEntry_.CodePage = CodePageOfCharset(v);
      } else if (w == "cpg" && hasParam) {
        fontEntry_.CodePage = v;
      }
    } else if (g.Dest == Destination::Skip) {
      // nothing inside a skipped destination counts
    } else {
      TextControlWord(g, w, hasParam, v, on);
    }
  }

  void TextControlWord(GroupState& g, const std::string& w, bool hasParam, int32_t v, bool on) {
    // Formatting changes apply to text after them: what came before keeps
    // its style.
    if (w == "par") {
      Paragraph();
    } else if (w == "line") {
      Text("\n");
    } else if (w == "tab") {
      Text("\t");
    } else if (w == "ansicpg" && hasParam) {
      documentPage_ = v;
    } else if (w == "uc" && hasParam) {
      g.UnicodeSkip = std::clamp(v, 0, 16);
    } else if (w == "u" && hasParam) {
      std::string utf8;
      // The parameter is a signed 16-bit number, so larger code points come in negative: -4000
      // stands for 61536.
      AppendCodePoint(utf8, static_cast<uint32_t>(v < 0 ? v + 65536 : v));
      Text(Utf8ToCp1252(utf8));
      SkipUnicodeFallback();
    } else if (w == "b") {
      SetStyle([&](RichStyle& s) { s.Bold = on; });
    } else if (w == "i") {
      SetStyle([&](RichStyle& s) { s.Italic = on; });
    } else if (w == "ul") {
      SetStyle([&](RichStyle& s) { s.Underline = on; });
    } else if (w == "ulnone") {
      SetStyle([&](RichStyle& s) { s.Underline = false; });
    } else if (w == "fs" && hasParam) {
      // The value is already in half points: \fs24 is 12 points, and \fs0 is raised to 2.
      SetStyle([&](RichStyle& s) { s.HalfPoints = std::clamp(v, 2, kMaxHalfPoints); });
    } else if (w == "f" && hasParam) {
      // Bytes of the old font must be converted before later ones join the buffer, as a buffer has
      // a single page. The number is kept even if the table lacks the font, in which case the
      // style keeps its font name.
      FlushPending();
      g.FontNumber = v;
      auto f = fonts_.find(v);
      if (f != fonts_.end() && !f->second.Name.empty()) SetStyle([&](RichStyle& s) { s.Font = f->second.Name; });
    } else if (w == "cf" && hasParam) {
      // For a table ";\red255\green0\blue0;" entry 0 is the empty one and \cf1 gives 255. Index 0
      // and numbers outside the table give colour 0.
      const int32_t color = v >= 1 && static_cast<size_t>(v) < colors_.size() ? colors_[v] : 0;
      SetStyle([&](RichStyle& s) { s.Color = color; });
    } else if (w == "plain") {
      // Resets size, colour, bold, italic and underline but keeps the font name.
      SetStyle([&](RichStyle& s) {
        const std::string font = s.Font;
        s = RichStyle{};
        s.Font = font;
      });
    } else if (w == "pard") {
      paragraphAlign_ = RichAlign::Left;
      ApplyAlign();
    } else if (w == "ql" || w == "qc" || w == "qr" || w == "qj") {
      // The alignment is not part of the group state: it outlasts the closing brace and passes to
      // the following paragraphs until \pard or another of these words.
      paragraphAlign_ = w == "qc" ? RichAlign::Center
                        : w == "qr" ? RichAlign::Right
                        : w == "qj" ? RichAlign::Justify
                                    : RichAlign::Left;
      ApplyAlign();
    } else if (w == "emdash") {
      // From here on the characters are given as Windows-1252 bytes, the encoding of the runs, so
      // they need no conversion.
      Text("\x97");
    } else if (w == "endash") {
      Text("\x96");
    } else if (w == "bullet") {
      Text("\x95");
    } else if (w == "lquote") {
      Text("\x91");
    } else if (w == "rquote") {
      Text("\x92");
    } else if (w == "ldblquote") {
      Text("\x93");
    } else if (w == "rdblquote") {
      Text("\x94");
    } else if (w == "emspace" || w == "enspace" || w == "qmspace") {
      Text(" ");
    }
    // Every other word (margins, tabs stops, languages...) is not drawn.
  }

  template <typename F>
  void SetStyle(F change) {
    // Without this, escaped bytes read before the change would be written in the new style.
    FlushPending();
    change(Top().Style);
  }

  void ApplyAlign() {
    // The paragraph being written takes the alignment given in it.
    doc_.Paragraphs.back().Align = paragraphAlign_;
  }

  void EndFontEntry() {
    fontPending_ = false;
    std::string name = fontEntry_.Name;
    while (!name.empty() && (name.back() == ';' || name.back() == ' ')) name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    fontEntry_.Name = name;
    // A full table takes no new numbers but still updates those it has.
    if (fonts_.size() < kMaxTableEntries || fonts_.count(fontNumber_) != 0) fonts_[fontNumber_] = fontEntry_;
  }

  // Sends text where the group's destination wants it: dropped, used to end colour entries, added
  // to the font name, or appended to the document.
  void Text(const std::string& bytes) {
    GroupState& g = Top();
    if (g.Dest == Destination::Skip) return;
    if (g.Dest == Destination::ColorTable) {
      for (char c : bytes)
        if (c == ';' && colors_.size() < kMaxTableEntries) {
          // A semicolon ends an entry, packed with red in the low byte: red 255, green 128 and
          // blue 0 give 255 + 128 * 256 = 33023. The parts then return to 0, so a colour the next
          // entry leaves out counts as none.
          colors_.push_back(colorRed_ | colorGreen_ << 8 | colorBlue_ << 16);
          colorRed_ = colorGreen_ = colorBlue_ = 0;
        }
      return;
    }
    if (g.Dest == Destination::FontTable) {
      if (fontPending_ && fontEntry_.Name.size() < 256) fontEntry_.Name += bytes;
      return;
    }
    // Keeps the order of the text, since the waiting bytes came before these.
    FlushPending();
    AppendText(bytes);
  }

  // Bytes given as \'hh escapes are gathered and converted together, so
  // that characters of two bytes survive.
  void FlushPending() {
    if (pendingBytes_.empty()) return;
    std::string bytes;
    // The buffer is emptied before the destination is looked at, so bytes that are dropped do not
    // turn up again later.
    bytes.swap(pendingBytes_);
    const Destination dest = Top().Dest;
    if (dest == Destination::Skip) return;
    if (dest == Destination::FontTable) {
      if (fontPending_ && fontEntry_.Name.size() < 256) fontEntry_.Name += bytes;
      return;
    }
    if (dest == Destination::ColorTable) return;
    AppendText(converter_.ToCp1252(pendingPage_, bytes));
  }

  void AppendText(const std::string& bytes) {
    if (bytes.empty()) return;
    RichParagraph& p = doc_.Paragraphs.back();
    const RichStyle& style = Top().Style;
    // Text often arrives one character at a time; joining it to the last run while the style is
    // equal keeps a stretch of one style in one run.
    if (p.Runs.empty() || !(p.Runs.back().Style == style)) p.Runs.push_back(RichRun{"", style});
    p.Runs.back().Text += bytes;
  }

  void Paragraph() {
    // The waiting bytes still belong to the paragraph that ends here.
    FlushPending();
    RichParagraph next;
    next.Align = paragraphAlign_;
    doc_.Paragraphs.push_back(std::move(next));
  }

  const std::string& s_;
  size_t pos_ = 0;
  std::vector<GroupState> stack_;
  // Open groups beyond kMaxRichGroupDepth, which have no entry in stack_.
  int32_t overflow_ = 0;
  RichDocument doc_;
  RichAlign paragraphAlign_ = RichAlign::Left;
  int32_t documentPage_ = 1252;
  std::map<int32_t, FontEntry> fonts_;
  // True from a \f in the font table until EndFontEntry stores the entry; names are collected only
  // meanwhile.
  bool fontPending_ = false;
  int32_t fontNumber_ = 0;
  FontEntry fontEntry_;
  std::vector<int32_t> colors_;
  int32_t colorRed_ = 0, colorGreen_ = 0, colorBlue_ = 0;
  std::string pendingBytes_;
  int32_t pendingPage_ = 1252;
  CodePageConverter converter_;
};

// "a\r\nb\n" gives the paragraphs "a" and "b". The loop also runs with start at the end of the
// text, which adds an empty paragraph after a final line end; that one is removed below, while
// empty lines before it stay. Empty input gives an empty document.
RichDocument ReadPlainText(const std::string& bytes) {
  RichDocument doc;
  size_t start = 0;
  while (start <= bytes.size()) {
    size_t end = bytes.find('\n', start);
    std::string line = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    RichParagraph p;
    if (!line.empty()) p.Runs.push_back(RichRun{line, RichStyle{}});
    doc.Paragraphs.push_back(std::move(p));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (!doc.Paragraphs.empty() && doc.Paragraphs.back().Runs.empty()) doc.Paragraphs.pop_back();
  return doc;
}

}  // namespace

std::string RichParagraph::PlainText() const {
  std::string out;
  for (const RichRun& r : Runs) out += r.Text;
  return out;
}

std::string RichDocument::PlainText() const {
  std::string out;
  for (size_t i = 0; i < Paragraphs.size(); ++i) {
    if (i > 0) out += '\n';
    out += Paragraphs[i].PlainText();
  }
  return out;
}

// Input shorter than five bytes simply compares unequal.
bool IsRichText(const std::string& bytes) { return bytes.compare(0, 5, "{\\rtf") == 0; }

RichDocument ReadRichText(const std::string& bytes) {
  if (!IsRichText(bytes)) return ReadPlainText(bytes);
  // The reader lives only for this expression, so its reference to bytes stays valid throughout.
  return Reader(bytes).Read();
}

}  // namespace vorlan
