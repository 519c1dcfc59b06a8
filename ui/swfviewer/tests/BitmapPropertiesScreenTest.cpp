// Library > Properties... of a bitmap in the main window (offscreen): the
// dialog's preview plays the bitmap compressed as it will be published on
// the frame player, and the dialog's grab shows the bitmap's pixels there.
// The preview movie itself is read back by the SWF reader. In a copy of the
// Import example the bitmap's and the sound's properties are grabbed,
// changed as one step each, undone, saved in both forms, opened again and
// published by the program.
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Library/LibraryController.h"
#include "Library/panel/LibraryPanel.h"
#include "Library/panel/LibraryPanelController.h"
#include "Library/panel/LibraryItemTree.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaSound.h"
#include "ImportExport/SoundSettings.h"
#include "History/Undo.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Controls.h"
#include "TarvelDialogs/BitmapPropertiesDialog.h"
#include "TarvelDialogs/SoundPropertiesDialog.h"
#include "ui/swfviewer/KestoPlayerInstance.h"
#include "ui/swfviewer/PlayerPreview.h"
#include "Utility/CSMemFile.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/controls/QtControls.h"
#include "ui/pellow/PanelManager.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"

namespace {

namespace fs = std::filesystem;

CLibraryItem* ItemNamed(CSketchDoc* doc, const char* name)
{
    for (CLibraryItem* item : doc->GetLibraryController()->GetItems()) {
        CString text;
        item->GetNameForLibrary(text);
        if (text.ToUtf8() == name)
            return item;
    }
    return nullptr;
}

int Steps(const CSketchDoc* doc)
{
    int count = 0;
    for (CUndoTransaction* t = doc->GetCurrentUndo(); t; t = t->m_older)
        ++count;
    return count;
}

// The Library panel showing the document, with `item` selected.
tarvel::LibraryPanel* LibraryWith(kestotest::MainWindowHarness& h, CSketchDoc* doc, CLibraryItem* item)
{
    auto& manager = pellowhost::PanelManager::Instance();
    if (!manager.GetPanel(tarvel::LibraryPanel::kID))
        if (QAction* entry = h.FindMenuItem(QStringLiteral("Window"),
                                            [](QAction* a) { return a->text() == QStringLiteral("Library"); }))
            entry->trigger();
    h.Settle();
    auto* panel = dynamic_cast<tarvel::LibraryPanel*>(manager.GetPanel(tarvel::LibraryPanel::kID).get());
    if (!panel)
        return nullptr;
    panel->ShowDocument(doc);
    TVectorOfLibraryItems list{item};
    panel->GetTree()->DeselectAllRows(false);
    panel->GetTree()->RevealItems(list);
    panel->GetTree()->SelectItems(list, false, true);
    return panel;
}

// The dialog that `open` runs, on screen: its grab, cancelled.
QImage GrabDialog(const std::function<void()>& open, const std::string& file)
{
    QImage grab;
    auto* poll = new QTimer;
    poll->setInterval(50);
    int ticks = 0;
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        if (++ticks < 4)
            return;
        poll->stop();
        poll->deleteLater();
        grab = dialog->grab().toImage();
        dialog->reject();
    });
    poll->start();
    open();
    grab.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / file).string()));
    return grab;
}

// Properties... of the selection on screen; the dialog's grab, cancelled.
QImage GrabProperties(tarvel::LibraryPanel& panel, const std::string& file)
{
    return GrabDialog([&panel] { panel.GetCommands()->EditProperties(); }, file);
}

// Properties... of the selection, driven through its controls and closed
// with OK.
void ChangeProperties(tarvel::LibraryPanel& panel, std::function<void(nubraui::controls::UI_Dialog&)> drive)
{
    auto previous = nubraui::controls::UI_Dialog::SetScriptedModalDriver([&](nubraui::controls::UI_Dialog& window) {
        drive(window);
        window.RequestDefault();
    });
    panel.GetCommands()->EditProperties();
    nubraui::controls::UI_Dialog::SetScriptedModalDriver(previous);
}

template <class T>
T* Control(nubraui::controls::UI_Dialog& window, const char* name)
{
    return dynamic_cast<T*>(nubraui::controls::FindViewByID(window, name));
}

