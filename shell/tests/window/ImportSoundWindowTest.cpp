// Sounds through File > Import in the whole window: the Import example's
// WAVE and MP3 files into the library, one put on frame 1 with the
// Properties panel's sound popup and seen as a wave in the Timeline; saved
// both ways and reopened with the same samples and MP3 bytes; damaged
// files refused with the reading message and nothing changed.
#include "shell/tests/window/AppWindowHarness.h"

#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "TarvelPanels/PIFrameSections.h"
#include "TarvelPanels/TarvelPIManager.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "TarvelPanels/TimelinePanel/TimelinePanel.h"
#include "Timeline/TrackControl.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "nubraui/ui/Input.h"
#include "playerengine/AuthorSound.h"
#include "shell/tests/ShellTestSupport.h"
#include "shell/tests/window/ContextMenuAnswer.h"
#include "shell/tests/window/FrameSectionsSupport.h"
#include "shell/tests/window/ShownDialogs.h"
#include "Library/panel/LibraryPanelController.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

std::string FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string SoundBytes(const CAuthorSound& sound)
{
    if (!sound.Loaded())
        return {};
    const size_t length = std::min<size_t>(sound.SizeBytes(), sound.samples->Size());
    return {reinterpret_cast<const char*>(sound.Data()), length};
}

// Each sound item outside the trash: its name, format, sample count and
// the length and a digest of its stored bytes (held while they are read),
// sorted by name.
std::vector<std::string> Sounds(CSketchDoc* doc)
{
    std::vector<std::string> items;
    for (CMediaElem* item = MediaDocument::GetFirstMedia(doc); item; item = item->nextMedia) {
        if (!item->IsMediaSound() || item->GetParentID() == kTrashFolderID)
            continue;
        auto* sound = static_cast<CMediaSound*>(item);
        sound->AddRef();
        const std::string bytes = SoundBytes(sound->sound);
        items.push_back(item->GetLabel().ToUtf8() + " format " + std::to_string(sound->sound.format) + " samples " +
                        std::to_string(sound->sound.nSamples) + " bytes " + std::to_string(bytes.size()) + " digest " +
                        std::to_string(std::hash<std::string>{}(bytes)));
        sound->Release();
    }
    std::sort(items.begin(), items.end());
    return items;
}

CMediaSound* SoundNamed(CSketchDoc* doc, const char16_t* name)
{
    for (CMediaElem* item = MediaDocument::GetFirstMedia(doc); item; item = item->nextMedia)
        if (item->IsMediaSound() && item->GetParentID() != kTrashFolderID && item->GetLabel() == CString(name))
            return static_cast<CMediaSound*>(item);
    return nullptr;
}

