// The template preview on screen (offscreen), in the real main window at
// scale 1 and 2: the shapes of the Shapes example, opened invisibly.
#include "ui/UI_TarvelControls_Kesto/TemplatePreview.h"
#include "ui/UI_TarvelControls_Kesto/tests/ControlsScreenFixture.h"

#include <set>

namespace tarvel {
namespace {

using PreviewScreenTest = ControlsScreenTest;

TEST_P(PreviewScreenTest, TheShapesExampleShowsItsShapes)
{
    auto preview = std::make_shared<TemplatePreview>();
    preview->SetFrame({20, 20, 220, 160});
    ASSERT_TRUE(preview->PreviewFromDisk(
        CString::FromUtf8(std::string(KESTO_EXAMPLES_DIR) + "/Shapes/Shapes.xks")));
    QWidget* widget = nubraui::controls::MakeControlWidget(*preview, host);
    widget->show();
    const QImage image = Grab(*widget, "preview");
    ASSERT_FALSE(image.isNull());
    // Several strong colours of the shapes, not only the white stage.
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (c.saturation() > 120)
                colours.insert(c.rgb() & 0xF0F0F0u);
        }
    EXPECT_GE(colours.size(), 2u);
    // The same places at either density: the red rectangle, the green
    // circle's rim and the orange bar.
    const QColor red = At(image, 50, 40);
    EXPECT_GT(red.red(), 150);
    EXPECT_LT(red.green(), 80);
    const QColor green = At(image, 140, 50);
    EXPECT_GT(green.green(), red.green() + 50);
    EXPECT_LT(green.red(), 120);
    const QColor orange = At(image, 100, 120);
    EXPECT_GT(orange.red(), 150);
    EXPECT_GT(orange.green(), 60);
    EXPECT_LT(orange.blue(), 60);
    delete widget;
    preview->Destroy();
}

INSTANTIATE_TEST_SUITE_P(Scales, PreviewScreenTest, ::testing::Values("", "2"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(*info.param ? "Scale2" : "Scale1");
                         });

} // namespace
} // namespace tarvel