// What the SWF reader finds of bitmaps and event sounds: "21" per JPEG
// bitmap tag, "14:<format>" per DefineSound.
std::string MediaTags(const fs::path& movie)
{
    const fs::path script = fs::path(KESTO_TEST_OUTPUT_DIR) / "media_tags.py";
    std::ofstream(script) << "import sys\nfrom yaswfp import swfparser\n"
                             "codes = {n: c for c, n in swfparser.TAG_NAMES.items()}\n"
                             "for t in swfparser.parsefile(sys.argv[1]).tags:\n"
                             "    c = codes.get(t.name, -1)\n"
                             "    if c == 14:\n"
                             "        print('14:%d' % (t.raw_payload[2] >> 4))\n"
                             "    elif c in (6, 20, 21, 35, 36):\n"
                             "        print(c)\n";
    std::string read;
    const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + movie.string() + "' 2>&1";
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            read += buffer;
        ::pclose(pipe);
    }
    return read;
}

CMediaBits* BitmapNamed(CSketchDoc* doc, const char* name)
{
    for (CLibraryItem* item : doc->GetLibraryController()->GetItems()) {
        CString text;
        item->GetNameForLibrary(text);
        if (text.ToUtf8() == name)
            return dynamic_cast<CMediaBits*>(item);
    }
    return nullptr;
}

TEST(BitmapPropertiesScreen, LibraryPropertiesOfABitmapShowsItInThePreview)
{
    kestotest::MainWindowHarness h("kesto_BitmapProperties_screen_tests", [] { tarvel::RegisterLibraryPanel(); });
    h.Show(QSize(1200, 800));
    nubraui::controls::InstallQtDialogPresenter();
    h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Bitmap" / "Bitmap.xks");
    CSketchView* view = h.app.GetActiveSketchView();
    ASSERT_TRUE(view);
    CSketchDoc* doc = view->GetDocument();
    CMediaBits* bits = BitmapNamed(doc, "Bitmap 1");
    ASSERT_TRUE(bits);
    ASSERT_TRUE(bits->bitmap.bits);

    // The preview movie of the bitmap's own settings (lossless here): the
    // bitmap, one shape of the bitmap's size filled with it, its placement
    // and one frame, at 10 frames a second.
    bits->compressionKind = CMediaBits::kLossless;
    BITMAP_PROP_DATA data = BitmapPropDataOf(bits);
    tarvel::model::BitmapPropertiesModel model(doc, &data);
    CSMemFile memory;
    model.BuildCompress(0, memory);
    const std::vector<std::uint8_t> movie(memory.GetBuffer(), memory.GetBuffer() + memory.GetLength());
    ASSERT_FALSE(movie.empty());
    EXPECT_EQ(movie[0], 'F');
    EXPECT_EQ(movie[1], 'W');
    EXPECT_EQ(movie[2], 'S');
    EXPECT_EQ(movie[4] | movie[5] << 8 | movie[6] << 16 | movie[7] << 24, static_cast<int>(movie.size()));
    // An independent reader takes every tag.
    const std::string movieFile = (fs::path(KESTO_TEST_OUTPUT_DIR) / "bitmap-preview.swf").string();
    std::ofstream(movieFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(movie.data()), static_cast<std::streamsize>(movie.size()));
    std::string read;
    if (FILE* pipe = ::popen(("/usr/bin/python3 '" KESTO_YASWFP_SCRIPT "' '" + movieFile + "'").c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            read += buffer;
        ::pclose(pipe);
    }
    const int bitmapTag = bits->bitmap.transparent ? 36 : 20;
    EXPECT_EQ(read, "FWS " + std::to_string(movie[3]) + " 1 2560 " + std::to_string(bits->bitmap.width * 20) + " " +
                        std::to_string(bits->bitmap.height * 20) + " 9 " + std::to_string(bitmapTag) + " 2 26 1\n")
        << "in " << movieFile;

    // Window > Library, the bitmap selected, Properties....
    auto& manager = pellowhost::PanelManager::Instance();
    if (!manager.GetPanel(tarvel::LibraryPanel::kID))
        if (QAction* item = h.FindMenuItem(QStringLiteral("Window"),
                                           [](QAction* a) { return a->text() == QStringLiteral("Library"); }))
            item->trigger();
    h.Settle();
    auto* panel = dynamic_cast<tarvel::LibraryPanel*>(manager.GetPanel(tarvel::LibraryPanel::kID).get());
    ASSERT_TRUE(panel);
    panel->ShowDocument(doc);
    TVectorOfLibraryItems list{bits};
    panel->GetTree()->DeselectAllRows(false);
    panel->GetTree()->RevealItems(list);
    panel->GetTree()->SelectItems(list, false, true);

    QImage grab;
    bool shown = false;
    auto* poll = new QTimer;
    poll->setInterval(50);
    int ticks = 0;
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        if (++ticks < 4)
            return;  // let the player draw
        poll->stop();
        poll->deleteLater();
        shown = true;
        grab = dialog->grab().toImage();
        dialog->reject();
    });
    poll->start();
    ASSERT_FALSE(doc->IsModified());
    panel->GetCommands()->EditProperties();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(doc->IsModified()) << "a cancelled dialog changes nothing";
    const std::string file = (fs::path(KESTO_TEST_OUTPUT_DIR) / "bitmap-properties-preview.png").string();
    grab.save(QString::fromStdString(file));

    // The grab holds the bitmap's own colours: the preview shows its first
    // row's colour somewhere in the top part of the dialog.
    const std::uint32_t corner = bits->bitmap.GetRGBPixel(0, 0) | 0xFF000000u;
    int matching = 0;
    const QImage image = grab.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height() / 2; ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const auto near = [](int a, int b) { return std::abs(a - b) <= 8; };
            if (near(qRed(p), (corner >> 16) & 0xFF) && near(qGreen(p), (corner >> 8) & 0xFF) &&
                near(qBlue(p), corner & 0xFF))
                ++matching;
        }
    EXPECT_GT(matching, 20) << "the preview shows the bitmap; grab in " << file;

    nubraui::controls::UI_Dialog::SetPresenter(nullptr);
    h.Close();
}

