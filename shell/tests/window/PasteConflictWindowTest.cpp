// The paste conflict in the whole main window, offscreen: documents A and B
// each hold a movie clip "Box" (a rectangle in A, an oval in B). Edit > Copy
// in A and Edit > Paste in Center in B ask the library conflict question on
// screen with its three choices; Replace makes B's instances show the
// rectangle and one Edit > Undo brings the oval back; the folder choice
// files the pasted Box under "Duplicate Items Folder" in the Library panel,
// and the folder and both symbols come back after saving and reopening.
#include "shell/tests/window/AppWindowHarness.h"

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "JavaScript/Interp/JSInterp.h"
#include "ObjectStore/DocumentPage.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "shell/AlertHandlers.h"
#include "shell/tests/ShellTestSupport.h"

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

// Where the grabs go.
fs::path Shot(const std::string& name)
{
    return fs::path(KESTO_TEST_OUTPUT_DIR) / ("paste-conflict-" + name + ".png");
}

// The application's own dialog handler (the conflict question becomes its
// message box on screen) while it lives.
struct RealQuestions {
    kestopro::KsKestoDialogHandler handler;
    kestoprocore::ui::KestoDialogHandler* previous = kestoprocore::ui::InstallMasterKestoDialogHandler(&handler);
    ~RealQuestions() { kestoprocore::ui::InstallMasterKestoDialogHandler(previous); }
};

// What the conflict box showed, and the choice made in it.
struct Asked {
    int times = 0;
    QString title;
    QStringList radios;
    QString checked;
    QStringList buttons;
    QString text;
    QSize size;
};

// Once the next modal dialog is on screen: notes what it shows, grabs it,
// clicks the radio button of `choice` and OK, as a user does.
void AnswerTheNextBox(Asked& asked, const QString& choice, const std::string& shot)
{
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, &asked, choice, shot] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        ++asked.times;
        asked.title = dialog->windowTitle();
        asked.radios.clear();
        asked.buttons.clear();
        asked.text.clear();
        QRadioButton* chosen = nullptr;
        for (QRadioButton* radio : dialog->findChildren<QRadioButton*>()) {
            if (!radio->isVisible())
                continue;
            asked.radios << radio->text();
            if (radio->isChecked())
                asked.checked = radio->text();
            if (radio->text() == choice)
                chosen = radio;
        }
        QPushButton* ok = nullptr;
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->isVisible()) {
                asked.buttons << QString(button->text()).remove('&');
                if (asked.buttons.back() == "OK")
                    ok = button;
            }
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty())
                asked.text += label->text();
        const QImage grab = dialog->grab().toImage();
        asked.size = grab.size();
        grab.save(QString::fromStdString(Shot(shot).string()));
        if (chosen)
            QTest::mouseClick(chosen, Qt::LeftButton, Qt::NoModifier, QPoint(4, chosen->height() / 2));
        if (ok)
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            dialog->reject();
    });
    poll->start();
}

CPicFrame* FirstFrame(CSketchDoc* doc)
{
    CPicPage* content = doc->GetCurrentPage() ? doc->GetCurrentPage()->GetContent() : nullptr;
    CPicLayer* layer = content ? content->GetLayerFromIndex(0) : nullptr;
    return layer ? layer->FindFrame(0) : nullptr;
}

// The bounds (twips) of the symbol instances on the document's first frame.
std::vector<SRECT> Instances(CSketchDoc* doc)
{
    std::vector<SRECT> bounds;
    CPicFrame* frame = FirstFrame(doc);
    for (CPicObj* child = frame ? frame->GetFirstChild() : nullptr; child; child = child->GetNext())
        if (child->GetCPicSymbolPtr()) {
            CPicBounds b;
            child->GetBounds(&b, false, true);
            bounds.push_back(b.m_rect);
        }
    return bounds;
}

