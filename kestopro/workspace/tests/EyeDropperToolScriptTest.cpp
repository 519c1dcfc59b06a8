// The eyedropper driven through the stage node: what a click on a stroke, a
// fill, a gradient, a text or empty stage hands to which tool, the swatch it
// adds as its own step, Shift's colour for everything, and the cursors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/ColorList.h"
#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/EyeDropperTool.h"
#include "DrawingTools/TextTool.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/Shape.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "XKSBinding/KestoXKSDocument.h"
#include "XKSBinding/XKSClipboardUtilities.h"
#include "kestopro/workspace/tests/ToolScriptStage.h"
#include "nubraui/controls/ScreenAccess.h"

namespace {

using tooltest::ToolScriptStage;

// Answers one colour for every screen point and counts the reads.
class EdFixedScreen : public nubraui::controls::ScreenSampler
{
public:
    bool Sample(float, float, nubraui::drawbot::ColorRGBA& colour) override
    {
        // Failed reads count too, so a test can tell a read that failed from one that was never
        // made.
        ++reads;
        if (!ok) {
            // A failed read still writes a colour, opaque black, and the caller gets false with
            // it. The failing half of the empty stage test expects exactly this as 0xFF000000.
            colour = {0, 0, 0, 1};
            return false;
        }
        // Three different channels, so swapped ones would show: the packed word is 0xFF204060,
        // alpha first, then red, green and blue.
        colour = {0x20 / 255.f, 0x40 / 255.f, 0x60 / 255.f, 1};
        return true;
    }
    bool ok = true;
    int reads = 0;
};

uint32_t EdColourWord(const TarvelColorDef& def) { return def.GetRGB().all; }

// Holds one stage with one drawn rectangle and a fake screen. The tools and the colour manager are
// shared by the whole process and outlive a test, so SetUp sets the current colours anew each
// time.
class EyeDropperScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sampler goes in before any script runs, and the one it replaces is kept for
        // TearDown.
        previous = nubraui::controls::SetScreenSampler(&screen);
        // Fill and stroke are set before the drawing because the rectangle takes the current ones.
        // Tests later find its fill by this exact word.
        SetFill(0xFF123456u);
        theColorManager.SetStrokeColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{0, 0, 0, 1}, true), false);
        // With snapping off the box is exactly x 1000 to 3000, y 1000 to 2000. So (2000, 1000)
        // lies on the top stroke, (2000, 1500) in the middle of the fill and (6000, 5000) on empty
        // stage.
        s.Run("snap off; tool rect; down 1000,1000tw; move 2000,1500tw; up 3000,2000tw");
    }
    void TearDown() override
    {
        s.Run("tool arrow");
        // The fake screen is a member of the fixture and dies with it, so the global pointer has
        // to be set back here or it would dangle.
        nubraui::controls::SetScreenSampler(previous);
    }
    // Takes the red, green and blue of the word; its alpha byte is ignored and the colour is
    // always set opaque.
    static void SetFill(uint32_t word)
    {
        SRGB c;
        c.all = word;
        theColorManager.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{c.rgb.red / 255.f,
                                                                                          c.rgb.green / 255.f,
                                                                                          c.rgb.blue / 255.f, 1},
                                                             true), false);
    }
    static CKestoToolManager* Tools() { return CKestoToolManager::GetInstance(); }
    static uint32_t FillWord()
    {
        TarvelColorDef def(nubraui::drawbot::ColorRGBA{}, true);
        theColorManager.GetFillColor(&def);
        return EdColourWord(def);
    }
    static uint32_t StrokeWord()
    {
        TarvelColorDef def(nubraui::drawbot::ColorRGBA{}, true);
        theColorManager.GetStrokeColor(&def);
        return EdColourWord(def);
    }
    // The rectangle's fill becomes `fill`.
    void ChangeFill(const SHAPE_FILL& fill)
    {
        SHAPE* shape = &s.Frame()->shape;
        SHAPE_FILL old{};
        old.color.all = 0xFF123456u;
        ShapeChangeFill(shape, ShapeFindFill(shape, &old), ShapeFindFill(shape, const_cast<SHAPE_FILL*>(&fill)));
    }
    // Every stroke style of the rectangle takes `colour` (a word of 0 too,
    // as a file may hold it).
    void ChangeStrokeColour(uint32_t colour)
    {
        // Writes straight into the shape's line table, past the tools and the colour manager, so
        // the word arrives as given, the other line fields stay and the current stroke colour does
        // not change.
        SHAPE* shape = &s.Frame()->shape;
        for (uint16_t i = 0; i < shape->nLines; ++i)
            shape->lines[i].fill.color.all = colour;
    }
    CColorList* Solids() { return s.Doc()->GetColorList(); }

    // Declared before the stage, so it is destroyed after it and stays valid for as long as the
    // stage exists.
    EdFixedScreen screen;
    nubraui::controls::ScreenSampler* previous = nullptr;
    ToolScriptStage s;
};

