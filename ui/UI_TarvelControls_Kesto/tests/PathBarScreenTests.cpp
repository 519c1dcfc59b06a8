// The path bar on screen (offscreen), in the real main window at scale 1
// and 2: a narrow bar of five atoms scrolled to its current one shows both
// ellipses, and the left one opens the whole path over the bar.
#include "ui/UI_TarvelControls_Kesto/PathBar.h"
#include "nubraui/controls/QtControls.h"

#include <QWheelEvent>
#include "ui/UI_TarvelControls_Kesto/tests/ControlsScreenFixture.h"

namespace tarvel {
namespace {

using nubraui_kesto::controls::UI_PathBar;
using nubraui_kesto::controls::UI_WholePathPopup;

class PathBarScreenTest : public ControlsScreenTest {
protected:
    static QWidget* ShownPopup()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && (top->windowFlags() & Qt::Popup) == Qt::Popup)
                return top;
        return nullptr;
    }
};

TEST_P(PathBarScreenTest, ANarrowBarShowsBothEllipsesAndOpensTheWholePath)
{
    auto bar = std::make_shared<UI_PathBar>();
    bar->SetFrame({10, 10, 150, 22});
    {
        nubraui_kesto::controls::UI_ScUpdatePathBar batch(bar.get());
        int i = 0;
        for (const char16_t* label : {u"Scene 1", u"Symbol 1", u"Symbol 2", u"Symbol 3", u"Symbol 4"}) {
            bar->AddPathAtom(nullptr, label, nullptr, i == 0 ? "Scene" : "", false, i == 2);
            ++i;
        }
    }
    QWidget* widget = nubraui::controls::MakeControlWidget(*bar, host);
    widget->show();
    EXPECT_TRUE(bar->GetLeftEllipsis()->IsVisible());
    EXPECT_TRUE(bar->GetRightEllipsis()->IsVisible());
    const QImage image = Grab(*widget, "pathbar");
    ASSERT_FALSE(image.isNull());
    // The "..." of both ends are drawn dark on the light bar: three dots
    // along one row.
    auto dots = [&](double x0, double x1) {
        int most = 0;
        for (double y = 4; y < 20; y += 0.5)
            most = std::max(most, DarkRuns(image, y, x0, x1));
        return most;
    };
    EXPECT_EQ(dots(1, 17), 3);
    EXPECT_EQ(dots(150 - 17, 150 - 1), 3);

    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(9, 11));
    QApplication::processEvents();
    ASSERT_TRUE(bar->IsWholePathPopupShown());
    QWidget* popup = ShownPopup();
    ASSERT_NE(popup, nullptr);
    const QImage rows = Grab(*popup, "wholepath");
    EXPECT_EQ(popup->width(), 150);
    EXPECT_EQ(popup->height() % 18, 0);
    EXPECT_GE(popup->height(), 36);
    EXPECT_EQ(popup->mapToGlobal(QPoint(0, 0)), widget->mapToGlobal(QPoint(0, 0)));
    // Any key closes it (the keys go to the popup's focused content).
    QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, Qt::Key_A);
    QApplication::processEvents();
    EXPECT_FALSE(bar->IsWholePathPopupShown());
    // Qt closing the popup on its own (a press outside it) closes it for
    // the bar too.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(9, 11));
    QApplication::processEvents();
    ASSERT_TRUE(bar->IsWholePathPopupShown());
    ShownPopup()->hide();
    QApplication::processEvents();
    EXPECT_FALSE(bar->IsWholePathPopupShown());
    EXPECT_EQ(ShownPopup(), nullptr);

    // On a monitor lower than the rows the popup is cut to it, and the
    // wheel over it scrolls the rows.
    const QPoint barTop = widget->mapToGlobal(QPoint(0, 0));
    nubraui::controls::SetMonitorRectSource([barTop](const nubraui::controls::RectF&) {
        return nubraui::controls::RectF{0, static_cast<float>(barTop.y()), 1400, 20};
    });
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(9, 11));
    QApplication::processEvents();
    auto cut = std::dynamic_pointer_cast<UI_WholePathPopup>(bar->GetPopup());
    QWidget* cutPopup = ShownPopup();
    ASSERT_TRUE(cut && cutPopup);
    EXPECT_EQ(cutPopup->height(), 20);
    QWheelEvent wheel(QPointF(5, 5), cutPopup->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(cutPopup, &wheel);
    EXPECT_GT(cut->GetRowsScrollView()->GetScrollPosition().y, 0);
    EXPECT_TRUE(bar->IsWholePathPopupShown());
    nubraui::controls::InstallQtDialogPresenter();
    bar->ClosePopup();
    delete widget;
}

INSTANTIATE_TEST_SUITE_P(Scales, PathBarScreenTest, ::testing::Values("", "2"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(*info.param ? "Scale2" : "Scale1");
                         });

} // namespace
} // namespace tarvel
