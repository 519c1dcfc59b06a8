// Importer plug-ins: where they load from (and what is refused), their file
// type entries read within their buffers, the choice of a plug-in for a
// file, and a plug-in import's results, modes and messages, through a test
// plug-in library and plug-ins whose code lives in the test.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ImportExport/AddFormatInterface.h"
#include "ImportExport/ExternalImportManager.h"
#include "ImportExport/tests/ExternalImporterTestSupport.h"
#include "ImportExport/tests/ImportTestSupport.h"
#include "ObjectStore/PicFrame.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"
#include "AppFramework/SketchDoc.h"

namespace importtest {
namespace {

namespace fs = std::filesystem;

// SetUp resolves this key to the folder that Install fills, so it has to name the folder the
// manager scans in Init.
constexpr const char* kFolderKey = "$$$/private/IDS_IMPORTERS_DIRECTORY=Importers";

// Collects trace output for as long as the object lives. The constructor swaps itself in and keeps
// the handler it displaced, and the destructor puts that one back, so nested instances must end in
// reverse order.
class OutputLines : public kestoprocore::trace::TraceHandler {
public:
    OutputLines() : m_previous(kestoprocore::trace::InstallMasterTraceHandler(this)) {}
    ~OutputLines() override { kestoprocore::trace::InstallMasterTraceHandler(m_previous); }
    // Text comes in pieces that need not end at a line break, so it is joined here and split only
    // when Lines is called.
    void HandleAppendString(const std::u16string& text) override { m_text += CString(text).ToUtf8(); }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(m_text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "The import" finds "The import did not finish ...".
    bool Has(const std::string& start) const
    {
        for (const std::string& line : Lines())
            if (line.rfind(start, 0) == 0)
                return true;
        return false;
    }

private:
    TraceHandler* m_previous;
    std::string m_text;
};

// Reads the file named by KESTO_TEST_IMPORTER_LOG afresh on each call, so calls before and after a
// step can be compared. A file that does not exist gives no lines.
std::vector<std::string> LogLines()
{
    std::vector<std::string> lines;
    std::ifstream in(ScratchPath("importer.log"));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The test plug-in installed in the user's Importers folder (before the
// manager's first Init).
class PlugInFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("KESTO_TEST_IMPORTER_LOG", ScratchPath("importer.log").c_str(), 1);
        // Init loads plug-ins once per manager, so one left by an earlier test would not look at
        // the folder again.
        CExternalImportManager::DeleteInstance();
        folder = fs::path(SketchUtilities::GetConfigurationPath(kFolderKey, true, SketchUtilities::kLocalData).ToUtf8());
    }
    void TearDown() override
    {
        // Deleting the manager makes the plug-in log its shutdown, so this comes before the
        // variable naming the log is removed.
        CExternalImportManager::DeleteInstance();
        ::unsetenv("KESTO_TEST_IMPORTER_LOG");
    }
    // Has to run before Init, which does the loading. copy_file throws if the name is already in
    // the folder.
    void Install(const std::string& name) { fs::copy_file(KESTO_TEST_IMPORTER, folder / name); }
    // Runs Init and hands out the first importer, or null if none loaded. The manager owns it, so
    // the pointer ends with DeleteInstance.
    CExternalImporter* Loaded()
    {
        CExternalImportManager* manager = CExternalImportManager::GetInstance();
        EXPECT_TRUE(manager->Init());
        return manager->GetImporters().empty() ? nullptr : manager->GetImporters().front().get();
    }
    fs::path folder;
};

TEST_F(PlugInFolder, OnlyLibrariesOfTheImportersFoldersLoadAndEachLoadOrRefusalIsAnOutputLine)
{
    OutputLines output;
    AlertLog alerts;
    Install("Xyz-Importer.so");
    // A link that leads out of the folder, and a file that is no library.
    const fs::path outside = fs::path(ScratchPath("Outside.so"));
    // This copy is a working library, so only its location can explain why it is refused, through
    // the link or by its direct path.
    fs::copy_file(KESTO_TEST_IMPORTER, outside);
    fs::create_symlink(outside, folder / "Linked.so");
    // The unnamed stream is closed at the end of the statement, so the text is on disk before Init
    // tries the file.
    std::ofstream(folder / "Broken.so") << "not a library";
    CExternalImportManager* manager = CExternalImportManager::GetInstance();
    EXPECT_TRUE(manager->Init());
    ASSERT_EQ(manager->GetImporters().size(), 1u);
    EXPECT_EQ(fs::path(manager->GetImporters()[0]->GetPath().ToUtf8()).filename(), "Xyz-Importer.so");
    EXPECT_TRUE(output.Has("Importer plug-in loaded: ")) << ::testing::PrintToString(output.Lines());
    // The message names the link inside the folder, not the file it leads to.
    EXPECT_TRUE(output.Has("Importer plug-in refused (it is not a file of an Importers configuration folder): " +
                           (folder / "Linked.so").string()));
    EXPECT_TRUE(output.Has("Importer plug-in could not be loaded: " + (folder / "Broken.so").string()));
    // Only the library that failed to load raises an alert; the refused link leaves just its
    // output line.
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].text, "Unable to load external importer " + (folder / "Broken.so").string() + ".");
    EXPECT_EQ(alerts.alerts[0].flags, 0u);
    EXPECT_EQ(manager->GetInterfaceType(), 2) << "the plug-in reported its interface type";
    // A path from anywhere else is never loaded.
    EXPECT_FALSE(manager->AddExternalImporter(CString::FromUtf8(outside.string()), nullptr));
    EXPECT_EQ(manager->GetImporters().size(), 1u);
    // One "initialize" for three attempts at the same library code shows that neither the link nor
    // the outside path got as far as running it.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"initialize"}));
    // A second Init loads nothing more; the end shuts the plug-in down.
    EXPECT_TRUE(manager->Init());
    CExternalImportManager::DeleteInstance();
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"initialize", "shutdown"}));
}

