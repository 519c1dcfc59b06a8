/*
 * Decides which schema and which text form a record gets. Storing follows the save-as version of
 * the archive's document, loading follows the schema number found in the record. A record class
 * stores the number from SchemaForStore first and passes the number it loads to CheckSchema before
 * reading fields. The lookups rely on tables in ascending order, since they take the last entry as
 * the newest and stop at the first version that is too high.
 */
#include "ObjectStore/KsaVersion.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/KsaRecordText.h"

#include "Utility/CStringZ.h"
#include "Utility/MultiByteText.h"
#include "mivrel/Archive.h"
#include "mivrel/Collections.h"
#include "mivrel/Exceptions.h"

namespace {

const CDocumentModel* DrawingDocumentOf(const CArchive& ar)
{
    return DocumentModelOf(ar);
}

} // namespace

int CKsaVersion::GetKsaVersionForStore(const CArchive& ar)
{
    if (const CDocumentModel* doc = DrawingDocumentOf(ar))
        return doc->GetKsaVersionForSaveAs() & 0xFF;
    return kCurrentVersion;
}

int CKsaVersion::LookupPlayerVersion(int version)
{
    if (version >= 5 && version <= 11)
        return version;
    switch (version) {
    case 115:
        return 11;
    case 120:
        return 12;
    case 130:
        return 13;
    default:
        return -1;
    }
}

bool CKsaVersion::AddSerializeString(CStringArray& warnings, const CString& text)
{
    for (int i = 0; i < warnings.GetSize(); ++i)
        if (warnings.GetAt(i) == text)
            return true;
    warnings.Add(text);
    return true;
}

bool CKsaVersion::AddSerializeString(CStringArray& warnings, const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return AddSerializeString(warnings, static_cast<const CString&>(text));
}

uint8_t CKsaVersion::NewestSchema(KsaSchemaTable table)
{
    // An empty table gives 0, so CheckSchema then refuses each schema above 0.
    return table.empty() ? 0 : table.back().schema;
}

uint8_t CKsaVersion::SchemaForVersion(KsaSchemaTable table, int version)
{
    // Starting from the newest covers a target below the first pair. With kPicObj, version 8
    // passes schemas 3 and 4 and gives 4, and version 10 stops before the pair for 11 and gives 5.
    uint8_t schema = NewestSchema(table);
    for (const KsaSchemaVersion& pair : table) {
        if (pair.version > version)
            break;
        schema = pair.schema;
    }
    return schema;
}

uint8_t CKsaVersion::SchemaForStore(KsaSchemaTable table, const CArchive& ar)
{
    if (const CDocumentModel* doc = DrawingDocumentOf(ar))
        return SchemaForVersion(table, doc->GetKsaVersionForSaveAs() & 0xFF);
    return NewestSchema(table);
}

void CKsaVersion::CheckSchema(KsaSchemaTable table, int schema)
{
    if (schema > NewestSchema(table))
        AfxThrowArchiveException(3, nullptr);
}

void CKsaVersion::SerializeCString(CArchive& ar, int schema, CString& text, KsaSchemaTable table,
    uint8_t unicodeSchema)
{
    if (ar.IsStoring()) {
        // Records for version 7 and later hold UTF-16 texts; older ones the
        // multibyte form, version 5 included (its reader expects the text
        // there, so writing nothing would shift every later field).
        const uint8_t target = SchemaForStore(table, ar);
        // Schemas are compared, not versions: for kPicLayer version 7 means schema 11, so a target
        // of 10 stores the multibyte form.
        if (target >= SchemaForVersion(table, 7))
            ar << text;
        else
            ar << MBCString(text);
        return;
    }
    ReadRecordCString(ar, schema, text, table, unicodeSchema);
}

void ReadRecordCString(CArchive& ar, int schema, CString& text, KsaSchemaTable table, uint8_t unicodeSchema)
{
    // The check runs before any byte of the text is taken from the archive.
    CKsaVersion::CheckSchema(table, schema);
    if (schema >= unicodeSchema) {
        ar >> text;
    } else {
        MBCString multibyte;
        ar >> multibyte;
        multibyte.getCString(text);
    }
}

void SerializeRecordCString(CArchive& ar, int schema, CString& text, KsaSchemaTable table, uint8_t unicodeSchema)
{
    if (!ar.IsStoring()) {
        ReadRecordCString(ar, schema, text, table, unicodeSchema);
        return;
    }
    // Here the caller's schema picks the form, unlike SerializeCString, which asks the archive's
    // document.
    if (schema >= unicodeSchema)
        ar << text;
    else
        ar << MBCString(text);
}
