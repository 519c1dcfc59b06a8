/*
 * Checks the binary record that ValueInfo::Serialize writes and reads, down to single bytes. Store
 * writes a value for a chosen document version, RecordBuilder spells out records by hand, and Load
 * reads either kind back, giving an archive exception as a cause number. Most tests write, compare
 * the bytes or load them again, and look at what survived. The later ones follow the image of a
 * Video Preview: loading puts it in a temporary file, which lives as long as some value still
 * holds the image, so these tests work on real files.
 */
#include "Components/ValueInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Components/tests/ParameterFixtures.h"
#include "ObjectStore/tests/RecordBytes.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/tests/TestText.h"

namespace valueinforecordtest {

using parameterfixtures::ElementValues;
using recordtest::Bytes;
using VT = ValueInfo::ValueType;

// Record bytes written by hand, as older versions wrote them.
class RecordBuilder
{
public:
    // Each appending method returns the builder, so that a record reads as one chain in the order
    // of its bytes.
    RecordBuilder& U8(uint8_t v)
    {
        m_bytes.push_back(v);
        return *this;
    }
    // Low byte first: U16(0xFFFE) appends FE FF.
    RecordBuilder& U16(uint16_t v) { return U8(static_cast<uint8_t>(v)).U8(static_cast<uint8_t>(v >> 8)); }
    RecordBuilder& I32(int32_t v)
    {
        // The cast to unsigned comes before the shift, so a negative count keeps its bit pattern:
        // -2 becomes FE FF FF FF.
        const auto u = static_cast<uint32_t>(v);
        return U16(static_cast<uint16_t>(u)).U16(static_cast<uint16_t>(u >> 16));
    }
    // A multibyte text (ASCII here).
    RecordBuilder& Text8(const std::string& text)
    {
        // The length takes one byte, so the text must stay shorter than 255 characters: 0xFF in
        // this place opens the longer prefix that Text16 writes.
        U8(static_cast<uint8_t>(text.size()));
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        return *this;
    }
    RecordBuilder& Text16(const std::u16string& text)
    {
        // The prefix comes out as FF FE FF, since U16 puts the low byte of 0xFFFE first. The
        // length counts UTF-16 units, not bytes: u"n" becomes FF FE FF 01 6E 00.
        U8(0xFF).U16(0xFFFE).U8(static_cast<uint8_t>(text.size()));
        for (char16_t c : text)
            U16(static_cast<uint16_t>(c));
        return *this;
    }
    // Adds no length of its own; a record that needs one has it written before this call.
    RecordBuilder& Raw(const Bytes& bytes)
    {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // Returns a copy, so the bytes outlive a builder that was only a temporary in the expression.
    Bytes Done() const { return m_bytes; }

private:
    Bytes m_bytes;
};

// The value is not const because the same Serialize also reads. An exception raised while writing
// passes through to the caller, which the version 5 test relies on.
Bytes Store(int version, ValueInfo& value)
{
    return recordtest::Store(version, [&](CArchive& ar) { value.Serialize(ar); });
}

// The cause of the archive exception reading raised (0: none).
int Load(const Bytes& bytes, ValueInfo& value)
{
    return recordtest::Load(bytes, [&](CArchive& ar) { value.Serialize(ar); });
}

ValueInfo Single(VT type, const char16_t* text)
{
    ValueInfo value;
    // The type goes first, because SetValue treats the text according to the type the value has at
    // that moment.
    value.SetType(type);
    value.SetValue(CString(text));
    return value;
}

// A Video Preview record of schema 8 with two elements and image bytes.
Bytes PreviewRecord(const Bytes& image)
{
    RecordBuilder b;
    // After the schema byte and the 16-bit type come three 32-bit fields: element count 2, list
    // index 0 and has-names flag 0. With the flag at 0 no names are written between the texts
    // below.
    b.U8(8).U16(ValueInfo::kValueTypeVideoPreview).I32(2).I32(0).I32(0);
    for (const char16_t* e : {u"clip.flv", u"0"})
        b.Text16(e).U16(ValueInfo::kValueTypeVideoPreview);
    // The image is its length in 32 bits and then the bare bytes, placed after the last element.
    b.I32(static_cast<int32_t>(image.size())).Raw(image);
    return b.Done();
}

bool Exists(const CString& path)
{
    return std::filesystem::exists(path.ToUtf8());
}


TEST(ValueInfoRecord, EachDocumentVersionWritesItsSchema)
{
    // Versions from 9 up share schema 8, and so does version 0. The schemas 0, 3 and 4 are not
    // written for any version listed here, which is why the reading tests build those by hand.
    const struct {
        int version;
        uint8_t schema;
    } cases[] = {{5, 1}, {6, 2}, {7, 5}, {8, 7}, {9, 8}, {10, 8}, {11, 8}, {115, 8}, {120, 8}, {130, 8}, {0, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        ValueInfo empty;
        // An Array without elements suits every row: it has no text for version 5 to refuse, and
        // its type comes back unchanged from each schema.
        empty.SetType(ValueInfo::kValueTypeArray);
        const Bytes bytes = Store(c.version, empty);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes[0], c.schema);
        ValueInfo back;
        EXPECT_EQ(Load(bytes, back), 0);
        EXPECT_EQ(back.m_valueType, ValueInfo::kValueTypeArray);
    }
}

TEST(ValueInfoRecord, TextsAreMultibyteForVersion6AndUTF16From7)
{
    ValueInfo number = Single(ValueInfo::kValueTypeNumber, u"42");
    // Read in order: schema 02, type 06 00, count 1, index 0, has-names flag 0, then length 02 and
    // the characters 34 32. The two records below differ in the schema byte, the text form and,
    // for version 8, the trailing element type 06 00.
    EXPECT_EQ(recordtest::AsHex(Store(6, number)), "02 06 00 01 00 00 00 00 00 00 00 00 00 00 00 02 34 32")
        << "schema 2 keeps the Number type, the text in the multibyte form";
    EXPECT_EQ(recordtest::AsHex(Store(7, number)),
              "05 06 00 01 00 00 00 00 00 00 00 00 00 00 00 ff fe ff 02 34 00 32 00");
    EXPECT_EQ(recordtest::AsHex(Store(8, number)),
              "07 06 00 01 00 00 00 00 00 00 00 00 00 00 00 ff fe ff 02 34 00 32 00 06 00")
        << "from schema 7 each element carries its type";

    ValueInfo url = Single(ValueInfo::kValueTypeWebServiceURL, u"u");
    const Bytes six = Store(6, url);
    // Byte 1 is the low byte of the type, right after the schema byte. The element's text is
    // written as usual, so only the type is lost on the way.
    EXPECT_EQ(six[1], ValueInfo::kValueTypeDefault) << "schema 2 stores a web service field as Default";
    ValueInfo back;
    ASSERT_EQ(Load(six, back), 0);
    EXPECT_EQ(back.GetValue(), CString(u"u")) << "the text is unchanged";
}

TEST(ValueInfoRecord, Version5HasNoTextFormAndIsRefused)
{
    ValueInfo number = Single(ValueInfo::kValueTypeNumber, u"1");
    // The lambda turns the exception into its cause, with 0 for none, the same convention Load has
    // for reading.
    const int cause = [&] {
        try {
            Store(5, number);
        } catch (const CArchiveException& e) {
            return e.m_cause;
        }
        return 0;
    }();
    EXPECT_EQ(cause, CArchiveException::genericException);

    // A value without texts can still be written, its typed type as Default.
    ValueInfo empty;
    empty.SetType(ValueInfo::kValueTypeNumber);
    EXPECT_EQ(recordtest::AsHex(Store(5, empty)), "01 01 00 00 00 00 00 00 00 00 00 00 00 00 00");
}

// A type the target schema lacks is not left out. The writer puts a complete Default record with
// one empty element in its place, so that the older reader still finds a well-formed value and
// whatever follows it stays aligned.
TEST(ValueInfoRecord, TypesAnOlderVersionDoesNotKnowBecomeAnEmptyDefault)
{
    ValueInfo collection;
    collection.SetType(ValueInfo::kValueTypeCollection);
    collection.m_identifier = CString(u"id");
    collection.AddCollectionItemAttribute(CString(u"a"), CString(u"0"), ValueInfo::kValueTypeNumber, CString(),
                                          false);
    collection.AddCollectionItem();
    EXPECT_EQ(recordtest::AsHex(Store(6, collection)), "02 01 00 01 00 00 00 00 00 00 00 00 00 00 00 00")
        << "Default, one element, index 0, no names, an empty text";
    // Version 7 writes schema 5, which knows Collection, so the same value that version 6 reduced
    // to a placeholder now comes back whole, with its attribute and its item.
    ValueInfo back;
    ASSERT_EQ(Load(Store(7, collection), back), 0);
    EXPECT_EQ(back.m_valueType, ValueInfo::kValueTypeCollection);
    EXPECT_EQ(back.m_identifier, CString(u"id")) << "schema 5 carries the identifier";
    EXPECT_TRUE(back.IsEqual(collection));
    EXPECT_EQ(back.GetCollectionItemAttributeType(0), ValueInfo::kValueTypeNumber);

    // The placeholder follows the layout of its schema: the text is one 00 byte for version 6 and
    // FF FE FF 00 from version 7. For version 8 the type 01 00 is added, since schema 7 gives each
    // element one.
    const struct {
        VT type;
        int version;
        const char* hex;
    } placeholders[] = {
        {ValueInfo::kValueTypeVideoSkin, 7, "05 01 00 01 00 00 00 00 00 00 00 00 00 00 00 ff fe ff 00"},
        {ValueInfo::kValueTypeVideoCuePoints, 7, "05 01 00 01 00 00 00 00 00 00 00 00 00 00 00 ff fe ff 00"},
        {ValueInfo::kValueTypeVideoContentPath, 6, "02 01 00 01 00 00 00 00 00 00 00 00 00 00 00 00"},
        {ValueInfo::kValueTypeVideoPreview, 8, "07 01 00 01 00 00 00 00 00 00 00 00 00 00 00 ff fe ff 00 01 00"},
        {ValueInfo::kValueTypeVideoPreview, 7, "05 01 00 01 00 00 00 00 00 00 00 00 00 00 00 ff fe ff 00"},
        {ValueInfo::kValueTypeCollectionItem, 6, "02 01 00 01 00 00 00 00 00 00 00 00 00 00 00 00"},
    };
    for (const auto& p : placeholders) {
        SCOPED_TRACE(ValueInfo::GetTypeName(p.type).ToUtf8() + " for " + std::to_string(p.version));
        ValueInfo value;
        value.SetType(p.type);
        // Pushed straight into m_values, past any check AddValue makes by type. Neither the name n
        // nor the text v may show up in the bytes.
        value.m_values.Push(ValueInfo::SubValue(CString(u"n"), CString(u"v"), p.type));
        EXPECT_EQ(recordtest::AsHex(Store(p.version, value)), p.hex);
    }
}

// Items consist of one text per attribute, so a hundred items without attributes have no data at
// all. The record keeps none of them, and the reader is not given a count that no bytes stand
// behind.
TEST(ValueInfoRecord, ACollectionWithoutAttributesStoresNoItems)
{
    ValueInfo bare;
    bare.SetType(ValueInfo::kValueTypeCollection);
    for (int i = 0; i < 100; ++i)
        bare.AddCollectionItem();
    ValueInfo back;
    ASSERT_EQ(Load(Store(130, bare), back), 0) << "what is written reads back";
    EXPECT_EQ(back.GetCollectionItemCount(), 0);
}

TEST(ValueInfoRecord, AVideoSkinStoresItsNameAndLooksItsLocationUpAgain)
{
    ValueInfo skin;
    skin.SetType(ValueInfo::kValueTypeVideoSkin);
    skin.m_values.Push(ValueInfo::SubValue(CString(), CString(u"Steel.swf"), ValueInfo::kValueTypeVideoSkin));
    skin.m_values.Push(ValueInfo::SubValue(CString(), CString(u"file:///old"), ValueInfo::kValueTypeVideoSkin));
    const Bytes bytes = Store(9, skin);
    // The marker 03 00 sits between the type 11 00 and the element count, a place where the other
    // records here have nothing. The count is 1 although the value has two elements: the location
    // is not written, only the name.
    EXPECT_EQ(recordtest::AsHex(bytes), "08 11 00 03 00 01 00 00 00 00 00 00 00 00 00 00 00 ff fe ff 09 53 00 74 00 "
                                        "65 00 65 00 6c 00 2e 00 73 00 77 00 66 00 11 00 00 00 00 00")
        << "the marker 3, one element, no image";
    ValueInfo back;
    ASSERT_EQ(Load(bytes, back), 0);
    EXPECT_EQ(ElementValues(back), (std::vector<std::string>{"Steel.swf", ""})) << "no skin file here";
    EXPECT_EQ(back.GetType(1), ValueInfo::kValueTypeVideoSkin);
}

TEST(ValueInfoRecord, ATypeBeyondSixteenBitsIsWrittenAsTheTypeItReadsBackAs)
{
    // An old list record stores types in 32 bits; this one reads as a Video
    // Skin from a record, which must then be written as one.
    ValueInfo value;
    // This is 0x30011, of which sixteen bits keep 0x0011, the Video Skin type. The writer has to
    // choose the layout by that shortened type: without the marker, the reader would take the
    // first two bytes of the element count for it.
    value.SetType(static_cast<VT>(0x30000 + ValueInfo::kValueTypeVideoSkin));
    value.m_values.Push(ValueInfo::SubValue(CString(), CString(u"Steel.swf"), ValueInfo::kValueTypeVideoSkin));
    ValueInfo back;
    ASSERT_EQ(Load(Store(130, value), back), 0);
    EXPECT_EQ(back.m_valueType, ValueInfo::kValueTypeVideoSkin);
    EXPECT_EQ(back.GetValue(0), CString(u"Steel.swf"));
}

// The same value is loaded again and again, so each step also shows that nothing of the previous
// record stays behind.
TEST(ValueInfoRecord, OlderSchemasReadWithoutTheFieldsTheyLack)
{
    ValueInfo value;
    // Schema 0: no has-names flag, no element types, multibyte texts.
    ASSERT_EQ(Load(RecordBuilder().U8(0).U16(ValueInfo::kValueTypeArray).I32(2).I32(1).Text8("a").Text8("b").Done(),
                   value),
              0);
    EXPECT_EQ(ElementValues(value), (std::vector<std::string>{"a", "b"}));
    // The two 32-bit numbers after the type are count 2 and index 1; the first text follows at
    // once, since schema 0 has no flag between them.
    EXPECT_EQ(value.m_listIndex, 1);
    EXPECT_EQ(value.GetType(0), ValueInfo::kValueTypeDefault);

    // Schema 3: UTF-16 texts, still no element types.
    ASSERT_EQ(Load(RecordBuilder().U8(3).U16(ValueInfo::kValueTypeObject).I32(1).I32(0).I32(1).Text16(u"n").Text16(
                       u"v").Done(),
                   value),
              0);
    // With the has-names flag at 1, each element is its name followed by its value.
    EXPECT_EQ(value.GetName(0), CString(u"n"));
    EXPECT_EQ(value.GetValue(0), CString(u"v"));

    // Schema 4: a Collection without its identifier.
    RecordBuilder collection;
    // No elements, so the Collection's own part starts right after the three zeros. Schema 4 has
    // two texts before the attribute count; the schema 8 records in DamagedRecordsRaiseCause3 have
    // three.
    collection.U8(4).U16(ValueInfo::kValueTypeCollection).I32(0).I32(0).I32(0);
    collection.Text16(u"C").Text16(u"I").I32(1).Text16(u"x").U16(ValueInfo::kValueTypeString).Text16(u"d").Text16(
        u"");
    // One item, which has one text because there is one attribute.
    collection.I32(1).Text16(u"item");
    value.m_identifier = CString(u"left over");
    ASSERT_EQ(Load(collection.Done(), value), 0);
    EXPECT_EQ(value.m_collectionClass, CString(u"C"));
    EXPECT_TRUE(value.m_identifier.IsEmpty()) << "a record replaces the whole value";
    ASSERT_EQ(value.GetCollectionItemAttributeCount(), 1);
    EXPECT_EQ(value.GetCollectionItemValue(0, 0), CString(u"item"));

    // An Object written for version 7 has no element types.
    ValueInfo object;
    object.SetType(ValueInfo::kValueTypeObject);
    object.AddValue(CString(u"k"), CString(u"v"), ValueInfo::kValueTypeString);
    // Schema 5 has no room for the element's String type, so it reads back as Default while name
    // and text survive.
    ASSERT_EQ(Load(Store(7, object), value), 0);
    EXPECT_EQ(value.GetName(0), CString(u"k"));
    EXPECT_EQ(value.GetType(0), ValueInfo::kValueTypeDefault);
}

TEST(ValueInfoRecord, DamagedRecordsRaiseCause3)
{
    // Each record is well formed up to the field its description points at. The item table, for
    // instance, claims 1 << 20 items of one attribute, which would need 1048576 texts, and no byte
    // follows. The last record promises three elements and stops after the first text, before its
    // type.
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"schema 9", RecordBuilder().U8(9).U16(1).I32(0).I32(0).I32(0).Done()},
        {"a negative element count", RecordBuilder().U8(8).U16(2).I32(-1).I32(0).I32(0).Done()},
        {"an element count beyond the data", RecordBuilder().U8(8).U16(2).I32(0x7FFFFFFF).I32(0).I32(0).Done()},
        {"an attribute count beyond the data",
         RecordBuilder().U8(8).U16(13).I32(0).I32(0).I32(0).Text16(u"").Text16(u"").Text16(u"").I32(1 << 30).Done()},
        {"an item table beyond the data", RecordBuilder()
                                              .U8(8)
                                              .U16(13)
                                              .I32(0)
                                              .I32(0)
                                              .I32(0)
                                              .Text16(u"")
                                              .Text16(u"")
                                              .Text16(u"")
                                              .I32(1)
                                              .Text16(u"a")
                                              .U16(5)
                                              .Text16(u"")
                                              .Text16(u"")
                                              .I32(1 << 20)
                                              .Done()},
        {"image bytes beyond the data", RecordBuilder().U8(8).U16(19).I32(0).I32(0).I32(0).I32(-2).Done()},
        {"a record that ends early", RecordBuilder().U8(8).U16(2).I32(3).I32(0).I32(0).Text16(u"a").Done()},
    };
    for (const auto& c : cases) {
        ValueInfo value;
        // The cause is the same for every case, also for an unknown schema or a negative count, so
        // a caller cannot tell from it what was wrong with the record.
        EXPECT_EQ(Load(c.bytes, value), CArchiveException::endOfFile) << c.what;
    }
}

