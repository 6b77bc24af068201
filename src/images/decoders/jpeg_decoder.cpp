/*
 * Turns a JPEG byte stream into rows of pixels as the bytes arrive. Step runs a state machine:
 * marker segments fill in the tables, the frame and the scan layout, then scan data is read one
 * coding unit per call, with a restart marker between intervals. A sequential picture whose first
 * scan holds all components is transformed and sent band by band. Any other keeps the coefficients
 * of the whole picture, and Flush draws from them as scans come in. A scan is accepted only after
 * a frame header, and a step that runs short of data keeps its place so that it can be run again.
 */
#include "images/decoders/jpeg_decoder.h"

#include <algorithm>
#include <numeric>

namespace torvi {
namespace {

enum Marker : uint8_t {
  kStuffedByte = 0x00,
  kBaselineFrame = 0xC0,
  kExtendedFrame = 0xC1,
  kProgressiveFrame = 0xC2,
  kHuffmanTables = 0xC4,
  kReservedFrame = 0xC8,
  kArithmeticTables = 0xCC,
  kLastFrame = 0xCF,
  kFirstRestart = 0xD0,
  kLastRestart = 0xD7,
  kStartOfImage = 0xD8,
  kEndOfImage = 0xD9,
  kStartOfScan = 0xDA,
  kQuantTables = 0xDB,
  kRestartInterval = 0xDD,
  kJfifSegment = 0xE0,
  kAdobeSegment = 0xEE,
  kMarkerPrefix = 0xFF,
};

/// A few bytes can make a scan walk the whole picture; real files have about ten.
constexpr int kMaxScans = 256;
// Just enough of an application segment to reach the Adobe transform byte, which at offset 11 is
// the twelfth. What follows is passed over through `skip_`.
constexpr size_t kApplicationHeaderSize = 12;
constexpr size_t kAdobeTransform = 11;

// The fields of the segments that are read (T.81 §B.2), from the start of each segment's data.
namespace frame_header {
constexpr size_t kPrecision = 0, kHeight = 1, kWidth = 3, kComponentCount = 5, kSize = 6;
// These offsets count from the start of each component's three-byte entry, not from the start of
// the segment.
constexpr size_t kId = 0, kSampling = 1, kTable = 2, kComponentSize = 3;
constexpr uint8_t kBaselinePrecision = 8;
}  // namespace frame_header
namespace scan_header {
constexpr size_t kSelector = 0, kTables = 1, kComponentSize = 2;
// Counted from the end of the component list, which ReadScanHeader has taken off by the time it
// uses them.
constexpr size_t kSpectralStart = 0, kSpectralEnd = 1, kApproximation = 2, kSelectionSize = 3;
}  // namespace scan_header
constexpr size_t kHuffmanCodeLengths = 16;

/// Two four-bit fields share a byte in many places: a table's class and number, or sampling factors.
constexpr uint8_t HighNibble(uint8_t byte) { return byte >> 4; }
constexpr uint8_t LowNibble(uint8_t byte) { return byte & 0x0F; }

bool IsRestart(uint8_t marker) { return marker >= kFirstRestart && marker <= kLastRestart; }

// True for 0xC3, 0xC5 to 0xC7, 0xC9 to 0xCB and 0xCD to 0xCF. The three markers excepted by name
// lie in the same range but do not start a frame.
bool IsUnsupportedFrame(uint8_t marker) {
  return marker > kProgressiveFrame && marker <= kLastFrame && marker != kHuffmanTables && marker != kReservedFrame &&
         marker != kArithmeticTables;
}

// The segments whose every byte matters, so ReadMarker waits for all of them. The range takes in
// 0xC3 too, but ReadMarker has already rejected that one.
bool IsReadWhole(uint8_t marker) {
  return (marker >= kBaselineFrame && marker <= kHuffmanTables) || marker == kStartOfScan || marker == kQuantTables ||
         marker == kRestartInterval;
}

/// Skips to the next marker, and says whether both its bytes are there.
bool FindMarker(DecoderInput& input) {
  // A pair is tested at a time, so a last lone byte stays in the input: it may be the 0xFF of a
  // marker whose second byte is still to come. For FF FF D9 the first byte is dropped as fill and
  // the marker is found at the second.
  for (; input.Has(2); input.Skip(1)) {
    if (input[0] == kMarkerPrefix && input[1] != kStuffedByte && input[1] != kMarkerPrefix) return true;
  }
  return false;
}

// Rounds up, for a divisor above zero: 17 samples in blocks of 8 need (17 + 7) / 8 = 3 blocks.
int DivideUp(int value, int divisor) { return (value + divisor - 1) / divisor; }

}  // namespace

JpegDecoder::DecodeStep JpegDecoder::Step(DecoderInput& input) {
  // The tail of a long segment may span several deliveries of data, so it has to be gone before
  // any state looks at the input.
  if (!input.SkipPending(skip_)) return DecodeStep::NeedMoreData;
  switch (state_) {
    case State::Start:
      if (!input.Has(2)) return DecodeStep::NeedMoreData;
      state_ = State::Markers;
      return input[0] == kMarkerPrefix && input[1] == kStartOfImage ? DecodeStep::Continue : DecodeStep::Corrupt;
    case State::Markers: return ReadMarker(input);
    case State::ScanData: return ReadScanData(input);
    case State::Restart: return ReadRestart(input);
  }
  return DecodeStep::Corrupt;
}

// Nothing of the segment is consumed until enough of it has arrived, so after NeedMoreData the
// next call finds the same marker again.
JpegDecoder::DecodeStep JpegDecoder::ReadMarker(DecoderInput& input) {
  if (!FindMarker(input)) return DecodeStep::NeedMoreData;
  const uint8_t marker = input[1];
  if (marker == kEndOfImage) return DecodeStep::Finished;
  if (IsUnsupportedFrame(marker)) return DecodeStep::Corrupt;
  // These two carry no length field. Reading one would take the bytes after the marker for a
  // length.
  if (IsRestart(marker) || marker == kStartOfImage) {
    input.Skip(2);
    return DecodeStep::Continue;
  }
  if (!input.Has(4)) return DecodeStep::NeedMoreData;
  // The length counts its own two bytes. A stored 20 leaves 18 bytes of data; for an application
  // segment 12 are read and 6 go to `skip_`. A stored 0 or 1 is raised to 2, an empty segment, so
  // the unsigned subtraction cannot wrap.
  const size_t length = std::max<size_t>(input.Big16(2), 2) - 2;
  const size_t needed = IsReadWhole(marker) ? length : std::min(length, kApplicationHeaderSize);
  if (!input.Has(4 + needed)) return DecodeStep::NeedMoreData;
  input.Skip(4);
  skip_ = length - needed;
  return ReadSegment(marker, DecoderInput(input.Take(needed)));
}

JpegDecoder::DecodeStep JpegDecoder::ReadSegment(uint8_t marker, DecoderInput segment) {
  using namespace std::string_view_literals;
  switch (marker) {
    case kBaselineFrame:
    case kExtendedFrame:
    case kProgressiveFrame: return ReadFrameHeader(segment, marker == kProgressiveFrame);
    case kHuffmanTables: return ReadHuffmanTables(segment);
    case kQuantTables: return ReadQuantTables(segment);
    case kStartOfScan: return ReadScanHeader(segment);
    case kRestartInterval:
      if (!segment.Has(2)) return DecodeStep::Corrupt;
      // Zero turns restarts off, because FinishUnit compares it with a count that is at least 1.
      restart_interval_ = segment.Big16(0);
      break;
    // Once seen it stays seen: a later segment with the same marker but another name must not
    // clear it.
    case kJfifSegment: jfif_seen_ = jfif_seen_ || segment.Matches(0, "JFIF\0"sv); break;
    case kAdobeSegment:
      if (segment.Has(kApplicationHeaderSize) && segment.Matches(0, "Adobe\0"sv))
        adobe_transform_ = segment[kAdobeTransform];
      break;
  }
  return DecodeStep::Continue;
}

JpegDecoder::DecodeStep JpegDecoder::ReadFrameHeader(DecoderInput segment, bool progressive) {
  using namespace frame_header;
  // A second frame header is refused. Resizing the components again would leave the pointers in
  // `unit_blocks_` dangling and the buffers at the wrong size.
  if (!frame_.components.empty() || !segment.Has(kSize) || segment[kPrecision] != kBaselinePrecision)
    return DecodeStep::Corrupt;
  const size_t count = segment[kComponentCount];
  if ((count != 1 && count != 3 && count != 4) || !segment.Has(kSize + kComponentSize * count))
    return DecodeStep::Corrupt;
  frame_.size = {segment.Big16(kWidth), segment.Big16(kHeight)};
  frame_.progressive = progressive;
  segment.Skip(kSize);
  frame_.components.resize(count);
  for (JpegComponent& component : frame_.components) {
    const auto fields = segment.Take(kComponentSize);
    const uint8_t sampling = fields[kSampling];
    // Zero factors would lead to empty coding units, and the table number later indexes
    // `quant_tables_` unchecked.
    if (HighNibble(sampling) == 0 || LowNibble(sampling) == 0 || fields[kTable] >= quant_tables_.size())
      return DecodeStep::Corrupt;
    component.id = fields[kId];
    // A lone component is coded one block to a unit whatever its factors say, so they are replaced
    // by 1.
    component.horizontal = count == 1 ? 1 : HighNibble(sampling);
    component.vertical = count == 1 ? 1 : LowNibble(sampling);
    component.quantization_table = fields[kTable];
    frame_.max_horizontal = std::max(frame_.max_horizontal, component.horizontal);
    frame_.max_vertical = std::max(frame_.max_vertical, component.vertical);
  }
  const auto [width, height] = frame_.size;
  // For 100 by 50 samples and largest factors of 2 by 2, a unit covers 16 by 16 samples and the
  // picture has 7 by 4 units. A component with factors of 1 then has 50 by 25 samples and 7 blocks
  // across; one with factors of 2 has 100 by 50 samples and 14 blocks across.
  frame_.units = {DivideUp(width, kJpegBlockSide * frame_.max_horizontal),
                  DivideUp(height, kJpegBlockSide * frame_.max_vertical)};
  for (JpegComponent& component : frame_.components) {
    component.size = {DivideUp(width * component.horizontal, frame_.max_horizontal),
                      DivideUp(height * component.vertical, frame_.max_vertical)};
    component.blocks_across = frame_.units.width * component.horizontal;
  }
  frame_.color_space = ChooseColorSpace();
  return BeginPicture(width, height);
}

// Called once, from the frame header, so only application segments that came before it count. With
// three components a JFIF segment settles on YCbCr, then the Adobe transform decides, and only
// without either do the ids 'R', 'G', 'B' matter.
JpegColorSpace JpegDecoder::ChooseColorSpace() const {
  const std::vector<JpegComponent>& components = frame_.components;
  if (components.size() == 1) return JpegColorSpace::Grey;
  if (components.size() == 4) {
    if (!adobe_transform_) return JpegColorSpace::Cmyk;
    return *adobe_transform_ == 0 ? JpegColorSpace::AdobeCmyk : JpegColorSpace::Ycck;
  }
  const bool named_rgb = components[0].id == 'R' && components[1].id == 'G' && components[2].id == 'B';
  const bool is_rgb = !jfif_seen_ && (adobe_transform_ ? *adobe_transform_ == 0 : named_rgb);
  return is_rgb ? JpegColorSpace::Rgb : JpegColorSpace::YCbCr;
}

JpegDecoder::DecodeStep JpegDecoder::ReadQuantTables(DecoderInput segment) {
  while (segment.Has(1)) {
    // The high nibble selects one-byte or two-byte values. A first byte of 0x11 announces table 1
    // with 64 values of two bytes, 128 bytes in all.
    const size_t value_size = HighNibble(segment[0]) + 1;
    const size_t number = LowNibble(segment[0]);
    if (value_size > sizeof(uint16_t) || number >= quant_tables_.size() ||
        !segment.Has(1 + kJpegBlockSize * value_size))
      return DecodeStep::Corrupt;
    segment.Skip(1);
    // The values arrive in zigzag order while the table is addressed by place in the block, so
    // each is stored at its translated position.
    for (const uint8_t position : kJpegZigzag) {
      quant_tables_[number].Set(position, value_size == sizeof(uint16_t) ? segment.Big16(0) : segment[0]);
      segment.Skip(value_size);
    }
  }
  return DecodeStep::Continue;
}

JpegDecoder::DecodeStep JpegDecoder::ReadHuffmanTables(DecoderInput segment) {
  // A segment may define several tables one after another. Each has a name byte, 16 counts and as
  // many symbols as the counts add up to; a remainder shorter than 17 bytes is ignored.
  while (segment.Has(1 + kHuffmanCodeLengths)) {
    const uint8_t name = segment.Take(1)[0];
    const auto counts = segment.Take(kHuffmanCodeLengths);
    const size_t total = std::accumulate(counts.begin(), counts.end(), size_t{0});
    const bool is_ac = HighNibble(name) == 1;
    if (HighNibble(name) > 1 || LowNibble(name) >= dc_tables_.size() || !segment.Has(total)) return DecodeStep::Corrupt;
    if (!(is_ac ? ac_tables_ : dc_tables_)[LowNibble(name)].Define(counts, segment.Take(total)))
      return DecodeStep::Corrupt;
  }
  return DecodeStep::Continue;
}

JpegDecoder::DecodeStep JpegDecoder::ReadScanHeader(DecoderInput segment) {
  using namespace scan_header;
  const size_t count = segment.Has(1) ? segment.Take(1)[0] : 0;
  const bool has_all = count == frame_.components.size();
  // Without a frame the component list is empty, so either the count is zero or it exceeds the
  // list, and the scan is refused.
  if (count == 0 || count > frame_.components.size() || !segment.Has(kComponentSize * count + kSelectionSize))
    return DecodeStep::Corrupt;
  // Ends the picture with what has been decoded, rather than as an error.
  if (++scan_count_ > kMaxScans) return DecodeStep::Finished;
  // A progressive scan may carry any number of the components, not only one or all: T.81 lets the DC scans of
  // several be interleaved, and encoders write such files.

  std::vector<JpegComponent*> components;
  // Rebuilding the channels also sets their DC predictors back to zero, as the start of a scan
  // requires.
  channels_.clear();
  for (size_t i = 0; i < count; ++i) {
    const auto fields = segment.Take(kComponentSize);
    const size_t dc = HighNibble(fields[kTables]);
    const size_t ac = LowNibble(fields[kTables]);
    if (dc >= dc_tables_.size() || ac >= ac_tables_.size()) return DecodeStep::Corrupt;
    const auto named = std::ranges::find(frame_.components, fields[kSelector], &JpegComponent::id);
    // A selector that names no component, or one already in this scan, falls back to the component
    // at the same place in the frame.
    const bool usable = named != frame_.components.end() && std::ranges::count(components, &*named) == 0;
    components.push_back(usable ? &*named : &frame_.components[i]);
    channels_.push_back({&dc_tables_[dc], &ac_tables_[ac]});
  }
  band_ = {};
  if (frame_.progressive) {
    const uint8_t approximation = segment[kApproximation];
    // The low nibble is the bit position of this scan, and a high nibble other than zero marks a
    // refinement. So 0x21 refines with shift 1, while 0x01 is a first pass with shift 1.
    band_ = {segment[kSpectralStart], segment[kSpectralEnd], LowNibble(approximation), HighNibble(approximation) != 0,
             true};
  }
  // The entropy decoder indexes the zigzag table up to `last`, so 63 is the highest value it may
  // get.
  if (band_.first > band_.last || band_.last >= static_cast<int>(kJpegBlockSize)) return DecodeStep::Corrupt;

  PrepareBuffers(frame_.progressive || !has_all);
  LayOutScan(components);
  return DecodeStep::Continue;
}

void JpegDecoder::PrepareBuffers(bool whole_picture) {
  // Never goes back to false: later scans must add to the coefficients of earlier ones. Resizing
  // to the same size below keeps those in place.
  buffered_ = buffered_ || whole_picture;
  for (JpegComponent& component : frame_.components) {
    component.samples.resize(component.Stride() * kJpegBlockSide * component.vertical);
    if (buffered_)
      component.coefficients.resize(size_t{1} * component.blocks_across * frame_.units.height * component.vertical);
  }
  if (!output_) output_.emplace(frame_, [this](std::span<const uint32_t> pixels, int line) { SendRow(pixels, line); });
}

/// A scan of one component has a block to a unit, and no padding (T.81 §A.2).
void JpegDecoder::LayOutScan(std::span<JpegComponent* const> components) {
  const bool interleaved = components.size() > 1;
  const Size samples = components.front()->size;
  // A component of 100 by 50 samples is 13 by 7 blocks when scanned alone, though its buffer is 14
  // blocks across. The padding blocks are not coded in such a scan.
  scan_units_ = interleaved ? frame_.units
                            : Size{DivideUp(samples.width, kJpegBlockSide), DivideUp(samples.height, kJpegBlockSide)};
  unit_blocks_.clear();
  for (size_t i = 0; i < components.size(); ++i) {
    const Point size = interleaved ? Point{components[i]->horizontal, components[i]->vertical} : Point{1, 1};
    // Blocks go left to right, then down. With factors of 2 by 2 the offsets are (0,0), (1,0),
    // (0,1), (1,1).
    for (int k = 0; k < size.x * size.y; ++k)
      unit_blocks_.push_back({components[i], i, {k % size.x, k / size.x}, size});
  }
  // Bits left over from the previous scan and its end-of-band run must not reach this one.
  entropy_.Reset();
  unit_ = {};
  block_in_unit_ = 0;
  units_since_restart_ = 0;
  state_ = State::ScanData;
}

JpegDecoder::DecodeStep JpegDecoder::ReadScanData(DecoderInput& input) {
  // Resumes at `block_in_unit_`, so blocks decoded before the data ran out are not read twice.
  for (; block_in_unit_ < unit_blocks_.size(); ++block_in_unit_) {
    const auto& [component, channel, offset, unit_size] = unit_blocks_[block_in_unit_];
    // For unit (3,1) of 2 by 2 blocks and offset (1,0) this gives block (7,2), at index 2 * 14 + 7
    // = 35 when 14 blocks lie across.
    const Point position{unit_.x * unit_size.x + offset.x, unit_.y * unit_size.y + offset.y};
    JpegBlock scratch{};
    JpegBlock& block =
        buffered_ ? component->coefficients[size_t{1} * position.y * component->blocks_across + position.x] : scratch;
    switch (entropy_.DecodeBlock(input, band_, channels_[channel], block)) {
      case JpegEntropyDecoder::Result::Done: break;
      case JpegEntropyDecoder::Result::NeedMoreData: return DecodeStep::NeedMoreData;
      // The marker itself stays in the input for ReadMarker. Blocks not reached keep what earlier
      // scans gave them.
      case JpegEntropyDecoder::Result::AtMarker: return EndScan();
      case JpegEntropyDecoder::Result::Corrupt: return DecodeStep::Corrupt;
    }
    // `samples` holds a single band, so the row is the one within the unit, not within the
    // picture.
    if (!buffered_) TransformBlock(*component, block, {position.x, offset.y});
  }
  return FinishUnit();
}

JpegDecoder::DecodeStep JpegDecoder::FinishUnit() {
  block_in_unit_ = 0;
  if (++unit_.x == scan_units_.width) {
    // The next row of units overwrites the sample buffers, so this band has to go out first.
    if (!buffered_) output_->OutputBand(unit_.y);
    unit_ = {0, unit_.y + 1};
    // Leaves before the restart test below, so no restart marker is awaited after the last unit.
    // An unbuffered picture is complete here without its end marker.
    if (unit_.y == scan_units_.height) return buffered_ ? EndScan() : DecodeStep::Finished;
  }
  if (++units_since_restart_ == restart_interval_) state_ = State::Restart;
  return DecodeStep::Continue;
}

JpegDecoder::DecodeStep JpegDecoder::ReadRestart(DecoderInput& input) {
  if (!FindMarker(input)) return DecodeStep::NeedMoreData;
  // Some other marker means that the scan stopped early. It is left in place for ReadMarker.
  if (!IsRestart(input[1])) return EndScan();
  input.Skip(2);
  // Drops the padding bits before the marker. Predictions start from zero again, so each interval
  // decodes without the one before it.
  entropy_.Reset();
  for (JpegEntropyDecoder::Channel& channel : channels_) channel.predictor = 0;
  units_since_restart_ = 0;
  state_ = State::ScanData;
  return DecodeStep::Continue;
}

JpegDecoder::DecodeStep JpegDecoder::EndScan() {
  // The whole picture is due for redrawing, since the finished scan may have changed any band.
  // Resetting `unit_` keeps Flush from counting rows of the old scan.
  needs_redraw_ = buffered_;
  bands_shown_ = 0;
  unit_ = {};
  state_ = State::Markers;
  return DecodeStep::Continue;
}

/// Shows a picture of several scans with the coefficients known so far.
void JpegDecoder::Flush() {
  if (!buffered_ || unit_blocks_.empty()) return;
  // A finished scan takes precedence over the progress of the running one, whose bands follow at
  // later calls.
  if (std::exchange(needs_redraw_, false)) return OutputBufferedBands(0, frame_.units.height);
  const UnitBlock& first = unit_blocks_.front();
  // Only whole bands count. In a scan of one component with a vertical factor of 2, five finished
  // block rows make 5 * 1 / 2 = 2 bands.
  const int bands_read = unit_.y * first.unit_size.y / first.component->vertical;
  OutputBufferedBands(std::exchange(bands_shown_, bands_read), bands_read);
}

// Reads the coefficients without changing them, so a band can be drawn again after a later scan
// has refined it.
void JpegDecoder::OutputBufferedBands(int from, int to) {
  for (int band = from; band < to; ++band) {
    for (JpegComponent& component : frame_.components) {
      const JpegBlock* block = &component.coefficients[size_t{1} * band * component.vertical * component.blocks_across];
      for (int y = 0; y < component.vertical; ++y) {
        for (int x = 0; x < component.blocks_across; ++x) TransformBlock(component, *block++, {x, y});
      }
    }
    output_->OutputBand(band);
  }
}

// `position` is in blocks within the current band: block (3,1) starts at sample row 8 and column
// 24.
void JpegDecoder::TransformBlock(JpegComponent& component, const JpegBlock& block, Point position) {
  uint8_t* const samples = component.Row(kJpegBlockSide * position.y) + kJpegBlockSide * position.x;
  quant_tables_[component.quantization_table].InverseTransform(block, samples, component.Stride());
}

void JpegDecoder::SendRow(std::span<const uint32_t> pixels, int line) {
  // The frame is announced with the first row, when it is settled whether the picture is buffered.
  // A buffered picture may send the same line several times.
  if (!HasFrame()) {
    ImageFrameData frame;
    frame.rect = Rect::At({}, frame_.size);
    frame.interlaced = buffered_;
    frame.bits_per_pixel = frame_.components.size() == 1 ? 8 : 24;
    BeginFrame(frame);
  }
  listener().OnLineReady(pixels, line);
}

}  // namespace torvi
