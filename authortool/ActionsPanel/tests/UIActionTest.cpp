// Stored statement lists read from hand-written records and rendered as
// script source (lines joined by line feeds, none after the last).
#include "ActionsPanel/UIAction.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ASCompilerShared/AscAutoFormat.h"
#include "Utility/MultiByteText.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

namespace {

// Writes a list record: version, count, then each statement's type id and
// the bytes its writer puts.
struct ListWriter
{
    CMemFile file;
    // Declared after the file it writes to, so it is built second and destroyed first, while the
    // file still exists.
    CArchive ar{&file, CArchive::store};
    // Closes a record with three empty strings, -1 and the implied flag. With flag 0 the statement
    // shows in the source; with 1, as in the last rendering case, its text is left out.
    void Tail(int32_t implied = 0)
    {
        ar << CString() << CString() << CString() << int32_t{-1} << implied;
    }
    std::string Finish()
    {
        // Closing comes first so that anything the archive still buffers is in the file before its
        // bytes are copied.
        ar.Close();
        // The length is passed because the records contain zero bytes, which would end a plain C
        // string early.
        return std::string(reinterpret_cast<const char*>(file.GetData()), static_cast<size_t>(file.GetLength()));
    }
};

// The count is written as given and not checked against what the callback stores, which lets a
// test claim more statements than there are.
std::string Record(int32_t version, const std::function<void(ListWriter&)>& statements, int32_t count)
{
    ListWriter w;
    w.ar << version << count;
    statements(w);
    return w.Finish();
}

// Turns an archive exception into the text "<failed>", which no case expects as real source. The
// cause is written only then, so a caller can preset it and see whether it changed; other
// exceptions pass through and fail the test.
CString Read(const std::string& bytes, int* cause = nullptr)
{
    CMemFile file;
    file.Write(bytes.data(), bytes.size());
    // Writing leaves the position at the end, where loading would find nothing.
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    UIActionList list;
    try {
        list.Serialize(ar);
    } catch (const CArchiveException& e) {
        if (cause)
            *cause = e.m_cause;
        return CString(u"<failed>");
    }
    return list.ToSource(0, 0);
}

std::string Utf8(const CString& text)
{
    return text.ToUtf8();
}

}  // namespace