// The Import example: the bitmap "alpha.png" shows in its preview and the
// sound "tone.wav" its wave and estimate; photo at 50 and MP3 at 32 kbps
// are one step each that Undo takes back; the folder and binary forms keep
// them; the program publishes the bitmap as a JPEG and the sound as MP3.
TEST(BitmapPropertiesScreen, TheImportExamplesBitmapAndSoundProperties)
{
    const fs::path scratch = fs::temp_directory_path() / ("kesto_media_properties-" + std::to_string(::getpid()));
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    fs::create_directories(scratch);
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Import", scratch / "Import", fs::copy_options::recursive);
    kestotest::MainWindowHarness h("kesto_BitmapProperties_screen_tests", [] { tarvel::RegisterLibraryPanel(); });
    h.Show(QSize(1200, 800));
    nubraui::controls::InstallQtDialogPresenter();
    h.Open(scratch / "Import" / "Import.xks");
    ASSERT_TRUE(h.app.GetActiveSketchView());
    CSketchDoc* doc = h.app.GetActiveSketchView()->GetDocument();
    auto* alpha = dynamic_cast<CMediaBits*>(ItemNamed(doc, "alpha.png"));
    auto* tone = dynamic_cast<CMediaSound*>(ItemNamed(doc, "tone.wav"));
    ASSERT_TRUE(alpha && tone);

    tarvel::LibraryPanel* panel = LibraryWith(h, doc, alpha);
    ASSERT_TRUE(panel);
    const QImage bitmapGrab = GrabProperties(*panel, "bitmap-properties-alpha.png");
    ASSERT_FALSE(bitmapGrab.isNull());
    panel = LibraryWith(h, doc, tone);
    const QImage soundGrab = GrabProperties(*panel, "sound-properties-tone.png");
    ASSERT_FALSE(soundGrab.isNull());
    // Sound Settings... of the library for the same sound.
    const QImage settingsGrab = GrabDialog(
        [panel] {
            panel->GetCommands()->MFCSHim_UnifiedOrrinCmdDispatch(tarvel::LibraryPanelController::kSoundExport,
                                                                   nullptr);
        },
        "sound-settings-tone.png");
    ASSERT_FALSE(settingsGrab.isNull());
    nubraui::controls::UI_Dialog::SetPresenter(nullptr);

    // Photo at 50: one step.
    const int32_t kind = alpha->compressionKind;
    panel = LibraryWith(h, doc, alpha);
    int steps = Steps(doc);
    const auto photoAt50 = [](nubraui::controls::UI_Dialog& window) {
        using namespace nubraui::controls;
        auto* popup = Control<UI_Popup>(window, "ID_PropertiesBitmap_CompFormat");
        auto* custom = Control<UI_RadioButton>(window, "ID_PropertiesBitmap_UseCustomRadio");
        auto* quality = Control<UI_HotTextNumber>(window, "ID_PropertiesBitmap_CompQuality");
        ASSERT_TRUE(popup && custom && quality);
        popup->UI_UserChose(0);
        custom->UI_UserChangedValue(1);
        quality->UI_UserChangedValue(50);
    };
    ChangeProperties(*panel, photoAt50);
    EXPECT_EQ(Steps(doc), steps + 1);
    EXPECT_EQ(alpha->compressionKind, CMediaBits::kPhotoQuality);
    EXPECT_EQ(alpha->quality, 50);
    doc->Undo();
    EXPECT_EQ(alpha->compressionKind, kind);
    ChangeProperties(*panel, photoAt50);

    // MP3 at 32 kbps: one step.
    panel = LibraryWith(h, doc, tone);
    steps = Steps(doc);
    const int32_t compression = tone->exportCompression;
    const auto mp3At32 = [](nubraui::controls::UI_Dialog& window) {
        using namespace nubraui::controls;
        auto* popup = Control<UI_Popup>(window, "ID_PropertiesSound_CompFormat");
        auto* rate = Control<UI_Popup>(window, "ID_PropertiesSound_BitRate");
        ASSERT_TRUE(popup && rate);
        popup->UI_UserChose(CSoundSettings::kKindMp3);
        rate->UI_UserChose(4);
    };
    ChangeProperties(*panel, mp3At32);
    EXPECT_EQ(Steps(doc), steps + 1);
    EXPECT_EQ(tone->exportCompression, CMediaSound::kMP3First + 4);
    doc->Undo();
    EXPECT_EQ(tone->exportCompression, compression);
    ChangeProperties(*panel, mp3At32);

    // Both forms keep the settings.
    const fs::path folderForm = scratch / "Again" / "Again.xks";
    const fs::path binaryForm = scratch / "Again.ksa";
    fs::create_directories(folderForm.parent_path());
    // Each form is saved from the document opened last.
    CSketchDoc* current = doc;
    for (const fs::path& saved : {folderForm, binaryForm}) {
        SCOPED_TRACE(saved.string());
        const CString path = CString::FromUtf8(saved.string());
        if (saved == binaryForm)
            ASSERT_TRUE(current->DoFileSaveAs(path.GetString(), 10, false)) << "binary, version 10";
        else
            ASSERT_TRUE(current->OnSaveDocument(path.GetString()));
        h.app.CloseAllOpenDocuments(false);
        h.Settle();
        h.Open(saved);
        ASSERT_TRUE(h.app.GetActiveSketchView());
        current = h.app.GetActiveSketchView()->GetDocument();
        auto* bits = dynamic_cast<CMediaBits*>(ItemNamed(current, "alpha.png"));
        auto* sound = dynamic_cast<CMediaSound*>(ItemNamed(current, "tone.wav"));
        ASSERT_TRUE(bits && sound);
        EXPECT_EQ(bits->compressionKind, CMediaBits::kPhotoQuality);
        EXPECT_EQ(bits->quality, 50);
        EXPECT_EQ(sound->exportCompression, CMediaSound::kMP3First + 4);
    }
    h.app.CloseAllOpenDocuments(false);
    h.Settle();

    // Published by the program: the bitmap a JPEG, the sound MP3 (format 2).
    const fs::path movie = scratch / "Again.swf";
    const std::string command = std::string("'") + KESTO_PROGRAM + "' --publish '" + folderForm.string() + "' '" +
                                movie.string() + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string tags = MediaTags(movie);
    EXPECT_NE(tags.find("21\n"), std::string::npos) << tags;
    EXPECT_NE(tags.find("14:2\n"), std::string::npos) << tags;
    h.Close();
    fs::remove_all(scratch, ignored);
}

