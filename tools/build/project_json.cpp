/*
 * Prints JSON in a compact layout and gives the manifest reader checked access to parsed values.
 * PrintJson starts a recursive printer that tries each non-empty object or list on one line and
 * breaks it up only when it nests or is too long. On the reading side, callers carry a path string
 * that FieldPath and ElementPath extend step by step, and a failed check passes it to
 * ManifestError, which throws. No state is kept between calls.
 */
#include "build/project_json.h"

#include <limits>

#include "build/project_files.h"

namespace vorlan::builder {

namespace {

// An empty object or list inside still counts as plain, because it prints as {} or [] and needs no
// lines of its own.
bool IsFlat(const Json& value) {
  for (const auto& item : value)
    if (item.is_structured() && !item.empty()) return false;
  return true;
}

// Appends to out without a leading indent, since the caller has already written the padding and
// the key. The indent is the column where the closing bracket goes.
void Print(const Json& value, int indent, std::string& out) {
  constexpr size_t kLineWidth = 100;
  if (!value.is_structured() || value.empty()) {
    out += value.dump();
    return;
  }
  const bool object = value.is_object();
  if (IsFlat(value)) {
    std::string line = object ? "{" : "[";
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (!first) line += ", ";
      first = false;
      if (object) line += Json(it.key()).dump() + ": ";
      line += it.value().dump();
    }
    line += object ? "}" : "]";
    // At indent 4 a record of 96 characters stays on one line and one of 97 is broken up. Only the
    // indent and the record itself are counted, not a key in front of it.
    if (static_cast<size_t>(indent) + line.size() <= kLineWidth) {
      out += line;
      return;
    }
  }
  out += object ? "{\n" : "[\n";
  std::string pad(static_cast<size_t>(indent) + 2, ' ');
  bool first = true;
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (!first) out += ",\n";
    first = false;
    out += pad;
    if (object) out += Json(it.key()).dump() + ": ";
    Print(it.value(), indent + 2, out);
  }
  out += "\n" + std::string(static_cast<size_t>(indent), ' ') + (object ? "}" : "]");
}

// Gives the wording that follows "found" in the messages below. Signed and unsigned integers both
// take the default.
const char* KindOf(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "true/false";
    case Json::value_t::string: return "a text";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    case Json::value_t::number_float: return "a number with a fraction or exponent";
    default: return "a number";
  }
}

}  // namespace

std::string PrintJson(const Json& value) {
  std::string out;
  Print(value, 0, out);
  out += "\n";
  return out;
}

std::string FieldPath(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}

std::string ElementPath(const std::string& path, size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

void ManifestError(const std::string& path, const std::string& message) {
  throw ProjectError("game.json: " + (path.empty() ? std::string() : path + ": ") + message);
}

// The pointer refers into the object, so it is valid only while that object lives unchanged. A key
// whose value is null gives a non-null pointer; only an absent key gives nullptr.
const Json* Member(const Json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

void ExpectObject(const Json& value, const std::string& path) {
  if (!value.is_object()) ManifestError(path, std::string("expected an object { ... }, found ") + KindOf(value));
}

void ExpectKnownKeys(const Json& object, std::initializer_list<const char*> keys, const std::string& path) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool known = false;
    for (const char* key : keys) known = known || it.key() == key;
    if (!known) ManifestError(FieldPath(path, it.key()), "unknown field");
  }
}

const Json& ExpectArray(const Json& value, const std::string& path) {
  if (!value.is_array()) ManifestError(path, std::string("expected a list [ ... ], found ") + KindOf(value));
  return value;
}

bool AsBool(const Json& value, const std::string& path) {
  if (!value.is_boolean()) ManifestError(path, std::string("expected true or false, found ") + KindOf(value));
  return value.get<bool>();
}

// A number such as 1.0 or 1e3 is parsed as floating point and is refused here, even though its
// value is whole.
int32_t AsInt32(const Json& value, const std::string& path) {
  if (value.is_number_integer()) {
    // Unsigned and signed JSON integers both arrive here; compare as wide
    // values before narrowing.
    if (value.is_number_unsigned()) {
      // The parser stores non-negative integers as unsigned, so 3000000000 comes this way and is
      // refused for exceeding 2147483647.
      uint64_t v = value.get<uint64_t>();
      if (v <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return static_cast<int32_t>(v);
    } else {
      int64_t v = value.get<int64_t>();
      if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
        return static_cast<int32_t>(v);
    }
    ManifestError(path, "the number does not fit in 32 bits");
  }
  ManifestError(path, std::string("expected a whole number, found ") + KindOf(value));
}

std::string AsText(const Json& value, const std::string& path) {
  if (!value.is_string()) ManifestError(path, std::string("expected a text in quotes, found ") + KindOf(value));
  return value.get<std::string>();
}

// Checks presence only: a null value passes, and its type is left to the caller's next check.
const Json& Required(const Json& object, const char* key, const std::string& path) {
  const Json* member = Member(object, key);
  if (!member) ManifestError(FieldPath(path, key), "missing");
  return *member;
}

}  // namespace vorlan::builder
