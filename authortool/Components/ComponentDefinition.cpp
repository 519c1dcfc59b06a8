/*
 * Holds what makes a library symbol a component and carries it between memory and two stored
 * forms, the binary archive and the document folder. The parameter list trails the definition XML:
 * storing new text sets a flag, and GetUserProps parses it again when next called, which both
 * writers do before they store the list. The icon bitmap is owned here and changes hands through
 * SetCustomIconBits, while the name of its folder file is kept apart from it. Folder storage is
 * split into item attributes and child elements, and loading needs the attributes first. The
 * script compiler and icon importer are installed from outside; until then linking a preview or
 * reading an icon fails.
 */
#include "Components/ComponentDefinition.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/KsaVersion.h"
#include "ObjectStore/LibraryDocument.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/SwfPage.h"
#include "Utility/ConfigurationFolders.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/standin/XKSUtilities.h"
#include "Utility/FileOperations.h"
#include "XKS/WadrelClient.h"
#include "XKS/XKSHandler.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "wadrel/QELTError.h"

namespace {

// The first numbers run from 0 to 8, the values the schema tests in Serialize compare with. A new
// stored field needs a row here and a matching branch in both halves of Serialize.
constexpr KsaSchemaVersion kPropertySymbolSchemas[] = {{0, 6}, {1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7},
                                                       {6, 8}, {7, 9}, {8, 11}};

IComponentCompiler* gComponentCompiler = nullptr;

} // namespace

// Null until installed; LoadCustomIconFromFile returns false as long as it is.
ComponentIconImporter CPropertySymbol::s_iconImporter = nullptr;

// The pointer is kept as given, so a compiler has to uninstall itself with null before it is
// destroyed, or CreateBriselLivePreview would call through a dangling pointer.
void SetComponentCompiler(IComponentCompiler* compiler)
{
    gComponentCompiler = compiler;
}

IComponentCompiler* GetComponentCompiler()
{
    return gComponentCompiler;
}

CPropertySymbol::CPropertySymbol(CLibraryItem* item) : m_libraryItem(item) {}

// The default member values are set before the assignment runs, so it finds no old bitmap to
// release and no icon file to queue for deletion.
CPropertySymbol::CPropertySymbol(const CPropertySymbol& other)
{
    *this = other;
}

CPropertySymbol& CPropertySymbol::operator=(const CPropertySymbol& other)
{
    if (this == &other)
        return *this;
    // Read before the movies are assigned below and handed back to all four by SetLibraryItem at
    // the end. Whatever the assignment does with a movie's pages, they finish as this definition's
    // own.
    CDocumentPage* const page = m_compiledClipMovie.GetDocumentPage();
    CSwfPage* const swfPage = m_compiledClipMovie.GetSwfPage();
    m_visibleAsComponent = other.m_visibleAsComponent;
    m_componentToolTip = other.m_componentToolTip;
    // The copy holds a bitmap of its own, drawn from the other's pixels. Its
    // file in a document folder is its own too: a definition with a file
    // keeps that name while it has an icon, one without gets a name when it
    // is next written, so that two definitions never share a pixel file.
    SetCustomIconBits(CopyIconBits(other.m_customIconBits));
    m_customIconPath = other.m_customIconPath;
    m_customIconID = other.m_customIconID;
    m_parametersLocked = other.m_parametersLocked;
    m_displayOption = other.m_displayOption;
    m_actionScriptClass = other.m_actionScriptClass;
    m_compiledClipMovie = other.m_compiledClipMovie;
    m_livePreviewMovie = other.m_livePreviewMovie;
    m_customUIMovie = other.m_customUIMovie;
    m_auxiliaryText = other.m_auxiliaryText;
    m_userProps = other.m_userProps;
    // Set on its own so that the flag follows the other definition however the list's assignment
    // treats it.
    m_userProps.m_listFlag = other.m_userProps.m_listFlag;
    m_xmlProps = other.m_xmlProps;
    m_xmlPropsChanged = other.m_xmlPropsChanged;
    m_tasks = other.m_tasks;
    m_editFrame = other.m_editFrame;
    m_minPlayerVersionName = other.m_minPlayerVersionName;
    m_minPlayerVersion = other.m_minPlayerVersion;
    m_minActionScriptVersion = other.m_minActionScriptVersion;
    m_linkedLivePreviewMovie = other.m_linkedLivePreviewMovie;
    m_persistLinkedLivePreview = other.m_persistLinkedLivePreview;
    m_deferredSwcPath = other.m_deferredSwcPath;
    m_deferredSwcDone = other.m_deferredSwcDone;
    // Has to stay after the last movie assignment, since it puts this definition's pages back into
    // the movies.
    SetLibraryItem(m_libraryItem, page, swfPage);
    return *this;
}