QImage Grab(QWidget* widget)
{
    widget->repaint();
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(ImportSoundWindow, AWaveAndAnMp3ComeInPlayOnAFrameAndSurviveSavingBothWays)
{
    const fs::path folder = kestotest::ScratchFolder("import-sound-window");
    const fs::path sources = fs::path(KESTO_EXAMPLES_DIR) / "Import" / "sources";
    for (const char* name : {"tone.wav", "tone.mp3"})
        fs::copy_file(sources / name, folder / name);
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_import_sound_tests");
    ASSERT_TRUE(h.Choose({"File", "New..."}));
    CSketchView* view = h.ActiveStage()->GetSketchView();
    CSketchDoc* doc = view->GetDocument();
    auto importToLibrary = [&](const std::vector<fs::path>& files) {
        return h.ChooseWithFiles({"File", "Import", "Import to Library..."}, files);
    };

    // Import to Library: both listed; the WAVE file's samples as they are,
    // the MP3 file's bytes kept as MP3 data.
    ASSERT_TRUE(importToLibrary({folder / "tone.wav", folder / "tone.mp3"}));
    EXPECT_TRUE(alerts.texts.empty());
    CMediaSound* wave = SoundNamed(doc, u"tone.wav");
    CMediaSound* mp3 = SoundNamed(doc, u"tone.mp3");
    ASSERT_TRUE(wave && mp3);
    EXPECT_FALSE(wave->sound.Compressed());
    EXPECT_EQ(wave->sound.Rate(), 22050);
    EXPECT_EQ(wave->sound.nSamples, 11025u);
    EXPECT_EQ(mp3->sound.CompressFormat(), soundformat::kMP3);
    EXPECT_EQ(SoundBytes(mp3->sound), FileBytes(folder / "tone.mp3"));
    const std::vector<std::string> imported = Sounds(doc);
    ASSERT_EQ(imported.size(), 2u);

    // Frame 1 chosen in the Timeline, the WAVE sound chosen in the
    // Properties panel's sound popup.
    pellowhost::PanelManager::Instance().ShowPanel(pellowhost::kTimelinePanel, pellowhost::PanelManager::kShow, true);
    h.Settle();
    auto* properties =
        dynamic_cast<tarvel::PIPanel*>(pellowhost::PanelManager::Instance().GetPanel(tarvel::PIPanel::kID).get());
    ASSERT_TRUE(properties);
    if (!properties->IsPanelVisible()) {
        ASSERT_TRUE(h.Choose({"Window", "Properties"}));
    }
    h.Settle();
    auto* timeline = dynamic_cast<tarvel::TarvelTimelinePanel*>(
        pellowhost::PanelManager::Instance().GetPanel(tarvel::TarvelTimelinePanel::kID).get());
    ASSERT_TRUE(timeline);
    QWidget* timelineView = h.window->GetPanels()->GetPresenter().ViewOf(timeline->GetHostWidget());
    ASSERT_TRUE(timelineView);
    CPicLayer* layer = doc->GetCurrentPage()->GetContent()->GetLayerFromIndex(0);
    CPicFrame* frame = layer->FindFrame(0);
    // Twelve frames: the tone's half second at 24 frames a second.
    frame->SetDuration(12);
    h.Settle();
    // The first row's cells, in the panel's coordinates.
    tarvel::TarvelTrackControl* track = timeline->GetTrackControl();
    const tarvel::TRect grid = track->mFrameGridRect;
    const float cellWidth = static_cast<float>(track->mFrameWidth);
    const float rowMiddle = grid.y + track->mLayerHeight / 2.0f;
    const tarvel::TPoint cell{grid.x + cellWidth / 2, rowMiddle};
    const QImage before = Grab(timelineView);
    using nubraui::ui::MouseEvent;
    timeline->UI_DispatchMouseEvent(MouseEvent(MouseEvent::kPress, 1, 1, cell, 0));
    timeline->UI_DispatchMouseEvent(MouseEvent(MouseEvent::kRelease, 1, 1, cell, 0));
    h.Settle();
    tarvel::PropertyInspector* inspector = properties->GetInspector();
    for (int i = 0; i < 4 && inspector->GetSelectionType() != tarvel::kSelectionTypeFrame; ++i)
        h.SettleUntil([&] { return inspector->GetSelectionType() == tarvel::kSelectionTypeFrame; });
    ASSERT_EQ(inspector->GetSelectionType(), tarvel::kSelectionTypeFrame);
    auto section = std::dynamic_pointer_cast<tarvel::PIFrameSoundSection>(
        inspector->AcquireInspectorSection(tarvel::PIFrameSoundSection::kSectionType));
    ASSERT_TRUE(section && section->soundName);
    const std::vector<std::u16string> names = section->soundName->GetItems();
    const auto chosen = std::find(names.begin(), names.end(), u"tone.wav");
    ASSERT_NE(chosen, names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), u"tone.mp3"), names.end());
    section->soundName->UI_UserChose(static_cast<int>(chosen - names.begin()));
    h.Settle();
    EXPECT_EQ(frame->GetSound(), wave);

    // The Timeline shows the wave over the frame's span: the cells along
    // the row's middle change colour, the row's first cell included.
    const QImage after = Grab(timelineView);
    ASSERT_FALSE(before.isNull());
    ASSERT_EQ(before.size(), after.size());
    const double ratio = after.devicePixelRatioF();
    const int y = static_cast<int>(rowMiddle * ratio);
    int changed = 0;
    for (int x = static_cast<int>(grid.x * ratio); x < static_cast<int>((grid.x + 5 * cellWidth) * ratio); ++x)
        changed += before.pixel(x, y) != after.pixel(x, y);
    EXPECT_GT(changed, static_cast<int>(3 * cellWidth * ratio)) << "the wave covers most of five frames";
    after.save(QString::fromStdString((folder / "timeline.png").string()));

    // Damaged files: the reading message, the items as they were.
    const fs::path cutWave = folder / "cut.wav";
    std::ofstream(cutWave, std::ios::binary) << FileBytes(folder / "tone.wav").substr(0, 30);
    const fs::path noiseMp3 = folder / "noise.mp3";
    std::ofstream(noiseMp3, std::ios::binary) << std::string(4000, '\x55');
    for (const fs::path& damaged : {cutWave, noiseMp3}) {
        SCOPED_TRACE(damaged.filename().string());
        alerts.texts.clear();
        ASSERT_TRUE(importToLibrary({damaged}));
        ASSERT_FALSE(alerts.texts.empty());
        EXPECT_EQ(alerts.texts.back(),
                  u"One or more files were not imported because there were problems reading them.");
        EXPECT_EQ(Sounds(doc), imported);
    }

    // Saved as a document folder and as a binary document, each reopened:
    // the same samples and MP3 bytes, the sound still on frame 1.
    const fs::path asFolder = folder / "sounds" / "sounds.xks";
    const fs::path asBinary = folder / "sounds.ksa";
    ASSERT_TRUE(h.ChooseWithFiles({"File", "Save As..."}, {folder / "sounds.xks"}));
    ASSERT_TRUE(fs::exists(asFolder));
    ASSERT_TRUE(h.ChooseWithFiles({"File", "Save As..."}, {asBinary}));
    ASSERT_TRUE(fs::exists(asBinary));
    ASSERT_TRUE(h.Choose({"File", "Close"}));
    for (const fs::path& saved : {asFolder, asBinary}) {
        SCOPED_TRACE(saved.string());
        ASSERT_TRUE(h.Open(saved));
        CSketchDoc* reopened = h.ActiveStage()->GetSketchView()->GetDocument();
        EXPECT_EQ(Sounds(reopened), imported);
        CPicFrame* first = reopened->GetCurrentPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0);
        ASSERT_TRUE(first && first->GetSound());
        EXPECT_EQ(first->GetSound()->GetLabel(), CString(u"tone.wav"));
        ASSERT_TRUE(h.Choose({"File", "Close"}));
    }
}

} // namespace