// The progress while loading: 2n + 1 steps for n libraries, one at the
// start and two for each library whatever becomes of it.
TEST_F(PlugInFolder, EachLibraryMovesTheProgressByTwoSteps)
{
    struct Log {
        std::string title;
        int low = -1, high = -1, steps = 0;
    };
    // Static because the member functions of a local class cannot use the automatic variables of
    // the function around it.
    static Log* s_log = nullptr;
    // Records each call and then passes it on, so the indicator still behaves as the base class
    // does.
    struct Counting : kestoprocore::ui::ProgressIndicator {
        using ProgressIndicator::ProgressIndicator;
        void SetRange(int low, int high) override
        {
            s_log->low = low;
            s_log->high = high;
            ProgressIndicator::SetRange(low, high);
        }
        void StepIt() override
        {
            ++s_log->steps;
            ProgressIndicator::StepIt();
        }
    };
    struct Factory : kestoprocore::ui::ProgressIndicatorFactory {
        std::shared_ptr<kestoprocore::ui::ProgressIndicator> CreateProgressIndicator(const std::u16string& title,
                                                                                    unsigned options) override
        {
            s_log->title = CString(title).ToUtf8();
            return std::make_shared<Counting>(title, options);
        }
    };
    Log log;
    s_log = &log;
    kestoprocore::ui::SetProgressIndicatorFactory(std::make_unique<Factory>());
    AlertLog alerts;
    Install("A-Xyz.so");
    std::ofstream(folder / "B-Broken.so") << "not a library";
    Install("C-Xyz.so");
    EXPECT_TRUE(CExternalImportManager::GetInstance()->Init());
    // The factory goes before s_log is cleared; an indicator made by it afterwards would write
    // through a null pointer.
    kestoprocore::ui::SetProgressIndicatorFactory(nullptr);
    s_log = nullptr;
    EXPECT_EQ(log.title, "Preparing to import");
    EXPECT_EQ(log.low, 0);
    // Three libraries give 2 * 3 + 1 = 7. The broken one takes its two steps like the others, so
    // the bar still reaches its end.
    EXPECT_EQ(log.high, 7);
    EXPECT_EQ(log.steps, 7);
    // A-Xyz.so and C-Xyz.so are copies of one library, yet each counts as an importer of its own.
    EXPECT_EQ(CExternalImportManager::GetInstance()->GetImporters().size(), 2u);
}

