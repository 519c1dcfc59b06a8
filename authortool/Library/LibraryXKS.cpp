// The library model's XKS values: identity and linkage in the item record,
// the source record, and the answers of the format library's calls.
#include "Library/LibraryXKS.h"

#include <cstdio>
#include <cstring>

#include "Library/LibraryItem.h"
#include "Library/LibraryItemSourceInfo.h"
#include "AppFramework/LibraryDocument.h"
#include "Utility/PathUtilities.h"

namespace libxks {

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
    char* copy = new char[utf8.size() + 1];
    std::memcpy(copy, utf8.c_str(), utf8.size() + 1);
    return copy;
}

void FreeItemTexts(CXKSDOMItem& item)
{
    for (const char** text : {&item.name, &item.linkageIdentifier, &item.linkageClassName,
             &item.linkageBaseClass, &item.linkageURL, &item.sourceFilePath,
             &item.sourceLibraryItemHRef, &item.itemID}) {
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
    delete[] field;
    field = libxks::NewUTF8(text);
}

}  // namespace

void CLibraryItem::SetLibraryItemIdForXKSItem(libxks::CXKSDOMItem& record)
{
    SetRecordText(record.itemID, m_id.ToString(true));
}

void CLibraryItem::GetLibraryItemIdForXKSItem(const libxks::CXKSDOMItem& record)
{
    if (!record.itemID)
        return;
    const CString text = CString::FromUtf8(record.itemID);
    if (!text.IsEmpty())
        m_id = TLibraryItemID(text, true);
}

void CLibraryItem::SetLinkageForXKSItem(libxks::CXKSDOMItem& record)
{
    CLinkageProps* linkage = HasLinkage() ? GetLinkageProps() : nullptr;
    if (!linkage)
        return;
    const unsigned char flags = linkage->GetExportType();
    if (linkage->IsExported()) {
        if (AllowASExport())
            record.linkageExportForAS = (flags & CLinkageProps::kExportForAS) != 0;
        record.linkageExportForRS = (flags & CLinkageProps::kExportShared) != 0;
        if (flags & (CLinkageProps::kExportForAS | CLinkageProps::kExportShared)) {
            record.linkageExportInFirstFrame = (flags & CLinkageProps::kExportInFirstFrame) != 0;
            SetRecordText(record.linkageIdentifier, linkage->GetIdentifier());
            SetRecordText(record.linkageClassName, linkage->GetClassname());
            SetRecordText(record.linkageBaseClass, linkage->GetBaseClassname());
        }
        if (flags & CLinkageProps::kExportShared)
            SetRecordText(record.linkageURL, linkage->GetURL());
        record.linkageImportForRS = false;
    } else if (linkage->IsImported()) {
        record.linkageExportForAS = false;
        record.linkageExportForRS = false;
        record.linkageExportInFirstFrame = false;
        record.linkageImportForRS = true;
        SetRecordText(record.linkageIdentifier, linkage->GetIdentifier());
        SetRecordText(record.linkageClassName, linkage->GetClassname());
        SetRecordText(record.linkageBaseClass, linkage->GetBaseClassname());
        const CString url = linkage->GetURL();
        const CString shared = m_doc ? GetExportURL(m_doc) : CString();
        SetRecordText(record.linkageURL, url == shared ? CString() : url);
    }
}

void CLibraryItem::GetLinkageForXKSItem(const libxks::CXKSDOMItem& record)
{
    CLinkageProps* linkage = HasLinkage() ? GetLinkageProps() : nullptr;
    if (!linkage)
        return;
    int type = CLinkageProps::kNoLinkage;
    if (record.linkageImportForRS)
        type = CLinkageProps::kImported;
    else if (record.linkageExportForRS || record.linkageExportForAS)
        type = CLinkageProps::kExported;
    CString identifier, className, baseClass, url;
    const bool takeNames = type == CLinkageProps::kImported
        || (type == CLinkageProps::kExported
            && (record.linkageExportForRS || (record.linkageExportForAS && AllowASExport())));
    if (takeNames) {
        identifier = FromRecordText(record.linkageIdentifier);
        className = FromRecordText(record.linkageClassName);
        baseClass = FromRecordText(record.linkageBaseClass);
    }
    if (type == CLinkageProps::kImported
        || (type == CLinkageProps::kExported && record.linkageExportForRS))
        url = FromRecordText(record.linkageURL);
    linkage->SetLinkageType(type);
    unsigned char flags = 0;
    if (record.linkageExportForAS)
        flags |= CLinkageProps::kExportForAS;
    if (record.linkageExportForRS)
        flags |= CLinkageProps::kExportShared;
    if (record.linkageExportInFirstFrame)
        flags |= CLinkageProps::kExportInFirstFrame;
    linkage->SetExportType(flags);
    linkage->SetIdentifier(identifier);
    linkage->SetClassname(className);
    linkage->SetBaseClassname(baseClass);
    linkage->SetURL(url, true);
}

void CLibraryItemSourceInfo::WriteXKS(
    libxks::CXKSDOMItem& record, const CString& documentPath, CLibraryItem* item) const
{
    if (m_filePath.IsEmpty())
        return;
    CString path = m_filePath;
    if (!IsRelativePath(path.GetString()) && !IsCurrentDirPath(path.GetString())
        && !documentPath.IsEmpty())
        CreateRelativePath(&path, documentPath, m_filePath);
    SetRecordText(record.sourceFilePath, path);
    if (!m_libraryPath.IsEmpty())
        SetRecordText(record.sourceLibraryItemHRef, m_libraryPath);
    record.sourceLastModified = m_modTime.GetTime();
    record.sourceAutoUpdate = m_autoUpdate != 0;
}

void CLibraryItemSourceInfo::ReadXKS(const libxks::CXKSDOMItem& record)
{
    if (!record.sourceFilePath)
        return;
    m_filePath = CString::FromUtf8(record.sourceFilePath);
    if (m_filePath.IsEmpty())
        return;
    if (record.sourceLibraryItemHRef)
        m_libraryPath = CString::FromUtf8(record.sourceLibraryItemHRef);
    m_modTime = CTime(record.sourceLastModified);
    m_autoUpdate = record.sourceAutoUpdate ? 1 : 0;
}