TEST_F(EyeDropperScript, AStrokeGoesToTheInkBottleWithColourZeroSubstituted)
{
    ChangeStrokeColour(0);
    s.Run("tool eyeDropper; click 2000,1000tw");

    // One click both picks and changes tools: the eyedropper is no longer current afterwards.
    EXPECT_EQ(Tools()->GetActiveTool(), static_cast<TOOL*>(Tools()->Pencil()));
    EXPECT_EQ(Tools()->Pencil()->GetMode(), 3);
    // A picked word of 0 is handed on as 0x00010101, in the tool's stroke style and in the current
    // stroke colour alike. The thickness of 20 comes through unchanged.
    EXPECT_EQ(Tools()->Pencil()->strokeStyle.fill.color.all, 0x00010101u);
    EXPECT_EQ(Tools()->Pencil()->strokeStyle.thickness, 20);
    EXPECT_EQ(StrokeWord(), 0x00010101u);
    EXPECT_EQ(screen.reads, 0);
}

// The whole line becomes the current stroke: pattern, cap, join and scale
// travel with the width, and the selected rectangle keeps its own strokes.
TEST_F(EyeDropperScript, AStrokePickCarriesTheWholeLineStyle)
{
    SHAPE* shape = &s.Frame()->shape;
    // All the lines get the same values, so it does not matter which of them the click on the top
    // edge hits.
    for (uint16_t i = 0; i < shape->nLines; ++i) {
        SHAPE_LINE& line = shape->lines[i];
        line.fill.color.all = 0xFF884422u;
        line.thickness = 60;
        line.style = SHAPE_LINE::lineDashed;
        line.param1 = 12;
        line.param2 = 7;
        line.capType = 2;
        line.joinType = 1;
        line.scaleType = 3;
    }
    // A copy taken by value before the click. A reference would compare the shape with itself in
    // the loop at the end.
    const SHAPE_LINE picked = shape->lines[0];
    // The arrow click selects the rectangle first, so the pick is made while a selection exists
    // that it could have altered.
    s.Run("tool arrow; click 2000,1500tw; tool eyeDropper; click 2000,1000tw");
    // The colour manager's line and the ink bottle's own strokeStyle are separate copies. This one
    // is checked field by field, the other as a whole against the picked line.
    const SHAPE_LINE current = theColorManager.m_strokeLine;
    EXPECT_EQ(current.thickness, 60);
    EXPECT_EQ(current.style, SHAPE_LINE::lineDashed);
    EXPECT_EQ(current.param1, 12);
    EXPECT_EQ(current.param2, 7);
    EXPECT_EQ(current.capType, 2);
    EXPECT_EQ(current.joinType, 1);
    EXPECT_EQ(current.scaleType, 3);
    EXPECT_EQ(StrokeWord(), 0xFF884422u);
    EXPECT_TRUE(ShapeLineEqual(&Tools()->Pencil()->strokeStyle, &picked));
    for (uint16_t i = 0; i < shape->nLines; ++i)
        EXPECT_TRUE(ShapeLineEqual(&shape->lines[i], &picked)) << i;
}

