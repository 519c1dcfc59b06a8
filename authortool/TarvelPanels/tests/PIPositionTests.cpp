// The position section's number conversions: typed values to twips (NaN,
// infinities and values past 32 bits are saturated so the range tests
// refuse them) and twips to the document's units.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SketchView/bench/BenchStage.h"
#include "Geometry/Curve.h"
#include "AppMessages/ToolMessages.h"
#include "Geometry/ShapeSelect.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "TarvelPanels/PIPositionSection.h"
#include "Utility/Units.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"

#include <memory>
#include <vector>

namespace {

using tarvel::TruncTwips;

TEST(PIPositionValues, TypedValuesBecomeTruncatedOrSaturatedTwips)
{
    constexpr int32_t lo = std::numeric_limits<int32_t>::min();
    constexpr int32_t hi = std::numeric_limits<int32_t>::max();
    struct Case {
        double value;
        int factor;
        int32_t twips;
    };
    const Case cases[] = {
        {1.999, 570, 1139},  // centimetres, toward zero
        {1.0, 57, 57},       // millimetres
        {-0.99, 20, -19},    // toward zero on the negative side too
        {150, 20, 3000},
        {std::nan(""), 20, lo},
        {std::numeric_limits<double>::infinity(), 20, hi},
        {-std::numeric_limits<double>::infinity(), 20, lo},
        {2e9, 20, hi},
        {-2e9, 20, lo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(TruncTwips(c.value, c.factor), c.twips);
    }
}

TEST(PIPositionValues, TwipsShowInTheUnitsOfTheDocumentAndPointsWithoutOne)
{
    struct Case {
        int unitType;
        int twips;
        double shown;
    };
    const Case cases[] = {{3, 570, 1.0}, {4, 57, 1.0}, {5, 2000, 100.0}, {2, 20, 1.0}, {0, 1440, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unitType);
        EXPECT_DOUBLE_EQ(c.twips / static_cast<double>(UnitFactor(c.unitType)), c.shown);
    }
    tarvel::PIPositionModel model;
    model.unitType = 5;
    model.RefreshUnitType();
    EXPECT_EQ(model.unitType, 2) << "no document: points";
    EXPECT_EQ(model.Factor(), 20);
}

TEST(PIPositionValues, TheSectionServesStageObjectsOnly)
{
    tarvel::PIPositionSection section;
    for (int type : {1, 2, 3, 4, 7, 8, 9, 10, 12, 13, 14, 15, 16, 19, 20, 26})
        EXPECT_TRUE(section.SectionSupportsSelectionType(type)) << type;
    for (int type : {0, 5, 6, 11, 21, 25, 27, 28, 32, 34})
        EXPECT_FALSE(section.SectionSupportsSelectionType(type)) << type;
    EXPECT_EQ(section.GetSectionType(), 2);
    EXPECT_EQ(section.GetModelID(), 1);
    EXPECT_EQ(std::u16string(section.GetLayoutName()), u"piSymbolPosition");
}

} // namespace

namespace {

// A stage object with a 3D matrix, or without one.
class PosSyncObject : public CPicObj
{
public:
    explicit PosSyncObject(bool threeD) : CPicObj(false), m_threeD(threeD) {}
    bool HasMatrix3D() override { return m_threeD; }

private:
    bool m_threeD;
};

// The section's controls and controller over a model of a selection that
// has no stage view.
struct PosSyncSection {
    PosSyncSection() : manager(nullptr)
    {
        model.SetManager(&manager);
        section = tarvel::PISection::Make<tarvel::PIPositionSection>();
        section->widthField = std::make_shared<tarvel::UI_HotTextNumber_Kesto>();
        section->heightField = std::make_shared<tarvel::UI_HotTextNumber_Kesto>();
        section->xField = std::make_shared<tarvel::UI_HotTextNumber_Kesto>();
        section->yField = std::make_shared<tarvel::UI_HotTextNumber_Kesto>();
        section->lockButton = std::make_shared<tarvel::UI_LockButton_Kesto>();
        section->CreateController();
        section->GetPositionController()->SetModel(&model);
    }
    // W, H, X and Y enabled, after the controls are shown for `objects`.
    std::vector<bool> EnabledFor(const std::vector<CPicObj*>& objects)
    {
        manager.GetSelection().objects = objects;
        model.current = SRECT{0, 2000, 0, 1000};
        section->GetPositionController()->SyncInfo();
        return {section->widthField->IsEnabled(), section->heightField->IsEnabled(), section->xField->IsEnabled(),
                section->yField->IsEnabled()};
    }
    tarvel::PIManager manager;
    tarvel::PIPositionModel model;
    std::shared_ptr<tarvel::PIPositionSection> section;
};

TEST(PIPositionSync, StaticTextAndThreeDObjectsDisableTheFieldsTheyCannotTake)
{
    PosSyncSection pos;
    auto text = [](int type, int orientation, bool rotated) {
        auto t = std::make_unique<CPicText>();
        t->SetTextType(type);
        t->SetOrientation(orientation);
        if (rotated) {
            MATRIX m;
            MatrixIdentity(&m);
            m.b = 0x8000;
            m.c = -0x8000;
            t->SetMatrix(&m);
        }
        return t;
    };
    auto horizontal = text(CPicText::textStatic, 0, false);
    auto vertical = text(CPicText::textStatic, 1, false);
    auto turned = text(CPicText::textStatic, 0, true);
    auto dynamic = text(CPicText::textDynamic, 0, false);
    PosSyncObject flat(false), deep(true), deeper(true);
    const struct {
        const char* what;
        std::vector<CPicObj*> objects;
        std::vector<bool> enabled; // W, H, X, Y
    } cases[] = {
        {"horizontal static text: no height", {horizontal.get()}, {true, false, true, true}},
        {"vertical static text: no width", {vertical.get()}, {false, true, true, true}},
        {"rotated static text: both", {turned.get()}, {true, true, true, true}},
        {"dynamic text: both", {dynamic.get()}, {true, true, true, true}},
        {"a 3D object: no X and Y", {&deep}, {true, true, false, false}},
        {"all objects 3D: no X and Y", {&deep, &deeper}, {true, true, false, false}},
        {"some objects 3D: X and Y", {&deep, &flat}, {true, true, true, true}},
        {"a flat object: everything", {&flat}, {true, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pos.EnabledFor(c.objects), c.enabled);
    }
    pos.manager.GetSelection().objects.clear();
}

// Adds a selected stroke from a to b (twips) to the drawing of a frame.
void PosSyncAddSelectedStroke(CPicShape* frame, SPOINT a, SPOINT b)
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 20;
    line.fill.color.all = 0xff000000;
    const uint16_t index = ShapeFindLine(&frame->shape, &line);
    PointShift(&a, shapeUnitShift);
    PointShift(&b, shapeUnitShift);
    CURVE c;
    CurveSetLine(&a, &b, &c);
    SHAPE_EDGE* e = nullptr;
    ASSERT_EQ(ShapeEdgeCreate(&c, &e), 0);
    e->line = index;
    ASSERT_EQ(ShapeMergeSplitEdge(&frame->shape, e), 0);
    QTREE_ITER iter;
    QTreeIterInit(&iter, &frame->shape.qtree, 0, nullptr);
    while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter))
        ShapeEdgeSelectLine(&frame->shape, edge, 1);
}

