/*
 * Tells whether an element type belongs to a fixed set, with one bit for each type in eight 64-bit
 * words. Building, testing and merging sets are constexpr, and the first two find a type's bit by
 * the same arithmetic. Listing a type twice changes nothing.
 */
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "document/names/html_names.h"

namespace torvi {

/// A constant set of node and HTML element types.
class ElementTypeSet {
 public:
  constexpr ElementTypeSet(std::initializer_list<ElementType> types) {
    for (ElementType type : types) words_[Word(type)] |= Bit(type);
  }
  constexpr bool Has(ElementType type) const { return (words_[Word(type)] & Bit(type)) != 0; }

  constexpr ElementTypeSet operator|(ElementTypeSet other) const {
    // `other` is a copy, so neither operand changes.
    for (size_t word = 0; word < words_.size(); ++word) other.words_[word] |= words_[word];
    return other;
  }

 private:
  // Type 70 is bit 6 of word 1. Values must stay below 512, or the index would pass the end of
  // `words_`.
  static constexpr size_t Word(ElementType type) { return static_cast<size_t>(type) / 64; }
  static constexpr uint64_t Bit(ElementType type) { return uint64_t{1} << static_cast<size_t>(type) % 64; }

  std::array<uint64_t, 8> words_{};
};

// Relies on H1 to H6 being consecutive in ElementType.
constexpr bool IsHeadingType(ElementType type) { return type >= ElementType::H1 && type <= ElementType::H6; }

}  // namespace torvi
