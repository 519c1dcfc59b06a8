// The shape object in the document folder: a DOMGroup element holding the
// object's own edges as a DOMShape and then its members, or a lone DOMShape
// of raw artwork; and the attributes the folder reader applies to a new
// shape object.
#include "ObjectStore/PicShape.h"

#include <cstring>
#include <string>

#include "Geometry/ShapeStyle.h"
#include "Geometry/ShapeXKS.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/Connection.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/DocumentModel.h"
#include "XKS/XKSHandler.h"
#include "mivrel/String.h"

namespace {

constexpr int kXKSPropertyMembers = 23;

wadr::CXKSPropertyType PicShapeXKSProperty(int kind)
{
    return static_cast<wadr::CXKSPropertyType>(kind);
}

// A bitmap fill names its media item; the document records the item's
// library item as used by the page being written.
void PicShapeXKSAddBitmapReference(CDocumentModel* doc, const SHAPE_FILL& fill)
{
    if ((fill.style & SHAPE_FILL::fillBitmapBit) && fill.media)
        doc->AddSymbolReferenceToSymDependCache(static_cast<CLibraryItem*>(fill.media));
}

// A nested writer printed its records already; only a fatal one goes on.
void PicShapeXKSRethrowFatal(xqelt::QELTError* result)
{
    if (result && result->m_severity == xqelt::kQELTSeverityError)
        throw result;
}

// The element attributes a group and a raw shape share (no instance name).
wadr::CXKElementAttrs PicShapeXKSAttrs(bool locked, bool selected, bool thirdFlag, bool cacheAsBitmap,
                                       const char* connectionId)
{
    wadr::CXKElementAttrs attrs;
    attrs.m_locked = locked;
    attrs.m_selected = selected;
    attrs.m_secondLock = thirdFlag;
    attrs.m_cacheAsBitmap = cacheAsBitmap;
    attrs.m_uniqueId = connectionId;
    return attrs;
}

} // namespace

void CPicShape::WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int index)
{
    EndScriptEdit();
    CDocumentModel* doc = OwnerModel();
    if (theClipContext == nullptr && doc != nullptr) {
        for (int i = 0; i < shape.nFills; ++i)
            PicShapeXKSAddBitmapReference(doc, shape.fills[i]);
        for (int i = 0; i < shape.nLines; ++i)
            PicShapeXKSAddBitmapReference(doc, shape.lines[i].fill);
    }

    std::string name;
    if (CanHaveInstanceName()) {
        CString text;
        GetPIInstanceName(text);
        name = text.ToUtf8();
    }
    const bool locked = (m_stateBits & kLocked) != 0;
    const bool selected = (m_stateBits & kSelected) != 0;
    const bool thirdFlag = (m_stateBits & kSecondaryLock) != 0;
    const bool cacheAsBitmap = m_effects ? m_effects->GetCacheAsBitmap() : false;
    const char* connectionId = (m_acceptor && m_acceptor->GetUID()[0] != '\0') ? m_acceptor->GetUID() : nullptr;
    const bool isDrawingObject = (m_objectBits & 0x01) != 0;

    // A drawing object's floating members become part of its own edges.
    if (isDrawingObject && GetFirstChild() != nullptr)
        MergeChildren(true);

    bool asGroup;
    if (isDrawingObject)
        asGroup = GetFirstChild() != nullptr;
    else
        asGroup = !IsPicFrame() && (GetFirstChild() != nullptr || !IsFloater());

    if (!asGroup) {
        if (shape.nEdges > 0)
            WriteXKSRawShape(handler, false, locked, selected, thirdFlag, cacheAsBitmap, connectionId,
                             isDrawingObject);
        return;
    }

    wadr::CXKElementAttrs attrs = PicShapeXKSAttrs(locked, selected, thirdFlag, cacheAsBitmap, connectionId);
    attrs.m_name = name.c_str();
    CheckXKSResult(handler->startDOMGroup(attrs));
    WriteXKSMatrix(handler);
    WriteXKSTransformationPoint(handler);
    CheckXKSResult(handler->startProperty(PicShapeXKSProperty(kXKSPropertyMembers)));
    if (shape.nEdges > 0)
        WriteXKSRawShape(handler, true, locked, selected, thirdFlag, cacheAsBitmap, connectionId, isDrawingObject);
    for (CPicObj* child = GetFirstChild(); child; child = child->GetNext()) {
        // An empty member shape has nothing to show.
        if (child->IsPicShape() && child->GetFirstChild() == nullptr &&
            static_cast<CPicShape*>(child)->shape.nEdges == 0)
            continue;
        child->WriteXKS(handler, nullptr, -1);
    }
    CheckXKSResult(handler->endProperty(PicShapeXKSProperty(kXKSPropertyMembers)));
    CheckXKSResult(handler->endDOMGroup());
}

void CPicShape::WriteXKSRawShape(wadr::IXKSHandler* handler, bool inGroup, bool locked, bool selected,
                                 bool thirdFlag, bool cacheAsBitmap, const char* connectionId, bool isDrawingObject)
{
    const wadr::CXKElementAttrs attrs =
        PicShapeXKSAttrs(locked, selected, thirdFlag, cacheAsBitmap, connectionId);
    CheckXKSResult(handler->startDOMShape(attrs, isDrawingObject, IsFloater()));
    const bool multi = GetMultiPicObj();
    if (multi || IsFloater() || inGroup)
        WriteXKSMatrix(handler);
    if (HasCenter() || multi)
        WriteXKSTransformationPoint(handler);
    PicShapeXKSRethrowFatal(ShapeSaveXKS(&shape, handler, OwnerDoc(), 6, nullptr));
    CheckXKSResult(handler->endDOMShape());
}

bool CPicShape::ReadXKS(const char* instanceName, bool locked, bool selected, bool thirdFlag, bool cacheAsBitmap,
                        const char* connectionId, bool isDrawingObject)
{
    SetPIInstanceName(CString::FromUtf8(instanceName ? instanceName : ""));
    Lock(locked, false);
    if (isDrawingObject)
        SetObjectBits(0x01);
    SetSelected(selected);
    if (thirdFlag)
        m_stateBits |= kSecondaryLock;
    else
        m_stateBits &= static_cast<uint8_t>(~kSecondaryLock);
    if (m_effects)
        m_effects->SetCacheAsBitmap(cacheAsBitmap);
    // Only a whole identifier is taken; the length is looked at no further
    // than one character past it.
    if (connectionId && m_acceptor &&
        strnlen(connectionId, ConnectionAcceptor::kUIDLength + 1) == ConnectionAcceptor::kUIDLength) {
        m_acceptor->SetUID(connectionId);
        // The page being read joins its connections once every end is known.
        if (m_acceptor->GetUID()[0] != '\0' && CPicPage::s_currentlySerializingPicPage)
            CPicPage::s_currentlySerializingPicPage->AddUIDForConnectionAcceptor(m_acceptor, 0);
    }
    return true;
}
