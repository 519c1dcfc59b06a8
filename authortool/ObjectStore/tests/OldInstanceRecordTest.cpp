// Button and movie clip instances of older documents, stored under class
// records of their own: every schema of both records, the old actions a
// button converts, the name forms, and what damaged records do.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Components/UserProps.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/tests/RecordBytes.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "Utility/MultiByteText.h"

namespace old_instance_record_tests {

using recordtest::Bytes;
using recordtest::Hex;
using namespace symboltest;

// Adds to the end of `to` in call order, so the sequence of Append calls in a test is the byte
// layout of the record it builds. No length or padding goes in between.
void Append(Bytes& to, const Bytes& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

// An object stored under the class record `className` ("CPicButton"): the
// instance record of a graphic instance of `page` as a document of `version`
// writes it, then `own`, the kind's record.
Bytes UnderClassRecord(const char* className, SymbolDocument& d, CDocumentPage* page, int version, const Bytes& own)
{
    // The name is stored with its own length in decimal digits in front: "CPicButton" has 10
    // characters, so the text is "10CPicButton".
    const std::string registered = std::to_string(std::strlen(className)) + className;
    // Little-endian words: the tag ffff that announces a new class, then the class schema 1.
    // DamagedRecordsEndInTheArchiveException changes the schema through index 2 of the finished
    // bytes.
    Bytes bytes = Hex("ffff 0100");
    // Length of the prefixed name as a 16-bit word, low byte first: 12 for "10CPicButton". The
    // high byte is fixed at 0, so this works only for names whose prefixed form is under 256
    // bytes.
    bytes.push_back(static_cast<uint8_t>(registered.size()));
    bytes.push_back(0);
    bytes.insert(bytes.end(), registered.begin(), registered.end());
    CPicSymbol graphic(false);
    graphic.Attach(page);
    MATRIX m{fixed1, 0, 0, fixed1, 400, 200};
    graphic.SetMatrix(&m);
    graphic.SetFrameOffset(1);
    Append(bytes, recordtest::Store(version, [&](CArchive& ar) { graphic.Serialize(ar); }, &d.doc));
    // `graphic` is a local that was attached to the caller's page, so it leaves the page again
    // before the function returns. The truncation test later expects the page to have no first
    // instance.
    graphic.Detach();
    Append(bytes, own);
    return bytes;
}

// Reads one object; answers the archive exception's cause (0 for none).
int ReadOne(const Bytes& bytes, SymbolDocument& d, CPicSymbol*& read)
{
    // Cleared first, so that a pointer from an earlier call cannot pass for the result of this
    // one.
    read = nullptr;
    CObject* object = nullptr;
    // `object` lives outside the lambda and is set only if ReadObject returns. When the read
    // throws, it stays null and the caller gets the cause instead. The version is not passed to
    // Load, only to Store when the bytes are made.
    const int cause =
        recordtest::Load(bytes, [&](CArchive& ar) { object = ar.ReadObject(RUNTIME_CLASS(CPicObj)); }, &d.doc);
    read = mivrel::DynamicDowncast<CPicSymbol>(object);
    return cause;
}

// One action without a count in front. Button schema 2 holds exactly this, while schemas 3 and 4
// put a 32-bit count before their actions, which the callers write themselves.
Bytes OldAction(int type, int frame, int wait)
{
    CPicAction action;
    action.m_type = type;
    action.m_frameNumber = frame;
    action.m_waitFrames = wait;
    return recordtest::Store(0, [&](CArchive& ar) { action.Serialize(ar); });
}

// A script record as a document of `version` writes it.
Bytes ScriptRecord(int version, const char16_t* text)
{
    CFrameActionContainer script;
    script.SetActionText(CString(text), true);
    return recordtest::Store(version, [&](CArchive& ar) { script.SerializeActions(ar); });
}

// Name form of button schemas 6 and 8 and of clip schemas 1 to 6 in these tests. The later schemas
// use byte-counted UTF-16 or the form WideText writes.
Bytes MultibyteText(const char* text)
{
    MBCString mb;
    mb.SetBytes(text);
    return recordtest::Store(0, [&](CArchive& ar) { ar << mb; });
}

// Name form of button schema 11 and clip schema 8. It goes through the CString operator, unlike
// the byte-counted names of button schemas 9 and 10, which are spelled out in hex.
Bytes WideText(const char16_t* text)
{
    CString s(text);
    return recordtest::Store(0, [&](CArchive& ar) { ar << s; });
}

// `mode` picks the form of the record and has to match the schema around it: the tests use 0 for
// button schemas 8 and 10 and clip schema 6, and 2 for button schema 11 and clip schema 8.
Bytes Accessibility(int mode, const char16_t* name)
{
    CAccessibleInfo info;
    info.SetAccessibiltyInfoDirect(false, CString(name), CString(), CString(), CString(u"4"), true, false);
    return recordtest::Store(130, [&](CArchive& ar) { info.Serialize(ar, mode); });
}

// Shares one document and one symbol page among the records of a test. Records are written against
// `page` and read back with the same document, which is how the tests can compare GetLibraryPage()
// with the pointer itself.
class OldInstanceRecord : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectStoreClassInit();
        page = d.AddSymbol(3, {1, 1, 1, 1});
    }
    // Runs even when an ASSERT has ended the test early and skipped the FreeLostList call at the
    // end of a loop pass. The tests never delete what ReadOne hands them; they leave it to this
    // list.
    void TearDown() override { CPicObj::FreeLostList(true); }

