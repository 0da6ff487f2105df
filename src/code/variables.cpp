/*
 * Stores variables by id, maps their names to ids and keeps the global variables with a flag for
 * each declared one. A variable holds element 0 on its own and the other elements in rows that
 * grow on demand. Saving writes a version number and then counts followed by their items; loading
 * reads the same order, checks counts against the data left and replaces the old contents only
 * after the last read.
 */
#include "code/variables.h"

#include <algorithm>

#include "gamedata/stream.h"

namespace vorlan {

namespace {
constexpr int32_t kListVersion = 440;
constexpr int32_t kGlobalVersion = 700;
constexpr size_t kInitialGlobalFlags = 10000;

void WriteValue(CStream& stream, const RValue& value) {
  // Both fields are written whatever the kind, the unused one as 0 or empty text, so that
  // ReadValue can read a fixed sequence.
  stream.WriteInteger(value.Kind());
  stream.WriteReal(value.Real());
  stream.WriteString(std::string(value.Str()));
}

RValue ReadValue(CStream& stream) {
  int32_t kind = stream.ReadInteger();
  double real = stream.ReadReal();
  std::string str = stream.ReadString();
  // Only the field that matches the kind means anything.
  if (kind == RValue::kString) return RValue::String(str);
  return RValue(real);
}

// Every stored value takes at least 16 bytes (kind, real, string length).
constexpr size_t kMinValueBytes = 16;

size_t ReadCount(CStream& stream, size_t minBytesEach) {
  int32_t n = stream.ReadInteger();
  // Checked before anything is allocated, so a damaged count cannot ask for huge memory. With 100
  // bytes left and 24 per item, 4 passes and 5 throws.
  if (n < 0 || static_cast<size_t>(n) > stream.Remaining() / minBytesEach)
    throw StreamReadError("count exceeds the data");
  return static_cast<size_t>(n);
}
}  // namespace

RValue& RVariable::Slot(int32_t index) {
  // Element 0 lives in Value, so a plain variable needs no rows. The index must not be negative,
  // as the unsigned casts below would turn it into a very high row.
  if (index == 0) return Value;
  uint32_t row = static_cast<uint32_t>(index) / kArrayRowLength;
  uint32_t element = static_cast<uint32_t>(index) % kArrayRowLength;
  if (row >= Array.size()) Array.resize(row + 1);
  auto& r = Array[row];
  if (element >= r.size()) {
    // Doubling keeps filling a row one element at a time amortised O(1).
    if (element >= r.capacity()) r.reserve(std::max<size_t>(element + 1, r.capacity() * 2));
    // Elements skipped on the way start as real 0. Growing may move the row, so a reference
    // returned earlier must not be kept across calls.
    r.resize(element + 1);
  }
  return r[element];
}

void CVariableList::Declare(int32_t id) {
  // A variable that already exists keeps its value.
  if (Find(id) == nullptr) FindOrAdd(id);
}

void CVariableList::SetValue(int32_t id, int32_t index, const RValue& value) {
  FindOrAdd(id).Slot(index) = value;
}

bool CVariableList::GetValue(int32_t id, int32_t index, RValue& value,
                             bool uninitializedAsZero) const {
  // Nothing is created by reading. When the element is missing and zero is not allowed, value
  // stays untouched.
  const RVariable* v = Find(id);
  const RValue* element = v != nullptr ? v->Find(index) : nullptr;
  if (element != nullptr) {
    value = *element;
    return true;
  }
  if (uninitializedAsZero) {
    value.SetReal(0.0);
    return true;
  }
  return false;
}

void CVariableList::WriteTo(CStream& stream) const {
  stream.WriteInteger(kListVersion);
  stream.WriteInteger(Count());
  for (const RVariable& v : items_) {
    stream.WriteInteger(v.Id);
    WriteValue(stream, v.Value);
    stream.WriteInteger(static_cast<int32_t>(v.Array.size()));
    for (const auto& row : v.Array) {
      stream.WriteInteger(static_cast<int32_t>(row.size()));
      for (const RValue& e : row) WriteValue(stream, e);
    }
  }
}

void CVariableList::ReadFrom(CStream& stream) {
  // Cleared first, so a different version or an exception further down leaves an empty list, not a
  // half-read one.
  Clear();
  if (stream.ReadInteger() != kListVersion) return;
  // id + value + row count
  size_t count = ReadCount(stream, 4 + kMinValueBytes + 4);
  std::vector<RVariable> items(count);
  for (RVariable& v : items) {
    v.Id = stream.ReadInteger();
    v.Value = ReadValue(stream);
    size_t rows = ReadCount(stream, 4);
    if (rows > kArrayRowLength) throw StreamReadError("too many array rows");
    v.Array.resize(rows);
    for (auto& row : v.Array) {
      size_t length = ReadCount(stream, kMinValueBytes);
      if (length > kArrayRowLength) throw StreamReadError("array row too long");
      row.reserve(length);
      for (size_t i = 0; i < length; ++i) row.push_back(ReadValue(stream));
    }
  }
  items_ = std::move(items);
}

int32_t VariableNames::Find(std::string_view name) const {
  auto it = ids_.find(name);
  return it == ids_.end() ? -1 : it->second;
}

int32_t VariableNames::IdOf(std::string_view name) {
  auto it = ids_.find(name);
  if (it != ids_.end()) return it->second;
  // Ids run on without gaps, so the name at position k has id kFirstUserVariableId + k. NameOf
  // relies on this, so names must not be removed or reordered singly.
  int32_t id = kFirstUserVariableId + static_cast<int32_t>(names_.size());
  names_.emplace_back(name);
  ids_.emplace(std::string(name), id);
  return id;
}

const std::string* VariableNames::NameOf(int32_t id) const {
  if (id < kFirstUserVariableId) return nullptr;
  size_t k = static_cast<size_t>(id - kFirstUserVariableId);
  return k < names_.size() ? &names_[k] : nullptr;
}

void GlobalStore::Reset() {
  list_.Clear();
  flags_.assign(kInitialGlobalFlags, 0);
}

void GlobalStore::MarkGlobalVar(int32_t id) {
  // Ids below the first user id have no flag and are ignored.
  if (id < kFirstUserVariableId) return;
  size_t k = static_cast<size_t>(id - kFirstUserVariableId);
  // The slack of 1000 spares a resize for each of the next ids.
  if (k >= flags_.size()) flags_.resize(k + 1000, 0);
  flags_[k] = 1;
  list_.Declare(id);
}

void GlobalStore::Save(CStream& stream) const {
  stream.WriteInteger(kGlobalVersion);
  list_.WriteTo(stream);
  stream.WriteInteger(static_cast<int32_t>(flags_.size()));
  for (uint8_t f : flags_) stream.WriteBoolean(f != 0);
}

bool GlobalStore::Load(CStream& stream) {
  if (stream.ReadInteger() != kGlobalVersion) return false;
  // Read into locals, so an exception leaves the current globals as they were.
  CVariableList list;
  list.ReadFrom(stream);
  size_t n = ReadCount(stream, 4);
  std::vector<uint8_t> flags(n);
  for (size_t i = 0; i < n; ++i) flags[i] = stream.ReadInteger() >= 1 ? 1 : 0;
  list_ = std::move(list);
  flags_ = std::move(flags);
  return true;
}

}  // namespace vorlan
