// The framework's document dock on screen, offscreen: its tab group is the
// tab widget in the window's centre, a document's tab shows its labels and
// its view (a view that is a widget of its own as it is), and what the user
// does to the tabs (choosing, dragging, closing) reaches the documents.
#include <QApplication>
#include <QMainWindow>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "nubraui/QtFront.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "nubraui/ui/QtSubView.h"
#include "pellow/Pellow.h"

namespace {

// A document's view that is a widget too, as a stage tab is.
class WidgetView : public QWidget, public nubraui::ui::UI_SubView {};

// What a document heard, and what it answers to a close.
struct Heard {
    std::vector<PELLOWFourCC> codes;
    bool activated = false;
    std::int32_t closeAnswer = kPellowNotHandled;
    static std::int32_t Callback(PELLOWFourCC code, void*, void* user, PELLOWDictionaryRef dictionary)
    {
        auto* self = static_cast<Heard*>(user);
        self->codes.push_back(code);
        if (code == PellowFourCC("dctg") && dictionary)
            PELLOWDictionaryGetBool(dictionary, PellowFourCC("iztg"), &self->activated);
        return code == PellowFourCC("ddcl") ? self->closeAnswer : kPellowNotHandled;
    }
};

class DocumentAreaUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "kesto_pellowhost_ui_tests";
        static char* argv[] = {name, nullptr};
        toolkit = std::make_unique<nubraui::Toolkit>(argc, argv);
        window = std::make_unique<QMainWindow>();
        PELLOWInitRecord record;
        ASSERT_EQ(PELLOWInitialize(&record), kPellowOK);
        PELLOWWidgetRef container = nullptr;
        ASSERT_EQ(PELLOWOSXApplicationContainerCreate(nullptr, {0, 0, 1000, 700}, &container), kPellowOK);
        ASSERT_EQ(PELLOWApplicationContainerGetDocumentDock(container, &dock), kPellowOK);
        presenter = std::make_unique<nubraui::pellow::QtPellowPresenter>(window.get());
        stageView = std::make_unique<WidgetView>();
        editorView = std::make_unique<nubraui::ui::UI_SubView>();
        window->resize(1000, 700);
        window->show();
    }
    void TearDown() override
    {
        presenter.reset();
        PELLOWTerminate();
        stageView.reset();
        editorView.reset();
        window.reset();
        toolkit.reset();
    }
    // A group in a new pane of the document dock.
    PELLOWWidgetRef AddGroup()
    {
        PELLOWWidgetRef pane = nullptr, group = nullptr;
        EXPECT_EQ(PELLOWTabPaneCreate(dock, nullptr, kPellowPaneExpanded, &pane), kPellowOK);
        EXPECT_EQ(PELLOWTabGroupCreate(pane, 0, &group), kPellowOK);
        return group;
    }
    // A document of the group showing the view, labelled, heard by `heard`.
    PELLOWWidgetRef AddDocument(PELLOWWidgetRef group, nubraui::ui::UI_SubView* view, const std::u16string& label,
                                Heard& heard)
    {
        PELLOWWidgetRef document = nullptr;
        EXPECT_EQ(PELLOWDocumentCreate(group, 0, &document), kPellowOK);
        PELLOWWidgetInsertView(document, view, 0);
        PELLOWWidgetChangeLabel(document, 0, label);
        PELLOWWidgetChangeLabel(document, 2, label + u" tip");
        PELLOWHostEventTargetRef target = nullptr;
        PELLOWWidgetGetHostEventTarget(document, &target);
        const PELLOWFourCC codes[] = {PellowFourCC("dctg"), PellowFourCC("ddcl"), PellowFourCC("dcmv")};
        PELLOWHostEventInstallHandler(target, &heard, &Heard::Callback, 3, codes);
        return document;
    }
    std::vector<QString> Texts(QTabWidget* tabs)
    {
        std::vector<QString> texts;
        for (int i = 0; i < tabs->count(); ++i)
            texts.push_back(tabs->tabText(i));
        return texts;
    }

    std::unique_ptr<nubraui::Toolkit> toolkit;
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<nubraui::pellow::QtPellowPresenter> presenter;
    // The documents' views: a widget one, as a stage tab is, and another.
    std::unique_ptr<WidgetView> stageView;
    std::unique_ptr<nubraui::ui::UI_SubView> editorView;
    PELLOWWidgetRef dock = nullptr;
};

