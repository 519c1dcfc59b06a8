// Reads the library's part of the document folder's records from untrusted
// bytes. The first byte chooses: a multiple of 4 reads the rest as an item
// identifier's text form (bit 2: the dash allowed); anything else reads an
// item record (bytes 1 to 8 the source's modification time, byte 9 flags,
// then texts separated by zero bytes) through the folder, item identifier,
// linkage and source readers. What was read must write and read back the
// same from its second writing on, and a folder never keeps a saved path that
// could leave the library.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Library/LibraryFolder.h"
#include "Library/LibraryItem.h"
#include "Library/LibraryItemSourceInfo.h"
#include "Library/LibraryXKS.h"
#include "XKS/XKSAttributeRecords.h"
#include "Library/LinkageProps.h"
#include "testing/FuzzTarget.h"

namespace {

class FuzzItem : public CLibraryItem
{
public:
    CTime GetModDateForLibrary() override { return CTime(int64_t(0)); }
    void SetModDateForLibrary(const CTime&) override {}
    void GetNameForLibrary(CString& name) const override { name = CString(u"item"); }
    void GetKindForLibrary(CString& kind, bool) override { kind = CString(u"Item"); }
    int GetBitmapIndexForLibrary() override { return 0; }
    int GetWantType() const override { return 2; }
    int GetUsageForLibrary() const override { return 0; }
    void GetUsageStringForLibrary(CString& usage) const override { usage = CString(u"0"); }
    void SetLibraryItemName(const CString&) override {}
    bool IsPlayable() override { return false; }
    bool IsEditable() override { return false; }
    bool IsUpdatable() override { return false; }
    bool IsDuplicatable() override { return false; }
    bool NeedsUpdating() override { return false; }
    bool HasProperties() override { return false; }
    bool IsPreviewable() override { return false; }
    bool AllowASExport() override { return allowAS; }
    void ReplaceInstances(CLibraryItem*) override {}
    void GetSourceFilePath(CString&) const override {}
    void Destroy() override {}
    void DeleteInstances(bool) override {}
    void SaveUndo() override {}
    using CLibraryItem::SaveUndo;

    bool allowAS = false;
};

void ReadIdentifier(const uint8_t* data, size_t size, bool allowDash)
{
    const CString text = CString::FromUtf8(std::string(reinterpret_cast<const char*>(data), size).c_str());
    const TLibraryItemID id(text, allowDash);
    if (TLibraryItemID(id.ToString(true), true) != id || TLibraryItemID(id.ToString(false), false) != id)
        std::abort();
}

// The linkage that counts: its kind, the export flags of an export and the
// names of an export or import (an item without linkage may keep flags and
// names that nothing writes).
bool SameLinkage(CLinkageProps& a, CLinkageProps& b)
{
    if (a.GetLinkageType() != b.GetLinkageType())
        return false;
    if (a.IsNoLinkage())
        return true;
    return (!a.IsExported() || a.GetExportType() == b.GetExportType()) && a.GetIdentifier() == b.GetIdentifier() &&
           a.GetClassname() == b.GetClassname() && a.GetBaseClassname() == b.GetBaseClassname();
}

// Writes the item's record and reads it into `to`.
void RoundTrip(FuzzItem& from, const CLibraryItemSourceInfo& fromSource, FuzzItem& to,
               CLibraryItemSourceInfo& toSource)
{
    wadr::CXKSDOMItem written;
    from.SetLibraryItemIdForXKSItem(written);
    from.SetLinkageForXKSItem(written);
    fromSource.WriteXKS(written, CString(), &from);
    to.allowAS = from.allowAS;
    to.GetLibraryItemIdForXKSItem(written);
    to.GetLinkageForXKSItem(written);
    toSource.ReadXKS(written);
    libxks::FreeItemTexts(written);
}

void ReadRecord(const uint8_t* data, size_t size)
{
    if (size < 10)
        return;
    int64_t modified = 0;
    std::memcpy(&modified, data + 1, sizeof modified);
    const uint8_t flags = data[9];
    std::vector<std::string> texts;
    std::string rest(reinterpret_cast<const char*>(data + 10), size - 10);
    for (size_t start = 0; start <= rest.size() && texts.size() < 8;) {
        const size_t end = std::min(rest.find('\0', start), rest.size());
        texts.push_back(rest.substr(start, end - start));
        start = end + 1;
    }
    auto text = [&](size_t i) { return i < texts.size() ? texts[i].c_str() : nullptr; };

    wadr::CXKSDOMItem record;
    record.m_path = text(0);
    record.m_text2 = text(1);
    record.m_text3 = text(2);
    record.m_text4 = text(3);
    record.m_text5 = text(4);
    record.m_text6 = text(5);
    record.m_text7 = text(6);
    record.m_text1 = text(7);
    record.m_flag1 = (flags & 1) != 0;
    record.m_flag2 = (flags & 2) != 0;
    record.m_flag3 = (flags & 4) != 0;
    record.m_flag4 = (flags & 8) != 0;
    record.m_lastFlag = (flags & 16) != 0;
    record.m_value1 = static_cast<int32_t>(modified);
    record.m_value2 = static_cast<int32_t>(modified);

    CLibraryFolder folder{CString()};
    folder.ReadXKS(record, (flags & 32) != 0);
    const CString& saved = folder.GetSavedXksLibraryPath();
    if (!saved.IsEmpty() && !IsSafeLibraryPath(saved))
        std::abort();

    FuzzItem item;
    item.allowAS = (flags & 64) != 0;
    item.GetLibraryItemIdForXKSItem(record);
    item.GetLinkageForXKSItem(record);
    CLibraryItemSourceInfo source;
    source.ReadXKS(record);

    // A record can say more than the model keeps (export flags of an
    // import, script export where the item allows none): what was read
    // must come back the same from its second writing on.
    FuzzItem second, third;
    CLibraryItemSourceInfo secondSource, thirdSource;
    RoundTrip(item, source, second, secondSource);
    RoundTrip(second, secondSource, third, thirdSource);
    if (third.GetID() != second.GetID() || !SameLinkage(*third.GetLinkageProps(), *second.GetLinkageProps()) ||
        thirdSource.GetFilePath() != secondSource.GetFilePath() ||
        thirdSource.GetLibraryPath() != secondSource.GetLibraryPath())
        std::abort();
}

}  // namespace

KESTO_FUZZ_TARGET(kesto_Library_xks_fuzzer)(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if ((data[0] & 3) == 0)
        ReadIdentifier(data + 1, size - 1, (data[0] & 4) != 0);
    else
        ReadRecord(data, size);
    return 0;
}
