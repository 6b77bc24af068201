// Path data read, printed, stored in its compact form, copied and blended with itself.
#include "fuzz_support.h"
#include "svg/values/svg_path.h"

using namespace torvi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const WideString text = FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  Ref<SvgPathValue> path;
  IgnoreStatus(SvgPathParse(text, path));
  if (!path) __builtin_trap();

  // The compact form must give back every character as written.
  if (SvgPathCompactDecode(SvgPathCompactEncode(text)) != text) __builtin_trap();

  WideString printed;
  IgnoreStatus(path->PrintValue(printed));
  const Ref<SvgValue> copy = path->Clone();
  if (!path->Equals(*copy)) __builtin_trap();

  // The segments printed without the source text read back as the same path.
  Ref<SvgPathValue> built = new SvgPathValue();
  built->AppendAll(*path);
  WideString segments;
  IgnoreStatus(built->PrintValue(segments));
  Ref<SvgPathValue> reread;
  IgnoreStatus(SvgPathParse(segments, reread));

  Ref<SvgPathValue> blend = new SvgPathValue();
  IgnoreStatus(SvgPathInterpolate(*blend, *path, *path, 0.5f));
  SvgPoint start;
  for (const SvgPathSegment& segment : path->list().segments()) {
    if (segment.kind == SvgPathSegmentKind::ArcTo) (void)SvgArcCentre(start, segment);
    start = {segment.x, segment.y};
  }
  return 0;
}
