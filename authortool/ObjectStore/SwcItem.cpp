/*
 * Stores, loads and exports a tree of package items by recursion, each node handling its own
 * values and then its children. Serialize writes the newest binary layout and reads the older ones
 * by the schema byte at the head of each record, while WriteXKS emits the same tree as nested
 * elements. Both fetch a content text still waiting in a zip file before they write it. Reading a
 * node by either route drops such a pending load, so the values just read stay in force.
 */
#include "ObjectStore/SwcItem.h"

#include <string>

#include "XKS/XKSHandler.h"
#include "XmlCodeView/UCFPackagingUtils.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "wadrel/QELTError.h"

const KsaSchemaTable CSwcItem::verArray = ksaschemas::kSwcItem;

namespace {

// A new layout needs this number, the kSwcItem table and the reading branches of Serialize changed
// together.
constexpr uint8_t kSwcItemWrittenSchema = 4;
// Package trees are a few levels deep; a record nested deeper than this is
// damaged (and would exhaust the stack).
constexpr int kMaxSwcItemDepth = 64;
// Kept per thread, so trees handled on different threads don't add to each other's depth.
thread_local int tSwcItemDepth = 0;

struct SwcItemDepthGuard
{
    SwcItemDepthGuard()
    {
        // The count is put back before the throw because a destructor does not run for an object
        // whose constructor threw. Level 64 is accepted; level 65 throws and leaves the count at
        // 64.
        if (++tSwcItemDepth > kMaxSwcItemDepth) {
            --tSwcItemDepth;
            AfxThrowArchiveException(CArchiveException::badIndex, nullptr);
        }
    }
    ~SwcItemDepthGuard() { --tSwcItemDepth; }
    SwcItemDepthGuard(const SwcItemDepthGuard&) = delete;
    SwcItemDepthGuard& operator=(const SwcItemDepthGuard&) = delete;
};

// A count read from a record: each element takes at least a byte, so no
// more than the stream holds.
uint32_t ReadSwcItemCount(CArchive& ar)
{
    int32_t count = 0;
    ar >> count;
    // The bound is the length of the whole file. An archive without a file gives 0, so only an
    // empty list passes.
    const uint64_t length = ar.GetFile() ? ar.GetFile()->GetLength() : 0;
    // The sign is tested first, since a negative count would turn into a huge number in the
    // unsigned comparison.
    if (count < 0 || static_cast<uint64_t>(count) > length)
        AfxThrowArchiveException(CArchiveException::badIndex, nullptr);
    return static_cast<uint32_t>(count);
}

void WriteSwcItemList(CArchive& ar, const CSwcItem::ItemList& list)
{
    ar << static_cast<int32_t>(list.size());
    for (const auto& item : list)
        item->Serialize(ar);
}

// Replaces what the list held. An item joins only once its whole record is read; if one throws,
// the items before it stay in the list and the unfinished one is freed.
void ReadSwcItemList(CArchive& ar, CSwcItem::ItemList& list)
{
    list.clear();
    const uint32_t count = ReadSwcItemCount(ar);
    for (uint32_t i = 0; i < count; ++i) {
        auto item = std::make_unique<CSwcItem>();
        item->Serialize(ar);
        list.push_back(std::move(item));
    }
}

CString SwcItemText(const char* text)
{
    return text ? CString::FromUtf8(text) : CString();
}

// False for a fatal writer result (printed); other results are printed and
// writing goes on.
bool SwcItemWriterOK(xqelt::QELTError* result)
{
    // PrintWriterResult answers true for a fatal result, hence the negation.
    return !xqelt::PrintWriterResult(result);
}

}  // namespace

CSwcItem::~CSwcItem() = default;

void CSwcItem::Serialize(CArchive& ar)
{
    // Guards storing as well as loading, so a tree too deep to be read back cannot be written
    // either.
    SwcItemDepthGuard depth;
    if (ar.IsStoring()) {
        // The schema byte leads because the reader chooses the layout of the rest by it. The order
        // of the fields must match the reading half below.
        ar << kSwcItemWrittenSchema << m_name << m_secondText << static_cast<uint32_t>(m_time.GetTime());
        ar << static_cast<int32_t>(m_flag ? 1 : 0);
        ar << static_cast<int32_t>(m_assetMap.size());
        for (const auto& [key, item] : m_assetMap) {
            ar << key;
            item->Serialize(ar);
        }
        WriteSwcItemList(ar, m_includes);
        WriteSwcItemList(ar, m_exportAfter);
        // Must precede the line that writes m_content; otherwise the record would hold the text
        // from before the load.
        ProcessDeferredLoad();
        ar << m_thirdText << m_content;
        return;
    }
    uint8_t schema = 0;
    ar >> schema;
    CKsaVersion::CheckSchema(verArray, schema);
    uint32_t time = 0;
    ar >> m_name >> m_secondText >> time;
    m_time = CTime(static_cast<int64_t>(time));
    // The flag takes one byte in schema 1 and four later. Reading the wrong width would shift
    // every field after it.
    if (schema == 1) {
        uint8_t flag = 0;
        ar >> flag;
        m_flag = flag != 0;
    } else {
        int32_t flag = 0;
        ar >> flag;
        m_flag = flag != 0;
    }
    if (schema == 2) {
        // Older records carry a list that later ones dropped.
        const uint32_t count = ReadSwcItemCount(ar);
        for (uint32_t i = 0; i < count; ++i) {
            // The dropped elements are full item records of varying length, so each must be parsed
            // into a scratch item to reach the end of the list.
            CSwcItem dropped;
            dropped.Serialize(ar);
        }
    }
    if (schema >= 3) {
        m_assetMap.clear();
        const uint32_t count = ReadSwcItemCount(ar);
        for (uint32_t i = 0; i < count; ++i) {
            CString key;
            ar >> key;
            auto item = std::make_unique<CSwcItem>();
            item->Serialize(ar);
            // If a key occurs twice, the later item replaces and frees the earlier one.
            m_assetMap[key] = std::move(item);
        }
        ReadSwcItemList(ar, m_includes);
        ReadSwcItemList(ar, m_exportAfter);
    }
    if (schema >= 4)
        ar >> m_thirdText >> m_content;
    // A load left pending would overwrite the content just read at the next store or export.
    m_deferredZipPath.Empty();
    m_deferredEntryName.Empty();
}

