// The compile context: its reports (one per line in a row, message
// templates, source lines), the versions a parse runs with, the version
// gates, and the debug data it hands to the debug recorder.
#include <gtest/gtest.h>

#include "AscTestSupport.h"

#include <memory>
#include <string>
#include <vector>

#include "ASCompilerShared/AsCompiler.h"
#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsScan.h"
#include "ASCompilerShared/AsStream.h"
#include "ASCompilerShared/AsMsgsInternal.h"
#include "ASCompilerShared/AsParse.h"

namespace {

// A null pointer comes out as "(none)" and an empty text as "", so an expectation can tell a
// missing source line or file from a blank one.
std::string U8(const char16_t* text)
{
    return text ? CString(text).ToUtf8() : std::string("(none)");
}

// A context that keeps a copy of every report it is handed.
class Context : public AsCompiler {
public:
    // The parameters come in the opposite order to the base constructor's. The 77 is the key of
    // the debug data: DebugDataGoesToTheRecorderOnce looks its entry up with recorder.Find(77).
    explicit Context(AsActionsContainerInfo* info = nullptr, AscDebugRecorder* debug = nullptr)
        : AsCompiler(debug, info, 77)
    {
    }
    using AsCompiler::ReportError;
    // Declaring this override hides the base overloads that take a stream, an id and a line, and
    // the using line above brings them back. Those overloads end up here too, but a report dropped
    // for repeating its line does not, so the size of reports counts what was really issued.
    void ReportError(AsError* error) override
    {
        AsCompiler::ReportError(error);
        // The copy is taken by value, so a test can still read the report when the context has
        // moved on to another one.
        reports.push_back(*error);
    }
    std::vector<AsError> reports;
};

TEST(CompileContext, OneReportPerLineInARow)
{
    // A report is compared with the one just before it, not with all earlier lines: 3, 5, 3 gives
    // three reports, while 1, 2, 2, 2, 1 gives three because the run of 2s counts once.
    const struct {
        std::vector<int> lines;
        size_t reports;
    } cases[] = {{{3, 3}, 1}, {{3, 5, 3}, 3}, {{1, 2, 2, 2, 1}, 3}};
    for (const auto& c : cases) {
        Context context;
        for (int line : c.lines)
            context.ReportError(nullptr, 1000, line);
        EXPECT_EQ(context.reports.size(), c.reports);
        // With false as argument, warnings are left out of the count, so this holds because errors
        // were reported.
        EXPECT_TRUE(context.ErrorsExist(false));
    }
    // The first of a line stays.
    Context context;
    context.ReportError(nullptr, 1001, 3);
    // The rule looks at the line and not at the severity or id, so a warning is dropped when an
    // error has just been reported on the same line.
    context.ReportWarning(nullptr, 1002, 3);
    ASSERT_EQ(context.reports.size(), 1u);
    EXPECT_EQ(context.GetLastReport()->GetID(), 1001);
}

TEST(CompileContext, MessagesFillTheirTemplates)
{
    // LoadMessages is given XML text, so the parser is put in place first.
    asctest::UseXmlParser();
    // A percent sign always takes the next character with it. In 9002 "%1" becomes X, "%x" and
    // "%%" give nothing, and the 2 after "%%" is therefore plain text and no argument number,
    // which leaves "X2 end".
    AsMsgsInternal::LoadMessages(u"<errors>"
                                 u"<error id=\"9001\" text=\"a%1b%2c%3d\"/>"
                                 u"<error id=\"9002\" text=\"%1%x%%2 end%\"/>"
                                 u"<error id=\"9003\" text=\"100% %3\"/>"
                                 u"</errors>");
    const struct {
        int id;
        const char16_t* expected;
    } cases[] = {
        {9001, u"aXbYcZd"},
        {9002, u"X2 end"},  // "%x", "%%" and a final "%" vanish
        {9003, u"100Z"},    // "% " vanishes with the blank
    };
    Context context;
    // Every report gets a line of its own. On a repeated line the second report would be dropped,
    // and GetLastReport would still return the message of the case before.
    int line = 1;
    for (const auto& c : cases) {
        context.ReportError(nullptr, c.id, line++, u"X", u"Y", u"Z");
        EXPECT_EQ(U8(context.GetLastReport()->GetMessage()), U8(c.expected)) << c.id;
    }
    context.ReportError(nullptr, 9001, line++);
    EXPECT_EQ(U8(context.GetLastReport()->GetMessage()), "abcd") << "absent arguments are empty";
    // An id without a template still yields a readable message that carries the id.
    context.ReportError(nullptr, 4321, line++);
    EXPECT_EQ(U8(context.GetLastReport()->GetMessage()), "Unknown error ID #4321");
}

TEST(CompileContext, SourceLinesComeFromTheStreamsText)
{
    // Line ends CR LF, CR and LF.
    const char16_t text[] = u"a\r\nb\rc\nd";
    // The second argument, "frame", does not count as a file: the reports below have a null file,
    // as neither the stream's fileName nor a current file name is set.
    AsStrStream stream(text, u"frame", 4, 0);
    const struct {
        int line;
        const char* source;
    } cases[] = {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {9, "(none)"}, {0, "(none)"}};
    for (const auto& c : cases) {
        Context context;
        context.ReportError(&stream, 1000, c.line);
        EXPECT_EQ(U8(context.GetLastReport()->GetSourceLine()), c.source) << c.line;
        EXPECT_EQ(context.GetLastReport()->GetFile(), nullptr);
    }
    // An empty line is a line.
    AsStrStream blank(u"x\n\ny", u"", 0, 0);
    Context context;
    context.ReportError(&blank, 1000, 2);
    EXPECT_EQ(U8(context.GetLastReport()->GetSourceLine()), "");
    // The report names the stream's file, else the current file.
    context.SetCurrentFileName(CString(u"/c/Main.as"));
    context.ReportError(&blank, 1000, 3);
    EXPECT_EQ(U8(context.GetLastReport()->GetFile()), "/c/Main.as");
    blank.fileName = CString(u"/c/inc.as");
    context.ReportWarning(&blank, 1000, 1);
    EXPECT_EQ(U8(context.GetLastReport()->GetFile()), "/c/inc.as");
    EXPECT_TRUE(context.GetLastReport()->IsWarning());
    EXPECT_TRUE(context.ErrorsExist(true));
    EXPECT_TRUE(context.ErrorsExist(false)) << "the errors before the last report count";
    // Warnings alone are no errors.
    Context warned;
    // True asks for warnings as well as errors, false for errors alone, so a lone warning answers
    // the two calls differently.
    warned.ReportWarning(&blank, 1000, 1);
    EXPECT_TRUE(warned.ErrorsExist(true));
    EXPECT_FALSE(warned.ErrorsExist(false));
}

TEST(CompileContext, VersionsOfAParse)
{
    // A zero asks for a default. Player 0 becomes 8, and script version 0 follows the player: 1
    // for player 6, 2 from player 7 on. An explicit script version is kept whatever the player, as
    // in 6 with 2 and 9 with 1.
    const struct {
        int player;
        int as;
        int wantPlayer;
        int wantAs;
    } cases[] = {{0, 0, 8, 2}, {6, 0, 6, 1}, {7, 0, 7, 2}, {6, 2, 6, 2}, {9, 1, 9, 1}};
    for (const auto& c : cases) {
        Context context;
        AsNode* root = nullptr;
        // ActionScript 2 without a class path has no intrinsic top level: a
        // warning, and type checking goes off.
        EXPECT_EQ(context.ParseString(kActionFrame, u"stop();", 1, &root, c.player, c.as), c.wantAs == 1);
        // The caller owns a reference to the tree and must release it; the pointer is tested
        // because a parse that reports failure may leave no tree.
        if (root)
            root->Release();
        EXPECT_EQ(context.GetPlayerVersion(), c.wantPlayer);
        EXPECT_EQ(context.GetActionScriptVersion(), c.wantAs);
        EXPECT_EQ(context.GetActionType(), kActionFrame);
        // The flags are not just those passed in: the context adds the type checking bit itself
        // when it switches checking off.
        EXPECT_EQ(context.GetParseFlags(), c.wantAs == 2 ? kAsParseTypecheckOff | 1u : 1u);
    }
    // Mode 0 parses nothing: the text comes back as a string node.
    Context context;
    AsNode* root = nullptr;
    EXPECT_TRUE(context.ParseString(kActionFragment, u"a + b", 0, &root, 0, 0));
    auto* text = dynamic_cast<AsString*>(root);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetString(), CString(u"a + b"));
    EXPECT_EQ(root->GetReferenceCount(), 1) << "the caller's reference";
    EXPECT_TRUE(context.reports.empty());
    root->Release();
}

