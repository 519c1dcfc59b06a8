// Compiled clip instances in the binary document and the document folder,
// and their move into another document by a paste.
#include <cstring>
#include <memory>
#include <string>

#include "Geometry/ChangeClock.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentModel.h"
#include "Components/SwcCache.h"
#include "Geometry/GraphicEffectList.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/GeometryArchive.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/SwfPage.h"
#include "ObjectStore/XKSGraphicEffects.h"
#include "XKS/XKSConversions.h"
#include "XKS/XKSHandler.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "wadrel/QELTError.h"

namespace {

// Property numbers as they stand in the document folder. Saved documents carry them, so a changed
// number would no longer match what was written before.
constexpr int kPicSwfPropertyParameterText = 8;
constexpr int kPicSwfPropertyParameters = 27;
constexpr int kPicSwfPropertyFilters = 15;
constexpr int kPicSwfPropertyColor = 6;

// One property holding `text` (UTF-8) as one character data section with
// its line endings normalised; nothing for an empty text.
void WritePicSwfCDATAProperty(wadr::IXKSHandler* handler, int kind, const std::string& text)
{
    // Leaves before startProperty, so an empty text produces no property element at all rather
    // than an empty one.
    if (text.empty())
        return;
    const auto property = static_cast<wadr::CXKSPropertyType>(kind);
    CPicObj::CheckXKSResult(handler->startProperty(property));
    const std::string normalised = XKSUtilities::NormalizeCDATASection(text);
    CPicObj::CheckXKSResult(handler->appendCDATASection(normalised.c_str(), -1));
    CPicObj::CheckXKSResult(handler->endProperty(property));
}

}  // namespace

// ----- Binary record ----------------------------------------------------------------------

bool CPicSwf::AllowSerialize(CArchive& ar)
{
    // The comparison is strict: a target whose schema is no higher than the one for version 6 gets
    // no record. By the kPicSwf table, version 7 (schema 6) and version 8 (schema 7) pass.
    return CKsaVersion::SchemaForStore(verArray, ar) > CKsaVersion::SchemaForVersion(verArray, 6);
}

// Stores or loads one record. The object part comes first, then a schema byte that decides which
// fields follow. The fields carry no tags, so the loading half must take them in exactly the order
// the storing half wrote them; a new field belongs at the end, under a new schema.
void CPicSwf::Serialize(CArchive& ar)
{
    CPicObj::Serialize(ar);
    if (ar.IsStoring()) {
        const uint8_t schema = CKsaVersion::SchemaForStore(verArray, ar);
        ar << schema;
        ar << matrix;
        // Tells the reader whether a media reference follows; without an item the next bytes
        // already belong to the script or the name.
        ar << int32_t{m_item ? 1 : 0};
        if (m_item)
            WriteRecordMediaReference(ar, m_item);
        // Storing writes the whole block from the script to the component record in one go, while
        // loading below tests each field on its own, because records of schemas 2 to 5 hold only
        // part of it.
        if (schema >= CKsaVersion::SchemaForVersion(verArray, 7)) {
            SerializeActions(ar);
            ar << m_propertyInstance.m_instanceName;
            m_propertyInstance.m_instanceProps.Serialize(ar);
            CAccessibleInfo::Serialize(ar, 2);
            m_propertyInstance.Serialize(ar);
        }
        if (schema >= CKsaVersion::SchemaForVersion(verArray, 8))
            ar << uint8_t{0};
        return;
    }
    uint8_t schema = 0;
    ar >> schema;
    CKsaVersion::CheckSchema(verArray, schema);
    ar >> matrix;
    int32_t hasItem = 0;
    ar >> hasItem;
    // The reference must be consumed whenever the flag is set, even if it leads to no item. In
    // that case the instance ends up without one and loading goes on with the fields behind it.
    if (hasItem != 0) {
        CMediaElem* media = ReadRecordMediaReference(
            ar, [](CMediaElem* m) { return m->IsMediaSwfPage(); },
            [](CDocumentModel* doc, uint16_t number) -> CMediaElem* { return FindSwfPage(doc, number); });
        CSwfPage* item = media ? media->GetCSwfPagePtr() : nullptr;
        // Leaves the former item's list directly instead of through Detach, which would save undo
        // and unload displays in the middle of loading.
        if (m_item)
            m_item->RemoveInstance(this);
        m_item = nullptr;
        m_propertyInstance.m_definition = nullptr;
        if (item)
            Attach(item);
    }
    // Each schema added one field, so an older record simply ends earlier. A record of schema 3
    // holds matrix, item, script and name; its parameters, accessibility data and component record
    // keep the values the instance already has.
    if (schema >= 2)
        SerializeActions(ar);
    if (schema >= 3)
        ar >> m_propertyInstance.m_instanceName;
    if (schema >= 4)
        m_propertyInstance.m_instanceProps.Serialize(ar);
    if (schema >= 5)
        CAccessibleInfo::Serialize(ar, 2);
    if (schema >= 6)
        m_propertyInstance.Serialize(ar);
    if (schema >= 7) {
        uint8_t reserved = 0;
        ar >> reserved;
    }
    // Only a record of exactly schema 6, which is document version 7, has its centre reset. The
    // test is an equality on purpose of range: schema 7 and those below 6 leave the centre as it
    // is.
    if (schema == 6)
        ResetCenter();
    m_undoId = 0;
}

