// Bitmap characters: a bitmap item written as a JPEG or lossless bitmap tag
// by its compression setting, and the character ids of bitmap fills.
#include <string>

#include "Geometry/Shape.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MorphShape.h"
#include "SWFExport/MBUILDER.h"
#include "SWFExport/SRECORD.h"
#include "SWFExport/SWFBuilder.h"
#include "SWFExport/SizeReport.h"

namespace {

// Codes the size report keeps for a bitmap besides a JPEG quality.
constexpr uint16_t kLosslessCode = 101;
// Only a size report code, used when the item's own JPEG bytes went out and no encoding quality
// applied.
constexpr uint16_t kImportedJpegCode = 102;

// JPEG colour spaces that DefineBitsJPEG2 cannot carry as they are.
constexpr uint16_t kJpegCmyk = 4;
constexpr uint16_t kJpegYcck = 5;

// The fill kind bit of a bitmap drawn without smoothing.
constexpr uint8_t kFillNotSmoothed = 0x02;

}  // namespace

// Picks one tag writer from the movie's version and the item's compression setting. The order of
// the tests matters: SWF 1 gets DefineBits whatever the item asks for, and imported JPEG bytes are
// considered only from SWF 3.
int CMovieContext::DefineBitmapCharacter(MCharacter* c) {
  CMediaBits* item = c && c->source ? c->source->GetCMediaBitsPtr() : nullptr;
  if (!item || !item->Loaded() || !recorder) {
    c->id = MCharacter::kNothing;
    return c->id;
  }
  c->id = swfBuilder->NextId();
  const auto id = static_cast<unsigned short>(c->id);
  SBitmap* bits = &item->bitmap;
  const int movieQuality = recorder->jpegQuality;
  // Taken before any tag is opened, so a JPEGTables tag written by the first DefineBits counts
  // towards this bitmap's bytes in the size report.
  const int start = recorder->GetPos();
  uint16_t code = static_cast<uint16_t>(movieQuality);
  if (swfVersion == 1) {
    recorder->DefineBits(id, bits);
  } else if (item->compressionKind == CMediaBits::kPhotoQuality) {
    recorder->DefineBitsJPEG(id, bits, item->quality, swfVersion > 2 ? 1 : 0, item->useDeblocking ? 1 : 0);
    code = static_cast<uint16_t>(item->quality);
  } else if (item->compressionKind == CMediaBits::kLossless) {
    recorder->DefineBitsLossless(id, bits, swfVersion > 2 ? 1 : 0);
    code = kLosslessCode;
  } else if (swfVersion < 3) {
    recorder->DefineBits(id, bits);
  } else if (item->jpegData && item->jpegDataLength > 0 && item->jpegUsable && item->jpegColorSpace != kJpegCmyk &&
             item->jpegColorSpace != kJpegYcck) {
    // The imported bytes go out without a second lossy encoding; below SWF 8 an EOI and SOI pair
    // is put in front of them.
    recorder->DefineBitsJPEGData(id, item->jpegData.get(), item->jpegDataLength, swfVersion < 8 ? 1 : 0);
    code = kImportedJpegCode;
  } else if (bits->transparent) {
    // Alpha is allowed without a version test because the branches above leave only SWF 3 and
    // later here. The quality is the movie's, so code keeps its first value.
    recorder->DefineBitsJPEG(id, bits, movieQuality, 1, recorder->jpegDeblocking ? 1 : 0);
  } else {
    recorder->DefineBits(id, bits);
  }
  // Bitmaps place nothing inside themselves: the depth count keeps the code.
  c->depthCount = code;

  if (bits->transparent && !IsFeatureSupported(kFeatureAlpha))
    DoShowWarningString(this, 2, nullptr, c->source, CString());

  SizeReportEntry entry(7);
  item->GetNameForLibrary(entry.m_name);
  entry.m_detail = CString(std::to_string(bits->PixelBytes()).c_str());
  entry.m_value = code;
  entry.m_startOffset = start;
  entry.m_bytes = recorder->GetPos() - start;
  if (SizeReport::PublishSizeReportXMLEnabled() && c->linkage && !c->linkage->IsNoLinkage()) {
    entry.m_linkageIdentifier = c->linkage->GetIdentifier();
    entry.m_linkageClass = c->linkage->GetClassname();
    entry.m_linkageBaseClass = c->linkage->GetBaseClassname();
  }
  entry.Submit();
  return c->id;
}

void CMovieContext::ResolveBitmapFill(SHAPE_FILL* fill) {
  if (!(fill->style & SHAPE_FILL::fillBitmapBit))
    return;
  CMediaBits* item = fill->media ? fill->media->GetCMediaBitsPtr() : nullptr;
  if (!item) {
    fill->bitmapId = 0;
    return;
  }
  MCharacter* character = FindCharacter(item, true, false, false);
  // An id of 0 or less from the definition becomes 0, the same id a bitmap fill without a bitmap
  // item gets.
  const int id = character ? DefineCharacter(character, false) : 0;
  fill->bitmapId = static_cast<uint16_t>(id > 0 ? id : 0);
  if (item->allowSmoothing)
    fill->style &= static_cast<uint8_t>(~kFillNotSmoothed);
  else
    fill->style |= kFillNotSmoothed;
}

// Gives ids only to fills that some edge uses. Each bitmap fill is first marked 0xFFFF, which
// discards an id from an earlier pass; the edge walk then resolves marked fills, so one shared by
// many edges is resolved once. A bitmap fill no edge uses keeps 0xFFFF.
void CMovieContext::ResolveBitmapFills(SHAPE* shape) {
  if (!shape)
    return;
  auto unresolve = [](SHAPE_FILL* f) {
    if (f->style & SHAPE_FILL::fillBitmapBit)
      f->bitmapId = 0xFFFF;
  };
  for (int i = 0; i < shape->nFills; ++i)
    unresolve(&shape->fills[i]);
  for (int i = 0; i < shape->nLines; ++i)
    unresolve(&shape->lines[i].fill);

  auto resolve = [this](SHAPE_FILL* f) {
    if (f->bitmapId == 0xFFFF)
      ResolveBitmapFill(f);
  };
  QTREE_ITER iter;
  QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
  while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
    // Style indexes count from 1, and 0 means no style: a masked index of 3 selects fills[2]. An
    // index beyond the array is passed over.
    for (uint16_t index : {e->half[0].fill, e->half[1].fill})
      if ((index & styleIndexMask) && (index & styleIndexMask) <= shape->nFills)
        resolve(&shape->fills[(index & styleIndexMask) - 1]);
    if (const uint16_t line = e->line & styleIndexMask; line && line <= shape->nLines)
      resolve(&shape->lines[line - 1].fill);
  }
}

// Works on local copies, so the ids found here are dropped; what remains is that the bitmap of
// each fill and line style has been looked up and defined.
void CMovieContext::DefineMorphBitmaps(CPicMorphShape* morph) {
  for (int i = 0; i < morph->FillStyleCount(); ++i) {
    SHAPE_FILL fill{};
    morph->GetFillStyle(i, &fill);
    ResolveBitmapFill(&fill);
  }
  for (int i = 0; i < morph->LineStyleCount(); ++i) {
    SHAPE_LINE line{};
    morph->GetLineStyle(i, &line);
    ResolveBitmapFill(&line.fill);
  }
}

// Callback form of ResolveBitmapFill; the context must be the CMovieContext itself.
void CMovieContext::ResolveMorphBitmapFill(void* context, SHAPE_FILL* fill) {
  static_cast<CMovieContext*>(context)->ResolveBitmapFill(fill);
}
