// The Component Definition dialog on screen (offscreen), modal over the
// application's main window: the parameter tree with its header and the
// button strip along its bottom, the colour swatch of a colour value, and
// the fields under the tree, and a real double click on a cell.
#include "TarvelDialogs/UserPropertiesIlskDialog.h"
#include "TarvelDialogs/UserPropertiesIlskDialogModel.h"

#include "Dialogs/UserPropertyParameterTree.h"
#include "Dialogs/tests/DialogScreenSupport.h"

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocModel.h"
#include "Components/tests/ParameterFixtures.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "nubraui/controls/QtMultiColumnTree.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "nubraui/dialogs/QtFileDialogs.h"
#include "nubraui/ui/Theme.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"
#include "ui/UI_TarvelControls_Kesto/TreeCellEditors.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QRegion>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

namespace {

using dialogscreen::WhenModal;

class ComponentDefinitionScreenTest : public testing::Test, protected dialogscreen::MainWindowApp {
protected:
    void SetUp() override
    {
        Start();
        nubraui::controls::InstallQtTreeSupport();
    }
    void TearDown() override { Stop(); }
};

// A new document with a movie clip symbol's page, closed at the end.
struct SymbolPage {
    SymbolPage() : opened(doc.OnNewDocument()), page(std::make_unique<CDocumentPage>(ModelOf(&doc)))
    {
        page->SetSymbolType(CDocumentPage::kMovieClip);
    }
    ~SymbolPage() { doc.OnCloseDocument(true); }
    bool classes = (ObjectStoreClassInit(), true);
    CSketchDoc doc{4};
    bool opened;
    std::unique_ptr<CDocumentPage> page;
};

// The dialog's tree and the scroll view that shows it.
std::pair<nubraui::controls::QtTreeScrollView*, tarvel::controls::UserPropertyParameterTree*> TreeOf(QDialog& dialog)
{
    nubraui::controls::QtTreeScrollView* scroll = nullptr;
    for (QWidget* child : dialog.findChildren<QWidget*>())
        if (auto* found = dynamic_cast<nubraui::controls::QtTreeScrollView*>(child))
            scroll = found;
    auto* tree = scroll ? dynamic_cast<tarvel::controls::UserPropertyParameterTree*>(scroll->Tree()) : nullptr;
    return {scroll, tree};
}

// Whether a cell's editor is of that kind.
template <class Editor> bool IsEditor(nubraui::controls::UI_InteractiveControlView* editor)
{
    return dynamic_cast<Editor*>(editor) != nullptr;
}

TEST_F(ComponentDefinitionScreenTest, TheParametersShowWithTheirStripAndSwatch)
{
    SymbolPage symbolPage;
    ASSERT_TRUE(symbolPage.opened);
    CDocumentPage& page = *symbolPage.page;
    CUserProps& props = page.GetPropertySymbol().GetUserProps();
    const struct {
        const char16_t* name;
        const char16_t* value;
        ValueInfo::ValueType type;
    } parameters[] = {
        {u"maximum", u"50", ValueInfo::kValueTypeNumber},
        {u"label", u"Fuel", ValueInfo::kValueTypeString},
        {u"needle", u"#FF8000", ValueInfo::kValueTypeColor},
        {u"visible", u"true", ValueInfo::kValueTypeBoolean},
    };
    for (const auto& p : parameters) {
        NameValueInfo parameter = parameterfixtures::MakeParameter(u"", p.name, p.value, p.type);
        props.Push(&parameter);
    }
    bool checked = false;
    WhenModal([&](QDialog& dialog) {
        const auto found = TreeOf(dialog);
        nubraui::controls::QtTreeScrollView* scroll = found.first;
        tarvel::controls::UserPropertyParameterTree* tree = found.second;
        EXPECT_TRUE(scroll);
        EXPECT_TRUE(tree && tree->GetSeparatebar());
        if (tree) {
            EXPECT_EQ(tree->GetTopLevelRows().size(), 4u);
            EXPECT_TRUE(scroll->isVisible());
            QWidget* strip = scroll->findChild<QWidget*>(QStringLiteral("treeBandView"));
            EXPECT_NE(strip, nullptr) << "the strip is on screen with the tree";
            if (strip) {
                std::fprintf(stderr, "strip %d %d %d %d visible %d children %d bar %g\n", strip->x(), strip->y(), strip->width(),
                             strip->height(), strip->isVisible(), (int)strip->children().size(), tree->GetSeparatebar()->GetFrame().width);
                EXPECT_GE(strip->width(), 80);
                // Each of its four buttons is framed: an edge of each
                // (the left one, or the right one of a button that starts
                // left of the strip) is the frame's grey at mid-height.
                const QImage shown = strip->grab().toImage().convertToFormat(QImage::Format_RGB32);
                const float scale = static_cast<float>(shown.width()) / static_cast<float>(strip->width());
                const auto& bar = tree->GetSeparatebar();
                const float barX = bar->GetFrame().x;
                const int y = shown.height() / 2;
                int framed = 0;
                for (const auto& button : {bar->PlusButton(), bar->MinusButton(), bar->MoveUpButton(), bar->MoveDownButton()}) {
                    const auto frame = button->GetFrame();
                    const float left = frame.x - barX;
                    const int edge = static_cast<int>((left >= 0 ? left : left + frame.width - 1) * scale);
                    if (edge < 0 || edge >= shown.width())
                        continue;
                    const QRgb pixel = shown.pixel(edge, y);
                    framed += qRed(pixel) < 170 && qGreen(pixel) < 170 && qBlue(pixel) < 170;
                }
                EXPECT_EQ(framed, 4) << "the strip's buttons draw their frames";
            }
        }
        if (const char* shot = std::getenv("KESTO_COMPONENT_DEFINITION_SHOT"); shot && *shot)
            dialog.grab().toImage().save(QString::fromUtf8(shot));
        checked = true;
        dialog.reject();
    });
    EXPECT_EQ(tarvel::dialogs::DoUserPropertiesIlskDialog(&page), 2);
    EXPECT_TRUE(checked);
}

// The dialog on a component of kCount text parameters, longer than its
// tree shows: `check` runs while it is open, then it is cancelled.
constexpr int kCount = 30;
void RunOnALongList(const std::function<void(QDialog&)>& check)
{
    SymbolPage symbolPage;
    ASSERT_TRUE(symbolPage.opened);
    CDocumentPage& page = *symbolPage.page;
    CUserProps& props = page.GetPropertySymbol().GetUserProps();
    for (int i = 0; i < kCount; ++i) {
        const std::u16string name = u"p" + std::u16string(1, static_cast<char16_t>(u'A' + i));
        NameValueInfo parameter = parameterfixtures::MakeParameter(u"v", name.c_str(), u"x");
        props.Push(&parameter);
    }
    bool checked = false;
    WhenModal([&](QDialog& dialog) {
        check(dialog);
        checked = true;
        dialog.reject();
    });
    EXPECT_EQ(tarvel::dialogs::DoUserPropertiesIlskDialog(&page), 2);
    EXPECT_TRUE(checked);
}

// The tree of a dialog on the long list, with its fixed header's and its
// rows' heights (the pointers null when the dialog has none).
struct LongTree {
    nubraui::controls::QtTreeScrollView* scroll = nullptr;
    tarvel::controls::UserPropertyParameterTree* tree = nullptr;
    float header = 0;
    float rowHeight = 0;
    // Scrolls so that the row's top lies `y` below the top of the view.
    void ScrollRowTo(nubraui::controls::UI_MultiColumnTreeRow& row, float y) const
    {
        tree->OffsetScroll(0, 100000);
        tree->OffsetScroll(0, -(row.GetCellRect(0).y - y));
    }
};
LongTree LongTreeOf(QDialog& dialog)
{
    const auto found = TreeOf(dialog);
    LongTree shown;
    if (!found.first || !found.second)
        return shown;
    shown.scroll = found.first;
    shown.tree = found.second;
    shown.header = shown.tree->GetFixedHeaderHeight();
    shown.rowHeight = shown.tree->GetRowHeight();
    return shown;
}

// RunOnALongList with the dialog's tree and its row `index`.
using Row = nubraui::controls::UI_MultiColumnTreeRow;
void RunOnARowOfTheLongList(uint32_t index, const std::function<void(QDialog&, const LongTree&, Row*)>& check)
{
    RunOnALongList([&](QDialog& dialog) {
        const LongTree shown = LongTreeOf(dialog);
        ASSERT_TRUE(shown.scroll && shown.tree && shown.header > 0) << "no parameter tree with its header";
        Row* row = shown.tree->GetTopLevelRow(index);
        ASSERT_TRUE(row);
        check(dialog, shown, row);
    });
}

// Plus on the last row of a list longer than the tree shows adds a row
// after it, selects it and scrolls it into view.
TEST_F(ComponentDefinitionScreenTest, PlusOnTheLastRowOfALongListScrollsTheNewRowIntoView)
{
    RunOnALongList([&](QDialog& dialog) {
        const auto found = TreeOf(dialog);
        tarvel::controls::UserPropertyParameterTree* tree = found.second;
        ASSERT_TRUE(found.first && tree && tree->GetSeparatebar()) << "no parameter tree";
        auto shown = [&](uint32_t index) {
            auto* row = tree->GetTopLevelRow(index);
            if (!row)
                return false;
            const auto viewed = tree->GetViewedContentRectF();
            const auto cell = row->GetCellRect(0);
            // Below the header, which stays at the top.
            return cell.y >= viewed.y + tree->GetFixedHeaderHeight() &&
                   cell.y + tree->GetRowHeight() <= viewed.y + viewed.height;
        };
        auto* last = tree->GetTopLevelRow(kCount - 1);
        ASSERT_TRUE(last);
        EXPECT_FALSE(shown(kCount - 1)) << "the list is longer than the tree shows";
        tree->ScrollRowIntoView(last);
        tree->SelectRow(last, true, true);
        QApplication::processEvents();
        ASSERT_TRUE(shown(kCount - 1));
        // Back to the top, the selection kept.
        tree->OffsetScroll(0, 100000);
        QApplication::processEvents();
        EXPECT_FALSE(shown(kCount - 1));
        tree->GetSeparatebar()->PlusButton()->Click();
        QApplication::processEvents();
        EXPECT_EQ(tree->GetTopLevelRows().size(), static_cast<size_t>(kCount + 1));
        auto* added = tree->GetTopLevelRow(kCount);
        EXPECT_TRUE(added && added->IsSelected());
        EXPECT_TRUE(shown(kCount)) << "the new row is scrolled into view";
        // The column titles stay at the top over the scrolled rows.
        const QImage drawn = found.first->viewport()->grab().toImage();
        const QColor top = drawn.pixelColor(2, static_cast<int>(tarvel::controls::ItemTree::kHeaderHeight / 2));
        const auto header = nubraui::ui::GetColor(nubraui::ui::kRulerBackground);
        EXPECT_NEAR(top.redF(), header.red, 0.02) << "the header is drawn at the top";
        EXPECT_NEAR(top.greenF(), header.green, 0.02);
        EXPECT_NEAR(top.blueF(), header.blue, 0.02);
        if (const char* shot = std::getenv("KESTO_COMPONENT_DEFINITION_LONG_SHOT"); shot && *shot)
            dialog.grab().toImage().save(QString::fromUtf8(shot));
    });
}

// A row partly under the header that stays at the top: a click on its
// visible part edits it below the header (the row is scrolled into view
// first, the editor draws nothing over the column titles), and a tooltip
// asked for over the header is no tooltip of the row beneath it.
TEST_F(ComponentDefinitionScreenTest, ARowPartlyUnderTheHeaderEditsBelowItAndTheHeaderShowsNoRowTip)
{
    RunOnARowOfTheLongList(10, [&](QDialog& dialog, const LongTree& shown, Row* row) {
        nubraui::controls::QtTreeScrollView* scroll = shown.scroll;
        tarvel::controls::UserPropertyParameterTree* tree = shown.tree;
        const float header = shown.header;
        const float rowHeight = shown.rowHeight;
        for (uint32_t i = 0; i < kCount; ++i)
            tree->GetTopLevelRow(i)->SetCellToolTip(0, u"tip of a row");
        // Half of the row under the header.
        shown.ScrollRowTo(*row, header - rowHeight / 2);
        QApplication::processEvents();
        auto viewed = tree->GetViewedContentRectF();
        ASSERT_LT(row->GetCellRect(0).y, viewed.y + header);
        ASSERT_GT(row->GetCellRect(0).y + rowHeight, viewed.y + header);

        // No row tip over the header, the row's own below it.
        auto tipAt = [&](int y) {
            QToolTip::hideText();
            QApplication::processEvents();
            const QPoint at(40, y);
            QHelpEvent help(QEvent::ToolTip, at, scroll->viewport()->mapToGlobal(at));
            QApplication::sendEvent(scroll->viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        // (The upper part of the header, over the row hidden beneath it.)
        ASSERT_TRUE(row->GetCellRect(0).y - tree->GetTopLevelRow(9)->GetCellRect(0).y > header / 2);
        EXPECT_EQ(tipAt(static_cast<int>(header / 4)), QString()) << "over the header";
        EXPECT_EQ(tipAt(static_cast<int>(header + rowHeight * 2)), QStringLiteral("tip of a row")) << "over a row";
        QToolTip::hideText();

        // A click on the visible half of the row.
        QWindow* window = dialog.windowHandle();
        const QPoint inViewport(40, static_cast<int>(header + rowHeight / 4));
        QTest::mouseClick(window, Qt::LeftButton, {}, scroll->viewport()->mapTo(&dialog, inViewport));
        QApplication::processEvents();
        ASSERT_EQ(tree->GetEditRow(), row) << "the click edits the row";
        auto* editor = tree->GetCellEditor();
        ASSERT_TRUE(editor && editor->IsVisible());
        viewed = tree->GetViewedContentRectF();
        EXPECT_GE(row->GetCellRect(0).y, viewed.y + header) << "the row is scrolled out from under the header";
        EXPECT_GE(editor->GetFrame().y, viewed.y + header) << "the editor is below the header";
        // The column titles are still drawn whole.
        const QImage drawn = scroll->viewport()->grab().toImage();
        const QColor under = drawn.pixelColor(70, static_cast<int>(header) - 4);
        const auto titles = nubraui::ui::GetColor(nubraui::ui::kRulerBackground);
        EXPECT_NEAR(under.redF(), titles.red, 0.02) << "the header is not drawn over";
        EXPECT_NEAR(under.greenF(), titles.green, 0.02);
        EXPECT_NEAR(under.blueF(), titles.blue, 0.02);
        if (const char* shot = std::getenv("KESTO_COMPONENT_DEFINITION_HEADER_SHOT"); shot && *shot)
            dialog.grab().toImage().save(QString::fromUtf8(shot));
        editor->FinishInteractiveChange();
    });
}

// An editor open while the rows scroll, by the wheel or by the scroll bar,
// stays over its own cell and, where its row goes under the header that
// stays at the top, goes under it too: nothing of it is drawn over the
// column titles.
TEST_F(ComponentDefinitionScreenTest, AnOpenEditorScrollsWithItsRowAndUnderTheHeader)
{
    RunOnARowOfTheLongList(12, [&](QDialog& dialog, const LongTree& shown, Row* row) {
        nubraui::controls::QtTreeScrollView* scroll = shown.scroll;
        tarvel::controls::UserPropertyParameterTree* tree = shown.tree;
        const float header = shown.header;
        const float rowHeight = shown.rowHeight;
        // The row is the third one below the header.
        shown.ScrollRowTo(*row, header + 2 * rowHeight);
        QApplication::processEvents();
        tree->SelectRow(row, true, true);
        tree->EditCellOfRow(row, 0);
        QApplication::processEvents();
        auto* editor = tree->GetCellEditor();
        ASSERT_TRUE(editor && editor->IsVisible());
        ASSERT_EQ(tree->GetEditRow(), row);
        QWidget* widget = nullptr;
        for (QWidget* child : scroll->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible())
                widget = child;
        ASSERT_TRUE(widget) << "the editor is on screen";
        const QColor titles = [] {
            const auto c = nubraui::ui::GetColor(nubraui::ui::kRulerBackground);
            return QColor::fromRgbF(c.red, c.green, c.blue);
        }();
        auto check = [&](const char* how) {
            SCOPED_TRACE(how);
            QApplication::processEvents();
            const auto viewed = tree->GetViewedContentRectF();
            const int top = static_cast<int>(editor->GetFrame().y - viewed.y);
            EXPECT_EQ(widget->y(), top) << "over its own cell";
            // What can be seen of the editor lies below the header.
            const QRegion seen = (widget->mask().isEmpty() ? QRegion(widget->rect()) : widget->mask())
                                     .intersected(widget->rect())
                                     .translated(widget->pos());
            EXPECT_FALSE(seen.intersects(QRect(0, 0, scroll->viewport()->width(), static_cast<int>(header))));
            const QImage drawn = scroll->viewport()->grab().toImage();
            const QColor under = drawn.pixelColor(widget->x() + 20, static_cast<int>(header) - 4);
            EXPECT_NEAR(under.redF(), titles.redF(), 0.02) << "the header is not drawn over";
            EXPECT_NEAR(under.greenF(), titles.greenF(), 0.02);
            EXPECT_NEAR(under.blueF(), titles.blueF(), 0.02);
        };
        // The wheel moves the rows up by more than two rows: the edited one
        // goes partly or wholly under the header.
        const float before = tree->GetViewedContentRectF().y;
        const QPoint at(40, scroll->viewport()->height() / 2);
        QWheelEvent wheel(at, scroll->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(scroll->viewport(), &wheel);
        ASSERT_GT(tree->GetViewedContentRectF().y, before + 2 * rowHeight) << "the wheel scrolled";
        check("the wheel");
        // The bar puts the row half under the header, then back well below it.
        scroll->verticalScrollBar()->setValue(static_cast<int>(row->GetCellRect(0).y - header + rowHeight / 2));
        check("the bar, half under");
        EXPECT_FALSE(widget->mask().isEmpty()) << "cut along the header";
        if (const char* shot = std::getenv("KESTO_COMPONENT_DEFINITION_SCROLL_SHOT"); shot && *shot)
            dialog.grab().toImage().save(QString::fromUtf8(shot));
        scroll->verticalScrollBar()->setValue(static_cast<int>(row->GetCellRect(0).y - header - 4 * rowHeight));
        check("the bar, below");
        EXPECT_TRUE(widget->mask().isEmpty()) << "shown whole";
        editor->FinishInteractiveChange();
    });
}

// Return in a text field of the dialog (the class name, the tooltip, a
// parameter's cell) commits the field and leaves the dialog open; Return
// anywhere else is OK.
TEST_F(ComponentDefinitionScreenTest, ReturnInATextFieldCommitsItAndElsewhereIsOK)
{
    SymbolPage symbolPage;
    ASSERT_TRUE(symbolPage.opened);
    CDocumentPage& page = *symbolPage.page;
    NameValueInfo parameter = parameterfixtures::MakeParameter(u"v", u"size", u"x");
    page.GetPropertySymbol().GetUserProps().Push(&parameter);
    tarvel::model::UserPropertiesIlskDialogModel model(&page);
    model.displayInPanel = true;
    tarvel::dialogs::UserPropertiesIlskDialog dialog(&model);
    bool checked = false;
    WhenModal([&](QDialog& window) {
        auto widgetOf = [&](const char* name) -> QWidget* {
            auto node = dialog.GetNode<nubraui::controls::UI_View>(name);
            return node ? dynamic_cast<QWidget*>(node->GetViewPeer()) : nullptr;
        };
        auto typeAndReturn = [&](QWidget* field, const QString& text) {
            field->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_Delete);
            QTest::keyClicks(field, text);
            QTest::keyClick(field, Qt::Key_Return);
            QApplication::processEvents();
        };
        const struct {
            const char* field;
            QString text;
            const CString* written;
        } fields[] = {
            {"IDC_COMPONENT_AS_CLASS", QStringLiteral("Gauge"), &model.className},
            {"IDC_TOOLTIP_TEXT", QStringLiteral("A gauge"), &model.tooltip},
            {"IDC_COMPONENT_AS_CLASS", QString(), &model.className},
        };
        for (const auto& f : fields) {
            SCOPED_TRACE(f.field);
            QWidget* field = widgetOf(f.field);
            ASSERT_TRUE(field && field->isVisible());
            typeAndReturn(field, f.text);
            EXPECT_TRUE(window.isVisible()) << "Return in the field leaves the dialog open";
            EXPECT_EQ(f.written->ToUtf8(), f.text.toStdString()) << "and commits the field";
        }
        // The Name cell of the parameter.
        auto* tree = dialog.GetTree();
        ASSERT_TRUE(tree);
        tree->SelectRow(tree->GetTopLevelRow(0), true, true);
        ASSERT_TRUE(dialog.CheckAndEditCell(tree->GetTopLevelRow(0), 0));
        QApplication::processEvents();
        QLineEdit* cell = nullptr;
        if (auto scroll = TreeOf(window).first)
            for (QLineEdit* edit : scroll->viewport()->findChildren<QLineEdit*>())
                if (edit->isVisible())
                    cell = edit;
        ASSERT_TRUE(cell) << "the cell's text field is on screen";
        typeAndReturn(cell, QStringLiteral("width"));
        EXPECT_TRUE(window.isVisible()) << "Return in the cell leaves the dialog open";
        EXPECT_EQ(model.parameters[0].m_name.ToUtf8(), "width") << "and commits the cell";
        // Return on a check box is OK.
        QWidget* lock = widgetOf("IDC_LOCK");
        ASSERT_TRUE(lock);
        lock->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        QTest::keyClick(lock, Qt::Key_Return);
        QApplication::processEvents();
        checked = true;
        if (window.isVisible()) {
            ADD_FAILURE() << "Return on the check box did not close the dialog";
            window.reject();
        }
    });
    dialog.Launch(u"UserProperties", u"", nullptr);
    EXPECT_TRUE(checked);
    EXPECT_EQ(dialog.GetResponse(), 1) << "closed by OK";
    CPropertySymbol& symbol = page.GetPropertySymbol();
    EXPECT_EQ(symbol.GetComponentToolTip().ToUtf8(), "A gauge");
    EXPECT_EQ(symbol.GetUserProps()[0].m_name.ToUtf8(), "width");
}

// "Customize Icon..." opens its file chooser over the dialog, whatever
// window is the active one.
TEST_F(ComponentDefinitionScreenTest, TheIconFileChooserOpensOverTheDialog)
{
    SymbolPage symbolPage;
    ASSERT_TRUE(symbolPage.opened);
    CDocumentPage& page = *symbolPage.page;
    tarvel::model::UserPropertiesIlskDialogModel model(&page);
    tarvel::dialogs::UserPropertiesIlskDialog dialog(&model);
    const nubraui::dialogs::FileDialogBackend previous = nubraui::dialogs::SetFileDialogBackend({});
    nubraui::dialogs::InstallQtFileDialogs();
    QWidget* over = nullptr;
    QDialog* shownOver = nullptr;
    WhenModal([&](QDialog& window) {
        shownOver = &window;
        auto icons = dialog.GetNode<tarvel::KestoPicturePopup>("IDC_CUSTOM_ICON_SELECT");
        ASSERT_TRUE(icons);
        auto attempt = std::make_shared<std::function<void()>>();
        *attempt = [&over, attempt] {
            if (auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                over = chooser->parentWidget();
                chooser->reject();
            } else {
                QTimer::singleShot(10, *attempt);
            }
        };
        QTimer::singleShot(0, *attempt);
        // Another window of the dialog's is the active one.
        QWidget palette(&window, Qt::Tool);
        palette.show();
        palette.activateWindow();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), &palette);
        icons->UI_UserChose(icons->GetItems().size() - 1);
        window.reject();
    });
    dialog.Launch(u"UserProperties", u"", nullptr);
    nubraui::dialogs::SetFileDialogBackend(previous);
    ASSERT_TRUE(shownOver);
    EXPECT_EQ(over, shownOver);
}

// A real double click on any cell of a row, whatever editor its first press
// opens there (text, number, popup, swatch, font popup, the button of the
// list dialog, the Type cell's own popup or none at all), edits the row's
// Type cell, and opens nothing else (no popup's list).
TEST_F(ComponentDefinitionScreenTest, ARealDoubleClickOnAnyCellEditsTheTypeCell)
{
    SymbolPage symbolPage;
    ASSERT_TRUE(symbolPage.opened);
    CDocumentPage& page = *symbolPage.page;
    CUserProps& props = page.GetPropertySymbol().GetUserProps();
    using namespace nubraui::controls;
    using Opens = bool (*)(UI_InteractiveControlView*);
    const Opens text = IsEditor<UI_TreeCellTextEdit>, number = IsEditor<UI_TreeCellNumberEdit>,
                popup = IsEditor<UI_TreeCellPopup>, font = IsEditor<UI_TreeCellFont>,
                button = IsEditor<UI_TreeCellPopDlg>,
                swatch = IsEditor<tarvel::dialogs::UserPropertiesIlskDialog::ColorEditor>;
    const Opens nothing = [](UI_InteractiveControlView* editor) { return !editor || !editor->IsVisible(); };
    const struct {
        const char* what;
        const char16_t* value;
        ValueInfo::ValueType type;
        unsigned column;
        Opens opens;
    } cases[] = {
        {"Name cell, text", u"text", ValueInfo::kValueTypeString, 0, text},
        {"Variable cell, text", u"text", ValueInfo::kValueTypeString, 1, text},
        {"Value cell, text", u"text", ValueInfo::kValueTypeString, 2, text},
        {"Value cell, number", u"12", ValueInfo::kValueTypeNumber, 2, number},
        {"Value cell, popup", u"true", ValueInfo::kValueTypeBoolean, 2, popup},
        {"Value cell, colour swatch", u"#FF8000", ValueInfo::kValueTypeColor, 2, swatch},
        {"Value cell, font popup", u"_sans", ValueInfo::kValueTypeFontName, 2, font},
        {"Value cell, array dialog button", u"[]", ValueInfo::kValueTypeArray, 2, button},
        {"Value cell, list dialog button", u"", ValueInfo::kValueTypeList, 2, button},
        {"Type cell, its popup", u"text", ValueInfo::kValueTypeString, 3, popup},
        {"Value cell, Video Cue Points, no editor", u"", ValueInfo::kValueTypeVideoCuePoints, 2, nothing},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::u16string name = u"p" + std::u16string(1, static_cast<char16_t>(u'0' + n++));
        NameValueInfo parameter = parameterfixtures::MakeParameter(u"v", name.c_str(), c.value, c.type);
        props.Push(&parameter);
    }
    // A value dialog or a popup opened by a press that should not have
    // been its is closed again (and noted), so that a failing case does
    // not hold the test.
    QDialog* ours = nullptr;
    bool keepPopups = false;
    std::string opened;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (ours && modal && modal != ours) {
            opened = "a value dialog";
            modal->reject();
        }
        if (QWidget* popup = ours && !keepPopups ? QApplication::activePopupWidget() : nullptr) {
            opened = "a popup";
            popup->close();
        }
    });
    closer.start();
    bool checked = false;
    WhenModal([&](QDialog& dialog) {
        ours = &dialog;
        const auto found = TreeOf(dialog);
        nubraui::controls::QtTreeScrollView* scroll = found.first;
        tarvel::controls::UserPropertyParameterTree* tree = found.second;
        if (!scroll || !tree) {
            ADD_FAILURE() << "no parameter tree";
            dialog.reject();
            return;
        }
        QWindow* window = dialog.windowHandle();
        auto cellPoint = [&](auto* row, unsigned column) {
            const auto rect = row->GetCellRect(column);
            const auto at = scroll->GetScrollPosition();
            const QPoint inViewport(static_cast<int>(rect.x - at.x + rect.width / 2),
                                    static_cast<int>(rect.y - at.y + rect.height / 2));
            return scroll->viewport()->mapTo(&dialog, inViewport);
        };
        auto finish = [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                opened = "a popup";
                popup->close();
            }
            if (auto* editor = tree->GetCellEditor())
                editor->FinishInteractiveChange();
            QApplication::processEvents();
        };
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].what);
            auto* row = tree->GetTopLevelRow(static_cast<uint32_t>(i));
            ASSERT_TRUE(row);
            tree->ScrollRowIntoView(row);
            QApplication::processEvents();
            opened.clear();
            // A click opens the cell's own editor there.
            QTest::mouseClick(window, Qt::LeftButton, {}, cellPoint(row, cases[i].column));
            QApplication::processEvents();
            EXPECT_EQ(tree->GetEditColumn(), cases[i].column);
            EXPECT_TRUE(cases[i].opens(tree->GetCellEditor())) << "the click opens the cell's editor";
            finish();
            // The double click is a gesture of its own, not the click's
            // second and third press.
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            // The presses go to the window at the cell's place, as the
            // pointer's do: the first one opens the cell's editor there,
            // under the second.
            QTest::mouseDClick(window, Qt::LeftButton, {}, cellPoint(row, cases[i].column));
            QApplication::processEvents();
            EXPECT_EQ(tree->GetEditRow(), row);
            EXPECT_EQ(tree->GetEditColumn(), 3u) << "the double click edits the row's Type cell";
            auto* popup = dynamic_cast<nubraui::controls::UI_TreeCellPopup*>(tree->GetCellEditor());
            EXPECT_TRUE(popup && popup->IsVisible()) << "the Type cell is a popup";
            if (QApplication::activePopupWidget())
                opened = "a popup";
            EXPECT_EQ(opened, "") << "the double click opened nothing else";
            finish();
        }
        // With a Name editor open on one row, a double click on another
        // row edits that row's Type cell.
        {
            auto* first = tree->GetTopLevelRow(0);
            auto* third = tree->GetTopLevelRow(2);
            ASSERT_TRUE(first && third);
            tree->ScrollRowIntoView(first);
            QApplication::processEvents();
            QTest::mouseClick(window, Qt::LeftButton, {}, cellPoint(first, 0));
            QApplication::processEvents();
            EXPECT_EQ(tree->GetEditRow(), first);
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            QTest::mouseDClick(window, Qt::LeftButton, {}, cellPoint(third, 1));
            QApplication::processEvents();
            EXPECT_EQ(tree->GetEditRow(), third) << "the other row's";
            EXPECT_EQ(tree->GetEditColumn(), 3u) << "Type cell";
            finish();
            QTest::qWait(QApplication::doubleClickInterval() + 50);
        }
        // With the list of one row's Type cell open (a window of its own),
        // a double click on another row closes the list and edits that
        // row's Type cell.
        {
            auto* first = tree->GetTopLevelRow(0);
            auto* third = tree->GetTopLevelRow(2);
            ASSERT_TRUE(first && third);
            keepPopups = true;
            QTest::mouseClick(window, Qt::LeftButton, {}, cellPoint(first, 3));
            QApplication::processEvents();
            EXPECT_EQ(tree->GetEditColumn(), 3u);
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            QTest::mouseClick(window, Qt::LeftButton, {}, cellPoint(first, 3));
            QApplication::processEvents();
            EXPECT_NE(QApplication::activePopupWidget(), nullptr) << "the Type cell's list is open";
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            QTest::mouseDClick(window, Qt::LeftButton, {}, cellPoint(third, 0));
            QApplication::processEvents();
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the list closed";
            EXPECT_EQ(tree->GetEditRow(), third) << "the other row's";
            EXPECT_EQ(tree->GetEditColumn(), 3u) << "Type cell";
            keepPopups = false;
            finish();
            QTest::qWait(QApplication::doubleClickInterval() + 50);
        }
        // A double click in a Name editor that a click opened before is
        // the editor's own.
        auto* row = tree->GetTopLevelRow(1);
        ASSERT_TRUE(row);
        QTest::mouseClick(window, Qt::LeftButton, {}, cellPoint(row, 0));
        EXPECT_EQ(tree->GetEditColumn(), 0u);
        QTest::mouseDClick(window, Qt::LeftButton, {}, cellPoint(row, 0));
        QApplication::processEvents();
        EXPECT_EQ(tree->GetEditRow(), row);
        EXPECT_EQ(tree->GetEditColumn(), 0u) << "the open editor keeps its double click";
        finish();
        checked = true;
        ours = nullptr;
        dialog.reject();
    });
    EXPECT_EQ(tarvel::dialogs::DoUserPropertiesIlskDialog(&page), 2);
    EXPECT_TRUE(checked);
}

} // namespace
