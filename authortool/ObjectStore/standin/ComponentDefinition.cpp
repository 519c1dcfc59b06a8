/*
 * Keeps a symbol's component definition, with its movies, in two stored forms: a versioned binary
 * record and a document folder. The binary record is positional, so both branches of each
 * Serialize must agree field by field. In the folder the definition is split: WriteXKSPropertyItem
 * fills the item's attributes and stores movie bytes as separate files, and WriteXKSChildElements
 * writes parameters, tasks and definition XML. Reading back takes the attributes before the child
 * elements, because the parameter list's flag comes with the attributes. The movies' bin names,
 * set by folder reads and writes, later drive deletion and the read-only check.
 */
#include "ObjectStore/standin/ComponentDefinition.h"

#include <cstdio>
#include <cstring>

#include "ObjectStore/KsaVersion.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/standin/XKSUtilities.h"
#include "Utility/FileOperations.h"
#include "XKS/WadrelClient.h"
#include "XKS/XKSHandler.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "wadrel/QELTError.h"

namespace {

// Pairs of schema and document version. Version 6 stores movies with schema 2, the last of its
// three, and version 7 or later with 3, where the file name turns from multibyte to UTF-16.
constexpr KsaSchemaVersion kMovieSchemas[] = {{0, 6}, {1, 6}, {2, 6}, {3, 7}};
// Version 7 covers schemas 1 to 5 and stores with 5, so a store picks 0, 5, 6, 7 or 8; schemas 1
// to 4 matter just to loading.
constexpr KsaSchemaVersion kPropertySymbolSchemas[] = {{0, 6}, {1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7},
                                                       {6, 8}, {7, 9}, {8, 11}};

} // namespace

void CleanupComponentPropertiesXML(CString& xml)
{
    static const CString kClosing(u"</componentPackage>");
    if (xml.IsEmpty())
        return;
    const int at = xml.Find(kClosing.GetString());
    if (at < 0)
        return;
    const int end = at + kClosing.GetLength();
    // With the 19-character closing tag found at 100, end is 119: a text of 121 characters keeps
    // its line break, one of 122 is cut to 119.
    if (xml.GetLength() > end + 2)
        xml = xml.Left(end);
}

void CSmartClipMovie::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const uint8_t schema = CKsaVersion::SchemaForStore(kMovieSchemas, ar);
        ar << schema;
        CKsaVersion::SerializeCString(ar, schema, m_fileName, kMovieSchemas, 3);
        ar << static_cast<uint32_t>(m_bytes.size());
        ar.Write(m_bytes.data(), m_bytes.size());
        ar << int32_t{0};
        return;
    }
    uint8_t schema = 0;
    ar >> schema;
    // Cleared up front so that a schema 0 record, which holds nothing more, leaves an empty movie.
    // The bin name is not touched.
    m_fileName.Empty();
    m_bytes.clear();
    CKsaVersion::CheckSchema(kMovieSchemas, schema);
    if (schema >= 1) {
        CKsaVersion::SerializeCString(ar, schema, m_fileName, kMovieSchemas, 3);
        const CString lower = [&] {
            CString l = m_fileName;
            l.MakeLower();
            return l;
        }();
        // A web address is dropped after the name has been read in full, so the byte count behind
        // it is still found at its place.
        if (lower.Find(u"http://") == 0 || lower.Find(u"https://") == 0)
            m_fileName.Empty();
        uint32_t count = 0;
        ar >> count;
        // In pieces: a damaged count ends at the end of the data.
        while (count > 0) {
            // A count of 10000 is read as 4096, 4096 and 1808 bytes, so memory grows with the data
            // that really arrives and not with the count claimed.
            uint8_t chunk[4096];
            const size_t n = count < sizeof chunk ? count : sizeof chunk;
            ar.ReadExact(chunk, n);
            m_bytes.insert(m_bytes.end(), chunk, chunk + n);
            count -= static_cast<uint32_t>(n);
        }
    }
    if (schema >= 2) {
        int32_t reserved = 0;
        ar >> reserved;
    }
}

