// Editing Properties for several library items in the whole main window,
// offscreen, on a copy of examples/Import: the Library panel's
// Properties... on two bitmaps opens the dialog with the bitmap group;
// smoothing Yes and photo at quality 60 is one "Run Command" step that
// Undo takes back on both; the settings stay through saving as a binary
// document and as a document folder and reopening; the movie published
// from the command line holds both bitmaps as JPEG, as an independent
// reader sees it. The dialog is also seen on two sounds, under a target
// player too old for some of its controls and with a base class typed.
#include "shell/tests/window/AppWindowHarness.h"

#include "AppFramework/SketchDoc.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItem.h"
#include "Library/panel/LibraryPanel.h"
#include "ObjectStore/MediaBits.h"
#include "SketchView/SketchView.h"
#include "nubraui/controls/Controls.h"
#include "shell/tests/ProgramRun.h"
#include "shell/tests/ShellTestSupport.h"
#include "shell/tests/window/ShownDialogs.h"

#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;
using namespace nubraui::controls;

// Where the grabs go: the dialog itself, and the screen when there is one.
void Grab(QDialog& dialog, const std::string& name)
{
    const fs::path folder(KESTO_TEST_OUTPUT_DIR);
    dialog.grab().toImage().save(QString::fromStdString((folder / ("multiple-edit-" + name + ".png")).string()));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QPixmap shown = screen->grabWindow(0);
        if (!shown.isNull())
            shown.save(QString::fromStdString((folder / ("multiple-edit-" + name + "-screen.png")).string()));
    }
}

CMediaBits* BitmapNamed(CSketchDoc* doc, const char16_t* name)
{
    return doc ? dynamic_cast<CMediaBits*>(doc->LibraryGetHandle(CString(name), 15, nullptr)) : nullptr;
}

CSketchDoc* ActiveDocument(AppWindowHarness& h)
{
    return h.ActiveStage() ? h.ActiveStage()->GetSketchView()->GetDocument() : nullptr;
}

// The items selected in the Library panel, its Properties... chosen.
void OpenPropertiesOn(AppWindowHarness& h, CSketchDoc* doc, const std::vector<const char16_t*>& names)
{
    TVectorOfLibraryItems items;
    for (const char16_t* name : names)
        items.push_back(doc->LibraryGetHandle(CString(name), 15, nullptr));
    tarvel::LibraryPanel* library = AppWindowHarness::Library();
    ASSERT_TRUE(library && library->GetTree());
    ASSERT_TRUE(h.RevealLibraryRow(items[0]));
    library->GetTree()->SelectItems(items, true, false);
    h.Settle();
    TVectorOfLibraryItems selected;
    library->GetTree()->GetSelectedItems(selected);
    ASSERT_EQ(selected.size(), items.size()) << "the rows selected in the panel";
    library->DoFlyoutMenuCommand(tarvel::LibraryPanel::kPropertiesCommand);
    h.Settle();
}

struct Settings {
    bool smoothing;
    int kind;
    int quality;
};

std::vector<Settings> Read(CSketchDoc* doc)
{
    std::vector<Settings> read;
    for (const char16_t* name : {u"alpha.png", u"photo.jpg"})
        if (CMediaBits* bits = BitmapNamed(doc, name))
            read.push_back({bits->allowSmoothing, bits->compressionKind, bits->quality});
    return read;
}

bool AreEdited(const std::vector<Settings>& read)
{
    if (read.size() != 2)
        return false;
    for (const Settings& s : read)
        if (!s.smoothing || s.kind != CMediaBits::kPhotoQuality || s.quality != 60)
            return false;
    return true;
}

// The codes of the movie's top-level tags, as python3-yaswfp reads them.
std::vector<int> TagCodes(const fs::path& movie, const fs::path& folder)
{
    const fs::path listed = folder / "tags.txt";
    const std::string command = "/usr/bin/python3 '" KESTO_YASWFP_HEADER_SCRIPT "' '" + movie.string() + "' > '" +
                                listed.string() + "'";
    if (std::system(command.c_str()) != 0)
        return {};
    std::ifstream in(listed);
    std::string signature, version, frames, rate, width, height, code;
    in >> signature >> version >> frames >> rate >> width >> height;
    std::vector<int> codes;
    while (in >> code)
        codes.push_back(std::atoi(code.c_str()));
    return codes;
}