    SymbolDocument d;
    CDocumentPage* page = nullptr;
};

TEST_F(OldInstanceRecord, ButtonRecordsOfEverySchema)
{
    // One record with the state expected after reading it. An empty `accessibleName` means that no
    // accessibility record may exist at all, not that one with an empty name is expected.
    struct Case
    {
        const char* what;
        int version;  // of the instance record before the button's
        Bytes own;
        std::string text;
        bool trackAsMenu;
        std::u16string name;
        std::u16string accessibleName;
    };
    // The frame in the ifFrameLoaded test is the sum of the action's two numbers: target frame 3
    // plus 5 frames of waiting gives 8, while the jump itself still goes to 3. Schema 2 text ends
    // without a newline after the closing brace; the lists of schemas 3 and 4 end with one.
    const std::string waits = "on (release) {\n\tifFrameLoaded (8) {\n\t\tgotoAndPlay(3);\n\t}\n}";
    // The first byte of every `own` record is its schema; what follows depends on it.
    Bytes s2 = Hex("02");
    Append(s2, OldAction(10, 3, 5));
    Bytes s2none = Hex("02");
    Append(s2none, OldAction(0, 1, -16000));
    Bytes s2handler = Hex("02");
    Append(s2handler, OldAction(20, 1, -16000));
    // From schema 3 on the action is preceded by a 32-bit little-endian count, here 1.
    Bytes s3 = Hex("03 01000000");
    Append(s3, OldAction(1, 1, -16000));
    Bytes s4 = Hex("04 01000000");
    Append(s4, OldAction(8, 4, -16000));
    // Track-as-menu byte, after the actions. Schema 4 is the first one tested with it, and from
    // there on it stays directly behind the actions or the script and ahead of any name.
    Append(s4, Hex("01"));
    Bytes s5 = Hex("05");
    Append(s5, ScriptRecord(5, u"on (press) {\n\tstop();\n}\n"));
    Append(s5, Hex("00"));
    Bytes s6 = Hex("06");
    Append(s6, ScriptRecord(6, u"stop();"));
    Append(s6, Hex("01"));
    Append(s6, MultibyteText("go1"));
    Bytes s8 = Hex("08");
    Append(s8, ScriptRecord(6, u"stop();"));
    Append(s8, Hex("00"));
    Append(s8, MultibyteText("go8"));
    Append(s8, Accessibility(0, u"Eight"));
    // Byte-counted names: big-endian "Go", little-endian "AB", and U+0100
    // stored little-endian, which reads as big-endian U+0001.
    const Bytes nineAccess = Hex("01000000 00000000 04000000 4f004b00 00000000 00000000 00000000 00000000");
    Bytes s9be = Hex("09");
    Append(s9be, ScriptRecord(130, u"stop();"));
    // Track-as-menu byte 0, then a count of 4 bytes, not characters. The first name byte is 00, so
    // the units are taken high byte first: 0047 and 006f, "Go".
    Append(s9be, Hex("00 04000000 0047006f"));
    Append(s9be, nineAccess);
    Bytes s9le = Hex("09");
    Append(s9le, ScriptRecord(130, u"stop();"));
    // The first name byte is 41, not 00, so the same schema takes the units low byte first and
    // gets "AB".
    Append(s9le, Hex("00 04000000 41004200"));
    Append(s9le, nineAccess);
    Bytes s9swap = Hex("09");
    Append(s9swap, ScriptRecord(130, u"stop();"));
    Append(s9swap, Hex("00 02000000 0001"));
    Append(s9swap, nineAccess);
    Bytes s10 = Hex("0a");
    Append(s10, ScriptRecord(130, u"stop();"));
    // Bytes after the first NUL unit are not part of the name.
    Append(s10, Hex("00 08000000 0001 4200 0000 4300"));
    Append(s10, Accessibility(0, u"Ten"));
    Bytes s11 = Hex("0b");
    Append(s11, ScriptRecord(130, u"stop();"));
    Append(s11, Hex("01"));
    Append(s11, WideText(u"b\u00e9"));
    Append(s11, Accessibility(2, u"Eleven"));

    const Case cases[] = {
        {"schema 1: nothing after the schema", 130, Hex("01"), "", false, u"", u""},
        {"schema 2: a go-to that waits", 5, s2, waits, false, u"", u""},
        {"schema 2 without an action: an empty handler", 5, s2none, "on (release) {\n}", false, u"", u""},
        {"schema 2 handler: closed", 5, s2handler, "on () {\n}", false, u"", u""},
        {"schema 3: an old action list", 5, s3, "on (release) {\n\tplay();\n}\n", false, u"", u""},
        {"schema 4: the track-as-menu byte", 5, s4, "on (release) {\n\tgotoAndStop(4);\n}\n", true, u"", u""},
        {"schema 5: the script record", 5, s5, "on (press) {\n\tstop();\n}\n", false, u"", u""},
        {"schema 6: a multibyte name", 6, s6, "stop();", true, u"go1", u""},
        {"schema 8: accessibility in form 0", 6, s8, "stop();", false, u"go8", u"Eight"},
        {"schema 9: big-endian name", 7, s9be, "stop();", false, u"Go", u"OK"},
        {"schema 9: little-endian name", 7, s9le, "stop();", false, u"AB", u"OK"},
        {"schema 9: a first byte 0 swaps", 7, s9swap, "stop();", false, u"\u0001", u"OK"},
        {"schema 10: little-endian name", 7, s10, "stop();", false, u"\u0100B", u"Ten"},
        {"schema 11: UTF-16 name, form 2", 130, s11, "stop();", true, u"b\u00e9", u"Eleven"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPicSymbol* read = nullptr;
        ASSERT_EQ(ReadOne(UnderClassRecord("CPicButton", d, page, c.version, c.own), d, read), 0);
        ASSERT_NE(read, nullptr);
        // The stored class name is CPicButton, yet the object has to come out as a plain
        // CPicSymbol; only its behavior, 1, and its action container tell that it is a button.
        EXPECT_EQ(read->GetRuntimeClass(), RUNTIME_CLASS(CPicSymbol));
        EXPECT_EQ(read->GetBehavior(), 1);
        EXPECT_TRUE(read->Actions().IsActionContainerPicButton());
        EXPECT_EQ(read->GetLibraryPage(), page);
        // Offset 1 and tx 400 were set in UnderClassRecord, so these checks show that the instance
        // record before the button's own part was kept. A movie clip, by contrast, drops the
        // offset.
        EXPECT_EQ(read->GetFrameOffset(), 1);
        MATRIX placed{};
        read->GetMatrix(&placed);
        EXPECT_EQ(placed.tx, 400);
        EXPECT_EQ(read->Actions().GetActionText().ToUtf8(), c.text);
        EXPECT_EQ(read->GetTrackAsMenu(), c.trackAsMenu);
        EXPECT_EQ(read->GetInstanceName(), CString(c.name.c_str()));
        // Checked in both directions: schemas without accessibility data must not leave a record
        // behind.
        EXPECT_EQ(read->HasAccessibilityRecord(), !c.accessibleName.empty());
        if (!c.accessibleName.empty()) {
            EXPECT_EQ(read->GetCAccessibleInfo()->GetAccName(), CString(c.accessibleName.c_str()));
        }

        // Written again, it is a button instance record of today's form.
        const Bytes again = recordtest::Store(130, [&](CArchive& ar) { ar.WriteObject(read); }, &d.doc);
        CPicSymbol* back = nullptr;
        ASSERT_EQ(ReadOne(again, d, back), 0);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetBehavior(), 1);
        // Compared with `read` rather than with the case, since this half is about the round trip;
        // the values themselves were checked above.
        EXPECT_EQ(back->Actions().GetActionText(), read->Actions().GetActionText());
        EXPECT_EQ(back->GetInstanceName(), read->GetInstanceName());
        EXPECT_EQ(back->GetTrackAsMenu(), read->GetTrackAsMenu());
        // Releases the objects of this pass before the next record is read; `read` and `back` are
        // not to be used after it.
        CPicObj::FreeLostList(true);
    }
}