TEST(ValueInfoRecord, TheImageGoesToANewTemporaryFileThatIsNotStored)
{
    const Bytes image{0x89, 'P', 'N', 'G', 1, 2, 3};
    ValueInfo preview;
    ASSERT_EQ(Load(PreviewRecord(image), preview), 0);
    // The record holds two elements; the third is the path of the temporary file, added while
    // reading.
    ASSERT_EQ(preview.GetCount(), 3);
    const CString file = preview.GetValue(2);
    EXPECT_EQ(file.Right(4), CString(u".png"));
    EXPECT_TRUE(SketchUtilities::IsTemporaryFilename(file));
    std::ifstream in(file.ToUtf8(), std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), image);

    // Written again, the path is dropped: count 2, then the image.
    const Bytes again = Store(130, preview);
    // PreviewRecord has element count 2, so equal bytes prove that the path at position 2 was left
    // out.
    EXPECT_EQ(again, PreviewRecord(image));
    ValueInfo reread;
    ASSERT_EQ(Load(again, reread), 0);
    ASSERT_EQ(reread.GetCount(), 3);
    const CString second = reread.GetValue(2);
    EXPECT_NE(second, file) << "reading writes a new file";
    EXPECT_TRUE(Exists(second));

    reread.Clear();
    EXPECT_FALSE(Exists(second)) << "cleared: its file is gone";
    EXPECT_TRUE(Exists(file)) << "the other value's file stays";
    preview.Clear();
    EXPECT_FALSE(Exists(file));
}

