// The application's compiler host: it keeps copies of the reports, and
// broadcasts them as compiler error messages under the process-wide count.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ASCompiler/AuthASCompiler.h"
#include "ksacompiler/messaging/CompilerErrorData.h"
#include "AppFramework/SketchDoc.h"
#include "ksacompiler/messaging/CompilerMessages.h"

namespace {

using namespace ksacompiler::messaging;

// A document of the process, for the compilers that ask it their settings.
CSketchDoc* Document()
{
    // Made on the first call and not deleted, so the pointer stays the same and valid for the life
    // of the process. The cases compare against it by address.
    static CSketchDoc* document = new CSketchDoc;
    return document;
}

// The compiler error messages heard, with the warning flag each had while
// it was broadcast.
struct Heard : orrin::messaging::Listener<const CompilerErrorMessage&>,
               orrin::messaging::Listener<const CompilerErrorTotalsMessage&> {
    // Listening starts when the object is built, so a case must make its Heard before the call
    // that broadcasts. The calls are qualified because both bases bring a ListenTo, and the plain
    // name would be ambiguous.
    Heard()
    {
        orrin::messaging::Listener<const CompilerErrorMessage&>::ListenTo(GetCompilerErrorMessageBroadcaster());
        orrin::messaging::Listener<const CompilerErrorTotalsMessage&>::ListenTo(GetCompilerErrorTotalsBroadcaster());
    }
    // Everything is read out during the broadcast. The flag sits in an info that the sender may
    // reuse for its next report, so reading it later would give the flag of the last report for
    // all of them.
    void ListenToMessage(const CompilerErrorMessage& m) override
    {
        documents.push_back(m.document);
        descriptions.push_back(CString(m.data.GetErrorDescription()).ToUtf8());
        locations.push_back(CString(m.data.GetErrorLocation()).ToUtf8());
        warnings.push_back(m.data.IsWarning());
    }
    void ListenToMessage(const CompilerErrorTotalsMessage& m) override { totals.push_back({m.errors, m.warnings}); }

    std::vector<CSketchDoc*> documents;
    std::vector<std::string> descriptions;
    std::vector<std::string> locations;
    std::vector<bool> warnings;
    std::vector<std::pair<int, int>> totals;
};

// A script of `lines` lines that each report an error.
std::u16string BadLines(int lines)
{
    std::u16string text;
    for (int i = 0; i < lines; ++i)
        text += u"x = ;\n";
    return text;
}

// The counter is process-wide: each case sets it and puts it back.
struct Counter {
    // The destructor sets -1 rather than the former value, so Counters must not overlap: the end
    // of an inner one would switch off the limit of the outer one. At -1 nothing is counted and no
    // report is held back.
    explicit Counter(int value) { CAuthASCompiler::gTotalErrors = value; }
    ~Counter() { CAuthASCompiler::gTotalErrors = -1; }
};

TEST(AuthASCompiler, KeepsEveryReportUntilCleaned)
{
    CAuthASCompiler compiler(6, nullptr, kActionFrame, kAsCompileAccessibility, 1, Document());
    EXPECT_EQ(compiler.GetDocument(), Document());
    compiler.CompileScript(u"stop();\nx = ;\nx = ;", kEncodingUTF16, true);
    ASSERT_EQ(compiler.GetReportCount(), 2);
    EXPECT_EQ(compiler.GetReport(1).GetLine(), 3);
    EXPECT_TRUE(compiler.ErrorsExist());
    // A later compile with only a warning keeps the error.
    compiler.CompileScript(u"stop();", kEncodingUTF16, true);
    // The argument is the warning flag. After this the base class, asked by its qualified name,
    // sees no error, while the override also looks through the stored reports and still finds the
    // two from the first compile.
    AsError warning(true);
    compiler.ReportError(&warning);
    EXPECT_FALSE(compiler.ActionScriptCompiler::ErrorsExist());
    EXPECT_TRUE(compiler.ErrorsExist()) << "the stored error counts";
    compiler.CleanCompiler();
    EXPECT_EQ(compiler.GetReportCount(), 0);
    EXPECT_FALSE(compiler.ErrorsExist());
}

TEST(AuthASCompiler, DumpErrorsSendsTheReportsInOrder)
{
    Heard heard;
    CompilerErrorInfo info;
    CAuthASCompiler compiler(6, nullptr, kActionFrame, kAsCompileAccessibility, 1, Document());
    // A location and an info alone do not make a message; one goes out per stored report.
    compiler.DumpErrors(u"nowhere", &info);
    EXPECT_TRUE(heard.documents.empty()) << "no reports, no messages";

    AsError error(false);
    error.SetLine(1);
    error.SetMessage(u"first");
    AsError warning(true);
    warning.SetLine(2);
    warning.SetMessage(u"second");
    compiler.ReportError(&error);
    compiler.ReportError(&warning);
    // The same info serves both messages. It is rewritten before each, so it reads false for
    // "first", true for "second", and keeps true after the call.
    compiler.DumpErrors(u"Error writing accessibility information for Scene 1.", &info);
    EXPECT_EQ(heard.descriptions, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(heard.warnings, (std::vector<bool>{false, true})) << "the shared info carries each report's flag";
    EXPECT_TRUE(info.isWarning) << "the last one sent";
    EXPECT_EQ(heard.locations[1], "Error writing accessibility information for Scene 1.");
    EXPECT_EQ(heard.documents, (std::vector<CSketchDoc*>{Document(), Document()}));

    // Without info every report reads as an error.
    compiler.DumpErrors(u"", nullptr);
    // Dumping does not clear the reports, so the second call sends the same two again. The list
    // grows to four flags, and the last two are false because there was no info to hold them.
    EXPECT_EQ(heard.warnings, (std::vector<bool>{false, true, false, false}));
}

TEST(AuthASCompiler, TheCounterLetsAHundredThrough)
{
    // From a counter of zero or more, each report adds one, and it is sent only if the count
    // before it was below 100. From 95, ten reports pass counts 95 to 104: the first five go, and
    // the counter ends at 105. At -1 all 150 go and the counter stays put.
    const struct {
        int counter;
        int reports;
        int sent;
        int after;
    } cases[] = {{95, 10, 5, 105}, {105, 3, 0, 108}, {-1, 150, 150, -1}, {0, 150, 100, 150}, {99, 1, 1, 100},
                 {100, 1, 0, 101}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counter);
        Counter counter(c.counter);
        // A new listener for each row, so its size is the number sent in that row alone.
        Heard heard;
        CAuthASCompiler compiler(6, nullptr, kActionFrame, kAsCompileAccessibility, 1, Document());
        compiler.CompileScript(BadLines(c.reports).c_str(), kEncodingUTF16, false);
        // The limit holds for sending, not for storing: the compiler keeps all 150 reports even
        // when only 100 of them will go out.
        ASSERT_EQ(compiler.GetReportCount(), c.reports);
        compiler.DumpErrors(u"", nullptr);
        EXPECT_EQ(static_cast<int>(heard.documents.size()), c.sent);
        EXPECT_EQ(CAuthASCompiler::gTotalErrors, c.after);
    }
    // Counter at 95: 5 of 10 go, and a later call sends none.
    Counter counter(95);
    Heard heard;
    CAuthASCompiler compiler(6, nullptr, kActionFrame, kAsCompileAccessibility, 1, Document());
    compiler.CompileScript(BadLines(10).c_str(), kEncodingUTF16, false);
    compiler.DumpErrors(u"", nullptr);
    // The first call moves the counter from 95 to 105 and sends five. This one starts above the
    // limit, sends nothing, and still counts its ten, which gives 115.
    compiler.DumpErrors(u"", nullptr);
    EXPECT_EQ(heard.documents.size(), 5u);
    EXPECT_EQ(CAuthASCompiler::gTotalErrors, 115);
    // The totals carry the counter itself, so the reports held back are included: 115 errors
    // although five were heard.
    CAuthASCompiler::DumpTotalErrors();
    EXPECT_EQ(heard.totals, (std::vector<std::pair<int, int>>{{115, 0}}));
}

TEST(AuthASCompiler, TheMessageFileIsTheApplicationsOwn)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    const std::filesystem::path app =
        std::filesystem::path(root ? root : std::filesystem::temp_directory_path().string()) / "app";
    // The last argument replaces a value already set. The variable has to be in place before the
    // path is asked for, as the folder is taken from it.
    setenv("KESTO_APP_DIR", app.string().c_str(), 1);
    CAuthASCompiler compiler(6, nullptr, kActionFrame, 0, 1, Document());
    EXPECT_TRUE(compiler.ResolveErrorFilePath().IsEmpty()) << "no file, no path";
    const std::filesystem::path folder = app / "Common" / "Configuration" / "ActionScript";
    std::filesystem::create_directories(folder);
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the lookup. The same compiler answered with an empty path before, which shows that
    // the lookup is done again on each call.
    std::ofstream(folder / "ActionScriptErrors.xml") << "<m/>";
    EXPECT_EQ(compiler.ResolveErrorFilePath().ToUtf8(), (folder / "ActionScriptErrors.xml").string());
    // The environment belongs to the whole process, so the variable is removed for the cases that
    // follow.
    unsetenv("KESTO_APP_DIR");
}

TEST(CompilerErrorData, TheWarningFlagLivesInTheInfo)
{
    // Without an info the getters fall back to empty text and false, and setting the flag has no
    // effect.
    CompilerErrorData data;
    EXPECT_TRUE(data.GetErrorLocation().empty());
    EXPECT_TRUE(data.GetErrorDescription().empty());
    EXPECT_FALSE(data.IsWarning());
    data.SetIsWarning(true);
    EXPECT_FALSE(data.IsWarning()) << "nothing to set without info";
    CompilerErrorInfo info;
    EXPECT_EQ(info.line, -1);
    // The data keeps the address and no copy, so the info must outlive the data and its copies.
    // Setting the flag through the data changes the caller's struct.
    data.SetErrorInfo(&info);
    data.SetIsWarning(true);
    EXPECT_TRUE(info.isWarning);
    const CompilerErrorData copy = data;
    EXPECT_TRUE(copy.IsWarning());
    EXPECT_EQ(copy.GetErrorInfo(), &info) << "copies share the sender's info";
}

} // namespace