TEST_F(OldInstanceRecord, ClipRecordsOfEverySchema)
{
    // A single parameter, so every clip schema that carries parameters expects a count of 1 and
    // the earlier ones 0.
    CUserProps parameters;
    NameValueInfo speed;
    speed.m_name = CString(u"speed");
    speed.m_value.SetType(ValueInfo::kValueTypeNumber);
    speed.m_value.SetValue(CString(u"3"));
    parameters.Push(&speed);
    const Bytes props = recordtest::Store(130, [&](CArchive& ar) { parameters.Serialize(ar); });
    CPicSymbol holder(false);
    // 77 serves as a marker: it can reach the clip only through the component record at the end of
    // schema 8, and the other cases expect 0.
    holder.GetPropertyInstance().SetUniqueId(77);
    const Bytes instance =
        recordtest::Store(130, [&](CArchive& ar) { holder.GetPropertyInstance().Serialize(ar); });

    struct Case
    {
        const char* what;
        Bytes own;
        std::string text;
        std::u16string name;
        int parameterCount;
        int state;
        std::u16string accessibleName;
        unsigned uniqueId;
    };
    Bytes s1 = Hex("01");
    Append(s1, MultibyteText("c1"));
    Bytes s2 = Hex("02");
    Append(s2, ScriptRecord(5, u"onClipEvent (load) {\n\tstop();\n}\n"));
    Append(s2, MultibyteText("c2"));
    Bytes s5 = Hex("05");
    Append(s5, ScriptRecord(6, u"stop();"));
    Append(s5, MultibyteText("c5"));
    Append(s5, props);
    // Panel state as a 32-bit little-endian number, here 2. Schema 5 ends with it.
    Append(s5, Hex("02000000"));
    Bytes s6 = Hex("06");
    Append(s6, ScriptRecord(6, u"stop();"));
    Append(s6, MultibyteText("c6"));
    Append(s6, props);
    // Accessibility sits between the parameters and the panel state, so the state is no longer
    // directly behind `props` as in schema 5.
    Append(s6, Accessibility(0, u"Six"));
    Append(s6, Hex("01000000"));
    Bytes s8 = Hex("08");
    Append(s8, ScriptRecord(130, u"stop();"));
    Append(s8, WideText(u"c\u00e98"));
    Append(s8, props);
    Append(s8, Accessibility(2, u"Eight"));
    Append(s8, Hex("02000000"));
    // The component record follows the panel state and is the last part of schema 8.
    Append(s8, instance);
    const Case cases[] = {
        {"schema 1: a name only", s1, "", u"c1", 0, 0, u"", 0},
        {"schema 2: actions", s2, "onClipEvent (load) {\n\tstop();\n}\n", u"c2", 0, 0, u"", 0},
        {"schema 5: parameters and the panel state", s5, "stop();", u"c5", 1, 2, u"", 0},
        {"schema 6: accessibility in form 0", s6, "stop();", u"c6", 1, 1, u"Six", 0},
        {"schema 8: UTF-16 name and the component record", s8, "stop();", u"c\u00e98", 1, 2, u"Eight", 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPicSymbol* read = nullptr;
        // The instance record is written as version 5 for every clip schema, so differences
        // between the cases come from `own` alone.
        ASSERT_EQ(ReadOne(UnderClassRecord("CPicSprite", d, page, 5, c.own), d, read), 0);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetBehavior(), 2);
        EXPECT_TRUE(read->Actions().IsActionContainerPicSprite());
        EXPECT_EQ(read->GetLibraryPage(), page);
        // A movie clip plays its own timeline, whatever the instance
        // record held.
        EXPECT_EQ(read->GetSymMode(), CPicSymbol::kSingleFrame);
        // UnderClassRecord stored offset 1, so 0 here means that reading the clip reset it.
        EXPECT_EQ(read->GetFrameOffset(), 0);
        EXPECT_EQ(read->Actions().GetActionText().ToUtf8(), c.text);
        EXPECT_EQ(read->GetInstanceName(), CString(c.name.c_str()));
        EXPECT_EQ(read->GetPropertyInstance().m_instanceProps.GetCount(), c.parameterCount);
        EXPECT_EQ(static_cast<int>(read->GetPropertyInstance().GetComponentPIState()), c.state);
        EXPECT_EQ(read->HasAccessibilityRecord(), !c.accessibleName.empty());
        if (!c.accessibleName.empty()) {
            EXPECT_EQ(read->GetCAccessibleInfo()->GetAccName(), CString(c.accessibleName.c_str()));
        }
        EXPECT_EQ(read->GetPropertyInstance().GetUniqueId(), c.uniqueId);

        const Bytes again = recordtest::Store(130, [&](CArchive& ar) { ar.WriteObject(read); }, &d.doc);
        CPicSymbol* back = nullptr;
        ASSERT_EQ(ReadOne(again, d, back), 0);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetBehavior(), 2);
        EXPECT_EQ(back->Actions().GetActionText(), read->Actions().GetActionText());
        EXPECT_EQ(back->GetInstanceName(), read->GetInstanceName());
        EXPECT_EQ(back->GetPropertyInstance().m_instanceProps.GetCount(), c.parameterCount);
        CPicObj::FreeLostList(true);
    }
}

