/*
 * Checks the layout aids of the stage: grid, guides, draw modes, zoom and rulers. Each check opens
 * a document, binds its active stage view and holds a closer for as long as it uses that view. The
 * grid and guides cases edit a dialog model built on the view, apply it, and then check both the
 * model and the document behind the view. The ruler case follows one unit from the document
 * through the conversion functions to the two rulers on screen.
 */
#include "UnitTests/DrawingLayoutTest.h"

#include "AppFramework/SketchDoc.h"
#include "Dialogs/SketchControllerValidators.h"
#include "Dialogs/StageSettingsIlskDialogs.h"
#include "SketchView/SketchView.h"
#include "Stage/UI_Ruler.h"
#include "UnitTests/StageTestSupport.h"
#include "Utility/Units.h"
#include "shell/App.h"
#include "ui/documenttabs/SketchViewPanel.h"

#include <utility>

namespace KestoUnitTests {

using nubraunittesting::TestCase;
using nubraunittesting::TestContext;
using tarvel::model::GridSetupIlskDialogModel;
using tarvel::model::GuidesSetupIlskDialogModel;

namespace {

// The braces zero the whole colour first, so green and blue are 0. Alpha has to be set as well,
// because GridTest compares all the channels at once with the document's colour.
SRGB OpaqueRed()
{
    SRGB colour{};
    colour.rgb.alpha = 255;
    colour.rgb.red = 255;
    return colour;
}

} // namespace

nubraunittesting::Test* DrawingLayoutTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new TestCase<DrawingLayoutTest>("Grid", &DrawingLayoutTest::GridTest));
    suite->AddTest(new TestCase<DrawingLayoutTest>("Guides", &DrawingLayoutTest::GuidesTest));
    suite->AddTest(new TestCase<DrawingLayoutTest>("PreviewMode", &DrawingLayoutTest::PreviewModeTest));
    suite->AddTest(new TestCase<DrawingLayoutTest>("Magnification", &DrawingLayoutTest::MagnificationTest));
    suite->AddTest(new TestCase<DrawingLayoutTest>("Rulers", &DrawingLayoutTest::RulersTest));
    return suite;
}

