/*
 * Exercises the application and the machine: memory and disk writes, redrawing a document frame by
 * frame, and opening, saving and publishing the documents of the performance folder. The reported
 * times are not held against a limit, so a case fails on a missing document, panel or file and not
 * on slowness. The drawing cases change which panels are visible, so guards note the state before
 * a change and restore it when the scope ends, in reverse order. The file cases collect their
 * documents with one helper and hand them one by one to a method that runs its own clock.
 */
#include "UnitTests/PerformanceTest.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "selftest/harness/TestMedia.h"

#include "AppFramework/SketchDoc.h"
#include "Cursor/KsCursor.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "SketchView/SketchView.h"
#include "TarvelPanels/TimelinePanel/TimelinePanel.h"
#include "shell/App.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PellowTopLevelWindow.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"

namespace KestoUnitTests {

using nubraunittesting::TestCase;
using nubraunittesting::TestContext;
using revozodod::utility::UTF16to8;
using revozodod::utility::UTF8to16;

namespace {

constexpr pellowhost::ITabType kPerfDocumentTab = 1025;
constexpr const char* kPerformanceFolder = "Performance";

std::chrono::microseconds Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

void RedrawMainWindow()
{
    // Does nothing when there is no workspace or main window, so a loop over frames then runs
    // without drawing.
    pellowhost::PellowWorkspace* workspace = pellowhost::PellowWorkspace::Get();
    if (pellowhost::PellowTopLevelWindow* window = workspace ? workspace->GetMainTopLevelWindow() : nullptr)
        window->UI_UpdateNow(~0);
}

void ShowTimeline(bool shown)
{
    pellowhost::PellowWorkspace* workSpaceP = pellowhost::PellowWorkspace::Get();
    KS_UNITTEST_ASSERT(workSpaceP != NULL);
    // The tab state is changed by a toggle, so the present state is compared first: asking for a
    // timeline that is already shown must not hide it.
    if (pellowhost::PellowWorkspaceUtil::TabIsShown(workSpaceP, pellowhost::kTimelinePanel) != shown)
        pellowhost::PellowWorkspaceUtil::ToggleTabState(workSpaceP, pellowhost::kTimelinePanel);
}

std::vector<File> PerformanceDocuments()
{
    std::vector<File> files;
    GetAllFilesInDir(files, kPerformanceFolder, ".ksa", true);
    return files;
}

UTF16String WithName(const char16_t* message, const File& file)
{
    // With the opening message and elephant.ksa this gives "Opening file: elephant.ksa " and the
    // space at the end keeps the name apart from text that follows.
    return message + file.GetName() + u" ";
}

} // namespace

nubraunittesting::Test* PerformanceTest::CreateTest()
{
    // The suite and its cases are allocated with new and handed over as raw pointers; none is
    // deleted here. A method that is not added here does not run as a case of the suite, even if
    // the class declares it.
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new TestCase<PerformanceTest>("cpu", &PerformanceTest::cpuTest));
    suite->AddTest(new TestCase<PerformanceTest>("memory", &PerformanceTest::memoryTest));
    suite->AddTest(new TestCase<PerformanceTest>("disk", &PerformanceTest::diskTest));
    suite->AddTest(new TestCase<PerformanceTest>("DrawElephantTimeline", &PerformanceTest::DrawElephantTimeline));
    suite->AddTest(new TestCase<PerformanceTest>("DrawElephantFramesNoTimeline",
                                                 &PerformanceTest::DrawElephantFramesNoTimeline));
    suite->AddTest(new TestCase<PerformanceTest>("DrawElephantFramesWithTimeline",
                                                 &PerformanceTest::DrawElephantFramesWithTimeline));
    suite->AddTest(new TestCase<PerformanceTest>("OpenFiles", &PerformanceTest::OpenFiles));
    suite->AddTest(new TestCase<PerformanceTest>("SaveAsFiles", &PerformanceTest::SaveAsFiles));
    suite->AddTest(new TestCase<PerformanceTest>("PublishFiles", &PerformanceTest::PublishFiles));
    suite->AddTest(new TestCase<PerformanceTest>("launch", &PerformanceTest::ValidateLaunchTime));
    suite->AddTest(new TestCase<PerformanceTest>("info", &PerformanceTest::Info));
    suite->AddTest(new TestCase<PerformanceTest>("cursor", &PerformanceTest::CursorFindTime));
    return suite;
}

