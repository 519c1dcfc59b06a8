// The generic prompt on screen (offscreen), modal over the application's
// real main window: it shows the prompt over several lines, the default
// text selected, OK and Cancel; typing and Return answer the text.
#include "Dialogs/GenericPromptIlskDialog.h"
#include "Dialogs/TarvelIlskForms.h"
#include "Dialogs/TarvelWizardDialog.h"
#include "Dialogs/TarvelMultiViewDialog.h"

#include "DialogScreenSupport.h"

#include "nubraui/QtFront.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/controls/QtControls.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QCheckBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

// Runs dialogs modally and operates them from inside. Each test first hands WhenModal a callback,
// then makes the call that blocks; the callback inspects the open dialog, sends it keys or clicks
// that close it, and the blocked call returns with an answer to check. What the callback saw
// travels back through captured locals. The first tests use the text prompt and a window built by
// hand; the later ones install test resources and launch expandable, wizard and multi-page dialogs
// through small subclasses. The suites run once unscaled and once at scale factor 2.
const char16_t kLongPrompt[] =
    u"Enter the name that the new layer of the timeline should carry from now on, as it will appear in the "
    u"layer list and in every script that refers to it by name:";

using dialogscreen::WhenModal;

class GenericPromptScreenTest : public testing::TestWithParam<const char*>, protected dialogscreen::MainWindowApp {
protected:
    void SetUp() override
    {
        // Qt reads this variable while the application starts up, so it is settled before Start().
        // The empty parameter removes it, so a value left by an earlier scale 2 run or by the
        // environment cannot leak in.
        if (*GetParam())
            setenv("QT_SCALE_FACTOR", GetParam(), 1);
        else
            unsetenv("QT_SCALE_FACTOR");
        Start();
    }
    void TearDown() override { Stop(); }
};

TEST_P(GenericPromptScreenTest, ShowsThePromptAndAnswersTheTypedText)
{
    // Stays false if the callback never runs or leaves early: a failed ASSERT returns from the
    // lambda, not from the test.
    bool checked = false;
    WhenModal([&](QDialog& dialog) {
        EXPECT_TRUE(dialog.isModal());
        EXPECT_EQ(dialog.parentWidget(), front->GetMainWindow());
        auto* prompt = dialog.findChild<QLabel*>();
        auto* field = dialog.findChild<QLineEdit*>();
        ASSERT_TRUE(prompt && field);
        EXPECT_TRUE(prompt->wordWrap());
        // Three times the font's line height proves that the long prompt really wrapped instead of
        // being cut to one line.
        EXPECT_GE(prompt->height(), 3 * prompt->fontMetrics().height()) << "several lines";
        EXPECT_EQ(field->text(), QStringLiteral("Layer 1"));
        // The whole default must be selected for the typed "Ball" to replace it; with no selection
        // the keys would add to "Layer 1".
        EXPECT_EQ(field->selectedText(), QStringLiteral("Layer 1"));
        // The focus arrives with the window's activation, later on a busy machine.
        for (int i = 0; i < 200 && !field->hasFocus(); ++i)
            QTest::qWait(10);
        // The wait above gives up after 200 rounds of 10 ms, about two seconds, so a missing focus
        // fails here instead of hanging the run.
        EXPECT_TRUE(field->hasFocus());
        QStringList buttons;
        for (auto* button : dialog.findChildren<QPushButton*>())
            buttons << button->text();
        // Comparing lists checks order and count too, so a third push button would fail.
        EXPECT_EQ(buttons, (QStringList{"OK", "Cancel"}));
        const QImage grab = dialog.grab().toImage();
        EXPECT_FALSE(grab.isNull());
        // The variable is a path prefix, and an empty value counts as unset. With the prefix "p"
        // the scale 2 run writes "p-2.png" and the unscaled run "p-.png".
        if (const char* shot = std::getenv("KESTO_PROMPT_SHOT"); shot && *shot)
            grab.save(QString::fromUtf8(shot) + "-" + QString::fromUtf8(GetParam()) + ".png");
        QTest::keyClicks(field, QStringLiteral("Ball"));
        QTest::keyClick(field, Qt::Key_Return);
        checked = true;
    });
    // Blocks until the Return key in the callback has closed the dialog, which is why the callback
    // is registered first.
    EXPECT_EQ(tarvel::dialogs::DoGenericPromptIlskDialog(CString(kLongPrompt), CString(u"Layer 1")), CString(u"Ball"));
    EXPECT_TRUE(checked);
}

