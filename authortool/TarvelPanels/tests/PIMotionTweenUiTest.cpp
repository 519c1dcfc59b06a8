// The motion tween sections of the Properties panel in the real main window,
// offscreen: a click on the last keyframe of the example's ball in the
// Timeline and Insert > Motion Tween make a span, selected in the Timeline,
// for which the panel shows the header, ease, rotation, path and options
// sections; a typed ease is one step that Edit > Undo takes back.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "AppFramework/SketchDocPages.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "Preferences/KSPreferences.h"
#include "TarvelPanels/PIMotionTweenSections.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "TarvelPanels/tests/PIPanelTestWindow.h"
#include "TarvelPanels/TimelinePanel/TimelinePanel.h"
#include "Timeline/TrackControl.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "nubraui/ui/Input.h"
#include "shell/App.h"
#include "AppDocuments/KsDocument.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"
#include "ui/pellow/PanelManager.h"
#include "shell/tests/ShellTestSupport.h"

namespace fs = std::filesystem;

namespace {

using nubraui::ui::KeyboardEvent;
using nubraui::ui::MouseEvent;

// Types as a user would: opens the field for typing, sends one press per character, then Return.
// Each char is widened to one char16_t on its own, so the text must be plain ASCII such as "50"; a
// multi-byte UTF-8 character would arrive as several wrong ones.
void MotionUiType(tarvel::UI_HotTextNumber_Kesto& field, const std::string& text)
{
    field.StartTyping(u"");
    for (char c : text)
        field.UI_DoKeyboardEvent(nullptr, KeyboardEvent(KeyboardEvent::kPress, static_cast<char16_t>(c), 0, true));
    field.UI_DoKeyboardEvent(nullptr, KeyboardEvent(KeyboardEvent::kPress, u'\r', nubraui::ui::kKeyReturn, false));
}

// Walks the children of the current page's content in order and returns the first that is a layer,
// skipping other kinds. A null document, page or content gives null, so callers need just one
// check on the result.
CPicLayer* MotionUiFirstLayer(CSketchDoc* doc)
{
    CDocumentPage* page = doc ? PagesOf(*doc).GetCurrentPage() : nullptr;
    CPicPage* content = page ? page->GetContent() : nullptr;
    for (CPicObj* child = content ? content->GetFirstChild() : nullptr; child; child = child->GetNext())
        if (CPicLayer* layer = child->GetCPicLayerPtr())
            return layer;
    return nullptr;
}

// The layer whose frame `index` starts a motion tween span, if any.
CPicLayer* MotionUiSpanLayer(CSketchDoc* doc, int index)
{
    CDocumentPage* page = doc ? PagesOf(*doc).GetCurrentPage() : nullptr;
    CPicPage* content = page ? page->GetContent() : nullptr;
    // Layers without a frame at `index`, and layers whose frame there is no motion object, are
    // passed over. The index counts from zero: 20 means the frame shown as 21.
    for (CPicObj* child = content ? content->GetFirstChild() : nullptr; child; child = child->GetNext())
        if (CPicLayer* layer = child->GetCPicLayerPtr())
            if (CPicFrame* frame = layer->FindFrame(index); frame && frame->IsMotionObject(true))
                return layer;
    return nullptr;
}

} // namespace

