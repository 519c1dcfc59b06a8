// Document versions, schema tables and strings inside records.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ObjectStore/KsaVersion.h"
#include "ObjectStore/PicObj.h"
#include "AppFramework/SketchDoc.h"
#include "mivrel/Archive.h"
#include "mivrel/Collections.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

namespace ksa_version_tests {

// Checks how the document version chosen for saving decides record schemas, player versions and
// the form of stored strings. Rows of expected schemas drive a parameterised test, which asks for
// each schema directly and again through an archive whose document saves for that version. Further
// tests cover the warning list and the refusal of schemas newer than a table. The string tests
// write a text between two markers, then load it with the schema that the same version writes.
struct SchemaTableCase
{
    const char* name;
    KsaSchemaTable table;
    // Schemas written for versions 4 (below every table), 5, 6, 7, 8, 9, 10,
    // 11, 115, 120, 130.
    std::vector<int> written;
};

void PrintTo(const SchemaTableCase& c, std::ostream* os)
{
    *os << c.name;
}

// Paired by position with SchemaTableCase::written, so a version added here needs a number at the
// same place in every row below.
const int kVersions[] = {4, 5, 6, 7, 8, 9, 10, 11, 115, 120, 130};

class SchemaTables : public ::testing::TestWithParam<SchemaTableCase>
{
};

TEST_P(SchemaTables, VersionGivesTheSchemaWritten)
{
    const SchemaTableCase& c = GetParam();
    // Fatal because the loop indexes kVersions by positions in written; a row of another length
    // would pair wrongly or run past the end.
    ASSERT_EQ(c.written.size(), std::size(kVersions));
    for (size_t i = 0; i < c.written.size(); ++i) {
        SCOPED_TRACE(kVersions[i]);
        // For PicObj, index 4 is version 8 and expects schema 4. Version 4 expects 6, the newest
        // schema and not the oldest.
        EXPECT_EQ(CKsaVersion::SchemaForVersion(c.table, kVersions[i]), c.written[i]);

        // The same through an archive of a drawing document saving for it.
        CSketchDoc doc;
        doc.SetKsaVersionForSaveAs(kVersions[i]);
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        ar.SetDocument(&doc);
        EXPECT_EQ(CKsaVersion::SchemaForStore(c.table, ar), c.written[i]);
        ar.Abort();
    }
    // Without a drawing document: the newest schema.
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    // The last entry belongs to version 130, the version reported on the next line for an archive
    // without a document.
    EXPECT_EQ(CKsaVersion::SchemaForStore(c.table, ar), c.written.back());
    EXPECT_EQ(CKsaVersion::GetKsaVersionForStore(ar), 130);
    ar.Abort();
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. In each row the first number equals the last: a version below the table gets the
// newest schema.
INSTANTIATE_TEST_SUITE_P(RecordClasses, SchemaTables,
    ::testing::Values(
        SchemaTableCase{"PicObj", ksaschemas::kPicObj, {6, 1, 1, 2, 4, 5, 5, 6, 6, 6, 6}},
        SchemaTableCase{"PicPage", ksaschemas::kPicPage, {7, 3, 3, 5, 7, 7, 7, 7, 7, 7, 7}},
        SchemaTableCase{"PicLayer", ksaschemas::kPicLayer, {13, 8, 10, 11, 11, 11, 13, 13, 13, 13, 13}},
        SchemaTableCase{"PicFrame", ksaschemas::kPicFrame, {29, 21, 22, 23, 24, 26, 29, 29, 29, 29, 29}},
        SchemaTableCase{"DocumentPage", ksaschemas::kDocumentPage, {25, 12, 17, 22, 23, 24, 25, 25, 25, 25, 25}}),
    [](const ::testing::TestParamInfo<SchemaTableCase>& info) { return info.param.name; });

TEST(KsaVersionTest, PicObjKeepsItsTable)
{
    EXPECT_EQ(CPicObj::verArray.size(), 6u);
    EXPECT_EQ(CKsaVersion::NewestSchema(CPicObj::verArray), 6);
}

TEST(KsaVersionTest, PlayerVersions)
{
    // 115, 120 and 130 map to players 11, 12 and 13, while 12 itself is no document version and
    // gives -1, as do the other numbers between or outside the known ones.
    const std::pair<int, int> cases[] = {{5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10}, {11, 11},
        {115, 11}, {120, 12}, {130, 13}, {4, -1}, {12, -1}, {114, -1}, {131, -1}, {0, -1}};
    for (auto [version, player] : cases) {
        SCOPED_TRACE(version);
        EXPECT_EQ(CKsaVersion::LookupPlayerVersion(version), player);
    }
}

TEST(KsaVersionTest, WarningsAppearOnce)
{
    CStringArray warnings;
    EXPECT_TRUE(CKsaVersion::AddSerializeString(warnings, CString(u"Filters are lost")));
    EXPECT_TRUE(CKsaVersion::AddSerializeString(warnings, CString(u"Filters are lost")));
    // Differs only in case and still counts as a new text. The result is true for a repeated
    // warning too, so only the list's size shows whether it was added.
    EXPECT_TRUE(CKsaVersion::AddSerializeString(warnings, CString(u"filters are lost")));
    EXPECT_EQ(warnings.GetSize(), 2);
    EXPECT_TRUE(CKsaVersion::AddSerializeString(warnings, "$$$/IDS_TEST_WARNING=Blend modes are lost"));
    EXPECT_TRUE(CKsaVersion::AddSerializeString(warnings, "$$$/IDS_TEST_WARNING=Blend modes are lost"));
    EXPECT_EQ(warnings.GetSize(), 3);
}

TEST(KsaVersionTest, NewerSchemaIsRefused)
{
    // Schema 6 is the newest in this table and must pass; 7, one above it, must throw.
    CKsaVersion::CheckSchema(ksaschemas::kPicObj, 6);
    try {
        CKsaVersion::CheckSchema(ksaschemas::kPicObj, 7);
        FAIL() << "schema 7 was accepted";
    } catch (CArchiveException& e) {
        EXPECT_EQ(e.m_cause, 3);
    }
}

// A record of a string between two markers, written for a document version
// and read back with the schema that version writes.
struct StringCase
{
    int version;
    bool wide;  // the UTF-16 form
};

// Returns the raw bytes of marker, string, marker. The schema argument is 0 for every version, so
// the form written has to follow from the document set on the archive.
std::vector<uint8_t> StoreString(int version, KsaSchemaTable table, uint8_t unicode, const CString& text)
{
    CSketchDoc doc;
    doc.SetKsaVersionForSaveAs(version);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.SetDocument(&doc);
        CString copy = text;
        ar << uint32_t{0xA1A2A3A4};
        CKsaVersion::SerializeCString(ar, 0, copy, table, unicode);
        ar << uint32_t{0xB1B2B3B4};
        // CArchive buffers what is written, so it is closed before the file's data and length are
        // read.
        ar.Close();
    }
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}

TEST(KsaVersionTest, StringsRoundTripForEveryVersion)
{
    const CString text(u"Scene 1");
    const StringCase cases[] = {{5, false}, {6, false}, {7, true}, {8, true}, {10, true}, {130, true}};
    struct Table
    {
        const char* name;
        KsaSchemaTable table;
        uint8_t unicode;
    };
    const Table tables[] = {{"page record", ksaschemas::kDocumentPage, ksaschemas::kDocumentPageUnicode},
        {"layer", ksaschemas::kPicLayer, ksaschemas::kPicLayerUnicode},
        {"keyframe", ksaschemas::kPicFrame, ksaschemas::kPicFrameUnicode}};
    for (const Table& table : tables) {
        for (const StringCase& c : cases) {
            SCOPED_TRACE(std::string(table.name) + " version " + std::to_string(c.version));
            std::vector<uint8_t> bytes = StoreString(c.version, table.table, table.unicode, text);
            // The markers alone take 8 bytes. Anything more belongs to the string, which also
            // makes bytes 4 and 5 valid to look at.
            ASSERT_GT(bytes.size(), 8u);
            // After the first marker: FF FE FF for the UTF-16 form, else the
            // byte length of the multibyte text.
            if (c.wide) {
                EXPECT_EQ(bytes[4], 0xFF);
                EXPECT_EQ(bytes[5], 0xFE);
            } else {
                // "Scene 1" has 7 characters of one byte each, so the length byte is 7 and the
                // text follows at once.
                EXPECT_EQ(bytes[4], 7);
                EXPECT_EQ(bytes[5], 'S');
            }
            CMemFile file(bytes.data(), bytes.size());
            CArchive ar(&file, CArchive::load);
            uint32_t before = 0, after = 0;
            CString read;
            ar >> before;
            // The schema alone tells the reader which form to expect: a layer of version 6 has
            // schema 10 and multibyte text, one of version 7 has schema 11 and UTF-16.
            CKsaVersion::SerializeCString(
                ar, CKsaVersion::SchemaForVersion(table.table, c.version), read, table.table, table.unicode);
            ar >> after;
            EXPECT_EQ(before, 0xA1A2A3A4u);
            EXPECT_EQ(read, text);
            // An intact second marker shows that the string took exactly its own bytes; one too
            // many or too few would shift this value.
            EXPECT_EQ(after, 0xB1B2B3B4u);
        }
    }
}

TEST(KsaVersionTest, StringOfANewerSchemaIsRefused)
{
    // A complete multibyte string, length 1 and then its character, so the refusal can only come
    // from schema 26, one above the table's newest.
    std::vector<uint8_t> bytes = {0x01, 'x'};
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    CString text;
    try {
        CKsaVersion::SerializeCString(ar, 26, text, ksaschemas::kDocumentPage, ksaschemas::kDocumentPageUnicode);
        FAIL() << "schema 26 was read";
    } catch (CArchiveException& e) {
        EXPECT_EQ(e.m_cause, 3);
    }
}

} // namespace ksa_version_tests
