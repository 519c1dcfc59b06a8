// The application's tree on screen (offscreen), in the real main window at
// scale 1 and 2: three levels indented by 20, F2 with typing and Return
// renaming a cell, and a drop of the tree's own drag data moving a row.
#include "ui/UI_TarvelControls_Kesto/MultiColumnTreeKesto.h"
#include "ui/UI_TarvelControls_Kesto/TreeCellEditors.h"
#include "ui/UI_TarvelControls_Kesto/tests/ControlsScreenFixture.h"

#include "nubraui/controls/QtMultiColumnTree.h"

#include <QDropEvent>
#include <QLabel>
#include <QScrollBar>
#include <QLineEdit>
#include <QMimeData>

#include <functional>
#include <memory>

namespace tarvel {
namespace {

using nubraui::controls::UI_MultiColumnTree_Kesto;
using nubraui::controls::UI_MultiColumnTreeRow;
using nubraui::controls::UI_MultiColumnTreeRowP;

// Cells are the rows' texts; reorder drops move top-level rows.
class ScreenTree : public UI_MultiColumnTree_Kesto {
public:
    // The callback captures this, so it must not be called once the tree is gone. It hands the
    // action and data on unchanged, which leaves the base class to decide whether a drop is taken.
    ScreenTree() : UI_MultiColumnTree_Kesto(1, 18)
    {
        SetDropSupportCallback([this](int action, nubraui::controls::DropSupportData* data) {
            return DragReorderSupport(action, data);
        });
    }
    int32_t GetNameCellIndex() override { return 0; }
    bool IsCellEditable(UI_MultiColumnTreeRow*, uint32_t) override { return true; }
    std::u16string GetCellString(UI_MultiColumnTreeRow* row, uint32_t column) override { return row->GetCellText(column); }
    bool SetCellString(UI_MultiColumnTreeRow* row, uint32_t column, const std::u16string& text) override
    {
        row->SetCellText(column, text);
        return true;
    }
    // Moves the row by taking it out and putting it back in. A null target, or a negative index
    // for it, puts the row at the end.
    void DropReorderItem(UI_MultiColumnTreeRow* dragged, UI_MultiColumnTreeRow* target) override
    {
        // RemoveRow may let go of the tree's reference, so this one keeps the row alive until
        // InsertRow takes it again.
        UI_MultiColumnTreeRowP keep = dragged->shared_from_this();
        RemoveRow(dragged);
        // Looked up only after the removal, because taking out a row above the target shifts the
        // target's index down by one.
        const int32_t index = target ? RowToIndex(target) : -1;
        InsertRow(index < 0 ? GetTopLevelRows().size() : static_cast<size_t>(index), keep);
        LayoutRows();
    }
};

UI_MultiColumnTreeRowP ScreenRow(const char16_t* text)
{
    auto row = std::make_shared<UI_MultiColumnTreeRow>();
    row->SetCellText(0, text);
    return row;
}

class TreeScreenTest : public ControlsScreenTest {
protected:
    // The base set-up comes first because the view needs its host. The rows are joined from the
    // deepest level up and then opened, so the visible order is Scene 1, Symbol, Shape, Scene 2,
    // Scene 3. The tests count on it: visible row 2 is Shape, while top-level row 2 is Scene 3.
    void SetUp() override
    {
        ControlsScreenTest::SetUp();
        nubraui::controls::InstallQtTreeSupport();
        tree = std::make_unique<ScreenTree>();
        tree->AddColumn(260);
        auto scene = ScreenRow(u"Scene 1");
        auto symbol = ScreenRow(u"Symbol");
        auto shape = ScreenRow(u"Shape");
        symbol->AppendChildRow(shape);
        scene->AppendChildRow(symbol);
        tree->AppendRow(scene);
        tree->AppendRow(ScreenRow(u"Scene 2"));
        tree->AppendRow(ScreenRow(u"Scene 3"));
        tree->OpenAllRows();
        // The view gets a bare pointer to the tree and must not outlive it; see TearDown.
        view = new nubraui::controls::QtTreeScrollView(tree.get(), host);
        view->setGeometry(10, 10, 300, 200);
        view->show();
        tree->LayoutRows();
    }
    // The view goes before the tree it points to, and both go before the base takes down the
    // window. The drag factory and child presenter are static settings, so they are cleared here
    // to keep them from reaching the next test.
    void TearDown() override
    {
        delete view;
        tree.reset();
        nubraui::controls::SetDragFactory(nullptr);
        nubraui::controls::UI_MultiColumnTree::SetChildPresenter(nullptr);
        ControlsScreenTest::TearDown();
    }
    // The first dark column of a row's text, in the widget's units.
    static double FirstDarkX(const QImage& image, double top)
    {
        // The image is in device pixels while top and the result are in widget units. At ratio 2
        // with top 0 the rows scanned are 6 to 31, and a hit in pixel column 20 gives 10. Columns
        // are the outer loop, so the first hit is the leftmost one; it may be a triangle as well
        // as text.
        const double r = image.devicePixelRatio();
        for (int x = 0; x < image.width(); ++x)
            for (int y = static_cast<int>((top + 3) * r); y < static_cast<int>((top + 16) * r); ++y)
                if (image.pixelColor(x, y).lightness() < 110)
                    return x / r;
        // No dark pixel was found. No real column is negative, so a caller can tell this from a
        // hit at 0.
        return -1;
    }
    // Joins the top-level texts with bars, as in "Scene 1|Scene 2|Scene 3", so one comparison
    // checks the whole order. Child rows are left out.
    std::u16string Order() const
    {
        std::u16string order;
        for (const auto& row : tree->GetTopLevelRows())
            order += (order.empty() ? u"" : u"|") + row->GetCellText(0);
        return order;
    }
    std::unique_ptr<ScreenTree> tree;
    // Owned by the fixture although host is its parent: TearDown deletes it by hand to get the
    // order right.
    nubraui::controls::QtTreeScrollView* view = nullptr;
};

TEST_P(TreeScreenTest, ThreeLevelsAreIndentedByTwentyWithTheirTexts)
{
    const QImage image = Grab(*view->viewport(), "tree");
    ASSERT_FALSE(image.isNull());
    // Text starts 5 after column 0: 26, 46 and 66; the triangles lie left of it.
    struct Level {
        double top;
        double textX;
    };
    // The tops step by the row pitch of 19 through Scene 1, Symbol, Shape and Scene 2. The last
    // one is back at 26, which shows that the indent follows the level and not the row's position.
    for (const Level& level : {Level{0, 26}, Level{19, 46}, Level{38, 66}, Level{57, 26}}) {
        SCOPED_TRACE(level.top);
        const double r = image.devicePixelRatio();
        double first = -1;
        // Starting 4 units left of the expected text keeps the triangle out of the scan. For
        // Symbol at scale 2 that is pixel column 84, or 42 units. The break leaves only the inner
        // loop; the test on first ends the outer one.
        for (int x = static_cast<int>((level.textX - 4) * r); x < image.width() && first < 0; ++x)
            for (int y = static_cast<int>((level.top + 2) * r); y < static_cast<int>((level.top + 17) * r); ++y)
                if (image.pixelColor(x, y).lightness() < 110) {
                    first = x / r;
                    break;
                }
        // A row without dark pixels leaves first at -1 and fails here. For Symbol the accepted
        // range is 45.5 up to but not including 50, which leaves room for smoothed edges and the
        // blank space before a letter.
        EXPECT_GE(first, level.textX - 0.5);
        EXPECT_LT(first, level.textX + 4);
    }
    // Shape's cell itself starts at 61, and its text 5 further on at 66.
    EXPECT_EQ(tree->GetRow(2)->GetCellRect(0).x, 61);
    EXPECT_GT(FirstDarkX(image, 0), 0);
}

TEST_P(TreeScreenTest, F2TypingAndReturnRenameTheSelectedCell)
{
    // Index 1 counts top-level rows only, so this is Scene 2 and not the visible Symbol below
    // Scene 1.
    tree->SelectRow(tree->GetTopLevelRows()[1].get(), true, true);
    view->setFocus();
    QApplication::processEvents();
    QTest::keyClick(view, Qt::Key_F2);
    QApplication::processEvents();
    // The cast gives null both for no editor and for one of another kind, so the assertion below
    // covers both.
    auto* editor = dynamic_cast<nubraui::controls::UI_TreeCellTextEdit*>(tree->GetCellEditor());
    ASSERT_NE(editor, nullptr);
    // The editor is also looked for as a real Qt widget below the viewport, since the keys typed
    // later must go to that widget.
    QLineEdit* field = view->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(field->text(), "Scene 2");
    Grab(*view->viewport(), "tree-editing");
    // Nothing is cleared first. The result "Intro" instead of "Scene 2Intro" shows that the old
    // text was selected when the editor opened.
    QTest::keyClicks(field, "Intro");
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(tree->GetTopLevelRows()[1]->GetCellText(0), u"Intro");
    // Return must also end the edit, not just store the text.
    EXPECT_EQ(tree->GetEditRow(), nullptr);
}

// A tree whose press on a cell opens the cell's editor there, from a
// factory, and counts the double clicks that reach its rows.
class PressEditTree : public ScreenTree, public nubraui::controls::CellEditControlProvider {
public:
    // The factory is kept and called for each editor asked for, so one tree can open several in
    // turn. The tree is its own provider, so the pointer set here lives exactly as long as the
    // tree.
    explicit PressEditTree(std::function<std::shared_ptr<nubraui::controls::UI_InteractiveControlView>()> make)
        : m_make(std::move(make))
    {
        m_cellEditControlProvider = this;
        SetDoubleClickPassesNewEditor(true);
    }
    // The base sees the event first, and its answer is returned whether or not an editor opens.
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override
    {
        const bool handled = ScreenTree::UI_DoMouseEvent(node, mouse);
        // The second press of a double click has a count of 2 and is left out, so it does not open
        // a second editor over the one from the first press.
        if (mouse.GetAction() == nubraui::ui::MouseEvent::kPress && mouse.IsButton(1) && mouse.GetClickCount() <= 1)
            if (UI_MultiColumnTreeRow* row = FindRowAt(mouse.GetPosition()))
                EditCellOfRow(row, 0);
        return handled;
    }
    // Only records the row; the base is not called. The test sets the field back to null between
    // its steps.
    void NotifyOfRowDoubleClicked(UI_MultiColumnTreeRow* row, nubraui::controls::PointF, uint8_t, int) override
    {
        doubleClicked = row;
    }
    std::shared_ptr<nubraui::controls::UI_InteractiveControlView> GetEditControl(UI_MultiColumnTreeRow*,
                                                                                 uint32_t) override
    {
        return m_make();
    }
    std::u16string GetEditControlValue(nubraui::controls::UI_InteractiveControlView*) override { return {}; }

