/*
 * Runs one packed frame through every registered data layout plug-in and writes each result to its
 * own file. The frame is made once from the first scene's page and its bounds, then shared by all
 * plug-ins. For each of them the text is built up in a start, frame, finish sequence and written
 * at the end with the plug-in's own encoding settings.
 */
#include "UnitTests/SpriteSheetUnitTest.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "SketchView/SceneModel.h"
#include "AppFramework/SketchDoc.h"
#include "JavaScript/Interp/JSObjTexturePacker.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicUpdate.h"
#include "SpriteSheets/src/DataLayoutPluginManager.h"
#include "SpriteSheets/src/PackedFrame.h"
#include "SpriteSheets/src/SpriteSheetSpriteData.h"
#include "SpriteSheets/src/TexturePacker.h"
#include "selftest/harness/TestMedia.h"
#include "shell/App.h"

namespace KestoUnitTests {

namespace {

constexpr const char* kMediaFolder = "SpriteSheetGeneration";

// The output file of one format, its folders made on the way.
File GetTestFile(const CString& extension, long index)
{
    static const UTF16String prefix = u"test";
    // In the run's output folder: the media folder stays as it was.
    const Dir media = GetTestOutputDir(revozodod::utility::AsciiToUTF16(kMediaFolder));
    // The outer folder is made first, since the inner one lies inside it.
    if (!media.Exists())
        media.Create();
    const Dir output(media.FullPath() + u"/TestOutput");
    if (!output.Exists())
        output.Create();
    char number[24];
    std::snprintf(number, sizeof number, "%li", index);
    // The index keeps formats with the same extension apart: index 3 with extension "xml" gives
    // "test_3.xml".
    return File(output.FullPath() + u"/" + prefix + u"_" + CString::FromUtf8(number).Str() + u"." + extension.Str());
}

} // namespace

SpriteSheetTest::~SpriteSheetTest() = default;

nubraunittesting::Test* SpriteSheetTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new nubraunittesting::TestCase<SpriteSheetTest>("exportlayout", &SpriteSheetTest::LayoutDataPluginTest));
    return suite;
}

void SpriteSheetTest::LayoutDataPluginTest(const nubraunittesting::TestContext& context)
{
    OpenFile(context, "LayoutFormatTest.ksa", kMediaFolder);
    kestopro::App* app = kestopro::App::GetApp();
    kestopro::BaseDocument* baseDoc = app ? app->GetActiveDocument() : nullptr;
    KS_UNITTEST_ASSERT(baseDoc != NULL);
    AutoCloseDocument closer(baseDoc);
    CSketchDoc* doc = app->GetActiveSketchDoc();
    CSketchView* view = app->GetActiveSketchView();
    KS_UNITTEST_ASSERT(view != NULL);
    auto model = std::make_unique<kestoauth::SceneModel>();
    model->SetSketchView(view);
    CDocumentPage* theDocPage = kestoauth::SceneModel::FirstDocPage(doc);
    KS_UNITTEST_ASSERT(theDocPage != NULL);
    CPicPage* thePicPage = theDocPage->GetContent();
    KS_UNITTEST_ASSERT(thePicPage != NULL);
    // The script plug-ins are the formats, also before any script ran.
    jsspritesheets::InstallPluginLoader();
    SpriteSheet::DataLayoutPluginManager& manager = SpriteSheet::DataLayoutPluginManager::GetInstance();
    CPicBounds bounds;
    bounds.SetEmpty();
    thePicPage->GetBounds(&bounds, false, false);
    const SRECT rect = bounds.m_rect;
    auto packedFrame = std::make_unique<PackedFrame>(SpriteSheetSpriteData::Create(theDocPage, 0, 1), rect, 0, false);
    // The frame itself reports the size it needs, and it is then placed at the origin with that
    // size, as it is alone on the sheet.
    int width = 0, height = 0;
    packedFrame->GetRectForPacking(false, width, height);
    packedFrame->SetPackedLocation(0, 0, width, height);
    std::vector<SpriteSheet::IExport*> plugins;
    manager.GetPluginVector(plugins);
    long index = 0;
    for (SpriteSheet::IExport* plugin : plugins)
        WriteTestData(plugin, index++, packedFrame.get(), rect);
    // Frame and model refer to the document's content, so they are released while closer still
    // holds it open.
    packedFrame.reset();
    model.reset();
}

void SpriteSheetTest::WriteTestData(SpriteSheet::IExport* plugin, long index, PackedFrame* frame, const SRECT& bounds)
{
    // A null plug-in writes no file but still uses up its index in the caller's loop.
    if (!plugin || !frame || !frame->Source())
        return;
    // Declared before the packer and the text, so Cleanup runs last, on every way out of the
    // function.
    struct CleanupGuard {
        SpriteSheet::IExport* plugin;
        ~CleanupGuard() { plugin->Cleanup(); }
    } guard{plugin};
    const File file = GetTestFile(plugin->extension, index);
    auto packer = std::make_unique<TexturePacker>(nullptr);
    CString text;
    // All three calls work on the same text, so their order is the order of the parts in the file.
    plugin->StartExport(packer.get(), text);
    {
        SpriteSheetFrame sprite(frame->Source(), frame->FrameNumber(), frame, bounds);
        plugin->ExportFrame(sprite, false, text);
    }
    plugin->FinishExport(packer.get(), text);
    packer.reset();
    SpriteSheet::WriteDataText(CString(file.FullPath()), text, plugin->encoding, plugin->byteOrderMark);
}

} // namespace KestoUnitTests
