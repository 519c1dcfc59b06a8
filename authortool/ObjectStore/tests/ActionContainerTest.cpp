/*
 * Checks how the scripts of frames and other containers survive their binary records, the older
 * action lists and the document folder. The binary cases store through recordtest::Store or spell
 * the bytes in hex, then compare the result of recordtest::Load, which is 0 for a clean read and
 * otherwise the cause of the failure. The folder cases replace the writer with a recorder of calls
 * and keep script files in a memory container. Breakpoints are followed throughout, since the
 * container and its document both count them.
 */
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/ActionContainer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "ASCompiler/AuthASCompiler.h"
#include "Geometry/tests/ShapeXKSCollector.h"
#include "ObjectStore/tests/RecordBytes.h"
#include "ObjectStore/standin/XKSUtilities.h"
#include "XKS/MemContainer.h"
#include "XKS/WadrelClient.h"
#include "ksadocmodel/messaging/src/Messages.h"

using recordtest::Bytes;
namespace msg = ksadocmodel::messaging;

namespace {

// Not every case makes a document, which would install the script parser.
[[maybe_unused]] const bool kScriptParserInstalled = (InstallScriptParser(), true);

// Puts the first four bytes together with the lowest first, so 05 00 00 00 gives 5. A shorter
// record gives -1, which matches none of the expected schemas.
int32_t FirstInt(const Bytes& b)
{
    return b.size() < 4 ? -1 : static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24);
}

TEST(ActionContainerRecord, SchemaByVersion)
{
    // Pairs of document version and the schema it must be stored with. Versions 7 and 8 share
    // schema 4, and version 0 is stored in the same form as 130.
    const std::pair<int, int> cases[] = {{5, 0}, {6, 1}, {7, 4}, {8, 4}, {9, 5}, {130, 5}, {0, 5}};
    for (auto [version, schema] : cases) {
        SCOPED_TRACE(version);
        CFrameActionContainer c;
        c.SetActionText(CString(u"stop();"), true);
        c.SetBreakpoint(nullptr, 3);
        const Bytes bytes = recordtest::Store(version, [&](CArchive& ar) { c.SerializeActions(ar); });
        EXPECT_EQ(FirstInt(bytes), schema);
        CFrameActionContainer back;
        CSketchDoc doc;
        EXPECT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { back.SerializeActions(ar); }), 0);
        EXPECT_EQ(back.GetActionText(), CString(u"stop();"));
        // Schema 0 has no room for breakpoints, so the one set above is lost on the way; from
        // schema 1 on it comes back.
        EXPECT_EQ(back.GetBreakpointCount(), schema >= 1 ? 1 : 0);
    }
}

// Counts the announcements that a container with a script was added, so that a test can tell a
// silent read from an announced one.
struct Heard : orrin::messaging::Listener<const msg::NonEmptyActionContainerAddedMessage&>
{
    void ListenToMessage(const msg::NonEmptyActionContainerAddedMessage&) override { ++added; }
    int added = 0;
};

// The record is read by both kinds of container. Each must consume it without error, but only the
// frame may take over its script and announce it.
TEST(ActionContainerRecord, OnlyFramesKeepWhatTheyRead)
{
    CFrameActionContainer frame;
    frame.SetActionText(CString(u"trace(1);"), true);
    frame.SetBreakpoint(nullptr, 1);
    frame.SetBreakpoint(nullptr, 4);
    const Bytes bytes = recordtest::Store(130, [&](CArchive& ar) { frame.SerializeActions(ar); });

    Heard heard;
    heard.ListenTo(msg::GetNonEmptyActionContainerAddedMessageBroadcaster());
    CActionContainer clip;
    // Set before the read to show that reading clears old breakpoints even in a container that
    // keeps nothing of the record.
    clip.SetBreakpoint(nullptr, 9);
    EXPECT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { clip.SerializeActions(ar); }), 0);
    EXPECT_TRUE(clip.GetActionText().IsEmpty());
    EXPECT_EQ(clip.GetBreakpointCount(), 0);
    EXPECT_EQ(heard.added, 0);

    CFrameActionContainer back;
    EXPECT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { back.SerializeActions(ar); }), 0);
    EXPECT_EQ(back.GetActionText(), CString(u"trace(1);"));
    int count = 0;
    // The array returned by GetBreakpoints belongs to the caller, hence the unique_ptr.
    std::unique_ptr<int[]> lines(back.GetBreakpoints(count));
    EXPECT_EQ(count, 2);
    // Still one in total: the clip's read added nothing and the frame's read added one.
    EXPECT_EQ(heard.added, 1);
}