TEST(ValueInfoRecord, CopiesShareTheImageUntilTheLastLetsGo)
{
    ValueInfo first;
    ASSERT_EQ(Load(PreviewRecord({1, 2, 3}), first), 0);
    // Kept as separate text, because the values that name the file are cleared before the last
    // check.
    const CString file = first.GetValue(2);
    {
        // The scope ends while assigned is the only holder left, so here a destructor, not Clear,
        // frees the image and its file.
        ValueInfo copy(first);
        ValueInfo assigned;
        assigned = first;
        EXPECT_EQ(first.m_binaryData, copy.m_binaryData);
        // The holders are first, copy and assigned. Clearing first brings the count to 2, and
        // overwriting copy with an empty value brings it to 1.
        EXPECT_EQ(first.m_binaryData->refCount, 3);
        first.Clear();
        EXPECT_TRUE(Exists(file)) << "two copies still hold the image";
        // Another name for copy itself, which makes the next line a self-assignment.
        const ValueInfo& same = copy;
        copy = same;
        EXPECT_EQ(copy.m_binaryData->refCount, 2) << "assigning a value to itself changes nothing";
        copy = ValueInfo();
        EXPECT_EQ(assigned.m_binaryData->refCount, 1) << "assigning over a held image lets it go once";
        EXPECT_TRUE(Exists(file));
    }
    EXPECT_FALSE(Exists(file)) << "the last copy freed the image and its file";

    ValueInfo moved;
    ASSERT_EQ(Load(PreviewRecord({4, 5}), moved), 0);
    const CString movedFile = moved.GetValue(2);
    ValueInfo taker(std::move(moved));
    // The source must be left with a null pointer: if it kept the image, its destructor would
    // release something that taker still holds. The count stays 1 because the holder changes, not
    // the number of holders.
    EXPECT_EQ(moved.m_binaryData, nullptr) << "a move hands the image over";
    EXPECT_EQ(taker.m_binaryData->refCount, 1);
    ValueInfo last;
    last = std::move(taker);
    EXPECT_EQ(last.m_binaryData->refCount, 1);
    EXPECT_TRUE(Exists(movedFile));
    last.Clear();
    EXPECT_FALSE(Exists(movedFile));
}