    UI_MultiColumnTreeRow* doubleClicked = nullptr;

private:
    std::function<std::shared_ptr<nubraui::controls::UI_InteractiveControlView>()> m_make;
};

// A real double click on a cell whose press opens an editor there reaches
// the tree as the row's double click, whichever of the editor's widgets
// lies under the pointer: its own, or a field it holds. A double click in
// an editor opened before stays the editor's.
TEST_P(TreeScreenTest, ADoubleClickThatOpensACellEditorReachesTheRow)
{
    using nubraui::controls::UI_InteractiveControlView;
    // The two factories differ in which widget lies under the pointer: the editor itself, or a
    // child inside a plain holder.
    const struct {
        const char* what;
        std::function<std::shared_ptr<UI_InteractiveControlView>()> make;
    } cases[] = {
        {"a field", [] { return std::make_shared<nubraui::controls::UI_TreeCellTextEdit>(0u, 0); }},
        {"a field inside a holder",
         [] {
             auto holder = std::make_shared<UI_InteractiveControlView>();
             auto field = std::make_shared<nubraui::controls::UI_TextEdit>();
             field->SetText(u"inner");
             // Wider than the 260 unit column, so the clicked point 30 units into the cell falls
             // on the field and not on the bare holder.
             field->SetFrame({0, 0, 400, 40});
             holder->AppendChild(field);
             return holder;
         }},
    };
    // The fixture's view has the same place in host as the views made below and would otherwise
    // compete for the clicks.
    view->hide();
    QWidget* window = front->GetMainWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PressEditTree editing(c.make);
        editing.AddColumn(260);
        for (const char16_t* text : {u"One", u"Two", u"Three"})
            editing.AppendRow(ScreenRow(text));
        auto* shown = new nubraui::controls::QtTreeScrollView(&editing, host);
        shown->setGeometry(10, 10, 300, 200);
        shown->show();
        editing.LayoutRows();
        QApplication::processEvents();
        UI_MultiColumnTreeRow* row = editing.GetTopLevelRows()[1].get();
        const auto cell = row->GetCellRect(0);
        const QPoint inCell(static_cast<int>(cell.x + 30), static_cast<int>(cell.y + cell.height / 2));
        // The clicks go to the window and not to a widget, so Qt itself picks the receiver under
        // the pointer. That needs the point in the main window's coordinates.
        const QPoint at = shown->viewport()->mapTo(window, inCell);
        // The first press opens the editor, so the second one comes down on a widget that was not
        // there when the double click began.
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        EXPECT_EQ(editing.doubleClicked, row) << "the row hears the double click";

        // The second half starts afresh: no recorded row and no editor. The single click then
        // opens an editor that is already there when the next double click starts.
        editing.doubleClicked = nullptr;
        editing.EndEditCellOfRow();
        QApplication::processEvents();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        EXPECT_NE(editing.GetCellEditor(), nullptr);
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        EXPECT_EQ(editing.doubleClicked, nullptr) << "the open editor keeps its double click";
        editing.EndEditCellOfRow();
        // The view must go before the tree, which ends with this pass of the loop.
        delete shown;
        QApplication::processEvents();
    }
}

TEST_P(TreeScreenTest, ADropOfTheTreesOwnRowMovesIt)
{
    // The payload of a reorder drag of "Scene 3", as the tree's drag carries it.
    UI_MultiColumnTreeRow* scene3 = tree->GetTopLevelRows()[2].get();
    tree->SelectRow(scene3, true, true);
    tree->DoDragReorderDragAndDrop(u"ScreenScenes", nubraui::ui::MouseEvent(3, 1, 1, {30, 70}, 0));
    QMimeData data;
    const auto payload = UI_MultiColumnTree_Kesto::ReorderPayloadOf(*scene3);
    // The byte array copies the payload. The MIME type is asked from the tree, so the test does
    // not depend on its spelling.
    data.setData(QString::fromStdString(tree->GetDragReorderMimeType()),
                 QByteArray(reinterpret_cast<const char*>(payload.data()), static_cast<qsizetype>(payload.size())));
    // Over the top of "Scene 1": insert before it.
    const QPointF at(40, -2);
    // Enter, move and drop are sent straight to the viewport in Qt's order, so no system drag loop
    // runs.
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(at.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &move);
    // Checked between move and drop, while the feedback is still due on screen.
    EXPECT_TRUE(move.isAccepted());
    EXPECT_TRUE(tree->IsReorderFeedbackVisible());
    Grab(*view->viewport(), "tree-dragging");
    QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &drop);
    // Scene 3 is taken out, Scene 1 is then at index 0, and the row goes in there.
    EXPECT_EQ(Order(), u"Scene 3|Scene 1|Scene 2");
    // Text dragged from elsewhere is refused.
    QMimeData text;
    text.setText("hello");
    QDragMoveEvent foreign(at.toPoint(), Qt::MoveAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &foreign);
    EXPECT_FALSE(foreign.isAccepted());
}

