// The stage's Import to Stage and Import to Library: the dialog's rows,
// files through the import dispatcher, one undo step, what was placed
// selected and centred, holder pages kept as symbols only for more than one
// keyframe, name clashes, a cancelled import, one file into a folder.
#include "SketchView/ImportDialogFilter.h"
#include "SketchView/SketchView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "AppFramework/MediaDocument.h"
#include "SketchView/PublishDriver.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/ImportConflict.h"
#include "SketchView/ImportMessages.h"
#include "DrawingTools/Tool.h"
#include "ImportExport/ExternalImportManager.h"
#include "ImportExport/tests/ExternalImporterTestSupport.h"
#include "ImportExport/tests/ImportTestSupport.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "Preferences/KSPreferences.h"
#include "Publish/PubFormatsProperties.h"
#include "Utility/DialogHandler.h"
#include "Utility/MasterHandlers.h"
#include "SketchViewFixture.h"
#include "nubraui/dialogs/FileDialogs.h"

namespace {

using namespace sketchviewtest;

struct ImportScene {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    TestSketchView view;
    ImportScene()
    {
        layer->SetCurrent();
        view.SetPage(&d.scene);
        view.Zoom(3277, nullptr);
    }
    // The files chosen in the import dialog, as Import to Stage or Import
    // to Library runs them: true when every file was imported.
    bool Import(const std::vector<CString>& files, bool toLibrary)
    {
        const auto previous = nubraui::dialogs::SetFileDialogBackend(
            [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
                nubraui::dialogs::FileDialogResult result;
                result.chosen = true;
                for (const CString& file : files)
                    result.paths.push_back(file.Str());
                return result;
            });
        const bool imported = view.FileImportProc(toLibrary, false);
        nubraui::dialogs::SetFileDialogBackend(previous);
        EXPECT_EQ(view.GetPendingImport(), nullptr) << "the pending list ends with the import";
        return imported;
    }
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
        for (int i = 0; i < 600; ++i)
            png.samples.insert(png.samples.end(), {0, 64, 128, 128});
        alpha = WriteScratchFile("alpha.png", PngBytes(png));
        photo = WriteScratchFile("photo.jpg", NoiseJpegBytes(40, 30));
        const std::vector<std::array<uint8_t, 3>> colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        std::vector<uint8_t> gif = GifHeader(8, 8, colours);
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
    ASSERT_TRUE(s.Import({files.alpha}, false));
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
    EXPECT_NEAR((bounds.m_rect.xmin + bounds.m_rect.xmax) / 2.0, (visible.xmin + visible.xmax) / 2.0, 40);
    // Undo takes it all back.
    s.view.HandleEditUndo();
    EXPECT_EQ(s.frame->GetFirstChild(), nullptr);