// Goes straight to ReleaseIconBits, because SetCustomIconBits(nullptr) would reach ForgetIconFile
// and queue the icon's file for deletion.
CPropertySymbol::~CPropertySymbol()
{
    // The document may be going too: its folder's files are left alone.
    ReleaseIconBits();
}

void CPropertySymbol::SetLibraryItem(CLibraryItem* item, CDocumentPage* page, CSwfPage* swfPage)
{
    m_libraryItem = item;
    for (CSmartClipMovie* movie : {&m_compiledClipMovie, &m_livePreviewMovie, &m_customUIMovie,
                                   &m_linkedLivePreviewMovie}) {
        movie->SetDocumentPage(page);
        movie->SetSwfPage(swfPage);
    }
}

// Without an item the answer is 0, which is below 3, so ReloadUserProps does not ask the class for
// its XML.
int CPropertySymbol::GetActionScriptVersion() const
{
    return m_libraryItem ? GetASVersion(m_libraryItem->GetDocModel()) : 0;
}

// Records the request and unpacks nothing. ProcessDeferredSwcLoadAS3 does nothing in this class,
// so the load itself is left to an override.
void CPropertySymbol::SetDeferredSwcLoadAS3(const CString& path)
{
    m_deferredSwcPath = path;
    m_deferredSwcDone = false;
}

// The page is found through the compiled clip movie, so SetLibraryItem must have set it. The
// address test tells a page's own definition from one that merely has movies on that page; the
// latter gets false and keeps its XML.
bool CPropertySymbol::ReloadClassPropertiesAS3()
{
    // Symbol pages hold their definition rather than being one.
    if (CDocumentPage* page = m_compiledClipMovie.GetDocumentPage(); page && &page->GetPropertySymbol() == this)
        return page->ReloadClassPropertiesAS3();
    return false;
}

// The list flag is put back after the parse because it is not part of the XML. The change mark is
// cleared whatever Set answers, so a text is parsed once per change and not at each call.
CUserProps& CPropertySymbol::GetUserProps()
{
    if (m_xmlPropsChanged) {
        const int32_t flag = m_userProps.m_listFlag;
        m_userProps.Set(m_xmlProps.ToUtf8(), false, true);
        m_userProps.m_listFlag = flag;
        m_xmlPropsChanged = false;
    }
    return m_userProps;
}

// Nothing is parsed here: two texts stored in a row cost one parse, of the second, when
// GetUserProps next runs.
void CPropertySymbol::SetXMLProps(const std::string& xml)
{
    m_xmlProps = CString::FromUtf8(xml);
    m_xmlPropsChanged = true;
}

// Text that is present and not forced is kept and merely marked, so the list is read from it
// again. Otherwise the text is emptied and the class asked; if there is no class, the script
// version is below 3 or the reload fails, the XML stays empty and the list remains as it was.
bool CPropertySymbol::ReloadUserProps(bool force)
{
    if (m_xmlProps.IsEmpty() || force) {
        m_xmlProps.Empty();
        if (m_actionScriptClass.IsEmpty() || GetActionScriptVersion() < 3 || !ReloadClassPropertiesAS3())
            return true;
    }
    if (!m_xmlProps.IsEmpty())
        m_xmlPropsChanged = true;
    return true;
}

// The result has no use taken yet; SetCustomIconBits takes it. A source without loaded pixels
// gives null, and operator= then removes the target's icon.
CMediaBits* CPropertySymbol::CopyIconBits(const CMediaBits* from)
{
    if (!from || !from->Loaded())
        return nullptr;
    auto* bits = new (std::nothrow) CMediaBits;
    if (!bits)
        return nullptr;
    bits->SetBits(&from->bitmap);
    // No use has been taken at this point, so a plain delete is enough.
    if (!bits->Loaded()) {
        delete bits;
        return nullptr;
    }
    // The pixels' frame as the other holds it (SetBits takes pixels).
    bits->bitmap.frame = from->bitmap.frame;
    bits->streamName = from->streamName;
    return bits;
}

