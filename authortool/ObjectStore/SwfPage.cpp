/*
 * Stores, loads and describes a compiled clip item, both in the binary archive and as XML in the
 * document folder. Both formats carry the component package either as a full record or as its hash
 * alone; EmbedSwcRecord makes that choice for both, and m_swcKey is the hash that ties the item to
 * the document's package cache. An item whose package is still pending is filled in by
 * ProcessDeferredSwcLoadAS3, which GetBounds and binary storing run first, while items read from
 * either format are marked as done and skip it. Reading XML takes two calls in order: ReadXKS sets
 * the values, then ReadXKS2 binds the cache record.
 */
#include "ObjectStore/SwfPage.h"

#include "Utility/Hashing.h"

#include <cstdlib>
#include <string>

#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentModel.h"
#include "Components/SwcCache.h"
#include "ObjectStore/MediaElemXKS.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/standin/XKSUtilities.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/Localizer.h"
#include "XKS/XKSConversions.h"
#include "XKS/XKSHandler.h"
#include "XKS/XKSRecordAliases.h"
#include "XMLParser/ParseHandler.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "wadrel/QELTError.h"

IMPLEMENT_SERIAL(CSwfPage, CMediaElem, 1)

const KsaSchemaTable CSwfPage::verArray = ksaschemas::kSwfPage;

namespace {

ISwfPageCompiler* gSwfPageCompiler = nullptr;

CString SwfPageText(const char* text)
{
    return text ? CString::FromUtf8(text) : CString();
}

// Holds the property attributes for one WriteXKS call. Freeing them in the destructor covers the
// early exits too, since WriteXKS can throw at several points after they are filled.
struct SwfPagePropsTexts
{
    wadr::CXFItemPropsAtts atts;
    ~SwfPagePropsTexts() { CPropertySymbol::FreeXKSPropertyItem(atts); }
};

// The catalog of a component package: the component's modification time,
// the movie bounds and the class definitions.
class AS3SWCCatalogXMLHandler : public revozodod::xml::AbstractParseHandler
{
public:
    void StartElement(const std::u16string& name, const revozodod::xml::AttributeList& attributes) override
    {
        Element(name, attributes, false);
    }
    void StartElementWithNamespace(const std::u16string&, const std::u16string&, const std::u16string& localName,
                                   const revozodod::xml::AttributeList& attributes) override
    {
        Element(localName, attributes, true);
    }

    bool modifiedFound = false;
    int64_t modified = 0;
    bool boundsFound = false;
    SRECT bounds{0, 0, 0, 0};
    std::vector<CString> classDefinitions;

private:
    // With `local` set, an attribute is matched by its local name, or by its qualified name when
    // the local one is empty. Without it, only the qualified name counts. The result points into
    // `attributes` and is valid only as long as that list.
    static const std::u16string* Find(const revozodod::xml::AttributeList& attributes, const char16_t* name,
                                      bool local)
    {
        for (const auto& attribute : attributes)
            if ((local && !attribute.localName.empty() ? attribute.localName : attribute.qualifiedName) == name)
                return &attribute.value;
        return nullptr;
    }

    // Reads leading decimal digits with an optional sign and stops at the first other character:
    // "240.5" gives 240, and text with no digits gives 0 rather than an error.
    static int64_t Number(const std::u16string& text)
    {
        const std::string narrow = CString(text).ToUtf8();
        return std::strtoll(narrow.c_str(), nullptr, 10);
    }