TEST_F(EyeDropperScript, FillsGoToThePaintBucketAndANewSwatchIsItsOwnStep)
{
    struct Case {
        const char* name;
        uint8_t style;
    };
    for (const Case& c : {Case{"solid", SHAPE_FILL::fillSolid}, Case{"linear", SHAPE_FILL::fillLinearGradient}}) {
        SCOPED_TRACE(c.name);
        // Each case has a stage of its own, so swatch lists and undo steps start afresh. The
        // current fill carries over between cases: the solid case picks 0xFF123456 again, which
        // leaves the colour the linear case needs to find its rectangle's fill.
        ToolScriptStage stage;
        stage.Run("snap off; tool rect; down 1000,1000tw; move 2000,1500tw; up 3000,2000tw");
        SHAPE_FILL fill{};
        fill.color.all = 0xFF123456u;
        if (c.style != SHAPE_FILL::fillSolid) {
            fill.style = c.style;
            // The scale maps the gradient's square of 32768 units onto the box: 4000 / 65536 *
            // 32768 = 2000 twips wide and 2000 / 65536 * 32768 = 1000 high, centred on (2000,
            // 1500).
            fill.matrix = MATRIX{4000, 0, 0, 2000, 2000, 1500};
            fill.gradCount = 2;
            fill.posArray[1] = 255;
            fill.colorArray[0].all = 0xFF0000FFu;
            fill.colorArray[1].all = 0xFFABCDEFu;
            SHAPE* shape = &stage.Frame()->shape;
            SHAPE_FILL old{};
            old.color.all = 0xFF123456u;
            // The old fill is looked up by value, so `old` must match the drawn one in full:
            // solid, which is style 0, with the same colour word.
            ShapeChangeFill(shape, ShapeFindFill(shape, &old), ShapeFindFill(shape, &fill));
        }
        // Solid colours and gradients live in two different lists of the document, so the count
        // has to be taken on the one that fits the case.
        CColorList* list = c.style == SHAPE_FILL::fillSolid ? stage.Doc()->GetColorList()
                                                             : stage.Doc()->GetSpecialFillList();
        ASSERT_NE(list, nullptr);
        // The fill must not be in the list yet, or the pick would add nothing and the count and
        // step checks below would fail.
        ASSERT_EQ(list->FindColor(&fill), nullptr);
        const int count = list->GetCount();
        const size_t steps = stage.UndoTypes().size();
        stage.Run("tool eyeDropper; click 2000,1500tw");
        BRUSH* brush = Tools()->Brush();
        EXPECT_EQ(Tools()->GetActiveTool(), static_cast<TOOL*>(brush));
        EXPECT_EQ(brush->GetMode(), 6);
        EXPECT_TRUE(brush->lockFill);
        EXPECT_EQ(brush->fill.style, c.style);
        if (c.style != SHAPE_FILL::fillSolid) {   // a solid fill's matrix means nothing
            EXPECT_EQ(brush->fill.matrix.a, fill.matrix.a);
        }
        EXPECT_EQ(Tools()->Pencil()->fillStyle.style, c.style);
        EXPECT_EQ(list->GetCount(), count + 1);
        EXPECT_NE(list->FindColor(&fill), nullptr);
        // Exactly one step for the whole script: the swatch is recorded, the change of tools is
        // not.
        ASSERT_EQ(stage.UndoTypes().size(), steps + 1) << stage.History();
        // Undo must take the swatch out by itself and Redo must bring it back, which shows that
        // the step holds the swatch.
        stage.Doc()->Undo();
        EXPECT_EQ(list->GetCount(), count);
        EXPECT_EQ(list->FindColor(&fill), nullptr);
        stage.Doc()->Redo();
        EXPECT_EQ(list->GetCount(), count + 1);
        // A second pick of the same fill adds nothing.
        stage.Run("tool eyeDropper; click 2000,1500tw");
        EXPECT_EQ(list->GetCount(), count + 1);
        EXPECT_EQ(stage.UndoTypes().size(), steps + 1) << stage.History();
        // Runs after the Redo and the second pick, so the saved document contains the new swatch.
        // It is written and read back both as a package and not.
        for (bool package : {false, true}) {
            const ToolScriptStage::Reopened r = stage.SaveAndReopen(package);
            EXPECT_EQ(r.read, r.saved);
        }
    }
}

