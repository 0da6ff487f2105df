/*
 * Lays out and draws the window seen during loading. ComputeLoadLayout turns the settings and
 * screen size into rectangles, Show builds the SDL objects from them, and SetProgress changes the
 * filled width and the text before repainting. Drawing hangs on renderer_: while it is null,
 * before Show or after Hide, progress calls leave the screen alone. Hide releases what Show made
 * and also serves as the destructor's cleanup.
 */
#include "startup/load_window.h"

#include <SDL.h>
#include <SDL_shape.h>

#include <algorithm>
#include <optional>

#include "base/numbers.h"
#include "resources/system_font.h"

namespace vorlan {

namespace {
constexpr int kDesignWidth = 332;
constexpr int kDesignHeight = 92;
constexpr int kBarLeft = 24;
constexpr int kBarHeight = 16;
constexpr int kLabelLeft = 32;
constexpr int kLabelWidth = 273;
constexpr int kLabelHeight = 17;
}  // namespace

int FullBarWidth(int percent, int empty_width) {
  // Computed in floating point and divided last, so no fraction is lost before rounding: 50
  // percent of a 284 wide bar gives 142. The percentage is not limited here.
  return RoundToInt(static_cast<double>(percent) * empty_width / 100.0);
}

LoadLayout ComputeLoadLayout(const GameSettings& s, bool debug, int screen_width, int screen_height) {
  LoadLayout l;
  l.Width = kDesignWidth;
  l.Height = kDesignHeight;
  if (s.LoadingImage && !s.LoadingImage->Empty()) {
    l.Width = s.LoadingImage->Width();
    l.Height = s.LoadingImage->Height();
  }
  // Centres the window: the default 332 x 92 on a 1920 x 1080 screen lands at Left 794, Top 494.
  l.Left = (screen_width - l.Width) / 2;
  l.Top = (screen_height - l.Height) / 2;
  // The bar hangs from the bottom edge, whatever the image's height. At height 92 it starts at 60
  // and, being 16 high, ends 16 pixels above the edge.
  int bar_top = l.Height - 32;
  l.EmptyBar = {kBarLeft, bar_top, l.Width - 2 * kBarLeft, kBarHeight};
  l.FullBar = {kBarLeft, bar_top, 0, kBarHeight};
  l.Label = {kLabelLeft, bar_top, kLabelWidth, kLabelHeight};
  l.BarsVisible = s.ShowProgressBar;
  l.LabelVisible = debug && s.ShowProgressBar;
  l.StretchFront = s.ScaleProgressBar;
  l.Translucent = s.LoadAlpha < 255;
  l.Alpha = s.LoadAlpha;
  return l;
}

std::vector<uint8_t> LabelCoverage(GlyphRasterizer& font, const std::string& text, int width, int height) {
  // The max calls keep a negative size from turning into a huge unsigned one; such a label yields
  // an empty vector.
  std::vector<uint8_t> coverage(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0), 0);
  if (width <= 0 || height <= 0) return coverage;
  // Integer division rounds a line taller than the label towards its top.
  const int top = (height - font.LineHeight()) / 2;
  int pen = 0;
  for (unsigned char c : text) {
    if (pen >= width) break;
    font.Draw(c, pen, top, coverage, width, 0, 0, width, height);
    const GlyphRasterizer::Metrics m = font.Measure(c);
    pen += m.HasAbc ? m.A + m.B + m.C : m.TextWidth;
  }
  return coverage;
}

namespace {

// The label's font: the system's small dialog text.
constexpr int kLabelFontSize = 8;
const char* const kLabelFont = "Arial";

class HeadlessLoadWindow : public LoadWindow {
 public:
  void Show(const GameSettings&, bool) override {}
  void SetProgress(int, const std::string&) override {}
  void Hide() override {}
};

SDL_Texture* MakeTexture(SDL_Renderer* r, const std::optional<TBitmap32>& image) {
  // A null result means there is nothing to draw, and Draw skips null textures, so a missing
  // picture is no error.
  if (!image || image->Empty()) return nullptr;
  SDL_Texture* t =
      SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, image->Width(), image->Height());
  if (!t) return nullptr;
  SDL_UpdateTexture(t, nullptr, image->Pixels(), image->Width() * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}

class SdlLoadWindow : public LoadWindow {
 public:
  ~SdlLoadWindow() override { Hide(); }

