// File > Import in the whole window: the Import example's three files into
// the library and onto the stage through the menu, the open dialog answered
// here; what was imported seen on the stage, saved both ways and reopened;
// damaged files refused with the reading message and nothing changed.
#include "shell/tests/window/AppWindowHarness.h"

#include "AppFramework/MediaDocument.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "shell/AlertHandlers.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "shell/tests/ShellTestSupport.h"
#include "XKSBinding/KestoXKSOpen.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

// Chooses a File > Import command with the open dialog answering `files`.
bool ImportThroughMenu(AppWindowHarness& h, const char* command, const std::vector<fs::path>& files)
{
    return h.ChooseWithFiles({"File", "Import", command}, files);
}

// The library conflict question as the application asks a user, its box
// answered with OK (the preselected choice kept); `Conflicts` counts them.
struct ConflictQuestionAsked : kestoprocore::ui::KestoDialogHandler {
    int DoResolveLibraryConflictAlert(bool& keep, bool& replace, bool& toFolder, bool componentMode, int usage,
                                      int choices) override
    {
        return kestopro::KsKestoDialogHandler().DoResolveLibraryConflictAlert(keep, replace, toFolder,
                                                                              componentMode, usage, choices);
    }
};
// Made once the window is up: the boxes run on the scripted driver in
// place of their windows.
struct BoxesAnsweredOK {
    ConflictQuestionAsked questions;
    kestoprocore::ui::KestoDialogHandler* previous = kestoprocore::ui::InstallMasterKestoDialogHandler(&questions);
    nubraui::controls::UI_Dialog::Presenter* presenter = nubraui::controls::UI_Dialog::SetPresenter(nullptr);
    alerttest::BoxDriver boxes{alerttest::Press(alerttest::UI_MessageBox::kButtonOK)};
    ~BoxesAnsweredOK()
    {
        nubraui::controls::UI_Dialog::SetPresenter(presenter);
        kestoprocore::ui::InstallMasterKestoDialogHandler(previous);
    }
    int Conflicts() const
    {
        int asked = 0;
        for (const alerttest::Seen& seen : boxes.seen)
            if (seen.title == u"Resolve Library Conflict") {
                EXPECT_EQ(seen.radios,
                          (std::vector<std::u16string>{u"Don't replace existing items", u"Replace existing items"}));
                EXPECT_EQ(seen.focus, u"Don't replace existing items");
                ++asked;
            }
        return asked;
    }
};

bool SaveAsThroughMenu(AppWindowHarness& h, const fs::path& path)
{
    return h.ChooseWithFiles({"File", "Save As..."}, {path});
}

// The two forms a document is saved in here: a document folder (a typed
// .xks makes a folder of its own) and a binary document.
struct SavedForms {
    fs::path asFolder;
    fs::path asBinary;
    SavedForms(const fs::path& folder, const std::string& stem)
        : asFolder(folder / stem / (stem + ".xks")), asBinary(folder / (stem + ".ksa"))
    {
    }
};

// Saves the active document in both forms through File > Save As and
// closes it; false, with the failure reported, when a form was not written.
bool SaveBothWaysAndClose(AppWindowHarness& h, const fs::path& folder, const SavedForms& forms)
{
    const fs::path typedFolder = folder / forms.asFolder.filename();
    for (const auto& [typed, written] :
         {std::pair{typedFolder, forms.asFolder}, std::pair{forms.asBinary, forms.asBinary}})
        if (!SaveAsThroughMenu(h, typed) || !fs::exists(written)) {
            ADD_FAILURE() << "not saved as " << typed.string();
            return false;
        }
    return h.Choose({"File", "Close"});
}

std::string UndoText(CSketchView* view)
{
    CString text;
    return view->CanEditUndo(text) ? text.ToUtf8() : std::string("(none)");
}

// Each bitmap item outside the trash: its name, kind, size and a sum of
// its pixels (held while they are read), sorted.
std::vector<std::string> Bitmaps(CSketchDoc* doc)
{
    std::vector<std::string> items;
    for (CMediaElem* item = MediaDocument::GetFirstMedia(doc); item; item = item->nextMedia) {
        if (!item->IsMediaBits() || item->GetParentID() == kTrashFolderID)
            continue;
        auto* bits = static_cast<CMediaBits*>(item);
        bits->AddRef();
        uint64_t sum = 0;
        if (bits->bitmap.bits)
            for (int y = 0; y < bits->bitmap.height; ++y) {
                const auto* row = static_cast<const uint8_t*>(bits->bitmap.bits) + size_t(y) * bits->bitmap.rowBytes;
                for (int x = 0; x < bits->bitmap.rowBytes; ++x)
                    sum = sum * 31 + row[x];
            }
        items.push_back(item->GetLabel().ToUtf8() + " kind " + std::to_string(bits->compressionKind) + " " +
                        std::to_string(bits->bitmap.width) + "x" + std::to_string(bits->bitmap.height) + " sum " +
                        std::to_string(sum));
        bits->Release();
    }
    std::sort(items.begin(), items.end());
    return items;
}

