#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/strings/wide_string.h"

namespace torvi {

enum class JoiningType : uint8_t { Right, Left, Dual, Causing, None, Transparent };
enum class ArabicForm { Isolated, Final, Initial, Medial };

JoiningType ArabicJoiningType(char16_t character);
/// The character itself when it has no forms; 0 for the zero-width joiner and non-joiner.
char16_t ArabicPresentationForm(char16_t character, ArabicForm form);

/// One character to show, and the number of characters that it stands for.
struct ShapedCluster {
  char16_t character;
  size_t consumed;
};

/// Picks the contextual forms and ligatures of a text, cluster by cluster in logical order.
class TextShaper {
 public:
  /// Shapes the start of `text`, which must not be empty.
  ShapedCluster ShapeNextCluster(WideView text);
  char16_t ShapeArabicCharacter(char16_t character, JoiningType next);

 private:
  size_t SkipJoiners(WideView text, size_t position);

  bool joins_forward_ = false;
};

bool NeedsComplexShaping(WideView text);
/// The text as it is shown, still in logical order and never longer.
WideString ShapeComplexText(WideView text);

}  // namespace torvi