  void Show(const GameSettings& s, bool debug) override {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    // Set only after the init succeeded, so that Hide gives back exactly the one hold this object
    // has on the video subsystem.
    video_ = true;
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) mode.w = mode.h = 0;
    layout_ = ComputeLoadLayout(s, debug, mode.w, mode.h);
    const Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_HIDDEN;
    if (s.LoadTransparent && s.LoadingImage && !s.LoadingImage->Empty()) MakeShapedWindow(*s.LoadingImage, flags);
    // Also reached when shaping was tried and failed, since MakeShapedWindow then leaves window_
    // null.
    if (!window_)
      window_ = SDL_CreateWindow("Loading", layout_.Left, layout_.Top, layout_.Width, layout_.Height, flags);
    if (!window_) return;
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return;
    image_ = MakeTexture(renderer_, s.LoadingImage);
    if (s.ShowProgressBar) {
      back_ = MakeTexture(renderer_, s.BarBackImage);
      front_ = MakeTexture(renderer_, s.BarFrontImage);
      if (s.BarFrontImage) front_size_ = {0, 0, s.BarFrontImage->Width(), s.BarFrontImage->Height()};
    }
    if (layout_.Translucent) SDL_SetWindowOpacity(window_, static_cast<float>(layout_.Alpha) / 255.0f);
    SDL_SetCursor(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT));
    // Painted while the window is still hidden, then drawn again once it is visible, because what
    // was drawn to a hidden window may not be kept.
    SetProgress(0, "Loading");
    SDL_ShowWindow(window_);
    Draw();
  }

  void SetProgress(int percent, const std::string& text) override {
    layout_.FullBar.W = FullBarWidth(percent, layout_.EmptyBar.W);
    text_ = text;
    Draw();
    // Loading runs no event loop of its own here, so pumping at each progress call lets the
    // desktop see that the window still responds.
    SDL_PumpEvents();
  }

  void Hide() override {
    // Textures belong to the renderer and the renderer to the window, so they are released in that
    // order. Clearing the pointers lets the destructor run this again after an earlier Hide.
    for (SDL_Texture* t : {image_, back_, front_, label_})
      if (t) SDL_DestroyTexture(t);
    image_ = back_ = front_ = label_ = nullptr;
    label_font_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video_ = false;
  }

 private:
  // The loading image's bottom-left colour becomes see-through. Only some
  // desktops can shape windows; elsewhere the window stays rectangular.
  void MakeShapedWindow(const TBitmap32& image, Uint32 flags) {
    window_ = SDL_CreateShapedWindow("Loading", layout_.Left, layout_.Top, layout_.Width, layout_.Height, flags);
    if (!window_) return;
    // The surface borrows the image's pixels without copying them, so it must be freed while the
    // image still exists.
    SDL_Surface* shape = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(image.Pixels()), image.Width(), image.Height(), 32, image.Width() * 4,
        SDL_PIXELFORMAT_ARGB8888);
    uint32_t key = image.At(0, image.Height() - 1);
    SDL_WindowShapeMode mode;
    mode.mode = ShapeModeColorKey;
    // Unpacks the ARGB value: 0xFF204060 gives red 0x20, green 0x40 and blue 0x60.
    mode.parameters.colorKey = {Uint8(key >> 16), Uint8(key >> 8), Uint8(key), 255};
    if (!shape || SDL_SetWindowShape(window_, shape, &mode) != 0) {
      SDL_DestroyWindow(window_);
      window_ = nullptr;
    }
    if (shape) SDL_FreeSurface(shape);
  }

  void Draw() {
    if (!renderer_) return;
    SDL_SetRenderDrawColor(renderer_, 240, 240, 240, 255);
    SDL_RenderClear(renderer_);
    if (image_) SDL_RenderCopy(renderer_, image_, nullptr, nullptr);
    if (layout_.BarsVisible) {
      const Rect& e = layout_.EmptyBar;
      SDL_Rect er{e.X, e.Y, e.W, e.H};
      if (back_) SDL_RenderCopy(renderer_, back_, nullptr, &er);
      const Rect& f = layout_.FullBar;
      if (front_ && f.W > 0) {
        SDL_Rect fr{f.X, f.Y, f.W, f.H};
        if (layout_.StretchFront) {
          SDL_RenderCopy(renderer_, front_, nullptr, &fr);
        } else {
          // Unstretched, the picture shows at its own size, cut at the bar's width.
          SDL_Rect src{0, 0, std::min(f.W, front_size_.w), std::min(f.H, front_size_.h)};
          // Source and target have the same size, so nothing is scaled. With a 200 wide picture
          // and a filled width of 142, the left 142 columns show; from 200 on the picture no
          // longer grows.
          SDL_Rect dst{f.X, f.Y, src.w, src.h};
          SDL_RenderCopy(renderer_, front_, &src, &dst);
        }
      }
    }
    if (layout_.LabelVisible) DrawLabel();
    SDL_RenderPresent(renderer_);
  }

  void DrawLabel() {
    // The label texture is kept between repaints and rebuilt when the text changes. If building it
    // fails, label_ stays null and the next Draw tries again.
    if (text_ != label_text_ || !label_) {
      if (label_) SDL_DestroyTexture(label_);
      label_ = nullptr;
      label_text_ = text_;
      if (!label_font_) label_font_ = OpenSystemFont(kLabelFont, kLabelFontSize, false, false);
      const Rect& r = layout_.Label;
      if (!label_font_ || r.W <= 0 || r.H <= 0) return;
      const std::vector<uint8_t> coverage = LabelCoverage(*label_font_, text_, r.W, r.H);
      // Black text; the label itself is transparent.
      std::vector<uint32_t> pixels(coverage.size());
      // Coverage becomes the alpha of a black pixel: 255 gives 0xFF000000, opaque black, and 0
      // gives a fully clear pixel.
      for (size_t i = 0; i < coverage.size(); ++i) pixels[i] = uint32_t{coverage[i]} << 24;
      label_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, r.W, r.H);
      if (!label_) return;
      SDL_UpdateTexture(label_, nullptr, pixels.data(), r.W * 4);
      SDL_SetTextureBlendMode(label_, SDL_BLENDMODE_BLEND);
    }
    if (!label_) return;
    const Rect& r = layout_.Label;
    SDL_Rect dst{r.X, r.Y, r.W, r.H};
    SDL_RenderCopy(renderer_, label_, nullptr, &dst);
  }

  bool video_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* image_ = nullptr;
  SDL_Texture* back_ = nullptr;
  SDL_Texture* front_ = nullptr;
  SDL_Texture* label_ = nullptr;
  std::string label_text_;
  std::unique_ptr<GlyphRasterizer> label_font_;
  SDL_Rect front_size_{};
  // Filled by Show and then fixed, except for FullBar.W, which SetProgress updates.
  LoadLayout layout_;
  std::string text_;
};

}  // namespace

std::unique_ptr<LoadWindow> MakeLoadWindow(bool headless) {
  if (headless) return std::make_unique<HeadlessLoadWindow>();
  return std::make_unique<SdlLoadWindow>();
}

}  // namespace vorlan
