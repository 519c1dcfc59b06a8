// The skin chooser on screen (offscreen), modal over the application's
// main window: Cancel stands before OK, a skin that no folder has opens on
// the custom entry with its URL in the field, and Cancel leaves the choice.
#include "Dialogs/SelectSkin.h"
#include "Dialogs/SelectSkinView.h"

#include "DialogScreenSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class SelectSkinScreenTest : public testing::Test, protected dialogscreen::MainWindowApp {
protected:
    void SetUp() override { Start(); }
    void TearDown() override { Stop(); }
};

TEST_F(SelectSkinScreenTest, TheCustomSkinOpensInTheURLFieldAndCancelKeepsTheChoice)
{
    tarvel::SelectSkin choice;
    choice.m_skinColor = CString(u"#666666");
    choice.m_skinAlpha = CString(u"0.85");
    choice.Init(CString(u"skins/Own.swf"), 3);
    bool checked = false;
    dialogscreen::WhenModal([&](QDialog& dialog) {
        QPushButton* ok = dialogscreen::ButtonWithText(dialog, QStringLiteral("OK"));
        QPushButton* cancel = dialogscreen::ButtonWithText(dialog, QStringLiteral("Cancel"));
        ASSERT_TRUE(ok && cancel);
        EXPECT_LT(cancel->x(), ok->x());
        bool shown = false;
        for (auto* field : dialog.findChildren<QLineEdit*>())
            shown = shown || (field->text() == QStringLiteral("skins/Own.swf") && field->isEnabled());
        EXPECT_TRUE(shown);
        if (const char* shot = std::getenv("KESTO_SKIN_CHOOSER_SHOT"); shot && *shot)
            dialog.grab().save(QString::fromUtf8(shot));
        QTest::mouseClick(cancel, Qt::LeftButton);
        checked = true;
    });
    EXPECT_EQ(tarvel::dialogs::DoSelectSkinIlskDialog(choice), 2);
    EXPECT_TRUE(checked);
    EXPECT_EQ(choice.m_skinPath.ToUtf8(), "skins/Own.swf");
}

} // namespace