// Gives back the use SetCustomIconBits took, then deletes the bitmap. The pointer is cleared, so a
// second call does nothing, and the file name is left alone so that a replacement icon can go on
// using it.
void CPropertySymbol::ReleaseIconBits()
{
    if (m_customIconBits) {
        m_customIconBits->Release();
        delete m_customIconBits;
        m_customIconBits = nullptr;
    }
}

// The document is reached through the library item. With no item or no document nothing is queued,
// but the name is forgotten all the same, and an icon set later gets a new name when it is
// written.
void CPropertySymbol::ForgetIconFile()
{
    if (m_iconAssetName.IsEmpty())
        return;
    // The folder's pixel file goes with the next save.
    if (CDocumentModel* doc = m_libraryItem ? m_libraryItem->GetDocModel() : nullptr)
        MediaDocument::DeleteXKSAssetsOnNextSave(doc, true, m_iconAssetName, CString(), nullptr);
    m_iconAssetName.Empty();
}

void CPropertySymbol::SetCustomIconBits(CMediaBits* bits)
{
    // Without this test, setting the bitmap already held would delete it in ReleaseIconBits and
    // then store the dead pointer.
    if (bits == m_customIconBits)
        return;
    ReleaseIconBits();
    m_customIconBits = bits;
    if (!bits) {
        // An icon removed takes its file in the document folder with it.
        ForgetIconFile();
        return;
    }
    bits->AddRef();
    // The item record needs a stream name; the icon has no stream of the
    // document's.
    if (bits->streamName.IsEmpty())
        bits->streamName = CString(u"Icon");
}

void CPropertySymbol::ResetIcon()
{
    SetCustomIconBits(nullptr);
    m_customIconPath.Empty();
    m_customIconID = 0;
}

// Passing null data makes LoadCustomIconFromFile read the file at the path itself.
bool CPropertySymbol::UpdateCustomIcon()
{
    if (m_customIconPath.IsEmpty() || !SketchUtilities::FileExists(m_customIconPath))
        return false;
    return LoadCustomIconFromFile(m_customIconPath, nullptr, 0);
}

bool CPropertySymbol::LoadCustomIconFromFile(const CString& path, const unsigned char* data, unsigned length)
{
    // An existing bitmap is reused, so pointers to it stay valid across a reload. One made here
    // remains even when the import fails; both writers test Loaded() as well as the pointer, so an
    // empty bitmap is stored as no icon.
    if (!m_customIconBits) {
        auto* bits = new (std::nothrow) CMediaBits;
        if (!bits)
            return false;
        SetCustomIconBits(bits);
    }
    if (!s_iconImporter)
        return false;
    // A file is read here, and only a small regular one: a document cannot
    // point the import at a device or a large file.
    std::vector<uint8_t> file;
    // When bytes are given the path is not looked at. When they are not, `data` points into
    // `file`, which lives until this method returns. The size limit of 1 MiB (1048576 bytes) keeps
    // the cast to unsigned from losing anything.
    if (!data) {
        if (!ReadComponentFile(path, kMaxCustomIconBytes, false, file) || file.empty())
            return false;
        data = file.data();
        length = static_cast<unsigned>(file.size());
    }
    try {
        // The path goes in empty because the bytes are always at hand by now. The importer may
        // throw; that counts as a failed read.
        return s_iconImporter(m_customIconBits, CString(), data, length);
    } catch (...) {
        return false;
    }
}

// The first source that fits wins: the embedded live preview, then its file, then the embedded
// compiled clip. A preview file that cannot be read falls through to the compiled clip, but an
// embedded preview of length 0 ends in false without trying the others.
bool CPropertySymbol::CreateBriselLivePreview(CSketchDoc* doc)
{
    // Declared outside the branches because `source` may point into it until the linking is done.
    std::vector<uint8_t> file;
    const unsigned char* source = nullptr;
    size_t length = 0;
    bool embedded = true;
    try {
        if (m_livePreviewMovie.IsSwfEmbedded()) {
            source = m_livePreviewMovie.GetSwfData();
            length = m_livePreviewMovie.GetSwfLength();
        } else if (const CString path = m_livePreviewMovie.GetFullPath();
                   !path.IsEmpty() && ReadComponentFile(path, kMaxComponentMovieBytes, true, file)) {
            source = file.data();
            length = file.size();
            embedded = false;
        } else if (m_compiledClipMovie.IsSwfEmbedded()) {
            source = m_compiledClipMovie.GetSwfData();
            length = m_compiledClipMovie.GetSwfLength();
        }
        if (!source || length == 0 || !gComponentCompiler)
            return false;
        // Linking goes into a local buffer, so a failure or an oversized result leaves the linked
        // movie as it was.
        std::vector<uint8_t> linked;
        if (!gComponentCompiler->LinkLivePreviewFromSwf(doc, source, length, linked) || linked.empty() ||
            linked.size() > kMaxComponentMovieBytes)
            return false;
        m_linkedLivePreviewMovie.SetSwfData(linked.data(), static_cast<unsigned>(linked.size()), true);
        m_linkedLivePreviewMovie.SetFileName(SketchUtilities::GetTemporaryFilename(CString(u"swf")));
        // A preview read from a file sets this to false, and Serialize then stores an empty movie
        // in place of the linked one.
        m_persistLinkedLivePreview = embedded;
        return true;
    } catch (...) {
        return false;
    }
}