TEST(ValueInfoRecord, ReleasingTheImageDeletesOnlyTheFileItWrote)
{
    const CString precious = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kUserConfig) +
                             u"TMP precious.png";
    std::filesystem::create_directories(std::filesystem::path(precious.ToUtf8()).parent_path());
    // The stream is a temporary, so the file is written and closed at the end of this statement.
    std::ofstream(precious.ToUtf8()) << "keep";
    {
        ValueInfo preview;
        ASSERT_EQ(Load(PreviewRecord({9}), preview), 0);
        const CString written = preview.GetValue(2);
        // Element 2 now names the other file. Clear has to go by the path remembered when the
        // image was written, not by the text of this element, which anyone can change.
        preview.m_values[2].value = precious;
        preview.Clear();
        EXPECT_FALSE(Exists(written));
    }
    EXPECT_TRUE(Exists(precious)) << "an element naming another file does not get it deleted";

    // A record whose elements already fill position 2 gets the path there,
    // and writes every element it read (none is the path it wrote).
    RecordBuilder b;
    b.U8(8).U16(ValueInfo::kValueTypeVideoPreview).I32(4).I32(0).I32(0);
    for (const char16_t* e : {u"a", u"b", u"c", u"d"})
        b.Text16(e).U16(ValueInfo::kValueTypeVideoPreview);
    b.I32(1).U8(7);
    ValueInfo four;
    ASSERT_EQ(Load(b.Done(), four), 0);
    ASSERT_EQ(four.GetCount(), 4);
    // The path replaced "c" and the count stayed at 4.
    EXPECT_TRUE(SketchUtilities::IsTemporaryFilename(four.GetValue(2)));
    EXPECT_EQ(four.GetValue(3), CString(u"d"));
    ValueInfo back;
    // For a three-element preview the writer drops the path. Doing that here would store a, b, d,
    // and reading would then put the new path over "d".
    ASSERT_EQ(Load(Store(130, four), back), 0);
    EXPECT_EQ(back.GetValue(3), CString(u"d")) << "no element is lost";
}

TEST(ValueInfoRecord, WritingTheImageFailsCleanly)
{
    ValueInfo none;
    // The call supplies a name; the folder is created on the next line so that the old file can be
    // put there.
    const CString stale = SketchUtilities::GetTemporaryFilename(CString(u"png"));
    std::filesystem::create_directories(std::filesystem::path(stale.ToUtf8()).parent_path());
    std::ofstream(stale.ToUtf8()) << "old";
    EXPECT_FALSE(none.WriteBinaryDataToFile(stale));
    EXPECT_FALSE(Exists(stale)) << "without an image the file at the path goes";

    ValueInfo preview;
    ASSERT_EQ(Load(PreviewRecord({5}), preview), 0);
    // Its folder is not created here, so the file cannot be opened for writing.
    const CString unwritable = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kUserConfig) +
                               u"missing folder/x.png";
    const int before = preview.GetCount();
    EXPECT_FALSE(preview.WriteBinaryDataToFile(unwritable));
    // A failed write must not leave behind an element that names a file which does not exist.
    EXPECT_EQ(preview.GetCount(), before);
    EXPECT_FALSE(Exists(unwritable));
}

} // namespace valueinforecordtest