// A row of controls set inline with the horizontal scroll bar sits at the
// bar's left end with its own width, the bar then always shown; taking it
// away lets the bar come and go again.
TEST_P(TreeScreenTest, AnInlineViewSitsAtTheLeftEndOfTheHorizontalBar)
{
    auto placard = std::make_shared<nubraui::controls::UI_View>();
    placard->SetFrame({0, 300, 90, 16});  // its place elsewhere goes
    auto label = std::make_shared<nubraui::controls::UI_StaticText>();
    label->SetText(u"Inline");
    label->SetFrame({2, 0, 80, 16});
    placard->AppendChild(label);
    tree->SetHorizInlineView(placard);
    QApplication::processEvents();
    QWidget* inlineWidget = view->InlineViewWidget();
    ASSERT_NE(inlineWidget, nullptr);
    // The 260 unit column fits the 300 unit view, so without this policy the bar could be hidden
    // and the inline view would have no place.
    EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(inlineWidget->isVisible());
    EXPECT_EQ(inlineWidget->width(), 90);
    EXPECT_EQ(placard->GetFrame().y, 0);
    const QPoint at = inlineWidget->mapTo(view, QPoint(0, 0));
    EXPECT_LE(at.x(), 2);
    // The view's top edge is at or below the viewport's bottom edge, so it covers no rows.
    EXPECT_GT(at.y(), view->viewport()->height() - 1);
    EXPECT_LT(view->horizontalScrollBar()->mapTo(view, QPoint(0, 0)).x(), view->width());
    // The bar begins after the 90 units of the inline view: with that at 1, the bar is at 91 or
    // more.
    EXPECT_GE(view->horizontalScrollBar()->mapTo(view, QPoint(0, 0)).x(), at.x() + 90);
    // The label is a widget of its own in the holder.
    bool labelShown = false;
    for (QLabel* shown : inlineWidget->findChildren<QLabel*>())
        labelShown = labelShown || shown->text() == QStringLiteral("Inline");
    EXPECT_TRUE(labelShown);

    tree->SetHorizInlineView(nullptr);
    EXPECT_EQ(view->InlineViewWidget(), nullptr);
    EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // Another static setting. TearDown does not clear this one, so the test does it.
    nubraui::controls::UI_MultiColumnTree::SetInlineViewPresenter(nullptr);
}

// Runs each test once per scale. The suffix depends on whether the parameter has a first
// character, and it gives names made of letters and digits, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Scales, TreeScreenTest, ::testing::Values("", "2"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(*info.param ? "Scale2" : "Scale1");
                         });

} // namespace
} // namespace tarvel