bool Named(const std::vector<std::string>& items, const std::string& name, int kind)
{
    const std::string prefix = name + " kind " + std::to_string(kind) + " ";
    return std::any_of(items.begin(), items.end(),
                       [&](const std::string& item) { return item.rfind(prefix, 0) == 0; });
}

std::vector<CDocumentPage*> Symbols(CSketchDoc* doc)
{
    std::vector<CDocumentPage*> pages;
    for (CDocumentPage* page = doc->GetFirstSymbol(); page; page = page->GetNextPage())
        if (!(page->GetParentID() == kTrashFolderID))
            pages.push_back(page);
    return pages;
}

int Keyframes(CSketchDoc* doc, CDocumentPage* page)
{
    if (page->IsDelayLoad())
        LoadDelayedSymbol(doc, page);
    CPicLayer* layer = page->GetContent() ? page->GetContent()->GetLayerFromIndex(0) : nullptr;
    int keys = 0;
    for (int f = 0; layer && f < layer->GetNumFrames(); ++f)
        if (CPicFrame* frame = layer->FindFrame(f); frame && frame->FrameNum() == f)
            ++keys;
    return keys;
}

TEST(ImportWindow, TheExamplesFilesComeInThroughTheMenuAndSurviveSavingBothWays)
{
    const fs::path folder = kestotest::ScratchFolder("import-window");
    const fs::path sources = fs::path(KESTO_EXAMPLES_DIR) / "Import" / "sources";
    std::vector<fs::path> files;
    for (const char* name : {"alpha.png", "photo.jpg", "anim.gif"}) {
        fs::copy_file(sources / name, folder / name);
        files.push_back(folder / name);
    }
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_import_tests");
    BoxesAnsweredOK answered;
    ASSERT_TRUE(h.Choose({"File", "New..."}));
    SketchViewPanel* stage = h.ActiveStage();
    ASSERT_TRUE(stage);
    CSketchView* view = stage->GetSketchView();
    CSketchDoc* doc = view->GetDocument();

    // Import to Library: an item per file and per GIF image, the GIF's
    // holder kept as a movie clip of its three images.
    ASSERT_TRUE(ImportThroughMenu(h, "Import to Library...", files));
    EXPECT_EQ(UndoText(view), "Undo Import to Library");
    const std::vector<std::string> items = Bitmaps(doc);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_TRUE(Named(items, "alpha.png", CMediaBits::kLossless));
    EXPECT_TRUE(Named(items, "photo.jpg", CMediaBits::kPhotoImported));
    EXPECT_TRUE(Named(items, "anim.gif", CMediaBits::kLossless));
    std::vector<CDocumentPage*> symbols = Symbols(doc);
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0]->GetSymbolType(), CDocumentPage::kMovieClip);
    EXPECT_EQ(Keyframes(doc, symbols[0]), 3);
    EXPECT_EQ(doc->GetCurrentPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->GetFirstChild(), nullptr)
        << "nothing on the stage";

    // Import to Stage: the PNG placed selected and centred, in one step.
    ASSERT_TRUE(ImportThroughMenu(h, "Import to Stage...", {files[0]}));
    EXPECT_EQ(UndoText(view), "Undo Import");
    CPicObj* placed = doc->GetCurrentPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->GetFirstChild();
    ASSERT_NE(placed, nullptr);
    ASSERT_TRUE(placed->IsPicBitmap());
    EXPECT_TRUE(placed->IsSelected());
    EXPECT_EQ(Bitmaps(doc).size(), 6u) << "a second item for alpha.png";
    EXPECT_TRUE(Named(Bitmaps(doc), "alpha.png copy", CMediaBits::kLossless));
    EXPECT_EQ(answered.Conflicts(), 1) << "the name clash is asked about once";
    SRECT visible;
    view->ViewRect(&visible, true);
    CPicBounds bounds;
    placed->GetBounds(&bounds, false, true);
    const SPOINT middle{(bounds.m_rect.xmin + bounds.m_rect.xmax) / 2, (bounds.m_rect.ymin + bounds.m_rect.ymax) / 2};
    EXPECT_NEAR(middle.x, (visible.xmin + visible.xmax) / 2, 40);
    EXPECT_NEAR(middle.y, (visible.ymin + visible.ymax) / 2, 40);

    // On the stage its half-transparent blue-green lies over the white.
    h.Settle();
    QWidget* viewport = stage->GetScrollView()->viewport();
    const QImage grab = viewport->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const double ratio = viewport->devicePixelRatioF();
    const QPoint at = (AppWindowHarness::ViewportPoint(*stage, middle) * ratio);
    ASSERT_TRUE(grab.rect().contains(at));
    const QColor seen = grab.pixelColor(at);
    EXPECT_NEAR(seen.red(), 128, 12) << seen.name().toStdString();
    EXPECT_NEAR(seen.green(), 192, 12) << seen.name().toStdString();
    EXPECT_GE(seen.blue(), 240) << seen.name().toStdString();

    // Damaged files: the reading message, the document and its history as
    // they were.
    const fs::path cutPng = folder / "cut.png";
    {
        std::ifstream in(files[0], std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(cutPng, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    const fs::path emptyJpeg = kestotest::MakeFile(folder / "empty.jpg", "");
    const fs::path badGif = folder / "bad.gif";
    {
        // A 2 x 2 image whose code stream starts with a code past the table.
        const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
                                     0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 2, 0x07, 0x01, 0, 0x3B};
        std::ofstream(badGif, std::ios::binary).write(reinterpret_cast<const char*>(gif), sizeof(gif));
    }
    const std::vector<std::string> before = Bitmaps(doc);
    for (const fs::path& damaged : {cutPng, emptyJpeg, badGif})
        for (const char* command : {"Import to Stage...", "Import to Library..."}) {
            SCOPED_TRACE(damaged.filename().string() + " " + command);
            alerts.texts.clear();
            ASSERT_TRUE(ImportThroughMenu(h, command, {damaged}));
            ASSERT_EQ(alerts.texts.size(), 1u);
            EXPECT_EQ(alerts.texts[0],
                      u"One or more files were not imported because there were problems reading them.");
            EXPECT_EQ(UndoText(view), "Undo Import");
            EXPECT_EQ(Bitmaps(doc), before);
            EXPECT_EQ(Symbols(doc).size(), 1u);
        }

    // Edit > Undo takes the placed copy and its item back.
    ASSERT_TRUE(h.Choose({"Edit", "Undo Import"}));
    EXPECT_EQ(Bitmaps(doc).size(), 5u);
    EXPECT_EQ(doc->GetCurrentPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->GetFirstChild(), nullptr);

    // Saved as a document folder and as a binary document, each reopened
    // with the same items and pixels.
    const std::vector<std::string> imported = Bitmaps(doc);
    const SavedForms forms(folder, "imported");
    ASSERT_TRUE(SaveBothWaysAndClose(h, folder, forms));
    for (const fs::path& saved : {forms.asFolder, forms.asBinary}) {
        SCOPED_TRACE(saved.string());
        ASSERT_TRUE(h.Open(saved));
        CSketchDoc* reopened = h.ActiveStage()->GetSketchView()->GetDocument();
        EXPECT_EQ(Bitmaps(reopened), imported);
        ASSERT_EQ(Symbols(reopened).size(), 1u);
        EXPECT_EQ(Keyframes(reopened, Symbols(reopened)[0]), 3);
        ASSERT_TRUE(h.Choose({"File", "Close"}));
    }
}

// Each item's name and the rest of its line, apart and sorted.
std::pair<std::vector<std::string>, std::vector<std::string>> NamesAndPixels(const std::vector<std::string>& items)
{
    std::vector<std::string> names;
    std::vector<std::string> pixels;
    for (const std::string& item : items) {
        const size_t at = item.find(" kind ");
        names.push_back(item.substr(0, at));
        pixels.push_back(item.substr(at));
    }
    std::sort(names.begin(), names.end());
    std::sort(pixels.begin(), pixels.end());
    return {names, pixels};
}

// Two different pictures of one file name imported to the library, saved
// both ways and reopened. With `namedAlike` both items are then given the
// same name, as a document holding such items has them: saving gives one
// of them a copy's name, and neither loses its pixels.
void SaveAndReopenTwoPicturesOfOneName(const char* scratch, bool namedAlike)
{
    const fs::path folder = kestotest::ScratchFolder(scratch);
    const fs::path sources = fs::path(KESTO_EXAMPLES_DIR) / "Import" / "sources";
    fs::create_directories(folder / "one");
    fs::create_directories(folder / "two");
    fs::copy_file(sources / "alpha.png", folder / "one" / "alpha.png");
    {
        // The same picture with its colours turned upside down.
        QImage other(QString::fromStdString((sources / "alpha.png").string()));
        ASSERT_FALSE(other.isNull());
        other.invertPixels(QImage::InvertRgb);
        ASSERT_TRUE(other.save(QString::fromStdString((folder / "two" / "alpha.png").string()), "PNG"));
    }
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_import_tests");
    BoxesAnsweredOK answered;
    ASSERT_TRUE(h.Choose({"File", "New..."}));
    CSketchDoc* doc = h.ActiveStage()->GetSketchView()->GetDocument();
    ASSERT_TRUE(ImportThroughMenu(h, "Import to Library...", {folder / "one" / "alpha.png"}));
    ASSERT_TRUE(ImportThroughMenu(h, "Import to Library...", {folder / "two" / "alpha.png"}));
    const std::vector<std::string> imported = Bitmaps(doc);
    ASSERT_EQ(imported.size(), 2u);
    const auto [names, pixels] = NamesAndPixels(imported);
    EXPECT_EQ(names, (std::vector<std::string>{"alpha.png", "alpha.png copy"}));
    EXPECT_EQ(answered.Conflicts(), 1);
    EXPECT_NE(pixels[0], pixels[1]) << "the two pictures differ";
    if (namedAlike)
        for (CMediaElem* item = MediaDocument::GetFirstMedia(doc); item; item = item->nextMedia)
            item->SetLabel(u"alpha.png");

    const SavedForms forms(folder, "same");
    ASSERT_TRUE(SaveBothWaysAndClose(h, folder, forms));
    // Every XML file of the folder document with content reads as XML.
    ASSERT_TRUE(fs::exists(forms.asFolder.parent_path() / "DOMDocument.xml"));
    for (const auto& entry : fs::recursive_directory_iterator(forms.asFolder.parent_path()))
        if (entry.path().extension() == ".xml" && fs::file_size(entry.path()) > 0) {
            SCOPED_TRACE(entry.path().string());
            const std::string command = "xmllint --noout '" + entry.path().string() + "' 2>/dev/null";
            EXPECT_EQ(std::system(command.c_str()), 0);
        }
    for (const fs::path& saved : {forms.asFolder, forms.asBinary}) {
        SCOPED_TRACE(saved.string());
        ASSERT_TRUE(h.Open(saved));
        const std::vector<std::string> reopened = Bitmaps(h.ActiveStage()->GetSketchView()->GetDocument());
        if (namedAlike)
            EXPECT_EQ(NamesAndPixels(reopened), NamesAndPixels(imported));
        else
            EXPECT_EQ(reopened, imported);
        ASSERT_TRUE(h.Choose({"File", "Close"}));
    }
}

TEST(ImportWindow, TwoPicturesOfOneNameKeepTheirNamesAndPixelsThroughSaving)
{
    SaveAndReopenTwoPicturesOfOneName("import-window-same-name", false);
}

TEST(ImportWindow, ItemsNamedAlikeAreToldApartWhenSavedAndKeepTheirPixels)
{
    SaveAndReopenTwoPicturesOfOneName("import-window-named-alike", true);
}

// Two movie clips named alike (each the holder of an animated GIF imported
// to the library), saved as a folder and as a binary document: saving gives
// one of them a free name, and each reopens with its own keyframes.
TEST(ImportWindow, SymbolsNamedAlikeAreToldApartWhenSavedAsAFolder)
{
    const fs::path folder = kestotest::ScratchFolder("import-window-symbols-alike");
    const fs::path anim = fs::path(KESTO_EXAMPLES_DIR) / "Import" / "sources" / "anim.gif";
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_import_tests");
    BoxesAnsweredOK answered;
    ASSERT_TRUE(h.Choose({"File", "New..."}));
    CSketchDoc* doc = h.ActiveStage()->GetSketchView()->GetDocument();
    ASSERT_TRUE(ImportThroughMenu(h, "Import to Library...", {anim}));
    ASSERT_TRUE(ImportThroughMenu(h, "Import to Library...", {anim}));
    std::vector<CDocumentPage*> clips = Symbols(doc);
    ASSERT_EQ(clips.size(), 2u);
    for (CDocumentPage* clip : clips)
        clip->SetLabel(u"Clip");

    const SavedForms forms(folder, "clips");
    ASSERT_TRUE(SaveBothWaysAndClose(h, folder, forms));
    for (const fs::path& saved : {forms.asFolder, forms.asBinary}) {
        SCOPED_TRACE(saved.string());
        ASSERT_TRUE(h.Open(saved));
        CSketchDoc* reopened = h.ActiveStage()->GetSketchView()->GetDocument();
        std::vector<std::string> names;
        for (CDocumentPage* clip : Symbols(reopened)) {
            names.push_back(clip->GetName().ToUtf8());
            EXPECT_EQ(Keyframes(reopened, clip), 3) << names.back();
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"Clip", "Clip copy"}));
        ASSERT_TRUE(h.Choose({"File", "Close"}));
    }
}

} // namespace
