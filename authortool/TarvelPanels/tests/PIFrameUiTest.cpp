// The frame sections of the Properties panel in the real main window,
// offscreen: a click on a frame of the tween in the Timeline shows the
// header, label, tween and sound sections; a typed ease is one step that
// Edit > Undo and Redo take back and give again; the ease and a comment
// label are saved and read back on reopening.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "SketchView/SelectionManager.h"
#include "AppFramework/SketchDocPages.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "Preferences/KSPreferences.h"
#include "TarvelPanels/PIFrameSections.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "TarvelPanels/TimelinePanel/TimelinePanel.h"
#include "Timeline/TrackControl.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "nubraui/ui/Input.h"
#include "shell/App.h"
#include "AppDocuments/KsDocument.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PanelFactory.h"
#include "TarvelPanels/tests/PIPanelTestWindow.h"
#include "shell/tests/ShellTestSupport.h"

namespace fs = std::filesystem;

namespace {

using nubraui::ui::KeyboardEvent;
using nubraui::ui::MouseEvent;

// Opens the field with empty text, sends one key press per character and ends with Return. Each
// char goes out as one UTF-16 unit, so the text has to be ASCII: "50" becomes '5', '0' and Return.
void FrameUiType(tarvel::UI_HotTextNumber_Kesto& field, const std::string& text)
{
    field.StartTyping(u"");
    for (char c : text)
        field.UI_DoKeyboardEvent(nullptr, KeyboardEvent(KeyboardEvent::kPress, static_cast<char16_t>(c), 0, true));
    field.UI_DoKeyboardEvent(nullptr, KeyboardEvent(KeyboardEvent::kPress, u'\r', nubraui::ui::kKeyReturn, false));
}

// Takes the first direct child of the current page's content that is a layer, passing over other
// objects. A missing document, page or content gives null, so callers test the result before using
// it.
CPicLayer* FrameUiFirstLayer(CSketchDoc* doc)
{
    CDocumentPage* page = doc ? PagesOf(*doc).GetCurrentPage() : nullptr;
    CPicPage* content = page ? page->GetContent() : nullptr;
    for (CPicObj* child = content ? content->GetFirstChild() : nullptr; child; child = child->GetNext())
        if (CPicLayer* layer = child->GetCPicLayerPtr())
            return layer;
    return nullptr;
}

} // namespace