TEST(PIMotionTweenUi, AMotionTweenSpanSelectedInTheTimelineShowsTheFiveMotionSections)
{
    ::setenv("KESTO_RESOURCES_DIR", kestopro::ResourceManager::FindResourceFolder().c_str(), 1);
    tarvel::PropertyInspector::ClearAddedClasses();
    // Written before the window and its panel exist, so values kept from an earlier run don't
    // decide what the sections start with. The header section has no key in this list.
    for (const char16_t* key : {u"InspectorSectionpiMotionTweenEase", u"InspectorSectionpiMotionTweenRotation",
                                u"InspectorSectionpiMotionTweenPath", u"InspectorSectionpiMotionTweenOptions"})
        kestoprocore::KSPreferences::WriteProfileInt(u"PropertyInspector", key, 1);
    // The case's own folder, so runs side by side keep apart.
    const fs::path scratch = kestotest::ScratchFolder("motion_ui_scratch");
    // The test edits the document it opens, so it works on a copy and leaves the example folder as
    // it was.
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Tween", scratch / "Tween", fs::copy_options::recursive);
    const fs::path copy = scratch / "Tween" / "Tween.xks";

    kestotest::MainWindowHarness h("kesto_TarvelPanels_motion_ui_tests");
    tarvel::RegisterPropertiesPanel();
    tarvel::InstallTrackControlServices();
    tarvel::RegisterTimelinePanel();
    {
        // The inner scope holds the shared pointers to the panel and its sections; they are
        // released at its closing brace, before the window is closed.
        h.Show(QSize(1400, 1000));
        // Five rounds of event handling with four sleeps of 15 ms between them, so at least 60 ms
        // pass and short timers get a chance to fire. The sleep blocks this thread; its events are
        // handled in h.Settle().
        auto settle = [&] {
            for (int i = 0; i < 4; ++i) {
                h.Settle();
                QThread::msleep(15);
            }
            h.Settle();
        };
        // Matches by prefix because an item's text can go on after the name: the Undo item below
        // also carries the name of the step it would take back.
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
        // static_cast checks nothing at run time; it relies on the .xks file opened above being a
        // KsDocument.
        CSketchDoc* doc = static_cast<kestopro::KsDocument*>(document)->GetSketchDoc();
        CPicLayer* layer = MotionUiFirstLayer(doc);
        ASSERT_TRUE(layer);
        tarvel::TarvelTrackControl* track = tarvel::FindTimelineTrackControl();
        ASSERT_TRUE(track);
        // Clicks the middle of one cell: x comes from the frame's column, y from the layer's row.
        // With a column at x 200, 10 wide, and a row at y 40, 20 high, the click lands at (205,
        // 50). `layer` is captured by reference, so the row is that of the layer it points to at
        // the time of the call.
        const auto clickFrame = [&](int index) {
            tarvel::TRect frames, row;
            track->F4_CalcFrameRectByRange(&frames, index, index);
            track->CalcLayerRect(layer, &row);
            const nubraui::ui::PointF at{static_cast<float>(frames.x + frames.width / 2),
                                         static_cast<float>(row.y + row.height / 2)};
            // The press goes straight to the control, so the focus change is announced by hand
            // first.
            track->GetFocusBroadcaster().BroadcastMessage(TimelineFocusChangedMessage{true});
            track->UI_DoMouseEvent(track, MouseEvent(MouseEvent::kPress, 1, 1, at, 0));
            // A press that began a drag hands the release to its capture.
            const MouseEvent release(MouseEvent::kRelease, 1, 1, at, 0);
            // When the dispatch reports the release as not handled, the control gets it directly,
            // so the press doesn't stay without its release.
            if (!nubraui::ui::UI_NodeManager::Get(true)->DispatchMouseEvent(release))
                track->UI_DoMouseEvent(track, release);
            settle();
        };

        // The ball's last keyframe becomes a motion tween span.
        clickFrame(20);
        // The ball on the stage at frame 21 is the tween's target.
        CSketchView* stage = h.app.GetActiveSketchView();
        ASSERT_TRUE(stage);
        stage->ShowFrame(20, false, true);
        CPicFrame* last = layer->FindFrame(20);
        ASSERT_TRUE(last && last->GetFirstChild());
        // Twelve frames long, so the span has room to turn.
        last->SetDuration(12);
        last->GetFirstChild()->Select(true, false);
        // Lets the menus catch up with the new selection before the item's enabled state is read.
        settle();
        QAction* motionTween = menuItem(QStringLiteral("Insert"), QStringLiteral("Motion Tween"));
        ASSERT_TRUE(motionTween);
        ASSERT_TRUE(motionTween->isEnabled());
        motionTween->trigger();
        settle();
        // A layer holding a classic tween cannot take a motion tween: the
        // ball moves onto a new layer of its own.
        layer = MotionUiSpanLayer(doc, 20);
        // A missing span layer ends up as a null span, so the one assertion below covers both
        // cases.
        CPicFrame* span = layer ? layer->FindFrame(20) : nullptr;
        ASSERT_TRUE(span);
        ASSERT_TRUE(span->IsMotionObject(true));
        ASSERT_GT(span->GetDuration(), 5);

        // The new span is selected in the Timeline as it is made.
        {
            // The entry must name the new layer, not the one clicked before, and run for 12 frames
            // from index 20, that is 20 to 31.
            CFrameSelection item;
            ASSERT_TRUE(stage->GetFrameSelectionList()->GetItem(0, &item));
            EXPECT_EQ(item.layer, layer);
            EXPECT_EQ(item.firstFrame, 20);
            EXPECT_EQ(item.frameCount, 12);
        }
        panel->DirtySelection(true);
        tarvel::PropertyInspector* inspector = panel->GetInspector();
        ASSERT_NE(inspector, nullptr);
        // The panel may take up the selection late, so this polls and stops as soon as the type
        // matches. Each round waits at least 80 ms (20 here, 60 in settle), so a type that never
        // comes is given up after 4 seconds or more, and the assertion below reports it.
        for (int i = 0; i < 50 && inspector->GetSelectionType() != tarvel::kSelectionTypeMotionTween; ++i) {
            QThread::msleep(20);
            settle();
        }
        ASSERT_EQ(inspector->GetSelectionType(), tarvel::kSelectionTypeMotionTween);
        // The cast gives null for a section of another class as well as for none, so the joint
        // check below proves each section's type too.
        auto header = std::dynamic_pointer_cast<tarvel::PIMotionTweenHeaderSection>(
            inspector->AcquireInspectorSection(tarvel::PIMotionTweenHeaderSection::kSectionType));
        auto ease = std::dynamic_pointer_cast<tarvel::PIMotionTweenEaseSection>(
            inspector->AcquireInspectorSection(tarvel::PIMotionTweenEaseSection::kSectionType));
        auto rotation = std::dynamic_pointer_cast<tarvel::PIMotionTweenRotationSection>(
            inspector->AcquireInspectorSection(tarvel::PIMotionTweenRotationSection::kSectionType));
        auto path = std::dynamic_pointer_cast<tarvel::PIMotionTweenPathSection>(
            inspector->AcquireInspectorSection(tarvel::PIMotionTweenPathSection::kSectionType));
        auto options = std::dynamic_pointer_cast<tarvel::PIMotionTweenOptionsSection>(
            inspector->AcquireInspectorSection(tarvel::PIMotionTweenOptionsSection::kSectionType));
        ASSERT_TRUE(header && ease && rotation && path && options);
        // The casts to the base class give the braced list one element type, without which the
        // loop wouldn't compile.
        for (tarvel::PISection* section :
             {static_cast<tarvel::PISection*>(header.get()), static_cast<tarvel::PISection*>(ease.get()),
              static_cast<tarvel::PISection*>(rotation.get()), static_cast<tarvel::PISection*>(path.get()),
              static_cast<tarvel::PISection*>(options.get())})
            EXPECT_TRUE(section->IsInserted()) << section->GetSectionType();
        EXPECT_TRUE(rotation->turns->IsEnabled()) << "a span of many frames can rotate";

        QWidget* view = h.panels->GetPresenter().ViewOf(panel->GetHostWidget());
        ASSERT_TRUE(view);
        // If the panel is docked, this hides the other docks in its area, so the clicks in the
        // Timeline have to come before it.
        pitest::GiveDockRoom(h, view);
        settle();
        view->repaint();
        settle();
        const QImage grab = view->grab().toImage();
        EXPECT_FALSE(grab.isNull());
        // The picture is kept for viewing; no assertion compares its content.
        grab.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "motion_properties.png").string()));

        // The panel's flyout offers "Always Show Motion Paths"; choosing it
        // flips the preference.
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Always Show Motion Paths", 0);
        pellowhost::FlyoutMenu flyout;
        panel->PopulateFlyoutMenu(flyout);
        // Must stop the test on failure, since items[0] is read next.
        ASSERT_EQ(flyout.items.size(), 1u);
        EXPECT_EQ(flyout.items[0].text, u"Always Show Motion Paths");
        EXPECT_FALSE(flyout.items[0].checked);
        panel->DoFlyoutMenuCommand(tarvel::PIPanel::kAlwaysShowMotionPathsCommand);
        settle();
        EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"Always Show Motion Paths", 0), 1);
        // The second command turns 1 back to 0, which shows that it toggles and leaves the
        // preference as it was set above.
        panel->DoFlyoutMenuCommand(tarvel::PIPanel::kAlwaysShowMotionPathsCommand);
        EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"Always Show Motion Paths", 0), 0);

        // Ease 50: "out", one step that Undo takes back.
        MotionUiType(*ease->ease, "50");
        settle();
        int strength = 0;
        EXPECT_TRUE(span->GetSimpleEaseValue(strength));
        EXPECT_EQ(strength, 50);
        EXPECT_EQ(ease->direction->GetText(), u"out");
        // Looked up after the edit, so that the text checked below names this step.
        QAction* undo = menuItem(QStringLiteral("Edit"), QStringLiteral("Undo"));
        ASSERT_TRUE(undo);
        ASSERT_TRUE(undo->isEnabled());
        EXPECT_NE(undo->text().indexOf(QStringLiteral("Set Motion Tween Attributes")), -1)
            << undo->text().toStdString();
        undo->trigger();
        settle();
        // Cleared so that the 50 read earlier can't linger. The return value isn't checked here:
        // an undone span may have no simple ease to report, and 0 then stands for that as well.
        strength = 0;
        span->GetSimpleEaseValue(strength);
        EXPECT_EQ(strength, 0);
        EXPECT_EQ(ease->ease->GetNumber(), 0) << "the field follows the undone ease";
    }
    h.Close();
}
