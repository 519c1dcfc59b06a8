/*
 * Drives the exporter base through a subclass that draws nothing and records the name and number
 * of each frame it is asked for. The sequence tests build a small document, call Setup, then set
 * the frame range or single page on the exporter, run ExportMovie and compare the recorded lists.
 * The last test leaves exporters aside and checks on scratch files that a target changes only
 * after its replacement is complete.
 */
#include "ImageExport/Exporter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocPages.h"
#include "ImportExport/tests/ImportTestSupport.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "Utility/MasterHandlers.h"

namespace {

using namespace importtest;

// Writes nothing: records the names and frames a sequence asks for.
class RecordingExporter : public CExporter {
public:
    // The name comes from outputPath, which the sequence has to set before each call. Recording
    // precedes the result, so a failing frame is in the lists too.
    bool ExportImage(CDocumentPage* page, int frame, bool) override
    {
        names.push_back(outputPath.ToUtf8());
        frames.push_back(frame);
        return frame != failAt;
    }
    std::vector<std::string> names;
    std::vector<int> frames;
    // Matches no frame number, so by default each request succeeds.
    int failAt = -1;
};

std::vector<std::string> Names(std::initializer_list<const char*> names)
{
    return std::vector<std::string>(names.begin(), names.end());
}

TEST(Exporter, SetupTakesTheStageAndEmptyBoundsWithoutADocument)
{
    RecordingExporter bare;
    bare.Setup(CString(u"/out/a.png"), nullptr, true);
    // With no document there is no stage to take, so the bounds stay empty.
    EXPECT_TRUE(RectIsEmpty(&bare.exportBounds));
    EXPECT_TRUE(bare.flag);
    ImportDocument d;
    RecordingExporter exporter;
    exporter.Setup(CString(u"/out/a.png"), d.doc, false);
    EXPECT_FALSE(RectIsEmpty(&exporter.exportBounds));
    EXPECT_EQ(exporter.exportBounds.xmax, exporter.stageBounds.xmax);
    EXPECT_EQ(exporter.document, d.doc);
    // The recorder overrides ExportImage alone, so this and the next two calls reach the base
    // class's own answers.
    EXPECT_TRUE(exporter.EditOptions()) << "no options: the export proceeds";
    EXPECT_FALSE(exporter.ExportFromLibrary(nullptr));
    EXPECT_FALSE(exporter.SetOptionsFromFile(CString(), 1, 1));
}

TEST(Exporter, AMovieIsANumberedSequenceOfItsFrames)
{
    struct Case {
        const char* name;
        const char16_t* path;
        int frames;
        int first;
        int end;
        std::vector<std::string> names;
    };
    // Frames count from 0 while file numbers count from 1, and the end frame is excluded: 5 to 8
    // asks for frames 5, 6 and 7, named 0006 to 0008. A start below 0 becomes 0 and an end past
    // the page stops at its last frame. A full stop that opens the path does not count as the
    // start of an extension, so the number goes to the end.
    const Case cases[] = {
        {"twelve frames", u"/o/anim.png", 12, 0, 99999,
         Names({"/o/anim0001.png", "/o/anim0002.png", "/o/anim0003.png", "/o/anim0004.png", "/o/anim0005.png",
                "/o/anim0006.png", "/o/anim0007.png", "/o/anim0008.png", "/o/anim0009.png", "/o/anim0010.png",
                "/o/anim0011.png", "/o/anim0012.png"})},
        {"frames 5 to 8 of 10", u"/o/a.png", 10, 5, 8, Names({"/o/a0006.png", "/o/a0007.png", "/o/a0008.png"})},
        {"a negative first frame", u"/o/a.png", 2, -3, 99999, Names({"/o/a0001.png", "/o/a0002.png"})},
        {"an end beyond the page", u"/o/a.gif", 2, 1, 50, Names({"/o/a0002.gif"})},
        {"one frame keeps the name", u"/o/still.jpg", 1, 0, 99999, Names({"/o/still.jpg"})},
        {"no full stop", u"/o/frames", 2, 0, 99999, Names({"/o/frames0001", "/o/frames0002"})},
        {"the only full stop first", u".png", 2, 0, 99999, Names({".png0001", ".png0002"})},
        {"a folder's full stop", u"/o.d/frames", 2, 0, 99999, Names({"/o0001.d/frames", "/o0002.d/frames"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh document for each case keeps one case's duration out of the next.
        ImportDocument d;
        d.frame->SetDuration(c.frames);
        RecordingExporter exporter;
        exporter.Setup(CString(c.path), d.doc, false);
        exporter.firstFrame = c.first;
        exporter.endFrame = c.end;
        EXPECT_TRUE(exporter.ExportMovie(false, nullptr));
        EXPECT_EQ(exporter.names, c.names);
    }
}

TEST(Exporter, ASinglePageSkipsItsEmptyFramesAndKeepsTheirNumbers)
{
    ImportDocument d;
    // Five frames, content on frames 0, 1 and 4.
    d.frame->SetDuration(5);
    // The cuts at 2 and 4 leave three spans: frames 0 to 1, frames 2 to 3, and frame 4. A shape on
    // the first span therefore shows on both frames 0 and 1, and the middle span stays empty.
    d.layer->SeparateFrame(2, true, true);
    d.layer->SeparateFrame(4, true, true);
    picshapetest::AddFilledRect(d.layer->FindFrame(0), SRECT{0, 200, 0, 200}, 0xFFFF0000u);
    picshapetest::AddFilledRect(d.layer->FindFrame(4), SRECT{0, 200, 0, 200}, 0xFF0000FFu);
    RecordingExporter exporter;
    exporter.Setup(CString(u"/o/walk.png"), d.doc, false);
    // Skipping empty frames goes with a single page: the whole-document cases above add no shapes
    // and still expect a file for each frame. The number follows the frame, not the count of
    // files, so frame 4 gives 0005 as the third name.
    exporter.singlePage = d.scene;
    ASSERT_TRUE(exporter.ExportMovie(false, nullptr));
    EXPECT_EQ(exporter.names, Names({"/o/walk0001.png", "/o/walk0002.png", "/o/walk0005.png"}));
    EXPECT_EQ(exporter.frames, (std::vector<int>{0, 1, 4}));
}

TEST(Exporter, TheCounterRunsOnAcrossScenesAndPassesTheTrash)
{
    ImportDocument d;
    d.frame->SetDuration(2);
    auto* second = new CDocumentPage(d.doc);
    second->Create(d.doc, false);
    d.doc->AddPage(second, d.scene);
    second->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->SetDuration(2);
    auto* deleted = new CDocumentPage(d.doc);
    deleted->Create(d.doc, false);
    d.doc->AddPage(deleted, second);
    // A page created this way has a frame of its own, so counting it would add a name after 0004.
    deleted->SetParentID(kTrashFolderID);
    RecordingExporter exporter;
    exporter.Setup(CString(u"/o/s.png"), d.doc, false);
    ASSERT_TRUE(exporter.ExportMovie(false, nullptr));
    EXPECT_EQ(exporter.names, Names({"/o/s0001.png", "/o/s0002.png", "/o/s0003.png", "/o/s0004.png"}));
    // The sequence leaves outputPath changed; it does not restore the path given to Setup.
    EXPECT_EQ(exporter.outputPath, CString(u"/o/s0004.png")) << "the last name made";
}

// A progress factory whose indicator says the user cancelled.
class CancellingFactory : public kestoprocore::ui::ProgressIndicatorFactory {
public:
    class Indicator : public kestoprocore::ui::ProgressIndicator {
    public:
        // This is 32, half of a range of 64, so a sequence of four frames is cancelled once two
        // have been exported.
        bool CheckCancelButton() override { return GetPos() >= 64 * 2 / 4; }
    };
    std::shared_ptr<kestoprocore::ui::ProgressIndicator> CreateProgressIndicator(const std::u16string&,
                                                                                  unsigned) override
    {
        return std::make_shared<Indicator>();
    }
};

TEST(Exporter, ACancelOrAFailingFrameEndsTheSequence)
{
    ImportDocument d;
    d.frame->SetDuration(4);
    {
        kestoprocore::ui::SetProgressIndicatorFactory(std::make_unique<CancellingFactory>());
        RecordingExporter exporter;
        exporter.Setup(CString(u"/o/c.png"), d.doc, false);
        EXPECT_FALSE(exporter.ExportMovie(false, nullptr));
        EXPECT_EQ(exporter.names, Names({"/o/c0001.png", "/o/c0002.png"}));
        // The factory is global and has to be reset here. A cancel also ends after frames 0 and 1,
        // so leaving it installed would hide whether the failing exporter below stopped by itself.
        kestoprocore::ui::SetProgressIndicatorFactory(nullptr);
    }
    RecordingExporter failing;
    // The second frame fails: it is still recorded, and frames 2 and 3 are never requested.
    failing.failAt = 1;
    failing.Setup(CString(u"/o/f.png"), d.doc, false);
    EXPECT_FALSE(failing.ExportMovie(false, nullptr));
    EXPECT_EQ(failing.frames, (std::vector<int>{0, 1}));
    // Neither document nor single page: nothing.
    RecordingExporter none;
    none.Setup(CString(u"/o/n.png"), nullptr, false);
    EXPECT_FALSE(none.ExportMovie(false, nullptr));
}

TEST(Exporter, WritingReplacesATargetOnlyWithACompleteFile)
{
    const std::string target = ScratchPath("kept.txt");
    WriteScratchFile("kept.txt", {'o', 'l', 'd'});
    const CString path = CString::FromUtf8(target);
    EXPECT_FALSE(exporterfiles::WriteReplacing(path, [](const CString& partial) {
        // The callback writes to a literal name instead of `partial`, so the test also fixes the
        // partial file's name as the target's plus ".~part".
        WriteScratchFile("kept.txt.~part", {'h', 'a', 'l', 'f'});
        return false;
    }));
    EXPECT_EQ(ReadFile(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_TRUE(ReadFile(target + ".~part").empty()) << "the partial file is gone";
    // The same target again, this time with a callback that reports success, which is what lets
    // the new bytes take the old ones' place.
    EXPECT_TRUE(exporterfiles::WriteReplacing(path, [](const CString& partial) {
        WriteScratchFile("kept.txt.~part", {'n', 'e', 'w'});
        return true;
    }));
    EXPECT_EQ(ReadFile(target), (std::vector<uint8_t>{'n', 'e', 'w'}));
}

} // namespace
