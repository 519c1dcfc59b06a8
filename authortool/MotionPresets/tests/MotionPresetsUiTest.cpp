// The Motion Presets panel in the real main window, offscreen: Window >
// Motion Presets shows it with the rows of two presets folders of the test
// and its controls as widgets; it is greyed until a drawing is open, and
// then every item of the context menu of a custom preset may run; a search
// shows the flat list in the tree's place, and emptying it brings
// the tree back. Nothing here depends on the window's size or the fonts.
#include <QAction>
#include <functional>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "MotionPresets/MotionPresetsPanel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "AppFramework/SketchDoc.h"
#include "History/Undo.h"
#include "SketchView/SketchView.h"
#include "Utility/MasterHandlers.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/controls/ListControls.h"
#include "nubraui/controls/QtControls.h"
#include "nubraui/ui/QtSubView.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "Dialogs/tests/DialogScreenSupport.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"
#include "Timeline/TimelinePanel.h"
#include "Timeline/TrackControl.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/front/PanelHostFront.h"

namespace {

namespace fs = std::filesystem;
using tarvel::MotionPresetsPanel;

// Two presets folders of the test with the given files (motion XML each)
// and the real main window with the panel registered; all of it undone at
// the end.
class PresetsWindowFolders {
public:
    explicit PresetsWindowFolders(std::initializer_list<const char*> files)
    {
        std::string pattern = (fs::temp_directory_path() / "presets-ui-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            folder = pattern;
        for (const char* sub : {"shipped", "user"})
            fs::create_directories(folder / sub);
        for (const char* file : files) {
            fs::create_directories((folder / file).parent_path());
            std::ofstream(folder / file) << "<AnimationCore/>";
        }
        MotionPresetsPanel::SetPlaces(
            {CString::FromUtf8((folder / "shipped").string()), CString::FromUtf8((folder / "user").string()), {}, {}});
        // The panels' controls show as widgets, as in the application.
        nubraui::controls::InstallQtControlHosts();
    }
    ~PresetsWindowFolders()
    {
        MotionPresetsPanel::SetPlaces({});
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
};

class PresetsWindow : public PresetsWindowFolders {
public:
    explicit PresetsWindow(std::initializer_list<const char*> files) : PresetsWindowFolders(files)
    {
        tarvel::RegisterMotionPresetsPanel();
        tarvel::InstallTrackControlServices();
        tarvel::RegisterTimelinePanel();
    }
    ~PresetsWindow()
    {
        h.Close();
        nubraui::controls::UI_ControlHost::SetPresenter({});
        nubraui::ui::QtScrollView::SetContentShownHook({});
        tarvel::UnregisterMotionPresetsPanel();
    }
    // Window > Motion Presets.
    MotionPresetsPanel* OpenPanel()
    {
        h.Show();
        QAction* item = h.FindMenuItem(QStringLiteral("Window"),
                                       [](QAction* a) { return a->text() == QStringLiteral("Motion Presets"); });
        if (!item || !item->isEnabled())
            return nullptr;
        item->trigger();
        h.Settle();
        return MotionPresetsPanel::GetInstance();
    }
    kestotest::MainWindowHarness h{"kesto_MotionPresets_ui_tests"};
};

TEST(MotionPresetsUi, WindowMotionPresetsShowsThePresetsFoldersAndItsSearch)
{
    PresetsWindow w({"shipped/Bounce.xml", "shipped/Moves/Slide.xml", "user/Mine.xml"});
    kestotest::MainWindowHarness& h = w.h;
    {
        MotionPresetsPanel* panel = w.OpenPanel();
        ASSERT_TRUE(panel);
        EXPECT_TRUE(panel->IsPanelVisible());
        EXPECT_EQ(panel->GetName(), u"Motion Presets");
        ASSERT_TRUE(panel->GetMainTree());
        EXPECT_TRUE(nubraui::controls::UI_ControlHost::IsShownAsWidget(panel->GetMainTree()));
        EXPECT_TRUE(nubraui::controls::UI_ControlHost::IsShownAsWidget(panel->GetSearchField()));
        EXPECT_TRUE(nubraui::controls::UI_ControlHost::IsShownAsWidget(panel->GetApplyButton()));
        EXPECT_EQ(panel->GetMainTree()->CountAllRows(), 6u);
        EXPECT_EQ(CString(panel->GetInfoText()->GetText()), CString(u"6 items"));
        EXPECT_FALSE(panel->IsPanelActive()) << "no drawing open";

        kestopro::BaseDocument* document = h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks");
        ASSERT_TRUE(document);
        EXPECT_TRUE(panel->IsPanelActive());

        panel->GetMainTree()->SelectRow(panel->GetMainTree()->FindRowByPath(CString(u"Custom Presets/Mine")), true,
                                        true);
        h.Settle();
        EXPECT_TRUE(panel->GetApplyButton()->IsEnabled());
        EXPECT_TRUE(panel->GetRemoveButton()->IsEnabled());
        const auto context = panel->BuildContextMenu();
        for (int i = 0; i < context->GetItemCount(); ++i)
            if (context->GetItemCommand(i)) {
                EXPECT_TRUE(context->GetItem(i).enabled) << CString(context->GetItemText(i)).ToUtf8();
            }

        panel->GetController()->TypeSearchText(u"o");
        h.Settle();
        EXPECT_EQ(panel->GetTreeInUse(), panel->GetFilteredTree());
        EXPECT_TRUE(nubraui::controls::UI_ControlHost::IsShownAsWidget(panel->GetFilteredTree()));
        EXPECT_EQ(CString(panel->GetInfoText()->GetText()), CString(u"3 items found"));
        EXPECT_FALSE(panel->GetSaveButton()->IsEnabled());
        if (const char* out = std::getenv("KESTO_PRESETS_SHOT"))
            h.Window()->grab().toImage().save(QString::fromUtf8(out));
        panel->GetController()->TypeSearchText(u"");
        h.Settle();
        EXPECT_EQ(panel->GetTreeInUse(), panel->GetMainTree());
        EXPECT_EQ(panel->GetMainTree()->GetSingleSelectedItem(), nullptr) << "Mine did not match the search";
    }
}

// The first frame of the layer of that name in the view's scene.
CPicFrame* TweenedFrameOf(CSketchView* view, const char16_t* layerName)
{
    for (CPicObj* o = view->GetDocument()->GetFirstPage()->GetContent()->GetFirstChild(); o; o = o->GetNext())
        if (CPicLayer* layer = o->GetCPicLayerPtr(); layer && layer->GetName() == CString(layerName))
            return layer->FindFrame(0);
    return nullptr;
}

// Answers every question Yes and keeps its text.
struct YesToEveryQuestion : kestoprocore::alerts::AlertHandler {
    YesToEveryQuestion() : previous(kestoprocore::alerts::InstallMasterAlertHandler(this)) {}
    ~YesToEveryQuestion() override { kestoprocore::alerts::InstallMasterAlertHandler(previous); }
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        asked.push_back(CString(text.c_str()).ToUtf8());
        return alertstyle::kAnswerYes;
    }
    kestoprocore::alerts::AlertHandler* previous;
    std::vector<std::string> asked;
};

// Save with a motion tween selected asks the preset's name in its own
// window; the typed name is listed under Custom Presets and written there;
// applied to another tweened clip it replaces that tween as one step, and
// the document saved as a folder and as a binary document keeps it.
TEST(MotionPresetsUi, SaveAsksTheNameInItsWindowAndListsTheNewPreset)
{
    PresetsWindow w({});
    kestotest::MainWindowHarness& h = w.h;
    const fs::path& folder = w.folder;
    {
        MotionPresetsPanel* panel = w.OpenPanel();
        ASSERT_TRUE(panel && panel->GetController());
        ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Motion" / "Motion.xks"));
        // The timeline holds the frames a click on the stage selects.
        QAction* timeline = h.FindMenuItem(QStringLiteral("Window"),
                                           [](QAction* a) { return a->text() == QStringLiteral("Timeline"); });
        ASSERT_TRUE(timeline);
        timeline->trigger();
        h.Settle();
        ASSERT_TRUE(h.ActiveStage());
        CSketchView* view = h.ActiveStage()->GetSketchView();
        ASSERT_TRUE(view && view->GetDocument());
        // The ball of the layer "Ball", tweened from the first frame.
        CPicObj* ball = nullptr;
        if (CPicFrame* frame = TweenedFrameOf(view, u"Ball"))
            for (CPicObj* child = frame->GetFirstChild(); child && !ball; child = child->GetNext())
                if (child->IsPicSymbol())
                    ball = child;
        ASSERT_TRUE(ball);
        // The document keeps three objects selected: the ball alone.
        view->SelectAll(false, false, false, nullptr, true);
        ball->Select(true, false);
        h.Settle();
        ASSERT_TRUE(MotionPresetsPanel::GetPresetPicFrame());

        nubraui::controls::InstallQtDialogPresenter();
        bool shown = false;
        dialogscreen::WhenModal([&](QDialog& dialog) {
            shown = true;
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save Preset As"));
            auto* field = dialog.findChild<QLineEdit*>();
            EXPECT_TRUE(field);
            if (!field) {
                dialog.reject();
                return;
            }
            EXPECT_EQ(field->text(), QString());
            QTest::keyClicks(field, QStringLiteral("Slide"));
            if (const char* out = std::getenv("KESTO_PRESET_NAME_SHOT"))
                dialog.grab().toImage().save(QString::fromUtf8(out));
            for (QPushButton* button : dialog.findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("OK"))
                    button->click();
        });
        panel->GetController()->SaveButtonChanged();
        h.Settle();
        nubraui::controls::UI_Dialog::SetPresenter(nullptr);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(fs::exists(folder / "user" / "Slide.xml"));
        EXPECT_NE(panel->GetMainTree()->FindRowByPath(CString(u"Custom Presets/Slide")), nullptr);
        if (const char* out = std::getenv("KESTO_PRESETS_SAVED_SHOT"))
            h.Window()->grab().toImage().save(QString::fromUtf8(out));
        // The whole screen, the panel's window with it (under a display).
        if (const char* out = std::getenv("KESTO_PRESETS_SCREEN_SHOT"))
            if (QScreen* screen = QGuiApplication::primaryScreen())
                screen->grabWindow(0).save(QString::fromUtf8(out));

        // Applied to the box, whose tween it replaces (asked), as one step
        // that Undo takes back.
        CPicFrame* boxFrame = TweenedFrameOf(view, u"Box");
        ASSERT_TRUE(boxFrame && boxFrame->GetFirstChild());
        const CString before = boxFrame->GetMotionObjectXML();
        // A click on the box (its centre at 100, 150 pixels) selects it.
        h.ClickStage(*h.ActiveStage(), SPOINT{2000, 3000});
        ASSERT_TRUE(view->GetSingleSelectedObject(true));
        EXPECT_EQ(view->GetSingleSelectedObject(true)->GetParent(), boxFrame);
        panel->GetMainTree()->SelectAndRevealRow(panel->GetMainTree()->FindRowByPath(CString(u"Custom Presets/Slide")),
                                                 false);
        h.Settle();
        const auto steps = [&] {
            int n = 0;
            for (CUndoTransaction* t = view->GetDocument()->GetCurrentUndo(); t; t = t->m_older)
                ++n;
            return n;
        };
        const int stepsBefore = steps();
        YesToEveryQuestion questions;
        panel->GetController()->ApplyButtonOrMenu(false);
        h.Settle();
        EXPECT_EQ(questions.asked, (std::vector<std::string>{
                                       "Do you want to replace the current motion object with the new selection?"}));
        EXPECT_EQ(steps(), stepsBefore + 1);
        boxFrame = TweenedFrameOf(view, u"Box");
        ASSERT_TRUE(boxFrame);
        const CString applied = boxFrame->GetMotionObjectXML();
        EXPECT_NE(applied, before);

        view->GetDocument()->Undo();
        h.Settle();
        boxFrame = TweenedFrameOf(view, u"Box");
        ASSERT_TRUE(boxFrame);
        EXPECT_EQ(boxFrame->GetMotionObjectXML(), before);
        view->GetDocument()->Redo();
        h.Settle();
        boxFrame = TweenedFrameOf(view, u"Box");
        ASSERT_TRUE(boxFrame);
        EXPECT_EQ(boxFrame->GetMotionObjectXML(), applied);

        // Saved as a document folder and as a binary document, each opens
        // again with the box's new motion.
        for (const auto& [file, version] : {std::pair{"saved/Motion.xks", 130}, std::pair{"Motion.ksa", 10}}) {
            SCOPED_TRACE(file);
            const fs::path path = folder / file;
            fs::create_directories(path.parent_path());
            ASSERT_TRUE(view->GetDocument()->DoFileSaveAs(CString::FromUtf8(path.string()).GetString(), version, false));
            CSketchDoc reopened(0);
            ASSERT_TRUE(reopened.OnOpenDocument(CString::FromUtf8(path.string()).GetString()));
            CDocumentPage* scene = reopened.GetFirstPage();
            ASSERT_TRUE(scene);
            scene->AddRef();
            CPicFrame* saved = nullptr;
            for (CPicObj* o = scene->GetContent() ? scene->GetContent()->GetFirstChild() : nullptr; o; o = o->GetNext())
                if (CPicLayer* layer = o->GetCPicLayerPtr(); layer && layer->GetName() == CString(u"Box"))
                    saved = layer->FindFrame(0);
            EXPECT_TRUE(saved);
            if (saved)
                EXPECT_EQ(saved->GetMotionObjectXML(), applied);
            scene->Release();
            // For publishing by hand: the folder document is kept there.
            if (const char* keep = std::getenv("KESTO_PRESETS_KEEP_DIR"); keep && version == 130)
                fs::copy(path.parent_path(), fs::path(keep),
                         fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
    }
}

}  // namespace
