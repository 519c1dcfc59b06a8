// The library model's XKS values: identity and linkage in the item record,
// the source record, and the answers of the format library's calls.
#include "Library/LibraryXKS.h"

#include <cstdio>
#include <cstring>

#include "Library/LibraryItem.h"
#include "Library/LibraryItemSourceInfo.h"
#include "Library/LibraryDocumentState.h"
#include "Utility/PathUtilities.h"
#include "XKS/XKSAttributeRecords.h"

namespace libxks {

// The throw passes the pointer itself, so a handler has to catch XKSError*. Lower severities
// return normally, and the caller carries on as after a success.
void CheckXKSResult(XKSError* error)
{
    if (!error)
        return;
    const char* text = error->message ? error->message : "";
    if (error->severity == 3) {
        std::printf("XKS Writer - Error - %s\n\n", text);
        throw error;
    }
    if (error->severity == 2)
        std::printf("XKS Writer - Non-Fatal Error - %s\n\n", text);
    else
        std::printf("XKS Writer - Warning - %s\n\n", text);
}

char* NewUTF8(const CString& text)
{
    const std::string utf8 = text.ToUtf8();
    // The extra byte holds the terminator. An empty text still yields a one-byte array, not null,
    // so a reader that tests the field for null sees it as present.
    char* copy = new char[utf8.size() + 1];
    std::memcpy(copy, utf8.c_str(), utf8.size() + 1);
    return copy;
}

void FreeItemTexts(wadr::CXKSDOMItem& item)
{
    for (const char** text : {&item.m_text1, &item.m_text2, &item.m_text3, &item.m_text4, &item.m_text5,
             &item.m_text6, &item.m_text7}) {
        // Going through the field's address lets the pointer be nulled as well, so a second call
        // finds nothing left to delete.
        delete[] *text;
        *text = nullptr;
    }
}

}  // namespace libxks

namespace {

CString FromRecordText(const char* text)
{
    return text ? CString::FromUtf8(text) : CString();
}

// Replaces a record text, freeing what the record held.
void SetRecordText(const char*& field, const CString& text)
{
    // This matches the new char[] in NewUTF8: the field must hold null or an array made that way,
    // not a literal or a borrowed text.
    delete[] field;
    field = libxks::NewUTF8(text);
}

}  // namespace

void CLibraryItem::SetLibraryItemIdForXKSItem(wadr::CXKSDOMItem& record)
{
    SetRecordText(record.m_text1, m_id.ToString(true));
}

void CLibraryItem::GetLibraryItemIdForXKSItem(const wadr::CXKSDOMItem& record)
{
    if (!record.m_text1)
        return;
    const CString text = CString::FromUtf8(record.m_text1);
    // A null or empty text leaves m_id alone, so the item keeps the identifier it already has.
    if (!text.IsEmpty())
        m_id = TLibraryItemID(text, true);
}

void CLibraryItem::SetLinkageForXKSItem(wadr::CXKSDOMItem& record)
{
    CLinkageProps* linkage = HasLinkage() ? GetLinkageProps() : nullptr;
    if (!linkage)
        return;
    const unsigned char flags = linkage->GetExportType();
    // An item that is neither exported nor imported leaves the record's linkage fields as they
    // were.
    if (linkage->IsExported()) {
        if (AllowASExport())
            record.m_flag1 = (flags & CLinkageProps::kExportForAS) != 0;
        record.m_flag2 = (flags & CLinkageProps::kExportShared) != 0;
        // The names and the first-frame flag go out when either export bit is set, while the URL
        // further down needs the sharing bit.
        if (flags & (CLinkageProps::kExportForAS | CLinkageProps::kExportShared)) {
            record.m_flag4 = (flags & CLinkageProps::kExportInFirstFrame) != 0;
            SetRecordText(record.m_text2, linkage->GetIdentifier());
            SetRecordText(record.m_text3, linkage->GetClassname());
            SetRecordText(record.m_text4, linkage->GetBaseClassname());
        }
        if (flags & CLinkageProps::kExportShared)
            SetRecordText(record.m_text5, linkage->GetURL());
        record.m_flag3 = false;
    } else if (linkage->IsImported()) {
        record.m_flag1 = false;
        record.m_flag2 = false;
        record.m_flag4 = false;
        record.m_flag3 = true;
        SetRecordText(record.m_text2, linkage->GetIdentifier());
        SetRecordText(record.m_text3, linkage->GetClassname());
        SetRecordText(record.m_text4, linkage->GetBaseClassname());
        const CString url = linkage->GetURL();
        const CString shared = m_model ? GetExportURL(m_model) : CString();
        // An import from the document's own export URL is written with an empty URL; a different
        // URL is written in full. Without a model the comparison is with an empty text, so the
        // item's URL goes out unchanged.
        SetRecordText(record.m_text5, url == shared ? CString() : url);
    }
}