TEST_F(PlugInFolder, AnEmptyFolderInitialisesAndFindsNothing)
{
    CExternalImportManager* manager = CExternalImportManager::GetInstance();
    EXPECT_TRUE(manager->Init());
    CString text(u"xyz");
    EXPECT_EQ(manager->GetImporter(text), nullptr);
    // The content is what the test plug-in would accept, so null here comes from having no plug-in
    // to ask.
    EXPECT_EQ(manager->GetImporterByTrying(WriteScratchFile("a.xyz", {'X', 'Y', 'Z', '0'})), nullptr);
}

TEST_F(PlugInFolder, TypeEntriesAreReadWithinTheirBuffersAndCodesWithinTheCapacity)
{
    Install("Xyz-Importer.so");
    CExternalImporter* importer = Loaded();
    ASSERT_NE(importer, nullptr);
    CString type, pattern, description;
    long codes[8] = {};
    // Goes in as the capacity of codes and comes back as the number of codes written, here 8 in
    // and 2 out.
    long count = 8;
    ASSERT_TRUE(importer->GetTypeN(0, type, pattern, description, codes, count));
    EXPECT_EQ(type, u"*.xyz");
    EXPECT_EQ(pattern, u"*.xyz");
    EXPECT_EQ(description, u"XYZ Drawing");
    ASSERT_EQ(count, 2);
    EXPECT_EQ(codes[0], 0x10000001);
    EXPECT_EQ(codes[1], 0x10000003);
    // Texts without a terminator end with their buffers; a count past the
    // capacity copies the capacity.
    long few[3] = {};
    count = 3;
    ASSERT_TRUE(importer->GetTypeN(1, type, pattern, description, few, count));
    // The lengths are the full sizes of the three buffers, so reading stopped at the end of each
    // and not at a later zero byte.
    EXPECT_EQ(type.GetLength(), 256);
    EXPECT_EQ(pattern.GetLength(), 256);
    EXPECT_EQ(description.GetLength(), 128);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(few[2], 0x10000005);
    // The last call left 3 in count, so the capacity of codes is set again. Index 2 is past the
    // plug-in's two entries and answers false.
    count = 8;
    EXPECT_FALSE(importer->GetTypeN(2, type, pattern, description, codes, count));
}

TEST_F(PlugInFolder, TheDialogGetsOneRowPerFormatCode)
{
    Install("Xyz-Importer.so");
    ASSERT_NE(Loaded(), nullptr);
    // Stands in for the import dialog and flattens each row to text. The description is cut to
    // three characters because the second entry's is 128 long.
    struct Rows : AddFormatInterface {
        void AddFormat(CString& type, CString& pattern, CString& description, long code) override
        {
            rows.push_back(type.ToUtf8() + "|" + pattern.ToUtf8() + "|" + description.ToUtf8().substr(0, 3) + "|" +
                           std::to_string(code));
        }
        std::vector<std::string> rows;
    } sink;
    CExternalImportManager::GetInstance()->GetDlgImportStrings(&sink);
    ASSERT_EQ(sink.rows.size(), 10u);  // 2 codes, then 8 of the second entry
    // The codes are printed in decimal: 268435457 is 0x10000001 and 268435459 is 0x10000003.
    EXPECT_EQ(sink.rows[0], "*.xyz|*.xyz|XYZ|268435457");
    EXPECT_EQ(sink.rows[1], "*.xyz|*.xyz|XYZ|268435459");
}

TEST_F(PlugInFolder, ThePatternMatchesTheExtensionInAnyCaseAndTheTypeTextOnlyUpperCase)
{
    Install("Xyz-Importer.so");
    CExternalImporter* importer = Loaded();
    ASSERT_NE(importer, nullptr);
    CExternalImportManager* manager = CExternalImportManager::GetInstance();
    // "xy" and "XYZF" show that the whole extension has to match, not a part of it or a longer
    // text that begins with it.
    const std::pair<const char16_t*, bool> cases[] = {
        {u"xyz", true}, {u"XYZ", true}, {u"Xyz", true}, {u"xy", false}, {u"XYZF", false}, {u"", false}};
    for (const auto& [text, found] : cases) {
        // A fresh copy for each case, since GetImporter changes the text it is given.
        CString asked(text);
        EXPECT_EQ(manager->GetImporter(asked) == importer, found) << CString(text).ToUtf8();
        EXPECT_EQ(asked, CString(text).MakeUpper()) << "the caller's text is upper-cased";
    }
}