    // Several files go into the same frame, as one step.
    ASSERT_TRUE(s.Import({files.alpha, files.photo}, false));
    int placedCount = 0;
    for (CPicObj* obj = s.frame->GetFirstChild(); obj; obj = obj->GetNext())
        placedCount += obj->IsPicBitmap() && obj->IsSelected() ? 1 : 0;
    EXPECT_EQ(placedCount, 2);
    EXPECT_EQ(UndoText(s.view), "on Undo Import");
    s.view.HandleEditUndo();
    EXPECT_EQ(s.frame->GetFirstChild(), nullptr);
    EXPECT_EQ(UndoText(s.view), "off Undo ") << "one step held both";
}

TEST(FileImport, ImportToLibraryKeepsOnlyTheAnimationsHolderPage)
{
    ImportScene s;
    ImportFiles files;
    ASSERT_TRUE(s.Import({files.alpha, files.photo, files.anim}, true));
    EXPECT_EQ(UndoText(s.view), "on Undo Import to Library");
    EXPECT_EQ(s.frame->GetFirstChild(), nullptr) << "nothing on the stage";
    const std::vector<CMediaBits*> bitmaps = s.Bitmaps();
    ASSERT_EQ(bitmaps.size(), 5u) << "one item per GIF image";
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
    ASSERT_EQ(symbols.size(), 1u) << "only the GIF's page stays";
    // The GIF's first bitmap already carries the file name: the clip keeps
    // its holder page's default name (each file had a page of its own).
    EXPECT_EQ(symbols[0]->GetName().ToUtf8(), "Symbol 3");
    EXPECT_EQ(symbols[0]->GetSymbolType(), CDocumentPage::kMovieClip);
    EXPECT_FALSE(symbols[0]->IsTemporary());
    CPicLayer* layer = symbols[0]->GetContent()->GetLayerFromIndex(0);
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
    int answer = 1;
    bool replace = false;
    std::vector<int> choices;
    kestoprocore::ui::KestoDialogHandler* previous = nullptr;
    ConflictAnswer() { previous = kestoprocore::ui::InstallMasterKestoDialogHandler(this); }
    ~ConflictAnswer() override { kestoprocore::ui::InstallMasterKestoDialogHandler(previous); }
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
        ASSERT_TRUE(s.Import({files.alpha}, false));
        ASSERT_EQ(s.Bitmaps().size(), 1u);
        CMediaBits* first = s.Bitmaps()[0];
        importtest::PngSpec other;
        other.width = other.height = 5;
        other.colorType = 2;
        other.samples.assign(5 * 5 * 3, 200);
        const std::filesystem::path again =
            std::filesystem::path(files.alpha.ToUtf8()).parent_path() / "again" / "alpha.png";
        std::filesystem::create_directories(again.parent_path());
        {
            const std::vector<uint8_t> bytes = importtest::PngBytes(other);
            std::ofstream(again, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                         static_cast<std::streamsize>(bytes.size()));
        }
        ConflictAnswer dialogs;
        dialogs.answer = c.answer;
        dialogs.replace = c.replace;
        EXPECT_EQ(s.Import({CString::FromUtf8(again.string())}, true), c.answer == 1);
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
        EXPECT_EQ(shown != first, c.stageShowsNew);
        EXPECT_EQ(shown->bitmap.width, c.stageShowsNew ? 5 : 30);
        if (c.answer == 1) {
            // One step takes the second import back, the replacement with it.
            EXPECT_EQ(UndoText(s.view), "on Undo Import to Library");
            s.view.HandleEditUndo();
        }
        EXPECT_EQ(UndoText(s.view), "on Undo Import") << "the first import's step";
        ASSERT_EQ(s.Bitmaps().size(), 1u);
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
        const std::vector<uint8_t> cut = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H'};
        const CString damaged = importtest::WriteScratchFile("damaged.png", cut);
        const std::string before = UndoText(s.view);
        EXPECT_FALSE(s.Import({damaged}, toLibrary));
        ASSERT_EQ(log.alerts.size(), 1u);
        EXPECT_EQ(log.alerts[0].text,
                  "One or more files were not imported because there were problems reading them.");
        EXPECT_EQ(log.alerts[0].flags, 48u);
        EXPECT_EQ(UndoText(s.view), before) << "no step";
        EXPECT_TRUE(s.Bitmaps().empty());
        EXPECT_TRUE(s.Symbols().empty()) << s.Symbols().size();
        if (toLibrary) {
            CDocumentPage* holder = s.d.doc.GetFirstSymbol();
            ASSERT_NE(holder, nullptr);
            EXPECT_EQ(holder->GetParentID(), kTrashFolderID) << "the holder page stays in the trash";
            EXPECT_TRUE(holder->IsTemporary());
        }
        EXPECT_EQ(s.frame->GetFirstChild(), nullptr);
    }
}

