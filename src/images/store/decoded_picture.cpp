/*
 * Collects a decoder's output as a still bitmap and switches to an animation when a second frame
 * begins. The first frame's rows go straight into still_, so it can be shown while it loads. Later
 * frames gather in arriving_ and are handed over when the next one starts or decoding ends.
 * OnNewFrame must therefore come before a frame's rows, and OnDecodingFinished last.
 */
#include "images/store/decoded_picture.h"

namespace torvi {

// `bitmap` must not be null. size_ has to be initialised before still_ takes the bitmap away, and
// the order of declaration in the class decides that.
DecodedPicture::DecodedPicture(std::unique_ptr<Bitmap> bitmap)
    : size_(bitmap->GetSize()), still_(std::move(bitmap)), arrived_(still_->Bounds()), finished_(true) {
  first_frame_.rect = arrived_;
  first_frame_.bits_per_pixel = still_->BitsPerPixel();
}

// Once the frame's first row is there, nothing above it is still to come, so the answer is 0 even
// for a frame placed lower down.
int DecodedPicture::TopLine() const { return animation_ || arrived_.y == 0 ? 0 : first_frame_.rect.y + arrived_.y; }

int DecodedPicture::BottomLine() const {
  // The last row also settles the area below the frame. In a picture 100 high with a 50-row frame
  // at 10, 30 rows give 40, and all 50 give 100.
  if (animation_ || (still_ && arrived_.Bottom() == still_->Height())) return size_.height;
  return arrived_.IsEmpty() ? 0 : first_frame_.rect.y + arrived_.Bottom();
}

bool DecodedPicture::IsOpaque() const {
  return still_ && !still_->HasAlpha() && first_frame_.rect == Rect::At({}, size_) && arrived_ == still_->Bounds();
}

size_t DecodedPicture::ByteCount() const {
  return animation_ ? animation_->ByteCount() : still_ ? still_->ByteCount() : 0;
}

void DecodedPicture::OnNewFrame(const ImageFrameData& frame) {
  frame_height_ = frame.rect.height;
  rows_received_ = 0;
  if (!still_ && !animation_) return BeginStill(frame);
  if (!animation_) BeginAnimation();
  // The previous frame is complete now; the exchange empties arriving_ for the new one.
  if (arriving_) animation_->AddFrame(*std::exchange(arriving_, std::nullopt));
  arriving_ = {SoftwareBitmap(frame.rect.GetSize(), frame.palette), frame.rect, frame.duration, frame.disposal};
}

void DecodedPicture::BeginStill(const ImageFrameData& frame) {
  const PixelFormat direct = frame.alpha || frame.transparent ? PixelFormat::Argb8888 : PixelFormat::Rgb565;
  still_ = Bitmap::Create(frame.rect.GetSize(), frame.palette.empty() ? direct : PixelFormat::Index8);
  if (!still_) RaiseOutOfMemory();
  still_->SetPalette(frame.palette);
  // Rows that have not arrived yet stay transparent.
  if (still_->IsIndexed() && frame.transparent) still_->Fill(frame.transparent_index, still_->Bounds());
  first_frame_ = frame;
  // still_ holds the palette from here on, and BeginAnimation takes it from there.
  first_frame_.palette = {};
}

void DecodedPicture::BeginAnimation() {
  AnimationFrame first{SoftwareBitmap(still_->GetSize(), still_->GetPalette()), first_frame_.rect,
                       first_frame_.duration, first_frame_.disposal};
  // Only the rows between the first and last arrived are carried over, as indices.
  for (int y = arrived_.y; y < arrived_.Bottom(); ++y) first.pixels.AddIndexedLine(still_->GetIndexedLine(y), y);
  auto animation = std::make_unique<AnimatedBackend>(size_);
  animation->AddFrame(std::move(first));
  animation_ = std::move(animation);
  still_.reset();
}

void DecodedPicture::NoteLines(int line, int lines) {
  // Counts rows of data, not lines covered: one row repeated over 8 lines adds 1 here and 8 lines
  // to arrived_.
  ++rows_received_;
  if (still_) arrived_ = arrived_.Union(Rect{0, line, still_->Width(), lines}.Intersection(still_->Bounds()));
}

void DecodedPicture::OnLineReady(std::span<const uint32_t> pixels, int line) {
  if (still_) still_->AddLine(pixels, line);
  NoteLines(line, 1);
}

void DecodedPicture::OnIndexedLineReady(std::span<const uint8_t> indices, int line, int lines) {
  if (arriving_) arriving_->pixels.AddIndexedLine(indices, line);
  // The still repeats the row over all its lines, so a coarse early pass leaves no gaps on show.
  // An arriving frame is not shown yet and takes it once.
  for (int i = 0; still_ && i < lines; ++i) still_->AddIndexedLine(indices, line + i);
  NoteLines(line, lines);
}

void DecodedPicture::OnDecodingFinished() {
  // The last frame has no successor to hand it over. arriving_ is set only after animation_
  // exists, so the pointer is valid here.
  if (arriving_) animation_->AddFrame(*std::exchange(arriving_, std::nullopt));
  if (animation_) animation_->SetFinished(loop_count_);
  finished_ = true;
}

}  // namespace torvi