// The first checks pin down what the media document holds, a yellow grid of 100 by 50 pixels with
// snapping off. Snapping, spacings, accuracy and colour are then given values that differ from
// these, so an apply that did nothing would fail.
void DrawingLayoutTest::GridTest(const TestContext& ctx)
{
    OpenFile(ctx, "grids.ksa", "DrawingLayout/Grids");
    // Declared before the model, and locals are destroyed in reverse order: the model goes first,
    // then the closer.
    std::unique_ptr<AutoCloseDocument> closer;
    CSketchView* view = BindActiveStage(closer, ActiveDocumentKind::Drawing);
    auto dlgModel = std::make_unique<GridSetupIlskDialogModel>(view);
    KS_UNITTEST_ASSERT(dlgModel->m_showGrid == 1);
    KS_UNITTEST_ASSERT(dlgModel->m_snapToGrid == 0);
    // The model holds spacings in a finer scale than the dialog shows. Dividing by m_unitFactor
    // gives the number in the current unit, which the next checks require to be pixels.
    KS_UNITTEST_ASSERT(dlgModel->m_gridSpacingX / dlgModel->m_unitFactor == 100);
    KS_UNITTEST_ASSERT(dlgModel->m_gridSpacingY / dlgModel->m_unitFactor == 50);
    KS_UNITTEST_ASSERT(dlgModel->m_units == 5);
    KS_UNITTEST_ASSERT(dlgModel->m_unitStr == u"px");
    KS_UNITTEST_ASSERT(dlgModel->m_snapAccuracy == 1);
    KS_UNITTEST_ASSERT(dlgModel->m_gridColor.rgb.red == 255);
    KS_UNITTEST_ASSERT(dlgModel->m_gridColor.rgb.green == 255);
    KS_UNITTEST_ASSERT(dlgModel->m_gridColor.rgb.blue == 0);

    dlgModel->m_showOverObjs = true;
    dlgModel->m_snapToGrid = true;
    // The numbers are now 50 and 100, but the texts still say 100 and 50 until the two calls below
    // rewrite them. Without those calls the old spacings would be applied.
    std::swap(dlgModel->m_gridSpacingX, dlgModel->m_gridSpacingY);
    // The model reads the spacings back from the texts the dialog shows.
    tarvel::sketch_controller::GetUnitString(dlgModel->m_units, dlgModel->m_gridSpacingX, dlgModel->m_gridSpacingXStr);
    tarvel::sketch_controller::GetUnitString(dlgModel->m_units, dlgModel->m_gridSpacingY, dlgModel->m_gridSpacingYStr);
    dlgModel->m_gridColor = OpaqueRed();
    dlgModel->m_snapAccuracy = 2;
    // The checks after this read the model again, so they also cover the way of the spacings from
    // number to text and back.
    KS_UNITTEST_ASSERT(dlgModel->ValidateAndApply());

    KS_UNITTEST_ASSERT(dlgModel->m_showOverObjs == 1);
    KS_UNITTEST_ASSERT(dlgModel->m_snapToGrid == 1);
    KS_UNITTEST_ASSERT(dlgModel->m_gridSpacingX / dlgModel->m_unitFactor == 50);
    KS_UNITTEST_ASSERT(dlgModel->m_gridSpacingY / dlgModel->m_unitFactor == 100);
    KS_UNITTEST_ASSERT(dlgModel->m_snapAccuracy == 2);
    KS_UNITTEST_ASSERT(dlgModel->m_gridColor.rgb.red == 255);
    KS_UNITTEST_ASSERT(dlgModel->m_gridColor.rgb.green == 0);
    KS_UNITTEST_ASSERT(dlgModel->m_gridColor.rgb.blue == 0);
    // What the document took.
    CSketchDoc* sketchDoc = view->GetDocument();
    KS_UNITTEST_ASSERT(sketchDoc != NULL);
    // The document keeps the spacing in twips as 16.16 fixed point. 50 pixels at 20 twips each are
    // 1000, shifted left by 16 bits to 65536000; 100 pixels give 131072000, which still fits in 32
    // bits.
    KS_UNITTEST_ASSERT(sketchDoc->GetGridSpacingX() == (50 * 20) << 16);
    KS_UNITTEST_ASSERT(sketchDoc->GetGridSpacingY() == (100 * 20) << 16);
    KS_UNITTEST_ASSERT(sketchDoc->GetSnapToGrid());
    // Compares the packed value, which includes the alpha that the channel checks on the model
    // leave out.
    KS_UNITTEST_ASSERT(sketchDoc->GetGridColor().all == OpaqueRed().all);
}