// The messages after a run of imports, and one failure with its reason
// (the Color panel's bitmap import says why in brackets).
TEST(FileImport, TheImportMessagesTellOfMemoryAndReadingFailures)
{
    const std::string memory = "One or more files could not be imported because there was not enough memory.";
    const std::string reading = "One or more files were not imported because there were problems reading them.";
    struct Row {
        int memoryFailures, failures;
        bool cancelled;
        std::vector<std::string> shown;
    };
    for (const Row& row : {Row{0, 0, false, {}}, Row{1, 0, false, {memory}}, Row{0, 2, false, {reading}},
                           Row{0, 1, true, {}}, Row{1, 1, true, {memory}}, Row{2, 3, false, {memory, reading}}}) {
        SCOPED_TRACE(std::to_string(row.memoryFailures) + " " + std::to_string(row.failures) + " " +
                     std::to_string(row.cancelled));
        importtest::AlertLog log;
        ShowImportMessages(row.memoryFailures, row.failures, row.cancelled);
        ASSERT_EQ(log.alerts.size(), row.shown.size());
        for (size_t i = 0; i < row.shown.size(); ++i) {
            EXPECT_EQ(log.alerts[i].text, row.shown[i]);
            EXPECT_EQ(log.alerts[i].flags, 48u);
        }
    }
    importtest::AlertLog log;
    ShowImportFailure(ImportFailure::kUnreadable, 0, true, u"the disk went away");
    ShowImportFailure(ImportFailure::kNoMemory, 0, true, u"");
    ASSERT_EQ(log.alerts.size(), 2u);
    EXPECT_EQ(log.alerts[0].text, reading + " (the disk went away)");
    EXPECT_EQ(log.alerts[1].text, memory);
    EXPECT_EQ(log.alerts[1].flags, 0u);
}

// A movie file (our own publisher's, a small hand-made one, a cut one, one
// with a wrong signature) has no importer of its own: without an importer
// plug-in for it, Import to Stage and Import to Library refuse it with the
// reading message and change nothing; an importer plug-in that takes the
// extension gets it.
std::vector<uint8_t> PublishedMovie()
{
    namespace fs = std::filesystem;
    const fs::path folder(importtest::ScratchPath("swf-import-published"));
    fs::remove_all(folder);
    fs::create_directories(folder);
    CSketchDoc doc;
    doc.OnNewDocument();
    doc.SetPathName(CString::FromUtf8((folder / "movie.ksa").string()).GetString(), false);
    doc.SetTitle(u"movie.ksa");
    doc.AddProfile(CString(u"Default"));
    CPubFormatsProperties formats;
    formats.Init(&doc);
    formats.Load();
    for (int o = 0; o < CPubFormatsProperties::kOutputCount; ++o)
        formats.enabled[o] = o == CPubFormatsProperties::kSwf;
    formats.Save();
    EXPECT_TRUE(PublishMovieFiles(nullptr, &doc, CString(), nullptr, 0, 0, false));
    return importtest::ReadFile((folder / "movie.swf").string());
}