// Test plays the sound's test movie in a player of its own, made by the
// first Test (the audio output is the null one here); after Stop, Test plays
// it again in the same player from the beginning.
TEST(BitmapPropertiesScreen, TheSoundsTestMoviePlaysStopsAndRestarts)
{
    kestotest::MainWindowHarness h("kesto_BitmapProperties_screen_tests", [] { tarvel::RegisterLibraryPanel(); });
    h.Show(QSize(1200, 800));
    h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Import" / "Import.xks");
    ASSERT_TRUE(h.app.GetActiveSketchView());
    CSketchDoc* doc = h.app.GetActiveSketchView()->GetDocument();
    auto* tone = dynamic_cast<CMediaSound*>(ItemNamed(doc, "tone.wav"));
    ASSERT_TRUE(tone);
    tone->AddRef();
    tarvel::model::SoundPropertiesModel model(doc, tone);
    tarvel::dialogs::SoundPropertiesDialog dialog(&model);
    EXPECT_EQ(dialog.GetTestPlayer(), nullptr) << "made by the first Test";
    dialog.PreviewSound();
    tarvel::PlayerPreview* player = dialog.GetTestPlayer();
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->GetPlayerInstance());
    h.Settle();
    EXPECT_TRUE(player->GetPlayerInstance()->QXP_IsPlaying());
    dialog.OnStopSound();
    dialog.PreviewSound();
    EXPECT_EQ(dialog.GetTestPlayer(), player) << "the same player";
    EXPECT_TRUE(player->GetPlayerInstance()->QXP_IsPlaying());
    EXPECT_LE(player->GetPlayerInstance()->QXP_CurrentFrame(), 1) << "from the beginning";
    dialog.OnStopSound();
    tone->Release();
    h.Close();
}

} // namespace
