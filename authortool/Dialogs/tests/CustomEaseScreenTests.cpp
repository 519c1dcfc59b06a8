// The Custom Ease dialog on screen (offscreen), over the application's real
// main window: the curve editor paints the default diagonal with its end
// squares over the grid of a 24-frame tween, and a drag on the curve
// through the Qt widget bends it; OK writes the curve to the keyframe.
// With KESTO_SCREEN_GRAB set, the dialog's picture is saved there.
#include "Dialogs/CustomEaseIlskDialog.h"

#include "DialogScreenSupport.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "SketchView/tests/SketchViewFixture.h"

namespace {

class CustomEaseScreenTest : public testing::Test, protected dialogscreen::MainWindowApp {
protected:
    void SetUp() override { Start(); }
    void TearDown() override { Stop(); }
};

// The widget the curve editor draws in: the one under the middle of the
// dialog's area below its first row.
QWidget* CurveWidget(QDialog& dialog)
{
    QWidget* w = dialog.childAt(dialog.width() / 2, dialog.height() / 3);
    return w && w->width() >= 300 && w->height() >= 200 ? w : nullptr;
}

TEST_F(CustomEaseScreenTest, TheCurveAndTheGridArePaintedAndADragBendsTheCurve)
{
    sketchviewtest::StageDocument d;
    CPicLayer* layer = d.AddLayer({24, 1});
    layer->SetCurrent();
    sketchviewtest::TestSketchView view;
    view.SetPage(&d.scene);
    CPicFrame* frame = layer->GetFirstChild()->GetCPicFramePtr();
    ASSERT_NE(frame, nullptr);
    frame->SetKeyMode(CPicFrame::kClassicTween);
    frame->AllocateCustomEaseArray();
    bool checked = false;
    dialogscreen::WhenModal([&](QDialog& dialog) {
        QWidget* curve = CurveWidget(dialog);
        ASSERT_NE(curve, nullptr);
        const QImage before = curve->grab().toImage();
        const int w = before.width(), h = before.height();
        // The end squares: black around the plot's corners (4 px in), off the line.
        EXPECT_EQ(qGray(before.pixel(2, h - 2)), 0);
        EXPECT_EQ(qGray(before.pixel(w - 2, 2)), 0);
        // The diagonal dark in the middle; grid lines light grey somewhere on a row.
        EXPECT_LT(qGray(before.pixel(w / 2, h / 2)), 100);
        int grid = 0;
        for (int x = 5; x < w - 5; ++x)
            grid += qGray(before.pixel(x, 10)) == 235;
        EXPECT_GT(grid, 5) << "vertical grid lines cross the top row";
        if (const char* path = std::getenv("KESTO_SCREEN_GRAB"))
            dialog.grab().save(QString::fromLocal8Bit(path));
        // A drag from the middle of the diagonal up to three quarters.
        const QPoint middle(w / 2, h / 2), to(w / 2, 4 + (h - 8) / 4);
        QTest::mousePress(curve, Qt::LeftButton, {}, middle);
        QTest::mouseMove(curve, QPoint(w / 2, h / 2 - 20));
        QTest::mouseMove(curve, to);
        QTest::mouseRelease(curve, Qt::LeftButton, {}, to);
        const QImage after = curve->grab().toImage();
        EXPECT_EQ(qGray(after.pixel(to.x() + 2, to.y() + 2)), 0) << "the new anchor's square";
        EXPECT_EQ(qGray(before.pixel(to.x() + 2, to.y() + 2)), 255) << "white there before";
        if (const char* path = std::getenv("KESTO_SCREEN_GRAB"))
            dialog.grab().save(QString::fromLocal8Bit(path) + QStringLiteral(".after.png"));
        QPushButton* ok = dialogscreen::ButtonWithText(dialog, QStringLiteral("OK"));
        ASSERT_NE(ok, nullptr);
        checked = true;
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    bool changed = false;
    EXPECT_EQ(tarvel::dialogs::DoCustomEaseIlskDialog(&view, frame, changed), 1);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(checked);
    CustomEase all;
    ASSERT_TRUE(frame->GetCustomEase(CustomEase::kAll, all));
    EXPECT_EQ(all.GetNumPoints(), 3);
}

} // namespace