TEST(FileImport, AMovieFileReachesOnlyTheImporterPlugIns)
{
    // Version 10, a 0-0-0-0 frame (a 5-bit field of zeros), 24 frames a
    // second, one frame: SetBackgroundColor white, ShowFrame, End. The white
    // and the ShowFrame tag (FF FF 40 00) also look like the header of an
    // MPEG audio frame, which must not make the file a sound.
    std::vector<uint8_t> handMade = {'F', 'W', 'S', 10, 0, 0, 0, 0, 0x00, 0x00, 0x18, 0x01, 0x00,
                                     0x43, 0x02, 0xFF, 0xFF, 0xFF, 0x40, 0x00, 0x00, 0x00};
    handMade[4] = static_cast<uint8_t>(handMade.size());
    std::vector<uint8_t> wrongSignature = handMade;
    wrongSignature[0] = 'X';
    const std::vector<uint8_t> published = PublishedMovie();
    ASSERT_GE(published.size(), 8u);
    ASSERT_TRUE(published[1] == 'W' && published[2] == 'S') << "the publisher wrote a movie";
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } movies[] = {
        {"published.swf", published},
        {"hand-made.swf", handMade},
        {"cut.swf", std::vector<uint8_t>(handMade.begin(), handMade.begin() + 9)},
        {"wrong-signature.swf", wrongSignature},
    };
    for (const auto& movie : movies) {
        const CString file = importtest::WriteScratchFile(movie.name, movie.bytes);
        for (bool toLibrary : {true, false}) {
            SCOPED_TRACE(std::string(movie.name) + (toLibrary ? " to the library" : " to the stage"));
            ImportScene s;
            importtest::AlertLog log;
            s.d.doc.SetModifiedFlag(false);
            const std::string before = UndoText(s.view);
            EXPECT_FALSE(s.Import({file}, toLibrary));
            EXPECT_FALSE(s.d.doc.IsModified()) << "not even marked changed";
            ASSERT_EQ(log.alerts.size(), 1u);
            EXPECT_EQ(log.alerts[0].text,
                      "One or more files were not imported because there were problems reading them.");
            EXPECT_EQ(log.alerts[0].flags, 48u);
            EXPECT_EQ(UndoText(s.view), before) << "no step";
            EXPECT_EQ(MediaDocument::GetFirstMedia(&s.d.doc), nullptr) << "no library item";
            EXPECT_TRUE(s.Symbols().empty()) << s.Symbols().size();
            EXPECT_EQ(s.frame->GetFirstChild(), nullptr);
            if (toLibrary) {
                // One file into a library folder, as a drop on the library.
                EXPECT_FALSE(s.view.DoFileImportToLibrary(file, kNoParentID));
                EXPECT_EQ(log.alerts.size(), 2u);
                EXPECT_EQ(UndoText(s.view), before);
                EXPECT_EQ(MediaDocument::GetFirstMedia(&s.d.doc), nullptr);
                EXPECT_FALSE(s.d.doc.IsModified());
            }

            // The same file goes to a plug-in that reads movies.
            importtest::ScopedPlugIns plugIns;
            importtest::InProcessPlugIn plugIn;
            plugIn.typeText = plugIn.pattern = "*.swf";
            std::string seen;
            plugIn.import = [&](const std::string& path, std::int32_t) {
                seen = path;
                return std::int32_t{kZNXImportDone};
            };
            plugIns.Add(plugIn);
            EXPECT_TRUE(s.Import({file}, toLibrary));
            EXPECT_EQ(plugIn.importCalls, 1);
            EXPECT_EQ(seen, file.ToUtf8());
            if (toLibrary) {
                EXPECT_TRUE(s.d.doc.IsModified()) << "a file that went through keeps the changed mark";
            }
            EXPECT_EQ(log.alerts.size(), toLibrary ? 2u : 1u) << "no further message";
        }
    }
}

