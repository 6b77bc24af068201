/*
 * Carries the user interface's calls on screens, views, pointers and input over to the core
 * thread, where the tables in PlatformState turn handles into objects. Posted work looks its
 * screen up only when it runs, so work whose screen has gone by then does nothing. Operations that
 * return a handle or pixels wait for the core thread, while the others are posted and return at
 * once. Painting is the exception: it waits or posts depending on whether the engine runs by
 * itself.
 */
#include "embedding/api/screens.h"
#include "embedding/api/zupo_bitmap.h"
#include "embedding/core/platform_state.h"
#include "embedding/tabs/window_entry.h"
#include "foundation/core/status_condition.h"
#include "foundation/files/file_object.h"
#include "foundation/services/random.h"
#include "foundation/time/clock.h"
#include "images/decoders/image_decoder_factory.h"
#include "prefs/input/input_manager.h"

namespace torvi {
namespace {

/// A view that the user interface paints.
class ApiView final : public DisplayView {
 public:
  explicit ApiView(ZupoViewPainter painter) : painter_(std::move(painter)) {}

 private:
  // Clips the request to the surface before calling the painter. The painter gets the address of
  // the area's first pixel but the stride of the whole surface, so it must step rows by the stride
  // and not by the area's width. For an area 20 pixels wide on a surface with a stride of 400,
  // rows begin 400 bytes apart.
  void Paint(const Rect& rect, const SoftwareBitmapData& surface) override {
    const Rect area = rect.Intersection(surface.Clip());
    if (area.IsEmpty()) return;
    painter_(area, {surface.GetPixelAddress(area.Origin()), area.GetSize(), surface.Stride(),
                    static_cast<ZupoPixelFormat>(surface.Format())});
  }

  ZupoViewPainter painter_;
};

ScreenEntry* FindScreen(ZupoScreen screen) { return PlatformState::Get().screens.Find(screen); }

// The closure keeps the handle and not the entry, because the entry may be removed between the
// post and the run. `work` must own all it uses, since the caller may have returned by then, and
// it is called as a const object.
template <class Function>
void PostToScreen(Posted operation, ZupoScreen screen, Function work, bool replaceable = false) {
  const auto find_and_work = [screen, work = std::move(work)] {
    if (ScreenEntry* entry = FindScreen(screen)) work(*entry);
  };
  CoreThread::Get().Post(operation, find_and_work, replaceable);
}

// Capturing by reference holds here because the call waits for its result. The pixels are read
// back from the entry, as ZupoDibScreenCreate passes only a size and a format.
ZupoDibScreen CreateScreen(Awaited operation, const ZupoPixels& pixels) {
  return CoreThread::Get().Call(operation, [&] {
    const auto handle = NewHandle<ZupoScreen>();
    const ScreenEntry& entry = PlatformState::Get().screens.Add(handle, std::make_unique<ScreenEntry>(handle, pixels));
    return ZupoDibScreen{handle, entry.Pixels()};
  });
}

// An unknown screen and a refused resize both give nullopt, so callers can't tell them apart.
std::optional<ZupoPixels> ResizeScreen(Awaited operation, ZupoScreen screen, const ZupoPixels& pixels) {
  return CoreThread::Get().Call(operation, [&] {
    ScreenEntry* const entry = FindScreen(screen);
    return entry && entry->Resize(pixels) ? std::optional(entry->Pixels()) : std::nullopt;
  });
}

// A screen that no shown window uses is still painted, but the window and document of the update
// then stay as the caller left them. FollowViewSize runs before the paint, and the document state
// is read after it, so the update tells how things stand once painting is over.
void PaintScreen(ScreenEntry& screen, ZupoScreenUpdate& update) {
  ZupoWindowEntry* const tab = ZupoInstance::Get().Windows().FindIf(
      [&](ZupoWindowEntry& entry) { return &entry.Screen() == &screen && entry.IsShown(); });
  if (tab) tab->FollowViewSize();
  update.changed = screen.Paint();
  if (!tab) return;
  tab->FollowNewDocument();
  update.window = tab->Handle();
  update.document = tab->GetDocumentState();
}

/// The first frame of a picture file, as 0xAARRGGBB rows with the palette's transparent entry clear. Rows that a
/// damaged file never delivered stay clear, so that the pointer still has the picture's size.
class PointerPicture final : public ImageDecoderListener {
 public:
  // Gives nullopt when the file is missing, is a folder, can't be read, has no recognised picture
  // type, or never announced an acceptable size. The factory pointer is used only after SniffType
  // has answered Yes.
  static std::optional<PointerPicture> Read(WideView path) {
    FileObject file(path);
    NarrowString bytes;
    if (!file.Exists() || file.IsFolder() || IsError(file.ReadAll(bytes))) return std::nullopt;
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    const ImageDecoderFactory* factory = nullptr;
    if (SniffType(data, ContentType::Undetermined, factory) != SniffResult::Yes) return std::nullopt;
    PointerPicture picture;
    // A failure keeps what was decoded before it.
    IgnoreStatus(factory->CreateImageDecoder(picture)->DecodeData(data, false).status);
    // OnInitMainFrame alone fills the pixels, so an empty vector means that no size was accepted.
    if (picture.pixels_.empty()) return std::nullopt;
    return picture;
  }