TEST(CompileContext, VersionGatesReportAtTheCurrentLine)
{
    // An error of 0 is still a report, unlike -1: a statement that needs player 8 and a script
    // that needs language version 3 are refused under id 0.
    const struct {
        const char* gate;
        int player;
        int as;
        int required;
        int error;  // -1: no report
    } cases[] = {
        {"statement", 5, 0, 6, 1059}, {"statement", 3, 0, 4, 1019}, {"statement", 4, 0, 5, 1017},
        {"statement", 6, 0, 7, 1150}, {"statement", 7, 0, 8, 0},     {"statement", 6, 0, 6, -1},
        {"expression", 4, 0, 5, 1018}, {"expression", 5, 0, 6, 1060}, {"expression", 6, 0, 7, 1151},
        {"expression", 3, 0, 4, 1020}, {"language", 6, 1, 2, 1124},   {"language", 8, 2, 2, -1},
        {"language", 8, 2, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.gate) + " " + std::to_string(c.required));
        Context context;
        AsNode* root = nullptr;
        // The parse sets the versions the gates compare with and leaves the scanner a stream whose
        // line and text their reports use.
        context.ParseString(kActionFrame, u"one\ntwo", 1, &root, c.player, c.as);
        if (root)
            root->Release();
        // This empties the test's copies. A parse with script version 2 has already left its class
        // path warning there, which would spoil the count below.
        context.reports.clear();
        context.GetScanner()->GetCurrentStream()->line = 2;
        const std::string gate = c.gate;
        if (gate == "statement")
            context.RequireKesto(c.required);
        else if (gate == "expression")
            context.ExprRequireKesto(c.required);
        else
            context.RequireASVersion(c.required);
        if (c.error < 0) {
            EXPECT_TRUE(context.reports.empty());
            continue;
        }
        ASSERT_EQ(context.reports.size(), 1u);
        EXPECT_EQ(context.reports[0].GetID(), c.error);
        EXPECT_EQ(context.reports[0].GetLine(), 2);
        EXPECT_EQ(U8(context.reports[0].GetSourceLine()), "two");
        EXPECT_FALSE(context.reports[0].IsWarning());
    }
}

