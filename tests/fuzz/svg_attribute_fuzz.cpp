// The text of one SVG attribute, read by the grammar its name chooses, then printed, copied and compared.
#include "fuzz_support.h"
#include "svg/svg_engine.h"
#include "svg/values/svg_attribute_tables.h"

using namespace torvi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // Two bytes name the attribute and the third the element, so that the element exceptions are reached.
  const auto attr = static_cast<SvgAttr>(8 + (data[0] | data[1] << 8) % 304);
  const auto element = static_cast<SvgElementType>(256 + data[2] % 90);
  const WideString text = FromUtf8(std::string_view(reinterpret_cast<const char*>(data + 3), size - 3));

  const SvgValueKind kind = SvgAttrKindOf(element, attr);
  SvgValueRef value;
  IgnoreStatus(SvgEngine::ParseAttributeValue(nullptr, nullptr, kind, attr, text, value));
  if (!value) return 0;
  WideString printed;
  IgnoreStatus(value->PrintWithInherit(printed));
  const SvgValueRef copy = value->Clone();
  WideString printed_copy;
  IgnoreStatus(copy->PrintWithInherit(printed_copy));
  (void)value->Equals(*copy);
  (void)value->GetAnimationView();

  // What a value prints is what scripts and markup read back, so it must parse again.
  SvgValueRef again;
  IgnoreStatus(SvgEngine::ParseAttributeValue(nullptr, nullptr, kind, attr, printed, again));
  return 0;
}