    void Element(const std::u16string& name, const revozodod::xml::AttributeList& attributes, bool local)
    {
        if (name == u"component") {
            // Cutting the last three digits turns milliseconds into the whole seconds that CTime
            // takes in InitFromAS3XML: "1500" becomes "1", so 1. Without the attribute
            // modifiedFound stays false and the item keeps its own date.
            if (const std::u16string* value = Find(attributes, u"modified", local)) {
                // Milliseconds; a value of three characters or fewer is under
                // a second.
                modified = value->size() > 3 ? Number(value->substr(0, value->size() - 3)) : 0;
                modifiedFound = true;
            }
        } else if (name == u"movieBounds") {
            // Resetting first means that a repeated element replaces the earlier bounds instead of
            // mixing with them, and that a missing attribute counts as 0. The element alone sets
            // boundsFound, so one without attributes yields an empty rectangle.
            bounds = SRECT{0, 0, 0, 0};
            boundsFound = true;
            if (const std::u16string* v = Find(attributes, u"xmin", local))
                bounds.xmin = static_cast<SCOORD>(Number(*v));
            if (const std::u16string* v = Find(attributes, u"xmax", local))
                bounds.xmax = static_cast<SCOORD>(Number(*v));
            if (const std::u16string* v = Find(attributes, u"ymin", local))
                bounds.ymin = static_cast<SCOORD>(Number(*v));
            if (const std::u16string* v = Find(attributes, u"ymax", local))
                bounds.ymax = static_cast<SCOORD>(Number(*v));
        } else if (name == u"classDef") {
            if (const std::u16string* id = Find(attributes, u"id", local))
                classDefinitions.push_back(CString(*id));
        }
    }
};

}  // namespace

void SetSwfPageCompiler(ISwfPageCompiler* compiler)
{
    gSwfPageCompiler = compiler;
}

ISwfPageCompiler* GetSwfPageCompiler()
{
    return gSwfPageCompiler;
}

CSwfPage::CSwfPage()
{
    RectSetEmpty(&m_movieRect);
    m_isCompiledClip = true;
    SetLibraryItem(this, nullptr, this);
}

CSwfPage::~CSwfPage() = default;

void CSwfPage::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCSwfPage(this);
}

void CSwfPage::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCSwfPage(this);
}

// ----- The library's questions ---------------------------------------------

void CSwfPage::GetKindForLibrary(CString& kind, bool untranslated)
{
    kind = untranslated ? CString(u"Compiled Clip")
                        : CString(LoadLocalizedText("$$$/IDS_COMPILED_CLIP=Compiled Clip"));
}

int CSwfPage::GetBitmapIndexForLibrary()
{
    return IsSmart() ? m_customIconID + 16 : 13;
}

void CSwfPage::CanWriteModifiedItemToXKS(const unsigned short* documentFolder, std::vector<CString>* readOnlyFiles)
{
    CMediaElem::CanWriteModifiedItemToXKS(documentFolder, readOnlyFiles);
    // The two bases declare the folder path with different 16-bit character types; the cast
    // changes the pointer type only, not the text.
    CPropertySymbol::CanWriteModifiedItemToXKS(reinterpret_cast<const char16_t*>(documentFolder), readOnlyFiles);
}

void CSwfPage::Delete()
{
    CLibraryItem::Delete();
    DropSwcReference();
}

// ----- The movie -------------------------------------------------------------

void CSwfPage::SetRootSymbolID(const CString& id)
{
    m_rootSymbolId = id;
    SetSwcItemName(id);
}

void CSwfPage::GetBounds(SRECT* bounds)
{
    // A failed load leaves here as the integer exception 0, with `bounds` untouched. Unlike
    // MakeInstance and Serialize, this method does not catch it.
    if (!ProcessDeferredSwcLoadAS3())
        return;
    if (RectIsEmpty(&m_movieRect))
        return;
    RectUnion(bounds, &m_movieRect, bounds);
}

// ----- The deferred package load -------------------------------------------

bool CSwfPage::ProcessDeferredSwcLoadAS3()
{
    if (m_deferredSwcDone)
        return true;
    // Set before the work starts, so the load is tried once per pending package: after a throw,
    // later calls return true at once and the item stays as far as it got.
    m_deferredSwcDone = true;
    CDocumentModel* doc = GetDocModel();
    CSwcCache* cache = doc ? doc->GetSwcCache() : nullptr;
    CSwc* swc = cache ? cache->GetSwcForPath(m_deferredSwcPath, true) : nullptr;
    // The integer type matters: MakeInstance and Serialize catch `int` and nothing else, so
    // another exception type would pass through both.
    if (!gSwfPageCompiler || !swc)
        throw 0;
    // The key must be set before the link call, because the compiler finds the package in the
    // document's cache by this hash.
    m_swcKey = swc->GetHash();
    std::string catalog;
    std::vector<uint8_t> livePreview;
    if (!gSwfPageCompiler->LinkLivePreviewForClassFromSwc(SketchDocOf(doc), m_swcKey, m_actionScriptClass, catalog, livePreview) ||
        catalog.empty())
        throw 0;
    // The next steps depend on this order: InitFromAS3XML parses m_xmlProps and fills
    // m_classDefinitions, which SetDefinitions then hands to the package record.
    m_xmlProps = CString::FromUtf8(catalog);
    InitFromAS3XML();
    swc->SetDefinitions(m_classDefinitions);
    swc->AddReference(this);
    // A movie above the limit is left out, yet the load still counts as successful and the item
    // has its catalog data without a preview movie.
    if (livePreview.size() <= kMaxComponentMovieBytes)
        m_linkedLivePreviewMovie.SetSwfData(livePreview.data(), static_cast<unsigned>(livePreview.size()), true);
    m_linkedLivePreviewMovie.SetFileName(SketchUtilities::GetTemporaryFilename(CString(u"swf")));
    m_as3SwcLinked = true;
    return true;
}

