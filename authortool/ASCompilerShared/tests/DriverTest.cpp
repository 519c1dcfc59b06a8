// The compile driver: the framing of each kind of block around what the
// code generator writes, what a failed compile leaves, source files and
// their encodings, debug data, and the host's part.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ASCompilerShared/ActionScriptCompiler.h"
#include "ASCompilerShared/AsKeywords.h"
#include "ASCompilerShared/AscAutoFormat.h"
#include "ASCompilerShared/AsMsgs.h"
#include "ASCompilerShared/AsCodeGen.h"
#include "AscTestSupport.h"

namespace fs = std::filesystem;

namespace {

using asctest::ReadFile;
using asctest::Scratch;
using asctest::WriteFile;

// A negative length, left when nothing was generated after a failed parse, prints as "none"; a
// length of 0 is expected as the empty string. The two must stay apart, since the tests below rely
// on the difference.
std::string Output(const ActionScriptCompiler& compiler)
{
    return compiler.GetOutputLength() < 0 ? "none"
                                          : asctest::Hex(compiler.GetOutputBytes(), compiler.GetOutputLength());
}

// A host that keeps its reports and answers feature questions as told.
class Host : public ActionScriptCompiler {
public:
    Host(int player, ACTIONTYPE type, AsActionsContainerInfo* info = nullptr)
        : ActionScriptCompiler(player, info, type, 0, 0)
    {
    }
    // The report is copied, so the tests can read its number, line and text after the compile has
    // returned.
    void ReportError(AsError* error) override { reports.push_back(*error); }
    int GetFeatureSupport(const char16_t* feature) override
    {
        asked.push_back(CString(feature).ToUtf8());
        // The feature question is the hook's way into a running compile. A frame script asks one
        // question, so the hook runs once for each such compile.
        if (duringParse)
            duringParse(*this);
        return featureAnswer;
    }
    CString ResolveErrorFilePath() override { return errorFile; }