TEST_F(DocumentAreaUiTest, TheDocumentDocksGroupIsTheTabWidgetInTheWindowsCentre)
{
    QTabWidget* tabs = presenter->GetDocumentTabs();
    ASSERT_TRUE(tabs);
    EXPECT_EQ(window->centralWidget(), presenter->GetDocumentArea());
    EXPECT_EQ(window->findChild<QTabWidget*>(QStringLiteral("documentTabs")), tabs) << "there with no document";
    EXPECT_EQ(tabs->count(), 0);
    EXPECT_TRUE(tabs->tabsClosable());
    EXPECT_TRUE(tabs->isMovable());

    PELLOWWidgetRef group = AddGroup();
    WidgetView& stage = *stageView;
    nubraui::ui::UI_SubView& editor = *editorView;
    Heard first, second;
    PELLOWWidgetRef a = AddDocument(group, &stage, u"Drawing.xks", first);
    PELLOWWidgetRef b = AddDocument(group, &editor, u"Script.as", second);
    PELLOWTabGroupChangeSelectedItem(group, b);
    presenter->Sync();
    EXPECT_EQ(presenter->DocumentTabsOf(group), tabs);
    EXPECT_EQ(Texts(tabs), (std::vector<QString>{QStringLiteral("Drawing.xks"), QStringLiteral("Script.as")}));
    EXPECT_EQ(tabs->tabToolTip(1), QStringLiteral("Script.as tip"));
    EXPECT_EQ(presenter->PageOf(a), &stage) << "a widget shows as it is";
    auto* page = dynamic_cast<nubraui::ui::QtScrollView*>(presenter->PageOf(b));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Content(), &editor);
    EXPECT_EQ(tabs->currentWidget(), page) << "the group's selected document";
    EXPECT_TRUE(first.codes.empty() && second.codes.empty()) << "nothing the user did";

    // A new label shows at once.
    PELLOWWidgetChangeLabel(a, 0, u"Drawing.xks*");
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Drawing.xks*"));

    // The user chooses the first tab: it is selected and activated.
    tabs->setCurrentIndex(0);
    PELLOWWidgetRef selected = nullptr;
    PELLOWTabGroupGetSelectedItem(group, &selected);
    EXPECT_EQ(selected, a);
    EXPECT_EQ(first.codes, std::vector<PELLOWFourCC>{PellowFourCC("dctg")});
    EXPECT_TRUE(first.activated);

    // The user drags it behind the second: the group's order follows.
    tabs->tabBar()->moveTab(0, 1);
    PELLOWWidgetRef at0 = nullptr;
    PELLOWWidgetGetNthChild(group, 0, &at0);
    EXPECT_EQ(at0, b);
    EXPECT_EQ(first.codes.back(), PellowFourCC("dcmv"));
    presenter->Sync();
    EXPECT_EQ(Texts(tabs), (std::vector<QString>{QStringLiteral("Script.as"), QStringLiteral("Drawing.xks*")}));

    // Closing a tab asks its document once the bar's event is over; a
    // refusal keeps it, otherwise it goes and a widget view is handed back.
    first.closeAnswer = kPellowRefused;
    Q_EMIT tabs->tabCloseRequested(1);
    EXPECT_NE(first.codes.back(), PellowFourCC("ddcl"));
    QApplication::processEvents();
    EXPECT_EQ(first.codes.back(), PellowFourCC("ddcl"));
    EXPECT_TRUE(PELLOWIsDocument(a));
    first.closeAnswer = kPellowNotHandled;
    Q_EMIT tabs->tabCloseRequested(1);
    QApplication::processEvents();
    EXPECT_FALSE(PELLOWIsDocument(a));
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_EQ(stage.parentWidget(), nullptr);
    EXPECT_EQ(presenter->PageOf(a), nullptr);
}

TEST_F(DocumentAreaUiTest, AGroupOfAnotherPaneShowsBesideAndThePagesGoWithThePresenter)
{
    PELLOWWidgetRef left = AddGroup(), right = AddGroup();
    WidgetView& stage = *stageView;
    nubraui::ui::UI_SubView& editor = *editorView;
    Heard heard[2];
    AddDocument(left, &stage, u"Left.xks", heard[0]);
    PELLOWWidgetRef script = AddDocument(right, &editor, u"Right.as", heard[1]);
    presenter->Sync();
    QTabWidget* first = presenter->DocumentTabsOf(left);
    QTabWidget* second = presenter->DocumentTabsOf(right);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first, presenter->GetDocumentTabs());
    EXPECT_NE(second, first);
    auto* split = qobject_cast<QSplitter*>(second->parentWidget());
    ASSERT_TRUE(split);
    EXPECT_EQ(split->indexOf(first), 0);
    EXPECT_EQ(split->indexOf(second), 1);
    EXPECT_EQ(Texts(second), std::vector<QString>{QStringLiteral("Right.as")});

    // The view is taken out: its page goes at once.
    PELLOWWidgetInsertView(script, nullptr, 0);
    EXPECT_EQ(nubraui::ui::QtScrollView::ViewOf(&editor), nullptr);

    presenter.reset();
    EXPECT_EQ(stage.parentWidget(), nullptr) << "the widget view is its owner's again";
    QTabWidget* kept = window->findChild<QTabWidget*>(QStringLiteral("documentTabs"));
    ASSERT_TRUE(kept) << "the window keeps its document area";
    EXPECT_EQ(kept->count(), 0);
    // A presenter made again for the window takes the area over.
    presenter = std::make_unique<nubraui::pellow::QtPellowPresenter>(window.get());
    EXPECT_EQ(presenter->GetDocumentTabs(), kept);
    presenter->Sync();
    EXPECT_EQ(Texts(kept), std::vector<QString>{QStringLiteral("Left.xks")});
}

} // namespace