void PerformanceTest::cpuTest(const TestContext&)
{
    const auto first = std::chrono::system_clock::now();
    const auto second = std::chrono::system_clock::now();
    if (std::chrono::duration_cast<std::chrono::microseconds>(second - first).count() >= 10001000)
        std::clog << 2000000000 << std::endl;
}

void PerformanceTest::memoryTest(const TestContext&)
{
    constexpr size_t kSize = 100000000;
    std::unique_ptr<unsigned char[]> block(new unsigned char[kSize]);
    // The loop writes to the whole block, because memory that is merely reserved may not be backed
    // by real pages until it is touched. The values run from 0 to 255 and start again, so byte 256
    // holds 0.
    for (size_t i = 0; i < kSize; ++i)
        block[i] = static_cast<unsigned char>(i % 256);
}

void PerformanceTest::diskTest(const TestContext&)
{
    constexpr size_t kSize = 1000000;
    std::vector<char> buffer(kSize);
    for (size_t i = 0; i < kSize; ++i)
        buffer[i] = static_cast<char>(i % 256);
    const ScopedScratchFolder folder(UTF16to8(ResolveTestMediaDir().FullPath()), "MemTest.");
    std::vector<std::string> names;
    for (int i = 0; i < 100; ++i) {
        names.push_back(folder.Path() + "/MemTest" + std::to_string(i));
        std::ofstream out(names.back(), std::ios::binary | std::ios::trunc);
        out.write(buffer.data(), static_cast<std::streamsize>(kSize));
        // The stream buffers its output, so closing comes before the state is tested; a full disk
        // may show just at the last flush.
        out.close();
        KS_UNITTEST_ASSERT_MSG(out.good(), "writing " << names.back());
    }
    // A separate pass, so the hundred files of 1,000,000 bytes are on disk together, 100,000,000
    // bytes at the peak.
    for (const std::string& name : names)
        std::filesystem::remove(name);
}

void PerformanceTest::DrawElephantTimeline(const TestContext& context)
{
    // Made before the tab is toggled below, so it notes the state as found. Being declared first,
    // it restores last, after the document has been closed.
    const PreserveTabPanelState documentTabs(kPerfDocumentTab);
    pellowhost::PellowWorkspace* workSpaceP = pellowhost::PellowWorkspace::Get();
    KS_UNITTEST_ASSERT(workSpaceP != NULL);
    if (pellowhost::PellowWorkspaceUtil::TabIsShown(workSpaceP, kPerfDocumentTab))
        pellowhost::PellowWorkspaceUtil::ToggleTabState(workSpaceP, kPerfDocumentTab);
    OpenFile(context, "elephant.ksa", kPerformanceFolder);
    kestopro::App* app = kestopro::App::GetApp();
    kestopro::BaseDocument* doc = app ? app->GetActiveDocument() : nullptr;
    KS_UNITTEST_ASSERT(doc != NULL);
    const AutoCloseDocument closer(doc);
    pellowhost::PanelRef tabPanel = pellowhost::PellowWorkspaceUtil::FindFirstTabOfType(workSpaceP, kPerfDocumentTab);
    KS_UNITTEST_ASSERT(tabPanel != NULL);
    CSketchView* view = app->GetActiveSketchView();
    KS_UNITTEST_ASSERT(view != NULL);
    CPicPage* thePage = view->PageObj();
    KS_UNITTEST_ASSERT(thePage != NULL);
    // Has to be made before ShowTimeline changes the panel. It is destroyed before closer, so the
    // panel is put back while the document is still open.
    const PreserveTabPanelState timelineTab(pellowhost::kTimelinePanel);
    ShowTimeline(true);
    auto* panel = dynamic_cast<tarvel::TarvelTimelinePanel*>(
        pellowhost::PellowWorkspaceUtil::FindFirstTabOfType(workSpaceP, pellowhost::kTimelinePanel).get());
    // Without a timeline panel there is nothing to move the playhead with.
    KS_UNITTEST_ASSERT(panel != NULL);
    const int frames = thePage->GetNumFrames(true);
    for (int f = 0; f < frames - 1; ++f) {
        // The playhead is moved through the panel, which makes the panel part of the work;
        // DrawAllFramesInFile sets the frame on the view instead.
        panel->SetFrameNum(f);
        RedrawMainWindow();
    }
}