// Newer schemas are refused with the bad-schema cause; cut records and a
// name that claims more bytes than there are end in the archive exception;
// nothing read is left behind.
TEST_F(OldInstanceRecord, DamagedRecordsEndInTheArchiveException)
{
    CPicSymbol* read = nullptr;
    // Schema 12 for a button and 9 for a clip, each one above the highest schema the tests above
    // read successfully.
    EXPECT_EQ(ReadOne(UnderClassRecord("CPicButton", d, page, 130, Hex("0c 00")), d, read), 3);
    EXPECT_EQ(ReadOne(UnderClassRecord("CPicSprite", d, page, 130, Hex("09 00")), d, read), 3);
    // A class record of another schema than the one of these classes.
    Bytes otherSchema = UnderClassRecord("CPicButton", d, page, 130, Hex("01"));
    // Low byte of the class schema, right after the two ff bytes. The button record itself stays a
    // valid schema 1, so only the class record can be the reason for the refusal.
    otherSchema[2] = 2;
    EXPECT_EQ(ReadOne(otherSchema, d, read), CArchiveException::badSchema);

    Bytes button = Hex("0a");
    Append(button, ScriptRecord(130, u"stop();"));
    // After the track-as-menu byte the name claims 0x7fffffff bytes, 2147483647, while only two
    // follow.
    Append(button, Hex("01 ffffff7f 4100"));
    EXPECT_NE(ReadOne(UnderClassRecord("CPicButton", d, page, 130, button), d, read), 0);

    Bytes full = Hex("02");
    Append(full, OldAction(10, 3, 5));
    const Bytes whole = UnderClassRecord("CPicButton", d, page, 5, full);
    CUserProps none;
    CPicSymbol holder(false);
    holder.GetPropertyInstance().SetUniqueId(5);
    Bytes clip = Hex("08");
    Append(clip, ScriptRecord(130, u"stop();"));
    Append(clip, WideText(u"c"));
    Append(clip, recordtest::Store(130, [&](CArchive& ar) { none.Serialize(ar); }));
    Append(clip, Accessibility(2, u"A"));
    Append(clip, Hex("02000000"));
    Append(clip, recordtest::Store(130, [&](CArchive& ar) { holder.GetPropertyInstance().Serialize(ar); }));
    const Bytes wholeClip = UnderClassRecord("CPicSprite", d, page, 5, clip);
    for (const Bytes* record : {&whole, &wholeClip}) {
        // The complete record has to load first; otherwise the failures of its shortened copies
        // would prove nothing about the cut.
        ASSERT_EQ(ReadOne(*record, d, read), 0);
        CPicObj::FreeLostList(true);
        // Tries every proper prefix, from the empty record up to one byte short of the whole. This
        // demands that no part at the end is optional: losing even the last byte must raise the
        // exception.
        for (size_t n = 0; n < record->size(); ++n) {
            SCOPED_TRACE(n);
            EXPECT_NE(ReadOne(Bytes(record->begin(), record->begin() + static_cast<long>(n)), d, read), 0);
            CPicObj::FreeLostList(true);
            // Looked at after the lost list is freed, so a half-read instance that is still linked
            // to the page shows up here. Without this check it would also carry over into the next
            // pass.
            EXPECT_EQ(page->GetFirstInstance(), nullptr);
        }
    }
}

} // namespace old_instance_record_tests

