/*
 * Reads the content of a viewport declaration and turns it into a complete size and scale for a
 * screen. ViewportMetaParseText stores the values it understands and keeps the sizes as declared;
 * ViewportMetaComplete starts from those sizes and derives what is missing. A size or scale of 0
 * means that none was given.
 */
#include "layout/viewport_properties.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "foundation/strings/ascii.h"
#include "foundation/unicode/character_class.h"
#include "layout/layout_units.h"

namespace torvi {
namespace {

// Both bounds are above 0, so a clamped scale can't be mistaken for a missing one.
constexpr double kMinScale = 0.01;
constexpr double kMaxScale = 10;
constexpr int kDefaultWidth = 980;

// Clamping comes before the cast, because converting a double that is out of range for int is
// undefined.
int ClampSize(double pixels) { return static_cast<int>(std::clamp<double>(pixels, 0, kMaxLayoutWidth)); }

std::optional<double> ReadNumber(WideView value) {
  if (value.starts_with(u'+')) value.remove_prefix(1);
  const NarrowString text = ToUtf8(value);
  // This check keeps out words such as "inf" and "nan", which from_chars would read as numbers.
  // Characters after the number are ignored, so "980px" gives 980.
  if (text.empty() || (!IsAsciiDigit(text[0]) && text[0] != '.' && text[0] != '-')) return std::nullopt;
  double number = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), number).ec != std::errc()) return std::nullopt;
  return number;
}

void ApplyItem(ViewportProperties& viewport, WideView key, WideView value) {
  const std::optional<double> number = ReadNumber(value);
  const auto set_size = [&](int& size, WideView device_keyword) {
    // A negative or unreadable size leaves the earlier value in place.
    if (number && *number >= 0) size = ClampSize(*number);
    if (EqualsIgnoreCase(value, device_keyword)) size = ViewportProperties::kDeviceSize;
  };
  const auto set_scale = [&](double& scale) {
    if (number && *number > 0) scale = std::clamp(*number, kMinScale, kMaxScale);
  };
  if (EqualsIgnoreCase(key, u"width")) set_size(viewport.width, u"device-width");
  if (EqualsIgnoreCase(key, u"height")) set_size(viewport.height, u"device-height");
  if (EqualsIgnoreCase(key, u"minimum-scale")) set_scale(viewport.minimum_scale);
  if (EqualsIgnoreCase(key, u"maximum-scale")) set_scale(viewport.maximum_scale);
  if (EqualsIgnoreCase(key, u"initial-scale")) set_scale(viewport.initial_scale);
  if (EqualsIgnoreCase(key, u"user-scalable")) {
    // A number below 1 turns scaling off, and so does a word other than "yes".
    viewport.user_scalable = number ? *number >= 1 : EqualsIgnoreCase(value, u"yes");
  }
}

/// Removes and returns the characters at the start of `text` that pass the test.
WideView TakeWhile(WideView& text, auto test) {
  const WideView taken = text.substr(0, std::ranges::find_if_not(text, test) - text.begin());
  text.remove_prefix(taken.size());
  return taken;
}

bool IsSpace(char16_t c) { return UniIsSpace(c); }

}  // namespace

void ViewportMetaParseText(ViewportProperties& viewport, WideView content) {
  while (!content.empty()) {
    TakeWhile(content, [](char16_t c) { return IsSpace(c) || c == u','; });
    const WideView key = TakeWhile(content, [](char16_t c) { return !IsSpace(c) && c != u',' && c != u'='; });
    TakeWhile(content, [](char16_t c) { return c != u',' && c != u'='; });
    // A key with no equals sign is dropped, and the loop goes on at the comma. In "a, width=5" the
    // "a" is skipped and width still becomes 5.
    if (!content.starts_with(u'=')) continue;
    TakeWhile(content, [](char16_t c) { return IsSpace(c) || c == u'='; });
    const WideView value = TakeWhile(content, [](char16_t c) { return !IsSpace(c) && c != u','; });
    if (!value.empty()) ApplyItem(viewport, key, value);
  }
  viewport.declared_width = viewport.width;
  viewport.declared_height = viewport.height;
}

void ViewportMetaComplete(ViewportProperties& viewport, Size screen) {
  // At least 1, since both are used as divisors below.
  const double screen_width = std::max(screen.width, 1);
  const double screen_height = std::max(screen.height, 1);
  int& width = viewport.width;
  int& height = viewport.height;
  width = viewport.declared_width == ViewportProperties::kDeviceSize ? screen.width : viewport.declared_width;
  height = viewport.declared_height == ViewportProperties::kDeviceSize ? screen.height : viewport.declared_height;

  double& scale = viewport.initial_scale;
  // A lone height gives a width in the proportions of the screen: on 400 by 800, a height of 1000
  // gives 500. Failing that, a scale of 0.5 gives a width of 800.
  if (width == 0 && height != 0) {
    width = ClampSize(screen_width * height / screen_height);
  } else if (width == 0 && scale != 0) {
    width = ClampSize(screen_width / scale);
  }
  // This comes before the default width is filled in, so with no size and no scale given, the
  // scale is 1 and not one that fits the default width to the screen.
  if (scale == 0) scale = width != 0 ? std::clamp(screen_width / width, kMinScale, kMaxScale) : 1;
  if (width == 0) width = kDefaultWidth;
  if (height == 0) height = ClampSize(screen_height * width / screen_width);

  if (viewport.maximum_scale != 0) {
    // The maximum wins over a larger minimum: with a minimum of 3 and a maximum of 2, both become
    // 2, and the last step can't raise the scale above that.
    viewport.minimum_scale = std::min(viewport.minimum_scale, viewport.maximum_scale);
    scale = std::min(scale, viewport.maximum_scale);
  }
  scale = std::max(scale, viewport.minimum_scale);
}

}  // namespace torvi
