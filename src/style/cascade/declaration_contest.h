#pragma once

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "style/css_declaration.h"

namespace torvi {

/// Finds the winning declaration of each property (CSS 2.1 §6.4.1). Declarations are entered in order of specificity
/// and appearance; origin and importance are weighed here.
class DeclarationContest {
 public:
  DeclarationContest() { places_.fill(kAbsent); }

  void Enter(const CssDeclaration& declaration, StyleOrigin origin) {
    uint8_t& place = places_[static_cast<size_t>(declaration.property)];
    if (place == kAbsent) {
      winners_.push_back(declaration);
      place = static_cast<uint8_t>(winners_.size() - 1);
    } else if (Weight(declaration.important, origin) >= Weight(winners_[place].important, winners_[place].origin)) {
      winners_[place] = declaration;
    } else {
      return;
    }
    winners_[place].origin = origin;
  }

  /// The declaration that wins so far, or null. Only before Finish().
  const CssDeclaration* Find(CssProperty property) const {
    const uint8_t place = places_[static_cast<size_t>(property)];
    return place == kAbsent ? nullptr : &winners_[place];
  }

  /// Ends the contest. The winners are sorted by property and stay until the next one starts.
  std::span<const CssDeclaration> Finish() {
    std::ranges::sort(winners_, {}, &CssDeclaration::property);
    return winners_;
  }

  void Start() {
    for (const CssDeclaration& winner : winners_) places_[static_cast<size_t>(winner.property)] = kAbsent;
    winners_.clear();
  }

 private:
  static constexpr uint8_t kAbsent = 255;

  /// Importance reverses the order of the origins.
  static int Weight(bool important, StyleOrigin origin) {
    return important ? 2 * static_cast<int>(StyleOrigin::Author) + 1 - static_cast<int>(origin)
                     : static_cast<int>(origin);
  }

  std::vector<CssDeclaration> winners_;
  /// Where each property's winner is.
  std::array<uint8_t, kCssPropertyLimit> places_;
};

}  // namespace torvi
