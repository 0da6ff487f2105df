/*
 * Manages the reference-counted buffers behind string values. A buffer is one block holding a
 * header and then its bytes, and the empty string may be a null pointer instead. Changes build the
 * new buffer before letting go of the old one.
 */
#include "code/value.h"

#include <cstdlib>
#include <new>

namespace vorlan {

// The one reference it starts with belongs to the caller. bytes may be null when size is 0, as
// when Append reserves room to fill later.
RStringRep* RStringRep::Make(const char* bytes, size_t size, size_t capacity) {
  if (capacity < size) capacity = size;
  void* memory = std::malloc(sizeof(RStringRep) + capacity);
  if (memory == nullptr) throw std::bad_alloc();
  auto* rep = static_cast<RStringRep*>(memory);
  rep->refs = 1;
  rep->size = static_cast<uint32_t>(size);
  rep->capacity = static_cast<uint32_t>(capacity);
  if (size > 0) std::memcpy(rep->Data(), bytes, size);
  return rep;
}

void RStringRep::Free(RStringRep* rep) { std::free(rep); }

RValue RValue::String(std::string_view text) {
  RValue v;
  v.SetString(text);
  return v;
}

void RValue::SetString(std::string_view text) {
  // Made before Release, because text may view this value's own bytes.
  RStringRep* rep = text.empty() ? nullptr : RStringRep::Make(text.data(), text.size(), text.size());
  Release();
  kind_ = kString;
  str_ = rep;
}

bool RValue::Append(std::string_view text) {
  if (kind_ != kString) return false;
  size_t old = str_ == nullptr ? 0 : str_->size;
  if (text.empty()) return true;
  if (text.size() > kMaxStringLength - old) return false;
  size_t size = old + text.size();
  // With a second owner, writing in place would change that value too.
  if (str_ != nullptr && str_->refs == 1 && str_->capacity >= size) {
    std::memcpy(str_->Data() + old, text.data(), text.size());
    str_->size = static_cast<uint32_t>(size);
    return true;
  }
  // A fresh buffer with room to grow: the next appends land in place.
  size_t capacity = old == 0 ? size : size + size / 2 + 16;
  // Growing 10 bytes by 5 reserves 15 + 7 + 16 = 38.
  if (capacity > kMaxStringLength) capacity = kMaxStringLength;
  RStringRep* rep = RStringRep::Make(nullptr, 0, capacity);
  if (old > 0) std::memcpy(rep->Data(), str_->Data(), old);
  std::memcpy(rep->Data() + old, text.data(), text.size());
  rep->size = static_cast<uint32_t>(size);
  // Only now, since text may point into the old buffer.
  ReleaseString();
  str_ = rep;
  return true;
}

bool RValue::ExactlyEquals(const RValue& other) const {
  if (kind_ != other.kind_) return false;
  if (kind_ == kReal) return real_ == other.real_;
  return Str() == other.Str();
}

}  // namespace vorlan