// The tag is 19 characters long. Found at 100, it ends at 119: a text of 121 characters keeps its
// two trailing ones, while one of 122 is cut back to 119, line break included. Text without the
// tag is left alone.
void CleanupComponentPropertiesXML(CString& xml)
{
    static const CString kClosing(u"</componentPackage>");
    if (xml.IsEmpty())
        return;
    const int at = xml.Find(kClosing.GetString());
    if (at < 0)
        return;
    const int end = at + kClosing.GetLength();
    if (xml.GetLength() > end + 2)
        xml = xml.Left(end);
}

// The record has no field names or lengths to skip by, so the storing and loading halves must
// agree on order, width and schema tests. A field moved in one half alone would shift everything
// read after it.
void CPropertySymbol::Serialize(CArchive& ar)
{
    auto text = [&](int schema, CString& s) { CKsaVersion::SerializeCString(ar, schema, s, kPropertySymbolSchemas, 3); };
    if (ar.IsStoring()) {
        // Parses a pending definition XML first; otherwise the record would pair new XML with the
        // old parameter list.
        GetUserProps();
        const uint8_t schema = CKsaVersion::SchemaForStore(kPropertySymbolSchemas, ar);
        if (m_customIconID >= 36)
            m_customIconID = 0;
        ar << schema << m_visibleAsComponent;
        text(schema, m_componentToolTip);
        ar << m_customIconID << m_parametersLocked << m_displayOption;
        text(schema, m_actionScriptClass);
        m_compiledClipMovie.Serialize(ar);
        m_livePreviewMovie.Serialize(ar);
        m_customUIMovie.Serialize(ar);
        // One block here, while loading takes the same fields apart at schemas 1, 2, 4 and 5. The
        // order within the block is what both sides share.
        if (schema >= 5) {
            text(schema, m_auxiliaryText);
            m_userProps.Serialize(ar);
            text(schema, m_xmlProps);
            ar << static_cast<int32_t>(m_tasks.size());
            for (auto& [a, b] : m_tasks) {
                text(schema, a);
                text(schema, b);
            }
            // The icon bitmap: its item record, then its pixels.
            CMediaBits* const icon = m_customIconBits && m_customIconBits->Loaded() ? m_customIconBits : nullptr;
            // Written as 0 or 1 in either case, since loading reads this number before it knows
            // whether bitmap records follow.
            ar << int32_t{icon ? 1 : 0};
            if (icon) {
                icon->Serialize(ar);
                icon->SerializeContent(ar);
            }
        }
        if (schema >= 6)
            ar << int32_t{0};
        if (schema >= 7) {
            ar << m_editFrame;
            text(schema, m_minPlayerVersionName);
            ar << m_minPlayerVersion << m_minActionScriptVersion;
        }
        if (schema >= 8) {
            // Loading reads a movie here from schema 8 on, whatever the flag was, so an empty one
            // has to fill the place.
            if (m_persistLinkedLivePreview) {
                m_linkedLivePreviewMovie.Serialize(ar);
            } else {
                CSmartClipMovie empty;
                empty.Serialize(ar);
            }
        }
        return;
    }
    uint8_t schema = 0;
    ar >> schema >> m_visibleAsComponent;
    text(schema, m_componentToolTip);
    ar >> m_customIconID >> m_parametersLocked >> m_displayOption;
    text(schema, m_actionScriptClass);
    m_compiledClipMovie.Serialize(ar);
    m_livePreviewMovie.Serialize(ar);
    m_customUIMovie.Serialize(ar);
    CKsaVersion::CheckSchema(kPropertySymbolSchemas, schema);
    if (schema >= 1) {
        text(schema, m_auxiliaryText);
        m_userProps.Serialize(ar);
    }
    if (schema >= 2) {
        text(schema, m_xmlProps);
        CleanupComponentPropertiesXML(m_xmlProps);
        // The parameter list was read from the record just above, with its stored values. Left
        // marked as changed, the XML would be parsed over them at the next GetUserProps.
        m_xmlPropsChanged = false;
    }
    if (schema >= 4) {
        int32_t count = 0;
        ar >> count;
        // Emptied first so that loading into a definition already in use replaces its tasks.
        // ReadXKSChildElements appends instead.
        m_tasks.clear();
        for (int32_t i = 0; i < count; ++i) {
            CString a;
            CString b;
            text(schema, a);
            text(schema, b);
            m_tasks.emplace_back(a, b);
        }
    }
    if (schema >= 5) {
        int32_t icon = 0;
        ar >> icon;
        if (icon != 0) {
            // Held by a unique_ptr while its records are read, so an exception from the archive
            // still frees it. After release() SetCustomIconBits owns it.
            auto bits = std::make_unique<CMediaBits>();
            bits->Serialize(ar);
            bits->SerializeContent(ar);
            // The icon belongs to the definition, not to the document's
            // media: it never loads from or writes back to the document.
            bits->SetSketchDoc(nullptr);
            SetCustomIconBits(bits.release());
        }
    }
    if (schema >= 6) {
        int32_t reserved = 0;
        ar >> reserved;
    }
    if (schema >= 7) {
        ar >> m_editFrame;
        text(schema, m_minPlayerVersionName);
        ar >> m_minPlayerVersion >> m_minActionScriptVersion;
    }
    if (schema >= 8)
        m_linkedLivePreviewMovie.Serialize(ar);
    m_persistLinkedLivePreview = true;
}

