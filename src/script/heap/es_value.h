#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace torvi {

class EsCell;
class EsObject;
class EsString;

/// A script value in eight bytes: a double, or a tag and a payload inside the space of the NaNs that are never stored.
class EsValue {
 public:
  /// Undefined.
  constexpr EsValue() : EsValue(Tag::Undefined, 0) {}
  explicit EsValue(const EsString* string) : EsValue(Tag::String, reinterpret_cast<uintptr_t>(string)) {}
  explicit EsValue(const EsObject* object) : EsValue(Tag::Object, reinterpret_cast<uintptr_t>(object)) {}

  static constexpr EsValue Null() { return {Tag::Null, 0}; }
  static constexpr EsValue Boolean(bool value) { return {Tag::Boolean, value}; }
  static constexpr EsValue Int32(int32_t value) { return {Tag::Int32, static_cast<uint32_t>(value)}; }
  static constexpr EsValue NaN() { return EsValue(std::bit_cast<uint64_t>(std::numeric_limits<double>::quiet_NaN())); }
  static EsValue Double(double value) { return value == value ? EsValue(std::bit_cast<uint64_t>(value)) : NaN(); }
  /// As an int32 when it is one.
  static EsValue Number(double value) {
#if defined(__SSE2__)
    // The truncation gives INT32_MIN for NaN and for a value out of range, which then differs from the value.
    const int32_t integer = _mm_cvttsd_si32(_mm_set_sd(value));
#else
    if (!(value >= INT32_MIN && value <= INT32_MAX)) return Double(value);
    const auto integer = static_cast<int32_t>(value);
#endif
    return std::bit_cast<uint64_t>(static_cast<double>(integer)) == std::bit_cast<uint64_t>(value) ? Int32(integer)
                                                                                                   : Double(value);
  }
  static EsValue Integer(int64_t value) {
    return value == static_cast<int32_t>(value) ? Int32(static_cast<int32_t>(value))
                                                : Double(static_cast<double>(value));
  }
  /// What scripts never see: a cell of the engine's own, or the mark of a missing element.
  static EsValue Internal(const EsCell* cell) { return {Tag::Internal, reinterpret_cast<uintptr_t>(cell)}; }
  static constexpr EsValue Absent() { return {Tag::Internal, 0}; }

  bool IsDouble() const { return GetTag() < Tag::Int32; }
  bool IsInt32() const { return GetTag() == Tag::Int32; }
  bool IsNumber() const { return GetTag() <= Tag::Int32; }
  bool IsUndefined() const { return GetTag() == Tag::Undefined; }
  bool IsNull() const { return GetTag() == Tag::Null; }
  bool IsNullOrUndefined() const { return IsNull() || IsUndefined(); }
  bool IsBoolean() const { return GetTag() == Tag::Boolean; }
  bool IsInternal() const { return GetTag() == Tag::Internal; }
  bool IsAbsent() const { return IsSame(Absent()); }
  bool IsString() const { return GetTag() == Tag::String; }
  bool IsObject() const { return GetTag() == Tag::Object; }
  bool IsCell() const { return GetTag() >= Tag::Internal; }
  bool IsTrue() const { return IsSame(Boolean(true)); }
  /// Bit for bit.
  bool IsSame(EsValue other) const { return bits_ == other.bits_; }

  int32_t AsInt32() const { return static_cast<int32_t>(bits_); }
  double AsNumber() const { return IsInt32() ? AsInt32() : std::bit_cast<double>(bits_); }
  // Each cell class has EsCell as its first base, so that all three are the same address.
  EsCell* AsCell() const { return reinterpret_cast<EsCell*>(Payload()); }
  EsString* AsString() const { return reinterpret_cast<EsString*>(Payload()); }
  EsObject* AsObject() const { return reinterpret_cast<EsObject*>(Payload()); }

 private:
  enum class Tag : uint16_t { Int32 = 0xFFF9, Undefined, Null, Boolean, Internal, String, Object };
  static constexpr int kPayloadBits = 48;

  constexpr explicit EsValue(uint64_t bits) : bits_(bits) {}
  constexpr EsValue(Tag tag, uint64_t payload) : bits_(static_cast<uint64_t>(tag) << kPayloadBits | payload) {}
  Tag GetTag() const { return static_cast<Tag>(bits_ >> kPayloadBits); }
  uintptr_t Payload() const { return static_cast<uintptr_t>(bits_ & ((uint64_t{1} << kPayloadBits) - 1)); }

  uint64_t bits_;
};

}  // namespace torvi
