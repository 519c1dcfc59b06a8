// The Stroke Style dialog on screen (offscreen), over the application's
// real main window: the thickness is an editable popup whose text is
// selected at opening and that takes typing; a refused thickness committed
// puts back the last accepted one (the field stays a field); Return in it
// does not close the dialog; an entry chosen from the list becomes its
// text; OK hands the thickness back.
#include "Dialogs/LineStyleIlskDialog.h"

#include "DialogScreenSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class LineStyleScreenTest : public testing::Test, protected dialogscreen::MainWindowApp {
protected:
    void SetUp() override { Start(); }
    void TearDown() override { Stop(); }
};

TEST_F(LineStyleScreenTest, TheThicknessIsTypedOrChosenAndReturnKeepsTheDialogOpen)
{
    bool checked = false;
    dialogscreen::WhenModal([&](QDialog& dialog) {
        QComboBox* thickness = nullptr;
        for (auto* combo : dialog.findChildren<QComboBox*>())
            if (combo->isEditable())
                thickness = combo;
        ASSERT_NE(thickness, nullptr) << "one editable popup";
        EXPECT_EQ(thickness->lineEdit()->text(), QStringLiteral("2"));
        EXPECT_EQ(thickness->lineEdit()->selectedText(), QStringLiteral("2")) << "selected at opening";
        // 250 points: 25 is taken while typing, 250 refused on commit.
        thickness->lineEdit()->selectAll();
        QTest::keyClicks(thickness->lineEdit(), QStringLiteral("250"));
        QTest::keyClick(thickness->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(thickness->isEditable());
        EXPECT_EQ(thickness->lineEdit()->text(), QStringLiteral("25"));
        thickness->lineEdit()->setFocus();
        thickness->lineEdit()->selectAll();
        QTest::keyClicks(thickness->lineEdit(), QStringLiteral("5"));
        QTest::keyClick(thickness->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible()) << "Return does not close the dialog";
        EXPECT_TRUE(thickness->isEditable()) << "the field stays a field";
        // An entry chosen from the list becomes the field's text.
        const int four = thickness->findText(QStringLiteral("4"));
        ASSERT_GE(four, 0);
        emit thickness->activated(four);
        EXPECT_EQ(thickness->lineEdit()->text(), QStringLiteral("4"));
        QPushButton* ok = dialogscreen::ButtonWithText(dialog, QStringLiteral("OK"));
        ASSERT_NE(ok, nullptr);
        checked = true;
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 40;
    EXPECT_EQ(tarvel::dialogs::DoLineStyleIlskDialog(line), 1);
    EXPECT_TRUE(checked);
    EXPECT_EQ(line.thickness, 80);
}

} // namespace