// Cancel, OK on an emptied field and Escape give the same empty string, so a caller cannot tell
// them apart from the answer.
TEST_P(GenericPromptScreenTest, CancelOrOkOnAnEmptyFieldAnswersNothing)
{
    WhenModal([](QDialog& dialog) {
        for (auto* button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Cancel"))
                QTest::mouseClick(button, Qt::LeftButton);
        }
    });
    EXPECT_EQ(tarvel::dialogs::DoGenericPromptIlskDialog(CString(kLongPrompt), CString(u"Layer 1")), CString());
    WhenModal([](QDialog& dialog) {
        auto* field = dialog.findChild<QLineEdit*>();
        // One Backspace empties the field because the default text starts out selected; otherwise
        // it would leave "Layer ".
        QTest::keyClick(field, Qt::Key_Backspace);
        EXPECT_EQ(field->text(), QString());
        QTest::keyClick(field, Qt::Key_Return);
    });
    EXPECT_EQ(tarvel::dialogs::DoGenericPromptIlskDialog(CString(kLongPrompt), CString(u"Layer 1")), CString());
    WhenModal([](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(tarvel::dialogs::DoGenericPromptIlskDialog(CString(kLongPrompt), CString(u"Layer 1")), CString());
}

// Return in a one-line field commits it; it presses the default button
// only in a window that lets it (Document Settings and Advanced Smooth
// keep Return to their fields).
TEST_P(GenericPromptScreenTest, ReturnInAFieldPressesOkOnlyWhereTheWindowLetsIt)
{
    using namespace nubraui::controls;
    // Expected by pass: with false, one commit, no OK press, window still open and result 0; with
    // true, one commit, one OK press, window closed and result 1.
    for (const bool closes : {false, true}) {
        SCOPED_TRACE(closes ? "Return closes" : "Return commits only");
        auto window = std::make_shared<UI_Dialog>();
        auto content = std::make_shared<UI_View>();
        content->SetFrame({0, 0, 240, 80});
        auto field = std::make_shared<UI_TextEdit>();
        field->SetFrame({10, 10, 120, 22});
        auto ok = std::make_shared<UI_TextButton>(u"OK");
        ok->SetFrame({150, 40, 80, 26});
        ok->SetDefaultButton(true);
        content->AppendChild(field);
        content->AppendChild(ok);
        window->SetContent(content);
        window->SetStructureRect({0, 0, 240, 80});
        // The one setting that differs between the passes; window, field and button are built anew
        // each time.
        window->SetTextEditReturnClosesDialog(closes);
        int commits = 0;
        int oks = 0;
        field->NotifyWhenChanged([&](UI_ControlChangedMessage* message) {
            // Counts just the commits that Return caused, so a commit for another reason cannot
            // make up the expected one.
            if (message->kind == kChangeCommitted && field->GetCommitReason() == UI_TextEdit::kCommitReturn)
                ++commits;
        });
        ok->NotifyWhenChanged([&](UI_ControlChangedMessage*) {
            ++oks;
            // The button's handler has to close the window itself; this is where the result 1
            // comes from.
            window->DefaultCloseOk();
        });
        bool stillOpen = false;
        WhenModal([&](QDialog& dialog) {
            auto* edit = dialog.findChild<QLineEdit*>();
            ASSERT_TRUE(edit);
            edit->setFocus();
            QTest::keyClicks(edit, QStringLiteral("12"));
            QTest::keyClick(edit, Qt::Key_Return);
            // Lets whatever the Return key queued run before the window's state is read.
            QApplication::processEvents();
            stillOpen = dialog.isVisible() && !window->IsClosed();
            // In the pass where Return merely commits, nothing else would end RunModal, so the
            // callback cancels the window.
            if (stillOpen)
                window->DefaultCloseCancel();
        });
        const int result = window->RunModal();
        EXPECT_EQ(commits, 1);
        // The committed text stays in the field in both passes, even when the window was
        // cancelled.
        EXPECT_EQ(field->GetText(), u"12");
        EXPECT_EQ(oks, closes ? 1 : 0);
        EXPECT_EQ(stillOpen, !closes);
        EXPECT_EQ(result, closes ? 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, GenericPromptScreenTest, testing::Values("", "2"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // GoogleTest accepts only non-empty names of letters, digits and
                             // underscores, so the empty parameter could not serve as a name
                             // itself.
                             return std::string(*info.param ? "Scale2" : "Scale1");
                         });

// A dialog of the test resources on screen: the disclosure triangle opens
// its options and the window grows with them.
class ExpandOnScreen : public tarvel::dialogs::ExpandableOptionDialog {
public:
    using ExpandableOptionDialog::ExpandableOptionDialog;
    bool IsExpandable() override { return true; }
};

using LayoutDialogScreenTest = GenericPromptScreenTest;

TEST_P(LayoutDialogScreenTest, TheDisclosureTriangleGrowsTheWindow)
{
    // Replaced before Launch, so that the layout named there is found among the test resources.
    app->SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_DIALOG_TEST_RESOURCES));
    tarvel::model::ExpandableModel model(false);
    ExpandOnScreen dialog(&model);
    int closed = 0, open = 0;
    WhenModal([&](QDialog& window) {
        auto* triangle = window.findChild<QToolButton*>();
        auto* option = window.findChild<QCheckBox*>();
        ASSERT_TRUE(triangle && option);
        // isVisibleTo asks whether the option would show along with the window, so the answer does
        // not depend on the window's own state on screen.
        EXPECT_FALSE(option->isVisibleTo(&window));
        // Taken before the click and again after it; the two heights are compared once Launch has
        // returned.
        closed = window.height();
        if (const char* shot = std::getenv("KESTO_PROMPT_SHOT"); shot && *shot)
            window.grab().save(QString::fromUtf8(shot) + "-expand-closed.png");
        QTest::mouseClick(triangle, Qt::LeftButton);
        EXPECT_TRUE(model.m_expanded);
        EXPECT_TRUE(option->isVisibleTo(&window));
        open = window.height();
        if (const char* shot = std::getenv("KESTO_PROMPT_SHOT"); shot && *shot)
            window.grab().save(QString::fromUtf8(shot) + "-expand-open.png");
        // Closes the dialog so that Launch returns; Escape gives the response 0.
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    dialog.Launch(u"Expand", u"Expand", nullptr);
    EXPECT_EQ(dialog.GetResponse(), 0);
    EXPECT_GT(closed, 0);
    // The window must gain more than 60 logical pixels: a closed height of 100 needs an open
    // height of at least 161.
    EXPECT_GT(open, closed + 60);
}

// Two wizard pages on screen: the title band is drawn, Next shows the
// second page, Finish closes.
class TwoSteps : public tarvel::dialogs::TarvelWizardDialog {
public:
    using TarvelWizardDialog::TarvelWizardDialog;
    struct Step : tarvel::dialogs::TarvelWizardPage {
        using TarvelWizardPage::TarvelWizardPage;
        TarvelWizardPage* GetNextPage() override { return next; }
        bool IsFirstPage() override { return first; }
        // A page is last exactly when it has no successor, so the links alone decide where the
        // wizard ends.
        bool IsLastPage() override { return !next; }
        TarvelWizardPage* next = nullptr;
        bool first = false;
    };
    void RegisterWizardPages() override
    {
        auto* a = new Step(this, "$$$/Test/A=First step", "page_a", new tarvel::model::TarvelWizardPageModel(m_model));
        auto* b = new Step(this, "$$$/Test/B=Second step", "page_b", new tarvel::model::TarvelWizardPageModel(m_model));
        a->first = true;
        // Without this link the first page would report itself as the last one too. The second
        // keeps its null next and so ends the chain.
        a->next = b;
        AddPage(a);
        AddPage(b);
    }
};

// Counts finishes apart from the dialog's response, so the test can tell that finishing happened
// exactly once.
struct FinishCounter : tarvel::model::TarvelWizardDialogModel {
    FinishCounter() : TarvelWizardDialogModel(nullptr) {}
    void OnFinish() override { ++finished; }
    int finished = 0;
};

// Searches nested children as well and needs the exact caption; returns the first match, or null
// if there is none.
QPushButton* ButtonNamed(QDialog& window, const QString& text)
{
    for (auto* button : window.findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

TEST_P(LayoutDialogScreenTest, AWizardDrawsItsTitleAndStepsToFinish)
{
    app->SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_DIALOG_TEST_RESOURCES));
    FinishCounter model;
    TwoSteps wizard(&model);
    WhenModal([&](QDialog& window) {
        // Labels of hidden pages are still children of the window, so they are filtered out; what
        // remains tells which page is showing.
        auto visibleLabels = [&] {
            QStringList texts;
            for (auto* label : window.findChildren<QLabel*>()) {
                if (label->isVisibleTo(&window))
                    texts << label->text();
            }
            return texts;
        };
        // The title is absent from this list because it is not a label, hence the look at its
        // pixels below.
        EXPECT_EQ(visibleLabels(), QStringList{"First page"});
        const QImage first = window.grab().toImage();
        // The grabbed image is in device pixels while the positions here are logical: at scale 2
        // the point (14, 14) is read at (28, 28).
        const qreal scale = first.devicePixelRatio();
        // The band starts at the dialog's margin; the title's ink is darker.
        EXPECT_EQ(first.pixelColor(QPoint(14, 14) * scale), QColor(188, 206, 236));
        bool ink = false;
        // Scans the title area until one pixel has a blue value under 200; the band's own blue is
        // 236, so the background cannot pass for ink.
        for (int x = 20; x < 120 && !ink; ++x) {
            for (int y = 14; y < 50 && !ink; ++y)
                ink = first.pixelColor(QPoint(x, y) * scale).blue() < 200;
        }
        EXPECT_TRUE(ink) << "the title is drawn";
        if (const char* shot = std::getenv("KESTO_PROMPT_SHOT"); shot && *shot)
            first.save(QString::fromUtf8(shot) + "-wizard.png");
        QPushButton* back = ButtonNamed(window, "< Back");
        ASSERT_TRUE(back);
        EXPECT_FALSE(back->isEnabled());
        QTest::mouseClick(ButtonNamed(window, "Next >"), Qt::LeftButton);
        EXPECT_EQ(visibleLabels(), QStringList{"Second page"});
        // The same button object is checked again, now that there is a page to go back to.
        EXPECT_TRUE(back->isEnabled());
        QPushButton* finish = ButtonNamed(window, "Finish");
        ASSERT_TRUE(finish);
        // A widget has the focus only in the active window; under a busy
        // machine the dialog may be shown before it is activated.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_TRUE(finish->hasFocus());
        // Space presses the focused button, so the wizard is finished from the keyboard rather
        // than by a click.
        QTest::keyClick(finish, Qt::Key_Space);
    });
    wizard.Launch(u"Wizard", u"Wizard", nullptr);
    EXPECT_EQ(model.finished, 1);
    // Finishing answers 1, where Escape in the other dialogs answers 0.
    EXPECT_EQ(wizard.GetResponse(), 1);
}

// Two pages on screen: a click on the page list shows the other page.
struct TwoPagesModel : tarvel::model::TarvelMultiViewModel {
    struct Header : tarvel::model::SubViewModel {
        using SubViewModel::SubViewModel;
        bool IsHeader() override { return true; }
    };
    // The header entry gets a label but no layout name or page ID of its own; the two pages carry
    // the IDs 1 and 2.
    TwoPagesModel() : TarvelMultiViewModel(nullptr)
    {
        general.m_label = CString(u"General");
        small.m_label = CString(u"Small");
        small.m_layoutName = CString(u"PageSmall");
        small.m_pageID = 1;
        large.m_label = CString(u"Large");
        large.m_layoutName = CString(u"PageLarge");
        large.m_pageID = 2;
    }
    void PopulatePageList() override
    {
        // Only the header is handed over, and the pages hang below it as children. These are
        // addresses of this object's own members, so the model must stay in place while the tree
        // is in use.
        headerModel.m_children = {&smallModel, &largeModel};
        AddPages({&headerModel}, nullptr);
    }
    // Accepts every selection, so the click on the list is never refused.
    bool ValidateSelection(tarvel::controls::ItemTreeNode*) override { return true; }
    tarvel::model::SubViewInfo general, small, large;
    // Declared after the infos because members are constructed in that order, and each model takes
    // the address of its info.
    tarvel::model::SubViewModel smallModel{&small}, largeModel{&large};
    Header headerModel{&general};
};

class TwoPages : public tarvel::dialogs::TarvelMultiViewDialog {
public:
    using TarvelMultiViewDialog::TarvelMultiViewDialog;
    void InitializeSubViews() override
    {
        // The base class holds the model under a more general type; the cast is valid because the
        // test constructs this dialog with a TwoPagesModel.
        auto* model = static_cast<TwoPagesModel*>(m_model);
        small = std::make_unique<tarvel::dialogs::SubViewPage>(&model->small);
        large = std::make_unique<tarvel::dialogs::SubViewPage>(&model->large);
        InsertSubView(small.get());
        InsertSubView(large.get());
    }
    // Opens the inherited container to the test, which asks it for the active page.
    nubraardwynilsk::UI_IlskMultiSubViewContainer& Container() { return *m_container; }
    // The dialog owns the pages; the container receives bare pointers to them.
    std::unique_ptr<tarvel::dialogs::SubViewPage> small, large;
};

TEST_P(LayoutDialogScreenTest, AClickOnThePageListShowsThatPage)
{
    app->SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_DIALOG_TEST_RESOURCES));
    TwoPagesModel model;
    // ID 1 is the small page, the one whose text field the callback expects to see first.
    model.SetInitialActivePage(1);
    model.PopulatePageList();
    TwoPages dialog(&model);
    WhenModal([&](QDialog& window) {
        auto* field = window.findChild<QLineEdit*>();
        ASSERT_TRUE(field);
        EXPECT_TRUE(field->isVisibleTo(&window)) << "the small page is shown";
        if (const char* shot = std::getenv("KESTO_PROMPT_SHOT"); shot && *shot)
            window.grab().save(QString::fromUtf8(shot) + "-pages.png");
        // The list's rows: General, Small, Large.
        QWidget* list = nullptr;
        for (auto* widget : window.findChildren<QWidget*>()) {
            // The list is recognised by its place and size, converted to window coordinates, since
            // nothing else here tells it from the other widgets.
            if (QRect(widget->mapTo(&window, QPoint()), widget->size()) == QRect(12, 12, 120, 200))
                list = widget;
        }
        ASSERT_TRUE(list);
        // The point is relative to the list itself; 50 down lands on the third row, Large.
        QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(30, 50));
        EXPECT_EQ(dialog.Container().GetActiveSubView(), "PageLarge");
        // The field belongs to the small page, so its disappearance shows that the old page was
        // hidden, not just covered by the new one.
        EXPECT_FALSE(field->isVisibleTo(&window));
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    dialog.Launch(u"MultiView", u"", nullptr);
    EXPECT_EQ(dialog.GetResponse(), 0);
}

// The alias names the same fixture, but GoogleTest registers suites by name, so this one needs its
// own parameters. Without a name function its runs are numbered 0 and 1.
INSTANTIATE_TEST_SUITE_P(Scales, LayoutDialogScreenTest, testing::Values("", "2"));

} // namespace