// Their widths in whole pixels, sorted.
std::vector<int> Widths(CSketchDoc* doc)
{
    std::vector<int> widths;
    for (const SRECT& r : Instances(doc))
        widths.push_back(static_cast<int>(std::lround((r.xmax - r.xmin) / 20.0)));
    std::sort(widths.begin(), widths.end());
    return widths;
}

std::vector<std::string> LibraryPaths(CSketchDoc* doc)
{
    std::vector<CLibraryItem*> items;
    doc->BuildLibraryItemList(items, 1 | 2 | 4 | 8);
    std::vector<std::string> paths;
    for (CLibraryItem* item : items) {
        CString path;
        item->GetLibraryPath(path);
        paths.push_back(path.ToUtf8());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

CLibraryItem* ItemAt(CSketchDoc* doc, const char16_t* path)
{
    std::vector<CLibraryItem*> items;
    doc->BuildLibraryItemList(items, 1 | 2 | 4 | 8);
    for (CLibraryItem* item : items) {
        CString at;
        item->GetLibraryPath(at);
        if (at == CString(path))
            return item;
    }
    return nullptr;
}

// Runs a script in the application's script host.
void RunScript(const char16_t* code)
{
    JsksDoc* scope = JSInterp::GetInstance()->GetFirstScope();
    ASSERT_TRUE(scope);
    CString result;
    JSInterp::ExecuteScript(scope, code, CString(u"paste.jsks"), 1, CString(), &result);
}

// Shows the document's tab in front, as a click on the tab does.
void ShowTab(AppWindowHarness& h, kestopro::BaseDocument* document)
{
    h.app.SetActiveDocument(document);
    h.Settle();
}

// The pixels drawn (darker than the white stage) inside a page rectangle
// (twips) of the stage in front, the whole stage fitted into its view first
// so that the rectangle shows whatever the window's size; -1 when it does
// not lie in the grab. (The marks of a selection keep their size on
// screen: the rectangle must keep clear of selected objects.)
int DrawnPixelsIn(AppWindowHarness& h, const SRECT& twips, const std::string& shot)
{
    if (!h.Choose({"View", "Magnification", "Fit In Window"})) {
        QStringList items;
        if (QAction* magnification = h.MenuItem({"View", "Magnification"}); magnification && magnification->menu())
            for (QAction* item : magnification->menu()->actions())
                items << item->text() + (item->isEnabled() ? "" : " (disabled)");
        ADD_FAILURE() << "no Fit In Window among: " << items.join(", ").toStdString();
    }
    h.Settle();
    SketchViewPanel* stage = h.ActiveStage();
    QWidget* viewport = stage->GetScrollView()->viewport();
    const QImage grab = viewport->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    grab.save(QString::fromStdString(Shot(shot).string()));
    const double ratio = viewport->devicePixelRatioF();
    const QPoint from = AppWindowHarness::ViewportPoint(*stage, SPOINT{twips.xmin, twips.ymin}) * ratio;
    const QPoint to = AppWindowHarness::ViewportPoint(*stage, SPOINT{twips.xmax, twips.ymax}) * ratio;
    if (!grab.rect().contains(from) || !grab.rect().contains(to) || from.x() >= to.x() || from.y() >= to.y()) {
        ADD_FAILURE() << "the rectangle " << from.x() << "," << from.y() << " to " << to.x() << "," << to.y()
                      << " is not inside the stage's grab " << grab.width() << "x" << grab.height();
        return -1;
    }
    int drawn = 0;
    for (int y = from.y(); y <= to.y(); ++y)
        for (int x = from.x(); x <= to.x(); ++x) {
            const QColor c = grab.pixelColor(x, y);
            if (c.red() < 200 && c.green() < 200 && c.blue() < 200)
                ++drawn;
        }
    return drawn;
}

bool Meets(const SRECT& a, const SRECT& b)
{
    return a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}

TEST(PasteConflictWindow, ThePastedBoxAsksWithThreeChoicesReplacesUndoesAndFilesIntoAFolderThatIsKept)
{
    const fs::path folder = kestotest::ScratchFolder("paste-conflict-window");
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_paste_tests");
    RealQuestions questions;

    // A: a 100 x 50 rectangle made a movie clip "Box"; a second later B: a
    // 40 x 40 oval made a "Box" of its own (made within one second, the two
    // would be the same item to a paste).
    RunScript(u"var a = ks.createDocument();"
              u" a.addNewRectangle({left:0, top:0, right:100, bottom:50}, 0);"
              u" a.selectAll(); a.convertToSymbol('movie clip', 'Box', 'top left');");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    RunScript(u"var b = ks.createDocument();"
              u" b.addNewOval({left:0, top:0, right:40, bottom:40});"
              u" b.selectAll(); b.convertToSymbol('movie clip', 'Box', 'top left');");
    h.Settle();
    ASSERT_EQ(h.app.GetDocuments().size(), 2u);
    auto* documentA = static_cast<kestopro::BaseDocument*>(h.app.GetDocuments()[0].get());
    auto* documentB = static_cast<kestopro::BaseDocument*>(h.app.GetDocuments()[1].get());
    ShowTab(h, documentA);
    CSketchDoc* a = h.ActiveStage()->GetSketchView()->GetDocument();
    ShowTab(h, documentB);
    CSketchDoc* b = h.ActiveStage()->GetSketchView()->GetDocument();
    ASSERT_NE(a, b);
    ASSERT_EQ(LibraryPaths(a), std::vector<std::string>{"Box"});
    ASSERT_EQ(LibraryPaths(b), std::vector<std::string>{"Box"});
    ASSERT_EQ(Widths(a), std::vector<int>{101});
    ASSERT_EQ(Widths(b), std::vector<int>{41});
    // Where the rectangle's right and bottom edges run and the oval leaves
    // the stage white (60 to 105 px across, 10 to 55 px down).
    const SRECT edges{1200, 2100, 200, 1100};
    ASSERT_FALSE(Meets(Instances(b)[0], edges));
    ASSERT_TRUE(h.Choose({"Edit", "Deselect All"}));
    EXPECT_EQ(DrawnPixelsIn(h, edges, "before"), 0);

    // Copy in A.
    ShowTab(h, documentA);
    ASSERT_TRUE(h.Choose({"Edit", "Select All"}));
    ASSERT_TRUE(h.Choose({"Edit", "Copy"}));

    // Paste in B: the question on screen, with its three choices.
    ShowTab(h, documentB);
    ASSERT_EQ(h.ActiveStage()->GetSketchView()->GetDocument(), b);
    Asked asked;
    AnswerTheNextBox(asked, "Replace existing items", "question");
    ASSERT_TRUE(h.Choose({"Edit", "Paste in Center"}));
    ASSERT_EQ(asked.times, 1) << "the conflict is asked about once";
    EXPECT_EQ(asked.title, "Resolve Library Conflict");
    EXPECT_EQ(asked.radios, (QStringList{"Don't replace existing items", "Replace existing items",
                                         "Put duplicate items into a folder"}));
    EXPECT_EQ(asked.checked, "Don't replace existing items");
    EXPECT_TRUE(asked.buttons.contains("OK") && asked.buttons.contains("Cancel")) << asked.buttons.join(",").toStdString();
    EXPECT_TRUE(asked.text.contains("One or more library items already exist in the document:"))
        << asked.text.toStdString();
    EXPECT_FALSE(asked.size.isEmpty());

    // Replace: one Box, B's own instance and the pasted one both show the
    // rectangle.
    EXPECT_EQ(LibraryPaths(b), std::vector<std::string>{"Box"});
    EXPECT_EQ(Widths(b), (std::vector<int>{101, 101}));
    const std::vector<SRECT> replaced = Instances(b);
    ASSERT_EQ(replaced.size(), 2u);
    EXPECT_EQ(std::count_if(replaced.begin(), replaced.end(), [&](const SRECT& r) { return Meets(r, edges); }), 1)
        << "B's own instance there, the pasted one elsewhere";
    EXPECT_GT(DrawnPixelsIn(h, edges, "replaced"), 0) << "the rectangle's edges drawn";
    EXPECT_TRUE(alerts.texts.empty());

    // One Edit > Undo: the oval again, the pasted instance gone.
    const QString undo = h.UndoText();
    EXPECT_EQ(undo, "Undo Paste");
    ASSERT_TRUE(h.Choose({"Edit", undo}));
    EXPECT_EQ(LibraryPaths(b), std::vector<std::string>{"Box"});
    EXPECT_EQ(Widths(b), std::vector<int>{41});
    EXPECT_EQ(DrawnPixelsIn(h, edges, "undone"), 0);

    // The folder choice: the pasted Box under "Duplicate Items Folder",
    // B's own Box kept, as the Library panel shows.
    AnswerTheNextBox(asked, "Put duplicate items into a folder", "question-folder");
    ASSERT_TRUE(h.Choose({"Edit", "Paste in Center"}));
    ASSERT_EQ(asked.times, 2);
    const std::vector<std::string> filed{"Box", "Duplicate Items Folder", "Duplicate Items Folder/Box"};
    EXPECT_EQ(LibraryPaths(b), filed);
    EXPECT_EQ(Widths(b), (std::vector<int>{41, 101}));
    // The Library panel on screen (Window > Library when the workspace
    // has it closed).
    auto libraryView = [&]() -> QWidget* {
        tarvel::LibraryPanel* library = AppWindowHarness::Library();
        return library ? h.window->GetPanels()->GetPresenter().ViewOf(library->GetHostWidget()) : nullptr;
    };
    if (!libraryView() || !libraryView()->isVisible()) {
        ASSERT_TRUE(h.Choose({"Window", "Library"}));
    }
    ASSERT_TRUE(libraryView() && libraryView()->isVisible());
    auto libraryShows = [&](CSketchDoc* doc, const std::string& shot) {
        CLibraryItem* duplicates = ItemAt(doc, u"Duplicate Items Folder");
        CLibraryItem* pasted = ItemAt(doc, u"Duplicate Items Folder/Box");
        ASSERT_TRUE(duplicates && pasted);
        tarvel::LibraryItemTree::Row* row = h.RevealLibraryRow(pasted);
        EXPECT_TRUE(row) << "the pasted Box has its row, its folder open";
        EXPECT_TRUE(h.RevealLibraryRow(duplicates)) << "the folder has its row";
        QWidget* shown = libraryView();
        ASSERT_TRUE(shown && shown->isVisible());
        shown->grab().save(QString::fromStdString(Shot(shot).string()));
    };
    libraryShows(b, "library");

    // Saved as a binary document and as a document folder, each reopened
    // with the folder and both symbols.
    const fs::path binary = folder / "B.ksa";
    const fs::path typed = folder / "B.xks";
    const fs::path asFolder = folder / "B" / "B.xks";
    ASSERT_TRUE(h.ChooseWithFiles({"File", "Save As..."}, {binary}));
    ASSERT_TRUE(fs::exists(binary));
    ASSERT_TRUE(h.ChooseWithFiles({"File", "Save As..."}, {typed}));
    ASSERT_TRUE(fs::exists(asFolder));
    ASSERT_TRUE(h.Choose({"File", "Close"}));
    for (const fs::path& saved : {binary, asFolder}) {
        SCOPED_TRACE(saved.string());
        ASSERT_TRUE(h.Open(saved));
        CSketchDoc* reopened = h.ActiveStage()->GetSketchView()->GetDocument();
        EXPECT_EQ(LibraryPaths(reopened), filed);
        EXPECT_EQ(Widths(reopened), (std::vector<int>{41, 101}));
        libraryShows(reopened, "reopened-" + saved.extension().string().substr(1));
        ASSERT_TRUE(h.Choose({"File", "Close"}));
    }
    EXPECT_TRUE(alerts.texts.empty());
}

} // namespace
