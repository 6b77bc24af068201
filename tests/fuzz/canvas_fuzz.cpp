// A sequence of 2D context calls on a small canvas: each call is one byte choosing the operation and up to six
// numbers of the input, some of them stretched to values far beyond the canvas or not finite.
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <span>

#include "fuzz_support.h"
#include "images/bitmap.h"
#include "vector/canvas/canvas_context_2d.h"
#include "vector/canvas/canvas_paint_data.h"
#include "vector/render_target.h"
#include "vector/vector_renderer.h"

using namespace torvi;

namespace {

constexpr int kSize = 64;
// Each call can cost a fill of the canvas; long sequences only repeat what short ones find.
constexpr size_t kMostCalls = 400;

/// Numbers from the input: mostly within a few canvases, sometimes huge, infinite or not a number.
class Numbers {
 public:
  explicit Numbers(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool Empty() const { return bytes_.empty(); }
  // Gives 0 once the input is used up, so a call begun near the end can still collect its
  // arguments. A Number read from there has kind 0 and is not a number.
  uint8_t Byte() {
    if (bytes_.empty()) return 0;
    const uint8_t byte = bytes_[0];
    bytes_ = bytes_.subspan(1);
    return byte;
  }
  // Takes three bytes. The plain value runs from -64 to just under 192, one canvas before the
  // origin to three past it, and 11 of the 16 kinds return it unchanged. Bit 16 of the kind sets
  // the sign of infinity, so 17 gives minus infinity. Kind 3 reaches values that a double holds
  // and a float cannot.
  double Number() {
    const uint8_t kind = Byte();
    const double value = (static_cast<int>(Byte()) - 64) + Byte() / 256.0;
    switch (kind % 16) {
      case 0: return std::numeric_limits<double>::quiet_NaN();
      case 1: return std::numeric_limits<double>::infinity() * (kind & 16 ? -1 : 1);
      case 2: return value * 1e30;
      case 3: return value * 1e300;
      case 4: return value / 64;
      default: return value;
    }
  }
  // Operators, caps and joins share one list, so a setter is also given words that belong to
  // another.
  std::u16string_view Name() {
    static constexpr std::u16string_view kNames[] = {u"source-over", u"copy",  u"xor",       u"destination-over",
                                                     u"lighter",     u"butt",  u"round",     u"square",
                                                     u"miter",       u"bevel", u"source-in", u"nonsense"};
    return kNames[Byte() % std::size(kNames)];
  }

 private:
  std::span<const uint8_t> bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VectorRenderer renderer;
  std::unique_ptr<VectorBufferTarget> target;
  if (IsError(renderer.Init(kSize, kSize, 4)) || IsError(renderer.CreateClearedTarget(true, 0, 0, &target))) return 0;
  // The context is given up through Release at the end, while the target, gradient and pattern
  // lent to it still exist.
  auto* context = new CanvasContext2D(nullptr, &renderer);
  // This step does not depend on the input, so a failure here is reported as a crash.
  if (IsError(context->SetTarget(target.get()))) __builtin_trap();
  auto image = Bitmap::Create({5, 3});
  for (int y = 0; y < 3; ++y) image->Fill(PackPixel(40 * y, 200, 90, 60 + 90 * y), Rect::At({0, y}, {5, 1}));
  CanvasGradientData gradient;
  CanvasPatternData pattern;
  if (IsError(pattern.SetImage(*image, SpreadMethod::Repeat, SpreadMethod::None))) __builtin_trap();

  Numbers in(std::span(data, size));
  for (size_t call = 0; call < kMostCalls && !in.Empty(); ++call) {
    const uint8_t op = in.Byte();
    // These four are read for every operation, even one that ignores them, so a call takes at
    // least 13 bytes while input lasts. Further arguments are read in the case itself.
    const double a = in.Number(), b = in.Number(), c = in.Number(), d = in.Number();
    // The low five bits choose the operation. Bit 32 is left over as a switch for some of them: 4
    // and 36 are both arcs, with opposite last arguments.
    switch (op % 32) {
      case 0: context->MoveTo(a, b); break;
      case 1: context->LineTo(a, b); break;
      case 2: context->QuadraticCurveTo(a, b, c, d); break;
      case 3: context->BezierCurveTo(a, b, c, d, in.Number(), in.Number()); break;
      // The radius is never negative, but it can still be infinite or not a number.
      case 4: context->Arc(a, b, std::fabs(c), d, in.Number(), op & 32); break;
      case 5: context->ArcTo(a, b, c, d, std::fabs(in.Number())); break;
      case 6: context->Rect(a, b, c, d); break;
      case 7: context->ClosePath(); break;
      case 8: context->BeginPath(); break;
      case 9: IgnoreStatus(context->Fill()); break;
      case 10: IgnoreStatus(context->Stroke()); break;
      case 11: IgnoreStatus(context->FillRect(a, b, c, d)); break;
      case 12: IgnoreStatus(context->StrokeRect(a, b, c, d)); break;
      case 13: IgnoreStatus(context->ClearRect(a, b, c, d)); break;
      case 14: IgnoreStatus(context->Clip()); break;
      case 15: IgnoreStatus(context->Save()); break;
      case 16: context->Restore(); break;
      case 17: context->Transform(a, b, c, d, in.Number(), in.Number()); break;
      case 18: context->Rotate(a); break;
      case 19: context->Scale(a, b); break;
      case 20: context->Translate(a, b); break;
      case 21: context->SetLineWidth(a); break;
      case 22:
        context->SetLineCap(in.Name());
        context->SetLineJoin(in.Name());
        context->SetMiterLimit(a);
        break;
      case 23: context->SetCompositeOperation(in.Name()); break;
      // Plain values give about -1 to 3, so opacities outside 0 to 1 are tried too.
      case 24: context->SetGlobalAlpha(a / 64); break;
      case 25:
        context->SetFillColor(op * 0x01030507u);
        context->SetStrokeColor(in.Byte() * 0x01010101u);
        break;
      case 26:
        // The gradient's geometry is set from finite numbers only; otherwise it keeps what an
        // earlier call gave it. The one gradient serves the whole run and gets another stop on
        // each such call.
        if (std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d)) {
          if (op & 32)
            gradient.SetRadial(a, b, std::fabs(c) / 4, c, d, std::fabs(a) / 4);
          else
            gradient.SetLinear(a, b, c, d);
        }
        // The remainder puts the offset in the range from 0 up to 1, so -2.25 gives 0.25. An
        // infinite number gives a NaN offset, and the status is ignored.
        IgnoreStatus(gradient.AddColorStop(std::fmod(std::fabs(a), 1), op * 0x01030507u));
        context->SetFillGradient(&gradient);
        context->SetStrokeGradient(&gradient);
        break;
      case 27: context->SetFillPattern(&pattern); break;
      case 28:
        IgnoreStatus(context->DrawImage(*image, a, b, c, d, in.Number(), in.Number(), in.Number(), in.Number()));
        break;
      case 29:
        // Coordinates run from -8 to 247, past the 64 pixels on both sides.
        context->SetPixel(static_cast<int>(in.Byte()) - 8, static_cast<int>(in.Byte()) - 8, op * 0x01010101u);
        break;
      case 30:
        (void)context->IsPointInPath(a, b);
        (void)context->GetPixel(in.Byte(), in.Byte());
        break;
      case 31: context->ResetState(); break;
    }
  }
  context->Release();
  return 0;
}