  // The surface points into this object's pixels, so the picture must outlive it. Rows are packed
  // with no padding: with four-byte pixels, a width of 32 gives a stride of 128.
  SoftwareBitmapData Surface() {
    return {size_, size_.width * static_cast<int>(sizeof(Pixel)), PixelFormat::Argb8888, pixels_.data()};
  }

 private:
  // Accepts one size per picture; a second announcement is refused and leaves the buffer alone.
  // The width is widened to size_t first, so the product isn't computed as an int.
  bool OnInitMainFrame(Size size) override {
    if (!pixels_.empty() || !IsDecodableSize(size.width, size.height)) return false;
    size_ = size;
    pixels_.assign(static_cast<size_t>(size.width) * size.height, 0);
    return true;
  }

  // Later frames only raise the count, which makes OnLineReady drop their rows. The palette is
  // copied because the rows that need it arrive in later calls.
  void OnNewFrame(const ImageFrameData& frame) override {
    if (++frames_ > 1) return;
    origin_ = frame.rect.Origin();
    palette_.assign(frame.palette.begin(), frame.palette.end());
  }

  void OnLineReady(std::span<const uint32_t> row, int line) override {
    const Rect area =
        Rect{origin_.x, origin_.y + line, static_cast<int>(row.size()), 1}.Intersection(Rect::At({}, size_));
    if (frames_ != 1 || area.IsEmpty()) return;
    std::copy_n(row.begin() + (area.x - origin_.x), area.width,
                pixels_.begin() + static_cast<size_t>(area.y) * size_.width + area.x);
  }

  // Turns indices into colours and leaves the placing to OnLineReady. An index beyond the palette,
  // such as 20 with 16 entries, becomes a clear pixel.
  void OnIndexedLineReady(std::span<const uint8_t> indices, int line, int) override {
    std::vector<uint32_t> row;
    row.reserve(indices.size());
    for (const uint8_t index : indices) row.push_back(index < palette_.size() ? palette_[index] : 0);
    OnLineReady(row, line);
  }

