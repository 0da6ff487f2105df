#pragma once
// One table per resource kind. A resource's index is its identity for the
// whole game: deleting empties the slot and never shifts the others.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorlan {

template <typename T>
class ResourceTable {
 public:
  // `kind_word` names new resources: "__new" + kind word + index.
  explicit ResourceTable(std::string kind_word = "") : kind_word_(std::move(kind_word)) {}

  int32_t Count() const { return static_cast<int32_t>(slots_.size()); }

  bool Exists(int64_t index) const {
    return index >= 0 && index < Count() && slots_[static_cast<size_t>(index)] != nullptr;
  }

  std::string Name(int64_t index) const {
    return Exists(index) ? names_[static_cast<size_t>(index)] : std::string("<undefined>");
  }

  int32_t Find(const std::string& name) const {
    for (size_t i = 0; i < slots_.size(); ++i)
      if (slots_[i] && names_[i] == name) return static_cast<int32_t>(i);
    return -1;
  }

  T* Get(int64_t index) const { return Exists(index) ? slots_[static_cast<size_t>(index)].get() : nullptr; }

  // Appends a new default resource and returns its index.
  int32_t Add() {
    int32_t index = Count();
    slots_.push_back(std::make_unique<T>());
    names_.push_back("__new" + kind_word_ + std::to_string(index));
    return index;
  }

  bool Delete(int64_t index) {
    if (!Exists(index)) return false;
    slots_[static_cast<size_t>(index)].reset();
    names_[static_cast<size_t>(index)].clear();
    return true;
  }

  void Clear() {
    slots_.clear();
    names_.clear();
  }

  // Loader access: size the table, then fill slots one by one.
  void Resize(size_t count) {
    slots_.resize(count);
    names_.resize(count);
  }
  void Set(size_t index, std::string name, std::unique_ptr<T> resource) {
    names_[index] = std::move(name);
    slots_[index] = std::move(resource);
  }
  // The stored name even of an empty slot (empty then).
  const std::string& RawName(size_t index) const { return names_[index]; }
  void SetName(size_t index, std::string name) { names_[index] = std::move(name); }

 private:
  std::string kind_word_;
  std::vector<std::unique_ptr<T>> slots_;
  std::vector<std::string> names_;
};

}  // namespace vorlan