TEST(UIActionTest, StatementsRenderFromHandWrittenRecords)
{
    struct Case
    {
        const char* name;
        int count;
        std::function<void(ListWriter&)> write;
        const char* source;
    };
    const Case cases[] = {
        {"goto with scene and label", 1,
         [](ListWriter& w) {
             // Each record starts with the type id and a schema number, here 0 and 2; the fields
             // that follow depend on the type.
             w.ar << int32_t{0} << int32_t{2} << int32_t{1} << CString(u"Scene 2") << CString(u"intro") << int32_t{0};
             w.Tail();
         },
         "gotoAndStop(\"Scene 2\", \"intro\");"},
        {"set variable, single quotes", 1,
         [](ListWriter& w) {
             w.ar << int32_t{24} << int32_t{2} << CString(u"x") << int32_t{0} << CString(u"it's \"y\"") << int32_t{0};
             // Tail() does not fit here: this type keeps its quote character as 16 bits between
             // the -1 and the implied flag. That character becomes the outer quote of the value,
             // as the next case shows with a double quote.
             w.ar << CString() << CString() << CString() << int32_t{-1} << uint16_t{u'\''} << int32_t{0};
         },
         "x = 'it's \\\"y\\\"';"},
        {"set variable, double quotes", 1,
         [](ListWriter& w) {
             w.ar << int32_t{24} << int32_t{2} << CString(u"x") << int32_t{0} << CString(u"y") << int32_t{0};
             w.ar << CString() << CString() << CString() << int32_t{-1} << uint16_t{u'"'} << int32_t{0};
         },
         "x = \"y\";"},
        {"if with end-if", 3,
         [](ListWriter& w) {
             // Type 15 opens a block and 18 closes it, so the play() between them is indented by
             // one tab and the brace returns to the margin.
             w.ar << int32_t{15} << int32_t{2} << CString(u"a > 1");
             w.Tail();
             w.ar << int32_t{1} << int32_t{2};
             w.Tail();
             w.ar << int32_t{18} << int32_t{2};
             w.Tail();
         },
         "if (a > 1) {\n\tplay();\n}"},
        {"function with a type, public and static", 3,
         [](ListWriter& w) {
             // The stored name carries the return type: "area:Number" with parameters "a, b" is
             // split into area(a, b):Number. The two bits set in 0x05 give the words public and
             // static. Schema 4 is accepted for this type, while type 27 is refused at 3 further
             // down, so the newest schema differs by type.
             w.ar << int32_t{37} << int32_t{4} << CString(u"area:Number") << CString(u"a, b") << uint32_t{0x05}
                  << uint8_t{0};
             w.Tail();
             w.ar << int32_t{40} << int32_t{2} << CString(u"a * b");
             w.Tail();
             w.ar << int32_t{38} << int32_t{2};
             w.Tail();
         },
         "public static function area(a, b):Number {\n\treturn a * b;\n}"},
        {"trace as expression and as literal", 2,
         [](ListWriter& w) {
             // The number after the text tells an expression from a literal: 1 prints message
             // bare, 0 puts the text in quotes and escapes the quotes inside it.
             w.ar << int32_t{27} << int32_t{2} << CString(u"message") << int32_t{1};
             w.Tail();
             w.ar << int32_t{27} << int32_t{2} << CString(u"say \"hi\"") << int32_t{0};
             w.Tail();
         },
         "trace(message);\ntrace(\"say \\\"hi\\\"\");"},
        {"getURL with an empty window and POST", 1,
         [](ListWriter& w) {
             // The empty window is still printed as "", since the method is read by position and
             // must stay the third argument.
             w.ar << int32_t{5} << int32_t{2} << CString(u"http://example.org/") << CString() << int32_t{0}
                  << int32_t{0} << int32_t{2};
             w.Tail();
         },
         "getURL(\"http://example.org/\", \"\", \"POST\");"},
        {"startDrag with constrain", 1,
         [](ListWriter& w) {
             // The four bounds are stored as strings but come out bare, as numbers. The stored 77
             // appears nowhere in the expected source.
             w.ar << int32_t{26} << int32_t{2} << CString(u"clip") << int32_t{0} << CString(u"0") << CString(u"10")
                  << CString(u"100") << CString(u"110") << int32_t{0} << int32_t{1} << int32_t{77};
             w.Tail();
         },
         "startDrag(\"clip\", false, 0, 10, 100, 110);"},
        {"implied closing brace leaves no line", 3,
         [](ListWriter& w) {
             w.ar << int32_t{15} << int32_t{2} << CString(u"ok");
             w.Tail();
             w.ar << int32_t{2} << int32_t{2};
             w.Tail();
             // The implied brace loses its text but not its place in the list, so the separator
             // after stop(); remains and the source ends in a line feed.
             w.ar << int32_t{18} << int32_t{2};
             w.Tail(1);
         },
         "if (ok) {\n\tstop();\n"},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, as all cases share the one expectation below.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8(Read(Record(1, c.write, c.count))), c.source);
    }
}

TEST(UIActionTest, ListVersionZeroStoresNoRecordForMarkers)
{
    // Play and end-of-loop hold no bytes in a list of version 0.
    const std::string bytes = Record(
        0, [](ListWriter& w) { w.ar << int32_t{1} << int32_t{21}; }, 2);
    // The two ids stand side by side. A reader that looked for a schema after the first would take
    // 21 for the schema of play.
    EXPECT_EQ(Utf8(Read(bytes)), "play();\n}");
}