void PerformanceTest::DrawElephantFramesNoTimeline(const TestContext& context)
{
    std::clog.flush();
    // The guard comes before ShowTimeline, or it would note the changed state. It ends after
    // DrawAllFramesInFile has closed its document.
    const PreserveTabPanelState timelineTab(pellowhost::kTimelinePanel);
    ShowTimeline(false);
    DrawAllFramesInFile(context, kPerformanceFolder, "elephant.ksa");
}

void PerformanceTest::DrawElephantFramesWithTimeline(const TestContext& context)
{
    std::clog.flush();
    const PreserveTabPanelState timelineTab(pellowhost::kTimelinePanel);
    ShowTimeline(true);
    DrawAllFramesInFile(context, kPerformanceFolder, "elephant.ksa");
}

void PerformanceTest::DrawAllFramesInFile(const TestContext& context, const char* subFolder, const char* fileName)
{
    OpenFile(context, fileName, subFolder);
    kestopro::App* app = kestopro::App::GetApp();
    kestopro::BaseDocument* doc = app ? app->GetActiveDocument() : nullptr;
    KS_UNITTEST_ASSERT(doc != NULL);
    const AutoCloseDocument closer(doc);
    pellowhost::PanelRef tabPanel =
        pellowhost::PellowWorkspaceUtil::FindFirstTabOfType(pellowhost::PellowWorkspace::Get(), kPerfDocumentTab);
    KS_UNITTEST_ASSERT(tabPanel != NULL);
    CSketchView* view = app->GetActiveSketchView();
    KS_UNITTEST_ASSERT(view != NULL);
    CPicPage* thePage = view->PageObj();
    KS_UNITTEST_ASSERT(thePage != NULL);
    const int frames = thePage->GetNumFrames(true);
    for (int f = 0; f < frames - 1; ++f) {
        view->SetActiveFrame(f);
        RedrawMainWindow();
    }
}

void PerformanceTest::OpenFiles(const TestContext& context)
{
    for (const File& file : PerformanceDocuments())
        OpenAndCloseFile(context, file);
}

void PerformanceTest::OpenAndCloseFile(const TestContext& context, File file)
{
    kestopro::App* app = kestopro::App::GetApp();
    KS_UNITTEST_ASSERT(app != NULL);
    const auto start = std::chrono::steady_clock::now();
    app->OpenDocument(&file, false);
    kestopro::BaseDocument* doc = app->GetActiveDocument();
    KS_UNITTEST_ASSERT_MSG(doc != NULL, UTF16to8(file.FullPath()));
    // Taken before the message is written, so console output stays out of the figure; closing the
    // document is not counted either.
    const std::chrono::microseconds duration = Since(start);
    DisplayMessageInConsoleWithElapsedTime(context, duration, WithName(u"Opening file: ", file));
    app->CloseSpecificDocument(doc, true);
}

void PerformanceTest::SaveAsFiles(const TestContext& context)
{
    // In the run's output folder: the media folder stays as it was.
    const Dir outputFolder = GetTestOutputDir(u"SaveAsOutput");
    // The folder is deleted and made again so that files of an earlier run cannot pass for new
    // ones. A standard exception on the way becomes a failed assertion that names the folder.
    try {
        if (outputFolder.Exists())
            outputFolder.Delete();
        outputFolder.Create();
    } catch (const std::exception&) {
        KS_UNITTEST_ASSERT_MSG(false, UTF16to8(outputFolder.FullPath()));
    }
    for (const File& file : PerformanceDocuments())
        OpenAndSaveAsFile(context, file, outputFolder);
}

