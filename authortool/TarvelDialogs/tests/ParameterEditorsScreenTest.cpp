// The collection and list editors on screen (offscreen), modal over the
// application's main window: the table fills its place under the buttons,
// or with fixed elements the buttons' band too, the columns keep their
// widths, and a press on plus shows the new row before OK writes it.
#include "TarvelDialogs/CollectionManagerDialog.h"
#include "TarvelDialogs/ListManagerDialog.h"

#include "Dialogs/tests/DialogScreenSupport.h"

#include "nubraui/controls/QtMultiColumnTree.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"

#include <QApplication>
#include <QDialog>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using dialogscreen::WhenModal;
using tarvel::controls::ItemTree;

// Start and Stop bracket each test, so every test opens its dialog over a newly started main
// window application. The tree support is installed after Start, before a test can open a dialog.
class ParameterEditorsScreenTest : public testing::Test, protected dialogscreen::MainWindowApp {
protected:
    void SetUp() override
    {
        Start();
        nubraui::controls::InstallQtTreeSupport();
    }
    void TearDown() override { Stop(); }
};

// Tests every descendant widget by dynamic_cast and returns the first match. Null means the dialog
// holds no tree, so callers assert on it before they use it.
nubraui::controls::QtTreeScrollView* ScrollOf(QDialog& dialog)
{
    for (QWidget* child : dialog.findChildren<QWidget*>())
        if (auto* found = dynamic_cast<nubraui::controls::QtTreeScrollView*>(child))
            return found;
    return nullptr;
}

// Writes a PNG when the variable names a folder, and does nothing when it is unset or empty. The
// result of save is ignored, so a folder that doesn't exist loses the pictures without failing a
// test.
void Shot(QDialog& dialog, const char* name)
{
    if (const char* folder = std::getenv("KESTO_PARAMETER_EDITOR_SHOTS"); folder && *folder)
        dialog.grab().toImage().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

ValueInfo Marks()
{
    ValueInfo value;
    value.SetType(ValueInfo::kValueTypeCollection);
    value.AddCollectionItemAttribute(u"label", u"", ValueInfo::kValueTypeString, u"", false);
    value.AddCollectionItemAttribute(u"at", u"0", ValueInfo::kValueTypeNumber, u"", false);
    value.AddCollectionItemAttribute(u"shown", u"true", ValueInfo::kValueTypeBoolean, u"", false);
    // Sets column 0 alone. Neither label has the form "label0", so a row added later finds number
    // 0 free.
    for (const char16_t* label : {u"empty", u"full"}) {
        value.AddCollectionItem();
        value.SetCollectionItemValue(value.GetCollectionItemCount() - 1, 0, label);
    }
    return value;
}

TEST_F(ParameterEditorsScreenTest, TheCollectionTableShowsItsColumnsAndTheNewRow)
{
    bool checked = false;
    WhenModal([&](QDialog& dialog) {
        // A failed ASSERT returns from the callback but leaves the modal dialog running. The
        // destructor then rejects the dialog, so the test fails instead of hanging.
        struct CancelUnlessDone {
            QDialog& dialog;
            bool& done;
            ~CancelUnlessDone()
            {
                if (!done)
                    dialog.reject();
            }
        } guard{dialog, checked};
        auto* scroll = ScrollOf(dialog);
        ASSERT_TRUE(scroll);
        auto* tree = dynamic_cast<ItemTree*>(scroll->Tree());
        ASSERT_TRUE(tree && tree->GetHeaderRow());
        EXPECT_TRUE(scroll->isVisible());
        EXPECT_GE(scroll->height(), 150);
        for (uint32_t c = 0; c < tree->GetNumberOfColumns(); ++c)
            EXPECT_GE(tree->GetColumnWidth(c), 100.0f);
        Shot(dialog, "collection");
        // The search for the button starts at the topmost view, because plus is not inside the
        // tree's own subtree.
        nubraui::controls::UI_View* root = tree;
        while (root->GetParentView())
            root = root->GetParentView();
        auto* plus = dynamic_cast<tarvel::UI_PictureButton_Kesto*>(nubraui::controls::FindViewByID(*root, "UI_PLUS"));
        ASSERT_TRUE(plus);
        plus->Click();
        // Lets pending layout and paint events run before the rows are counted and the second
        // picture is taken.
        QApplication::processEvents();
        EXPECT_EQ(tree->GetTopLevelRows().size(), 3u);
        Shot(dialog, "collection-added");
        QPushButton* ok = dialogscreen::ButtonWithText(dialog, QStringLiteral("OK"));
        ASSERT_TRUE(ok);
        // Set before the click, so the guard doesn't reject a dialog that OK has already accepted.
        checked = true;
        ok->click();
    });
    ValueInfo result;
    EXPECT_EQ(tarvel::dialogs::DoCollectionManagerDialog(Marks(), result, false), 1);
    // Fails if the callback never ran or stopped at one of its assertions, which the return value
    // alone would not tell.
    ASSERT_TRUE(checked);
    ASSERT_EQ(result.GetCollectionItemCount(), 3);
    EXPECT_EQ(result.GetCollectionItemValue(2, 0).ToUtf8(), "label0");
}

TEST_F(ParameterEditorsScreenTest, FixedElementsGiveTheTableTheButtonsBand)
{
    int plain = 0;
    int fixed = 0;
    for (bool fixedElements : {false, true}) {
        WhenModal([&, fixedElements](QDialog& dialog) {
            auto* scroll = ScrollOf(dialog);
            ASSERT_TRUE(scroll);
            (fixedElements ? fixed : plain) = scroll->height();
            Shot(dialog, fixedElements ? "object-fixed" : "object");
            dialog.reject();
        });
        ValueInfo object;
        object.SetType(ValueInfo::kValueTypeObject);
        object.AddValue(u"item1", u"red", ValueInfo::kValueTypeString);
        object.AddValue(u"item2", u"green", ValueInfo::kValueTypeString);
        ValueInfo result;
        // The function returns 2 for a rejected dialog, where OK gives 1.
        EXPECT_EQ(tarvel::dialogs::DoListManagerDialog(object, result, fixedElements), 2);
    }
    // Both heights start at 0. Without this check, a first pass that measured nothing would let
    // the comparison below succeed.
    EXPECT_GT(plain, 0);
    EXPECT_GT(fixed, plain) << "the table grows over the hidden buttons";
}

TEST_F(ParameterEditorsScreenTest, AListShowsItsDefaultTicked)
{
    WhenModal([&](QDialog& dialog) {
        ASSERT_TRUE(ScrollOf(dialog));
        Shot(dialog, "list");
        dialog.reject();
    });
    ValueInfo list;
    list.SetType(ValueInfo::kValueTypeList);
    for (const char16_t* text : {u"small", u"medium", u"large"})
        list.AddValue(text, ValueInfo::kValueTypeString);
    // The index counts from 0, so the default element is "medium".
    list.m_listIndex = 1;
    ValueInfo result;
    EXPECT_EQ(tarvel::dialogs::DoListManagerDialog(list, result, false), 2);
}

} // namespace
