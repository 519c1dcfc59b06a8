// Scenes and symbols in the document folder.
#include <cmath>
#include <string>

#include "Library/LibraryItem.h"
#include "Library/LibraryXKS.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/DocumentPageHold.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/LibraryDocument.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/FolderBindingProcs.h"
#include "ObjectStore/standin/XKSUtilities.h"
#include "Library/LibraryItemSourceInfo.h"
#include "Utility/PathUtilities.h"
#include "XKS/WadrelClient.h"
#include "XKS/XKSHandler.h"
#include "XKS/XKSIOFile.h"
#include "wadrel/QELTError.h"
#include "wadrel/WadrelNames.h"

namespace {

// Writes scenes and symbols into a folder document and reads them back. The writers pass results
// through Check, which throws on an error, and a catch in each turns that into false. A symbol
// adds an include line to the document and, when needed, a file of its own in the library folder.
// Reading has two phases: ReadXKS fills the page and starts collecting for its content, then
// ReadXKS2 resolves the content and ends the collecting. SetToDelayLoadFromXKS only marks a
// symbol, which LoadFromXKS reads later. Both writers refuse a page whose content is marked as
// damaged.
constexpr int kPropertySymbolTimeline = 41;
constexpr int kPropertyComponentBindings = 8;
// The namespace of the elements private to this application.
constexpr const char* kPrivateNamespace = "urn:kestopro:xks:private";
// From 115 on the second forms of the timeline and item elements are used; version 114 still gets
// the first ones.
constexpr int kFirstVersionWithTimeline2 = 115;

// Throws the record itself, as a pointer, when PrintWriterResult returns true. The catch-all
// blocks of the writers end the exception without looking at the record.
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
    // Line feeds are removed so that the guides reach the writer as a single line.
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
        // WriteXKSSymbol gives up on this value before it has added the symbol to the document.
        return -1;
    }
}

// Case does not matter, so "Ball.XML" is not given a second suffix. A name of fewer than four
// characters does not match.
bool EndsWithXml(const CString& path)
{
    const int n = path.GetLength();
    return n >= 4 && path.Mid(n - 4).CompareNoCase(CString(u".xml")) == 0;
}

} // namespace