// The dialog's rows: without plug-ins the thirteen fixed ones with "All
// Openable Formats" selected; a plug-in's type comes first; the remembered
// row is taken only while it exists; a cancel remembers nothing.
TEST(FileImport, TheDialogOffersTheFormatRowsAndRemembersTheChoice)
{
    using namespace nubraui::dialogs;
    ImportScene s;
    ImportFiles files;
    kestoprocore::KSPreferences::WriteProfileString(u"Import", u"Import Dir", u"");
    kestoprocore::KSPreferences::WriteProfileInt(u"Import", u"Import Format", -7);
    std::vector<FileDialogRequest> asked;
    bool cancel = true;
    const auto previous = SetFileDialogBackend([&](FileDialogKind, const FileDialogRequest& request) {
        asked.push_back(request);
        FileDialogResult result;
        result.chosen = !cancel;
        if (!cancel)
            result.paths = {files.alpha.Str(), files.photo.Str()};
        result.filterIndex = 9;
        return result;
    });
    EXPECT_FALSE(s.view.OnFileImport());
    EXPECT_TRUE(s.Bitmaps().empty());
    EXPECT_TRUE(kestoprocore::KSPreferences::GetProfileString(u"Import", u"Import Dir", u"").IsEmpty())
        << "a cancel remembers nothing";
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(CString(asked[0].title), CString(u"Import"));
    std::vector<std::string> labels, extensions;
    for (const FileFilter& row : asked[0].filters) {
        labels.push_back(CString(row.description).ToUtf8());
        extensions.push_back(CString(row.extension).ToUtf8());
    }
    const std::vector<std::string> expectedLabels = {
        "AIFF Sound (*.aif,*.aiff,*.aifc)", "WAV Sound (*.wav)", "MP3 Sound (*.mp3)",
        "Corvane Sound Document (*.csnd)", "Sun AU (*.au,*.snd)", "Sound Designer II (*.sd2)",
        "Ogg Vorbis (*.ogg,*.oga)", "Free Lossless Audio Codec (*.flac)", "JPEG Image (*.jpg;*.jpeg)",
        "GIF Image (*.gif)", "PNG Image (*.png)", "All Openable Formats", "All Files (*.*)"};
    EXPECT_EQ(labels, expectedLabels);
    EXPECT_EQ(extensions[11], "wav;aif;aiff;aifc;mp3;csnd;au;snd;ogg;oga;flac;sd2;jpg;jpeg;gif;png;flv");
    EXPECT_EQ(extensions[12], "*");
    EXPECT_EQ(asked[0].filterIndex, 11) << "a stored row that does not exist leaves All Openable Formats";

    cancel = false;
    EXPECT_TRUE(s.view.OnFileImport());
    EXPECT_EQ(s.Bitmaps().size(), 2u);
    const std::string folder = std::filesystem::path(files.alpha.ToUtf8()).parent_path().string();
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileString(u"Import", u"Import Dir", u"").ToUtf8(), folder);
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Import", u"Import Format", -1), 9);
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"BexleyPNGVectorImport", u"RetainSettings", -1), 0);

    // A plug-in's type is a row of its own before the fixed ones, and All
    // Openable Formats takes its extension too.
    {
        importtest::ScopedPlugIns plugIns;
        importtest::InProcessPlugIn plugIn, untitled;
        untitled.description.clear();
        plugIns.Add(plugIn);
        plugIns.Add(untitled);
        EXPECT_TRUE(s.view.OnFileImportToLibrary());
    }
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(CString(asked[2].title), CString(u"Import to Library"));
    EXPECT_EQ(CString(asked[2].initialFolder).ToUtf8(), folder);
    ASSERT_EQ(asked[2].filters.size(), 14u);
    EXPECT_EQ(CString(asked[2].filters[0].description).ToUtf8(), "Some Format (*.abc)");
    EXPECT_EQ(CString(asked[2].filters[0].extension).ToUtf8(), "abc");
    EXPECT_EQ(CString(asked[2].filters[12].extension).ToUtf8(),
              "wav;aif;aiff;aifc;mp3;csnd;au;snd;ogg;oga;flac;sd2;jpg;jpeg;gif;png;flv;abc");
    EXPECT_EQ(asked[2].filterIndex, 9) << "the remembered row counts the plug-in rows too";

    // The bitmap fill's image formats: one row, selected, remembered as row 0.
    s.view.SetBitmapFillImport(true);
    EXPECT_TRUE(s.view.FileImportProc(true, true));
    s.view.SetBitmapFillImport(false);
    ASSERT_EQ(asked.size(), 4u);
    ASSERT_EQ(asked[3].filters.size(), 1u);
    EXPECT_EQ(CString(asked[3].filters[0].description).ToUtf8(), "All Image Formats");
    EXPECT_EQ(CString(asked[3].filters[0].extension).ToUtf8(), "tvd;jpg;jpeg;gif;png");
    EXPECT_EQ(asked[3].filterIndex, 0);
    SetFileDialogBackend(previous);
}

