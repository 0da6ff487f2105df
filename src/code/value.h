#pragma once
// The value of the game language: a real or a byte string.
//
// Strings are shared and immutable while shared: copying a value only takes
// a reference, so reading a variable never copies bytes. A string that has
// exactly one owner may be grown in place, which makes repeated appends to
// one variable amortised O(1).
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace vorlan {

// Longest string the language builds; larger results fail instead of
// exhausting memory.
inline constexpr size_t kMaxStringLength = size_t{1} << 30;

struct RStringRep {
  uint32_t refs;
  uint32_t size;
  uint32_t capacity;
  char* Data() { return reinterpret_cast<char*>(this + 1); }
  const char* Data() const { return reinterpret_cast<const char*>(this + 1); }

  static RStringRep* Make(const char* bytes, size_t size, size_t capacity);
  static void Free(RStringRep* rep);
};

class RValue {
 public:
  static constexpr int32_t kReal = 0;
  static constexpr int32_t kString = 1;

  RValue() : kind_(kReal), real_(0.0) {}
  RValue(double real) : kind_(kReal), real_(real) {}  // NOLINT: implicit by design
  static RValue String(std::string_view text);

  RValue(const RValue& other) : kind_(other.kind_), bits_(other.bits_) {
    if (kind_ == kString && str_ != nullptr) ++str_->refs;
  }
  RValue(RValue&& other) noexcept : kind_(other.kind_), bits_(other.bits_) {
    other.kind_ = kReal;
    other.real_ = 0.0;
  }
  RValue& operator=(const RValue& other) {
    if (other.kind_ == kString && other.str_ != nullptr) ++other.str_->refs;
    Release();
    kind_ = other.kind_;
    bits_ = other.bits_;
    return *this;
  }
  RValue& operator=(RValue&& other) noexcept {
    if (this != &other) {
      Release();
      kind_ = other.kind_;
      bits_ = other.bits_;
      other.kind_ = kReal;
      other.real_ = 0.0;
    }
    return *this;
  }
  ~RValue() { Release(); }

  int32_t Kind() const { return kind_; }
  bool IsReal() const { return kind_ == kReal; }
  bool IsString() const { return kind_ == kString; }

  // The real field: 0 for a string value.
  double Real() const { return kind_ == kReal ? real_ : 0.0; }
  // The string field: empty for a real value.
  std::string_view Str() const {
    if (kind_ != kString || str_ == nullptr) return {};
    return {str_->Data(), str_->size};
  }
  std::string StdString() const { return std::string(Str()); }

  // Raw access once the kind is known to be real.
  double RealUnchecked() const { return real_; }

  void SetReal(double value) {
    if (kind_ == kString) ReleaseString();
    kind_ = kReal;
    real_ = value;
  }
  void SetString(std::string_view text);

  // True when the value counts as true in the language.
  bool Truth() const { return kind_ == kReal && real_ >= 0.5; }

  // Appends text to this string value, in place when this value is the only
  // owner of its bytes. False (value unchanged) past kMaxStringLength.
  bool Append(std::string_view text);

  // Same kind and the same real or bytes.
  bool ExactlyEquals(const RValue& other) const;

 private:
  void Release() {
    if (kind_ == kString) ReleaseString();
  }
  void ReleaseString() {
    if (str_ != nullptr && --str_->refs == 0) RStringRep::Free(str_);
    str_ = nullptr;
  }

  int32_t kind_;
  union {
    double real_;
    RStringRep* str_;
    uint64_t bits_;
  };
};

// Moves n values bit for bit into dst, whose old contents are dropped
// without release (raw storage or reals), and leaves src as real 0. Values
// hold nothing that depends on their own address.
inline void RelocateValues(RValue* dst, RValue* src, size_t n) {
  // Per value, so that the fixed-size copies are inlined for the usual
  // handful of values.
  for (size_t i = 0; i < n; ++i) {
    std::memcpy(static_cast<void*>(dst + i), static_cast<const void*>(src + i), sizeof(RValue));
    std::memset(static_cast<void*>(src + i), 0, sizeof(RValue));
  }
}

}  // namespace vorlan
