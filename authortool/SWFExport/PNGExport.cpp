#include "SWFExport/PNGExport.h"

#include <cstring>
#include <string>

#include "ObjectStore/DocumentPage.h"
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
    SBitmap image;
    if (!image.Create(SBitmapCore::format32, width, height, nullptr))
      return false;
    image.transparent = true;
    if (const uint8_t* bits = buffer.LockBits()) {
      for (int y = 0; y < height; ++y)
        std::memcpy(image.bits + static_cast<size_t>(y) * static_cast<size_t>(image.rowBytes),
                    bits + static_cast<size_t>(y) * static_cast<size_t>(buffer.rowBytes()),
                    static_cast<size_t>(width) * 4);
      buffer.UnlockBits();
    }
    if (!pngcodec::EncodePNG(image, FramePath(frame)))
      return false;
  }
  return true;
}
