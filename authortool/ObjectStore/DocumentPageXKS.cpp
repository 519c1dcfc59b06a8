// Scenes and symbols in the document folder.
#include <cmath>
#include <string>

#include "Library/LibraryItem.h"
#include "Library/LibraryXKS.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/standin/ClipContext.h"
#include "AppFramework/SketchDoc.h"
#include "Utility/PathUtilities.h"
#include "XKS/WadrelClient.h"
#include "XKS/XKSHandler.h"
#include "XKS/XKSIOFile.h"
#include "wadrel/QELTError.h"
#include "wadrel/WadrelNames.h"

namespace {

constexpr int kPropertySymbolTimeline = 41;
// The namespace of the elements private to this application.
constexpr const char* kPrivateNamespace = "urn:kestopro:xks:private";
constexpr int kFirstVersionWithTimeline2 = 115;

void Check(xqelt::QELTError* result)
{
    if (xqelt::PrintWriterResult(result))
        throw result;
}

std::string GuidesText(CPicPage* content)
{
    if (!content || content->GetGuides().empty())
        return std::string();
    CString xml;
    content->GetGuides().GetXML(xml);
    std::string text = xml.ToUtf8();
    std::erase(text, '\n');
    return text;
}

// The folder's symbol kinds; -1 for kinds it cannot hold.
int FolderSymbolKind(int pageType)
{
    switch (pageType) {
    case CDocumentPage::kGraphic:
        return 1;
    case CDocumentPage::kButton:
        return 0;
    case CDocumentPage::kMovieClip:
        return 2;
    case 5:
        return 3;
    default:
        return -1;
    }
}

bool EndsWithXml(const CString& path)
{
    const int n = path.GetLength();
    return n >= 4 && path.Mid(n - 4).CompareNoCase(CString(u".xml")) == 0;
}

// Takes a reference on the page's content for a write and gives it back.
class ContentReference
{
public:
    ContentReference(CDocumentPage* page, bool take) : m_page(take ? page : nullptr)
    {
        if (m_page)
            m_page->AddRef();
    }
    ~ContentReference()
    {
        if (m_page)
            m_page->Release();
    }
    ContentReference(const ContentReference&) = delete;
    ContentReference& operator=(const ContentReference&) = delete;

private:
    CDocumentPage* m_page;
};

int PixelsToTwips(double pixels)
{
    const double twips = pixels * 20.0;
    if (!std::isfinite(twips))
        return 0;
    return static_cast<int>(std::round(std::fmax(-1e9, std::fmin(1e9, twips))));
}

} // namespace

bool CDocumentPage::WriteXKS(wadr::IXKSHandler* writer, wadr::CXKSFile* file)
{
    ContentReference reference(this, m_refCount == 0 || !m_content);
    try {
        const std::string guides = GuidesText(m_content);
        if (!m_dataBindingXml.empty()) {
            if (m_dataBindingFile.IsEmpty())
                m_dataBindingFile.Format(u"%s.xml", m_streamName.IsEmpty() ? u"bindings" : m_streamName.GetString());
            CXksIoFile out(CXksIoFile::kXksIoDocumentFile);
            if (!out.Open(m_dataBindingFile.GetString(), CXksIoFile::kXksIoWrite, file, 1, nullptr) ||
                !out.Write(m_dataBindingXml.data(), static_cast<unsigned>(m_dataBindingXml.size())))
                throw 1;
            out.Close();
        }
        const std::string name = m_name.ToUtf8();
        const unsigned frame = m_content ? static_cast<unsigned>(m_content->GetCurrentFrame()) : 0;
        const std::string bindingFile = m_dataBindingFile.ToUtf8();
        const bool bindings = !m_dataBindingXml.empty();
        const int version = m_doc ? m_doc->GetKsaVersionForSaveAs() : CKsaVersion::kCurrentVersion;
        bool result = true;
        if (version >= kFirstVersionWithTimeline2) {
            Check(writer->startDOMTimeline2(name.c_str(), frame, guides.c_str(),
                                            bindings ? bindingFile.c_str() : nullptr));
            if (m_content)
                result = m_content->WriteXKSLayers(writer, file, -1);
            Check(writer->endDOMTimeline2());
        } else {
            Check(writer->startDOMTimeline(name.c_str(), frame, guides.c_str()));
            if (m_content)
                result = m_content->WriteXKSLayers(writer, file, -1);
            if (bindings) {
                wadr::CWDPrivAttrs attributes;
                attributes.setValue("hrefDataBindingsFile", bindingFile.c_str());
                Check(writer->startPrototypeElement("sceneDataBindingXML", &attributes, nullptr, kPrivateNamespace));
                Check(writer->endPrototypeElement("sceneDataBindingXML", nullptr, kPrivateNamespace));
            }
            Check(writer->endDOMTimeline());
        }
        return result;
    } catch (...) {
        return false;
    }
}