// The plug-in types by category: only 0x10000001 makes rows; the others
// gather extension texts and patterns; a type without a description or an
// extension text adds nothing.
TEST(FileImport, ThePlugInTypesAreCollectedByCategory)
{
    struct Call {
        const char16_t* extension;
        const char16_t* pattern;
        const char16_t* description;
        long category;
    };
    const Call calls[] = {
        {u"*.abc", u"*.abc", u"Some Format", 0x10000001},
        {u"*.abc;*.abd", u"*.abc;*.abd", u"Two Kinds", 0x10000001},
        {u"*.abc", u"*.abc", u"", 0x10000001},
        {u"", u"*.abc", u"No Extension", 0x10000001},
        {u"*.x", u"*.x", u"X", 0x10000002},
        {u"*.y", u"*.y", u"Y", 0x10000002},
        {u"*.z", u"", u"Z", 0x10000004},
        {u"*.w", u"*.w", u"W", 0x10000005},
        {u"*.q", u"*.q", u"Q", 0x10000003},
    };
    BuildImportDialogFilter filter;
    for (const Call& c : calls) {
        CString extension(c.extension), pattern(c.pattern), description(c.description);
        filter.AddFormat(extension, pattern, description, c.category);
    }
    EXPECT_EQ(filter.GetDialogEntries().ToUtf8(),
              "Some Format (*.abc)|*.abc|Two Kinds (*.abc;*.abd)|*.abc;*.abd|");
    EXPECT_EQ(filter.GetMember(1).ToUtf8(), ";*.x;*.y");
    EXPECT_EQ(filter.GetMember(2).ToUtf8(), ";*.z");
    EXPECT_EQ(filter.GetMember(3).ToUtf8(), ";*.w");
    EXPECT_EQ(filter.GetMember(5).ToUtf8(), "*.x;*.y");
    EXPECT_TRUE(filter.GetMember(6).IsEmpty());
    EXPECT_EQ(filter.GetMember(7).ToUtf8(), "*.w");
    for (int member : {4, 9, 10, 11, 12})
        EXPECT_TRUE(filter.GetMember(member).IsEmpty()) << member;

    std::vector<nubraui::dialogs::FileFilter> rows;
    CString extensions;
    SplitImportDialogEntries(filter.GetDialogEntries(), rows, extensions);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(CString(rows[1].description).ToUtf8(), "Two Kinds (*.abc;*.abd)");
    EXPECT_EQ(CString(rows[1].extension).ToUtf8(), "abc;*.abd");
    EXPECT_EQ(extensions.ToUtf8(), ";abc;abc;*.abd");
    // A damaged list ends at its last whole row.
    rows.clear();
    extensions.Empty();
    SplitImportDialogEntries(CString(u"Fine (*.f)|*.f|Cut|"), rows, extensions);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(CString(rows[0].extension).ToUtf8(), "f");
}

// Cancels at the first look at its button.
struct CancellingIndicator : kestoprocore::ui::ProgressIndicator {
    using ProgressIndicator::ProgressIndicator;
    bool CheckCancelButton() override { return true; }
};
struct CancellingFactory : kestoprocore::ui::ProgressIndicatorFactory {
    std::shared_ptr<kestoprocore::ui::ProgressIndicator> CreateProgressIndicator(const std::u16string& title,
                                                                                 unsigned options) override
    {
        return std::make_shared<CancellingIndicator>(title, options);
    }
};

// A cancel during a batch leaves the document as it was, with one empty
// "Modify Document" step after the user's own.
TEST(FileImport, ACancelledBatchLeavesTheDocumentAsBeforePlusOneStep)
{
    for (bool toLibrary : {false, true}) {
        SCOPED_TRACE(toLibrary);
        ImportScene s;
        ImportFiles files;
        AddDrawingBox(s.frame, SRECT{0, 400, 0, 400});
        RunAsUndoStep(s.view.GetPage(), TransactionDescriptor(30), [&] { s.frame->GetFirstChild()->Select(true, false); });
        const std::string userStep = UndoText(s.view);
        kestoprocore::ui::SetProgressIndicatorFactory(std::make_unique<CancellingFactory>());
        EXPECT_FALSE(s.Import({files.alpha, files.photo, files.anim}, toLibrary));
        kestoprocore::ui::SetProgressIndicatorFactory(nullptr);
        EXPECT_TRUE(s.Bitmaps().empty());
        EXPECT_TRUE(s.Symbols().empty());
        int children = 0;
        for (CPicObj* obj = s.frame->GetFirstChild(); obj; obj = obj->GetNext())
            ++children;
        EXPECT_EQ(children, 1) << "only the box";
        // The mark of the cancelled command is a hidden step: the steps
        // shown are the user's own.
        std::vector<TransactionDescriptor> undo, redo;
        int32_t position = 0;
        s.d.doc.GetUndoDescriptors(undo, redo, position);
        EXPECT_EQ(undo.size(), 1u);
        EXPECT_TRUE(redo.empty()) << "the import is not waiting to be redone";
        EXPECT_EQ(UndoText(s.view), userStep);
    }
}

