/*
 * Keeps an item's linkage type, export flags, names, URL and owned source record, and streams them
 * by schema. The getters may answer with something other than the stored field: identifier and
 * class name can stand in for each other depending on the document's script version, and an
 * exported, shared linkage takes its URL from the document. SetDocument supplies the model these
 * answers rely on; without one the stored values are returned.
 */
#include "Library/LinkageProps.h"

#include "Library/LibraryItemSourceInfo.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/KsaVersion.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"

namespace {

constexpr KsaSchemaVersion kLinkageSchemas[] = {
    {0, 5}, {1, 6}, {2, 6}, {3, 6}, {4, 7}, {5, 7}, {6, 8}, {7, 8}};

void SerializeLinkageString(CArchive& ar, int schema, CString& text)
{
    CKsaVersion::SerializeCString(
        ar, schema, text, kLinkageSchemas, CLinkageProps::m_UnicodeKSAVersion);
}

}  // namespace

CLinkageProps::CLinkageProps() : m_sourceInfo(std::make_unique<CLibraryItemSourceInfo>())
{
}

CLinkageProps::~CLinkageProps() = default;

// The document pointers are not copied, so the target stays bound to its own document. The source
// record is copied by value into the target's own object, so the two do not share one.
CLinkageProps& CLinkageProps::operator=(const CLinkageProps& other)
{
    if (this == &other)
        return *this;
    m_type = other.m_type;
    m_identifier = other.m_identifier;
    m_className = other.m_className;
    m_url = other.m_url;
    m_exportFlags = other.m_exportFlags;
    m_importType = other.m_importType;
    m_baseClassName = other.m_baseClassName;
    if (other.m_sourceInfo)
        *m_sourceInfo = *other.m_sourceInfo;
    return *this;
}

bool CLinkageProps::GetSerializeWarning(int version, CStringArray& warnings)
{
    return CKsaVersion::AddSerializeString(
        warnings, "$$$/IDS_SHARED_LIB_ENHANCEMENTS=Shared Library Enhancements");
}

void CLinkageProps::SetLinkageType(int type)
{
    m_type = type;
    // Export flags are cleared for a linkage that does not export; switching to kExported leaves
    // them as they are.
    if (type == kNoLinkage || type == kImported)
        m_exportFlags = 0;
}

void CLinkageProps::SetDocument(CDocumentModel* doc)
{
    m_model = doc;
    m_doc = doc ? doc->GetSketchDoc() : nullptr;
}

// The document's script version; 0 without a live document.
static int ASVersionOf(CDocumentModel* doc)
{
    return IsLiveDocumentModel(doc) ? doc->GetASVersion() : 0;
}

CString CLinkageProps::GetIdentifier() const
{
    // Version 0, the answer for a document that is not live, also falls in this range: an empty
    // identifier with class name "Ball" then answers "Ball".
    if (m_identifier.IsEmpty() && m_model && ASVersionOf(m_model) <= 2 && !m_className.IsEmpty())
        return m_className;
    return m_identifier;
}

CString CLinkageProps::GetClassname() const
{
    if (m_className.IsEmpty() && m_model && ASVersionOf(m_model) == 3 && !m_identifier.IsEmpty())
        return m_identifier;
    return m_className;
}

CString CLinkageProps::GetURL() const
{
    // A model that is no longer live gives an empty URL here, not m_url.
    if (IsExportedAndShared() && m_model)
        return IsLiveDocumentModel(m_model) ? m_model->GetExportURL() : CString();
    return m_url;
}

void CLinkageProps::SetURL(const CString& url, bool updateDocument)
{
    m_url = url;
    // The item's own copy is set in every case; the document's URL changes only on request and
    // only for an exported, shared linkage.
    if (IsExportedAndShared() && updateDocument && IsLiveDocumentModel(m_model))
        m_model->SetSharedLibURL(url);
}

int CLinkageProps::SchemaForVersion(int version)
{
    return CKsaVersion::SchemaForVersion(kLinkageSchemas, version);
}

void CLinkageProps::Serialize(CArchive& ar)
{
    // The paste context of clipboard records is not part of this model yet:
    // records are read and written as document records.
    if (ar.IsStoring()) {
        const int s = CKsaVersion::SchemaForStore(kLinkageSchemas, ar);
        ar << uint8_t(s) << m_type;
        SerializeLinkageString(ar, s, m_identifier);
        SerializeLinkageString(ar, s, m_url);
        if (s >= 5)
            SerializeLinkageString(ar, s, m_className);
        if (s >= 3) {
            ar << m_exportFlags;
            m_sourceInfo->Serialize(ar);
        }
        if (s >= 7) {
            ar << m_importType;
            SerializeLinkageString(ar, s, m_baseClassName);
        }
        return;
    }
    // The schema is a single byte here, while the nested source record carries its own 32-bit one.
    uint8_t schema = 0;
    ar >> schema;
    const int r = schema;
    CKsaVersion::CheckSchema(kLinkageSchemas, r);
    ar >> m_type;
    SerializeLinkageString(ar, r, m_identifier);
    SerializeLinkageString(ar, r, m_url);
    if (r >= 5)
        SerializeLinkageString(ar, r, m_className);
    if (r >= 1)
        ar >> m_exportFlags;
    // This has to follow the read of m_exportFlags, which would otherwise overwrite the added bit:
    // a schema 1 export stored with flags 0 ends up with kExportInFirstFrame.
    if (r <= 2 && m_type == kExported)
        m_exportFlags |= kExportInFirstFrame;
    if (r >= 2)
        m_sourceInfo->Serialize(ar);
    if (r >= 6)
        ar >> m_importType;
    if (r >= 7)
        SerializeLinkageString(ar, r, m_baseClassName);
}