namespace {

// Whether another symbol of the document has the library path `path`
// (without its ".xml").
bool PathStillUsed(CSketchDoc* doc, const CDocumentPage* self, const CString& path)
{
    for (CDocumentPage* page = doc ? doc->GetFirstSymbol() : nullptr; page; page = page->GetNextPage()) {
        if (page == self)
            continue;
        CString other;
        page->GetXksLibraryPath(other);
        if (other == path)
            return true;
    }
    return false;
}

} // namespace

bool CDocumentPage::WriteXKSSymbol(wadr::IXKSHandler* documentWriter, wadr::CXKSFile* file, int mode)
{
    const bool folderDocument = m_doc && m_doc->IsFolderFormat();
    ContentReference reference(this, !folderDocument && (m_refCount == 0 || !m_content));
    wadr::IXKSHandler* writer = nullptr;
    try {
        const int kind = FolderSymbolKind(m_pageType);
        if (kind < 0)
            throw 1;
        CString libraryPath;
        GetXksLibraryPath(libraryPath);
        CString newPath = libraryPath;
        if (!EndsWithXml(newPath))
            newPath += u".xml";
        // The file goes into the library folder and nowhere else.
        if (!IsSafeLibraryPath(newPath))
            throw 1;
        const std::string href = newPath.ToUtf8();
        CString itemName;
        GetLibraryPath(itemName);
        SketchUtilities::MakeValidFilename(itemName, true);
        const std::string itemNameText = itemName.ToUtf8();
        const CString storedPath = GetSavedXksLibraryPath();

        double left = 0, top = 0, right = 0, bottom = 0;
        if (m_scale9 && m_scale9Rect.xmin != rectEmptyValue) {
            left = m_scale9Rect.xmin / 20.0;
            top = m_scale9Rect.ymin / 20.0;
            right = m_scale9Rect.xmax / 20.0;
            bottom = m_scale9Rect.ymax / 20.0;
        }
        const std::string guides = GuidesText(m_content);
        const int version = m_doc ? m_doc->GetKsaVersionForSaveAs() : CKsaVersion::kCurrentVersion;

        wadr::CXKSDOMItem item;
        item.m_path = itemNameText.c_str();
        libxks::CXKSDOMItem libraryRecord;
        SetLibraryItemIdForXKSItem(libraryRecord);
        SetLinkageForXKSItem(libraryRecord);
        item.m_text1 = libraryRecord.itemID;
        const bool loadImmediately = m_pageType == 5 || Linkage().GetLinkageType() != 0;
        const auto modified = static_cast<unsigned>(m_modTime);
        if (version >= kFirstVersionWithTimeline2)
            Check(documentWriter->addInclude(href.c_str(), kind, loadImmediately, libraryRecord.itemID, modified));
        else
            Check(documentWriter->addInclude(href.c_str(), kind, loadImmediately, nullptr, 0));
        m_includeHref = newPath;

        const bool renamed = !storedPath.IsEmpty() && storedPath != newPath;
        bool missing = storedPath.IsEmpty();
        if (!missing) {
            wadr::IKSItem* found = nullptr;
            const std::string stored = storedPath.ToUtf8();
            if (!IsSafeLibraryPath(storedPath) || file->findFolderItem(stored.c_str(), found, wadr::kRootLibrary) ||
                !found)
                missing = true;
        }
        const bool mustWrite = !m_doc || !m_doc->IsSavingIncrementally() || theClipContext || renamed ||
                               m_doc->MustRebuildSymDependCache() || m_modified || missing;
        if (!mustWrite)
            return true;

        ContentReference loaded(this, m_refCount == 0 && (!m_content || m_delayLoad));
        const std::string target = std::string(wadrel::names::kLibraryRoot) + href;
        Check(file->createWriterXML(writer, true, target.c_str(), wadr::kCompressionDeflated));
        if (!writer)
            throw 1;
        const wadr::CXKFixedPointPoint point{m_xformPoint.x, m_xformPoint.y};
        const auto symbolKind = static_cast<wadr::CXKSymbolType>(kind);
        if (version >= kFirstVersionWithTimeline2)
            Check(writer->startDOMSymbolItem2(item, symbolKind, wadr::CKSReal(left), wadr::CKSReal(top),
                                              wadr::CKSReal(right), wadr::CKSReal(bottom), modified,
                                              m_hasXformPoint != 0, m_lastUniqueId, m_plyxComponent,
                                              m_spriteSubclass, point, nullptr));
        else
            Check(writer->startDOMSymbolItem(item, symbolKind, wadr::CKSReal(left), wadr::CKSReal(top),
                                             wadr::CKSReal(right), wadr::CKSReal(bottom), modified,
                                             m_hasXformPoint != 0, m_lastUniqueId, m_plyxComponent, m_spriteSubclass,
                                             point));
        if (CPersistentData* data = GetPersistentData(); data && !data->WriteXKS(writer))
            throw 1;
        Check(writer->startProperty(static_cast<wadr::CXKSPropertyType>(kPropertySymbolTimeline)));
        CString timelineName = m_name;
        SketchUtilities::MakeValidFilename(timelineName, true);
        const std::string timeline = timelineName.ToUtf8();
        Check(writer->startDOMTimeline(timeline.c_str(), m_content ? m_content->GetCurrentFrame() : 0,
                                       guides.c_str()));
        bool result = m_content ? m_content->WriteXKSLayers(writer, file, mode) : true;
        Check(writer->endDOMTimeline());
        Check(writer->endProperty(static_cast<wadr::CXKSPropertyType>(kPropertySymbolTimeline)));
        if (version >= kFirstVersionWithTimeline2)
            Check(writer->endDOMSymbolItem2());
        else
            Check(writer->endDOMSymbolItem());
        file->deleteXMLWriter(writer);
        writer = nullptr;

        if (!theClipContext) {
            CString oldWithout = storedPath;
            if (EndsWithXml(oldWithout))
                oldWithout = oldWithout.Left(oldWithout.GetLength() - 4);
            if (renamed && IsSafeLibraryPath(storedPath) && !PathStillUsed(m_doc, this, oldWithout)) {
                CXksIoFile old(CXksIoFile::kXksIoDocumentFile);
                old.Delete(storedPath.GetString(), file, 0);
            }
            SetSavedXksLibraryPath(newPath);
            if (m_doc && m_doc->IsFolderFormat() && m_doc->IsOwnFolderSave())
                m_modified = false;
        }
        return result;
    } catch (...) {
        if (writer)
            file->deleteXMLWriter(writer);
        return false;
    }
}