bool CSwfPage::InitFromAS3XML()
{
    auto owned = std::make_unique<AS3SWCCatalogXMLHandler>();
    // The parser takes ownership of the handler, so this plain pointer is good only while `parser`
    // lives; the results are copied out before the method returns.
    AS3SWCCatalogXMLHandler* handler = owned.get();
    std::unique_ptr<revozodod::xml::AbstractDocParser> parser = revozodod::xml::GetParser(std::move(owned));
    if (!parser || parser->ParseBuffer(m_xmlProps.ToUtf8()) != revozodod::xml::kParseOK)
        return false;
    // Appends to the list rather than replacing it, so names already there are kept and a second
    // parse of the same text would list them twice.
    m_classDefinitions.insert(m_classDefinitions.end(), handler->classDefinitions.begin(),
                              handler->classDefinitions.end());
    if (handler->modifiedFound) {
        const CTime time(handler->modified);
        m_time = time;
        SetModTime(time, false);
        if (CDocumentModel* doc = GetDocModel())
            doc->SetModifiedFlag(false, true);
    }
    if (handler->boundsFound)
        m_movieRect = handler->bounds;
    return true;
}

// ----- The binary record -----------------------------------------------------

bool CSwfPage::EmbedSwcRecord()
{
    CDocumentModel* doc = GetDocModel();
    CSwcCache* cache = doc ? doc->GetSwcCacheIfAny() : nullptr;
    // An item without a key never matches a record, so it is written with its empty hash and no
    // package.
    CSwc* swc = cache && !m_swcKey.IsEmpty() ? cache->GetSwcForHash(m_swcKey) : nullptr;
    if (!swc)
        return false;
    // During a rebuild of the cache's references a store serves to find the users of each record.
    // The item registers itself and answers false, so callers write just the hash.
    if (cache->IsRebuildingReferences()) {
        swc->AddReference(this);
        return false;
    }
    return true;
}