namespace old_instance_record_tests {

// Writes the old button and movie clip records into the seed corpus of the
// symbol record fuzz target, named by KESTO_SEED_DIR (run by hand:
// --gtest_also_run_disabled_tests). They name symbol 2 of the target's
// document.
TEST(OldInstanceRecordSeeds, DISABLED_WriteFuzzSeeds)
{
    const char* dir = std::getenv("KESTO_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    ObjectStoreClassInit();
    SymbolDocument d;
    d.AddSymbol(1, {1});
    CDocumentPage* page = d.AddSymbol(2, {1, 2});
    // A failed ASSERT inside the lambda returns from the lambda only, so the remaining seeds are
    // still attempted. The directory must already exist, since fopen does not create it.
    auto save = [&](const std::string& name, const Bytes& bytes) {
        std::FILE* f = std::fopen((std::string(dir) + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Each seed begins with one zero byte ahead of the record, so offsets in the file are one
        // higher than in the bytes built here.
        std::fputc(0, f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };
    Bytes two = Hex("02");
    Append(two, OldAction(10, 3, 5));
    save("button-v2", UnderClassRecord("CPicButton", d, page, 5, two));
    // Count 2, matched by the two actions appended next; the count is written by hand and has to
    // change together with them.
    Bytes four = Hex("04 02000000");
    Append(four, OldAction(12, 4, 2));
    Append(four, OldAction(1, 1, -16000));
    Append(four, Hex("01"));
    save("button-v4", UnderClassRecord("CPicButton", d, page, 5, four));
    Bytes nine = Hex("09");
    Append(nine, ScriptRecord(7, u"on (press) {\n\tplay();\n}\n"));
    Append(nine, Hex("00 04000000 0047006f"));
    // Form 0 as in the schema 9 test, but written by the serializer instead of from the hand-made
    // bytes.
    Append(nine, Accessibility(0, u"Go"));
    save("button-v9", UnderClassRecord("CPicButton", d, page, 7, nine));
    CUserProps parameters;
    NameValueInfo speed;
    speed.m_name = CString(u"speed");
    speed.m_value.SetType(ValueInfo::kValueTypeNumber);
    speed.m_value.SetValue(CString(u"3"));
    parameters.Push(&speed);
    CPicSymbol holder(false);
    holder.GetPropertyInstance().SetUniqueId(9);
    // Same order as clip schema 8 in the test above: script, UTF-16 name, parameters,
    // accessibility in form 2, panel state, component record.
    Bytes eight = Hex("08");
    Append(eight, ScriptRecord(130, u"onClipEvent (load) {\n\tstop();\n}\n"));
    Append(eight, WideText(u"ball"));
    Append(eight, recordtest::Store(130, [&](CArchive& ar) { parameters.Serialize(ar); }));
    Append(eight, Accessibility(2, u"Ball"));
    Append(eight, Hex("02000000"));
    Append(eight, recordtest::Store(130, [&](CArchive& ar) { holder.GetPropertyInstance().Serialize(ar); }));
    save("clip-v8", UnderClassRecord("CPicSprite", d, page, 8, eight));
}

} // namespace old_instance_record_tests