// ----- Document folder -----------------------------------------------------

namespace {

// Room for the text and its closing zero: a single "é" is two bytes in UTF-8 and takes three. The
// memory comes from new[], so it must go back through delete[], as FreeXKSPropertyItem does.
char* NewUtf8(const CString& text)
{
    const std::string utf8 = text.ToUtf8();
    char* copy = new char[utf8.size() + 1];
    std::memcpy(copy, utf8.c_str(), utf8.size() + 1);
    return copy;
}

// Null stands for an absent text, which ReadXKSPropertyItem tests for and delete[] accepts.
char* NewUtf8OrNull(const CString& text)
{
    return text.IsEmpty() ? nullptr : NewUtf8(text);
}

} // namespace

// A file name of the document's binary folder as this program makes them:
// one name, no folders. Names read from a document that are anything else
// are not used, so that nothing outside the folder is read, written or
// deleted through them.
bool IsPlainBinName(const CString& name)
{
    // Dots are refused just as the whole names "." and "..": "a..b.dat" passes, while "../a.dat"
    // fails at the slash and "C:a.dat" at the colon.
    if (name.IsEmpty() || name == CString(u".") || name == CString(u".."))
        return false;
    for (int i = 0; i < name.GetLength(); ++i) {
        const char16_t c = name[i];
        if (c == u'/' || c == u'\\' || c == u':' || c < 0x20)
            return false;
    }
    return true;
}

// Being const, this does not parse a pending definition XML. The lists are compared as last read,
// and a newer text shows through m_xmlProps.
bool CPropertySymbol::operator==(const CPropertySymbol& o) const
{
    return m_visibleAsComponent == o.m_visibleAsComponent && m_componentToolTip == o.m_componentToolTip &&
           m_customIconID == o.m_customIconID && m_customIconPath == o.m_customIconPath &&
           m_parametersLocked == o.m_parametersLocked && m_displayOption == o.m_displayOption &&
           m_actionScriptClass == o.m_actionScriptClass && m_compiledClipMovie == o.m_compiledClipMovie &&
           m_livePreviewMovie == o.m_livePreviewMovie && m_customUIMovie == o.m_customUIMovie &&
           m_auxiliaryText == o.m_auxiliaryText && m_userProps.IsEqual(o.m_userProps, 0) &&
           m_userProps.m_listFlag == o.m_userProps.m_listFlag && m_xmlProps == o.m_xmlProps &&
           m_tasks == o.m_tasks && m_editFrame == o.m_editFrame && m_minPlayerVersionName == o.m_minPlayerVersionName &&
           m_minPlayerVersion == o.m_minPlayerVersion && m_minActionScriptVersion == o.m_minActionScriptVersion &&
           m_linkedLivePreviewMovie == o.m_linkedLivePreviewMovie &&
           m_persistLinkedLivePreview == o.m_persistLinkedLivePreview && m_iconAssetName == o.m_iconAssetName;
}