// ----- Document folder --------------------------------------------------------------------

void CPicSwf::WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile*, int)
{
    if (!m_item)
        return;
    // Outside a clip context the item is noted as a dependency of the document being written. An
    // instance that has no owner model falls back to the document of its item.
    if (!theClipContext) {
        CDocumentModel* doc = OwnerModel();
        if (!doc)
            doc = m_item->GetDocModel();
        if (doc)
            doc->AddSymbolReferenceToSymDependCache(m_item);
    }
    CString path;
    // The library path is the only reference to the item that goes into the element, so an
    // instance whose item has none cannot be written.
    if (!m_item->GetLibraryPath(path) || path.IsEmpty())
        throw 1;
    const std::string itemPath = path.ToUtf8();

    wadr::CXKAccessAttribGroup access;
    CAccessibleInfo::WriteXKS(&access);
    wadr::CXKElementAttrs attrs;
    // attrs keeps only the character pointers, so name and uid have to stay alive until
    // startDOMCompiledClipInstance has returned.
    const std::string name = m_propertyInstance.m_instanceName.ToUtf8();
    if (!name.empty())
        attrs.m_name = name.c_str();
    WriteXKSFlags(attrs);
    attrs.m_cacheAsBitmap = GetCacheAsBitmap();
    const std::string uid = GetUID();
    if (!uid.empty())
        attrs.m_uniqueId = uid.c_str();
    CheckXKSResult(handler->startDOMCompiledClipInstance(
        itemPath.c_str(), access, attrs, static_cast<int>(m_propertyInstance.GetUniqueId()),
        wadr::CKSBlendMode(ConvertToXKSBlendMode(GetBlendMode())), GetVisible()));

    CheckXKSResult(WriteXKSMatrix(handler));
    CheckXKSResult(WriteXKSTransformationPoint(handler));
    WriteXKSActionscript(handler, nullptr);
    // Persistent data that cannot be written ends in the same integer 1 as a missing path. The
    // exception leaves the element open, since the closing call is at the very end.
    if (m_persistentData && !m_persistentData->WriteXKS(handler))
        throw 1;
    WritePicSwfCDATAProperty(handler, kPicSwfPropertyParameterText, m_propertyInstance.GetInstanceText());
    WritePicSwfCDATAProperty(handler, kPicSwfPropertyParameters, m_propertyInstance.m_instanceProps.Get(true));

    WriteXKSInstanceEffects(*this, handler, *this, kPicSwfPropertyFilters, kPicSwfPropertyColor,
                            /*skipAbsentFilters=*/true, /*writeMatte=*/true);
    CheckXKSResult(handler->endDOMCompiledClipInstance());
}

