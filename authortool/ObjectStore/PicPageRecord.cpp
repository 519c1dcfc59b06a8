// The page's binary record, its folder-format hooks and the bookkeeping
// that joins connected objects after a read or a copy.
//
// Record, after the node's record (which holds the layers):
//   schema u8; next layer number u16 (not in schema 4); next folder number
//   u16 (schema 5 to 7); current frame i32 (schema 7); guides (schema 3 and
//   above).
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>

#include "ObjectStore/Connection.h"
#include "ObjectStore/KsaVersion.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/ClipContext.h"
#include "Utility/Localizer.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/StringFold.h"

namespace {

constexpr KsaSchemaTable kPicPageSchemas = ksaschemas::kPicPage;

CString NumberedName(const char* key, int number)
{
    CString value;
    value.Format(u"%i", number);
    const std::u16string text = value.Str();
    const std::u16string* values[10] = {&text};
    return CString(ReplacePlaceholders(LoadLocalizedText(key), values));
}

// Makes the page the collecting page for a read and restores the previous
// one (freeing what this page collected) on the way out.
class CollectingPageScope
{
public:
    explicit CollectingPageScope(CPicPage* page)
        : m_page(page), m_previous(CPicPage::s_currentlySerializingPicPage), m_set(m_previous != page)
    {
        CPicPage::s_currentlySerializingPicPage = page;
    }
    ~CollectingPageScope()
    {
        if (m_set && CPicPage::s_currentlySerializingPicPage == m_page) {
            m_page->CleanupSerializeXnInfo();
            CPicPage::s_currentlySerializingPicPage = m_previous;
        }
    }
    CollectingPageScope(const CollectingPageScope&) = delete;
    CollectingPageScope& operator=(const CollectingPageScope&) = delete;

private:
    CPicPage* m_page;
    CPicPage* m_previous;
    bool m_set;
};

} // namespace

void CPicPage::Serialize(CArchive& ar)
{
    CollectingPageScope scope(this);
    CPicObj::Serialize(ar);
    if (ar.IsStoring()) {
        StoreRecord(ar);
        return;
    }
    LoadRecord(ar);
    CPicLayer::CheckParentsAfterRead(this);
    ResolvePicObjXns(theClipContext != nullptr);
}

void CPicPage::StoreRecord(CArchive& ar)
{
    const uint8_t schema = CKsaVersion::SchemaForStore(kPicPageSchemas, ar);
    ar << schema << static_cast<uint16_t>(m_nextLayerID);
    if (schema >= 5)
        ar << static_cast<uint16_t>(m_nextFolderID);
    if (schema >= 7)
        ar << m_currentFrame;
    m_guides.Serialize(ar);
}

void CPicPage::LoadRecord(CArchive& ar)
{
    uint8_t schema = 0;
    ar >> schema;
    if (schema != 4) {
        uint16_t id = 0;
        ar >> id;
        m_nextLayerID = id;
    }
    if (schema >= 5 && schema <= 7) {
        uint16_t id = 0;
        ar >> id;
        m_nextFolderID = id;
    }
    CKsaVersion::CheckSchema(kPicPageSchemas, schema);
    if (schema <= 1)
        FixF3GuideMaskLayers();
    if (schema == 7)
        ar >> m_currentFrame;
    if (schema >= 3)
        m_guides.Serialize(ar);
    if (m_currentFrame > 0) {
        InvalNumFrames();
        const int frames = GetNumFrames();
        if (m_currentFrame >= frames)
            m_currentFrame = frames - 1;
    }
    if (m_currentFrame < 0)
        m_currentFrame = 0;
}

void CPicPage::FixF3GuideMaskLayers()
{
    CPicLayer* before = nullptr;
    CPicObj* row = GetLastChild();
    while (row) {
        CPicObj* below = row->GetPrev();
        CPicLayer* layer = row->GetCPicLayerPtr();
        if (!layer) {
            row = below;
            continue;
        }
        CPicLayer* guide = layer->GetGuide();
        if (guide && guide != layer && (!before || before->GetGuide() != guide)) {
            // The guide comes directly above its topmost guided layer.
            if (guide->GetParent() == this && guide->GetNext() != layer) {
                guide->CPicObj::Orphan();
                AddChild(guide, kAfterSibling, layer);
            }
        } else if (layer->IsClipper() && below && below->GetCPicLayerPtr() &&
                   below->GetCPicLayerPtr()->ClippedBy() != layer) {
            CPicLayer* masked = below->GetCPicLayerPtr();
            masked->AttachMask(layer);
            before = masked;
            row = masked->GetPrev();
            continue;
        }
        before = layer;
        row = below;
    }
}

bool CPicPage::ReadXKS(unsigned currentFrame, const char* guidesXml)
{
    m_currentFrame = static_cast<int32_t>(currentFrame);
    m_guides.SetXML(CString::FromUtf8(guidesXml ? guidesXml : ""));
    return true;
}

