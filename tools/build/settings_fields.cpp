/*
 * Ties the name of each game setting to the GameSettings member that holds it, so that code can
 * walk the settings in a loop instead of naming each one. ProjectWriter takes the names as
 * manifest keys and picks the JSON form by which member pointer is set.
 */
#include "build/settings_fields.h"

namespace vorlan::builder {

namespace {
// The three helpers each fill one member pointer and leave the other two null, which is what tells
// the kinds apart.
SettingsField Flag(const char* name, bool GameSettings::*member) { return {name, member, nullptr, nullptr, nullptr}; }
SettingsField Number(const char* name, int32_t GameSettings::*member) {
  return {name, nullptr, member, nullptr, nullptr};
}
// The file is a path inside the project folder; it is both where the PNG goes and the value
// written to the manifest.
SettingsField Image(const char* name, std::optional<TBitmap32> GameSettings::*member, const char* file) {
  return {name, nullptr, nullptr, member, file};
}
}  // namespace

const std::vector<SettingsField>& SettingsFields() {
  using S = GameSettings;
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  // Renaming an entry changes the key in project files.
  static const std::vector<SettingsField> fields = {
      Flag("FullScreen", &S::FullScreen),
      Flag("Interpolate", &S::Interpolate),
      Flag("NoBorder", &S::NoBorder),
      Flag("ShowCursor", &S::ShowCursor),
      Number("Scaling", &S::Scaling),
      Flag("Sizeable", &S::Sizeable),
      Flag("StayOnTop", &S::StayOnTop),
      Number("WindowColor", &S::WindowColor),
      Flag("SetResolution", &S::SetResolution),
      Number("ColorDepth", &S::ColorDepth),
      Number("Resolution", &S::Resolution),
      Number("Frequency", &S::Frequency),
      Flag("NoButtons", &S::NoButtons),
      Flag("VSync", &S::VSync),
      Flag("DisableScreensaver", &S::DisableScreensaver),
      Flag("LetF4SwitchFullScreen", &S::LetF4SwitchFullScreen),
      Flag("LetF1ShowInfo", &S::LetF1ShowInfo),
      Flag("LetEscEndGame", &S::LetEscEndGame),
      Flag("LetF5SaveF6Load", &S::LetF5SaveF6Load),
      Flag("LetF9Screenshot", &S::LetF9Screenshot),
      Flag("TreatCloseAsEsc", &S::TreatCloseAsEsc),
      Number("Priority", &S::Priority),
      Flag("FreezeOnLoseFocus", &S::FreezeOnLoseFocus),
      Flag("ShowProgressBar", &S::ShowProgressBar),
      Image("BarBackImage", &S::BarBackImage, "images/bar_back.png"),
      Image("BarFrontImage", &S::BarFrontImage, "images/bar_front.png"),
      Image("LoadingImage", &S::LoadingImage, "images/loading.png"),
      Flag("LoadTransparent", &S::LoadTransparent),
      Number("LoadAlpha", &S::LoadAlpha),
      Flag("ScaleProgressBar", &S::ScaleProgressBar),
      Flag("DisplayErrors", &S::DisplayErrors),
      Flag("WriteErrors", &S::WriteErrors),
      Flag("AbortOnErrors", &S::AbortOnErrors),
      Flag("TreatUninitializedAsZero", &S::TreatUninitializedAsZero),
  };
  return fields;
}

}  // namespace vorlan::builder
