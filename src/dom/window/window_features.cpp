/*
 * Turns the feature text of a window request into numbers and switches, pair by pair. When a name
 * is repeated, the last one wins.
 */
#include "dom/window/window_features.h"

#include "foundation/numbers/integer_text.h"
#include "foundation/strings/ascii.h"

namespace torvi {
namespace {

/// A bare name, or one with an empty value, switches its feature on.
bool ReadSwitch(std::optional<WideView> value) {
  // Other values, such as "no" or "0", switch it off.
  return !value || value->empty() || EqualsIgnoreCase(*value, "yes") || *value == u"1";
}

int ReadNumber(std::optional<WideView> value) { return value ? UniStrToL(*value).value : 0; }

}  // namespace

WindowFeatures ParseWindowFeatures(std::optional<WideView> text) {
  WindowFeatures features;
  if (!text || text->empty()) return features;
  // Any non-empty text turns off both switches it does not name: "width=200" gives false, while no
  // text leaves them unset.
  features.scrollbars = false;
  features.location = false;
  for (WideView pair : Split(*text, u',')) {
    const size_t equals = pair.find(u'=');
    // Without an equals sign the position is npos, and substr then takes the whole pair as the
    // name.
    const WideView name = TrimAsciiSpace(pair.substr(0, equals));
    std::optional<WideView> value;
    if (equals != pair.npos) value = TrimAsciiSpace(pair.substr(equals + 1));
    if (EqualsIgnoreCase(name, "left"))
      features.left = ReadNumber(value);
    else if (EqualsIgnoreCase(name, "top"))
      features.top = ReadNumber(value);
    else if (EqualsIgnoreCase(name, "width"))
      features.width = ReadNumber(value);
    else if (EqualsIgnoreCase(name, "height"))
      features.height = ReadNumber(value);
    else if (EqualsIgnoreCase(name, "scrollbars"))
      features.scrollbars = ReadSwitch(value);
    else if (EqualsIgnoreCase(name, "location"))
      features.location = ReadSwitch(value);
  }
  return features;
}

}  // namespace torvi