// One file into a library folder: a still image leaves its bitmap there, an
// animation a movie clip too; neither touches the stage.
TEST(FileImport, OneFileGoesIntoTheChosenLibraryFolder)
{
    ImportScene s;
    ImportFiles files;
    CString folderName(u"Pictures");
    CLibraryItem* folder = s.d.doc.GetLibraryController()->MakeFolderXKS(folderName);
    ASSERT_NE(folder, nullptr);
    ASSERT_TRUE(s.view.DoFileImportToLibrary(files.alpha, folder->GetID()));
    EXPECT_EQ(UndoText(s.view), "on Undo Import to Library");
    ASSERT_EQ(s.Bitmaps().size(), 1u);
    EXPECT_EQ(s.Bitmaps()[0]->GetParentID(), folder->GetID());
    EXPECT_TRUE(s.Symbols().empty()) << "a still image leaves no symbol";
    EXPECT_EQ(s.frame->GetFirstChild(), nullptr);

    ASSERT_TRUE(s.view.DoFileImportToLibrary(files.anim, folder->GetID()));
    const std::vector<CDocumentPage*> symbols = s.Symbols();
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0]->GetSymbolType(), CDocumentPage::kMovieClip);
    EXPECT_EQ(symbols[0]->GetParentID(), folder->GetID());
    for (CMediaBits* item : s.Bitmaps())
        EXPECT_EQ(item->GetParentID(), folder->GetID()) << item->GetLabel().ToUtf8();
    s.view.HandleEditUndo();
    EXPECT_TRUE(s.Symbols().empty());
    EXPECT_EQ(s.Bitmaps().size(), 1u);

    importtest::AlertLog log;
    EXPECT_FALSE(s.view.DoFileImportToLibrary(CString(u"/no/such/file.png"), kNoParentID));
    ASSERT_EQ(log.alerts.size(), 1u);
    EXPECT_EQ(log.alerts[0].text, "One or more files were not imported because there were problems reading them.");
    EXPECT_EQ(UndoText(s.view), "on Undo Import to Library") << "no step of its own";
}

TEST(FileImport, APastedImageKeepsTheDefaultName)
{
    ImportScene s;
    importtest::PngSpec png;
    png.width = png.height = 4;
    png.colorType = 2;
    png.samples.assign(48, 200);
    ASSERT_TRUE(s.view.PastePNG(importtest::PngBytes(png)));
    ASSERT_EQ(s.Bitmaps().size(), 1u);
    EXPECT_EQ(s.Bitmaps()[0]->GetLabel().Left(7), CString(u"Bitmap "));
}

} // namespace

namespace {

// A file no built-in reader takes, read by a plug-in that places one
// instance of a symbol the library already holds: the holder page holds a
// library instance only, which the batch keeps as a symbol named after the
// file because a plug-in handled it.
TEST(FileImport, APlugInsFileIsKeptAsASymbolWhenItLeftSomething)
{
    ImportScene s;
    CString name(u"Star");
    CDocumentPage* star = s.view.CreateNewSymbolNoDialog(0, name, 0, kNoParentID);
    ASSERT_NE(star, nullptr);
    const CString file = importtest::WriteScratchFile("drawing.abc", {'a', 'b', 'c'});
    // The plug-in builds into the group its context names.
    importtest::ScopedPlugIns plugIns;
    importtest::InProcessPlugIn plugIn;
    plugIn.import = [&](const std::string&, std::int32_t) {
        CPicShape* group = ZNXKestoApplication::GetInstance()->GetGroup();
        if (!group)
            return std::int32_t{kZNXImportFailed};
        group->AddChild(star->MakeInstance(), CPicObj::kLast);
        return std::int32_t{kZNXImportDone};
    };
    plugIns.Add(plugIn);
    EXPECT_TRUE(s.Import({file}, true));
    EXPECT_EQ(plugIn.importCalls, 1);
    std::vector<std::string> names;
    for (CDocumentPage* page : s.Symbols())
        names.push_back(page->GetName().ToUtf8());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Star", "drawing.abc"}));
    EXPECT_EQ(s.frame->GetFirstChild(), nullptr) << "nothing on the stage";
}

} // namespace