TEST(UIActionTest, DamagedOrNewerRecordsRaiseCauseThree)
{
    struct Case
    {
        const char* name;
        std::function<void(ListWriter&)> write;
    };
    const Case cases[] = {
        {"type 35", [](ListWriter& w) { w.ar << int32_t{35}; }},
        {"type 86", [](ListWriter& w) { w.ar << int32_t{86}; }},
        {"type -1", [](ListWriter& w) { w.ar << int32_t{-1}; }},
        {"schema above the newest", [](ListWriter& w) { w.ar << int32_t{27} << int32_t{3} << CString(u"x"); }},
        {"marker schema above the newest", [](ListWriter& w) { w.ar << int32_t{1} << int32_t{3} << CString(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value other than 3, so a read that does not fail cannot pass the check on
        // the cause.
        int cause = -1;
        EXPECT_EQ(Utf8(Read(Record(1, c.write, 1), &cause)), "<failed>");
        EXPECT_EQ(cause, 3);
    }
    // A count beyond the stored bytes is refused before anything is made.
    int cause = -1;
    // Only version and count are stored, 8 bytes, against a claim of 1073741824 statements.
    EXPECT_EQ(Utf8(Read(Record(1, [](ListWriter&) {}, 1 << 30), &cause)), "<failed>");
    EXPECT_EQ(cause, 3);
}

TEST(UIActionTest, OlderSchemasReadMultibyteStrings)
{
    // A function of schema 0 holds its name and parameters only, multibyte.
    const std::string bytes = Record(
        1,
        [](ListWriter& w) {
            w.ar << int32_t{37} << int32_t{0} << MBCString(CString(u"go")) << MBCString(CString(u"n"));
        },
        1);
    // Neither return type nor modifiers are stored at this schema, so none are printed; the brace
    // stays open because the list has no closing statement.
    EXPECT_EQ(Utf8(Read(bytes)), "function go(n) {");
    // A for loop of schema 0: its condition alone.
    const std::string loop = Record(
        1, [](ListWriter& w) { w.ar << int32_t{44} << int32_t{0} << CString(u"i < 3"); }, 1);
    // The missing start and step leave their places blank, but both semicolons stay.
    EXPECT_EQ(Utf8(Read(loop)), "for (; i < 3; ) {");
}

TEST(UIActionTest, ArgumentsAndFormatCodes)
{
    UIActionTrace trace;
    trace.m_message.m_value = CString(u"a\"b");
    // %q quotes with single and %P with double quotes, both escaping the inner quote. The unknown
    // %x and the lone % at the end are copied as they are and use up no argument, so two arguments
    // suffice.
    EXPECT_EQ(Utf8(trace.FormatStr(0, u"%q|%P|%x|100%", &trace.m_message, &trace.m_message)),
              "'a\\\"b'|\"a\\\"b\"|%x|100%");
    {
        // While this object lives, the inner quote is printed without a backslash. The braces end
        // its life before the expectations that follow.
        AscAutoFormat formatting;
        EXPECT_EQ(Utf8(trace.m_message.FormatStr(0)), "\"a\"b\"");
    }
    UIActionParam empty(u"", 1);
    // For an empty expression %Q prints a placeholder and %E prints nothing.
    EXPECT_EQ(Utf8(trace.FormatStr(0, u"[%Q][%E]", &empty, &empty)), "[not_set_yet][]");

    UIActionGoto go;
    EXPECT_EQ(Utf8(go.GetActionText(0)), "gotoAndPlay(1);");
    UIActionFrameBase& base = go;
    // In both calls the result agrees with the flag left on the frame: 2 gives true and 1, then 1
    // gives false and 0.
    EXPECT_TRUE(base.SetFrameType(2));
    EXPECT_EQ(go.m_frame.m_isExpression, 1);
    EXPECT_FALSE(base.SetFrameType(1));
    EXPECT_EQ(go.m_frame.m_isExpression, 0);

    UIActionSetProperty property;
    EXPECT_EQ(Utf8(property.GetActionText(0)), "setProperty(\"\", _alpha, \"\");");
    UIActionEvaluate evaluate;
    // Leading and trailing blanks are kept. The bracketed text and the blank one get no semicolon,
    // while "a = 1" does.
    evaluate.m_expression.m_value = CString(u"  [1, 2] ");
    EXPECT_EQ(Utf8(evaluate.GetActionText(0)), "  [1, 2] ");
    evaluate.m_expression.m_value = CString(u"a = 1");
    EXPECT_EQ(Utf8(evaluate.GetActionText(0)), "a = 1;");
    evaluate.m_expression.m_value = CString(u"   ");
    EXPECT_EQ(Utf8(evaluate.GetActionText(0)), "   ");
    UIActionFSCommand command;
    EXPECT_EQ(Utf8(command.GetActionText(0)), "fscommand(\"\");");
    // An empty literal argument is dropped from the call, but an empty expression is shown as a
    // placeholder.
    command.m_arguments.m_isExpression = 1;
    EXPECT_EQ(Utf8(command.GetActionText(0)), "fscommand(\"\", not_set_yet);");
    UIActionReturn ret;
    EXPECT_EQ(Utf8(ret.GetActionText(0)), "return;");
    UIActionForIn forIn;
    EXPECT_EQ(Utf8(forIn.GetActionText(0)), "for (not_set_yet in not_set_yet) {");
}