TEST(CompileContext, DebugOffsetsKeepTheHighestLinePerCodeOffset)
{
    Context context;
    context.AddDebugOffset(1, 4, 10);
    context.AddDebugOffset(1, 7, 10);
    context.AddDebugOffset(1, 7, 20);
    context.AddDebugOffset(1, 4, 20);
    context.AddDebugOffset(0, 0, 30);  // no module and no line: nothing
    ASSERT_EQ(context.GetDebugOffsets().size(), 2u);
    EXPECT_EQ(context.GetDebugOffsets()[0]->line, 7);
    EXPECT_EQ(context.GetDebugOffsets()[1]->line, 7);

    // Code inserted at 15 moves what lies from there on.
    context.AddDebugOffset(1, 8, 25);
    // The record at 10 lies before 15 and stays; those at 20 and 25 move by 10 to 30 and 35.
    context.AdjustDebugOffsets(15, 30, 10);
    // This is a reference, so the record added further down shows in it too.
    const auto& offsets = context.GetDebugOffsets();
    EXPECT_EQ(offsets[0]->codeOffset, 10);
    EXPECT_EQ(offsets[1]->codeOffset, 30);
    EXPECT_EQ(offsets[2]->codeOffset, 35);
    // The map follows: a record at a moved offset merges with it.
    context.AddDebugOffset(1, 9, 30);
    EXPECT_EQ(offsets.size(), 3u);
    EXPECT_EQ(offsets[1]->line, 9);
}