// `kind` chooses only the element's name; the values and the children are written alike for each
// kind.
bool CSwcItem::WriteXKS(wadr::IXKSHandler* handler, SwcItemType kind)
{
    ProcessDeferredLoad();
    // The UTF-8 copies are named variables so that the pointers handed to the start call stay
    // valid throughout it.
    const std::string name = m_name.ToUtf8();
    const std::string second = m_secondText.ToUtf8();
    const std::string third = m_thirdText.ToUtf8();
    const std::string content = m_content.ToUtf8();
    const auto time = static_cast<uint32_t>(m_time.GetTime());
    bool ok = true;
    switch (kind) {
    case kIncludesItem:
        ok = SwcItemWriterOK(handler->startIncludesItem(name.c_str(), second.c_str(), static_cast<int>(time), m_flag,
                                                        third.c_str(), content.c_str()));
        break;
    case kExportAfterItem:
        ok = SwcItemWriterOK(handler->startExportAfterItem(name.c_str(), second.c_str(), static_cast<int>(time),
                                                           m_flag, third.c_str(), content.c_str()));
        break;
    default:
        ok = SwcItemWriterOK(
            handler->startSwcItem(name.c_str(), second.c_str(), time, m_flag, third.c_str(), content.c_str()));
        break;
    }
    if (!m_assetMap.empty()) {
        // `ok &=` always evaluates its right side, so after a failure the remaining children and
        // closing elements are still written. With && they would be skipped and elements left
        // open.
        ok &= SwcItemWriterOK(handler->startProperty(static_cast<wadr::CXKSPropertyType>(1)));
        for (const auto& [key, item] : m_assetMap) {
            ok &= SwcItemWriterOK(handler->startAssetMapItem(key.ToUtf8().c_str()));
            ok &= item->WriteXKS(handler, kPackageItem);
            ok &= SwcItemWriterOK(handler->endAssetMapItem());
        }
        ok &= SwcItemWriterOK(handler->endProperty(static_cast<wadr::CXKSPropertyType>(1)));
    }
    // An empty list writes no property element at all. Children are written with the kind that
    // belongs to their list, whatever the kind of this node.
    auto writeList = [&](const ItemList& list, int property, SwcItemType childKind) {
        if (list.empty())
            return;
        ok &= SwcItemWriterOK(handler->startProperty(static_cast<wadr::CXKSPropertyType>(property)));
        for (const auto& item : list)
            ok &= item->WriteXKS(handler, childKind);
        ok &= SwcItemWriterOK(handler->endProperty(static_cast<wadr::CXKSPropertyType>(property)));
    };
    writeList(m_includes, 19, kIncludesItem);
    writeList(m_exportAfter, 45, kExportAfterItem);
    // Must follow the same choice as the first switch, so that the element closed is the one
    // opened.
    switch (kind) {
    case kIncludesItem: ok &= SwcItemWriterOK(handler->endIncludesItem()); break;
    case kExportAfterItem: ok &= SwcItemWriterOK(handler->endExportAfterItem()); break;
    default: ok &= SwcItemWriterOK(handler->endSwcItem()); break;
    }
    return ok;
}

// Sets the node's own values only; its children are not touched here.
void CSwcItem::ReadXKS(const char* name, const char* secondText, uint32_t time, bool flag, const char* thirdText,
                       const char* content)
{
    m_name = SwcItemText(name);
    m_secondText = SwcItemText(secondText);
    m_time = CTime(static_cast<int64_t>(time));
    m_flag = flag;
    m_thirdText = SwcItemText(thirdText);
    m_content = SwcItemText(content);
    m_deferredZipPath.Empty();
    m_deferredEntryName.Empty();
}

void CSwcItem::ProcessDeferredLoad()
{
    if (m_deferredZipPath.IsEmpty())
        return;
    // Extracted into a local first, so a failed or broken-off extraction cannot leave half a text
    // in m_content.
    CString text;
    try {
        if (UCFPackagingUtils::ExtractFileFromPackageToString(m_deferredZipPath, m_deferredEntryName, text))
            m_content = text;
    } catch (...) {
        // A package that cannot be read leaves the content as it was.
    }
    // Cleared after a failure too: the load is tried once, and later calls return at the top.
    m_deferredZipPath.Empty();
    m_deferredEntryName.Empty();
}

// Nothing is read yet. An empty `zipPath` means that no load is pending, whatever `entry` holds.
void CSwcItem::SetDeferredLoad(const CString& zipPath, const CString& entry)
{
    m_deferredZipPath = zipPath;
    m_deferredEntryName = entry;
}