// Writes the page as a scene's timeline. No exception leaves the method: a failed Check, a failed
// bindings file and a failure reported by the layers all come back as false.
bool CDocumentPage::WriteXKS(wadr::IXKSHandler* writer, wadr::CXKSFile* file)
{
    CDocumentPageHold reference((m_refCount == 0 || !m_content) ? this : nullptr);
    if (m_contentDamaged) {
        // An empty timeline must not replace the scene that could not be read.
        ReportDamagedContentSave();
        return false;
    }
    try {
        const std::string guides = GuidesText(m_content);
        if (!m_dataBindingXml.empty()) {
            // The file name stays with the page, so a unique one is asked for once and later saves
            // write to the same name.
            if (m_dataBindingFile.IsEmpty())
                XKSUtilities::GetUniqueBinFilename(m_dataBindingFile, CString(u"xml"));
            if (!XKSUtilities::WriteBinaryToXKSPackage(file, m_dataBindingFile, m_dataBindingXml.data(),
                                                       m_dataBindingXml.size()))
                throw 1;
        }
        const std::string name = m_name.ToUtf8();
        const unsigned frame = m_content ? static_cast<unsigned>(m_content->GetCurrentFrame()) : 0;
        const std::string bindingFile = m_dataBindingFile.ToUtf8();
        const bool bindings = !m_dataBindingXml.empty();
        // m_doc guards the use of m_model here; a page without a document is written in the form
        // of the current version.
        const int version = m_doc ? m_model->GetKsaVersionForSaveAs() : CKsaVersion::kCurrentVersion;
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
            // The first form of the timeline call has no argument for the bindings file, so its
            // name goes into a private element inside the timeline, and that has to happen before
            // the timeline is closed.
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
bool PathStillUsed(CDocumentModel* doc, const CDocumentPage* self, const CString& path)
{
    // Without a document the loop does not run and the path counts as unused.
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

// Frees the texts of the property attributes when the block ends, also when a Check throws in
// between. The object has to outlive the call that writes the start element from those attributes.
struct PropertyItemTexts
{
    wadr::CXFItemPropsAtts atts;
    ~PropertyItemTexts() { CPropertySymbol::FreeXKSPropertyItem(atts); }
};

// The symbol whose timeline is being written, for the document's
// dependency cache; not during a paste.
class CurrentSymbolScope
{
public:
    // Whether the scope acts is decided once, here. The destructor tests the stored pointer, so a
    // scope that set nothing also clears nothing.
    CurrentSymbolScope(CDocumentModel* doc, CLibraryItem* item) : m_doc(theClipContext ? nullptr : doc)
    {
        if (m_doc)
            m_doc->SetCurrentDocPageForSymDependCache(item);
    }
    ~CurrentSymbolScope()
    {
        // Sets null and not the symbol that was current before, so one such scope must not be
        // opened inside another.
        if (m_doc)
            m_doc->SetCurrentDocPageForSymDependCache(nullptr);
    }
    CurrentSymbolScope(const CurrentSymbolScope&) = delete;
    CurrentSymbolScope& operator=(const CurrentSymbolScope&) = delete;

private:
    CDocumentModel* m_doc;
};

CString DocumentPath(CDocumentModel* doc)
{
    return GetLibraryDocumentPath(doc);
}

// The folder part of a library file path, up to its last "/"; empty for a
// file at the top.
CString FolderOf(const CString& path)
{
    const int slash = path.ReverseFind(u'/');
    // "Art/Balls/Red.xml" gives "Art/Balls". A slash at the very start counts as no folder.
    return slash > 0 ? path.Left(slash) : CString();
}

} // namespace

// Adds the symbol to the document's includes and writes its own file if mustWrite says so. The
// kind and the path are checked before anything is written. The saved path and the modified mark
// change only after the file's writer is closed, so an exception during the writing leaves both as
// they were and the symbol is still due at the next save.
bool CDocumentPage::WriteXKSSymbol(wadr::IXKSHandler* documentWriter, wadr::CXKSFile* file, int mode)
{
    const bool folderDocument = m_doc && m_model->IsFolderFormat();
    CDocumentPageHold reference((!folderDocument && (m_refCount == 0 || !m_content)) ? this : nullptr);
    wadr::IXKSHandler* writer = nullptr;
    // A symbol whose file could not be read holds what the failed read left
    // (its kind and time among it): even the document's line for it would
    // describe it wrongly, whether or not its own file is written again.
    if (m_contentDamaged) {
        ReportDamagedContentSave();
        return false;
    }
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
        // The four sides stay 0 for a symbol without a grid, also when xmin holds the empty
        // marker, and ReadXKSItemAttributes takes four zeros as no grid. Where there is content,
        // it can replace the page's own rectangle.
        if (m_scale9) {
            SRECT grid = m_scale9Rect;
            if (m_content)
                m_content->GetScale9Rect(grid);
            if (grid.xmin != rectEmptyValue) {
                // The sides are kept in twentieths of a pixel and written in pixels, so 250 goes
                // out as 12.5.
                left = grid.xmin / 20.0;
                top = grid.ymin / 20.0;
                right = grid.xmax / 20.0;
                bottom = grid.ymax / 20.0;
            }
        }
        const std::string guides = GuidesText(m_content);
        const int version = m_doc ? m_model->GetKsaVersionForSaveAs() : CKsaVersion::kCurrentVersion;
        const auto modified = static_cast<unsigned>(m_modTime);

        wadr::CXKSDOMItem item;
        libxks::ItemTexts itemTexts{item};
        CLibraryItemSourceInfo* source = Linkage().GetSourceInfo();
        if (source)
            source->WriteXKS(item, DocumentPath(m_model), this);
        SetLinkageForXKSItem(item);
        SetLibraryItemIdForXKSItem(item);
        item.m_value1 = static_cast<int32_t>(modified);
        item.m_path = itemNameText.c_str();

        const bool loadImmediately =
            m_pageType == 5 || Linkage().GetLinkageType() != 0 || (source && source->GetAutoUpdate() != 0);
        if (version >= kFirstVersionWithTimeline2)
            Check(documentWriter->addInclude(href.c_str(), kind, loadImmediately, item.m_text1, modified));
        else
            Check(documentWriter->addInclude(href.c_str(), kind, loadImmediately, nullptr, 0));
        // Kept even when the file itself is not written again, because SetParentID prefers this
        // path to the saved one.
        m_includeHref = newPath;

        // A symbol without a stored path counts as missing and not as renamed, so no old file is
        // looked for.
        const bool renamed = !storedPath.IsEmpty() && storedPath != newPath;
        bool missing = storedPath.IsEmpty();
        if (!missing) {
            wadr::IKSItem* found = nullptr;
            const std::string stored = storedPath.ToUtf8();
            // An unsafe stored path, a nonzero result and an item that is not found all count as a
            // missing file, which makes the symbol be written again.
            if (!IsSafeLibraryPath(storedPath) || file->findFolderItem(stored.c_str(), found, wadr::kRootLibrary) ||
                !found)
                missing = true;
        }
        // False without a document or while a clip context is set, which keeps such writes away
        // from the document's list of files to delete.
        const bool ownSave = !theClipContext && m_doc && m_model->IsOwnFolderSave();
        // The file is left alone only in an incremental save without a clip context, when path and
        // page are unchanged, the cache needs no rebuilding and the stored file is there. A rename
        // from "Ball.xml" to "Art/Ball.xml" is enough on its own for a full write.
        const bool mustWrite = !m_doc || !m_model->IsSavingIncrementally() || theClipContext || renamed ||
                               m_model->MustRebuildSymDependCache() || m_modified || missing;
        bool result = true;
        if (mustWrite) {
            // The damage mark was tested at the start but is tested again once this hold is in
            // place, before the writer for the symbol's file is created.
            CDocumentPageHold loaded((m_refCount == 0 && (!m_content || m_delayLoad)) ? this : nullptr);
            if (m_contentDamaged) {
                ReportDamagedContentSave();
                return false;
            }
            const std::string target = std::string(wadrel::names::kLibraryRoot) + href;
            Check(file->createWriterXML(writer, true, target.c_str(), wadr::kCompressionDeflated));
            if (!writer)
                throw 1;
            const wadr::CXKFixedPointPoint point{m_xformPoint.x, m_xformPoint.y};
            const auto symbolKind = static_cast<wadr::CXKSymbolType>(kind);
            // A movie clip is a component when it is smart or has some minimum version set; a
            // custom icon makes any kind one. The start, child and end elements all follow this
            // one flag, which keeps them paired.
            const bool component =
                (m_pageType == kMovieClip &&
                 (m_propertySymbol.IsSmart() || !m_propertySymbol.m_minPlayerVersionName.IsEmpty() ||
                  m_propertySymbol.m_minPlayerVersion != 0 || m_propertySymbol.m_minActionScriptVersion != 0)) ||
                m_propertySymbol.HasCustomIcon();
            std::string sourceId;
            if (source && !source->GetFilePath().IsEmpty())
                sourceId = source->GetID().ToString(true).ToUtf8();
            // Points into sourceId, so that string has to live until the start element is written.
            // Without a source file the writer gets null, not an empty text.
            const char* sourceIdText = sourceId.empty() ? nullptr : sourceId.c_str();
            const wadr::CKSReal l(left), t(top), r(right), b(bottom);
            PropertyItemTexts props;
            if (component) {
                m_propertySymbol.WriteXKSPropertyItem(props.atts, file);
                if (version >= kFirstVersionWithTimeline2)
                    Check(writer->startDOMComponentItem2(item, props.atts, symbolKind, l, t, r, b, modified,
                                                         m_hasXformPoint != 0, m_lastUniqueId, m_plyxComponent,
                                                         m_spriteSubclass, point, sourceIdText));
                else
                    Check(writer->startDOMComponentItem(item, props.atts, symbolKind, l, t, r, b, modified,
                                                        m_hasXformPoint != 0, m_lastUniqueId, m_plyxComponent,
                                                        m_spriteSubclass, point));
            } else if (version >= kFirstVersionWithTimeline2) {
                Check(writer->startDOMSymbolItem2(item, symbolKind, l, t, r, b, modified, m_hasXformPoint != 0,
                                                  m_lastUniqueId, m_plyxComponent, m_spriteSubclass, point,
                                                  sourceIdText));
            } else {
                Check(writer->startDOMSymbolItem(item, symbolKind, l, t, r, b, modified, m_hasXformPoint != 0,
                                                 m_lastUniqueId, m_plyxComponent, m_spriteSubclass, point));
            }
            if (CPersistentData* data = GetPersistentData(); data && !data->WriteXKS(writer))
                throw 1;
            Check(writer->startProperty(static_cast<wadr::CXKSPropertyType>(kPropertySymbolTimeline)));
            CString timelineName = m_name;
            SketchUtilities::MakeValidFilename(timelineName, true);
            const std::string timeline = timelineName.ToUtf8();
            // The symbol's timeline uses the first form at every version; the version only selects
            // the item element around it.
            Check(writer->startDOMTimeline(timeline.c_str(), m_content ? m_content->GetCurrentFrame() : 0,
                                           guides.c_str()));
            {
                // The scope covers the layers alone, so the cache's current symbol is cleared
                // before the timeline is closed, also when the layers throw.
                CurrentSymbolScope current(m_model, this);
                result = m_content ? m_content->WriteXKSLayers(writer, file, mode) : true;
            }
            Check(writer->endDOMTimeline());
            Check(writer->endProperty(static_cast<wadr::CXKSPropertyType>(kPropertySymbolTimeline)));
            if (component) {
                if (!m_dataBindingXml.empty()) {
                    const auto bindings = static_cast<wadr::CXKSPropertyType>(kPropertyComponentBindings);
                    // A component's bindings stand inside the symbol's own file, as a CDATA
                    // section, whereas WriteXKS puts those of a scene into a separate file.
                    const std::string cdata = XKSUtilities::NormalizeCDATASection(m_dataBindingXml);
                    Check(writer->startProperty(bindings));
                    Check(writer->appendCDATASection(cdata.c_str(), -1));
                    Check(writer->endProperty(bindings));
                }
                // Only a record of error severity stops the writing. Lesser ones pass, and unlike
                // those given to Check they are not printed here.
                if (xqelt::QELTError* error = m_propertySymbol.WriteXKSChildElements(writer, file);
                    error && error->m_severity == xqelt::kQELTSeverityError)
                    throw error;
                if (version >= kFirstVersionWithTimeline2)
                    Check(writer->endDOMComponentItem2());
                else
                    Check(writer->endDOMComponentItem());
            } else if (version >= kFirstVersionWithTimeline2) {
                Check(writer->endDOMSymbolItem2());
            } else {
                Check(writer->endDOMSymbolItem());
            }
            file->deleteXMLWriter(writer);
            // An exception before this point reaches the catch with the writer still set, and it
            // is deleted there. Null keeps a later exception from deleting it a second time.
            writer = nullptr;

            if (!theClipContext) {
                CString oldWithout = storedPath;
                if (EndsWithXml(oldWithout))
                    oldWithout = oldWithout.Left(oldWithout.GetLength() - 4);
                // The old file goes only after a rename and only if no other symbol has its path
                // now. If A is renamed to B and C takes the name A, the file at A belongs to C and
                // stays.
                if (renamed && IsSafeLibraryPath(storedPath) && !PathStillUsed(m_model, this, oldWithout)) {
                    CXksIoFile old(CXksIoFile::kXksIoDocumentFile);
                    old.Delete(storedPath.GetString(), file, 0);
                }
                SetSavedXksLibraryPath(newPath);
                // Other saves leave the modified mark as it is, so a changed symbol is still
                // written by the next incremental save of the document's own folder.
                if (m_doc && m_model->IsFolderFormat() && m_model->IsOwnFolderSave())
                    m_modified = false;
            }
        }
        // A file this save keeps or writes is not deleted at its end.
        if (ownSave) {
            // With false the path comes off the list of files to delete, where SetParentID puts it
            // with true. This runs even if the symbol's file was not written again.
            MediaDocument::DeleteXKSAssetsOnNextSave(m_model, false, CString(), newPath, this);
            const CString folder = FolderOf(newPath);
            if (!folder.IsEmpty())
                DeleteXKSFolderOnNextSave(m_model, false, folder);
        }
        return result;
    } catch (...) {
        if (writer)
            file->deleteXMLWriter(writer);
        return false;
    }
}

// The first phase of reading. A null name leaves the page's name as it was, and content is created
// if there is none. ReadXKS2 has to follow, as it ends the collecting begun here and brings the
// content up to date.
bool CDocumentPage::ReadXKS(CDocumentModel* readerDocument, const char* name, unsigned currentFrame, const char* guides,
                            bool skipCollect)
{
    if (name) {
        m_name = CString::FromUtf8(name);
        decrypt_encoded_filename(m_name);
    }
    if (!m_content)
        SetContent(new CPicPage);
    if (!skipCollect) {
        // The page being collected for is a global, so the earlier one is noted for ReadXKS2 to
        // put back, which lets the reading of one page sit inside that of another. If this content
        // is already the current one, there is nothing to put back.
        m_previousCollectingPage = CPicPage::s_currentlySerializingPicPage;
        if (m_previousCollectingPage != m_content) {
            CPicPage::s_currentlySerializingPicPage = m_content;
            m_collecting = true;
        }
    }
    if (!m_content->ReadXKS(currentFrame, guides))
        return false;
    if (readerDocument && readerDocument != m_model)
        SetSketchDoc(readerDocument);
    return true;
}

// The second phase of reading. The content is resolved before its own second phase and its update.
// A page without content has nothing to finish and counts as read.
bool CDocumentPage::ReadXKS2()
{
    if (!m_content)
        return true;
    m_content->Resolve();
    m_content->ReadXKS2();
    if (!m_doc || m_model->WantsImmediateUpdates())
        m_content->CalcUpdate(nullptr);
    else
        m_needsUpdate = true;
    // The earlier page is put back only while this content is still the current one, so a value
    // set by another read is not overwritten. ResolvePicObjXns runs before the global changes.
    if (m_collecting && CPicPage::s_currentlySerializingPicPage == m_content) {
        m_content->ResolvePicObjXns(false);
        CPicPage::s_currentlySerializingPicPage = m_previousCollectingPage;
    }
    m_collecting = false;
    m_modified = false;
    return true;
}

// The common part of reading symbols and components. Content is created first because the grid is
// set on it.
void CDocumentPage::ReadXKSItemAttributes(const wadr::CXKSDOMItem& item, const wadr::CKSReal& left,
    const wadr::CKSReal& top, const wadr::CKSReal& right, const wadr::CKSReal& bottom, unsigned lastModified,
    bool transformationPointSet, unsigned lastUniqueId, bool plyxComponent, bool spriteSubclass,
    const wadr::CXKFixedPointPoint& transformationPoint, bool component)
{
    if (!m_content)
        SetContent(new CPicPage);
    const double l = left.toDouble(), t = top.toDouble(), r = right.toDouble(), b = bottom.toDouble();
    // One side other than zero is enough to switch the grid on.
    if (l == 0 && t == 0 && r == 0 && b == 0) {
        m_scale9 = 0;
    } else {
        m_scale9 = 1;
        // The initialiser takes left, right, top, bottom, while the parameters come as left, top,
        // right, bottom.
        const SRECT grid{XKSUtilities::PixelToTwipsRounded(l), XKSUtilities::PixelToTwipsRounded(r),
                         XKSUtilities::PixelToTwipsRounded(t), XKSUtilities::PixelToTwipsRounded(b)};
        m_content->SetScale9Rect(grid);
        // A component has its grid in the content only, and the page's own rectangle stays as it
        // was.
        if (!component)
            m_scale9Rect = grid;
    }
    m_modTime = lastModified;
    m_hasXformPoint = transformationPointSet ? 1 : 0;
    m_xformPoint = SPOINT{transformationPoint.m_x, transformationPoint.m_y};
    m_lastUniqueId = lastUniqueId;
    m_plyxComponent = plyxComponent;
    m_spriteSubclass = spriteSubclass;
    if (CLibraryItemSourceInfo* source = Linkage().GetSourceInfo())
        source->ReadXKS(item);
    GetLinkageForXKSItem(item);
    GetLibraryItemIdForXKSItem(item);
    if (item.m_path) {
        CString path = CString::FromUtf8(item.m_path);
        // The suffix is added so that the saved path can be compared with the one WriteXKSSymbol
        // forms; without it the symbol would look renamed.
        if (!EndsWithXml(path))
            path += u".xml";
        // A path that would leave the library folder is not kept.
        SetSavedXksLibraryPathAsHref(path.ToUtf8().c_str());
    }
}

bool CDocumentPage::ReadXKSSymbol(const wadr::CXKSDOMItem& item, const wadr::CKSReal& left,
    const wadr::CKSReal& top, const wadr::CKSReal& right, const wadr::CKSReal& bottom, unsigned lastModified,
    bool transformationPointSet, unsigned lastUniqueId, bool plyxComponent, bool spriteSubclass,
    const wadr::CXKFixedPointPoint& transformationPoint)
{
    ReadXKSItemAttributes(item, left, top, right, bottom, lastModified, transformationPointSet, lastUniqueId,
                          plyxComponent, spriteSubclass, transformationPoint, false);
    // The page now holds what the file says, so it does not count as modified.
    m_modified = false;
    return true;
}

// The common attributes are read first, then those of the property symbol. The modified mark is
// left to ReadXKS2, which clears it at the end of the timeline's reading.
bool CDocumentPage::ReadXKSComponent(wadr::CXKSFile* file, const wadr::CXKSDOMItem& item,
    const wadr::CXKItemPropsAtts& atts, wadr::CXKSymbolType, const wadr::CKSReal& left, const wadr::CKSReal& top,
    const wadr::CKSReal& right, const wadr::CKSReal& bottom, unsigned lastModified, bool transformationPointSet,
    unsigned lastUniqueId, bool plyxComponent, bool spriteSubclass,
    const wadr::CXKFixedPointPoint& transformationPoint)
{
    ReadXKSItemAttributes(item, left, top, right, bottom, lastModified, transformationPointSet, lastUniqueId,
                          plyxComponent, spriteSubclass, transformationPoint, true);
    m_propertySymbol.ReadXKSPropertyItem(atts, file);
    return true;
}

void CDocumentPage::CanWriteModifiedItemToXKS(const unsigned short* documentFolder,
                                              std::vector<CString>* readOnlyFiles)
{
    const CString storedPath = GetSavedXksLibraryPath();
    CString newPath;
    GetXksLibraryPath(newPath);
    if (!EndsWithXml(newPath))
        newPath += u".xml";
    const bool incremental = m_doc && m_model->IsSavingIncrementally();
    // Follows the mustWrite test of WriteXKSSymbol, so a symbol that an incremental save would
    // leave alone is not checked; a change to one test concerns the other. An empty stored path
    // counts as unchanged here, as it names no file to look at.
    if (incremental && (storedPath.IsEmpty() || storedPath == newPath) && !m_model->MustRebuildSymDependCache() &&
        !m_modified)
        return;
    const auto* folder = reinterpret_cast<const char16_t*>(documentFolder);
    // Only files inside the library folder are looked at.
    if (IsSafeLibraryPath(storedPath))
        check_for_read_only_file_in_exploded_XKS_package(folder, kXksSubFolderLibrary, storedPath.GetString(),
                                                         readOnlyFiles);
    // Asked even when the symbol's own path was not looked at, since the property symbol checks
    // its files separately.
    m_propertySymbol.CanWriteModifiedItemToXKS(folder, readOnlyFiles);
}

// Keeps the pending deletions in step with the trash. Both states are worked out before the parent
// changes, because the old parent is lost afterwards. A move from the trash to the trash queues
// nothing.
void CDocumentPage::SetParentID(const TLibraryItemID& parent)
{
    const bool wasTrashed = GetParentID() == kTrashFolderID;
    const bool toTrash = parent == kTrashFolderID;
    // The symbol's file (and a component's binary files) go at the next
    // save while it lies in the trash.
    auto queue = [this](bool add) {
        // The include path is set again at each save, so it comes first; the saved path serves
        // only when that is empty.
        const CString path = m_includeHref.IsEmpty() ? GetSavedXksLibraryPath() : m_includeHref;
        MediaDocument::DeleteXKSAssetsOnNextSave(m_model, add, CString(), path, this);
        if (m_pageType == kMovieClip && m_propertySymbol.IsSmart())
            m_propertySymbol.DeleteXKSComponentAssetsOnNextSave(add ? 1 : 0, m_model);
    };
    if (m_doc) {
        if (!wasTrashed && toTrash) {
            queue(true);
            m_model->DeleteSymbolFromSymDependCache(this);
        } else {
            m_model->DirtySymbolReferencesFromSymDependCache(this);
        }
    }
    CLibraryItem::SetParentID(parent);
    if (m_doc && wasTrashed && !toTrash)
        queue(false);
}

// Only notes where the symbol's file lies. A null href takes the mark away and empties the include
// path.
void CDocumentPage::SetToDelayLoadFromXKS(const char* href)
{
    m_delayLoad = href != nullptr;
    SetIncludeHrefUTF8(href);
    m_modified = false;
}

// Returns null when the symbol was read, otherwise the record that stopped it. A null `read`
// stands for the installed procedure. The records for a missing file and a missing reader are
// static, so the caller must not free them, and the next such call resets them.
xqelt::QELTError* CDocumentPage::LoadFromXKS(CDocumentModel* doc, wadr::CXKSFile* file,
                                             folderbinding::ReadSymbolFileProc read)
{
    const std::string href = m_includeHref.ToUtf8();
    if (!file) {
        static xqelt::QELTError noFile;
        noFile.reset();
        noFile.m_severity = 3;
        g_xksParsingError = true;
        return &noFile;
    }
    if (!read)
        read = folderbinding::GetProcs().readSymbolFile;
    // Unlike a missing file, this does not set g_xksParsingError, as no reading was tried.
    if (!read) {
        // No reader: the symbol stays left for later, as it was.
        static xqelt::QELTError noReader;
        noReader.reset();
        noReader.m_severity = 3;
        return &noReader;
    }
    // The read takes the page's own layer over, so the mark goes first; it
    // comes back when the read fails. A file being read further up is not
    // read again.
    m_delayLoad = false;
    const std::string path = std::string(wadrel::names::kLibraryRoot) + href;
    xqelt::QELTError* result = read(doc, file, m_includeHref);
    // Any record stops the read where it stands, a warning too: the symbol
    // is not read then, and keeps what the reader said of it.
    if (result) {
        g_xksParsingError = true;
        m_delayLoad = true;
        // The report names the file; a record that says nothing (the
        // reader stopped at an element it could not take) says where.
        const std::string message = result->m_message ? result->m_message : "";
        // An empty message becomes the path with a note that the reading stopped. A message that
        // already starts with the path is kept, so the path does not appear twice, and any other
        // gets it in front.
        const std::string said = message.empty()               ? path + ": the reading stopped before its end"
                                 : message.rfind(path, 0) == 0 ? message
                                                               : path + ": " + message;
        // A record without a message does not replace a reason noted earlier; one with a message
        // does.
        if (!message.empty() || m_damageReason.IsEmpty())
            m_damageReason = CString::FromUtf8(said);
        // The message is changed on a copy because it points into `said`, which ends with this
        // block. The record given back to the caller keeps the reader's own message.
        xqelt::QELTError named = *result;
        named.m_message = said.c_str();
        xqelt::PrintWriterResult(&named);
    }
    return result;
}

// A path that IsSafeLibraryPath refuses is stored as empty and not reported, and SetParentID then
// falls back on the saved path.
void CDocumentPage::SetIncludeHrefUTF8(const char* href)
{
    const CString path = CString::FromUtf8(href ? href : "");
    m_includeHref = IsSafeLibraryPath(path) ? path : CString();
}