// The movie tests come last, so a definition with parameters, XML or the visible mark answers
// without starting a load. Just the low byte of the mark is tested; SetVisibleAsComponent stores 0
// or 1. A compiled clip alone does not count.
bool CPropertySymbol::IsSmart() const
{
    // The movie tests may run a pending package load, which is no change of
    // the definition as the user sees it.
    return m_userProps.GetCount() > 0 || !m_xmlProps.IsEmpty() || (m_visibleAsComponent & 0xFF) != 0 ||
           m_customUIMovie.SwfExists() || m_livePreviewMovie.SwfExists() || m_linkedLivePreviewMovie.SwfExists();
}

// The record owns the texts put into it here, so FreeXKSPropertyItem has to be called on it once
// it has been written.
void CPropertySymbol::WriteXKSPropertyItem(wadr::CXKItemPropsAtts& atts, wadr::CXKSFile* file)
{
    if (m_customIconID >= 36)
        m_customIconID = 0;
    atts.m_flag1 = m_visibleAsComponent != 0;
    atts.m_text1 = NewUtf8OrNull(m_componentToolTip);
    atts.m_value1 = m_customIconID;
    // Any other value leaves the record's field as the caller set it up.
    if (m_displayOption >= 0 && m_displayOption <= 2)
        atts.m_value2 = m_displayOption;
    atts.m_text2 = NewUtf8OrNull(m_actionScriptClass);
    // External path first, then the embedded file, movie by movie.
    auto movie = [file](CSmartClipMovie& m, const char*& embedded, const char*& external) {
        char* name = nullptr;
        if (m.WriteXKSExternalClip(name))
            external = name;
        name = nullptr;
        // The record takes the name over on success. After a failure nothing else refers to it, so
        // it is freed here; deleting null is harmless.
        if (m.WriteXKSInternalClip(file, name))
            embedded = name;
        else
            delete[] name;
    };
    // Each movie has a pair of texts, embedded name first and external path second. The pairs do
    // not follow the order of the calls, so ReadXKSPropertyItem must use the same numbers.
    movie(m_compiledClipMovie, atts.m_text3, atts.m_text4);
    movie(m_livePreviewMovie, atts.m_text5, atts.m_text6);
    movie(m_customUIMovie, atts.m_text9, atts.m_text10);
    atts.m_flag2 = m_persistLinkedLivePreview;
    movie(m_linkedLivePreviewMovie, atts.m_text7, atts.m_text8);
    atts.m_text11 = NewUtf8OrNull(m_auxiliaryText);
    atts.m_value3 = m_editFrame;
    atts.m_text12 = NewUtf8OrNull(m_minPlayerVersionName);
    atts.m_value4 = m_minPlayerVersion;
    atts.m_value5 = m_minActionScriptVersion;
    atts.m_flag3 = m_parametersLocked != 0;
    atts.m_flag4 = m_userProps.m_listFlag != 0;
}

// Meant for records filled by WriteXKSPropertyItem, whose texts come from new[]. Clearing each
// pointer makes a second call harmless. A text added to the writer must be added to this list too,
// or it leaks.
void CPropertySymbol::FreeXKSPropertyItem(wadr::CXKItemPropsAtts& atts)
{
    for (const char** text : {&atts.m_text1, &atts.m_text2, &atts.m_text3, &atts.m_text4, &atts.m_text5,
                              &atts.m_text6, &atts.m_text7, &atts.m_text8, &atts.m_text9, &atts.m_text10,
                              &atts.m_text11, &atts.m_text12}) {
        delete[] *text;
        *text = nullptr;
    }
}

