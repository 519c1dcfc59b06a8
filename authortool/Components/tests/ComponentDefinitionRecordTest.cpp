// The binary record of a component definition by document version, older
// schemas read back, the description's cut after its package, the icon id
// and the linked live preview.
#include <gtest/gtest.h>

#include <string>

#include "Components/tests/ParameterFixtures.h"
#include "Components/ComponentDefinition.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/tests/RecordBytes.h"

namespace componentdefinitionrecordtest {

using recordtest::Bytes;

// A definition with the items these tests look for filled in, so that one lost in a round trip
// shows up. The edit frame is 3 because a new definition starts at 1.
CPropertySymbol Filled()
{
    CPropertySymbol d;
    d.SetVisibleAsComponent(true);
    d.SetComponentToolTip(CString(u"Tip"));
    d.m_parametersLocked = 1;
    d.SetActionScriptClass(CString(u"ui.Gauge"));
    d.m_auxiliaryText = CString(u"aux");
    const NameValueInfo p = parameterfixtures::MakeParameter(u"maximum", u"Maximum", u"100");
    d.m_userProps.Push(&p);
    d.m_xmlProps = CString(u"<componentPackage/>");
    d.SetEditFrame(3);
    d.SetMinPlayerVersion(9);
    return d;
}

// Takes the definition by non-const reference because Serialize both reads and writes, and because
// a write may change the object: an icon id out of range is reset by it.
Bytes StoreDefinition(CPropertySymbol& d, int version)
{
    return recordtest::Store(version, [&](CArchive& ar) { d.Serialize(ar); });
}

// Gives 0 when the record was read and an error code otherwise, such as 3 for a refused schema.
// The definition may be partly filled after an error.
int LoadDefinition(const Bytes& bytes, CPropertySymbol& d)
{
    return recordtest::Load(bytes, [&](CArchive& ar) { d.Serialize(ar); });
}

TEST(ComponentDefinitionRecord, TheSchemaFollowsTheVersionAndOlderSchemasReadTheirItems)
{
    struct Case
    {
        int version;
        int schema;
    };
    // Several document versions share a schema: 9 and 10 both write 7, and from 11 on it is 8.
    // Version 0 is not treated as an old one but gets the newest schema.
    for (const Case& c : {Case{6, 0}, Case{7, 5}, Case{8, 6}, Case{9, 7}, Case{10, 7}, Case{11, 8}, Case{130, 8},
                          Case{0, 8}}) {
        CPropertySymbol d = Filled();
        const Bytes bytes = StoreDefinition(d, c.version);
        ASSERT_FALSE(bytes.empty());
        // The schema is the first byte of the record, which is why the cases further down can pose
        // as another schema by changing that byte alone.
        EXPECT_EQ(bytes[0], c.schema) << c.version;
        CPropertySymbol read;
        EXPECT_EQ(LoadDefinition(bytes, read), 0) << c.version;
        EXPECT_EQ(read.GetActionScriptClass(), CString(u"ui.Gauge")) << c.version;
        // Schema 0 carries neither the auxiliary text nor the parameters, so both stay empty after
        // the read. The edit frame is stored from schema 7 on.
        EXPECT_EQ(read.m_auxiliaryText.IsEmpty(), c.schema == 0) << c.version;
        EXPECT_EQ(read.m_userProps.GetCount(), c.schema == 0 ? 0 : 1) << c.version;
        EXPECT_EQ(read.GetEditFrame(), c.schema >= 7 ? 3 : 1) << "older schemas keep the start value";
    }

    // Version 6 writes items 1 to 10 only, with multibyte texts: the tooltip
    // follows the flag as a length byte and its bytes.
    CPropertySymbol d = Filled();
    const Bytes v6 = StoreDefinition(d, 6);
    // The nine bytes are the schema 00, the visible flag 1 as four bytes with the low one first,
    // the length 03 and then "Tip" as 54 69 70.
    EXPECT_EQ(recordtest::AsHex(Bytes(v6.begin(), v6.begin() + 9)), "00 01 00 00 00 03 54 69 70");
    // Only this text grows between the two writes, so an equal size shows that it is not part of
    // the record.
    d.m_auxiliaryText = CString(u"a much longer auxiliary text");
    EXPECT_EQ(StoreDefinition(d, 6).size(), v6.size()) << "no auxiliary text below schema 1";

    // Schema 5 for version 7 ends with the icon flag (0); without it the
    // record is a schema 4 one, without the task count too a schema 3 one.
    CPropertySymbol tasks = Filled();
    // The last eight bytes of this record are the task count and the icon flag, four bytes each.
    // Cutting four or eight of them and changing the schema byte makes a record of schema 4 or 3
    // without a writer for those schemas.
    const Bytes v7 = StoreDefinition(tasks, 7);
    Bytes schema4(v7.begin(), v7.end() - 4);
    schema4[0] = 4;
    CPropertySymbol read4;
    EXPECT_EQ(LoadDefinition(schema4, read4), 0);
    EXPECT_EQ(read4.m_xmlProps, CString(u"<componentPackage/>"));
    Bytes schema3(v7.begin(), v7.end() - 8);
    schema3[0] = 3;
    CPropertySymbol read3;
    EXPECT_EQ(LoadDefinition(schema3, read3), 0);
    EXPECT_EQ(read3.m_xmlProps, CString(u"<componentPackage/>"));
    EXPECT_EQ(read3.m_userProps.GetCount(), 1);

    // A schema above 8 is refused at the first gated item.
    Bytes later = StoreDefinition(tasks, 130);
    // The items before the first gated one are read the same way whatever the schema, so the
    // visible flag is already set when the read stops with 3.
    later[0] = 9;
    CPropertySymbol read9;
    EXPECT_EQ(LoadDefinition(later, read9), 3);
    EXPECT_TRUE(read9.IsVisibleAsComponent()) << "what came before stays";
}

TEST(ComponentDefinitionRecord, TheDescriptionEndsAfterItsPackage)
{
    struct Case
    {
        const char16_t* stored;
        const char16_t* kept;
    };
    // A line break right after the closing tag stays if nothing follows it. If more text follows,
    // the cut falls directly behind the tag and the line break goes too. A text without the
    // package is left alone, whatever it ends with.
    const Case cases[] = {
        {u"<componentPackage></componentPackage>\r\n", u"<componentPackage></componentPackage>\r\n"},
        {u"<componentPackage></componentPackage>\r\nrest", u"<componentPackage></componentPackage>"},
        {u"<a/>trailing text", u"<a/>trailing text"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        CString text(c.stored);
        // Works in place on the string it is given, so each case needs a copy of its own.
        CleanupComponentPropertiesXML(text);
        EXPECT_EQ(text, CString(c.kept));
        // Reading a record cuts it the same way.
        CPropertySymbol d = Filled();
        d.m_xmlProps = CString(c.stored);
        CPropertySymbol read;
        ASSERT_EQ(LoadDefinition(StoreDefinition(d, 130), read), 0);
        EXPECT_EQ(read.m_xmlProps, CString(c.kept));
    }
}

TEST(ComponentDefinitionRecord, AnIconIdOutOfRangeAndAnUnkeptLinkedPreviewAreWrittenEmpty)
{
    CPropertySymbol d = Filled();
    // Set on the member directly, so that the write itself has to turn down 40.
    d.m_customIconID = 40;
    d.m_linkedLivePreviewMovie.SetSwfBytes(std::vector<uint8_t>{'F', 'W', 'S', 9});
    d.m_persistLinkedLivePreview = false;
    const Bytes bytes = StoreDefinition(d, 130);
    EXPECT_EQ(d.m_customIconID, 0) << "reset by the write";
    CPropertySymbol read;
    // Starts as false so that the true found after the read can only come from the read.
    read.m_persistLinkedLivePreview = false;
    ASSERT_EQ(LoadDefinition(bytes, read), 0);
    EXPECT_EQ(read.m_customIconID, 0);
    EXPECT_TRUE(read.m_linkedLivePreviewMovie.PeekSwfLength() == 0);
    EXPECT_TRUE(read.m_persistLinkedLivePreview) << "true after any read";
    // With the flag set, the same definition now writes its four movie bytes, so the flag alone
    // decides whether they reach the record.
    d.m_persistLinkedLivePreview = true;
    CPropertySymbol kept;
    ASSERT_EQ(LoadDefinition(StoreDefinition(d, 130), kept), 0);
    EXPECT_EQ(kept.m_linkedLivePreviewMovie.PeekSwfLength(), 4u);
}

TEST(ComponentDefinitionRecord, TheCustomIconBitmapIsKeptFromSchema5)
{
    CPropertySymbol d = Filled();
    // The bitmap is handed to the definition through SetCustomIconBits and not deleted here. The
    // loop below still compares pixels through this pointer.
    auto* bits = new CMediaBits;
    ASSERT_TRUE(bits->bitmap.Create(SBitmapCore::format32, 2, 1, nullptr));
    reinterpret_cast<uint32_t*>(bits->bitmap.bits)[0] = 0xFF102030u;
    reinterpret_cast<uint32_t*>(bits->bitmap.bits)[1] = 0xFFFFFFFFu;
    d.SetCustomIconBits(bits);
    ASSERT_TRUE(d.HasCustomIcon());
    // Version 7 covers schema 5, the first with an icon, while 11 and 130 cover schema 8. Version
    // 6 is checked apart because its record has no icon at all.
    for (const int version : {7, 11, 130}) {
        const Bytes bytes = StoreDefinition(d, version);
        CPropertySymbol read;
        ASSERT_EQ(LoadDefinition(bytes, read), 0) << version;
        ASSERT_TRUE(read.HasCustomIcon()) << version;
        const CMediaBits* icon = read.GetCustomIconBits();
        EXPECT_EQ(icon->bitmap.width, 2) << version;
        EXPECT_EQ(icon->bitmap.height, 1) << version;
        EXPECT_EQ(icon->bitmap.GetRGBPixel(0, 0), bits->bitmap.GetRGBPixel(0, 0)) << version;
        EXPECT_EQ(icon->GetDocModel(), nullptr) << "not one of the document's media";
        EXPECT_EQ(read.GetActionScriptClass(), CString(u"ui.Gauge")) << "the items after the icon read on";
        // The first version that stores the edit frame is 9, so the record of version 7 leaves the
        // start value 1.
        EXPECT_EQ(read.GetEditFrame(), version >= 9 ? 3 : 1) << version;
    }
    CPropertySymbol old;
    ASSERT_EQ(LoadDefinition(StoreDefinition(d, 6), old), 0);
    EXPECT_EQ(old.GetCustomIconBits(), nullptr) << "schema 0 has no icon";
    // A bitmap without pixels is written as none.
    CPropertySymbol empty = Filled();
    empty.SetCustomIconBits(new CMediaBits);
    CPropertySymbol back;
    ASSERT_EQ(LoadDefinition(StoreDefinition(empty, 130), back), 0);
    EXPECT_EQ(back.GetCustomIconBits(), nullptr);
}

} // namespace componentdefinitionrecordtest