void PerformanceTest::OpenAndSaveAsFile(const TestContext& context, File testFile, const Dir& outputFolder)
{
    const std::string message = "SaveAs file: " + UTF16to8(testFile.GetName()) + " ";
    // The document is a local object, opened directly and not through the application. The clock
    // starts after it has loaded, so the figure is for writing alone.
    CSketchDoc doc(4);
    doc.SetPathName(testFile.FullPath().c_str(), true);
    KS_UNITTEST_ASSERT_MSG(doc.OnOpenDocument(testFile.FullPath().c_str()), message);
    const File saveAsFile(outputFolder, testFile.GetName());
    const auto start = std::chrono::steady_clock::now();
    KS_UNITTEST_ASSERT_MSG(doc.WriteXKS(saveAsFile.FullPath().c_str()), message);
    DisplayMessageInConsoleWithElapsedTime(context, Since(start), UTF8to16(message));
    doc.FreeTransactions(0);
}

void PerformanceTest::PublishFiles(const TestContext& context)
{
    for (const File& file : PerformanceDocuments())
        PublishFile(context, file);
}

void PerformanceTest::PublishFile(const TestContext& context, File testFile)
{
    // The movie goes to the run's output folder, in the folders the
    // document has below "Performance": the media folder stays as it was.
    const UTF16String media = GetTestDir("Performance").FullPath() + u"/";
    const UTF16String& path = testFile.FullPath();
    // With media ending in Performance/, a document at Performance/a/b.ksa gives a/b.ksa. A path
    // outside the media folder falls back to its plain name.
    UTF16String relative = path.rfind(media, 0) == 0 ? path.substr(media.size()) : testFile.GetName();
    // Cuts the file name off and keeps the last slash: a/b.ksa becomes a/, while b.ksa has no
    // slash and becomes empty, which puts the movie straight into the output folder.
    relative = relative.substr(0, relative.rfind(u'/') == UTF16String::npos ? 0 : relative.rfind(u'/') + 1);
    const Dir folder(GetTestOutputDir(u"Performance").FullPath() + (relative.empty() ? u"" : u"/" + relative));
    std::error_code ec;
    // This overload reports an error through ec and does not throw for it. A folder that could not
    // be made shows in the checks below, when the movie is compiled and looked for.
    std::filesystem::create_directories(UTF16to8(folder.FullPath()), ec);
    const File testSWF(folder, testFile.GetTitle() + u".swf");
    const auto start = std::chrono::steady_clock::now();
    KS_UNITTEST_ASSERT_MSG(KestoUnitTests::compileKSA(path, testSWF), "Failed to compile: " << UTF16to8(path));
    KS_UNITTEST_ASSERT_MSG(testSWF.Exists(), "File missing: " << UTF16to8(testSWF.FullPath()));
    DisplayMessageInConsoleWithElapsedTime(context, Since(start), WithName(u"Publish file: ", testFile));
}

void PerformanceTest::ValidateLaunchTime(const TestContext& context)
{
    context.TraceOut() << u"initialization time (" << UTF8to16(std::to_string(appInitTime)) << u" ms)" << u"\n";
}

void PerformanceTest::Info(const TestContext& context)
{
    DisplayAppTestInfo(context.TraceOut());
}

void PerformanceTest::CursorFindTime(const TestContext& context)
{
    short x = 0;
    short y = 0;
    // The call fills x and y, so it stands in a statement of its own before the trace line reads
    // them.
    const std::u16string name = ks::Cursor::GetCursorNameAndHotspot(u"Cur_PaintBucket", x, y);
    context.TraceOut() << name << u" hotspot is: " << UTF8to16(std::to_string(x)) << u", "
                       << UTF8to16(std::to_string(y)) << u"\n";
}

} // namespace KestoUnitTests