    std::vector<AsError> reports;
    std::vector<std::string> asked;
    // 2 stands for no opinion. Of the answers 0, 1 and 2, only 1 turns the parse option on.
    int featureAnswer = 2;
    // A plain function pointer takes only a lambda without captures, so the hook gets the host as
    // its argument.
    void (*duringParse)(Host&) = nullptr;
    CString errorFile;
};



TEST(CompileDriver, EachKindOfBlockGetsItsFraming)
{
    // In these bytes 07 is stop, 06 is play and a lone 00 ends an action list. The button record
    // is a 16-bit offset (0 for the last record), the 16-bit condition 08 00 for release, then the
    // actions. Clip events begin with two reserved bytes, the union of all flags, then for each
    // handler its flags, a 32-bit size (2 here) and the code, and close with an all-zero flags
    // field. The flags fields are 16 bits wide for player 5 and 32 bits for player 6, hence 14
    // bytes against 20.
    const struct {
        const char* what;
        int player;
        ACTIONTYPE type;
        const char16_t* text;
        const char* bytes;
    } cases[] = {
        {"frame", 6, kActionFrame, u"stop();", "07 00"},
        {"frame of two", 6, kActionFrame, u"  play();\r\n\r\nstop();  ", "06 07 00"},
        {"empty frame", 6, kActionFrame, u"", "00"},
        {"button", 6, kActionButton, u"on (release) { stop(); }", "00 00 08 00 07 00"},
        {"button without actions", 6, kActionButton, u"\n", ""},
        {"clip events, player 5", 5, kActionClipEvents, u"onClipEvent (load) { stop(); }",
         "00 00 01 00 01 00 02 00 00 00 07 00 00 00"},
        {"clip events, player 6", 6, kActionClipEvents, u"onClipEvent (load) { stop(); }",
         "00 00 01 00 00 00 01 00 00 00 02 00 00 00 07 00 00 00 00 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Host compiler(c.player, c.type);
        EXPECT_TRUE(compiler.CompileScript(c.text, kEncodingUTF16, true));
        EXPECT_FALSE(compiler.ErrorsExist());
        EXPECT_EQ(Output(compiler), c.bytes);
        EXPECT_TRUE(compiler.reports.empty());
    }
    // A class file: ActionScript 2, whose compile without a class path
    // reports only the missing intrinsic top level (a warning).
    Host compiler(8, kActionClassFile);
    // The result does not tell success from failure: it is false here for a mere warning, and true
    // in the failed button compile below. ErrorsExist is what tells them apart.
    EXPECT_FALSE(compiler.CompileScript(u"class C { }", kEncodingUTF16, true)) << "warnings only";
    EXPECT_FALSE(compiler.ErrorsExist());
    // The class's prototype code, ending in its ASSetPropFlags call, then End.
    const std::string classBytes = Output(compiler);
    // 88 opens a constant pool action.
    EXPECT_EQ(classBytes.substr(0, 2), "88") << classBytes;
    // 3D is the function call action, followed by the End byte. Five characters cover two hex
    // pairs and the space between them.
    EXPECT_EQ(classBytes.substr(classBytes.size() - 5), "3D 00") << classBytes;
    ASSERT_EQ(compiler.reports.size(), 1u);
    EXPECT_EQ(compiler.reports[0].GetID(), 1202);
    EXPECT_TRUE(compiler.reports[0].IsWarning());
}

TEST(CompileDriver, TheClipActionsHeaderHoldsTheUnionOfTheEventFlags)
{
    for (const int player : {5, 6}) {
        Host compiler(player, kActionClipEvents);
        // 0x41 | 0x40002 is 0x40043. Little-endian in 32 bits this is 43 00 04 00; in 16 bits only
        // 43 00 remains and the 0x40000 flag is lost.
        compiler.GetCodeGen()->AddClipEvents(0x41);
        compiler.GetCodeGen()->AddClipEvents(0x40002);
        // The empty script adds no handler record, so the output is just the reserved bytes, the
        // union and the closing zero flags: 10 bytes for player 6, 6 for player 5. The flags must
        // be added before the compile, which writes them out.
        compiler.CompileScript(u"", kEncodingUTF16, true);
        EXPECT_EQ(Output(compiler), player == 6 ? "00 00 43 00 04 00 00 00 00 00" : "00 00 43 00 00 00")
            << "16 bits below player 6";
    }
}

TEST(CompileDriver, AFailedCompileLeavesTheFramingAndTheErrorsFlag)
{
    Host compiler(6, kActionButton);
    // The first line is a complete handler. It is dropped too, because an error anywhere in the
    // script discards all the generated code.
    EXPECT_TRUE(compiler.CompileScript(u"on (release) { stop(); }\ngotoAndPlay(", kEncodingUTF16, true))
        << "errors are no false";
    EXPECT_TRUE(compiler.ErrorsExist());
    EXPECT_EQ(Output(compiler), "") << "no record: the button's framing only";
    ASSERT_EQ(compiler.reports.size(), 1u);
    EXPECT_EQ(compiler.reports[0].GetID(), 1000);
    EXPECT_EQ(compiler.reports[0].GetLine(), 2);
    EXPECT_EQ(CString(compiler.reports[0].GetSourceLine()), CString(u"gotoAndPlay("));
    EXPECT_EQ(CString(compiler.reports[0].GetMessage()), AsMsgs::GetErrorMessage(1000));

    Host frame(6, kActionFrame);
    frame.CompileScript(u"x = ;", kEncodingUTF16, true);
    // A frame's framing is its End byte alone, so a failed frame compile still gives a valid empty
    // action list.
    EXPECT_EQ(Output(frame), "00");
    // With false as the last argument the script is only parsed. The length then tells the
    // outcome: -1 after an error, 0 after a clean parse.
    frame.CompileScript(u"x = ;", kEncodingUTF16, false);
    EXPECT_EQ(frame.GetOutputLength(), -1) << "nothing generated";
    EXPECT_TRUE(frame.ErrorsExist());
    frame.CompileScript(u"stop();", kEncodingUTF16, false);
    EXPECT_EQ(frame.GetOutputLength(), 0) << "parsed, nothing generated";
    // The same compiler is used again here, so each compile has to clear the error flag of the one
    // before.
    EXPECT_FALSE(frame.ErrorsExist());
}

TEST(CompileDriver, SourceFilesAreReadInTheirEncodings)
{
    // A byte order mark wins over the encoding the caller names, so the marked cases pass a wrong
    // one on purpose. The UTF-16 texts hold zero bytes and need an explicit length: 15 characters
    // make 30 bytes, and 32 with the mark.
    const struct {
        const char* what;
        std::string bytes;
        ASENCODING encoding;
    } cases[] = {
        {"UTF-8", "stop();\nplay();", kEncodingUTF8},
        {"UTF-8 with its mark", "\xEF\xBB\xBFstop();\nplay();", kEncodingMultiByte},
        {"multibyte", "stop();\nplay();", kEncodingMultiByte},
        {"UTF-16 LE by its mark", std::string("\xFF\xFEs\0t\0o\0p\0(\0)\0;\0\n\0p\0l\0a\0y\0(\0)\0;\0", 32),
         kEncodingMultiByte},
        {"UTF-16 BE by its mark", std::string("\xFE\xFF\0s\0t\0o\0p\0(\0)\0;\0\n\0p\0l\0a\0y\0(\0)\0;", 32),
         kEncodingUTF8},
        {"UTF-16 in the other order", std::string("\0s\0t\0o\0p\0(\0)\0;\0\n\0p\0l\0a\0y\0(\0)\0;", 30),
         kEncodingUTF16Swapped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Host compiler(6, kActionFrame);
        // Each case overwrites the same file, so a stale read would show up as the bytes of the
        // case before.
        const CString path = WriteFile("script.as", c.bytes);
        EXPECT_TRUE(compiler.Compile(path, true, c.encoding, true));
        // 07 is stop, 06 is play and 00 the end, so both lines must have been decoded in order.
        EXPECT_EQ(Output(compiler), "07 06 00");
        EXPECT_EQ(compiler.GetCodeGen()->GetCurrentFileName(), path);
    }
    // In memory: multibyte and UTF-8 bytes.
    Host compiler(6, kActionFrame);
    // The cast passes the text as raw bytes to be decoded by the named encoding. No length goes
    // with it, so the text has to be zero-terminated.
    EXPECT_TRUE(compiler.CompileScript(static_cast<const void*>("play();"), kEncodingMultiByte, true));
    EXPECT_EQ(Output(compiler), "06 00");
    EXPECT_TRUE(compiler.CompileScript(static_cast<const void*>("stop();"), kEncodingUTF8, true));
    EXPECT_EQ(Output(compiler), "07 00");
    // Compiling from memory leaves no file name behind.
    EXPECT_TRUE(compiler.GetCodeGen()->GetCurrentFileName().IsEmpty());
}

TEST(CompileDriver, AMissingOrEmptyFileKeepsTheLastOutput)
{
    Host compiler(6, kActionFrame);
    // This compile puts "07 00" in the output, which the failing calls below must leave alone.
    compiler.CompileScript(u"stop();", kEncodingUTF16, true);
    const CString empty = WriteFile("empty.as", "");
    const CString missing = CString::FromUtf8((Scratch() / "missing.as").string());
    for (const CString& path : {missing, empty}) {
        EXPECT_FALSE(compiler.Compile(path, true, kEncodingUTF8, true));
        EXPECT_EQ(Output(compiler), "07 00");
        // An unreadable or empty file raises no error flag, so the false result is the caller's
        // only sign of it.
        EXPECT_FALSE(compiler.ErrorsExist());
    }
    EXPECT_FALSE(compiler.BuildASArchives(missing, u"", u"", u"a.B", kEncodingUTF8));
}

TEST(CompileDriver, AFieldTooSmallForTheCodeDropsTheBlockWithAnError)
{
    Host compiler(6, kActionFrame);
    // Action data of 70,000 bytes, written while the parse runs.
    compiler.duringParse = [](Host& host) {
        // Action codes from 0x80 up carry a 16-bit length, which holds at most 65,535. The 70,000
        // bytes of data cannot be described by it.
        host.GetActionRecorder()->BeginAction(0x96);
        const std::vector<unsigned char> data(70000, 0);
        host.GetWriter()->PutData(data.data(), static_cast<int>(data.size()));
    };
    // The script itself is valid; the error comes only from what the hook writes during the parse.
    EXPECT_TRUE(compiler.CompileScript(u"stop();", kEncodingUTF16, true));
    EXPECT_TRUE(compiler.ErrorsExist());
    ASSERT_EQ(compiler.reports.size(), 1u);
    EXPECT_EQ(compiler.reports[0].GetID(), kAsErrorActionTooLong);
    EXPECT_FALSE(compiler.reports[0].IsWarning());
    EXPECT_EQ(Output(compiler), "00") << "the framing only";
}

TEST(CompileDriver, DebugDataOfTheLastCompile)
{
    AsActionsContainerInfo info;
    info.debug = true;
    info.moduleId = 5;
    info.SetModuleName(CString(u"Scene 1: frame 1"));
    // The count must agree with the number of lines listed below.
    info.breakpointCount = 2;
    info.breakpointLines = {2, 3};
    Host compiler(6, kActionButton, &info);
    ASSERT_NE(compiler.GetDebugRecorder(), nullptr);
    compiler.CompileScript(u"on (release) { stop();\n\nplay(); }", kEncodingUTF16, true);
    // Debug entries are filed under the writer's ID, so the look-up has to use the writer that
    // made this block.
    const AscActionScriptDebug* entry = compiler.GetDebugRecorder()->Find(compiler.GetWriter()->GetID());
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->GetScripts().size(), 1u);
    EXPECT_EQ(entry->GetScripts()[0]->name, CString(u"Scene 1: frame 1"));
    ASSERT_EQ(entry->GetOffsets().size(), 2u);
    // Offsets within the block: the first action follows the record's header.
    EXPECT_EQ(entry->GetOffsets()[0]->codeOffset, 4);
    EXPECT_EQ(entry->GetOffsets()[0]->line, 1);
    // The record's header takes 4 bytes, offset and condition, and stop is a single byte, so play
    // starts at 5.
    EXPECT_EQ(entry->GetOffsets()[1]->codeOffset, 5);
    EXPECT_EQ(entry->GetOffsets()[1]->line, 3);
    EXPECT_EQ(entry->GetBreakpoints(), std::vector<unsigned>{(3u << 16) | 5u}) << "line 2 has no code";
    EXPECT_EQ(compiler.GetCodeGen()->GetParseFlags() & kAsParseDebug, kAsParseDebug);

    Host plain(6, kActionFrame);
    // Without an info block there is no debug recorder, so callers must expect null.
    EXPECT_EQ(plain.GetDebugRecorder(), nullptr);
}

TEST(CompileDriver, TheHostIsAskedForFeaturesAndTheErrorFile)
{
    for (const int answer : {0, 1, 2}) {
        Host compiler(6, kActionFrame);
        compiler.featureAnswer = answer;
        compiler.CompileScript(u"stop();", kEncodingUTF16, true);
        // The question is put to the host once per compile, whatever the answer.
        EXPECT_EQ(compiler.asked, std::vector<std::string>{"runtimeNumberMinMax"});
        EXPECT_EQ(compiler.GetCodeGen()->GetParseOptionBits(), answer == 1 ? 1u : 0u)
            << "no opinion leaves it to the player, which never has it";
    }
    // The error-text file the host names is read for the messages.
    asctest::UseXmlParser();
    Host compiler(6, kActionFrame);
    // The file has to be named before the compile asks for its first message. The offending "?"
    // then takes the place of %1.
    compiler.errorFile = WriteFile("errors.xml", "<e><error id=\"1029\" text=\"Unexpected %1.\"/></e>");
    compiler.CompileScript(u"?", kEncodingUTF16, true);
    ASSERT_EQ(compiler.reports.size(), 1u);
    EXPECT_EQ(CString(compiler.reports[0].GetMessage()), CString(u"Unexpected ?."));
}

TEST(CompileDriver, ArchiveBuildsAndVersions)
{
    // The directory must exist before the file is written, and it mirrors the package name in a.B.
    fs::create_directories(Scratch() / "a");
    const CString source = WriteFile("a/B.as", "class a.B { }");
    Host compiler(8, kActionClassFile);
    compiler.SetActionScriptVersion(2);
    EXPECT_EQ(compiler.GetCodeGen()->GetGeneratorActionScriptVersion(), 2);
    // The test creates no directory for the destination, and the build still returns true.
    EXPECT_TRUE(compiler.BuildASArchives(source, u"/nowhere/B.aso", u"", u"a.B", kEncodingUTF8));
    EXPECT_EQ(compiler.GetOutputLength(), 0) << "the output is not touched";
    // The flag marks one build only. If it stayed set, the next ordinary compile on this object
    // would be treated as an archive build.
    EXPECT_EQ(compiler.GetCodeGen()->GetParseFlags() & kAsParseArchive, 0u) << "the archive flag is used up";
    EXPECT_TRUE(compiler.GetCodeGen()->GetClassName().IsEmpty());
    EXPECT_EQ(compiler.GetCodeGen()->GetCurrentFileName(), source);
    EXPECT_EQ(compiler.GetCodeGen()->GetActionScriptVersion(), 2);
}

TEST(CompileDriver, ShutdownFreesTheTablesAndTheAutoFormatLockIsOpen)
{
    // The made-up keyword marks the old table. If it is found after the shutdown, the table was
    // not rebuilt.
    AsKeywords::GetInstance()->AddKeyword(999, CString(u"zz"));
    // Instances fetched before this call must not be used after it, which is why each look-up
    // below fetches the table anew.
    ActionScriptCompiler::Shutdown();
    int id = 0;
    EXPECT_FALSE(AsKeywords::GetInstance()->LookupKeyword(CString(u"zz"), id)) << "a fresh table";
    EXPECT_TRUE(AsKeywords::GetInstance()->LookupKeyword(CString(u"if"), id));
    EXPECT_FALSE(AscAutoFormat::InAutoFormat());
}

} // namespace
