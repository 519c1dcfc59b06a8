#include "SWFExport/PNGExport.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "Geometry/GraphicEffectList.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/standin/MediaImport.h"
#include "Preferences/KSPreferences.h"
#include "Renderer/Draw.h"
#include "Utility/DialogHandler.h"
#include "Utility/Localizer.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/Bitmap.h"

void PNGExport::LoadProfile() { size = kestoprocore::KSPreferences::GetProfileInt(u"PNG", u"Size", 0); }

void PNGExport::WriteProfile() { kestoprocore::KSPreferences::WriteProfileInt(u"PNG", u"Size", size); }

bool PNGExport::EditOptions() {
  return kestoprocore::ui::GetMasterKestoDialogHandler()->DoExportPNGDialog(document, this);
}

CString PNGExport::FramePath(int frame) const {
  CPicPage* content = symbol ? symbol->GetContent() : nullptr;
  if (!content || content->GetNumFrames(true) < 2)
    return outputPath;
  const int slash = outputPath.ReverseFind(u'/');
  const int dot = outputPath.ReverseFind(u'.');
  const bool hasExtension = dot > slash + 1;
  const CString base = hasExtension ? outputPath.Left(dot) : outputPath;
  const CString extension = hasExtension ? outputPath.Mid(dot) : CString();
  CString number;
  number.Format(u"%04d", frame + 1);
  const std::u16string values[3] = {base.Str(), number.Str(), extension.Str()};
  const std::u16string* const args[10] = {&values[0], &values[1], &values[2]};
  return CString(ReplacePlaceholders(LoadLocalizedText("$$$/IDS_IMPORTEXPORT_FILEPATH=@0@1@2"), args));
}

namespace {

// Copies w by h 32-bit pixels of rows `stride` bytes apart into `to`, their
// top-left pixel at (x, y) there; what falls outside `to` is left out.
void CopyPNGExportRows(const uint8_t* from, int stride, int x, int y, int w, int h, SBitmap& to) {
  const int left = std::max(0, x), right = std::min(to.width, x + w);
  if (!from || !to.bits || right <= left)
    return;
  for (int row = std::max(0, y); row < std::min(to.height, y + h); ++row)
    std::memcpy(to.bits + static_cast<size_t>(row) * static_cast<size_t>(to.rowBytes) + static_cast<size_t>(left) * 4,
                from + static_cast<size_t>(row - y) * static_cast<size_t>(stride) + static_cast<size_t>(left - x) * 4,
                static_cast<size_t>(right - left) * 4);
}

}  // namespace

bool PNGExport::ExportMovie(bool, bool* cancelled) {
  if (cancelled)
    *cancelled = false;
  CPicPage* content = symbol ? symbol->GetContent() : nullptr;
  // The size comes from a document's bounds: refused before any pixels are
  // claimed when it is out of range.
  if (!content || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
    return false;
  MATRIX placement{0x10000, 0, 0, 0x10000, 0, 0};
  if (instance)
    instance->GetMatrix(&placement);
  if (hasMatrix) {
    MATRIX both;
    MatrixConcat(&placement, &matrix, &both);
    placement = both;
  }
  // An instance's filters are drawn into the images as the stage shows them.
  GraphicEffectInstance* effects = instance ? instance->GetGraphicEffect() : nullptr;
  const CObList* filters =
      effects && HasGraphicEffect(effects->GetFilters(), false) ? effects->GetFilters() : nullptr;
  const SRECT pixels{0, width, 0, height};
  MATRIX toPixels;
  MatrixMap(&exportBounds, &pixels, &toPixels);
  for (int frame = firstFrame; frame < endFrame; ++frame) {
    if (content->IsEmptyFrame(frame))
      continue;
    CBitBuffer buffer;
    if (!buffer.CreateBits(width, height))
      return false;
    {
      CDrawBits draw(&buffer, true, true);
      draw.Concat(&toPixels);
      draw.Concat(&placement);
      draw.SetFrame(frame);
      SRGB clear;
      clear.all = 0;
      draw.FillBackground(clear);
      content->Draw(&draw);
      draw.DrawFlush();
    }
    auto image = std::make_unique<SBitmap>();
    if (!image->Create(SBitmapCore::format32, width, height, nullptr))
      return false;
    image->transparent = true;
    if (const uint8_t* bits = buffer.LockBits()) {
      CopyPNGExportRows(bits, buffer.rowBytes(), 0, 0, width, height, *image);
      buffer.UnlockBits();
    }
    if (filters) {
      // The instance's filters run over the frame as drawn; the images'
      // rectangle already holds what they add, so the filtered pixels are
      // put back in place within it.
      GraphicEffectInstance::ApplySurfaceFilters(filters, image);
      auto placed = std::make_unique<SBitmap>();
      if (!placed->Create(SBitmapCore::format32, width, height, nullptr))
        return false;
      placed->transparent = true;
      CopyPNGExportRows(image->bits, image->rowBytes, image->frame.xmin / 20, image->frame.ymin / 20, image->width,
                        image->height, *placed);
      image = std::move(placed);
    }
    if (!pngcodec::EncodePNG(*image, FramePath(frame)))
      return false;
  }
  return true;
}
