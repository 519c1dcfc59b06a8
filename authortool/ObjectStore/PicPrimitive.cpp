// What the oval and rectangle primitives share: their element attributes,
// the media references of their styles and their fill and stroke elements.
#include "ObjectStore/PicShape.h"

#include "Geometry/ShapeXKS.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/standin/XKSUtilities.h"
#include "XKS/XKSHandler.h"
#include "mivrel/String.h"

namespace {

constexpr int kXKSPropertyStroke = 31;

bool IsFatal(const xqelt::QELTError* result)
{
    return result && result->m_severity == xqelt::kQELTSeverityError;
}

} // namespace

xqelt::QELTError* WriteXKSFill(wadr::IXKSHandler* handler, CSketchDoc* doc, SHAPE_FILL& fill, signed char flag)
{
    return ShapeSaveFillStyleXKS(0, &fill, handler, doc, flag, 1, 0, nullptr);
}

xqelt::QELTError* WriteXKSStroke(wadr::IXKSHandler* handler, CSketchDoc* doc, SHAPE_LINE& line, signed char flag)
{
    // The property's own calls are printed here; the stroke writer prints
    // its own. The last record goes back; a fatal one ends the writing.
    xqelt::QELTError* last = handler->startProperty(static_cast<wadr::CXKSPropertyType>(kXKSPropertyStroke));
    // When this answers true, the writing ends before the stroke or the closing call.
    if (xqelt::PrintWriterResult(last))
        return last;
    // A lesser record from the stroke is kept but does not stop the property from being closed.
    // After a fatal one endProperty is not called.
    if (xqelt::QELTError* nested = ShapeSaveStrokeStyleXKS(&line, handler, doc, flag, nullptr)) {
        last = nested;
        if (IsFatal(nested))
            return nested;
    }
    // A record from the closing call replaces an earlier one, so the stroke's lesser record goes
    // back only when the close returns null.
    if (xqelt::QELTError* end = handler->endProperty(static_cast<wadr::CXKSPropertyType>(kXKSPropertyStroke))) {
        xqelt::PrintWriterResult(end);
        last = end;
    }
    return last;
}

// The attributes point into `name`, which belongs to the caller and must stay alive and unchanged
// while they are in use. An object that can have a name but has none gives an empty string; one
// that cannot have a name gives null.
void CPicShape::PrimitiveXKSAttrs(wadr::CXKElementAttrs& attrs, std::string& name)
{
    name.clear();
    if (CanHaveInstanceName()) {
        CString text;
        GetPIInstanceName(text);
        name = text.ToUtf8();
    }
    attrs.m_name = CanHaveInstanceName() ? name.c_str() : nullptr;
    attrs.m_locked = (m_stateBits & kLocked) != 0;
    attrs.m_selected = (m_stateBits & kSelected) != 0;
    attrs.m_secondLock = (m_stateBits & kSecondaryLock) != 0;
    attrs.m_cacheAsBitmap = m_effects ? m_effects->GetCacheAsBitmap() : false;
    attrs.m_uniqueId = nullptr;
}

// Does nothing while a clip context is set or when the object has no document. Otherwise the
// bitmaps of the fill and of the stroke's own fill are recorded.
void CPicShape::AddPrimitiveMediaReferences(const SHAPE_FILL& fill, const SHAPE_LINE& stroke)
{
    CDocumentModel* doc = OwnerModel();
    if (theClipContext || !doc)
        return;
    for (const SHAPE_FILL* paint : {&fill, &stroke.fill})
        if ((paint->style & SHAPE_FILL::fillBitmapBit) && paint->media)
            doc->AddSymbolReferenceToSymDependCache(static_cast<CLibraryItem*>(paint->media));
}

// Looks at both sides of each edge and takes the first fill with a style index other than zero.
// When there is none, `out` is left untouched, so the caller's earlier fill stands.
bool CPicShape::FirstEdgeFill(SHAPE* s, SHAPE_FILL* out)
{
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        for (const SHAPE_EDGE_HALF& half : e->half) {
            if (half.fill & styleIndexMask) {
                ShapeGetFill(s, half.fill, out);
                return true;
            }
        }
    }
    return false;
}