void CPicSwf::ReadXKS(const char* name, bool locked, const wadr::CXKAccessAttribGroup* accessibility, bool selected,
                      bool secondLock, bool cacheAsBitmap, const char* guid, int uniqueId, int blendMode,
                      bool visible)
{
    // A null name is taken as an empty one. This setter saves undo, unlike the direct writes to
    // m_stateBits and m_uniqueId further down.
    SetPIInstanceName(CString::FromUtf8(name ? name : ""));
    m_stateBits = static_cast<uint8_t>(locked ? (m_stateBits | kLocked) : (m_stateBits & ~kLocked));
    SetSelected(selected);
    m_stateBits =
        static_cast<uint8_t>(secondLock ? (m_stateBits | kSecondaryLock) : (m_stateBits & ~kSecondaryLock));
    // Both lock bits were put straight into m_stateBits, with the other bits preserved, so the
    // change clock is advanced here by hand.
    changeclock::Tick();
    SetCacheAsBitmap(cacheAsBitmap);
    // The length is checked before the text is used. The instance is registered as a connection
    // acceptor only while a page is being loaded.
    if (guid && std::strlen(guid) == static_cast<size_t>(kUIDLength)) {
        SetUID(guid);
        if (CPicPage::s_currentlySerializingPicPage)
            CPicPage::s_currentlySerializingPicPage->AddUIDForConnectionAcceptor(this, 0);
    }
    // WriteXKS casts the unsigned id to int and this cast undoes it: 4294967295 is written as -1
    // and comes back as 4294967295.
    m_propertyInstance.m_uniqueId = static_cast<uint32_t>(uniqueId);
    if (accessibility && accessibility->m_present)
        CAccessibleInfo::ReadXKS(accessibility);
    SetBlendMode(ConvertFromXKSBlendMode(blendMode));
    SetVisible(visible);
    // Needs the item to be attached already; without one there is no document to mark. Folders of
    // format 2.0 or lower have their dependency cache rebuilt.
    CDocumentModel* doc = m_item ? m_item->GetDocModel() : nullptr;
    if (doc && doc->GetXksFormatVersion() <= 2.0f)
        doc->SetMustRebuildSymDependCache(true);
}

bool CPicSwf::ReadXKSParameters(const std::string& parameterText, const std::string& parametersXml)
{
    // The text is set before the XML is parsed, so it is kept even when the result is false.
    m_propertyInstance.SetInstanceText(parameterText);
    return m_propertyInstance.m_instanceProps.Set(parametersXml, true, true);
}

// ----- Paste into another document ---------------------------------------------------------

bool CPicSwf::SwapMedia(CDocumentModel* doc, bool flag)
{
    // The paste's destination is the target; callers that move objects out
    // of a clipboard document name that document instead.
    CDocumentModel* target = theClipContext && theClipContext->GetDestModel() ? theClipContext->GetDestModel() : doc;
    // An instance whose item already belongs to the target keeps it, and only the inherited step
    // at the end runs.
    if (theClipContext && m_item && m_item->GetDocModel() != target) {
        CSwfPage* source = m_item;
        CDocumentModel* sourceDoc = source->GetDocModel();
        // The key is read before Detach, while the instance is still bound to the source item.
        const CString key = source->GetSwcKey();
        SaveUndo();
        // Has to come before Detach: the bounds come from the item, so afterwards the old area
        // could not be worked out.
        Invalidate(kInvalidateSelf);
        Detach();
        CMediaElem* taken = theClipContext->ReadMedia(source);
        // A missing or wrong kind of media leaves the instance without an item, and the package
        // step below is skipped.
        if (taken && taken->IsMediaSwfPage())
            Attach(taken->GetCSwfPagePtr());
        if (m_item && target && !key.IsEmpty()) {
            CSwcCache* cache = target->GetSwcCache();
            // Three outcomes: the target cache already has the package, it receives a copy of the
            // source document's, or neither has it and the reference is filed under the key alone.
            CSwc* record = cache ? cache->GetSwcForHash(key) : nullptr;
            if (!record && cache) {
                CSwcCache* from = sourceDoc ? sourceDoc->GetSwcCacheIfAny() : nullptr;
                if (CSwc* original = from ? from->GetSwcForHash(key) : nullptr)
                    record = cache->AddSwcToCache(key, CSwcCache::CopySwc(original));
            }
            if (record)
                record->AddReference(m_item);
            else if (cache)
                cache->AddReference(key, m_item);
            m_item->SetSwcKey(key);
        }
    }
    return CPicObj::SwapMedia(doc, flag);
}

// ----- The published movie path --------------------------------------------------------------

namespace {

SwfPathProc s_swfPathProc = nullptr;

}  // namespace

void SetSwfPathProc(SwfPathProc proc)
{
    s_swfPathProc = proc;
}

void GetSwfPath(CDocumentModel* doc, CString& out)
{
    // Cleared first, so that an early return cannot leave the caller's former text in place.
    out = CString();
    if (!doc || !s_swfPathProc || doc->GetPathName().IsEmpty())
        return;
    s_swfPathProc(doc, out);
}
