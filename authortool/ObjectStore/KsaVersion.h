// Document versions and record schemas of the binary document.
//
// Document versions are small numbers: 5, 6, 7, 8, 9, 10, 11, 115, 120 and
// 130 (the current one). Every record class keeps a table of pairs (schema,
// lowest document version that stores it) in ascending schema order
// (verArray). The schema written for a target version is the schema of the
// last pair whose version is not above the target; a target below the first
// pair's version, or an archive without a drawing document, gets the newest
// schema. Readers read exactly the fields of the schema they find and refuse
// a schema above the newest with the archive exception of cause 3.
//
// Strings inside records: a record written for version 6 or below stores
// them in the multibyte form, one written for version 7 or later in the
// UTF-16 form; a reader takes the UTF-16 form from the class's Unicode
// schema (m_UnicodeKSAVersion) on.
#pragma once

#include <cstdint>
#include <span>

class CArchive;
class CString;
class CStringArray;

struct KsaSchemaVersion
{
    uint8_t schema;
    int32_t version;
};

using KsaSchemaTable = std::span<const KsaSchemaVersion>;

class CKsaVersion
{
public:
    static constexpr int kCurrentVersion = 130;

    // The version being saved through `ar`: the low byte of its drawing
    // document's save-as version, or 130 without a drawing document.
    static int GetKsaVersionForStore(const CArchive& ar);
    // The player version a document version targets; -1 for unknown ones.
    static int LookupPlayerVersion(int version);
    // Appends the text unless an element equals it exactly; returns true.
    static bool AddSerializeString(CStringArray& warnings, const CString& text);
    // The same with the localised text of a localisation key.
    static bool AddSerializeString(CStringArray& warnings, const char* key);

    // The newest schema of a table.
    static uint8_t NewestSchema(KsaSchemaTable table);
    // S(version): the schema written for a target version.
    static uint8_t SchemaForVersion(KsaSchemaTable table, int version);
    // The schema to write through `ar`: S of its drawing document's save-as
    // version, or the newest schema without a drawing document.
    static uint8_t SchemaForStore(KsaSchemaTable table, const CArchive& ar);
    // Raises the archive exception of cause 3 when `schema` is newer than
    // the table's newest schema.
    static void CheckSchema(KsaSchemaTable table, int schema);

    // The string rule of records. Storing: `schema` is ignored and the target
    // schema of the archive decides the form. Loading: `schema` is the
    // record's schema; a schema above the newest raises cause 3.
    static void SerializeCString(CArchive& ar, int schema, CString& text, KsaSchemaTable table,
        uint8_t unicodeSchema);
};

// The schema tables of the record classes.
namespace ksaschemas {

inline constexpr KsaSchemaVersion kPicObj[] = {{1, 5}, {2, 7}, {3, 8}, {4, 8}, {5, 9}, {6, 11}};
inline constexpr KsaSchemaVersion kPicPage[] = {{3, 5}, {4, 7}, {5, 7}, {6, 8}, {7, 8}};
inline constexpr KsaSchemaVersion kPicLayer[] = {{8, 5}, {9, 6}, {10, 6}, {11, 7}, {12, 10}, {13, 10}};
inline constexpr uint8_t kPicLayerUnicode = 11;
inline constexpr KsaSchemaVersion kPicFrame[] = {
    {21, 5}, {22, 6}, {23, 7}, {24, 8}, {25, 9}, {26, 9}, {27, 10}, {28, 10}, {29, 10}};
inline constexpr uint8_t kPicFrameUnicode = 23;
inline constexpr KsaSchemaVersion kDocumentPage[] = {{12, 5}, {13, 6}, {14, 6}, {15, 6}, {16, 6},
    {17, 6}, {18, 7}, {19, 7}, {20, 7}, {21, 7}, {22, 7}, {23, 8}, {24, 9}, {25, 10}};
inline constexpr uint8_t kDocumentPageUnicode = 21;

} // namespace ksaschemas