namespace {

// Sound Properties of an imported sound, opened from the Library panel's
// context menu, shown as the program shows it: the first rows of its two
// tabs stand clear of the tab bar (picture of the ActionScript tab kept as
// sound-properties-actionscript.png).
TEST(ImportSoundWindow, SoundPropertiesShowsTheFirstRowOfEachTabWhole)
{
    using namespace nubraui::controls;
    const fs::path folder = kestotest::ScratchFolder("sound-properties-window");
    fs::copy_file(fs::path(KESTO_EXAMPLES_DIR) / "Import" / "sources" / "tone.wav", folder / "tone.wav");
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_import_sound_tests");
    ASSERT_TRUE(h.Choose({"File", "New..."}));
    CSketchDoc* doc = h.ActiveStage()->GetSketchView()->GetDocument();
    ASSERT_TRUE(h.ChooseWithFiles({"File", "Import", "Import to Library..."}, {folder / "tone.wav"}));
    CMediaSound* tone = SoundNamed(doc, u"tone.wav");
    ASSERT_TRUE(tone);
    if (!AppWindowHarness::Library()->IsPanelVisible())
        ASSERT_TRUE(h.Choose({"Window", "Library"}));
    nubraui::ui::PointF on;
    ASSERT_TRUE(h.RevealLibraryRow(tone, &on));

    kestotest::ShownDialogs dialogs;
    bool shown = false;
    dialogs.WhenShown([&](QDialog& window) {
        shown = true;
        auto* tabs = dialogs.Control<UI_TabContainer>("UI_TAB_GROUP");
        if (!tabs || tabs->GetTabCount() != 2) {
            ADD_FAILURE() << "not the Sound Properties dialog";
            return dialogs.current->RequestCancel();
        }
        // Each tab's first row clear of the tab bar's edge.
        const float pageTop = tabs->GetRootFrame().y + UI_TabContainer::kTabBarHeight;
        for (const char* name : {"UI_PREVIEW", "UI_UPDATE", "UI_CLASS_label", "UI_CLASS", "UI_BTN_CLASS_CHECK"}) {
            auto* control = dialogs.Control<UI_View>(name);
            ASSERT_TRUE(control) << name;
            EXPECT_GE(control->GetRootFrame().y, pageTop + 4) << name << " touches the tab bar";
        }
        tabs->UI_UserClickedTab(1);
        QApplication::processEvents();
        window.grab().save(
            QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "sound-properties-actionscript.png").string()));
        dialogs.current->RequestCancel();
    });
    kestotest::ContextMenuAnswer answer(static_cast<std::int32_t>(tarvel::LibraryPanelController::kProperties));
    tarvel::LibraryPanel* library = AppWindowHarness::Library();
    using nubraui::ui::MouseEvent;
    library->UI_DoMouseEvent(library, MouseEvent(MouseEvent::kPress, 2, 1, on, 0));
    library->UI_DoMouseEvent(library, MouseEvent(MouseEvent::kRelease, 2, 1, on, 0));
    h.Settle();
    ASSERT_TRUE(shown);
}

} // namespace