bool CPicPage::ReadXKS2()
{
    FixNextFolderID();
    FixNextLayerID();
    bool anyCurrent = false;
    for (CPicObj* row = GetFirstChild(); row; row = row->GetNext())
        if (CPicLayer* layer = row->GetCPicLayerPtr(); layer && layer->IsCurrent())
            anyCurrent = true;
    if (!anyCurrent)
        if (CPicLayer* top = GetLayerFromIndex(0))
            top->SetCurrent();
    return true;
}

namespace {

bool AnyLayerNamed(CPicPage* page, const CString& name)
{
    for (CPicObj* row = page->GetFirstChild(); row; row = row->GetNext())
        if (CPicLayer* layer = row->GetCPicLayerPtr(); layer && layer->GetName().CompareNoCase(name) == 0)
            return true;
    return false;
}

// The first number from `number` on (below 0xFFFF) whose numbered name no
// layer of the page has, case aside. Adding a layer usually finds its number
// free at once; a page read in with its layers numbered 1 to N finds the next
// one only after N names, so past the first the names are looked up among
// every layer's folded name, gathered once.
int FirstFreeNumber(CPicPage* page, const char* key, int number)
{
    if (number >= 0xFFFF || !AnyLayerNamed(page, NumberedName(key, number)))
        return number;
    std::unordered_set<std::u16string> taken;
    for (CPicObj* row = page->GetFirstChild(); row; row = row->GetNext())
        if (CPicLayer* layer = row->GetCPicLayerPtr())
            taken.insert(mivrel::FoldedCase(layer->GetName().View()));
    ++number;
    while (number < 0xFFFF && taken.count(mivrel::FoldedCase(NumberedName(key, number).View())) != 0)
        ++number;
    return number;
}

} // namespace

void CPicPage::FixNextLayerID()
{
    m_nextLayerID = FirstFreeNumber(this, "$$$/IDS_LAYER_LABEL_S55=Layer @0", m_nextLayerID);
}

void CPicPage::FixNextFolderID()
{
    m_nextFolderID = FirstFreeNumber(this, "$$$/IDS_LAYERFOLDER_LABEL_S55=Folder @0", m_nextFolderID);
}

// ---------------------------------------------------------------------------
// Connection ids

void CPicPage::AddPicObjXn(ConnectionInitiator* initiator, const char* ownId, int index, const char* targetId,
    unsigned char flags)
{
    if (!initiator)
        return;
    m_pendingXns.push_back(PicObjXnInfo{ownId ? ownId : "", targetId ? targetId : "", initiator, index, flags});
}

void CPicPage::ResolveXnWithFlags(const PicObjXnInfo& pending, UIDMap::iterator entry)
{
    const UIDMap::iterator end = m_uidMap->end();
    // Stale entries (sources of the copy) are passed over.
    while (entry != end && entry->first == pending.targetId && (entry->second.flags & 2))
        ++entry;
    if (entry == end || entry->first != pending.targetId)
        return;
    ConnectionAcceptor* targetCopy = entry->second.acceptor;
    auto own = m_uidMap->find(pending.ownId);
    while (own != end && own->first == pending.ownId && (own->second.flags & 2))
        ++own;
    if (own == end || own->first != pending.ownId)
        return;
    if (ConnectionInitiator* initiator = own->second.acceptor->OwnerInitiator())
        initiator->AddConnection(targetCopy, pending.index);
}

void CPicPage::ResolvePicObjXns(bool newIds)
{
    if (m_suppressXnResolve)
        return;
    if (!m_uidMap) {
        CleanupSerializeXnInfo();
        return;
    }
    // Newest first.
    while (!m_pendingXns.empty()) {
        const PicObjXnInfo pending = m_pendingXns.back();
        m_pendingXns.pop_back();
        auto entry = m_uidMap->find(pending.targetId);
        if (entry == m_uidMap->end())
            continue;
        if (pending.flags != 0 && entry->second.flags != 0)
            ResolveXnWithFlags(pending, entry);
        else
            pending.initiator->AddConnection(entry->second.acceptor, pending.index);
    }
    if (newIds)
        for (auto& [id, info] : *m_uidMap)
            if (info.flags == 0)
                info.acceptor->GenerateUniqueID();
    CleanupSerializeXnInfo();
}

void CPicPage::CleanupSerializeXnInfo()
{
    if (m_uidMap)
        for (auto& [id, info] : *m_uidMap)
            info.acceptor->CleanupSerializeXnInfo();
    m_uidMap.reset();
    m_pendingXns.clear();
}

void CPicPage::ForgetConnectionEnd(const ConnectionAcceptor* end)
{
    if (m_uidMap)
        std::erase_if(*m_uidMap, [&](const auto& entry) { return entry.second.acceptor == end; });
    std::erase_if(m_pendingXns, [&](const PicObjXnInfo& pending) {
        return static_cast<const ConnectionAcceptor*>(pending.initiator) == end;
    });
}