TEST_F(EyeDropperScript, EmptyStageSamplesTheScreenOnceAndAFailedReadIsOpaqueBlack)
{
    s.Run("tool eyeDropper; click 6000,5000tw");
    EXPECT_EQ(screen.reads, 1);
    // The fake screen's 0x20, 0x40, 0x60 as an opaque solid fill, both here and as the current
    // fill colour.
    EXPECT_EQ(Tools()->Brush()->fill.color.all, 0xFF204060u);
    EXPECT_EQ(Tools()->Brush()->fill.style, SHAPE_FILL::fillSolid);
    EXPECT_EQ(FillWord(), 0xFF204060u);
    screen.ok = false;
    // The first pick made the paint bucket current, so the eyedropper has to be chosen again or
    // this click would not sample at all.
    s.Run("tool eyeDropper; click 6000,5000tw");
    EXPECT_EQ(screen.reads, 2);
    // The brush held 0xFF204060 from the first pick, so black here proves that the failed read
    // replaced it and was not skipped.
    EXPECT_EQ(Tools()->Brush()->fill.color.all, 0xFF000000u);
}

TEST_F(EyeDropperScript, ATextStyleGoesToTheTextTool)
{
    s.Run("tool text; click 200,200");
    auto* text = dynamic_cast<CPicText*>(s.View()->ActiveText());
    ASSERT_NE(text, nullptr);
    text->SetText(CString(u"Word"));
    // The style is read from the first character and changed in two fields only. The flags passed
    // below limit the change to colour and size, over all glyphs.
    CTextStyle style = text->StyleOf(0);
    style.color.all = 0;
    style.size = 720;
    text->DoApplyStyle(&style, CTextStyle::kColor | CTextStyle::kSize, 0, text->nGlyphs);
    // Editing ends and the text is composed before its frame is read, so the point computed below
    // belongs to the final layout and the click meets a text that is not being edited.
    s.View()->ActivateText(nullptr);
    text->Compose(false);
    SRECT box;
    // The frame is in the text's own coordinates; its matrix brings it to the page, where the
    // middle of the box is the point to click.
    MatrixTransformRect(&text->matrix, &text->frameRect, &box);
    const SPOINT inside{(box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2};
    s.Run("tool eyeDropper; move " + std::to_string(inside.x) + "," + std::to_string(inside.y) + "tw");
    // The cursor is checked before the click, since the click makes the text tool current.
    EXPECT_EQ(s.Cursor(), eyedropper::kCursorEmptyText);
    s.Run("click " + std::to_string(inside.x) + "," + std::to_string(inside.y) + "tw");
    EXPECT_EQ(Tools()->GetActiveTool(), static_cast<TOOL*>(Tools()->Text()));
    // Text follows the same rule as strokes: colour 0 is handed on as 0x00010101, and it becomes
    // the current fill colour too.
    EXPECT_EQ(Tools()->Text()->GetTextStyle().color.all, 0x00010101u);
    EXPECT_EQ(Tools()->Text()->GetTextStyle().size, 720);
    EXPECT_EQ(FillWord(), 0x00010101u);
}

TEST_F(EyeDropperScript, ShiftOnAStrokeColoursEverythingAndKeepsTheTool)
{
    ChangeStrokeColour(0xFF00AA00u);
    SHAPE_FILL gradient{};
    gradient.style = SHAPE_FILL::fillLinearGradient;
    gradient.matrix = MATRIX{4000, 0, 0, 2000, 2000, 1500};
    // The brush gets a gradient beforehand, so the checks at the end can tell a change of colour
    // from a replacement of the whole fill.
    Tools()->Brush()->SetFill(gradient);
    s.Run("tool eyeDropper; click 2000,1000tw shift");
    EXPECT_EQ(Tools()->GetActiveTool(), static_cast<TOOL*>(Tools()->EyeDropper()));
    EXPECT_EQ(FillWord(), 0xFF00AA00u);
    EXPECT_EQ(StrokeWord(), 0xFF00AA00u);
    EXPECT_EQ(Tools()->Text()->GetTextStyle().color.all, 0xFF00AA00u);
    EXPECT_EQ(Tools()->Pencil()->strokeStyle.fill.color.all, 0xFF00AA00u);
    EXPECT_EQ(Tools()->Brush()->fill.color.all, 0xFF00AA00u);
    // The brush keeps its gradient's kind and matrix.
    EXPECT_EQ(Tools()->Brush()->fill.style, SHAPE_FILL::fillLinearGradient);
    EXPECT_EQ(Tools()->Brush()->fill.matrix.a, 4000);
    EXPECT_EQ(Tools()->Pencil()->fillStyle.color.all, 0xFF00AA00u);
}

TEST_F(EyeDropperScript, TheCursorTellsWhatAClickWouldPick)
{
    struct Case {
        const char* at;
        const char* mods;
        unsigned cursor;
    };
    // Shift changes the cursor over a stroke or a fill, to the same one for both. Over empty stage
    // it makes no difference.
    const Case cases[] = {
        {"2000,1000tw", "", eyedropper::kCursorDropperStroke},
        {"2000,1000tw", " shift", eyedropper::kCursorDropperColor},
        {"2000,1500tw", "", eyedropper::kCursorDropperFill},
        {"2000,1500tw", " shift", eyedropper::kCursorDropperColor},
        {"6000,5000tw", "", eyedropper::kCursorDropper},
        {"6010,5000tw", " shift", eyedropper::kCursorDropper},
    };
    s.Run("tool eyeDropper");
    // The script only moves and never clicks, so the eyedropper stays current for all rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.at) + c.mods);
        s.Run(std::string("move ") + c.at + c.mods);
        EXPECT_EQ(s.Cursor(), c.cursor);
    }
}

} // namespace