void CLibraryItem::GetLinkageForXKSItem(const wadr::CXKSDOMItem& record)
{
    CLinkageProps* linkage = HasLinkage() ? GetLinkageProps() : nullptr;
    if (!linkage)
        return;
    int type = CLinkageProps::kNoLinkage;
    // Import wins when a record carries both kinds of flag: m_flag3 together with m_flag1 gives
    // kImported.
    if (record.m_flag3)
        type = CLinkageProps::kImported;
    else if (record.m_flag2 || record.m_flag1)
        type = CLinkageProps::kExported;
    CString identifier, className, baseClass, url;
    // With only m_flag1 set on an item that does not allow script export, the type still becomes
    // kExported, but the identifier and class names are set to empty.
    const bool takeNames = type == CLinkageProps::kImported
        || (type == CLinkageProps::kExported
            && (record.m_flag2 || (record.m_flag1 && AllowASExport())));
    if (takeNames) {
        identifier = FromRecordText(record.m_text2);
        className = FromRecordText(record.m_text3);
        baseClass = FromRecordText(record.m_text4);
    }
    if (type == CLinkageProps::kImported
        || (type == CLinkageProps::kExported && record.m_flag2))
        url = FromRecordText(record.m_text5);
    // Type and flags go in before the URL because SetURL consults them to decide whether the URL
    // is also passed on to the document.
    linkage->SetLinkageType(type);
    unsigned char flags = 0;
    if (record.m_flag1)
        flags |= CLinkageProps::kExportForAS;
    if (record.m_flag2)
        flags |= CLinkageProps::kExportShared;
    if (record.m_flag4)
        flags |= CLinkageProps::kExportInFirstFrame;
    linkage->SetExportType(flags);
    linkage->SetIdentifier(identifier);
    linkage->SetClassname(className);
    linkage->SetBaseClassname(baseClass);
    linkage->SetURL(url, true);
}

void CLibraryItemSourceInfo::WriteXKS(
    wadr::CXKSDOMItem& record, const CString& documentPath, CLibraryItem* item) const
{
    // Without a file path the item counts as not linked, and none of the record's source fields is
    // touched.
    if (m_filePath.IsEmpty())
        return;
    CString path = m_filePath;
    // Only a path that is neither relative nor a current-directory path is rewritten, and only
    // when the document's own path is known. The work is done on a copy, so m_filePath keeps its
    // stored form.
    if (!IsRelativePath(path.GetString()) && !IsCurrentDirPath(path.GetString())
        && !documentPath.IsEmpty())
        CreateRelativePath(&path, documentPath, m_filePath);
    SetRecordText(record.m_text6, path);
    if (!m_libraryPath.IsEmpty())
        SetRecordText(record.m_text7, m_libraryPath);
    record.m_value2 = static_cast<int32_t>(m_modTime.GetTime());
    record.m_lastFlag = m_autoUpdate != 0;
}

void CLibraryItemSourceInfo::ReadXKS(const wadr::CXKSDOMItem& record)
{
    if (!record.m_text6)
        return;
    m_filePath = CString::FromUtf8(record.m_text6);
    if (m_filePath.IsEmpty())
        return;
    if (record.m_text7)
        m_libraryPath = CString::FromUtf8(record.m_text7);
    // The record's field is signed, so the value passes through uint32_t to undo the wrap made on
    // writing: 3000000000 seconds is held as -1294967296 and comes back as 3000000000.
    m_modTime = CTime(static_cast<int64_t>(static_cast<uint32_t>(record.m_value2)));
    m_autoUpdate = record.m_lastFlag ? 1 : 0;
}