// Each record must stop the read with the stated cause. The two huge counts are 0x7fffffff, so a
// reader has to run into the end of the data and not reserve room for the count first.
TEST(ActionContainerRecord, RefusedForms)
{
    struct Case
    {
        const char* name;
        const char* hex;
        int cause;
    } cases[] = {
        // Schema 6 is newer than any this program writes.
        {"newer schema", "06000000 01000000", 3},
        // A stored statement list with a type id that names no statement.
        {"statement list", "04000000 00000000 2a000000 00000000 00000000 01000000 23000000", 3},
        // A breakpoint count far beyond the data ends at the end of the data.
        {"breakpoint count", "05000000 01000000 07000000 ffffff7f 01000000", CArchiveException::endOfFile},
        {"collapse count", "05000000 01000000 07000000 00000000 ffffff7f", CArchiveException::endOfFile},
    };
    // A fresh container for each case, so that nothing read before a failure reaches the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFrameActionContainer a;
        EXPECT_EQ(recordtest::Load(recordtest::Hex(c.hex), [&](CArchive& ar) { a.SerializeActions(ar); }), c.cause);
    }
}

TEST(ActionContainerRecord, SchemaZeroAndFourFields)
{
    // Schema 0: kind and a multibyte text only.
    CFrameActionContainer a;
    // The fields are schema 0, kind 1 and a text of length 2, the bytes 68 69 for "hi".
    EXPECT_EQ(recordtest::Load(recordtest::Hex("00000000 01000000 02 6869"),
                               [&](CArchive& ar) { a.SerializeActions(ar); }),
              0);
    EXPECT_EQ(a.GetActionText(), CString(u"hi"));
    // Schema 4: identifier and breakpoints, no collapse count, UTF-16 text.
    CFrameActionContainer b;
    EXPECT_EQ(recordtest::Load(recordtest::Hex("04000000 01000000 2a000000 01000000 05000000 ff fe ff 01 41 00"),
                               [&](CArchive& ar) { b.SerializeActions(ar); }),
              0);
    EXPECT_EQ(b.GetActionText(), CString(u"A"));
    EXPECT_EQ(b.BreakpointLines(), (std::vector<int32_t>{5}));
}

TEST(ActionContainerRecord, StoredStatementListsBecomeSourceText)
{
    // Schema 4, a statement list (kind 0) whose breakpoint marks statement
    // index 1; the list: version 0, play and stop.
    const Bytes bytes =
        recordtest::Hex("04000000 00000000 2a000000 01000000 01000000 00000000 02000000 01000000 02000000");
    CFrameActionContainer frame;
    EXPECT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { frame.SerializeActions(ar); }), 0);
    EXPECT_EQ(frame.GetActionText(), CString(u"play();\nstop();"));
    EXPECT_EQ(frame.BreakpointLines(), (std::vector<int32_t>{2}));
    // Other containers read the list through and keep nothing.
    CActionContainer other;
    EXPECT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { other.SerializeActions(ar); }), 0);
    EXPECT_TRUE(other.GetActionText().IsEmpty());
}

// A container given a document must keep that document's total in step with each change to its own
// breakpoints. A null document is allowed and leaves every total alone.
TEST(ActionContainerBreakpoints, DocumentCountFollows)
{
    CSketchDoc doc;
    CActionContainer c;
    // Starts at -1 so that the 0 below proves that the call wrote it.
    int count = -1;
    std::unique_ptr<int[]> none(c.GetBreakpoints(count));
    EXPECT_EQ(count, 0);
    c.SetBreakpoint(&doc, 3);
    c.SetBreakpoint(&doc, 7);
    EXPECT_EQ(doc.GetBreakpointCount(), 2);
    c.RemoveBreakpoint(&doc, 3);
    EXPECT_EQ(doc.GetBreakpointCount(), 1);
    const int lines[] = {1, 2, 3, 4};
    c.UpdateBreakpoints(&doc, lines, 4);
    EXPECT_EQ(doc.GetBreakpointCount(), 4);
    EXPECT_EQ(c.GetBreakpointCount(), 4);
    c.RemoveAllBreakpoints(&doc);
    EXPECT_EQ(doc.GetBreakpointCount(), 0);

    CActionContainer other;
    other.SetActionText(CString(u"x"));
    other.SetBreakpoint(nullptr, 1);
    // Only the script is copied. The two containers compare equal although one has a breakpoint
    // and the other has none, so ActionsEqual does not look at breakpoints.
    c.CopyActions(other);
    EXPECT_TRUE(ActionsEqual(c, other));
    EXPECT_EQ(c.GetBreakpointCount(), 0);

    CStringArray warnings;
    // Both containers hold the same script here, so the breakpoint alone decides whether saving as
    // version 7 gives a warning.
    EXPECT_FALSE(c.GetSerializeWarning(7, warnings));
    EXPECT_TRUE(other.GetSerializeWarning(7, warnings));
    EXPECT_EQ(warnings.GetSize(), 1);
}

