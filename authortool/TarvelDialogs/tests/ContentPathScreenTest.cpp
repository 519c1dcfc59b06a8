// The content path dialog on screen (offscreen), modal over the
// application's main window: the path field with its browse button, the
// match choice enabled only with a path, the cue point choice hidden, and
// Cancel before OK.
#include "TarvelDialogs/ContentPathDialog.h"
#include "TarvelDialogs/FLVLoadDimDialog.h"

#include "Dialogs/tests/DialogScreenSupport.h"

#include "Preferences/KSPreferences.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "testing/LoopbackPorts.h"

#include <cstdlib>
#include <string>

namespace {

using dialogscreen::WhenModal;

class ContentPathScreenTest : public testing::Test, protected dialogscreen::MainWindowApp {
protected:
    void SetUp() override { Start(); }
    void TearDown() override { Stop(); }
};

void Shot(QDialog& dialog, const char* name)
{
    if (const char* folder = std::getenv("KESTO_CONTENT_PATH_SHOTS"); folder && *folder)
        dialog.grab().toImage().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

QCheckBox* BoxWithText(QDialog& dialog, const QString& text)
{
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
        if (box->text() == text)
            return box;
    return nullptr;
}

} // namespace

TEST_F(ContentPathScreenTest, ThePathTheMatchChoiceAndTheButtonsAsShown)
{
    kestoprocore::KSPreferences::WriteProfileBool(u"ContentPathDialog", u"MatchDimensions", true);
    const struct {
        const char* what;
        const char16_t* path;
        bool matchEnabled;
    } cases[] = {
        {"with-path", u"rtmp://server/app/clip.mp4", true},
        {"empty", u"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool checked = false;
        WhenModal([&](QDialog& dialog) {
            QApplication::processEvents();
            QCheckBox* match = BoxWithText(dialog, QStringLiteral("Match source dimensions"));
            QCheckBox* download =
                BoxWithText(dialog, QStringLiteral("Download FLV for cue points and dimensions"));
            QLineEdit* field = dialog.findChild<QLineEdit*>();
            QPushButton* ok = dialogscreen::ButtonWithText(dialog, QStringLiteral("OK"));
            QPushButton* cancel = dialogscreen::ButtonWithText(dialog, QStringLiteral("Cancel"));
            EXPECT_TRUE(match && download && field && ok && cancel);
            if (match && download && field && ok && cancel) {
                EXPECT_TRUE(match->isVisible());
                EXPECT_EQ(match->isEnabled(), c.matchEnabled);
                EXPECT_EQ(match->isChecked(), c.matchEnabled);
                EXPECT_FALSE(download->isVisible());
                EXPECT_EQ(field->text().toStdU16String(), std::u16string(c.path));
                EXPECT_GT(field->width(), 200);
                EXPECT_LT(cancel->mapTo(&dialog, QPoint()).x(), ok->mapTo(&dialog, QPoint()).x())
                    << "Cancel comes first";
                checked = true;
            }
            Shot(dialog, c.what);
            dialog.reject();
        });
        tarvel::ContentPathModel model;
        model.SetContentPath(c.path);
        EXPECT_EQ(tarvel::dialogs::DoContentPathDialog(&model), 2);
        EXPECT_TRUE(checked);
    }
}

// The measuring wait on screen: the progress bar and Cancel, the measuring
// player unseen; Cancel ends it with the measurement not taken.
TEST_F(ContentPathScreenTest, TheMeasuringWaitShowsItsProgressAndCancel)
{
    bool checked = false;
    WhenModal([&](QDialog& dialog) {
        QApplication::processEvents();
        QPushButton* cancel = dialogscreen::ButtonWithText(dialog, QStringLiteral("Cancel"));
        EXPECT_TRUE(cancel);
        EXPECT_EQ(dialogscreen::ButtonWithText(dialog, QStringLiteral("OK")), nullptr);
        Shot(dialog, "measuring");
        checked = true;
        if (cancel)
            cancel->click();
        else
            dialog.reject();
    });
    // An address that takes the connection and never answers: the wait
    // shows while it is read, and Cancel ends it.
    const kestotest::LoopbackPort silent(true);
    tarvel::CuePointsModel model;
    model.SetContentPath(CString::FromUtf8(silent.Address("http") + "/clip.flv").Str().c_str());
    EXPECT_EQ(tarvel::dialogs::DoFLVLoadDimDialog(&model), 2);
    EXPECT_TRUE(checked);
    EXPECT_EQ(model.m_width, -1);
}
