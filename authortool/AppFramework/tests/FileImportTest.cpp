// The stage's Import to Stage and Import to Library: files through the
// import dispatcher, one undo step, what was placed selected and centred,
// holder pages kept as symbols only for more than one keyframe.
#include "AppFramework/standin/FileImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "ImportExport/tests/ImportTestSupport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "Preferences/KSPreferences.h"
#include "Utility/DialogHandler.h"
#include "SketchViewFixture.h"
#include "nubraui/dialogs/FileDialogs.h"

namespace {

using namespace sketchviewtest;

struct ImportScene {
    // layer and frame are initialised from d, and the view shows its scene, so d has to stay the
    // first member.
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    TestSketchView view;
    ImportScene()
    {
        // The tests look for a placed picture in this layer's frame, so the layer is made current
        // before anything is imported.
        layer->SetCurrent();
        view.SetPage(&d.scene);
        view.Zoom(3277, nullptr);
    }
    // Lists the bitmaps outside the trash in the order of the document's media list. The vector is
    // a snapshot, so tests call this again after each import or undo.
    std::vector<CMediaBits*> Bitmaps()
    {
        std::vector<CMediaBits*> items;
        for (CMediaElem* item = MediaDocument::GetFirstMedia(&d.doc); item; item = item->nextMedia)
            if (item->IsMediaBits() && !(item->GetParentID() == kTrashFolderID))
                items.push_back(static_cast<CMediaBits*>(item));
        return items;
    }
    // The symbols outside the trash.
    std::vector<CDocumentPage*> Symbols()
    {
        std::vector<CDocumentPage*> pages;
        // A holder page that was dropped can remain in the document's symbol list with the trash
        // as its parent. Without the filter below it would count as a symbol.
        for (CDocumentPage* page = d.doc.GetFirstSymbol(); page; page = page->GetNextPage())
            if (!(page->GetParentID() == kTrashFolderID))
                pages.push_back(page);
        return pages;
    }
};

// The three files of the Import example, made here byte by byte.
struct ImportFiles {
    CString alpha;
    CString photo;
    CString anim;
    ImportFiles()
    {
        using namespace importtest;
        PngSpec png;
        png.width = 30;
        png.height = 20;
        png.colorType = 6;
        // 600 is 30 times 20 pixels. PNG colour type 6 is RGB with alpha, so each pixel takes four
        // samples, and the alpha of 128 is what makes the imported bitmap count as transparent.
        for (int i = 0; i < 600; ++i)
            png.samples.insert(png.samples.end(), {0, 64, 128, 128});
        alpha = WriteScratchFile("alpha.png", PngBytes(png));
        photo = WriteScratchFile("photo.jpg", NoiseJpegBytes(40, 30));
        const std::vector<std::array<uint8_t, 3>> colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        std::vector<uint8_t> gif = GifHeader(8, 8, colours);
        // Image i is filled with palette index i, so the three are red, green and blue. The 64
        // bytes are the 8 by 8 pixels of one image.
        for (int i = 0; i < 3; ++i) {
            GifControl(gif, 10);
            GifImage(gif, 0, 0, 8, 8, std::vector<uint8_t>(64, static_cast<uint8_t>(i)), 2);
        }
        GifTrailer(gif);
        anim = WriteScratchFile("anim.gif", gif);
    }
};

TEST(FileImport, ImportToStagePlacesTheFileSelectedAndCentredInOneStep)
{
    ImportScene s;
    ImportFiles files;
    EXPECT_TRUE(s.view.CanFileOperation(CSketchView::FileOperation::kImport));
    EXPECT_TRUE(s.view.CanFileOperation(CSketchView::FileOperation::kImportToLibrary));
    EXPECT_FALSE(s.view.CanFileOperation(CSketchView::FileOperation::kImportVideo));
    // The last argument picks the destination: false places the files on the stage, true only adds
    // them to the library.
    ASSERT_TRUE(fileimport::ImportFiles(&s.view, {files.alpha}, false));
    EXPECT_EQ(UndoText(s.view), "on Undo Import");
    CPicObj* placed = s.frame->GetFirstChild();
    ASSERT_NE(placed, nullptr);
    ASSERT_TRUE(placed->IsPicBitmap());
    EXPECT_TRUE(placed->IsSelected());
    CMediaBits* item = static_cast<CPicBitmap*>(placed)->GetHeldBits();
    EXPECT_EQ(item->GetLabel(), CString(u"alpha.png"));
    EXPECT_EQ(item->compressionKind, CMediaBits::kLossless);
    EXPECT_TRUE(item->bitmap.transparent);
    // Centred in the visible area.
    SRECT visible;
    s.view.ViewRect(&visible, true);
    CPicBounds bounds;
    placed->GetBounds(&bounds, false, true);
    // Compares the middles of the two horizontal ranges. With a visible range from 0 to 1000 the
    // middle is 500, and a picture centred anywhere from 460 to 540 would pass.
    EXPECT_NEAR((bounds.m_rect.xmin + bounds.m_rect.xmax) / 2.0, (visible.xmin + visible.xmax) / 2.0, 40);
    // Undo takes it all back.
    s.view.HandleEditUndo();
    EXPECT_EQ(s.frame->GetFirstChild(), nullptr);
}

TEST(FileImport, ImportToLibraryKeepsOnlyTheAnimationsHolderPage)
{
    ImportScene s;
    ImportFiles files;
    ASSERT_TRUE(fileimport::ImportFiles(&s.view, {files.alpha, files.photo, files.anim}, true));
    EXPECT_EQ(UndoText(s.view), "on Undo Import to Library");
    EXPECT_EQ(s.frame->GetFirstChild(), nullptr) << "nothing on the stage";
    const std::vector<CMediaBits*> bitmaps = s.Bitmaps();
    // One PNG, one JPEG and three GIF images make five.
    ASSERT_EQ(bitmaps.size(), 5u) << "one item per GIF image";
    // Returns the first item with that label, or null, so a test asserts the result before reading
    // through it.
    auto named = [&](const char16_t* name) -> CMediaBits* {
        for (CMediaBits* item : bitmaps)
            if (item->GetLabel() == name)
                return item;
        return nullptr;
    };
    ASSERT_NE(named(u"alpha.png"), nullptr);
    EXPECT_EQ(named(u"alpha.png")->compressionKind, CMediaBits::kLossless);
    ASSERT_NE(named(u"photo.jpg"), nullptr);
    EXPECT_EQ(named(u"photo.jpg")->compressionKind, CMediaBits::kPhotoImported);
    EXPECT_GT(named(u"photo.jpg")->jpegDataLength, 0);
    EXPECT_NE(named(u"anim.gif"), nullptr);
    const std::vector<CDocumentPage*> symbols = s.Symbols();
    // The files are taken in order, so the PNG has the first holder page, the JPEG the second and
    // the GIF the third, which gives the number in the name below. The first two hold a single
    // keyframe and are dropped.
    ASSERT_EQ(symbols.size(), 1u) << "only the GIF's page stays";
    // The GIF's first bitmap already carries the file name: the clip keeps
    // its holder page's default name (each file had a page of its own).
    EXPECT_EQ(symbols[0]->GetName().ToUtf8(), "Symbol 3");
    EXPECT_EQ(symbols[0]->GetSymbolType(), CDocumentPage::kMovieClip);
    // A page that is kept as a symbol is no longer marked temporary, whereas a dropped one still
    // is, as the test with the damaged file shows.
    EXPECT_FALSE(symbols[0]->IsTemporary());
    CPicLayer* layer = symbols[0]->GetContent()->GetLayerFromIndex(0);
    // Each image lasts three frames, so the keyframes start at 0, 3 and 6. A FrameNum equal to the
    // number asked for shows that a keyframe starts exactly there.
    EXPECT_EQ(layer->FindFrame(0)->GetDuration(), 3);
    EXPECT_EQ(layer->FindFrame(3)->FrameNum(), 3);
    EXPECT_EQ(layer->FindFrame(6)->FrameNum(), 6);
    // Undo takes back the items and the clip; the dropped holder pages stay
    // out of sight.
    s.view.HandleEditUndo();
    EXPECT_TRUE(s.Bitmaps().empty());
    EXPECT_TRUE(s.Symbols().empty()) << s.Symbols().size();
}

// Answers the library conflict question as told, remembering the asks.
struct ConflictAnswer : kestoprocore::ui::KestoDialogHandler {
    // Returned as the dialog's result: with 1 the import goes on, with 2 it is cancelled.
    int answer = 1;
    bool replace = false;
    // Holds the count argument of each ask, so its size is also the number of times the question
    // came up.
    std::vector<int> choices;
    kestoprocore::ui::KestoDialogHandler* previous = nullptr;
    ConflictAnswer() { previous = kestoprocore::ui::InstallMasterKestoDialogHandler(this); }
    ~ConflictAnswer() override { kestoprocore::ui::InstallMasterKestoDialogHandler(previous); }
    // The first three arguments work both ways. They arrive with the preselected choice, which is
    // checked before it is overwritten, and leave with the answer, where keep and replacing are
    // opposites.
    int DoResolveLibraryConflictAlert(bool& keep, bool& replacing, bool& toFolder, bool componentMode, int,
                                      int count) override
    {
        EXPECT_FALSE(componentMode);
        EXPECT_TRUE(keep) << "\"Don't replace existing items\" comes preselected";
        choices.push_back(count);
        keep = !replace;
        replacing = replace;
        toFolder = false;
        return answer;
    }
};

// A second picture of the first one's file name, imported to the library
// while the first shows on the stage: kept beside it under a copy's name,
// put in its place (its instances show the new one), or not imported.
TEST(FileImport, ANameTakenInTheLibraryIsKeptReplacedOrCancelled)
{
    struct Case {
        const char* name;
        int answer;
        bool replace;
        // The labels expected in the library after the second import, listed in sorted order
        // because the test sorts what it finds.
        std::vector<std::string> names;
        bool stageShowsNew;
    };
    const Case cases[] = {
        {"keep", 1, false, {"alpha.png", "alpha.png copy"}, false},
        {"replace", 1, true, {"alpha.png"}, true},
        {"cancel", 2, false, {"alpha.png"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportScene s;
        ImportFiles files;
        ASSERT_TRUE(fileimport::ImportFiles(&s.view, {files.alpha}, false));
        ASSERT_EQ(s.Bitmaps().size(), 1u);
        CMediaBits* first = s.Bitmaps()[0];
        importtest::PngSpec other;
        // A 5 by 5 picture, so its width tells it from the first one, which is 30 wide. Colour
        // type 2 is RGB without alpha, hence three samples a pixel.
        other.width = other.height = 5;
        other.colorType = 2;
        other.samples.assign(5 * 5 * 3, 200);
        // The same file name in a subfolder: the label clashes with the first item's, while the
        // first file stays untouched.
        const std::filesystem::path again =
            std::filesystem::path(files.alpha.ToUtf8()).parent_path() / "again" / "alpha.png";
        std::filesystem::create_directories(again.parent_path());
        {
            const std::vector<uint8_t> bytes = importtest::PngBytes(other);
            // The stream is a temporary that closes at the end of this statement, so the file is
            // complete before it is imported.
            std::ofstream(again, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                         static_cast<std::streamsize>(bytes.size()));
        }
        // Installed only for the second import, since the first meets an empty library and has no
        // conflict to ask about.
        ConflictAnswer dialogs;
        dialogs.answer = c.answer;
        dialogs.replace = c.replace;
        EXPECT_EQ(fileimport::ImportFiles(&s.view, {CString::FromUtf8(again.string())}, true), c.answer == 1);
        EXPECT_EQ(dialogs.choices, std::vector<int>{2}) << "asked once, with two choices";
        std::vector<std::string> names;
        for (CMediaBits* item : s.Bitmaps())
            names.push_back(item->GetLabel().ToUtf8());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.names);
        CPicObj* placed = s.frame->GetFirstChild();
        ASSERT_NE(placed, nullptr);
        ASSERT_TRUE(placed->IsPicBitmap());
        CMediaBits* shown = static_cast<CPicBitmap*>(placed)->GetHeldBits();
        // The stage instance shows a different item in the replace case only. When both are kept,
        // or the import is cancelled, it still holds the first one.
        EXPECT_EQ(shown != first, c.stageShowsNew);
        EXPECT_EQ(shown->bitmap.width, c.stageShowsNew ? 5 : 30);
        // A cancelled import leaves no step of its own, so an undo in that case would take back
        // the first import instead.
        if (c.answer == 1) {
            // One step takes the second import back, the replacement with it.
            EXPECT_EQ(UndoText(s.view), "on Undo Import to Library");
            s.view.HandleEditUndo();
        }
        EXPECT_EQ(UndoText(s.view), "on Undo Import") << "the first import's step";
        ASSERT_EQ(s.Bitmaps().size(), 1u);
        // Compares pointers: undoing must bring back the very same item, and the stage instance
        // must hold it again.
        EXPECT_EQ(s.Bitmaps()[0], first);
        EXPECT_EQ(static_cast<CPicBitmap*>(s.frame->GetFirstChild())->GetHeldBits(), first);
    }
}

TEST(FileImport, AFileThatCannotBeReadChangesNothingAndSaysSo)
{
    for (bool toLibrary : {false, true}) {
        SCOPED_TRACE(toLibrary);
        ImportScene s;
        importtest::AlertLog log;
        // Begins as a PNG file does but ends partway through its first chunk, so the file can be
        // taken for a PNG and still fail to be read.
        const std::vector<uint8_t> cut = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H'};
        const CString damaged = importtest::WriteScratchFile("damaged.png", cut);
        // Taken before the import, so that an unchanged text afterwards shows that no undo step
        // was added.
        const std::string before = UndoText(s.view);
        EXPECT_FALSE(fileimport::ImportFiles(&s.view, {damaged}, toLibrary));
        ASSERT_EQ(log.alerts.size(), 1u);
        EXPECT_EQ(log.alerts[0].text,
                  "One or more files were not imported because there were problems reading them.");
        EXPECT_EQ(log.alerts[0].flags, 48u);
        EXPECT_EQ(UndoText(s.view), before) << "no step";
        EXPECT_TRUE(s.Bitmaps().empty());
        EXPECT_TRUE(s.Symbols().empty()) << s.Symbols().size();
        if (toLibrary) {
            // Read straight from the document's list, because Symbols() leaves out what lies in
            // the trash.
            CDocumentPage* holder = s.d.doc.GetFirstSymbol();
            ASSERT_NE(holder, nullptr);
            EXPECT_EQ(holder->GetParentID(), kTrashFolderID) << "the holder page stays in the trash";
            EXPECT_TRUE(holder->IsTemporary());
        }
        EXPECT_EQ(s.frame->GetFirstChild(), nullptr);
    }
}

TEST(FileImport, TheOpenDialogChoosesTheFilesAndIsRemembered)
{
    ImportScene s;
    ImportFiles files;
    std::vector<nubraui::dialogs::FileDialogRequest> asked;
    bool cancel = true;
    const auto previous = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest& request) {
            asked.push_back(request);
            nubraui::dialogs::FileDialogResult result;
            result.chosen = !cancel;
            if (!cancel)
                result.paths = {files.alpha.Str(), files.photo.Str()};
            result.filterIndex = 1;
            return result;
        });
    EXPECT_FALSE(s.view.OnFileImport());
    EXPECT_TRUE(s.Bitmaps().empty());
    // The default passed is empty, so an empty result means that no folder is stored. This relies
    // on the preferences holding no import folder when the test starts.
    EXPECT_TRUE(kestoprocore::KSPreferences::GetProfileString(u"Import", u"Import Dir", u"").IsEmpty())
        << "a cancel remembers nothing";
    cancel = false;
    EXPECT_TRUE(s.view.OnFileImport());
    // The cancelled dialog counts as well: asked[0] is that request and asked[1] the one that was
    // accepted.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(CString(asked[1].title), CString(u"Import"));
    EXPECT_EQ(s.Bitmaps().size(), 2u);
    const std::string folder = std::filesystem::path(files.alpha.ToUtf8()).parent_path().string();
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileString(u"Import", u"Import Dir", u"").ToUtf8(), folder);
    // The stored format is the filter index returned by the dialog. The default of -1 would show
    // that nothing had been stored.
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Import", u"Import Format", -1), 1);
    // The third dialog has to open with the folder and the filter remembered from the stage
    // import, so the two commands share these settings.
    EXPECT_TRUE(s.view.OnFileImportToLibrary());
    EXPECT_EQ(CString(asked[2].title), CString(u"Import to Library"));
    EXPECT_EQ(CString(asked[2].initialFolder).ToUtf8(), folder);
    EXPECT_EQ(asked[2].filterIndex, 1);
    // The backend refers to local variables of this test, so it must be taken out before they go.
    nubraui::dialogs::SetFileDialogBackend(previous);
}

TEST(FileImport, APastedImageKeepsTheDefaultName)
{
    ImportScene s;
    importtest::PngSpec png;
    png.width = png.height = 4;
    png.colorType = 2;
    // 4 by 4 pixels with three samples each make 48.
    png.samples.assign(48, 200);
    ASSERT_TRUE(s.view.PastePNG(importtest::PngBytes(png)));
    ASSERT_EQ(s.Bitmaps().size(), 1u);
    // A pasted image brings no file name to use as its label. Only the first seven characters,
    // "Bitmap" and the space, are compared, which leaves open what follows them.
    EXPECT_EQ(s.Bitmaps()[0]->GetLabel().Left(7), CString(u"Bitmap "));
}

} // namespace