// Works like GridTest on the guide settings, then checks the guide lines stored in the media
// document.
void DrawingLayoutTest::GuidesTest(const TestContext& ctx)
{
    OpenFile(ctx, "guides.ksa", "DrawingLayout/Guides");
    std::unique_ptr<AutoCloseDocument> closer;
    CSketchView* view = BindActiveStage(closer, ActiveDocumentKind::Drawing);
    auto dlgModel = std::make_unique<GuidesSetupIlskDialogModel>(view);
    KS_UNITTEST_ASSERT(dlgModel->m_showGuides == 1);
    KS_UNITTEST_ASSERT(dlgModel->m_lockGuides == 0);
    KS_UNITTEST_ASSERT(dlgModel->m_snapToGuides == 1);
    KS_UNITTEST_ASSERT(dlgModel->m_snapAccuracy == 0);
    KS_UNITTEST_ASSERT(dlgModel->m_guidesColor.rgb.red == 0);
    KS_UNITTEST_ASSERT(dlgModel->m_guidesColor.rgb.green == 0);
    KS_UNITTEST_ASSERT(dlgModel->m_guidesColor.rgb.blue == 255);

    // Locking and snapping are turned to the opposite of what the document was opened with. The
    // accuracy is written with its old value, which must come through the apply unchanged.
    dlgModel->m_lockGuides = true;
    dlgModel->m_snapToGuides = false;
    dlgModel->m_guidesColor = OpaqueRed();
    dlgModel->m_snapAccuracy = 0;
    KS_UNITTEST_ASSERT(dlgModel->ValidateAndApply());
    KS_UNITTEST_ASSERT(dlgModel->m_lockGuides == 1);
    KS_UNITTEST_ASSERT(dlgModel->m_snapToGuides == 0);
    KS_UNITTEST_ASSERT(dlgModel->m_snapAccuracy == 0);
    KS_UNITTEST_ASSERT(dlgModel->m_guidesColor.rgb.red == 255);
    KS_UNITTEST_ASSERT(dlgModel->m_guidesColor.rgb.green == 0);
    KS_UNITTEST_ASSERT(dlgModel->m_guidesColor.rgb.blue == 0);
    CSketchDoc* sketchDoc = view->GetDocument();
    KS_UNITTEST_ASSERT(sketchDoc != NULL);
    KS_UNITTEST_ASSERT(sketchDoc->GetGuidesLocked());
    KS_UNITTEST_ASSERT(!sketchDoc->GetSnapToGuides());

    const VectorOfCGuideLine guides = dlgModel->m_savedGuides;
    // Built only for its unit factor, which turns the guide locations into the document's ruler
    // unit.
    const GridSetupIlskDialogModel gridModel(view);
    // The media document has guides; none would compare nothing.
    KS_UNITTEST_ASSERT(!guides.empty());
    // The guides must come in a fixed order, alternating in direction and 100 apart: index 0 is
    // horizontal at 100, index 1 vertical at 200, index 2 horizontal at 300.
    for (size_t i = 0; i < guides.size(); ++i) {
        const CGuideLine& guideLine = guides[i];
        // The location is made a double before the division, so a guide slightly off its place
        // fails the comparison and is not rounded to the expected number.
        const double guideLocation = static_cast<double>(guideLine.Location()) / gridModel.m_unitFactor;
        KS_UNITTEST_ASSERT(guideLine.IsVertical() == (i % 2 == 1));
        KS_UNITTEST_ASSERT(guideLocation == static_cast<double>(i * 100 + 100));
    }
}

void DrawingLayoutTest::PreviewModeTest(const TestContext&)
{
    OpenNewDrawingDocument();
    std::unique_ptr<AutoCloseDocument> closer;
    CSketchView* view = BindActiveStage(closer);
    for (int mode = 0; mode <= 4; ++mode) {
        view->SetDrawMode(mode);
        KS_UNITTEST_ASSERT_MSG(view->GetDrawMode() == mode, "mode " << mode);
    }
}

// Tests ratios and not absolute scales: each zoom is twice the one before, so the view's scale
// must double each time, whatever it is at 100%.
void DrawingLayoutTest::MagnificationTest(const TestContext& ctx)
{
    OpenFile(ctx, "magnification_smoke.ksa", "DrawingLayout/Magnification");
    std::unique_ptr<AutoCloseDocument> closer;
    CSketchView* view = BindActiveStage(closer);
    // Sets a known start of 1.0 in 16.16 fixed point, since the document may open at another zoom.
    // The factors that follow are 2, 4 and 8.
    view->ZoomView(0x10000, false);
    SFIXED previousScale = view->GetScale();
    for (SFIXED zoom : {0x20000, 0x40000, 0x80000}) {
        view->ZoomView(zoom, false);
        const SFIXED currentScale = view->GetScale();
        // The shift drops the fraction bits for the message: 0x40000 becomes 4, shown as 400%.
        KS_UNITTEST_ASSERT_MSG(currentScale == previousScale * 2, "zoom " << (zoom >> 16) * 100 << "%");
        previousScale = currentScale;
    }
}