TEST(PIPositionSync, OneSelectedLineTakesNoSizeAcrossItself)
{
    const struct {
        const char* what;
        std::vector<SPOINT> ends; // pairs of stroke ends
        SRECT bounds;
        bool width, height;
        int layer = 0; // of the first frame the view's walk gives (0), or another layer's
    } cases[] = {
        {"one horizontal line: no height", {{1000, 500}, {3000, 500}}, SRECT{1000, 3000, 500, 500}, true, false},
        {"one vertical line: no width", {{1000, 500}, {1000, 2500}}, SRECT{1000, 1000, 500, 2500}, false, true},
        {"one slanted line: both", {{1000, 500}, {3000, 900}}, SRECT{1000, 3000, 500, 900}, true, true},
        {"two lines in a row: both", {{1000, 500}, {3000, 500}, {4000, 500}, {6000, 500}},
         SRECT{1000, 6000, 500, 500}, true, true},
        // The selection's rectangle holds the stroke: the line itself counts.
        {"one horizontal line in its stroke's rectangle", {{1000, 500}, {3000, 500}}, SRECT{990, 3010, 490, 510},
         true, false},
        {"one horizontal line on another layer", {{1000, 500}, {3000, 500}}, SRECT{1000, 3000, 500, 500}, true, false,
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        benchstage::BenchStage stage;
        stage.ShowAt(3277);
        CViewParentIter frames(stage.view.get(), 1);
        CPicShape* frame = frames.NextFrame();
        for (int i = 0; i < c.layer && frame; ++i)
            frame = frames.NextFrame();
        ASSERT_TRUE(frame);
        for (size_t i = 0; i + 1 < c.ends.size(); i += 2)
            PosSyncAddSelectedStroke(frame, c.ends[i], c.ends[i + 1]);
        PosSyncSection pos;
        pos.manager.GetSelection().view = stage.view.get();
        PosSyncObject stand(false); // the selection is not empty
        pos.manager.GetSelection().objects = {&stand};
        pos.model.current = c.bounds;
        pos.section->GetPositionController()->SyncInfo();
        EXPECT_EQ(pos.section->widthField->IsEnabled(), c.width);
        EXPECT_EQ(pos.section->heightField->IsEnabled(), c.height);
        pos.manager.GetSelection().objects.clear();
        pos.manager.GetSelection().view = nullptr;
    }
}

// An instance of a new symbol placed in `d`, moved to `x`, `y` (twips).
CPicSymbol* PlaceInstanceAt(symboltest::SymbolDocument& d, SCOORD x, SCOORD y)
{
    CPicSymbol* instance = d.Place(d.AddSymbol(1, {1}));
    MATRIX own;
    MatrixIdentity(&own);
    own.tx = x;
    own.ty = y;
    instance->SetMatrix(&own);
    return instance;
}

// `object` alone selected in the section's selection, its frame `frame`.
void SelectWithFrame(PosSyncSection& pos, CPicObj* object, const SRECT& frame)
{
    pos.manager.GetSelection().objects = {object};
    pos.manager.GetSelection().SetSelectedFrame(frame);
}

// The section's fields show the place and size given (points).
void ExpectFieldsShow(PosSyncSection& pos, double x, double y, double width, double height)
{
    EXPECT_DOUBLE_EQ(pos.model.x, x);
    EXPECT_DOUBLE_EQ(pos.model.y, y);
    EXPECT_DOUBLE_EQ(pos.model.width, width);
    EXPECT_DOUBLE_EQ(pos.model.height, height);
}

TEST(PIPositionSync, ASymbolInAMotionSpanShowsWhereTheTweenPutsIt)
{
    symboltest::SymbolDocument d;
    CPicSymbol* instance = PlaceInstanceAt(d, 2000, 1000);
    d.content->SetCurrentFrame(5);

    PosSyncSection pos;
    SelectWithFrame(pos, instance, SRECT{2000, 3000, 1000, 1500});
    const struct {
        const char* what;
        int keyMode;
        double x, y, width, height; // points (no document units)
    } cases[] = {
        {"in a motion span: the tween's place and bounds", CPicFrame::kMotionSpan, 130, 40, 100, 50},
        {"in a classic tween: its own place, the selection's bounds", CPicFrame::kClassicTween, 100, 50, 50, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The span's record of frame 5, the playhead's: moved by (600, -200).
        d.key->SetKeyMode(c.keyMode);
        d.key->AllocateBetweenFrameData(1);
        CBetweenInfo* record = d.key->GetBetweenInfo(5, 0);
        MatrixIdentity(&record->m_matrix);
        record->m_matrix.tx = 600;
        record->m_matrix.ty = -200;
        record->m_bounds = SRECT{2600, 4600, 800, 1800};
        pos.section->GetPositionController()->SyncXYWH(false, false);
        ExpectFieldsShow(pos, c.x, c.y, c.width, c.height);
    }
    pos.manager.GetSelection().objects.clear();
}

// While a tool draws an object the fields show the rectangle it spans,
// whatever the selection held here names: a primitive tool selects each
// object it draws and takes it back at the next move, so what is held may
// be gone (reading it stopped the program during an oval primitive drag).
TEST(PIPositionSync, WhileAToolDrawsTheFieldsShowItsRectangleAndNotTheSelection)
{
    symboltest::SymbolDocument d;
    CPicSymbol* instance = PlaceInstanceAt(d, 2000, 1000);
    PosSyncSection pos;
    SelectWithFrame(pos, instance, SRECT{2000, 3000, 1000, 1500});
    const struct {
        const char* what;
        SRECT spans;
        double x, y, width, height; // points (no document units)
    } cases[] = {
        {"a rectangle spanned", SRECT{4000, 6000, 1000, 3000}, 200, 50, 100, 100},
        {"another, away from the selection", SRECT{-400, 600, 3000, 3100}, -20, 150, 50, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pos.section->GetPositionController()->ListenToMessage(
            kestopro::messaging::ToolCreatingObjectMessage{c.spans, SPOINT{c.spans.xmax, c.spans.ymax}});
        ExpectFieldsShow(pos, c.x, c.y, c.width, c.height);
    }
    pos.manager.GetSelection().objects.clear();
}

} // namespace