// ---------------------------------------------------------------------------
// Old action lists

Bytes PicActionBytes(int type, const CString& url = CString(), std::vector<uint8_t> data = {})
{
    CPicAction a;
    a.m_type = type;
    a.m_url = url;
    a.m_frameLabel = CString(u"intro");
    a.m_data = std::move(data);
    return recordtest::Store(0, [&](CArchive& ar) { a.Serialize(ar); });
}

// Every field set here has a value that a fresh action would not be expected to hold, so a field
// dropped by the record shows up in the comparison.
TEST(PicActionRecord, RoundTripOfTheNewestForm)
{
    CPicAction a;
    a.m_type = 17;
    a.m_url = CString(u"http://example.invalid/");
    a.m_frameNumber = 12;
    a.m_waitFrames = 3;
    a.m_sendMode = 2;
    a.m_layerNumber = CString(u"4");
    a.m_ints12[11] = 99;
    a.m_data = {1, 2, 3};
    const Bytes bytes = recordtest::Store(0, [&](CArchive& ar) { a.Serialize(ar); });
    // The first byte is the version of the action's form, and 10 is the newest one written.
    EXPECT_EQ(bytes[0], 10);
    CPicAction b;
    EXPECT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { b.Serialize(ar); }), 0);
    EXPECT_EQ(b.m_type, 17);
    EXPECT_EQ(b.m_url, a.m_url);
    EXPECT_EQ(b.m_frameNumber, 12);
    EXPECT_EQ(b.m_waitFrames, 3);
    EXPECT_EQ(b.m_sendMode, 2);
    EXPECT_EQ(b.m_layerNumber, CString(u"4"));
    EXPECT_EQ(b.m_ints12[11], 99);
    EXPECT_EQ(b.m_data, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(PicActionRecord, OldestFormsAndDamage)
{
    // Version 0: type, three multibyte texts, frame number.
    CPicAction a;
    // In order: version 0, type 8, the text "a" with its length before it, two empty texts, and
    // the frame number 5 in two bytes.
    EXPECT_EQ(recordtest::Load(recordtest::Hex("00 08 01 61 00 00 0500"), [&](CArchive& ar) { a.Serialize(ar); }), 0);
    EXPECT_EQ(a.m_type, 8);
    EXPECT_EQ(a.m_url, CString(u"a"));
    EXPECT_EQ(a.m_frameNumber, 5);
    // This form has no wait count, so the field must hold -16000 after the read.
    EXPECT_EQ(a.m_waitFrames, -16000);
    // A text of a version above 10.
    CPicAction b;
    EXPECT_EQ(recordtest::Load(recordtest::Hex("0b 08 00 00 00"), [&](CArchive& ar) { b.Serialize(ar); }), 3);
    // A data block longer than the data fails the read.
    Bytes big = PicActionBytes(5, CString(), {7, 7});
    // The record ends with a four-byte count and the two data bytes. The count therefore starts
    // six bytes from the end, and these lines turn it from 2 into 0x7fffffff.
    big[big.size() - 6] = 0xff;
    big[big.size() - 5] = 0xff;
    big[big.size() - 4] = 0xff;
    big[big.size() - 3] = 0x7f;
    CPicAction c;
    EXPECT_EQ(recordtest::Load(big, [&](CArchive& ar) { c.Serialize(ar); }), CArchiveException::endOfFile);
}

// A list is a four-byte count followed by that many actions. One container is used for all the
// reads, which also shows that each read replaces the text left by the one before.
TEST(PicActionList, EmptyListsAndSkippedActionsReadCleanly)
{
    CFrameActionContainer f;
    EXPECT_EQ(recordtest::Load(recordtest::Hex("00000000"), [&](CArchive& ar) { f.SerializePicActions(ar); }), 0);
    Bytes one = recordtest::Hex("01000000");
    // An action of type 0 is read through but yields no statement, and this is not an error.
    const Bytes skipped = PicActionBytes(0);
    one.insert(one.end(), skipped.begin(), skipped.end());
    EXPECT_EQ(recordtest::Load(one, [&](CArchive& ar) { f.SerializePicActions(ar); }), 0);
    // An action is converted to its statement: a go-to of the label it
    // names.
    Bytes goto8 = recordtest::Hex("01000000");
    const Bytes action = PicActionBytes(8);
    goto8.insert(goto8.end(), action.begin(), action.end());
    EXPECT_EQ(recordtest::Load(goto8, [&](CArchive& ar) { f.SerializePicActions(ar); }), 0);
    EXPECT_EQ(f.GetActionText(), CString(u"gotoAndStop(\"intro\");\n"));
    // The single-action form has no count in front. The text is one statement and not two, so the
    // earlier one was replaced.
    EXPECT_EQ(recordtest::Load(action, [&](CArchive& ar) { f.SerializeOldAction(ar); }), 0);
    EXPECT_EQ(f.GetActionText(), CString(u"gotoAndStop(\"intro\");\n"));
    // A skipped action also replaces: it leaves the text empty.
    EXPECT_EQ(recordtest::Load(skipped, [&](CArchive& ar) { f.SerializeOldAction(ar); }), 0);
    EXPECT_TRUE(f.GetActionText().IsEmpty());
    // A damaged list keeps the statements read before the damage.
    Bytes damaged = recordtest::Hex("02000000");
    damaged.insert(damaged.end(), action.begin(), action.end());
    // The list promises two actions, but the second is cut off after four bytes.
    damaged.insert(damaged.end(), action.begin(), action.begin() + 4);
    EXPECT_EQ(recordtest::Load(damaged, [&](CArchive& ar) { f.SerializePicActions(ar); }),
              CArchiveException::endOfFile);
    EXPECT_EQ(f.GetActionText(), CString(u"gotoAndStop(\"intro\");\n"));
    // A count beyond the data.
    EXPECT_EQ(recordtest::Load(recordtest::Hex("ffffff7f"), [&](CArchive& ar) { f.SerializePicActions(ar); }),
              CArchiveException::endOfFile);
    // Storing gives just a count of zero; scripts are not turned back into old actions.
    EXPECT_EQ(recordtest::AsHex(recordtest::Store(130, [&](CArchive& ar) { f.SerializePicActions(ar); })),
              "00 00 00 00");
}

// ---------------------------------------------------------------------------
// Document folder

class ScriptRecorder : public wadr::shapetest::NullHandler
{
public:
    // Null breakpoints and collapse texts are logged as "null" so that they differ from empty
    // ones. The brackets around the file name are empty for both. Returning null means no error,
    // so the writer under test carries on.
    wadr::QELTErrorPtr startActionscript(const char* b, const char* c, const char* f) override
    {
        log.push_back(std::string("start ") + (b ? b : "null") + " " + (c ? c : "null") + " [" + (f ? f : "") + "]");
        return nullptr;
    }
    wadr::QELTErrorPtr startProperty(wadr::CXKSPropertyType p) override
    {
        log.push_back("property " + std::to_string(int{p}));
        return nullptr;
    }
    wadr::QELTErrorPtr appendCDATASection(const char* t, int n) override
    {
        log.push_back("cdata [" + std::string(t) + "] " + std::to_string(n));
        return nullptr;
    }
    // Not logged, so the expected lists hold no entry between the text and "end".
    wadr::QELTErrorPtr endProperty(wadr::CXKSPropertyType) override { return nullptr; }
    wadr::QELTErrorPtr endActionscript() override
    {
        log.push_back("end");
        return nullptr;
    }
    std::vector<std::string> log;
};

// One recorder serves all three containers. The first adds nothing to the log, and the log is
// cleared before the third.
TEST(ActionContainerXKS, InlineScriptsAndControlCharacters)
{
    ScriptRecorder w;
    CFrameActionContainer empty;
    // A container without a script writes no element at all, not even an empty one.
    empty.WriteXKSActionscript(&w, nullptr);
    EXPECT_TRUE(w.log.empty());

    CFrameActionContainer controls;
    controls.SetActionText(CString(u"\x01\x02\x1f"));
    controls.WriteXKSActionscript(&w, nullptr);
    // The script is not empty, so the element is written, but its control characters are all
    // dropped and the text in it is empty.
    EXPECT_EQ(w.log, (std::vector<std::string>{"start null null []", "property 59", "cdata [] -1", "end"}));

    w.log.clear();
    CFrameActionContainer script;
    // The tab is kept, the carriage return and line feed become one line feed, and the bell
    // character \x07 is dropped.
    script.SetActionText(CString(u"a\tb\r\n]]>\x07"));
    script.SetBreakpoint(nullptr, 2);
    script.SetCodeCollapse(CString(u"1,2"));
    script.WriteXKSActionscript(&w, nullptr);
    // Line endings are made one kind; the writer itself splits "]]>".
    EXPECT_EQ(w.log, (std::vector<std::string>{"start 2  []", "property 59", "cdata [a\tb\n]]>] -1", "end"}));
}

// A document held in memory with script files in it.
class ScriptFiles
{
public:
    explicit ScriptFiles(wadr::CWadrel_Container_OpenMode mode = wadr::kContainerNew)
    {
        // The address of the shared id names the document to the memory container. Every instance
        // passes the same address, so one opened for reading asks for the document that an earlier
        // one wrote.
        EXPECT_EQ(wadr::CWadrel::OpenXKSCustom(&Id(), mode, file, wadr::getMemContainerFactory(), nullptr, nullptr),
                  nullptr);
    }
    // Closing happens here, so a test must let the writing instance go out of scope before it
    // opens the document again.
    ~ScriptFiles() { wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr); }
    static int& Id()
    {
        static int id;
        return id;
    }
    wadr::CXKSFile* file = nullptr;
};