TEST(PIFrameUi, AClickOnATweenFrameShowsTheFrameSectionsAndTheirEditsAreStepsThatAreSaved)
{
    ::setenv("KESTO_RESOURCES_DIR", kestopro::ResourceManager::FindResourceFolder().c_str(), 1);
    tarvel::PropertyInspector::ClearAddedClasses();
    // Written before the window and panel exist, so values an earlier run left in the preferences
    // do not decide how these three sections start.
    for (const char16_t* key : {u"InspectorSectionpiFrameLabel", u"InspectorSectionpiFrameTween",
                                u"InspectorSectionpiFrameSound"})
        kestoprocore::KSPreferences::WriteProfileInt(u"PropertyInspector", key, 1);
    // The case's own folder, so runs side by side keep apart.
    const fs::path scratch = kestotest::ScratchFolder("frame_ui_scratch");
    // The test saves into this file, so it works on a copy and leaves the example as it is.
    // Without an error code argument fs::copy throws on failure, also when a target file already
    // exists, so the scratch folder has to start without an old copy.
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Tween", scratch / "Tween", fs::copy_options::recursive);
    const fs::path copy = scratch / "Tween" / "Tween.xks";

    kestotest::MainWindowHarness h("kesto_TarvelPanels_frame_ui_tests");
    tarvel::RegisterPropertiesPanel();
    tarvel::InstallTrackControlServices();
    tarvel::RegisterTimelinePanel();
    {
        h.Show(QSize(1400, 1000));
        // The panel follows changes on a short timer: let it fire.
        auto settle = [&] {
            // Sleeping blocks this thread, so a timer that falls due meanwhile is handled in the
            // next Settle; that is why one more follows the loop. Four rounds of 15 ms give timers
            // at least 60 ms.
            for (int i = 0; i < 4; ++i) {
                h.Settle();
                QThread::msleep(15);
            }
            h.Settle();
        };
        // Matches a prefix because the text goes on after the word: the Undo item also names the
        // step, as checked further down.
        auto menuItem = [&](const QString& menu, const QString& prefix) {
            return h.FindMenuItem(menu, [&](QAction* a) { return a->text().startsWith(prefix); });
        };
        std::shared_ptr<tarvel::PIPanel> panel = pitest::ShowPropertiesPanel(h);
        ASSERT_TRUE(panel);
        kestopro::BaseDocument* document = h.Open(copy);
        ASSERT_TRUE(document);
        pellowhost::PanelManager::Instance().ShowPanel(pellowhost::kTimelinePanel, pellowhost::PanelManager::kShow,
                                                      true);
        settle();
        CSketchDoc* doc = static_cast<kestopro::KsDocument*>(document)->GetSketchDoc();
        CPicLayer* layer = FrameUiFirstLayer(doc);
        ASSERT_TRUE(layer);
        // Indexes count from 0, so 4 is the frame the Timeline calls 5. The same object is read
        // again after the edit, Undo and Redo.
        CPicFrame* keyframe = layer->FindFrame(4);
        ASSERT_TRUE(keyframe);
        ASSERT_EQ(keyframe->GetSpanType(), CPicFrame::kClassicTween);

        // A click on frame 5 of the tween in the Timeline.
        tarvel::TarvelTrackControl* track = tarvel::FindTimelineTrackControl();
        ASSERT_TRUE(track);
        tarvel::TRect frames, row;
        // The range 4 to 4 covers a single frame. Its rectangle gives the horizontal place and the
        // layer's the vertical one; the click goes to the middle of both, so a frame at x 100 with
        // width 10 is hit at 105.
        track->F4_CalcFrameRectByRange(&frames, 4, 4);
        track->CalcLayerRect(layer, &row);
        const nubraui::ui::PointF at{static_cast<float>(frames.x + frames.width / 2),
                                     static_cast<float>(row.y + row.height / 2)};
        // The click gives the Timeline the focus, as on screen.
        track->GetFocusBroadcaster().BroadcastMessage(TimelineFocusChangedMessage{true});
        track->UI_DoMouseEvent(track, MouseEvent(MouseEvent::kPress, 1, 1, at, 0));
        track->UI_DoMouseEvent(track, MouseEvent(MouseEvent::kRelease, 1, 1, at, 0));
        // The panel follows the selection on its next timer tick.
        tarvel::PropertyInspector* inspector = panel->GetInspector();
        ASSERT_NE(inspector, nullptr);
        // Stops as soon as the type is right. A round takes at least 20 + 60 = 80 ms, so a
        // selection that does not arrive is given up after 50 rounds, 4 seconds or more, and the
        // assertion below reports it.
        for (int i = 0; i < 50 && inspector->GetSelectionType() != tarvel::kSelectionTypeTweenFrame; ++i) {
            QThread::msleep(20);
            settle();
        }

        ASSERT_EQ(inspector->GetSelectionType(), tarvel::kSelectionTypeTweenFrame)
            << frames.x << "," << frames.width << " row " << row.y << "," << row.height << " selected " << track->HasSelection();
        // The cast gives null if the section is of another class; the assertion after the four
        // casts catches that before a control is used.
        auto header = std::dynamic_pointer_cast<tarvel::PIFrameHeaderSection>(
            inspector->AcquireInspectorSection(tarvel::PIFrameHeaderSection::kSectionType));
        auto label = std::dynamic_pointer_cast<tarvel::PIFrameLabelSection>(
            inspector->AcquireInspectorSection(tarvel::PIFrameLabelSection::kSectionType));
        auto tween = std::dynamic_pointer_cast<tarvel::PIFrameTweenSection>(
            inspector->AcquireInspectorSection(tarvel::PIFrameTweenSection::kSectionType));
        auto sound = std::dynamic_pointer_cast<tarvel::PIFrameSoundSection>(
            inspector->AcquireInspectorSection(tarvel::PIFrameSoundSection::kSectionType));
        ASSERT_TRUE(header && label && tween && sound);
        for (tarvel::PISection* section : {static_cast<tarvel::PISection*>(header.get()),
                                           static_cast<tarvel::PISection*>(label.get()),
                                           static_cast<tarvel::PISection*>(tween.get()),
                                           static_cast<tarvel::PISection*>(sound.get())})
            EXPECT_TRUE(section->IsInserted()) << section->GetSectionType();
        EXPECT_TRUE(tween->ease->IsVisible());
        EXPECT_FALSE(tween->blend->IsVisible()) << "a classic tween has no blend";
        EXPECT_EQ(sound->soundName->GetItems().front(), u"None");
        EXPECT_TRUE(sound->soundName->IsEnabled());
        EXPECT_FALSE(sound->effect->IsEnabled()) << "no sound yet";

        QWidget* view = h.panels->GetPresenter().ViewOf(panel->GetHostWidget());
        ASSERT_TRUE(view);
        view->repaint();
        settle();
        const QImage grab = view->grab().toImage();
        EXPECT_FALSE(grab.isNull());
        // The picture is kept for a person to look at; whether saving it works does not affect the
        // result.
        grab.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "frame_properties.png").string()));

        // Ease 50: "out", one step; Undo and Redo.
        FrameUiType(*tween->ease, "50");
        settle();
        // Field and frame use opposite signs: 50 in the field is stored as -50.
        EXPECT_EQ(keyframe->GetAcceleration(), -50);
        EXPECT_EQ(tween->inOutLabel->GetText(), u"out");
        // Looked up after the edit, when the text names the step. A disabled action ignores
        // trigger, so the enabled state is checked first.
        QAction* undo = menuItem(QStringLiteral("Edit"), QStringLiteral("Undo"));
        ASSERT_TRUE(undo);
        ASSERT_TRUE(undo->isEnabled());
        EXPECT_NE(undo->text().indexOf(QStringLiteral("Frame Property")), -1) << undo->text().toStdString();
        undo->trigger();
        settle();
        // A single Undo goes from -50 straight to 0: two digits and Return made one step, with no
        // stop at an ease of 5.
        EXPECT_EQ(keyframe->GetAcceleration(), 0);
        EXPECT_EQ(tween->ease->GetNumber(), 0) << "the field follows the undone ease";
        QAction* redo = menuItem(QStringLiteral("Edit"), QStringLiteral("Redo"));
        ASSERT_TRUE(redo);
        redo->trigger();
        settle();
        EXPECT_EQ(keyframe->GetAcceleration(), -50);
        EXPECT_EQ(tween->ease->GetNumber(), 50);

        // A comment typed into the label field.
        label->labelField->UI_UserEditedText(u"//intro");
        // The leading slashes choose the comment type before the commit. They are not part of the
        // stored label, which is "intro".
        EXPECT_EQ(label->typePopup->GetValue(), 1) << "comment while typing";
        label->labelField->UI_UserCommitted();
        settle();
        EXPECT_EQ(keyframe->GetLabelType(), CPicFrame::kLabelComment);
        EXPECT_EQ(keyframe->GetLabel().Str(), u"intro");

        ASSERT_TRUE(document->Save());
        // The layer and keyframe used so far belong to the document closed here. The checks below
        // start again from the reopened one, so they see what was saved and not what was still in
        // memory.
        ASSERT_TRUE(h.app.CloseSpecificDocument(document, true));
        settle();
        kestopro::BaseDocument* reopened = h.Open(copy);
        ASSERT_TRUE(reopened);
        settle();
        CPicLayer* again = FrameUiFirstLayer(static_cast<kestopro::KsDocument*>(reopened)->GetSketchDoc());
        ASSERT_TRUE(again);
        CPicFrame* back = again->FindFrame(4);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetAcceleration(), -50);
        EXPECT_EQ(back->GetLabelType(), CPicFrame::kLabelComment);
        EXPECT_EQ(back->GetLabel().Str(), u"intro");
    }
    // The block has ended, so the test's own references to the panel and its sections are released
    // before the window closes.
    h.Close();
}
