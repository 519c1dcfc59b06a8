// Bitmap items and instances for the movie tests.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "MovieTestSupport.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"

namespace movietest {

// Bitmap items of a test document. The items are not listed in the
// document, so they outlive its pages: declare the holder before the
// MovieDocument.
class BitmapItems {
 public:
  // A 32-bit item of width x height pixels (0xAARRGGBB, premultiplied),
  // every pixel `pixel`, marked transparent when its alpha is below 255.
  CMediaBits* Add(MovieDocument& d, int width, int height, uint32_t pixel,
                  int32_t kind = CMediaBits::kLossless) {
    SBitmap pixels;
    pixels.Create(SBitmapCore::format32, width, height, nullptr);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        std::memcpy(pixels.bits + y * pixels.rowBytes + x * 4, &pixel, 4);
    pixels.transparent = (pixel >> 24) != 0xFF;
    auto item = std::make_unique<CMediaBits>();
    item->CreateBits(&d.doc, &pixels, false);
    item->compressionKind = kind;
    items.push_back(std::move(item));
    return items.back().get();
  }
  // An instance of the item on the layer's keyframe at `frame`.
  static CPicBitmap* Place(MovieDocument& d, CPicLayer* layer, int frame, CMediaBits* item, MATRIX m) {
    auto* instance = static_cast<CPicBitmap*>(item->MakePicObj());
    instance->matrix = m;
    return d.Put(layer, frame, instance);
  }

 private:
  std::vector<std::unique_ptr<CMediaBits>> items;
};

}  // namespace movietest
