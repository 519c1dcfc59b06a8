// The reading handler's rich text containers: the element's start makes
// the container, its properties bring the fonts (58), the markup of the
// flow (46), the links and inline object numbers (47), the inline objects
// (10), filters and colour; its end puts the container on the frame and
// notes that the document holds rich text, which is converted to classic
// text once the read is over.
#include <cstring>

#include "FontManagement/FontManagerBase.h"
#include "ObjectStore/Connection.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/XKSGraphicEffects.h"
#include "XKSBinding/KestoXKS.h"
#include "XKS/XKSAttributeRecords.h"

namespace {

// The markup of one container may be large, but not without end.
constexpr size_t kMaxMarkupBytes = 64u << 20;

CPicVeldsparText* AsContainer(CPicObj* object)
{
    return object && object->IsPicVeldsparText() ? static_cast<CPicVeldsparText*>(object) : nullptr;
}

} // namespace

wadr::QELTErrorPtr CKestoXKSHandler::startDOMVeldsparText(
    const wadr::CXKElementAttrs& attrs, int top, int left, int right, int bottom, wadr::CKSBlendMode blend,
    const wadr::CKSMatrix3D* matrix3D, const wadr::CKSReal& rotationX, const wadr::CKSReal& rotationY,
    const wadr::CKSReal& rotationZ, const wadr::CKSReal& centerX, const wadr::CKSReal& centerY,
    const wadr::CKSReal& centerZ, CStr stringId, CStr variable)
{
    m_bSawScannedEvent = true;
    // Rich text holds no other rich text.
    if (AsContainer(TopObject())) {
        m_objectStack.push_back(kSkipObject);
        m_dataOwnerStack.push_back(kSkipOwner);
        return Warning();
    }
    const SRECT box{left, right, top, bottom};
    auto* container = new CPicVeldsparText(&box, CString(), true);
    const bool ok = container->ReadXKS(attrs.m_name, attrs.m_locked, SelectedAllowed(attrs.m_selected),
                                       attrs.m_secondLock, attrs.m_cacheAsBitmap, attrs.m_uniqueId,
                                       static_cast<int>(blend), matrix3D ? matrix3D->toDoubleArrayPtr() : nullptr,
                                       rotationX.m_value, rotationY.m_value, rotationZ.m_value, centerX.m_value,
                                       centerY.m_value, centerZ.m_value, stringId, variable);
    if (!ok) {
        delete container;
        m_objectStack.push_back(kSkipObject);
        m_dataOwnerStack.push_back(kSkipOwner);
        return Warning();
    }
    m_veldsparMarkup.clear();
    m_veldsparFonts.clear();
    m_objectStack.push_back(container);
    m_dataOwnerStack.push_back(container);
    ReleaseFilters();
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::endDOMVeldsparText()
{
    CPicObj* top = TopObject();
    CPicVeldsparText* container = AsContainer(top);
    if (!container) {
        if (!m_objectStack.empty() && m_objectStack.back() == kSkipObject)
            m_objectStack.pop_back();
        if (!m_dataOwnerStack.empty())
            m_dataOwnerStack.pop_back();
        m_veldsparMarkup.clear();
        return nullptr;
    }
    container->CPicASObj::SaveUndo();
    container->SetData(CString::FromUtf8(m_veldsparMarkup));
    m_veldsparMarkup.clear();
    Filters().HandTo(container);
    container->ReadXKS2();
    // Deletes the container when nothing holds it (a damaged element order).
    AttachEndedInstance(container, true);
    m_bHasVeldsparText = true;
    if (m_pDOMDocumentHandler)
        m_pDOMDocumentHandler->m_bHasVeldsparText = true;
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::startDOMVeldsparText2(
    const wadr::CXKElementAttrs& attrs, int top, int left, int right, int bottom, wadr::CKSBlendMode blend,
    const wadr::CKSMatrix3D* matrix3D, const wadr::CKSReal& rotationX, const wadr::CKSReal& rotationY,
    const wadr::CKSReal& rotationZ, const wadr::CKSReal& centerX, const wadr::CKSReal& centerY,
    const wadr::CKSReal& centerZ, CStr stringId, CStr variable, bool, bool)
{
    m_bSawScannedEvent = true;
    return startDOMVeldsparText(attrs, top, left, right, bottom, blend, matrix3D, rotationX, rotationY, rotationZ,
                                centerX, centerY, centerZ, stringId, variable);
}

wadr::QELTErrorPtr CKestoXKSHandler::endDOMVeldsparText2()
{
    return endDOMVeldsparText();
}

wadr::QELTErrorPtr CKestoXKSHandler::startMarkupElement(CStr uid, int id, wadr::CXKMarkupReferenceType type)
{
    CPicVeldsparText* container = AsContainer(TopObject());
    if (!container || !uid)
        return nullptr;
    const int reference = static_cast<int>(type);
    if (reference == 1 || reference == 2) {
        CPicPage* page = CPicPage::s_currentlySerializingPicPage;
        if (page && !ConnectionInitiator::s_suppressXnSer && std::strlen(uid) == ConnectionAcceptor::kUIDLength)
            page->AddPicObjXn(container, container->GetUID(), reference == 1 ? CPicVeldsparText::kPrevLink
                                                                              : CPicVeldsparText::kNextLink,
                              uid, 0);
    } else if (reference == 0 && id >= 0) {
        container->CreateUIDToChildIDMapEntry(uid, id);
    }
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::addVeldsparFont(CStr name, CStr psName, bool bold, bool italic)
{
    // The fonts rich text named, registered with the document's rich text
    // fonts; the text itself becomes classic text, whose runs name their
    // own fonts.
    if (!AsContainer(TopObject()) || !name || m_veldsparFonts.size() >= 4096)
        return nullptr;
    m_veldsparFonts.emplace_back(name);
    if (CSketchDoc* doc = SketchDocOf(m_pModel)) {
        CString postScript = CString::FromUtf8(psName ? psName : "");
        FontaroFontManagerBase::GetInstance()->RegisterVeldsparFont(doc, postScript, CString::FromUtf8(name), bold,
                                                                    italic);
    }
    return nullptr;
}

void CKestoXKSHandler::AppendVeldsparMarkup(CStr text, int count)
{
    const size_t length = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
    if (m_veldsparMarkup.size() + length <= kMaxMarkupBytes)
        m_veldsparMarkup.append(text, length);
}