void CPropertySymbol::Serialize(CArchive& ar)
{
    auto text = [&](int schema, CString& s) { CKsaVersion::SerializeCString(ar, schema, s, kPropertySymbolSchemas, 3); };
    if (ar.IsStoring()) {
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
        // Loading tests schemas 1, 2, 4 and 5 separately; one test is enough here, as no store
        // picks a schema between 0 and 5.
        if (schema >= 5) {
            text(schema, m_auxiliaryText);
            m_userProps.Serialize(ar);
            text(schema, m_xmlProps);
            ar << static_cast<int32_t>(m_tasks.size());
            for (auto& [a, b] : m_tasks) {
                text(schema, a);
                text(schema, b);
            }
            ar << int32_t{0};
        }
        if (schema >= 6)
            ar << int32_t{0};
        if (schema >= 7) {
            ar << m_editFrame;
            text(schema, m_minPlayerVersionName);
            ar << m_minPlayerVersion << m_minActionScriptVersion;
        }
        if (schema >= 8) {
            // From schema 8 on the record has a place for the linked movie, so an unwanted one is
            // stored as an empty movie rather than left out.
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
    // Fields newer than the record's schema are not touched, so a fresh object keeps its defaults
    // for them.
    if (schema >= 1) {
        text(schema, m_auxiliaryText);
        m_userProps.Serialize(ar);
    }
    if (schema >= 2) {
        text(schema, m_xmlProps);
        CleanupComponentPropertiesXML(m_xmlProps);
    }
    if (schema >= 4) {
        int32_t count = 0;
        ar >> count;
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
        // Storing writes 0 here, for no icon. Any other value is refused because the icon's data
        // would follow and be taken for the next fields.
        if (icon != 0)
            AfxThrowArchiveException(3, nullptr);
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
    // The record does not hold this flag; a linked movie left out at storing simply comes back
    // empty.
    m_persistLinkedLivePreview = true;
}

// ----- Document folder -----------------------------------------------------

namespace {

char* NewUtf8(const CString& text)
{
    const std::string utf8 = text.ToUtf8();
    char* copy = new char[utf8.size() + 1];
    std::memcpy(copy, utf8.c_str(), utf8.size() + 1);
    return copy;
}

char* NewUtf8OrNull(const CString& text)
{
    return text.IsEmpty() ? nullptr : NewUtf8(text);
}

// The scheme must stand at the very start, in upper or lower case; one further along in a path
// does not count.
bool IsWebAddress(const CString& name)
{
    CString lower = name;
    lower.MakeLower();
    return lower.Find(u"http://") == 0 || lower.Find(u"https://") == 0;
}

} // namespace

// A file name of the document's binary folder as this program makes them:
// one name, no folders. Names read from a document that are anything else
// are not used, so that nothing outside the folder is read, written or
// deleted through them.
bool IsPlainBinName(const CString& name)
{
    if (name.IsEmpty() || name == CString(u".") || name == CString(u".."))
        return false;
    for (int i = 0; i < name.GetLength(); ++i) {
        const char16_t c = name[i];
        // Separators and the drive colon would lead out of the folder. A name such as "..a" still
        // passes, as the dot tests above match whole names.
        if (c == u'/' || c == u'\\' || c == u':' || c < 0x20)
            return false;
    }
    return true;
}

bool CSmartClipMovie::SwfExists() const
{
    return !m_bytes.empty() || (!m_fileName.IsEmpty() && SketchUtilities::FileExists(m_fileName));
}

bool CSmartClipMovie::WriteXKSInternalClip(wadr::CXKSFile* file, char*& name)
{
    if (m_bytes.empty())
        return false;
    if (m_binName.IsEmpty())
        XKSUtilities::GetUniqueBinFilename(m_binName, CString(u"swf"));
    // The copy is made before the write, so a failed or throwing write returns false with name
    // already set; the caller must free it in that case too.
    name = NewUtf8(m_binName);
    try {
        return XKSUtilities::WriteBinaryToXKSPackage(file, m_binName, static_cast<const void*>(m_bytes.data()), m_bytes.size());
    } catch (...) {
        return false;
    }
}

bool CSmartClipMovie::ReadXKSInternalClip(wadr::CXKSFile* file, const char* name)
{
    if (!name)
        return false;
    const CString binName = CString::FromUtf8(name);
    if (!IsPlainBinName(binName))
        return false;
    m_binName = binName;
    // Reading goes to a copy, so a failed read leaves the present bytes as they were.
    std::vector<uint8_t> bytes = m_bytes;
    if (!XKSUtilities::ReadBinaryFromXKSPackage(file, m_binName, bytes))
        return false;
    m_bytes = std::move(bytes);
    return true;
}

bool CSmartClipMovie::WriteXKSExternalClip(char*& name) const
{
    name = NewUtf8OrNull(m_fileName);
    return name != nullptr;
}

bool CSmartClipMovie::ReadXKSExternalClip(const char* name)
{
    if (name) {
        m_fileName = CString::FromUtf8(name);
        if (IsWebAddress(m_fileName))
            m_fileName.Empty();
    }
    return !m_fileName.IsEmpty();
}

bool CPropertySymbol::operator==(const CPropertySymbol& o) const
{
    // Movies compare by file name and bytes, so their bin names do not count, while the icon's
    // asset name does. Tasks must also match in order.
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

bool CPropertySymbol::IsSmart() const
{
    // The cheap tests come first, as the movie tests may look at the disk. A compiled movie alone
    // does not make a component, and of the visible flag just the low byte is tested.
    return m_userProps.GetCount() > 0 || !m_xmlProps.IsEmpty() || (m_visibleAsComponent & 0xFF) != 0 ||
           m_customUIMovie.SwfExists() || m_livePreviewMovie.SwfExists() || m_linkedLivePreviewMovie.SwfExists();
}

// Besides filling the record, this writes the movies' bytes into the document folder. Texts
// already in atts are overwritten, not freed, so it should arrive with null ones.
void CPropertySymbol::WriteXKSPropertyItem(wadr::CXKItemPropsAtts& atts, wadr::CXKSFile* file)
{
    if (m_customIconID >= 36)
        m_customIconID = 0;
    atts.m_flag1 = m_visibleAsComponent != 0;
    atts.m_text1 = NewUtf8OrNull(m_componentToolTip);
    atts.m_value1 = m_customIconID;
    if (m_displayOption >= 0 && m_displayOption <= 2)
        atts.m_value2 = m_displayOption;
    atts.m_text2 = NewUtf8OrNull(m_actionScriptClass);
    // External path first, then the embedded file, movie by movie.
    auto movie = [file](CSmartClipMovie& m, const char*& embedded, const char*& external) {
        char* name = nullptr;
        if (m.WriteXKSExternalClip(name))
            external = name;
        // Reset because the external copy now belongs to the record; otherwise a movie without
        // bytes would have that copy freed by the delete below.
        name = nullptr;
        if (m.WriteXKSInternalClip(file, name))
            embedded = name;
        else
            delete[] name;
    };
    movie(m_compiledClipMovie, atts.m_text3, atts.m_text4);
    movie(m_livePreviewMovie, atts.m_text5, atts.m_text6);
    movie(m_customUIMovie, atts.m_text9, atts.m_text10);
    atts.m_flag2 = m_persistLinkedLivePreview;
    // The linked preview takes texts 7 and 8 and the custom UI 9 and 10; ReadXKSPropertyItem must
    // pair them alike. Unlike in the binary record, the linked movie is written whatever the flag
    // says.
    movie(m_linkedLivePreviewMovie, atts.m_text7, atts.m_text8);
    atts.m_text11 = NewUtf8OrNull(m_auxiliaryText);
    atts.m_value3 = m_editFrame;
    atts.m_text12 = NewUtf8OrNull(m_minPlayerVersionName);
    atts.m_value4 = m_minPlayerVersion;
    atts.m_value5 = m_minActionScriptVersion;
    atts.m_flag3 = m_parametersLocked != 0;
    atts.m_flag4 = m_userProps.m_listFlag != 0;
}

// Nulling each pointer makes a second call harmless. The texts must come from new[], as
// WriteXKSPropertyItem makes them; a record that borrows its texts must not be passed.
void CPropertySymbol::FreeXKSPropertyItem(wadr::CXKItemPropsAtts& atts)
{
    for (const char** text : {&atts.m_text1, &atts.m_text2, &atts.m_text3, &atts.m_text4, &atts.m_text5,
                              &atts.m_text6, &atts.m_text7, &atts.m_text8, &atts.m_text9, &atts.m_text10,
                              &atts.m_text11, &atts.m_text12}) {
        delete[] *text;
        *text = nullptr;
    }
}

void CPropertySymbol::ReadXKSPropertyItem(const wadr::CXKItemPropsAtts& atts, wadr::CXKSFile* file)
{
    m_visibleAsComponent = atts.m_flag1 ? 1 : 0;
    if (atts.m_text1)
        m_componentToolTip = CString::FromUtf8(atts.m_text1);
    m_customIconID = atts.m_value1 >= 0 && atts.m_value1 < 36 ? atts.m_value1 : 0;
    if (atts.m_value2 >= 0 && atts.m_value2 <= 2)
        m_displayOption = atts.m_value2;
    // An absent class name empties the field, whereas an absent tooltip, auxiliary text or player
    // name keeps what is there.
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

xqelt::QELTError* CPropertySymbol::WriteXKSChildElements(wadr::IXKSHandler* handler, wadr::CXKSFile*)
{
    // Holds the latest writer answer, and stays null while nothing has been written, so a
    // definition without parameters, tasks and XML returns null.
    xqelt::QELTError* last = nullptr;
    // True when the answer ends the writing.
    auto call = [&last](xqelt::QELTError* result) {
        last = result;
        return xqelt::PrintWriterResult(result);
    };
    // The chain stops at the first fatal answer, so a property that failed to start gets no text
    // and no end.
    auto cdata = [&](int property, const std::string& text) {
        const auto type = static_cast<wadr::CXKSPropertyType>(property);
        const std::string normal = XKSUtilities::NormalizeCDATASection(text);
        return call(handler->startProperty(type)) || call(handler->appendCDATASection(normal.c_str(), -1)) ||
               call(handler->endProperty(type));
    };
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
    return last;
}

bool CPropertySymbol::ReadXKSChildElements(wadr::CXKSFile*, const std::vector<std::pair<CString, CString>>& tasks,
                                           const std::string& parametersXML, const std::string& definitionXML,
                                           const CString& iconAssetName)
{
    // The folder keeps the list flag in the item's attributes, read before.
    const int32_t flag = m_userProps.m_listFlag;
    const bool read = m_userProps.Set(parametersXML, true, false);
    m_userProps.m_listFlag = flag;
    if (!definitionXML.empty())
        m_xmlProps = CString::FromUtf8(definitionXML);
    m_tasks.insert(m_tasks.end(), tasks.begin(), tasks.end());
    if (IsPlainBinName(iconAssetName))
        m_iconAssetName = iconAssetName;
    // The result speaks for the parameters alone; definition XML, tasks and icon name are taken
    // over even when it is false.
    return read;
}

void CPropertySymbol::DeleteXKSComponentAssetsOnNextSave(signed char flag, CDocumentModel* doc) const
{
    // A movie has a bin name once its bytes were written to or looked up in a folder; an empty
    // name has no file to queue.
    for (const CString* name : {&m_iconAssetName, &m_compiledClipMovie.m_binName, &m_livePreviewMovie.m_binName,
                                &m_customUIMovie.m_binName, &m_linkedLivePreviewMovie.m_binName}) {
        if (!name->IsEmpty())
            MediaDocument::DeleteXKSAssetsOnNextSave(doc, flag != 0, *name, CString(), nullptr);
    }
}

void CPropertySymbol::CanWriteModifiedItemToXKS(const char16_t* folder, std::vector<CString>* readOnlyFiles) const
{
    // The same five names as in DeleteXKSComponentAssetsOnNextSave; a further binary file of the
    // definition belongs in both lists.
    for (const CString* name : {&m_iconAssetName, &m_compiledClipMovie.m_binName, &m_livePreviewMovie.m_binName,
                                &m_customUIMovie.m_binName, &m_linkedLivePreviewMovie.m_binName}) {
        if (!name->IsEmpty())
            check_for_read_only_file_in_exploded_XKS_package(folder, kXksSubFolderBin, name->GetString(),
                                                             readOnlyFiles);
    }
}
