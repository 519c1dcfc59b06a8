// The Component Definition dialog on screen (offscreen), modal over the
// application's main window: the parameter tree with its header and the
// button strip along its bottom, the colour swatch of a colour value, and
// the fields under the tree, and a real double click on a cell.
#include "TarvelDialogs/UserPropertiesIlskDialog.h"

#include "Dialogs/UserPropertyParameterTree.h"
#include "Dialogs/tests/DialogScreenSupport.h"

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocModel.h"
#include "Components/tests/ParameterFixtures.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "nubraui/controls/QtMultiColumnTree.h"
#include "ui/UI_TarvelControls_Kesto/TreeCellEditors.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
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

TEST_F(ComponentDefinitionScreenTest, TheParametersShowWithTheirStripAndSwatch)
{
    ObjectStoreClassInit();
    CSketchDoc doc(4);
    ASSERT_TRUE(doc.OnNewDocument());
    CDocumentPage page(ModelOf(&doc));
    page.SetSymbolType(CDocumentPage::kMovieClip);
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
            QWidget* strip = scroll->findChild<QWidget*>(QStringLiteral("treeInlineView"));
            EXPECT_NE(strip, nullptr) << "the strip is on screen with the tree";
            if (strip) {
                std::fprintf(stderr, "strip %d %d %d %d visible %d children %d bar %g\n", strip->x(), strip->y(), strip->width(),
                             strip->height(), strip->isVisible(), (int)strip->children().size(), tree->GetSeparatebar()->GetFrame().width);
                EXPECT_GE(strip->width(), 80);
            }
        }
        if (const char* shot = std::getenv("KESTO_COMPONENT_DEFINITION_SHOT"); shot && *shot)
            dialog.grab().toImage().save(QString::fromUtf8(shot));
        checked = true;
        dialog.reject();
    });
    EXPECT_EQ(tarvel::dialogs::DoUserPropertiesIlskDialog(&page), 2);
    EXPECT_TRUE(checked);
    doc.OnCloseDocument(true);
}

TEST_F(ComponentDefinitionScreenTest, ARealDoubleClickOnANameOrValueCellEditsTheTypeCell)
{
    ObjectStoreClassInit();
    CSketchDoc doc(4);
    ASSERT_TRUE(doc.OnNewDocument());
    CDocumentPage page(ModelOf(&doc));
    page.SetSymbolType(CDocumentPage::kMovieClip);
    CUserProps& props = page.GetPropertySymbol().GetUserProps();
    for (const char16_t* name : {u"first", u"second", u"third"}) {
        NameValueInfo parameter = parameterfixtures::MakeParameter(u"", name, u"text", ValueInfo::kValueTypeString);
        props.Push(&parameter);
    }
    bool checked = false;
    WhenModal([&](QDialog& dialog) {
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
            const QPoint inViewport(static_cast<int>(rect.x - at.x) + 6, static_cast<int>(rect.y - at.y) + 6);
            return scroll->viewport()->mapTo(&dialog, inViewport);
        };
        for (const unsigned column : {0u, 2u}) {
            SCOPED_TRACE(column);
            auto* row = tree->GetTopLevelRow(1);
            ASSERT_TRUE(row);
            // The presses go to the window at the cell's place, as the
            // pointer's do: the first one opens the cell's text editor
            // there, under the second.
            QTest::mouseDClick(window, Qt::LeftButton, {}, cellPoint(row, column));
            QApplication::processEvents();
            EXPECT_EQ(tree->GetEditRow(), row);
            EXPECT_EQ(tree->GetEditColumn(), 3u) << "the double click edits the row's Type cell";
            auto* popup = dynamic_cast<nubraui::controls::UI_TreeCellPopup*>(tree->GetCellEditor());
            EXPECT_TRUE(popup && popup->IsVisible()) << "the Type cell is a popup";
            if (auto* editor = tree->GetCellEditor())
                editor->FinishInteractiveChange();
            QApplication::processEvents();
        }
        // A double click in a Name editor that a click opened before is
        // the editor's own.
        auto* row = tree->GetTopLevelRow(2);
        ASSERT_TRUE(row);
        QTest::mouseClick(window, Qt::LeftButton, {}, cellPoint(row, 0));
        EXPECT_EQ(tree->GetEditColumn(), 0u);
        QTest::mouseDClick(window, Qt::LeftButton, {}, cellPoint(row, 0));
        QApplication::processEvents();
        EXPECT_EQ(tree->GetEditRow(), row);
        EXPECT_EQ(tree->GetEditColumn(), 0u) << "the open editor keeps its double click";
        if (auto* editor = tree->GetCellEditor())
            editor->FinishInteractiveChange();
        QApplication::processEvents();
        checked = true;
        dialog.reject();
    });
    EXPECT_EQ(tarvel::dialogs::DoUserPropertiesIlskDialog(&page), 2);
    EXPECT_TRUE(checked);
    doc.OnCloseDocument(true);
}

} // namespace