// Values out of range are not taken: icon id 36 or -1 becomes 0, while a display option of 3
// leaves the present one. An absent class name empties the class, but an absent tool tip,
// auxiliary text or player name leaves the member as it was.
void CPropertySymbol::ReadXKSPropertyItem(const wadr::CXKItemPropsAtts& atts, wadr::CXKSFile* file)
{
    m_visibleAsComponent = atts.m_flag1 ? 1 : 0;
    if (atts.m_text1)
        m_componentToolTip = CString::FromUtf8(atts.m_text1);
    m_customIconID = atts.m_value1 >= 0 && atts.m_value1 < 36 ? atts.m_value1 : 0;
    if (atts.m_value2 >= 0 && atts.m_value2 <= 2)
        m_displayOption = atts.m_value2;
    m_actionScriptClass = atts.m_text2 ? CString::FromUtf8(atts.m_text2) : CString();
    auto movie = [file](CSmartClipMovie& m, const char* embedded, const char* external) {
        if (external)
            m.ReadXKSExternalClip(external);
        if (embedded)
            m.ReadXKSInternalClip(file, embedded);
    };
    movie(m_compiledClipMovie, atts.m_text3, atts.m_text4);
    movie(m_livePreviewMovie, atts.m_text5, atts.m_text6);
    movie(m_customUIMovie, atts.m_text9, atts.m_text10);
    m_persistLinkedLivePreview = true;
    movie(m_linkedLivePreviewMovie, atts.m_text7, atts.m_text8);
    if (atts.m_text11)
        m_auxiliaryText = CString::FromUtf8(atts.m_text11);
    m_editFrame = atts.m_value3;
    if (atts.m_text12)
        m_minPlayerVersionName = CString::FromUtf8(atts.m_text12);
    m_minPlayerVersion = atts.m_value4;
    m_minActionScriptVersion = atts.m_value5;
    m_parametersLocked = atts.m_flag3 ? 1 : 0;
    m_userProps.m_listFlag = atts.m_flag4 ? 1 : 0;
}

xqelt::QELTError* CPropertySymbol::WriteXKSChildElements(wadr::IXKSHandler* handler, wadr::CXKSFile* file)
{
    // Follows each writer call, so the record returned is that of the last call made, whether it
    // ended the writing or not.
    xqelt::QELTError* last = nullptr;
    // True when the answer ends the writing.
    auto call = [&last](xqelt::QELTError* result) {
        last = result;
        return xqelt::PrintWriterResult(result);
    };
    // The || chain stops at the first call that ends the writing, so no closing call is sent after
    // it.
    auto cdata = [&](int property, const std::string& text) {
        const auto type = static_cast<wadr::CXKSPropertyType>(property);
        const std::string normal = XKSUtilities::NormalizeCDATASection(text);
        return call(handler->startProperty(type)) || call(handler->appendCDATASection(normal.c_str(), -1)) ||
               call(handler->endProperty(type));
    };
    // Brings the list up to date with a pending XML, so that properties 27 and 49 describe the
    // same parameters.
    GetUserProps();
    if (const std::string parameters = m_userProps.Get(true); !parameters.empty() && cdata(27, parameters))
        return last;
    if (!m_tasks.empty()) {
        const auto type = static_cast<wadr::CXKSPropertyType>(38);
        if (call(handler->startProperty(type)))
            return last;
        for (const auto& [first, second] : m_tasks) {
            const std::string a = first.ToUtf8();
            const std::string b = second.ToUtf8();
            if (call(handler->addTask(a.c_str(), b.c_str())))
                return last;
        }
        if (call(handler->endProperty(type)))
            return last;
    }
    if (!m_xmlProps.IsEmpty() && cdata(49, m_xmlProps.ToUtf8()))
        return last;
    // The icon bitmap: its geometry and palette as elements, its pixel
    // memory (rows times row bytes) as a binary file of the document.
    SBitmap* const icon = m_customIconBits && m_customIconBits->Loaded() ? &m_customIconBits->bitmap : nullptr;
    // Stays 0 without a loaded icon. Together with the format test it keeps an icon without pixels
    // from being announced with a file that would have no content.
    const int64_t pixelBytes = icon ? icon->PixelBytes() : 0;
    if (icon && pixelBytes > 0 && SBitmapFormatIsValid(icon->format)) {
        // The name is made once and kept, so later saves write the same file again. ForgetIconFile
        // is what clears it.
        if (m_iconAssetName.IsEmpty())
            XKSUtilities::GetUniqueBinFilename(m_iconAssetName, CString(u"dat"));
        const std::string href = m_iconAssetName.ToUtf8();
        const auto iconType = static_cast<wadr::CXKSPropertyType>(48);
        if (call(handler->startProperty(iconType)) ||
            call(handler->startCustomIcon(static_cast<unsigned>(icon->rowBytes),
                                          static_cast<wadr::CXKColorDepth>(icon->format),
                                          static_cast<unsigned>(icon->width), static_cast<unsigned>(icon->height),
                                          icon->frame.xmin, icon->frame.xmax, icon->frame.ymin, icon->frame.ymax,
                                          icon->transparent, false, href.c_str())))
            return last;
        if (icon->IsIndexed() && icon->colorTable) {
            const auto paletteType = static_cast<wadr::CXKSPropertyType>(7);
            if (call(handler->startProperty(paletteType)))
                return last;
            // Limits the loop whatever the table claims: 300 entries write 256, and a negative
            // count writes an empty palette.
            const int32_t count = std::clamp(icon->colorTable->n, 0, 256);
            for (int32_t i = 0; i < count; ++i) {
                const SRGB c = icon->colorTable->colors[i];
                // Alpha goes from the byte range to 0 to 1: 255 gives 1.0 and 51 gives 0.2.
                if (call(handler->addColorItem(wadr::CKSColor(c.rgb.red, c.rgb.green, c.rgb.blue),
                                               wadr::CKSReal(c.rgb.alpha / 255.0))))
                    return last;
            }
            if (call(handler->endProperty(paletteType)))
                return last;
        }
        if (call(handler->endCustomIcon()) || call(handler->endProperty(iconType)))
            return last;
        // The pixel pointer is read between lock and unlock. The result is tested after the
        // unlock, so a failed write does not leave the bitmap locked.
        icon->LockBits();
        const bool written = XKSUtilities::WriteBinaryToXKSPackage(file, m_iconAssetName, static_cast<const void*>(icon->bits),
                                                                   static_cast<size_t>(pixelBytes));
        icon->UnlockBits();
        if (!written)
            return last;
    }
    return last;
}

