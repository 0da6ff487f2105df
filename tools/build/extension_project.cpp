/*
 * Converts extension packages between the records of a game and the project's JSON with its
 * separate files. Writing prefers a readable form, in which the contained files are decoded and
 * stored one by one, and falls back to the whole binary record if that form would not give back
 * identical contents. Reading chooses the path by the "raw" key. Function ids are numbered through
 * the readable packages in list order, so the packages have to be read in sequence.
 */
#include "build/extension_project.h"

#include "base/codepage.h"
#include "build/project_files.h"

namespace vorlan::builder {

namespace fs = std::filesystem;

namespace {

constexpr int32_t kCdecl = 12;
constexpr int32_t kStdcall = 11;
constexpr int32_t kStringType = 1;
constexpr int32_t kRealType = 2;
constexpr int32_t kDefaultSeed = 12345;

// Pairs a stored number with its manifest word. The same tables serve both directions, so a word
// added here is both written and read.
struct Named {
  int32_t value;
  const char* name;
};
const Named kKinds[] = {{extension_kind::kLibrary, "library"},
                        {extension_kind::kSource, "source"},
                        {extension_kind::kActions, "actions"},
                        {extension_kind::kOther, "other"}};
const Named kConventions[] = {{kCdecl, "cdecl"}, {kStdcall, "stdcall"}};
const Named kTypes[] = {{kStringType, "string"}, {kRealType, "real"}};

// A number without a word is written as the number itself, so nothing is lost: 12 becomes "cdecl",
// while 7 stays 7 and is accepted again by ValueOf.
template <size_t N>
Json NameOf(int32_t value, const Named (&names)[N]) {
  for (const Named& n : names)
    if (n.value == value) return n.name;
  return value;
}

// Accepts a listed word or any whole number that AsInt32 takes, without checking the number
// against the table. An unknown word or another JSON type falls through to the error.
template <size_t N>
int32_t ValueOf(const Json& json, const std::string& path, const Named (&names)[N]) {
  if (json.is_string()) {
    for (const Named& n : names)
      if (json.get_ref<const std::string&>() == n.name) return n.value;
  } else if (json.is_number_integer()) {
    return AsInt32(json, path);
  }
  std::string expected;
  // Joins the words for the message: the types give "string" or "real", the kinds give "library",
  // "source", "actions" or "other".
  for (size_t i = 0; i < N; ++i) expected += (i == 0 ? "\"" : i + 1 == N ? " or \"" : ", \"") + std::string(names[i].name) + "\"";
  ManifestError(path, "expected " + expected + " or a whole number");
}

// Only packages whose every part was read and whose contents decode to
// files that encode back to the same bytes are written in the readable form.
bool Readable(const CExtensionPackage& p, std::vector<std::vector<uint8_t>>& contents, int32_t& seed) {
  for (const CExtensionFile& f : p.Files) {
    if (!f.Loaded) return false;
    for (const CExtensionFunction& fn : f.Functions)
      if (!fn.Loaded) return false;
    for (const CExtensionConstant& c : f.Constants)
      if (!c.Loaded) return false;
  }
  // A package that fails to decode is not an error for the export; it only means the raw form is
  // used.
  try {
    seed = ExtensionContentsSeed(p);
    contents = DecodeExtensionContents(p);
  } catch (const std::exception&) {
    return false;
  }
  // The trial encoding works on a copy, so the package itself stays unchanged. `contents` and
  // `seed` are meant for the caller only when the result is true.
  CExtensionPackage again = p;
  EncodeExtensionContents(again, seed, contents);
  return again.Contents == p.Contents;
}

Json Utf8(const std::string& s) { return Cp1252ToUtf8(s); }

Json FunctionJson(const CExtensionFunction& f) {
  Json types = Json::array();
  // Trailing real types are dropped, since ReadFunction fills the unnamed slots with real. A
  // function taking a string and a real is written with the types ["string"].
  size_t used = f.ArgTypes.size();
  while (used > 0 && f.ArgTypes[used - 1] == kRealType) --used;
  for (size_t k = 0; k < used; ++k) types.push_back(NameOf(f.ArgTypes[k], kTypes));
  Json out{{"name", Utf8(f.Name)}};
  if (!f.ExternalName.empty()) out["external_name"] = Utf8(f.ExternalName);
  out["convention"] = NameOf(f.CallConvention, kConventions);
  out["id"] = f.Id;
  // The count has to be written separately, because the shortened type list no longer shows it.
  out["arg_count"] = f.ArgCount;
  out["arg_types"] = types;
  out["result"] = NameOf(f.ResultType, kTypes);
  return out;
}

Json PackageJson(const CExtensionPackage& p, size_t index, FileNameAllocator& folders, const fs::path& root) {
  std::vector<std::vector<uint8_t>> contents;
  int32_t seed = 0;
  // The raw form keeps the package as one record. Its file is numbered by list position, and the
  // name beside it is only a label for whoever reads the manifest.
  if (!Readable(p, contents, seed)) {
    CStream record;
    WriteExtensionPackage(record, p);
    std::string file = "raw/extension_packages/" + std::to_string(index) + ".bin";
    WriteBinaryFile(root / file, record.Bytes());
    return Json{{"name", Utf8(p.Name)}, {"raw", file}};
  }
  const std::string folder = "extensions/" + folders.Allocate(p.Name, "package", "");
  // File names only have to differ within the package's own folder, so each package starts a new
  // allocator.
  FileNameAllocator names;
  Json files = Json::array();
  for (size_t i = 0; i < p.Files.size(); ++i) {
    const CExtensionFile& f = p.Files[i];
    Json file{{"file_name", Utf8(f.FileName)}, {"kind", NameOf(f.Kind, kKinds)}};
    // An empty content gets no file and no "data" key; reading such an entry leaves its content
    // empty again.
    if (!contents[i].empty()) {
      std::string path = folder + "/" + names.Allocate(f.FileName, "file", "");
      WriteBinaryFile(root / path, contents[i]);
      file["data"] = path;
    }
    file["init"] = Utf8(f.InitFunction);
    file["final"] = Utf8(f.FinalFunction);
    Json functions = Json::array();
    for (const CExtensionFunction& fn : f.Functions) functions.push_back(FunctionJson(fn));
    file["functions"] = functions;
    Json constants = Json::array();
    for (const CExtensionConstant& c : f.Constants)
      constants.push_back(Json{{"name", Utf8(c.Name)}, {"value", Utf8(c.ValueText)}});
    file["constants"] = constants;
    files.push_back(file);
  }
  // The seed is stored because encoding the same files with another seed need not reproduce the
  // package's bytes.
  return Json{{"name", Utf8(p.Name)}, {"folder", Utf8(p.FolderName)}, {"seed", seed}, {"files", files}};
}

CExtensionPackage RawPackage(const Json& entry, const std::string& at, ResourceReadContext& ctx) {
  std::string shown;
  fs::path file = ctx.File(Required(entry, "raw", at), FieldPath(at, "raw"), shown);
  CStream record(ReadBinaryFile(file, shown));
  CExtensionPackage package;
  bool ok = false;
  // Reading can fail in two ways: an exception means the record broke off or is damaged, false
  // means it is not a record of the expected kind. Both are reported with the file's name.
  try {
    ok = ReadExtensionPackage(record, package);
  } catch (const std::exception&) {
    throw ProjectError(shown + ": the extension package record is cut short or damaged");
  }
  if (!ok) throw ProjectError(shown + ": not an extension package record (version 700 expected)");
  // Leftover bytes are an error, so a file that merely begins with a valid record is refused.
  if (record.Remaining() != 0)
    throw ProjectError(shown + ": " + std::to_string(record.Remaining()) + " bytes follow the extension package record");
  // The record decides the name. Editing only the manifest's name therefore has no effect beyond
  // this warning.
  if (const Json* name = Member(entry, "name"); name && ctx.GameString(*name, FieldPath(at, "name")) != package.Name)
    ctx.Warn("game.json: " + at + ".name: differs from the name inside " + shown + ", which is the one used");
  return package;
}

// `nextId` carries the numbering from one function to the next, across files and packages.
CExtensionFunction ReadFunction(const Json& e, const std::string& at, ResourceReadContext& ctx, int32_t& nextId) {
  ExpectObject(e, at);
  ExpectKnownKeys(e, {"name", "external_name", "convention", "id", "arg_count", "arg_types", "result"}, at);
  CExtensionFunction f;
  f.Loaded = true;
  f.Name = ctx.GameString(Required(e, "name", at), FieldPath(at, "name"));
  if (const Json* v = Member(e, "external_name")) f.ExternalName = ctx.GameString(*v, FieldPath(at, "external_name"));
  f.CallConvention = kCdecl;
  if (const Json* v = Member(e, "convention")) f.CallConvention = ValueOf(*v, FieldPath(at, "convention"), kConventions);
  // A given id also restarts the count after it: four functions with no id, no id, 10 and no id
  // get 0, 1, 10 and 11, if the count began at 0.
  f.Id = nextId;
  if (const Json* v = Member(e, "id")) f.Id = AsInt32(*v, FieldPath(at, "id"));
  nextId = f.Id + 1;
  // Every slot begins as real and the list overwrites the first ones, which undoes the shortening
  // in FunctionJson.
  f.ArgTypes.fill(kRealType);
  size_t given = 0;
  if (const Json* v = Member(e, "arg_types")) {
    const std::string path = FieldPath(at, "arg_types");
    const Json& list = ExpectArray(*v, path);
    // This limit must hold before the loop below, which indexes the fixed array by list position.
    if (list.size() > f.ArgTypes.size()) ManifestError(path, "at most 17 types");
    for (size_t k = 0; k < list.size(); ++k) f.ArgTypes[k] = ValueOf(list[k], ElementPath(path, k), kTypes);
    given = list.size();
  }
  // Without "arg_count" the number of listed types is the count. ["string"] alone means one
  // argument; with an arg_count of 3 it means a string and two reals.
  f.ArgCount = static_cast<int32_t>(given);
  if (const Json* v = Member(e, "arg_count")) f.ArgCount = AsInt32(*v, FieldPath(at, "arg_count"));
  f.ResultType = kRealType;
  if (const Json* v = Member(e, "result")) f.ResultType = ValueOf(*v, FieldPath(at, "result"), kTypes);
  return f;
}

// Returns the file's description and puts its bytes into `contents`, which stays empty if "data"
// is absent or null.
CExtensionFile ReadFile(const Json& e, const std::string& at, ResourceReadContext& ctx, int32_t& nextId,
                        std::vector<uint8_t>& contents) {
  ExpectObject(e, at);
  ExpectKnownKeys(e, {"file_name", "kind", "data", "init", "final", "functions", "constants"}, at);
  CExtensionFile f;
  f.Loaded = true;
  f.FileName = ctx.GameString(Required(e, "file_name", at), FieldPath(at, "file_name"));
  // The kind must be known before "data" is looked at, since an action library may not have any.
  f.Kind = ValueOf(Required(e, "kind", at), FieldPath(at, "kind"), kKinds);
  if (const Json* v = Member(e, "data"); v && !v->is_null()) {
    if (f.Kind == extension_kind::kActions) ManifestError(FieldPath(at, "data"), "an action library carries no file");
    std::string shown;
    contents = ReadBinaryFile(ctx.File(*v, FieldPath(at, "data"), shown), shown);
  }
  if (const Json* v = Member(e, "init")) f.InitFunction = ctx.GameString(*v, FieldPath(at, "init"));
  if (const Json* v = Member(e, "final")) f.FinalFunction = ctx.GameString(*v, FieldPath(at, "final"));
  if (const Json* v = Member(e, "functions")) {
    const std::string path = FieldPath(at, "functions");
    const Json& list = ExpectArray(*v, path);
    for (size_t k = 0; k < list.size(); ++k)
      f.Functions.push_back(ReadFunction(list[k], ElementPath(path, k), ctx, nextId));
  }
  if (const Json* v = Member(e, "constants")) {
    const std::string path = FieldPath(at, "constants");
    const Json& list = ExpectArray(*v, path);
    for (size_t k = 0; k < list.size(); ++k) {
      const std::string item = ElementPath(path, k);
      ExpectObject(list[k], item);
      ExpectKnownKeys(list[k], {"name", "value"}, item);
      const Json& value = Required(list[k], "value", item);
      // A constant is kept as text, so the number 10 is refused and "10" is accepted with its
      // exact spelling.
      if (!value.is_string())
        ManifestError(FieldPath(item, "value"), "expected the value as a text in quotes, such as \"10\"");
      f.Constants.push_back({true, ctx.GameString(Required(list[k], "name", item), FieldPath(item, "name")),
                             ctx.GameString(value, FieldPath(item, "value"))});
    }
  }
  return f;
}

CExtensionPackage ReadablePackage(const Json& entry, const std::string& at, ResourceReadContext& ctx,
                                  size_t index, int32_t& nextId) {
  ExpectKnownKeys(entry, {"name", "folder", "seed", "files"}, at);
  CExtensionPackage p;
  p.Name = ctx.GameString(Required(entry, "name", at), FieldPath(at, "name"));
  // Defaults come from the list position: the third package gets the folder "temp2" and the seed
  // 12347. Packages without these keys therefore change when they are moved in the list.
  p.FolderName = "temp" + std::to_string(index);
  if (const Json* v = Member(entry, "folder")) p.FolderName = ctx.GameString(*v, FieldPath(at, "folder"));
  int32_t seed = kDefaultSeed + static_cast<int32_t>(index);
  if (const Json* v = Member(entry, "seed")) seed = AsInt32(*v, FieldPath(at, "seed"));
  std::vector<std::vector<uint8_t>> contents;
  if (const Json* v = Member(entry, "files")) {
    const std::string path = FieldPath(at, "files");
    const Json& list = ExpectArray(*v, path);
    // Each file adds one element to `contents` in the same step, so both lists match by index. The
    // reference is used only during this call, before the next element can move the vector's
    // storage.
    for (size_t k = 0; k < list.size(); ++k)
      p.Files.push_back(ReadFile(list[k], ElementPath(path, k), ctx, nextId, contents.emplace_back()));
  }
  // Encoding comes last because it needs the complete file list with all contents.
  EncodeExtensionContents(p, seed, contents);
  return p;
}

}  // namespace

void ReadExtensionPackages(const Json& value, ResourceReadContext& ctx, std::vector<CExtensionPackage>& packages) {
  const Json& list = ExpectArray(value, "extension_packages");
  // Shared by all readable packages. A raw package keeps the ids in its record and does not
  // advance it.
  int32_t nextId = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string at = ElementPath("extension_packages", i);
    ExpectObject(list[i], at);
    if (Member(list[i], "raw") != nullptr) {
      ExpectKnownKeys(list[i], {"name", "raw"}, at);
      packages.push_back(RawPackage(list[i], at, ctx));
    } else {
      packages.push_back(ReadablePackage(list[i], at, ctx, i, nextId));
    }
  }
}

Json WriteExtensionPackages(const std::vector<CExtensionPackage>& packages, const fs::path& folder) {
  Json list = Json::array();
  // One allocator serves the whole list, because all readable packages get their folders under the
  // same "extensions" directory.
  FileNameAllocator folders;
  for (size_t i = 0; i < packages.size(); ++i) list.push_back(PackageJson(packages[i], i, folders, folder));
  return list;
}

}  // namespace vorlan::builder