int CountOf(const std::vector<int>& codes, std::initializer_list<int> wanted)
{
    int count = 0;
    for (int code : codes)
        for (int w : wanted)
            count += code == w;
    return count;
}

TEST(MultipleEditWindow, TwoBitmapsEditedAsOneStepKeptThroughSaveAndPublishedAsJpeg)
{
    const fs::path folder = kestotest::ScratchFolder("multiple-edit-window");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Import", folder / "Import", fs::copy_options::recursive);
    const fs::path document = folder / "Import" / "Import.xks";
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_multiple_edit_tests");
    ASSERT_TRUE(h.Open(document));
    CSketchDoc* doc = ActiveDocument(h);
    ASSERT_TRUE(doc);
    if (!AppWindowHarness::Library() || !h.window->GetPanels()->GetPresenter().ViewOf(
                                              AppWindowHarness::Library()->GetHostWidget())->isVisible())
        ASSERT_TRUE(h.Choose({"Window", "Library"}));
    const std::vector<Settings> before = Read(doc);
    ASSERT_EQ(before.size(), 2u);
    ASSERT_FALSE(AreEdited(before));

    // The published movie before the edit, for its bitmap tags.
    const auto [firstStatus, firstErrors] = programrun::Run(
        folder, KESTO_PROGRAM, "--publish '" + document.string() + "' '" + (folder / "before.swf").string() + "'");
    ASSERT_EQ(firstStatus, 0) << firstErrors;

    kestotest::ShownDialogs dialogs;
    std::string title;
    bool bitmapGroup = false, applyBoxes = false;
    dialogs.WhenShown([&](QDialog& shown) {
        title = shown.windowTitle().toStdString();
        auto* group = dialogs.Control<UI_View>("ID_MultipleEditAll_BitmapPropertiesGroup");
        auto* smoothing = dialogs.Control<UI_Popup>("UI_Popup_Kesto_SmoothingOption");
        auto* compression = dialogs.Control<UI_Popup>("ID_MultipleEditAll_BmpCompFormat");
        auto* custom = dialogs.Control<UI_RadioButton>("ID_PropertiesBitmap_UseCustomRadio");
        auto* quality = dialogs.Control<UI_HotTextNumber>("ID_PropertiesBitmap_CompQuality");
        if (!group || !smoothing || !compression || !custom || !quality) {
            ADD_FAILURE() << "not the multiple-item edit's bitmap group";
            return dialogs.current->RequestCancel();
        }
        bitmapGroup = group->IsVisible();
        smoothing->UI_UserChose(1);
        compression->UI_UserChose(0);
        custom->UI_UserChangedValue(1);
        quality->UI_UserChangedValue(60);
        applyBoxes = dialogs.Control<UI_Checkbox>("ID_MultipleEditAll_ApplySmoothing")->GetValue() == 1 &&
                     dialogs.Control<UI_Checkbox>("ID_MultipleEditAll_ApplyBmpCompress")->GetValue() == 1;
        h.Settle();
        Grab(shown, "bitmaps");
        dialogs.current->RequestDefault();
    });
    OpenPropertiesOn(h, doc, {u"alpha.png", u"photo.jpg"});
    EXPECT_EQ(title, "Editing Properties for 2 Bitmaps");
    EXPECT_TRUE(bitmapGroup);
    EXPECT_TRUE(applyBoxes) << "the values chosen tick their apply boxes";
    EXPECT_TRUE(AreEdited(Read(doc)));

    // One step for both, taken back and done again.
    EXPECT_EQ(h.UndoText().toStdString(), "Undo Run Command");
    ASSERT_TRUE(h.Choose({"Edit", "Undo Run Command"}));
    const std::vector<Settings> undone = Read(doc);
    ASSERT_EQ(undone.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(undone[i].smoothing, before[i].smoothing);
        EXPECT_EQ(undone[i].kind, before[i].kind);
        EXPECT_EQ(undone[i].quality, before[i].quality);
    }
    ASSERT_TRUE(h.Choose({"Edit", "Redo Run Command"}));
    EXPECT_TRUE(AreEdited(Read(doc)));

    // Saved as a binary document and as a document folder, each reopened
    // with the settings.
    const fs::path binary = folder / "Edited.ksa";
    const fs::path typed = folder / "Edited.xks";
    const fs::path asFolder = folder / "Edited" / "Edited.xks";
    ASSERT_TRUE(h.ChooseWithFiles({"File", "Save As..."}, {binary}));
    ASSERT_TRUE(fs::exists(binary));
    ASSERT_TRUE(h.ChooseWithFiles({"File", "Save As..."}, {typed}));
    ASSERT_TRUE(fs::exists(asFolder));
    ASSERT_TRUE(h.Choose({"File", "Close"}));
    for (const fs::path& saved : {binary, asFolder}) {
        SCOPED_TRACE(saved.string());
        ASSERT_TRUE(h.Open(saved));
        EXPECT_TRUE(AreEdited(Read(ActiveDocument(h))));
        ASSERT_TRUE(h.Choose({"File", "Close"}));
    }

    // Published from the command line: the two bitmaps are JPEG now.
    const fs::path movie = folder / "after.swf";
    const auto [status, errors] =
        programrun::Run(folder, KESTO_PROGRAM, "--publish '" + asFolder.string() + "' '" + movie.string() + "'");
    ASSERT_EQ(status, 0) << errors;
    if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") == 0) {
        const std::vector<int> was = TagCodes(folder / "before.swf", folder);
        const std::vector<int> now = TagCodes(movie, folder);
        ASSERT_FALSE(now.empty());
        // DefineBits, DefineBitsJPEG2, 3 and 4; DefineBitsLossless and 2.
        const auto jpeg = {6, 21, 35, 90};
        const auto lossless = {20, 36};
        EXPECT_GE(CountOf(now, jpeg), 2);
        EXPECT_EQ(CountOf(now, jpeg) + CountOf(now, lossless), CountOf(was, jpeg) + CountOf(was, lossless))
            << "every bitmap once";
        EXPECT_EQ(CountOf(now, lossless), CountOf(was, lossless) - 1) << "alpha.png was the lossless one of the two";
    }

    // The same document on two sounds, MP3 chosen; then on the bitmaps under
    // player 7 with a class typed (looked at, then cancelled).
    ASSERT_TRUE(h.Open(asFolder));
    CSketchDoc* reopened = ActiveDocument(h);
    ASSERT_TRUE(reopened);
    std::string soundTitle;
    dialogs.WhenShown([&](QDialog& shown) {
        soundTitle = shown.windowTitle().toStdString();
        if (auto* kind = dialogs.Control<UI_Popup>("ID_MultipleEditAll_SndCompFormat"))
            kind->UI_UserChose(2);
        h.Settle();
        Grab(shown, "sounds");
        dialogs.current->RequestCancel();
    });
    OpenPropertiesOn(h, reopened, {u"tone.mp3", u"tone.wav"});
    EXPECT_EQ(soundTitle, "Editing Properties for 2 Sounds");

    reopened->WritePublishProfileInt(u"Vector", u"Version", 7);
    bool exportCovered = false, classCovered = false;
    dialogs.WhenShown([&](QDialog& shown) {
        auto* exportBox = dialogs.Control<UI_View>("UI_Checkbox_Kesto_ApplyExportforas");
        auto* field = dialogs.Control<UI_View>("UI_CLASS");
        exportCovered = exportBox && !exportBox->IsEnabled();
        classCovered = field && !field->IsEnabled();
        h.Settle();
        Grab(shown, "player7");
        dialogs.current->RequestCancel();
    });
    OpenPropertiesOn(h, reopened, {u"alpha.png", u"photo.jpg"});
    EXPECT_TRUE(exportCovered) << "bitmaps are exported for script from player 8 on";
    EXPECT_TRUE(classCovered);
    reopened->WritePublishProfileInt(u"Vector", u"Version", 10);
    bool warned = false;
    dialogs.WhenShown([&](QDialog& shown) {
        if (auto* field = dialogs.Control<UI_TextEdit>("UI_CLASS"))
            field->UI_UserEditedText(u"kesto.display.MovieClip");
        auto* warning = dialogs.Control<UI_View>("ID_MultipleEditAll_UniqueClass");
        warned = warning && warning->IsVisible();
        h.Settle();
        Grab(shown, "warning");
        dialogs.current->RequestCancel();
    });
    OpenPropertiesOn(h, reopened, {u"alpha.png", u"photo.jpg"});
    EXPECT_TRUE(warned) << "a typed base class exports for script, with the warning";
    EXPECT_TRUE(AreEdited(Read(reopened))) << "Cancel changes nothing";
    EXPECT_TRUE(alerts.texts.empty());
}

} // namespace