void CSwfPage::Serialize(CArchive& ar)
{
    CMediaElem::Serialize(ar);
    CPropertySymbol::Serialize(ar);
    if (ar.IsStoring()) {
        try {
            // Runs before anything of this class is written, because the rectangle and the package
            // key stored below come from the load.
            ProcessDeferredSwcLoadAS3();
        } catch (int) {
            // A package that cannot be loaded any more leaves the item as it
            // stands: the document is still saved, and whole.
        }
        const uint8_t schema = CKsaVersion::SchemaForStore(verArray, ar);
        ar << schema << m_rootSymbolId;
        // Each block is tied to a document version through its schema. Storing for version 8 gives
        // schema 4, so the rectangle, the item tree and the versions are written but the package
        // part is not; version 9 gives schema 5 and adds it.
        if (schema >= CKsaVersion::SchemaForVersion(verArray, 7)) {
            ar << static_cast<int32_t>(m_movieRect.xmax) << static_cast<int32_t>(m_movieRect.xmin)
               << static_cast<int32_t>(m_movieRect.ymax) << static_cast<int32_t>(m_movieRect.ymin);
            CSwcItem::Serialize(ar);
        }
        // The reader takes three integers here and discards the first, so the leading 7 has to
        // stay to keep the two versions in their places.
        if (schema >= CKsaVersion::SchemaForVersion(verArray, 8))
            ar << int32_t{7} << m_minimumPlayerVersion << m_actionScriptVersion;
        if (schema >= CKsaVersion::SchemaForVersion(verArray, 9)) {
            const bool embed = EmbedSwcRecord();
            ar << static_cast<int32_t>(embed ? 1 : 0);
            // A true answer from EmbedSwcRecord proves that the document, its cache and the record
            // exist, which is why this chain has no null checks.
            if (embed)
                GetDocModel()->GetSwcCacheIfAny()->GetSwcForHash(m_swcKey)->Serialize(ar);
            else
                SerializeCString(ar, schema, m_swcKey);
        }
        return;
    }
    uint8_t schema = 0;
    ar >> schema;
    CKsaVersion::CheckSchema(verArray, schema);
    // Reading compares bare schema numbers because schemas 1, 2 and 3 all belong to version 7 yet
    // hold different fields: a schema 2 record has the rectangle but no item tree.
    if (schema >= 1)
        ar >> m_rootSymbolId;
    if (schema >= 2) {
        int32_t xmax = 0, xmin = 0, ymax = 0, ymin = 0;
        ar >> xmax >> xmin >> ymax >> ymin;
        // The archive holds the maximum before the minimum, while SRECT starts with the minimum:
        // 200, 0, 100, 0 in the archive becomes {0, 200, 0, 100}.
        m_movieRect = SRECT{xmin, xmax, ymin, ymax};
    }
    if (schema >= 3)
        CSwcItem::Serialize(ar);
    if (schema >= 4) {
        int32_t ignored = 0;
        ar >> ignored >> m_minimumPlayerVersion >> m_actionScriptVersion;
    }
    if (schema >= 5) {
        int32_t embedded = 0;
        ar >> embedded;
        CSwcCache* cache = GetDocModel() ? GetDocModel()->GetSwcCache() : nullptr;
        if (embedded == 1) {
            auto swc = std::make_unique<CSwc>();
            // The record is read even when there is no cache, since its bytes must be consumed for
            // the archive to stay in step; without a cache it is then destroyed and only its hash
            // is kept.
            swc->Serialize(ar);
            m_swcKey = swc->GetHash();
            if (cache)
                cache->AddSwcToCache(m_swcKey, swc.release())->AddReference(this);
        } else {
            SerializeCString(ar, schema, m_swcKey);
            if (cache)
                cache->AddReference(m_swcKey, this);
        }
    }
    m_deferredSwcDone = true;
}

bool CSwfPage::AllowSerialize(CArchive& ar)
{
    // Version 6 maps to schema 0, so the test passes from schema 1 up. Version 7 stores schema 3
    // and passes; version 6 stores 0 and is refused.
    return CKsaVersion::SchemaForStore(verArray, ar) > CKsaVersion::SchemaForVersion(verArray, 6);
}

void CSwfPage::SerializeCString(CArchive& ar, int schema, CString& text)
{
    CKsaVersion::SerializeCString(ar, schema, text, verArray, m_UnicodeKSAVersion);
}

// ----- The document folder -------------------------------------------------

CString CSwfPage::GetXKSHref() const
{
    CString path;
    GetLibraryPath(path);
    // The length test comes first so that Right(3) is asked only of paths that have three
    // characters. "clips/Button" becomes "clips/Button.xml", and "clips/Button.xml" stays as it
    // is.
    if (path.GetLength() < 3 || path.Right(3) != CString(u"xml"))
        path += u".xml";
    return path;
}

