#pragma once
// The manifest's JSON: a printer that keeps small records on one line (so a
// diff shows one changed constant as one changed line), and checked access
// for the reader whose faults name the field ("game.json: scripts[2].file").
#include <cstdint>
#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

namespace vorlan::builder {

using Json = nlohmann::ordered_json;

// Two-space indentation, keys in insertion order; an object or list of
// plain values that fits a line is written on one line. Ends with a newline.
std::string PrintJson(const Json& value);

// "a" + "b" gives "a.b"; the root path is empty.
std::string FieldPath(const std::string& path, const std::string& key);
std::string ElementPath(const std::string& path, size_t index);

// Throws ProjectError("game.json: PATH: MESSAGE").
[[noreturn]] void ManifestError(const std::string& path, const std::string& message);

const Json* Member(const Json& object, const char* key);
void ExpectObject(const Json& value, const std::string& path);
// Refuses keys the format does not know: a misspelt setting would otherwise
// be silently ignored.
void ExpectKnownKeys(const Json& object, std::initializer_list<const char*> keys, const std::string& path);
const Json& ExpectArray(const Json& value, const std::string& path);
bool AsBool(const Json& value, const std::string& path);
int32_t AsInt32(const Json& value, const std::string& path);
std::string AsText(const Json& value, const std::string& path);  // UTF-8, as written
const Json& Required(const Json& object, const char* key, const std::string& path);

}  // namespace vorlan::builder
