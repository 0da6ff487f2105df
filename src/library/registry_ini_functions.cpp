// The registry and INI file built-in functions.
#include "base/numbers.h"
#include "library/file_builtins.h"
#include "library/file_names.h"
#include "library/library_state.h"
#include "library/real_text.h"
#include "platform/local_time.h"
#include "platform/paths.h"

namespace vorlan {
namespace file_builtins {

// Gives the built-ins their common signature: arguments arrive in args and the answer goes to
// result, which a function that returns early leaves as it came.
#define BUILTIN(name) \
  void name(CInstance& self, CInstance& other, int32_t argc, RValue& result, const RValue* args)

// --------------------------------------------------------------- registry

// The game's own key is always writable, in secure mode too.
BUILTIN(registry_write_string) {
  // The root is fixed to the current user here; one chosen with registry_set_root counts only for
  // the _ext functions.
  CRegistry& reg = Lib(self).Registry;
  reg.WriteString(StoreRoot::CurrentUser, reg.GameKey(), args[0].Str(), args[1].Str());
}

BUILTIN(registry_write_real) {
  CRegistry& reg = Lib(self).Registry;
  reg.WriteReal(StoreRoot::CurrentUser, reg.GameKey(), args[0].Str(), args[1].Real());
}

BUILTIN(registry_read_string) {
  CRegistry& reg = Lib(self).Registry;
  result = RValue::String(reg.ReadString(StoreRoot::CurrentUser, reg.GameKey(), args[0].Str()));
}

BUILTIN(registry_read_real) {
  CRegistry& reg = Lib(self).Registry;
  result = reg.ReadReal(StoreRoot::CurrentUser, reg.GameKey(), args[0].Str());
}

BUILTIN(registry_exists) {
  CRegistry& reg = Lib(self).Registry;
  result = reg.Exists(StoreRoot::CurrentUser, reg.GameKey(), args[0].Str()) ? 1.0 : 0.0;
}

// Reports the error itself and returns true when the write must not happen. The _ext writes call
// it first, so a refusal comes before the store is touched.
bool ForeignKeyRefused(CInstance& self, const RValue& key) {
  if (!Lib(self).SecureMode) return false;
  Error(self, "In Secure mode you cannot write registry entries in " + key.StdString());
  return true;
}

BUILTIN(registry_write_string_ext) {
  if (ForeignKeyRefused(self, args[0])) return;
  CRegistry& reg = Lib(self).Registry;
  reg.WriteString(reg.Root(), args[0].Str(), args[1].Str(), args[2].Str());
}

BUILTIN(registry_write_real_ext) {
  if (ForeignKeyRefused(self, args[0])) return;
  CRegistry& reg = Lib(self).Registry;
  reg.WriteReal(reg.Root(), args[0].Str(), args[1].Str(), args[2].Real());
}

BUILTIN(registry_read_string_ext) {
  CRegistry& reg = Lib(self).Registry;
  result = RValue::String(reg.ReadString(reg.Root(), args[0].Str(), args[1].Str()));
}

BUILTIN(registry_read_real_ext) {
  CRegistry& reg = Lib(self).Registry;
  result = reg.ReadReal(reg.Root(), args[0].Str(), args[1].Str());
}

BUILTIN(registry_exists_ext) {
  CRegistry& reg = Lib(self).Registry;
  result = reg.Exists(reg.Root(), args[0].Str(), args[1].Str()) ? 1.0 : 0.0;
}

// The root stays chosen for later _ext calls until this runs again; the real is rounded to an
// integer code first.
BUILTIN(registry_set_root) { Lib(self).Registry.SetRoot(RoundToInt(args[0].Real())); }

// -------------------------------------------------------------- INI files

constexpr const char* kNoIniToRead = "Trying to read from undefined INI file";
constexpr const char* kNoIniToWrite = "Trying to write to undefined INI file";
constexpr const char* kNoIniToChange = "Trying to change undefined INI file";

// Hands out the open INI file, or reports the caller's message and returns null. Callers must test
// the pointer, because execution can go on after Error.
CIniFile* Ini(CInstance& self, const char* message) {
  CIniFile* ini = Lib(self).Ini.get();
  if (!ini) Error(self, message);
  return ini;
}

BUILTIN(ini_open) {
  std::string name = args[0].StdString();
  // Tested before the open file is replaced, so a refused name leaves an INI file opened earlier
  // in use.
  if (LeavesCurrentFolder(name)) {
    Error(self, "INI files must be located in the same directory as the program");
    return;
  }
  // Replaces, and so destroys, a CIniFile still open from an earlier ini_open.
  Lib(self).Ini = std::make_unique<CIniFile>(HostPath(name));
}

// Does nothing when no file is open; INI calls after it report their error until ini_open runs
// again.
BUILTIN(ini_close) { Lib(self).Ini.reset(); }

BUILTIN(ini_read_string) {
  CIniFile* ini = Ini(self, kNoIniToRead);
  if (!ini) return;
  std::optional<std::string> value = ini->Read(args[0].Str(), args[1].Str());
  // The default is used only when Read gives no value at all; an empty string that it does give is
  // returned as it is.
  result = value ? RValue::String(*value) : RValue::String(args[2].Str());
}

BUILTIN(ini_read_real) {
  CIniFile* ini = Ini(self, kNoIniToRead);
  if (!ini) return;
  std::optional<std::string> value = ini->Read(args[0].Str(), args[1].Str());
  // The default takes the same way through text as a stored value, so it too is rounded to 15
  // significant digits. A NaN default becomes "NAN", which parses as 0.
  result = ParseIniReal(value ? *value : FormatIniReal(args[2].Real(), LocaleDecimalSeparator()));
}

BUILTIN(ini_write_string) {
  if (CIniFile* ini = Ini(self, kNoIniToWrite)) ini->Write(args[0].Str(), args[1].Str(), args[2].Str());
}

BUILTIN(ini_write_real) {
  // The text holds 15 significant digits, so a sum such as 0.1 + 0.2, slightly above 0.3 as a
  // double, is stored as 0.3.
  if (CIniFile* ini = Ini(self, kNoIniToWrite))
    ini->Write(args[0].Str(), args[1].Str(), FormatIniReal(args[2].Real(), LocaleDecimalSeparator()));
}

BUILTIN(ini_key_exists) {
  // Without an open file only the error is reported and result stays unset, which is not the same
  // as answering 0.
  if (CIniFile* ini = Ini(self, kNoIniToRead)) result = ini->KeyExists(args[0].Str(), args[1].Str()) ? 1.0 : 0.0;
}

BUILTIN(ini_section_exists) {
  if (CIniFile* ini = Ini(self, kNoIniToRead)) result = ini->SectionExists(args[0].Str()) ? 1.0 : 0.0;
}

BUILTIN(ini_key_delete) {
  if (CIniFile* ini = Ini(self, kNoIniToChange)) ini->DeleteKey(args[0].Str(), args[1].Str());
}

BUILTIN(ini_section_delete) {
  if (CIniFile* ini = Ini(self, kNoIniToChange)) ini->DeleteSection(args[0].Str());
}

#undef BUILTIN

}  // namespace file_builtins
}  // namespace vorlan