  Size size_;
  Point origin_;
  // Frames begun so far. Rows are taken only while this is 1, so rows that come before the first
  // frame are dropped too.
  int frames_ = 0;
  std::vector<uint32_t> palette_;
  std::vector<Pixel> pixels_;
};

}  // namespace

ZupoScreen ZupoScreenCreate(const ZupoPixels& pixels) {
  return AreUsable(pixels) ? CreateScreen(Awaited::ScreenCreate, pixels).screen : ZupoScreen::None;
}

// Null data is turned away here because ResizeScreen also serves ZupoDibScreenResize, which passes
// none.
bool ZupoScreenResize(ZupoScreen screen, const ZupoPixels& pixels) {
  return pixels.data && ResizeScreen(Awaited::ScreenResize, screen, pixels);
}

ZupoDibScreen ZupoDibScreenCreate(Size size, ZupoPixelFormat format) {
  return CreateScreen(Awaited::DibScreenCreate, {.size = size, .format = format});
}

std::optional<ZupoPixels> ZupoDibScreenResize(ZupoScreen screen, Size size) {
  return ResizeScreen(Awaited::DibScreenResize, screen, {.size = size});
}

// Takes the screen away only when its root view has no children left. Otherwise the call does
// nothing and isn't repeated, so the views have to go first.
void ZupoScreenDestroy(ZupoScreen screen) {
  PostToScreen(Posted::ScreenDestroy, screen, [](ScreenEntry& entry) {
    if (!entry.Display().RootView().Children().First()) PlatformState::Get().screens.Take(entry.Handle());
  });
}

void ZupoScreenSetOwner(ZupoScreen screen, std::function<void(std::span<const Rect>)> report) {
  PostToScreen(Posted::ScreenSetOwner, screen, [report](ScreenEntry& entry) { entry.SetOwner(report); });
}

void ZupoScreenSetOpaque(ZupoScreen screen, bool opaque) {
  PostToScreen(Posted::ScreenSetOpaque, screen, [=](ScreenEntry& entry) { entry.Display().SetOpaque(opaque); });
}

// Moves the lowest byte to the top and the other three down: 0x11223344 becomes 0x44112233.
void ZupoScreenSetBackgroundColor(ZupoScreen screen, ZupoColor color) {
  PostToScreen(Posted::ScreenSetBackgroundColor, screen,
               [=](ScreenEntry& entry) { entry.Display().RootView().SetBackgroundColor(std::rotr(color, 8)); });
}

void ZupoViewInvalidate(ZupoScreen screen, const Rect& rect) {
  PostToScreen(Posted::ViewInvalidate, screen, [=](ScreenEntry& entry) { entry.Display().Invalidate(rect); });
}

void ZupoViewPaint(ZupoScreen screen) {
  // Leaves the update as it is when the screen has gone. The TrapFrame yields a status that is
  // recorded here, so that a failed paint doesn't keep the posted form from raising its event.
  const auto paint = [screen](ZupoScreenUpdate& update) {
    if (ScreenEntry* entry = FindScreen(screen))
      RecordStatusCondition(TrapFrame::Run([&] { PaintScreen(*entry, update); }));
  };
  // Until the engine runs by itself the call waits for the paint, and its return says that it is done.
  if (!CoreThread::Get().IsAsynchronous()) {
    ZupoScreenUpdate update{screen};
    IgnoreStatus(CoreThread::Get().Send(Awaited::ViewPaint, [&] { paint(update); }));
    return;
  }
  PostToEngine(Posted::ViewPaint, [screen, paint] {
    // The user interface asks for no other paint until it has heard of this one, however it went.
    ZupoScreenUpdate update{screen};
    paint(update);
    RaiseEvent(ZUPO_EVENT_SCREEN_UPDATED, {}, std::move(update));
  });
}

// An unknown screen or an empty painter gives None, and the painter is moved only after both
// checks. The table of views holds the ApiView, while the root view is handed a reference to it.
ZupoView ZupoViewCreate(ZupoScreen screen, const Rect& rect, ZupoViewPainter painter) {
  return CoreThread::Get().Call(Awaited::ViewCreate, [&] {
    ScreenEntry* const entry = FindScreen(screen);
    if (!entry || !painter) return ZupoView::None;
    const auto handle = NewHandle<ZupoView>();
    DisplayView& view = PlatformState::Get().views.Add(handle, std::make_unique<ApiView>(std::move(painter)));
    entry->Display().RootView().AddChild(view, Stacking::Top);
    view.SetRect(rect);
    return handle;
  });
}

void ZupoViewDestroy(ZupoView view) {
  CoreThread::Get().Post(Posted::ViewDestroy, [view] { PlatformState::Get().views.Take(view); });
}

void ZupoScreenShowPointer(ZupoScreen screen) {
  PostToScreen(Posted::ScreenShowPointer, screen, [](ScreenEntry& entry) { entry.Display().ShowPointer(true); });
}

void ZupoScreenHidePointer(ZupoScreen screen) {
  PostToScreen(Posted::ScreenHidePointer, screen, [](ScreenEntry& entry) { entry.Display().ShowPointer(false); });
}

// The bitmap is made before posting, because the caller's pixels may be gone when the work runs.
// If it can't be made, the current pointer stays.
void ZupoScreenSetPointer(ZupoScreen screen, Point hot_spot, const ZupoPixels& image, bool transparent) {
  const ZupoBitmap copy = ZupoBitmap::FromPixels(image);
  if (!copy) return;
  PostToScreen(Posted::ScreenSetPointer, screen,
               [=](ScreenEntry& entry) { entry.SetPointer(hot_spot, ToSurface(copy.Pixels()), transparent); });
}

// The file is read inside the posted work, and only if the screen still exists. A picture that
// can't be read leaves the pointer unchanged.
void ZupoScreenSetPointerImage(ZupoScreen screen, Point hot_spot, WideView image_path, bool transparent) {
  PostToEngine(Posted::ScreenSetPointerImage, [=, path = WideString(image_path)] {
    ScreenEntry* const entry = FindScreen(screen);
    if (!entry) return;
    if (std::optional<PointerPicture> picture = PointerPicture::Read(path))
      entry->SetPointer(hot_spot, picture->Surface(), transparent);
  });
}

void ZupoPointerInput(ZupoScreen screen, ZupoPointerKind kind, Point point, ZupoButton button, int clicks) {
  // This check comes before the kind is looked at, so a move must carry a valid button as well.
  if (button < ZupoButton::Left || button > ZupoButton::Middle) return;
  const auto deliver = [=](ScreenEntry& entry) {
    // The interface's button numbers are one above the engine's, so 1 becomes 0.
    const auto engine_button = static_cast<PointerButton>(static_cast<int>(button) - 1);
    DisplayScreen& display = entry.Display();
    // A move to the position the pointer already has isn't routed, though the steps below still
    // run for it. Presses and releases are routed wherever they happen.
    if (kind == ZupoPointerKind::Press)
      display.RoutePointerDown(point, engine_button, clicks);
    else if (kind == ZupoPointerKind::Release)
      display.RoutePointerUp(point, engine_button);
    else if (point != display.PointerPosition())
      display.RoutePointerMove(point);
    RandomAddEntropy(CurrentTickMs() << 16 ^ static_cast<uint32_t>(point.x ^ point.y));
    if (InputManager* input = InputManager::TryGet()) input->OnMouseMove(point);
  };
  // Only moves are posted as replaceable, since each press or release changes the state of a
  // button.
  PostToScreen(Posted::PointerInput, screen, deliver, kind == ZupoPointerKind::Move);
}

void ZupoScreenWheelInput(ZupoScreen screen, Point point, int delta, bool vertical) {
  PostToScreen(Posted::ScreenWheelInput, screen,
               [=](ScreenEntry& entry) { entry.Display().RouteWheel(point, delta, vertical); });
}

// Other kinds are dropped before posting, so inside the work a key that isn't Down must be Up.
void ZupoScreenKeyInput(ZupoScreen screen, ZupoScreenKeyKind kind, Point point, int key) {
  if (kind != ZupoScreenKeyKind::Down && kind != ZupoScreenKeyKind::Up) return;
  PostToScreen(Posted::ScreenKeyInput, screen, [=](ScreenEntry& entry) {
    entry.Display().RouteKey(point, key, kind == ZupoScreenKeyKind::Down);
    RandomAddEntropy(CurrentTickMs() << 16 ^ static_cast<uint32_t>(key ^ point.x ^ point.y));
  });
}

}  // namespace torvi