// Each row gives a document, the twips in one of its ruler units and the unit's label. An inch is
// 1440 twips, a millimeter about 56.7, held as 57, and a centimeter is ten times that rounded
// value, 570. Pixels and points share the factor 20, so only the label tells them apart.
void DrawingLayoutTest::RulersTest(const TestContext& ctx)
{
    static constexpr struct {
        const char* file;
        int units;
        const char* unitString;
    } kRulers[] = {
        {"rulers_centimeters.ksa", 570, "cm"}, {"rulers_inches_decimals.ksa", 1440, "\""},
        {"rulers_inches.ksa", 1440, "\""},     {"rulers_millimeters.ksa", 57, "mm"},
        {"rulers_pixels.ksa", 20, "px"},       {"rulers_points.ksa", 20, "pt"},
    };
    for (const auto& ruler : kRulers)
        RulersTestHelper(ctx, "DrawingLayout/Rulers", ruler.file, ruler.units, ruler.unitString);
}

// Opens one document and closes it on return, so the next row's document is the active one when
// its turn comes.
void DrawingLayoutTest::RulersTestHelper(const TestContext& ctx, const char* folder, const char* fileName,
                                         int expectedUnits, const char* expectedUnitString)
{
    OpenFile(ctx, fileName, folder);
    std::unique_ptr<AutoCloseDocument> closer;
    CSketchView* view = BindActiveStage(closer, ActiveDocumentKind::Drawing);
    CSketchDoc* sDoc = view->GetDocument();
    KS_UNITTEST_ASSERT_MSG(sDoc != NULL, fileName);
    // The document's unit is a code. It is checked through the factor and the label derived from
    // it, so the table needs no codes.
    const int unit = sDoc->GetRulerUnits();
    const int unitScale = UnitFactor(unit);
    CString unitString;
    GetUnitString(unit, unitString);
    KS_UNITTEST_ASSERT_MSG(unitScale == expectedUnits, fileName);
    KS_UNITTEST_ASSERT_MSG(unitString == revozodod::utility::AsciiToUTF16(expectedUnitString), fileName);

    kestopro::App* app = kestopro::App::GetApp();
    SketchViewPanel* panel = app ? app->GetActiveSketchViewPanel() : nullptr;
    KS_UNITTEST_ASSERT(panel != NULL);
    // The rulers are switched on first if they are hidden, because the checks below need a ruler
    // object for each direction.
    if (!panel->RulersShown())
        panel->ShowRulers(true);
    StageRulers* rulers = panel->GetRulers();
    KS_UNITTEST_ASSERT(rulers != NULL);
    UI_RulerView* hView = rulers->GetRulerView(kRulerHorizontal);
    UI_RulerView* vView = rulers->GetRulerView(kRulerVertical);
    KS_UNITTEST_ASSERT(hView != NULL && vView != NULL);
    UI_Ruler* hR = hView->GetRuler();
    UI_Ruler* vR = vView->GetRuler();
    KS_UNITTEST_ASSERT(hR != NULL && vR != NULL);
    // unitScale already equals the table's value here, so this ties the rulers on screen to the
    // document's unit: for the centimeter file both must say 570.
    KS_UNITTEST_ASSERT_MSG(hR->GetTwipsPerUnit() == unitScale, fileName);
    KS_UNITTEST_ASSERT_MSG(vR->GetTwipsPerUnit() == unitScale, fileName);
    // Shows that each view holds the ruler of the direction it was asked for; the unit checks
    // alone would pass with the two exchanged.
    KS_UNITTEST_ASSERT(hR->GetOrientation() == kRulerHorizontal);
    KS_UNITTEST_ASSERT(vR->GetOrientation() == kRulerVertical);
}

} // namespace KestoUnitTests