// Without a view the clash is settled in the active stage view's
// document; with no active stage view nothing is asked or undone.
TEST(FileImport, AClashWithoutAViewIsSettledInTheActiveStageViewOnly)
{
    ImportScene s;
    ImportFiles files;
    ASSERT_TRUE(s.Import({files.alpha, files.photo}, true));
    ASSERT_EQ(s.Bitmaps().size(), 2u);
    CMediaBits* renamed = s.Bitmaps()[0]->GetLabel() == CString(u"photo.jpg") ? s.Bitmaps()[0] : s.Bitmaps()[1];
    renamed->SetLibraryItemName(CString(u"alpha.png"));
    const std::vector<CLibraryItem*> added{renamed};
    const std::vector<CLibraryItem*> all{s.Bitmaps()[0], s.Bitmaps()[1]};
    ConflictAnswer dialogs;
    dialogs.answer = 2;
    int undone = 0;
    SetActiveSketchView(nullptr);
    EXPECT_TRUE(ResolveImportConflict(added, all, nullptr, [&] { ++undone; }));
    EXPECT_TRUE(dialogs.choices.empty());
    EXPECT_EQ(undone, 0);
    EXPECT_EQ(s.Bitmaps().size(), 2u);

    SetActiveSketchView(&s.view);
    EXPECT_FALSE(ResolveImportConflict(added, all, nullptr, [&] { ++undone; }));
    SetActiveSketchView(nullptr);
    EXPECT_EQ(dialogs.choices, std::vector<int>{2});
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(s.Bitmaps().size(), 1u) << "the cancelled item goes";
}

namespace {

// A plug-in's import sees the active stage view in its context, and the
// view's frame and page are put back when it returns, whatever the plug-in
// left them at.
TEST(FileImport, APlugInImportPutsTheViewsFrameBack)
{
    ImportScene s;
    s.d.AddLayer({10});  // frames to move to
    SetActiveSketchView(&s.view);
    s.view.SetActiveFrame(0);
    importtest::ScopedPlugIns plugIns;
    importtest::InProcessPlugIn plugIn;
    CSketchView* seen = nullptr;
    CDocumentPage* finalPage = nullptr;
    int frameLeft = -1;
    plugIn.import = [&](const std::string&, std::int32_t) {
        ZNXKestoApplication* context = ZNXKestoApplication::GetInstance();
        seen = context->GetView();
        finalPage = context->GetFinalDocPage();
        s.view.SetActiveFrame(4);
        frameLeft = s.view.ActiveFrame();
        return std::int32_t{kZNXImportDone};
    };
    plugIns.Add(plugIn);
    const CString file = importtest::WriteScratchFile("drawing.abc", {'a', 'b', 'c'});
    bool stop = false, accepted = false;
    EXPECT_TRUE(UImportFile::Import_ExternalFormatFile(file, 0, s.frame, &s.d.scene, 0, nullptr, nullptr, true, stop,
                                                       accepted));
    EXPECT_EQ(seen, &s.view);
    EXPECT_EQ(finalPage, &s.d.scene);
    EXPECT_EQ(frameLeft, 4);
    EXPECT_EQ(s.view.ActiveFrame(), 0);
    EXPECT_EQ(s.view.GetPage(), &s.d.scene);
    SetActiveSketchView(nullptr);
}

} // namespace
