/*
 * Loads shared libraries by name, looks up their functions and calls them through libffi with
 * arguments converted from game values. DefineDllFunction checks the signature, gets the library
 * and prepares the call once; CallDllFunction then needs only the index and the values.
 * Definitions of one name, letter case aside, hold the same handle, which is opened once and
 * closed once. Freeing clears handles but keeps the entries, so indices given out earlier stay
 * valid and calls through them give 0.
 */
#include "extensions/dll_table.h"

#include <dlfcn.h>
#include <ffi.h>

#include <cstring>
#include <fstream>

#include "platform/file_system.h"
#include "platform/paths.h"

namespace vorlan {

// The call interface keeps a pointer to Types, not a copy, so both live in one heap object that
// stays put when the function table grows and its entries move.
struct RFunction::Call {
  ffi_cif Cif;
  ffi_type* Types[kMaxDllArguments];
};

namespace {

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Why a file that exists could not be loaded, in words a player follows.
std::string LoadFailure(const std::string& path, const char* loaderMessage) {
  std::ifstream in(path, std::ios::binary);
  char magic[2] = {};
  if (in.read(magic, 2) && magic[0] == 'M' && magic[1] == 'Z')
    return "it is a Windows library, which this system cannot load";
  return loaderMessage != nullptr ? loaderMessage : "the system could not load it";
}

}  // namespace

// The "./" matters: dlopen takes a name with a slash as a path, but searches only the system's
// library places for a bare one.
std::string LibraryPath(const std::string& dllName) {
  const std::string path = HostPath(dllName);
  if (path.find('/') != std::string::npos) return path;
  // A bare name is first looked for in the game's folder, as games expect;
  // otherwise the system's own libraries are searched.
  if (IsRegularFile(path)) return "./" + path;
  return path;
}

void* CDllTable::LoadLibrary(const std::string& dllName, std::string* why) {
  // Reusing the handle without another dlopen keeps the loader's count at one, so the single
  // dlclose in FreeDll matches it.
  for (const RFunction& f : functions_)
    if (f.Library != nullptr && SameNameIgnoringCase(f.DllName, dllName)) return f.Library;
  const std::string path = LibraryPath(dllName);
  dlerror();
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr && why != nullptr) {
    const char* message = dlerror();
    *why = IsRegularFile(path) ? LoadFailure(path, message) : "no such library";
  }
  return library;
}

int32_t CDllTable::DefineDllFunction(const std::string& dllName, const std::string& funcName, int32_t callType,
                                     int32_t resultType, const int32_t* argTypes, int32_t argCount,
                                     std::string* why) {
  if (why != nullptr) why->clear();
  if (argCount < 0 || argCount > kMaxDllArguments) return -1;
  // From five arguments on, only reals are accepted; four or fewer may mix reals and strings.
  if (argCount >= 5)
    for (int32_t k = 0; k < argCount; ++k)
      if (argTypes[k] != kDllReal) return -1;
  // Has to be found out before LoadLibrary, whose result does not tell a new handle from a reused
  // one. Closing a reused one after a failure would pull the library from under the earlier
  // definitions.
  bool shared = false;
  for (const RFunction& f : functions_)
    if (f.Library != nullptr && SameNameIgnoringCase(f.DllName, dllName)) shared = true;
  void* library = LoadLibrary(dllName, why);
  if (library == nullptr) return -1;
  dlerror();
  void* address = dlsym(library, funcName.c_str());
  if (address == nullptr) {
    // A library loaded only for this failed definition is not kept.
    if (!shared) dlclose(library);
    return -1;
  }
  RFunction f;
  f.DllName = dllName;
  f.Library = library;
  f.FuncName = funcName;
  f.Address = address;
  f.CallType = callType;
  f.ArgCount = argCount;
  for (int32_t k = 0; k < argCount; ++k) f.ArgTypes[static_cast<size_t>(k)] = argTypes[k] == kDllString ? 1 : 0;
  f.ResultType = resultType == kDllString ? kDllString : kDllReal;
  auto call = std::make_shared<RFunction::Call>();
  for (int32_t k = 0; k < argCount; ++k)
    call->Types[k] = f.ArgTypes[static_cast<size_t>(k)] == kDllString ? &ffi_type_pointer : &ffi_type_double;
  ffi_type* result = f.ResultType == kDllString ? &ffi_type_pointer : &ffi_type_double;
  if (ffi_prep_cif(&call->Cif, FFI_DEFAULT_ABI, static_cast<unsigned>(argCount), result, call->Types) != FFI_OK) {
    if (!shared) dlclose(library);
    return -1;
  }
  f.Prepared = std::move(call);
  functions_.push_back(std::move(f));
  // Entries are only ever appended, so the position serves as a lasting id.
  return static_cast<int32_t>(functions_.size() - 1);
}

void CDllTable::CallDllFunction(int32_t index, int32_t argCount, const RValue* args, RValue& result) const {
  result.SetReal(0.0);
  if (index < 0 || index >= Count()) return;
  const RFunction& f = functions_[static_cast<size_t>(index)];
  // A call with another number of arguments than the function was defined
  // with would read or lose arguments on the machine stack.
  if (f.Library == nullptr || f.Prepared == nullptr || f.ArgCount != argCount) return;
  double reals[kMaxDllArguments];
  // Holds the strings until the call returns, since pointers refers to their characters. libffi
  // wants the address of each argument, so a string goes in as the address of its pointer.
  std::string texts[kMaxDllArguments];
  const char* pointers[kMaxDllArguments];
  void* values[kMaxDllArguments];
  for (int32_t k = 0; k < argCount; ++k) {
    if (f.ArgTypes[static_cast<size_t>(k)] == kDllString) {
      texts[k] = args[k].StdString();  // zero-terminated
      pointers[k] = texts[k].c_str();
      values[k] = &pointers[k];
    } else {
      reals[k] = args[k].Real();
      values[k] = &reals[k];
    }
  }
  auto entry = reinterpret_cast<void (*)()>(f.Address);
  if (f.ResultType == kDllString) {
    // libffi needs room for at least a full ffi_arg when the result is not floating point. A null
    // pointer from the library becomes an empty string.
    ffi_arg returned = 0;
    ffi_call(&f.Prepared->Cif, entry, &returned, values);
    const char* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(returned));
    result.SetString(text != nullptr ? std::string_view(text, std::strlen(text)) : std::string_view());
  } else {
    double returned = 0.0;
    ffi_call(&f.Prepared->Cif, entry, &returned, values);
    result.SetReal(returned);
  }
}

void CDllTable::FreeDll(const std::string& dllName) {
  void* released = nullptr;
  for (RFunction& f : functions_) {
    if (f.Library == nullptr || !SameNameIgnoringCase(f.DllName, dllName)) continue;
    // Every definition of one name shares one loaded library.
    if (released == nullptr) {
      released = f.Library;
      dlclose(released);
    }
    f.Library = nullptr;
    f.Address = nullptr;
  }
}

void CDllTable::FreeAllDlls() {
  while (true) {
    const RFunction* loaded = nullptr;
    for (const RFunction& f : functions_)
      if (f.Library != nullptr) loaded = &f;
    // Each round clears at least the definition it found, because its name matches itself, so the
    // loop ends once no handle is left.
    if (loaded == nullptr) break;
    FreeDll(loaded->DllName);
  }
}

}  // namespace vorlan