TEST(ActionContainerXKS, ScriptFilesOnlyByPlainName)
{
    {
        ScriptFiles written;
        ASSERT_TRUE(written.file);
        ASSERT_TRUE(XKSUtilities::WriteActionscriptFileToXKS(written.file, std::string("frame1.as"),
                                                             std::string("gotoAndPlay(2);")));
        wadr::CXKSFile* file = written.file;

        CFrameActionContainer a;
        // The file's text wins over the inline text passed along, and its name is remembered for
        // writing.
        a.ReadXKSActionscript(file, "3,5", "1", "frame1.as", CString(u"inline();"));
        EXPECT_EQ(a.GetActionText(), CString(u"gotoAndPlay(2);"));
        EXPECT_EQ(a.GetScriptFileName(), CString(u"frame1.as"));
        EXPECT_EQ(a.BreakpointLines().size(), 2u);
        EXPECT_TRUE(a.GetCodeCollapse().IsEmpty());

        // Parent folders, absolute paths, subfolders, drive prefixes and backslashes are refused,
        // and a plain name without a file behind it fares the same: the inline text stays and no
        // name is remembered.
        for (const char* bad : {"../outside.as", "/etc/passwd", "sub/x.as", "C:x.as", "..", "a\\b.as", "missing.as"}) {
            SCOPED_TRACE(bad);
            CFrameActionContainer b;
            b.ReadXKSActionscript(file, nullptr, nullptr, bad, CString(u"inline();"));
            EXPECT_EQ(b.GetActionText(), CString(u"inline();"));
            EXPECT_TRUE(b.GetScriptFileName().IsEmpty());
        }

        // Writing goes back into the file it came from.
        ScriptRecorder w;
        // Setting a new text does not forget the file name, so the write below updates frame1.as.
        a.SetActionText(CString(u"stop();"));
        a.WriteXKSActionscript(&w, file);
        std::string text;
        ASSERT_TRUE(XKSUtilities::ReadActionscriptFileFromXKS(file, std::string("frame1.as"), text));
        EXPECT_EQ(text, "stop();");
        // The element names the file and keeps the breakpoints.
        EXPECT_EQ(w.log.front(), "start 3,5 null [frame1.as]");
        // Without a file (the clipboard) the script goes inline.
        w.log.clear();
        a.WriteXKSActionscript(&w, nullptr);
        EXPECT_EQ(w.log[1], "property 59");
        // After an inline write the container no longer refers to the file.
        EXPECT_TRUE(a.GetScriptFileName().IsEmpty());
    }

    // A failed file write (a document open for reading) throws the integer 1.
    ScriptFiles readOnly(wadr::kContainerRead);
    if (!readOnly.file)
        GTEST_SKIP() << "the memory container keeps no document to open for reading";
    ScriptRecorder w;
    CFrameActionContainer c;
    // Depends on the block above, which wrote frame1.as and closed the document. Reading works in
    // this mode, so the name is remembered and the write below has a file to fail on.
    c.ReadXKSActionscript(readOnly.file, nullptr, nullptr, "frame1.as", CString());
    EXPECT_EQ(c.GetScriptFileName(), CString(u"frame1.as"));
    c.SetActionText(CString(u"play();"));
    EXPECT_THROW(c.WriteXKSActionscript(&w, readOnly.file), int);
}

} // namespace