TEST(CompileContext, DebugDataGoesToTheRecorderOnce)
{
    AsActionsContainerInfo info;
    info.moduleId = 0x12345;
    info.SetModuleName(CString(u"Scene 1: frame 1"));
    info.breakpointCount = 2;
    info.breakpointLines = {3, 4};
    info.scriptTag = 9;
    AscDebugRecorder recorder;
    Context context(&info, &recorder);
    EXPECT_EQ(context.GetModuleName(), CString(u"Scene 1: frame 1"));
    AsNode* root = nullptr;
    context.ParseString(kActionFrame, u"a\nb\nc", kAsParseDebug | 1, &root, 0, 0);
    ASSERT_EQ(context.GetScripts().size(), 1u) << "the parsed text is a debug script";
    // The module id is the key, so a second script for the same module is ignored, name and text
    // alike.
    context.AddScript(info.moduleId, u"other", u"x", 1);
    EXPECT_EQ(context.GetScripts().begin()->second->name, CString(u"Scene 1: frame 1")) << "the first stays";
    context.AddDebugOffset(info.moduleId, 3, 0);  // line 4 has no code
    context.WriteDebugInfo();

    const AscActionScriptDebug* entry = recorder.Find(77);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->GetScripts().size(), 1u);
    EXPECT_EQ(entry->GetScripts()[0]->text, CString(u"a\nb\nc"));
    EXPECT_EQ(entry->GetScripts()[0]->tag, 9u);
    EXPECT_EQ(entry->GetOffsets().size(), 1u);
    EXPECT_EQ(entry->GetBreakpoints(), std::vector<unsigned>{(3u << 16) | 0x2345u})
        << "only the breakpoint on a line with code";
    EXPECT_EQ(context.GetModuleId(), 0) << "the module identity went with it";

    context.WriteDebugInfo();
    EXPECT_EQ(entry->GetScripts().size(), 1u) << "a second call writes nothing";
    EXPECT_EQ(entry->GetOffsets().size(), 1u);
    EXPECT_EQ(entry->GetBreakpoints().size(), 1u);
}

TEST(CompileContext, KeptNodesLiveUntilTheEndOfTheParseAndTheFileTableIsShared)
{
    // The destructor counts through a reference, so the counter has to be declared before the
    // context and outlive it.
    struct Counted : AsNode {
        explicit Counted(int& gone) : gone(gone) {}
        ~Counted() override { ++gone; }
        int GetType() const override { return kAsNodeEmpty; }
        int& gone;
    };
    int gone = 0;
    {
        Context context;
        auto* node = new Counted(gone);
        context.AddNode(node);
        context.AddNode(nullptr);
        // AddNode takes over the creator's reference and adds none. With a count of 2 the release
        // in ResetState would not destroy the node.
        EXPECT_EQ(node->GetReferenceCount(), 1);
        context.ResetState();
        EXPECT_EQ(gone, 1);
        context.AddNode(new Counted(gone));
    }
    EXPECT_EQ(gone, 2) << "the context releases what it keeps";

    // The table exists while at least one context lives, so this also fails if a context from an
    // earlier test is still around.
    EXPECT_EQ(AsCompiler::GetGlobalFileTable(), nullptr);
    {
        Context a;
        ASSERT_NE(AsCompiler::GetGlobalFileTable(), nullptr);
        (*AsCompiler::GetGlobalFileTable())[CString(u"a.B")] = CString(u"class a.B {}");
        {
            // The second context finds the entry stored through the first, and its end must not
            // free the table the first still uses.
            Context b;
            EXPECT_EQ(AsCompiler::GetGlobalFileTable()->size(), 1u);
        }
        EXPECT_NE(AsCompiler::GetGlobalFileTable(), nullptr) << "still in use";
    }
    EXPECT_EQ(AsCompiler::GetGlobalFileTable(), nullptr) << "the last context frees it";
}

} // namespace