bool CDocumentPage::ReadXKS(const char* name, unsigned currentFrame, const char* guides, bool skipCollect)
{
    if (name)
        m_name = CString::FromUtf8(name);
    if (!m_content)
        SetContent(new CPicPage);
    if (!skipCollect) {
        m_previousCollectingPage = CPicPage::s_currentlySerializingPicPage;
        if (m_previousCollectingPage != m_content) {
            CPicPage::s_currentlySerializingPicPage = m_content;
            m_collecting = true;
        }
    }
    return m_content->ReadXKS(currentFrame, guides);
}

bool CDocumentPage::ReadXKS2()
{
    if (!m_content)
        return true;
    m_content->Resolve();
    m_content->ReadXKS2();
    if (!m_doc || m_doc->WantsImmediateUpdates())
        m_content->CalcUpdate(nullptr);
    else
        m_needsUpdate = true;
    if (m_collecting && CPicPage::s_currentlySerializingPicPage == m_content) {
        m_content->ResolvePicObjXns(false);
        CPicPage::s_currentlySerializingPicPage = m_previousCollectingPage;
    }
    m_collecting = false;
    m_modified = false;
    return true;
}

bool CDocumentPage::ReadXKSSymbol(const char* itemName, double left, double top, double right, double bottom,
    unsigned lastModified, bool transformationPointSet, unsigned lastUniqueId, bool plyxComponent,
    bool spriteSubclass, const SPOINT& transformationPoint)
{
    if (!m_content)
        SetContent(new CPicPage);
    if (left == 0 && top == 0 && right == 0 && bottom == 0) {
        m_scale9 = 0;
    } else {
        m_scale9 = 1;
        m_scale9Rect = SRECT{PixelsToTwips(left), PixelsToTwips(right), PixelsToTwips(top), PixelsToTwips(bottom)};
    }
    m_modTime = lastModified;
    m_hasXformPoint = transformationPointSet ? 1 : 0;
    m_xformPoint = transformationPoint;
    m_lastUniqueId = lastUniqueId;
    m_plyxComponent = plyxComponent;
    m_spriteSubclass = spriteSubclass;
    if (itemName) {
        CString path = CString::FromUtf8(itemName);
        if (!EndsWithXml(path))
            path += u".xml";
        // A path that would leave the library folder is not kept.
        SetSavedXksLibraryPathAsHref(path.ToUtf8().c_str());
    }
    m_modified = false;
    return true;
}

void CDocumentPage::SetToDelayLoadFromXKS(const char* href)
{
    m_delayLoad = href != nullptr;
    SetIncludeHrefUTF8(href);
    m_modified = false;
}

void CDocumentPage::SetIncludeHrefUTF8(const char* href)
{
    const CString path = CString::FromUtf8(href ? href : "");
    m_includeHref = IsSafeLibraryPath(path) ? path : CString();
}