namespace {

// A 2 by 2 bitmap shown 50 times its size: each pixel covers 1000 by 1000
// twips from (1000, 1000).
TEST_F(EyeDropperScript, ABitmapGivesThePixelUnderThePointToThePaintBucket)
{
    SBitmap pixels;
    ASSERT_TRUE(pixels.Create(SBitmapCore::format32, 2, 2, nullptr));
    const uint32_t words[4] = {0xFF112233u, 0xFF445566u, 0xFF778899u, 0xFFAABBCCu};
    // Rows are found through rowBytes, which may be larger than the two pixels need. Pixel (x, y)
    // gets words[y * 2 + x].
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            reinterpret_cast<uint32_t*>(pixels.bits + y * pixels.rowBytes)[x] = words[y * 2 + x];
    auto* item = new CMediaBits;
    item->CreateBits(s.Doc(), &pixels, true);
    CPicObj* instance = item->MakePicObj();
    ASSERT_NE(instance, nullptr);
    // A pixel is 20 twips at natural size, so 50 times makes 1000. The offset puts pixel (0, 0) at
    // x 6000 to 7000, y 1000 to 2000, clear of the rectangle.
    MATRIX m{50 * fixed1, 0, 0, 50 * fixed1, 6000, 1000};
    instance->SetMatrix(&m);
    s.Frame()->AddChild(instance, CPicObj::kLast);
    s.Run("tool eyeDropper; move 6500,1500tw");
    EXPECT_EQ(s.Cursor(), eyedropper::kCursorDropperFill);
    struct Case {
        int32_t x, y;
        uint32_t expected;
    };
    // The first two points are near opposite corners of one pixel and must give the same word, so
    // the position is cut down and not rounded: (6900, 1900) is 0.9, 0.9 and still pixel (0, 0).
    // (7900, 2900) is 1.9, 1.9, pixel (1, 1), words[3].
    for (const Case& c : {Case{6100, 1100, words[0]}, Case{6900, 1900, words[0]}, Case{7100, 1100, words[1]},
                          Case{6500, 2500, words[2]}, Case{7900, 2900, words[3]}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        s.Run("tool eyeDropper; click " + std::to_string(c.x) + "," + std::to_string(c.y) + "tw");
        EXPECT_EQ(Tools()->GetActiveTool(), static_cast<TOOL*>(Tools()->Brush()));
        EXPECT_EQ(Tools()->Brush()->fill.color.all, c.expected);
        // The colour comes from the bitmap's own pixels; the screen is not asked.
        EXPECT_EQ(screen.reads, 0);
    }
    // Shift gives the pixel's colour to everything and keeps the tool.
    s.Run("tool eyeDropper; click 7100,2100tw shift");
    EXPECT_EQ(Tools()->GetActiveTool(), static_cast<TOOL*>(Tools()->EyeDropper()));
    EXPECT_EQ(FillWord(), words[3]);
    EXPECT_EQ(StrokeWord(), words[3]);
}

} // namespace

namespace {

// An instance of a symbol holding the rectangle, 5000 twips to the right:
// the eyedropper reads the screen there, not the symbol's inside.
TEST_F(EyeDropperScript, ASymbolInstanceIsSampledFromTheScreen)
{
    CDocumentPage* symbol = xksdoc::MakeSymbol(s.Doc(), CString(u"Box"), CDocumentPage::kGraphic, nullptr);
    ASSERT_NE(symbol, nullptr);
    // The cast relies on the new symbol's first layer starting with a frame that is a CPicShape.
    // The rectangle's outline is then added to that frame.
    auto* inside = static_cast<CPicShape*>(symbol->GetContent()->GetLayerFromIndex(0)->GetFirstChild());
    XKSClipboardUtilities::AddFrameToShape(s.Frame(), inside, 0);
    auto* instance = new CPicSymbol;
    instance->Attach(symbol);
    // Moves the copy to x 6000 to 8000, so (7000, 1500) is its middle, the counterpart of (2000,
    // 1500) in the original.
    MATRIX m{fixed1, 0, 0, fixed1, 5000, 0};
    instance->SetMatrix(&m);
    s.Frame()->AddChild(instance, CPicObj::kLast);
    CSketchViewTarget target;
    target.point = SPOINT{7000, 1500};
    s.View()->FindTarget(&target);
    // Makes sure that the point hits the instance itself. Otherwise the screen read below could
    // come from a click that missed and landed on empty stage.
    ASSERT_EQ(target.obj, instance);
    s.Run("tool eyeDropper; click 7000,1500tw");
    EXPECT_EQ(screen.reads, 1);
    EXPECT_EQ(Tools()->GetActiveTool(), static_cast<TOOL*>(Tools()->Brush()));
    // The screen's colour, not the 0xFF123456 of the rectangle inside the symbol.
    EXPECT_EQ(Tools()->Brush()->fill.color.all, 0xFF204060u);
}

} // namespace

namespace {

// A stage object that reports a pixel hit of a given colour inside a
// 1000-twip square at (6000, 1000); its object bits choose whether it is a
// whole object or a drawing object without a shape of its own.
class EdPixelHitObject : public CPicObj
{
public:
    EdPixelHitObject(uint32_t colour, uint8_t objectBits) : m_colour(colour) { SetObjectBits(objectBits); }
    bool HitTest(CPicHitTest* probe) override
    {
        // An SRECT lists both x bounds first, then both y bounds: x 6000 to 7000, y 1000 to 2000.
        // GetBounds must report the same square.
        const SRECT square{6000, 7000, 1000, 2000};
        if (!RectPointIn(&square, &probe->point))
            return false;
        // The colour is reported only to a caller that passed both pointers; without them the
        // object is still hit, but not as a pixel hit.
        if (probe->colour && probe->colourFound) {
            *probe->colour = m_colour;
            *probe->colourFound = true;
        }
        return true;
    }
    void GetBounds(CPicBounds* bounds, bool, bool) override { bounds->m_rect = SRECT{6000, 7000, 1000, 2000}; }

private:
    uint32_t m_colour;
};

// What a click that the hit test reports as a pixel hit hands on: a whole
// object of a class without a branch of its own gives the paint bucket the
// hit colour as it stands, adding no swatch; a drawing object without an
// edge or contour under the point takes its fill from the hit colour
// (substituted, and added to the document); Shift does both and then
// colours everything with it; the screen is never read.
TEST_F(EyeDropperScript, APixelHitGivesItsColourToThePaintBucket)
{
    // One row is one click: the object's bits and the colour it reports, then what the brush
    // holds, whether a swatch was added and whether the paint bucket became current.
    struct Case {
        const char* name;
        uint8_t objectBits;
        uint32_t hit;
        bool shift;
        uint32_t brushColour;
        bool swatchAdded;
        bool bucketCurrent;
    };
    // The two kinds differ in two ways. Colour 0 stays 0 from a whole object but becomes
    // 0x00010101 from a drawing object. With Shift a whole object still ends at the paint bucket,
    // while a drawing object leaves the eyedropper current and adds no swatch.
    const Case cases[] = {
        {"whole object", 0, 0xFF336699u, false, 0xFF336699u, false, true},
        {"whole object, colour 0 kept", 0, 0, false, 0, false, true},
        {"whole object, Shift", 0, 0xFF336699u, true, 0xFF336699u, false, true},
        {"drawing object", 1, 0xFF6A3B9Cu, false, 0xFF6A3B9Cu, true, true},
        {"drawing object, colour 0 substituted", 1, 0, false, 0x00010101u, true, true},
        {"drawing object, Shift", 1, 0xFF6A3B9Cu, true, 0xFF6A3B9Cu, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolScriptStage stage;
        stage.Run("snap off");
        auto* object = new EdPixelHitObject(c.hit, c.objectBits);
        stage.Frame()->AddChild(object, CPicObj::kLast);
        CSketchViewTarget probe;
        uint32_t colour = 0;
        probe.point = SPOINT{6500, 1500};
        // Without a place for the colour the probe could not report a pixel hit, and the
        // precondition checked below would not hold.
        probe.colorOut = &colour;
        stage.View()->FindTarget(&probe);
        ASSERT_EQ(probe.obj, object);
        ASSERT_TRUE(probe.colorFound);
        const int swatches = stage.Doc()->GetColorList()->GetCount();
        // The fake screen is shared by all the cases, so its count is compared with the value
        // before this click and not with 0.
        const int reads = screen.reads;
        stage.Run("tool arrow; tool eyeDropper; click 6500,1500tw" + std::string(c.shift ? " shift" : ""));
        EXPECT_EQ(screen.reads, reads);
        EXPECT_EQ(Tools()->GetActiveTool(),
                  c.bucketCurrent ? static_cast<TOOL*>(Tools()->Brush()) : static_cast<TOOL*>(Tools()->EyeDropper()));
        EXPECT_EQ(Tools()->Brush()->fill.color.all, c.brushColour);
        EXPECT_EQ(Tools()->Brush()->fill.style, SHAPE_FILL::fillSolid);
        EXPECT_EQ(stage.Doc()->GetColorList()->GetCount(), swatches + (c.swatchAdded ? 1 : 0));
        // The rows with Shift use colours other than 0, so the hit colour can be compared
        // directly, with no substitution to allow for.
        if (c.shift) {
            EXPECT_EQ(FillWord(), c.hit);
            EXPECT_EQ(StrokeWord(), c.hit);
            EXPECT_EQ(Tools()->Text()->GetTextStyle().color.all, c.hit);
            EXPECT_EQ(Tools()->Pencil()->strokeStyle.fill.color.all, c.hit);
        } else if (c.bucketCurrent) {
            EXPECT_TRUE(Tools()->Brush()->lockFill);
        }
        stage.Run("tool arrow");
    }
}

// A bitmap instance without pixels picks nothing, with Shift too: it gives
// no pixel hit and the screen is not read for it.
TEST_F(EyeDropperScript, ABitmapWithoutPixelsPicksNothing)
{
    SBitmap pixels;
    ASSERT_TRUE(pixels.Create(SBitmapCore::format32, 2, 2, nullptr));
    auto* item = new CMediaBits;
    item->CreateBits(s.Doc(), &pixels, true);
    CPicObj* instance = item->MakePicObj();
    ASSERT_NE(instance, nullptr);
    // The pixels are freed only after the instance has been made, so the object is on the stage
    // and can be clicked while its media item has nothing to sample.
    item->bitmap.Free();
    // Two pixels of 20 twips, 25 times enlarged, span 1000 twips, so both clicks fall in the
    // middle of the instance.
    MATRIX m{25 * fixed1, 0, 0, 25 * fixed1, 6000, 1000};
    instance->SetMatrix(&m);
    s.Frame()->AddChild(instance, CPicObj::kLast);
    // The eyedropper is chosen once for both clicks. If the first one picked something and changed
    // the tool, the second would no longer test Shift.
    s.Run("tool eyeDropper; click 6500,1500tw; click 6500,1500tw shift");
    EXPECT_EQ(Tools()->GetActiveTool(), static_cast<TOOL*>(Tools()->EyeDropper()));
    // Still the colour from SetUp, so neither click set the current fill.
    EXPECT_EQ(FillWord(), 0xFF123456u);
    EXPECT_EQ(screen.reads, 0);
}

} // namespace