bool CPropertySymbol::ReadXKSChildElements(wadr::CXKSFile*, const std::vector<std::pair<CString, CString>>& tasks,
                                           const std::string& parametersXML, const std::string& definitionXML,
                                           CMediaBits* iconBits, const CString& iconAssetName)
{
    // The reader hands the icon over; taking it takes its one use.
    if (iconBits)
        SetCustomIconBits(iconBits);
    // The folder keeps the list flag in the item's attributes, read before.
    const int32_t flag = m_userProps.m_listFlag;
    // The answer is held until the end: when the parameter XML cannot be read, the definition XML,
    // tasks and icon name are still taken over.
    const bool read = m_userProps.Set(parametersXML, true, false);
    m_userProps.m_listFlag = flag;
    // The XML is not marked as changed, so the list just read, with the values set for this
    // component, is not replaced by a parse of the definition.
    if (!definitionXML.empty())
        m_xmlProps = CString::FromUtf8(definitionXML);
    m_tasks.insert(m_tasks.end(), tasks.begin(), tasks.end());
    // A refused name leaves the present one. If that is empty, the next write of an icon makes a
    // new name.
    if (IsPlainBinName(iconAssetName))
        m_iconAssetName = iconAssetName;
    return read;
}

// Works on the document passed in, not the library item's, and keeps the names, unlike
// ForgetIconFile, so the same call with the other flag can address the same files.
void CPropertySymbol::DeleteXKSComponentAssetsOnNextSave(signed char flag, CDocumentModel* doc) const
{
    for (const CString* name : {&m_iconAssetName, &m_compiledClipMovie.GetBinName(), &m_livePreviewMovie.GetBinName(),
                                &m_customUIMovie.GetBinName(), &m_linkedLivePreviewMovie.GetBinName()}) {
        if (!name->IsEmpty())
            MediaDocument::DeleteXKSAssetsOnNextSave(doc, flag != 0, *name, CString(), nullptr);
    }
}

// Goes through the same five names as DeleteXKSComponentAssetsOnNextSave. A further binary file of
// the definition has to be added to both lists.
void CPropertySymbol::CanWriteModifiedItemToXKS(const char16_t* folder, std::vector<CString>* readOnlyFiles) const
{
    for (const CString* name : {&m_iconAssetName, &m_compiledClipMovie.GetBinName(), &m_livePreviewMovie.GetBinName(),
                                &m_customUIMovie.GetBinName(), &m_linkedLivePreviewMovie.GetBinName()}) {
        if (!name->IsEmpty())
            check_for_read_only_file_in_exploded_XKS_package(folder, kXksSubFolderBin, name->GetString(),
                                                             readOnlyFiles);
    }
}