bool CSwfPage::WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file)
{
    CString path;
    if (!GetLibraryPath(path))
        return false;
    const std::string href = GetXKSHref().ToUtf8();
    CXKSMediaRecord record;
    record.path = path.ToUtf8();
    // Points into record.path, so that string must not change or go away before the handler has
    // taken the record.
    record.record.m_path = record.path.c_str();
    SetLinkageForXKSMediaItem(record);
    SwfPagePropsTexts props;
    props.atts.m_value4 = m_minimumPlayerVersion;
    props.atts.m_value5 = m_actionScriptVersion;
    WriteXKSPropertyItem(props.atts, file);
    // Decided once, before the element starts: the element states whether a package record
    // follows, and the same value later decides whether one is written.
    const bool embed = EmbedSwcRecord();
    const std::string rootId = m_rootSymbolId.ToUtf8();
    const std::string key = m_swcKey.ToUtf8();
    CPicObj::CheckXKSResult(handler->startDOMCompiledClipItem(
        record.record, props.atts, m_minimumPlayerVersion, m_actionScriptVersion, href.c_str(), rootId.c_str(),
        m_movieRect.xmin, m_movieRect.ymin, m_movieRect.xmax, m_movieRect.ymax, embed, key.c_str()));
    if (CPersistentData* data = GetPersistentData(); data && !data->WriteXKS(handler))
        throw 1;
    // Only a problem of error severity stops the write; anything milder is passed over and the
    // element is completed.
    if (xqelt::QELTError* error = WriteXKSChildElements(handler, file);
        error && error->m_severity == xqelt::kQELTSeverityError)
        throw error;
    bool ok = CSwcItem::WriteXKS(handler, kPackageItem);
    // `&=` does not short-circuit, so the package record is written even if the item tree failed;
    // the check below covers both.
    if (embed)
        ok &= GetDocModel()->GetSwcCacheIfAny()->GetSwcForHash(m_swcKey)->WriteXKS(handler, file);
    if (!ok)
        throw 1;
    CPicObj::CheckXKSResult(handler->endDOMCompiledClipItem());
    DeleteXKSComponentAssetsOnNextSave(false, GetDocModel());
    return true;
}

bool CSwfPage::ReadXKS(wadr::CXKSFile* file, const wadr::CXKSDOMMediaItem& mediaItem,
                       const wadr::CXKItemPropsAtts& propsAtts, const char* rootSymbolId, int xmin, int ymin,
                       int xmax, int ymax, int minimumPlayerVersion, int actionScriptVersion, const char* swcKey)
{
    // The values come from the document, so no package load may run later and overwrite them.
    m_deferredSwcDone = true;
    m_movieRect = SRECT{xmin, xmax, ymin, ymax};
    m_minimumPlayerVersion = minimumPlayerVersion;
    m_actionScriptVersion = actionScriptVersion;
    SetRootSymbolID(SwfPageText(rootSymbolId));
    // This key is provisional: if the element also carries package bytes, ReadXKS2 replaces it
    // with the hash of those bytes.
    m_swcKey = SwfPageText(swcKey);
    GetLinkageForXKSMediaItem(mediaItem);
    ReadXKSPropertyItem(propsAtts, file);
    return true;
}

// Call after ReadXKS, whose key is used when no package record came with the element. Without a
// document nothing is bound, and a record passed in is destroyed on return.
bool CSwfPage::ReadXKS2(std::unique_ptr<CSwc> swc, CDocumentModel* doc)
{
    if (!doc)
        return true;
    CSwcCache* cache = doc->GetSwcCache();
    if (swc && swc->GetBytes().empty()) {
        // A record without its bytes enters nothing: it could stand in the
        // place of the real file.
        swc.reset();
    }
    if (swc) {
        // The package is what its bytes are, whatever the document claims.
        const std::vector<uint8_t>& bytes = swc->GetBytes();
        swc->SetHash(SketchUtilities::MD5HashData(bytes.data(), static_cast<unsigned long>(bytes.size())));
        m_swcKey = swc->GetHash();
        // The cache takes over the record here and `swc` is empty afterwards, so the reference and
        // the message use the pointer that the cache returns. The message goes out only on this
        // path, not when the item is bound by hash alone.
        CSwc* stored = cache->AddSwcToCache(m_swcKey, swc.release());
        stored->AddReference(this);
        ksadocmodel::messaging::GetSwcAddedMessageBroadcaster().BroadcastMessage(
            ksadocmodel::messaging::SwcAddedMessage{stored});
    } else {
        cache->AddReference(m_swcKey, this);
    }
    return true;
}

CSwfPage* FindSwfPage(CDocumentModel* doc, int number)
{
    for (CMediaElem* media = MediaDocument::GetFirstMedia(doc); media; media = media->nextMedia) {
        // Other kinds of media give null here and are skipped. A trashed item with the wanted
        // number does not end the search, so a live item further down the list is still found.
        CSwfPage* page = media->GetCSwfPagePtr();
        if (page && page->mediaNumber == number && !CDocumentModel::IsInTrash(page))
            return page;
    }
    return nullptr;
}