// A document, the plug-in library and its files: "XYZ" and a result byte.
class PlugInImport : public PlugInFolder {
protected:
    // The base SetUp has to come first, as it sets the folder that Install copies into. A failed
    // assertion here keeps the test body from running.
    void SetUp() override
    {
        PlugInFolder::SetUp();
        Install("Xyz-Importer.so");
        ASSERT_NE(Loaded(), nullptr);
    }
    // Clears both answers first, so what a test reads afterwards comes from this call. A null page
    // asks only whether the file can be imported.
    bool Run(const CString& path, CDocumentPage* page, int highFlags = 0, bool first = true)
    {
        stop = accepted = false;
        return UImportFile::Import_ExternalFormatFile(path, 0, d.frame, page, highFlags, nullptr, nullptr, first, stop,
                                                      accepted);
    }
    // A member of the fixture, so it outlives TearDown: the plug-in is shut down while the
    // document still exists.
    ImportDocument d;
    bool stop = false, accepted = false;
};

TEST_F(PlugInImport, ResultsGiveSuccessCancelOrAReportedFailure)
{
    struct Case {
        char result;
        bool imported, stops;
        const char* message;
    };
    // The character is the file's fourth byte, which picks the plug-in's result. '1' counts as
    // imported and still stops the caller; '9' ends in the message for unknown errors.
    const Case cases[] = {
        {'0', true, false, nullptr},
        {'1', true, true, nullptr},
        {'3', false, true, "The import did not finish because there was insufficient memory"},
        {'9', false, true, "The import did not finish because an unknown error occurred"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // Both recorders are made anew for each case, so a message from one case cannot satisfy
        // the checks of the next.
        OutputLines output;
        AlertLog alerts;
        const CString file = WriteScratchFile("drawing.xyz", {'X', 'Y', 'Z', static_cast<uint8_t>(c.result)});
        EXPECT_EQ(Run(file, d.scene), c.imported);
        EXPECT_EQ(stop, c.stops);
        // Holds for the failures too: accepted tells that a plug-in took the file, not that the
        // import succeeded.
        EXPECT_TRUE(accepted);
        if (!c.message) {
            EXPECT_TRUE(alerts.alerts.empty());
            EXPECT_FALSE(output.Has("The import"));
            continue;
        }
        ASSERT_EQ(alerts.alerts.size(), 1u);
        EXPECT_EQ(alerts.alerts[0].text, c.message);
        EXPECT_EQ(alerts.alerts[0].flags, 0u);
        EXPECT_EQ(output.Lines().back(), c.message);
    }
    // Checked after the loop, so the flags must have been restored after the cancelled and failed
    // imports as well.
    EXPECT_FALSE(g_bImporting);
    EXPECT_TRUE(d.doc->WantsImmediateUpdates());
}

TEST_F(PlugInImport, TheModeSaysFirstLaterOrPasted)
{
    const CString file = WriteScratchFile("drawing.xyz", {'X', 'Y', 'Z', '0'});
    EXPECT_TRUE(Run(file, d.scene, 0, true));
    EXPECT_TRUE(Run(file, d.scene, 0x10, false));
    // Mode 2 is expected although first is true again, so the flags in 0x30 outrank it.
    EXPECT_TRUE(Run(file, d.scene, 0x30, true));
    const std::vector<std::string> log = LogLines();
    std::vector<std::string> imports;
    // The log also holds "initialize", which this prefix leaves out.
    for (const std::string& line : log)
        if (line.rfind("import", 0) == 0)
            imports.push_back(line);
    EXPECT_EQ(imports, (std::vector<std::string>{"import 0", "import 1", "import 2"}));
}

TEST_F(PlugInImport, ChecksMissingFilesAndFilesNoPlugInTakes)
{
    // A check without a page answers true once a plug-in was found by
    // extension, even when it says no.
    const CString refused = WriteScratchFile("other.xyz", {'n', 'o', 'p', 'e'});
    // The return value alone does not tell whether the file can be imported; a caller has to read
    // accepted as well.
    EXPECT_TRUE(Run(refused, nullptr));
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(Run(refused, d.scene));
    // A refusal is not a cancel: stop stays false, unlike after a reported failure.
    EXPECT_FALSE(stop);
    // Found by asking: any extension.
    const CString asked = WriteScratchFile("drawing.bin", {'X', 'Y', 'Z', '0'});
    EXPECT_TRUE(Run(asked, d.scene));
    EXPECT_TRUE(accepted);
    // A path that names no file never reaches a plug-in.
    const size_t before = LogLines().size();
    EXPECT_FALSE(Run(CString::FromUtf8(ScratchPath("missing.xyz")), d.scene));
    EXPECT_EQ(LogLines().size(), before);
    // Without a target there is nothing to import into.
    stop = accepted = false;
    // The same file was imported a moment ago, so the missing frame is the only reason left for
    // the answer.
    EXPECT_FALSE(UImportFile::Import_ExternalFormatFile(asked, 0, nullptr, d.scene, 0, nullptr, nullptr, true, stop,
                                                        accepted));
}

TEST(ExternalImportOrder, TheFirstLoadedPlugInThatAcceptsIsChosenByTrying)
{
    ScopedPlugIns plugIns;
    InProcessPlugIn first, second;
    first.pattern = second.pattern = "*.one";
    first.canImport = [](const std::string&) { return false; };
    ASSERT_TRUE(plugIns.Add(first));
    ASSERT_TRUE(plugIns.Add(second));
    InProcessPlugIn silent;
    // Add passes on the manager's answer, so a failed Initialize shows as false and the count
    // below stays at two.
    silent.initResult = 0;
    EXPECT_FALSE(plugIns.Add(silent)) << "a plug-in whose Initialize says no is dropped";
    CExternalImportManager* manager = CExternalImportManager::GetInstance();
    EXPECT_EQ(manager->GetImporters().size(), 2u);
    // The extension matches neither pattern, which does not matter here: trying goes by CanImport
    // alone.
    const CString file = WriteScratchFile("a.two", {1});
    EXPECT_EQ(manager->GetImporterByTrying(file), manager->GetImporters()[1].get());
    // The manager holds pointers to these objects, so a changed answer takes effect on the next
    // call without adding the plug-in again.
    second.canImport = first.canImport;
    EXPECT_EQ(manager->GetImporterByTrying(file), nullptr);
}

TEST(ExternalImportOrder, AnExceptionFromThePlugInRestoresTheImportFlags)
{
    ImportDocument d;
    ScopedPlugIns plugIns;
    InProcessPlugIn thrower;
    // Both start as the opposite of what is expected, so the checks below fail if Import was never
    // reached.
    bool importingSeen = false, immediateSeen = true;
    thrower.import = [&](const std::string&, std::int32_t) -> std::int32_t {
        importingSeen = g_bImporting;
        immediateSeen = d.doc->WantsImmediateUpdates();
        throw std::runtime_error("broken");
    };
    ASSERT_TRUE(plugIns.Add(thrower));
    const CString file = WriteScratchFile("x.abc", {1});
    bool stop = false, accepted = false;
    EXPECT_THROW(UImportFile::Import_ExternalFormatFile(file, 0, d.frame, d.scene, 0, nullptr, nullptr, true, stop,
                                                        accepted),
                 std::runtime_error);
    EXPECT_TRUE(importingSeen);
    EXPECT_FALSE(immediateSeen);
    EXPECT_FALSE(g_bImporting);
    EXPECT_TRUE(d.doc->WantsImmediateUpdates());
    // The context named where the content goes.
    ZNXKestoApplication* context = ZNXKestoApplication::GetInstance();
    // The context still names the target after the exception; only the import flags are put back.
    EXPECT_EQ(context->GetGroup(), d.frame);
    EXPECT_EQ(context->GetFrame(), d.frame);
    EXPECT_EQ(context->GetLayer(), d.layer);
    EXPECT_EQ(context->GetDocPage(), d.scene);
    EXPECT_TRUE(context->GetIsImportToGroup());
}

} // namespace
} // namespace importtest
