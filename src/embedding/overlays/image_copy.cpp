#include "embedding/overlays/image_copy.h"

#include "embedding/screens/screen_entry.h"
#include "foundation/memory/allocator.h"
#include "images/bitmap.h"
#include "images/image.h"

namespace torvi {

ZupoBitmap CopyImage(const Image& image) {
  // The copy is the user interface's, and nothing may be raised while the listener is attached.
  const UnlimitedAllocationScope unlimited;
  ImageListener viewer;
  image.IncVisible(viewer);
  image.OnLoadAll();
  ZupoBitmap copy;
  if (const Image::BitmapLock frame = image.GetBitmap(&viewer)) {
    copy = ZupoBitmap(frame->GetSize(), 0);
    if (copy) ToSurface(copy.Pixels()).Blit(frame->Surface(), frame->Bounds(), {});
  }
  image.DecVisible(viewer);
  return copy;
}

}  // namespace torvi
