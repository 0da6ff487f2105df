#pragma once
// Named variables with their one- and two-dimensional arrays, the variable
// name table and the global store.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "code/value.h"

namespace vorlan {

class CStream;

inline constexpr int32_t kFirstUserVariableId = 100000;
inline constexpr int32_t kArrayRowLength = 32000;

struct RVariable {
  int32_t Id = 0;
  RValue Value;
  std::vector<std::vector<RValue>> Array;

  // Index 0 is the scalar; index k is row k div 32000, element k mod 32000.
  // Null when the element was never stored.
  const RValue* Find(int32_t index) const {
    if (index == 0) return &Value;
    if (index < 0) return nullptr;
    uint32_t row = static_cast<uint32_t>(index) / kArrayRowLength;
    uint32_t element = static_cast<uint32_t>(index) % kArrayRowLength;
    if (row >= Array.size()) return nullptr;
    const auto& r = Array[row];
    if (element >= r.size()) return nullptr;
    return &r[element];
  }
  RValue* FindMutable(int32_t index) { return const_cast<RValue*>(Find(index)); }
  // The element's storage, growing rows and elements as needed. The index
  // must not be negative.
  RValue& Slot(int32_t index);
};

class CVariableList {
 public:
  void Clear() { items_.clear(); }
  void Assign(const CVariableList& source) { items_ = source.items_; }
  void Declare(int32_t id);
  void SetValue(int32_t id, int32_t index, const RValue& value);
  // Without TreatUninitializedAsZero: false when the variable or element is
  // missing. With it, a missing one reads as real 0.
  bool GetValue(int32_t id, int32_t index, RValue& value, bool uninitializedAsZero) const;

  RVariable* Find(int32_t id) {
    for (size_t i = items_.size(); i-- > 0;)
      if (items_[i].Id == id) return &items_[i];
    return nullptr;
  }
  const RVariable* Find(int32_t id) const {
    return const_cast<CVariableList*>(this)->Find(id);
  }
  // As Find, first trying position hint (updated on a hit); lets a code
  // node that keeps meeting the same layout skip the search.
  RVariable* FindCached(int32_t id, uint32_t& hint) {
    if (hint < items_.size() && items_[hint].Id == id) return &items_[hint];
    for (size_t i = items_.size(); i-- > 0;)
      if (items_[i].Id == id) {
        hint = static_cast<uint32_t>(i);
        return &items_[i];
      }
    return nullptr;
  }
  RVariable& FindOrAdd(int32_t id) {
    if (RVariable* v = Find(id)) return *v;
    items_.emplace_back();
    items_.back().Id = id;
    return items_.back();
  }
  RVariable& FindOrAddCached(int32_t id, uint32_t& hint) {
    if (RVariable* v = FindCached(id, hint)) return *v;
    hint = static_cast<uint32_t>(items_.size());
    items_.emplace_back();
    items_.back().Id = id;
    return items_.back();
  }

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  const std::vector<RVariable>& Items() const { return items_; }

  void WriteTo(CStream& stream) const;
  // Clears first; a wrong version leaves the list empty. Raises the
  // stream's read error on truncated data.
  void ReadFrom(CStream& stream);

 private:
  std::vector<RVariable> items_;
};

// Gives every variable name a fixed id for the life of the runner.
class VariableNames {
 public:
  // Id of a name known to the table, or -1.
  int32_t Find(std::string_view name) const;
  // The name's id, adding it when new.
  int32_t IdOf(std::string_view name);
  // The name of a user id, or null when the table has no such entry.
  const std::string* NameOf(int32_t id) const;

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::vector<std::string> names_;
  std::unordered_map<std::string, int32_t, Hash, std::equal_to<>> ids_;
};

// The global variables with their globalvar flags.
class GlobalStore {
 public:
  GlobalStore() { Reset(); }
  void Reset();
  void MarkGlobalVar(int32_t id);
  bool IsGlobalVar(int32_t id) const {
    uint32_t k = static_cast<uint32_t>(id - kFirstUserVariableId);
    return id >= kFirstUserVariableId && k < flags_.size() && flags_[k] != 0;
  }
  CVariableList& List() { return list_; }
  const CVariableList& List() const { return list_; }
  size_t FlagCount() const { return flags_.size(); }

  void Save(CStream& stream) const;
  // False (store unchanged) when the version word is wrong.
  bool Load(CStream& stream);

 private:
  CVariableList list_;
  std::vector<uint8_t> flags_;
};

}  // namespace vorlan
