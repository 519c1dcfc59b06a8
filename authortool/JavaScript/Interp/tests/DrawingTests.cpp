// The Document's transform, 3D, stroke, fill and drawing methods on a small
// document with its stage view: what they change, the steps they leave and
// the calls they refuse.
#include <cmath>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/ToolManager.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicRect.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Preferences/KSPreferences.h"

namespace jstest {
namespace {

// A stage view without a window. It gives scripts a fixed 800 by 600 screen area and reports
// itself active, so methods that need the current view can run in a test.
class DrawingView : public CSketchView {
public:
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    // The application's view is active while a script forces it so.
    bool IsActiveView() override { return true; }
};

// Each case gets a fresh document shown in the one view, and drives it through scripts. Sizes in
// scripts are pixels, while the object store counts twentieths of a pixel, so 3 px in a call is 60
// in a field. NewDocument clears the undo list, which lets a case count from zero the steps its
// own calls leave. The tools' stroke and fill live in the global colour manager and outlast the
// document, so SetUp fixes them and TearDown puts them back.
class DrawingTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ObjectStoreClassInit();
        CColorManager& colours = theColorManager;
        // Read before the next two calls overwrite the tools' stroke; TearDown needs the old
        // value.
        savedStroke = colours.m_strokeLine;
        colours.BlackWhiteStrokeFill();
        colours.SetStrokeStyle(ColorManagerLine(), false, true);
        NewDocument();
        // Both callbacks read the fixture's members when they are called, so they stay right when
        // a case replaces the document with NewDocument. The second one answers for the current
        // document and gives null for another.
        fakeViews.emplace([this] { return &view; },
                          [this](CSketchDoc* d) -> CSketchView* { return d == doc.get() ? &view : nullptr; });
        // Merged drawing is the starting mode of each case. A case that switches to drawing
        // objects need not switch back for the next one, because this line does it.
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Object Drawing Model", 0);
    }
    void TearDown() override
    {
        // The callbacks point at this fixture's view and document, so they go before the document
        // does.
        fakeViews.reset();
        DropDocument();
        // The tools' colours and stroke as the next case expects them (a
        // case sets a dashed stroke, or none).
        theColorManager.BlackWhiteStrokeFill();
        theColorManager.SetStrokeStyle(savedStroke, false, true);
        HostTest::TearDown();
    }
    SHAPE_LINE savedStroke{};
    // A line with the defaults of InitLine and a thickness of 20, which is 1 px.
    static SHAPE_LINE ColorManagerLine()
    {
        SHAPE_LINE line;
        InitLine(&line);
        line.thickness = 20;
        return line;
    }
    void DropDocument()
    {
        if (!doc)
            return;
        // The order matters: the script scope belonging to the document and the view's page
        // pointer are let go while the document still exists. Resetting the document first would
        // leave both referring to freed memory.
        Host().ReleaseDocumentScope(doc.get());
        view.SetPage(nullptr);
        doc.reset();
    }
    void NewDocument()
    {
        DropDocument();
        // The old document is gone by now, so there is one document at a time and the view shows
        // its first page. An ASSERT here leaves this helper and not the case that called it.
        doc = std::make_unique<CSketchDoc>(0);
        ASSERT_TRUE(doc->OnNewDocument());
        // Drops the steps that making the document may have left, so that Steps starts at 0.
        doc->FreeTransactions(0);
        view.SetPage(doc->GetFirstPage());
    }
    CString Run(const std::u16string& script)
    {
        // What ExecuteScript returns is not looked at. A case sees a failure through the result
        // text.
        CString result;
        JSInterp::ExecuteScript(Host().GetDocumentScope(doc.get()), script, CString(u"drawing.jsks"), 1, CString(),
                                &result);
        return result;
    }
    // The value, or "error: " and the message.
    CString Try(const std::u16string& script)
    {
        // The script goes through eval as a quoted string, so it may hold several statements and
        // the value of the last one comes back. A call without a value reads "undefined". Syntax
        // errors in the script are thrown by eval and therefore caught here as well.
        return Run(u"try { String(eval(" + Quoted(script) + u")); } catch (e) { 'error: ' + e.message; }");
    }
    // The selection's bounds in pixels, "l,t,r,b".
    CString Bounds()
    {
        SRECT r;
        view.SelectionBounds(&r, false);
        // Integer division drops the part below a pixel, towards zero: 1990 gives 99 and -10 gives
        // 0. Bounds that differ by less than a pixel can therefore compare equal.
        return CString::FromUtf8(std::to_string(r.xmin / 20) + "," + std::to_string(r.ymin / 20) + "," +
                                 std::to_string(r.xmax / 20) + "," + std::to_string(r.ymax / 20));
    }
    int Steps()
    {
        // Walks from the newest step to older ones; an empty history counts as 0.
        int n = 0;
        for (CUndoTransaction* t = doc->GetCurrentUndo(); t; t = t->m_older)
            ++n;
        return n;
    }
    EDIT_TYPE NewestStep()
    {
        CUndoTransaction* t = doc->GetCurrentUndo();
        // With no step the answer is 0, so a comparison with an expected step number fails instead
        // of reading through a null pointer.
        return t ? t->m_descriptor.GetEditType() : 0;
    }
    // The objects of the current frame.
    std::vector<CPicObj*> Objects()
    {
        // The list runs from the oldest object to the newest. Merged drawing is not in it, as it
        // belongs to the frame itself; a missing layer or frame gives an empty list.
        std::vector<CPicObj*> out;
        CPicLayer* layer = view.ActiveLayer();
        CPicFrame* frame = layer ? layer->FindFrame(view.ActiveFrame()) : nullptr;
        for (CPicObj* o = frame ? frame->GetFirstChild() : nullptr; o; o = o->GetNext())
            out.push_back(o);
        return out;
    }
    // A 100 x 50 px rectangle at (0, 0) without a stroke, selected.
    void Rectangle()
    {
        NewDocument();
        // The trailing 'ok' is the value of the whole script, so an error in either call shows up
        // as a different text.
        ASSERT_EQ(Run(u"document.addNewRectangle({left:0,top:0,right:100,bottom:50}, 0, false, true); "
                      u"document.selectAll(); 'ok'"),
                  CString(u"ok"));
        // Forgets the steps of drawing and selecting, so that a following transform is the one
        // step counted.
        doc->FreeTransactions(0);
    }

    std::unique_ptr<CSketchDoc> doc;
    DrawingView view;
};

TEST_F(DrawingTest, TransformsOfARectangle)
{
    // Without a corner name, or with an unknown one, the pivot is the centre (50, 25). A quarter
    // turn there swaps the half sizes 50 and 25, giving x from 25 to 75 and y from -25 to 75.
    // About the top left the rectangle swings to x from -50 to 0. Scaling by 2 about the bottom
    // right (100, 50) puts the left edge at 100 - 200 = -100. The 45 degree skew lifts the right
    // edge by its distance from the pivot, 100 px. Turning by 0 still leaves a step.
    const struct {
        const char16_t* script;
        const char16_t* bounds;
    } cases[] = {
        {u"document.rotateSelection(90)", u"25,-25,75,75"},
        {u"document.rotateSelection(90, 'top left')", u"-50,0,0,100"},
        {u"document.rotateSelection(90, 'no corner')", u"25,-25,75,75"},
        {u"document.rotateSelection(0)", u"0,0,100,50"},
        {u"document.scaleSelection(2, 0.5, 'top left')", u"0,0,200,25"},
        {u"document.scaleSelection(2, 2, 'bottom right')", u"-100,-50,100,50"},
        {u"document.transformSelection(2, 0, 0, 1)", u"-50,0,150,50"},
        {u"document.skewSelection(0, 45, 'top left')", u"0,-100,100,50"},
        {u"document.setQuadrangle(0,0, 1,0, 1,1, 0,1)", u"0,0,100,100"},
        {u"document.setSelectionBounds({left:10, top:20, right:60, bottom:30})", u"10,20,60,30"},
    };
    for (const auto& c : cases) {
        // Each row needs a new rectangle, since the one before has been transformed and has a step
        // in its history.
        Rectangle();
        EXPECT_EQ(Try(c.script), CString(u"undefined")) << CString(c.script).ToUtf8();
        EXPECT_EQ(Bounds(), CString(c.bounds)) << CString(c.script).ToUtf8();
        EXPECT_EQ(Steps(), 1) << CString(c.script).ToUtf8();
        EXPECT_EQ(NewestStep(), 15) << "Reshape";
    }
}

TEST_F(DrawingTest, RefusedTransformsChangeNothing)
{
    // A skew of 90 or -270 degrees has no finite tangent, so neither can be made into a matrix.
    // The number in a message counts from 1 and names the argument at fault. A missing argument is
    // caught earlier and has a message of another form.
    const struct {
        const char16_t* script;
        const char16_t* message;
    } cases[] = {
        {u"document.skewSelection(90, 0)", u"error: skewSelection: Argument number 1 is invalid."},
        {u"document.skewSelection(0, -270)", u"error: skewSelection: Argument number 2 is invalid."},
        {u"document.rotateSelection(40000)", u"error: rotateSelection: Argument number 1 is invalid."},
        {u"document.scaleSelection(1, 1e9)", u"error: scaleSelection: Argument number 2 is invalid."},
        {u"document.transformSelection(1, 0, 0, NaN)", u"error: transformSelection: Argument number 4 is invalid."},
        {u"document.rotateSelection('x')", u"error: rotateSelection: Argument number 1 is invalid."},
        {u"document.rotateSelection()", u"error: Wrong number of arguments passed to function \"rotateSelection\"."},
    };
    for (const auto& c : cases) {
        Rectangle();
        EXPECT_EQ(Try(c.script), CString(c.message)) << CString(c.script).ToUtf8();
        // A refusal has to come before the first change: the bounds are the untouched rectangle's
        // and no step has been recorded.
        EXPECT_EQ(Bounds(), CString(u"0,0,100,50"));
        EXPECT_EQ(Steps(), 0) << CString(c.script).ToUtf8();
    }
}

TEST_F(DrawingTest, SkewingOneObjectMovesItsCentreWithIt)
{
    Rectangle();
    // A drawing object of its own, so that there is one object with a matrix.
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Object Drawing Model", 1);
    // The object mode applies to what is drawn from here on, so the rectangle is drawn again in a
    // new document.
    NewDocument();
    Run(u"document.addNewRectangle({left:0,top:0,right:100,bottom:50}, 0); document.selectAll();");
    ASSERT_EQ(Objects().size(), 1u);
    CPicObj* object = Objects()[0];
    EXPECT_EQ(Try(u"document.skewSelection(30, 0)"), CString(u"undefined"));
    // The object keeps its centre in two forms: a point in its own coordinates, and a stored one
    // that includes the matrix. After a skew, sending the first through the new matrix must give
    // the second exactly, or the two would name different points.
    SPOINT own, expected;
    object->GetXformCenter(&own);
    MATRIX m;
    object->GetMatrix(&m);
    MatrixTransformPoint(&m, &own, &expected);
    EXPECT_EQ(object->GetStoredCenter().x, expected.x);
    EXPECT_EQ(object->GetStoredCenter().y, expected.y);
    // Shows that the skew reached the matrix. With an unchanged matrix the two comparisons above
    // could hold without testing anything.
    EXPECT_NE(m.c, 0);
}

TEST_F(DrawingTest, TransformationPointAndSelectionBounds)
{
    // Drawing objects keep the two rectangles apart, so they can be selected one by one.
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Object Drawing Model", 1);
    NewDocument();
    Run(u"document.addNewRectangle({left:0,top:0,right:100,bottom:50}, 0);");
    Run(u"document.addNewRectangle({left:200,top:100,right:300,bottom:150}, 0);");
    Run(u"document.selectAll();");
    // For several objects the point is the middle of their joint bounds: 0 to 300 across and 0 to
    // 150 down give 150, 75.
    EXPECT_EQ(Try(u"var p = document.getTransformationPoint(); p.x + ',' + p.y"), CString(u"150,75"));
    // One object: its own coordinates.
    Objects()[0]->Select(false, false);
    view.ClearSelProxy();
    EXPECT_EQ(Try(u"var p = document.getTransformationPoint(); p.x + ',' + p.y"), CString(u"250,125"));
    EXPECT_EQ(Try(u"document.setTransformationPoint({x: 210, y: 110}); var p = document.getTransformationPoint();"
                  u" p.x + ',' + p.y"),
              CString(u"210,110"));
    // Nothing selected: the message; the preference is written all the same
    // and the tools take the one from before.
    CKestoToolManager::GetInstance()->SetUseContactSensitiveSelection(0);
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Contact Sensitive Selection", 1);
    Run(u"document.selectNone();");
    EXPECT_EQ(Try(u"document.setSelectionBounds({left:0, top:0, right:100, bottom:100})"),
              CString(u"error: 'setSelectionBounds' requires a selection."));
    // The default of 7 is a value this case does not write, so a missing entry could not pass for
    // a right one.
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"Contact Sensitive Selection", 7), 0);
    EXPECT_TRUE(CKestoToolManager::GetInstance()->useContactSensitiveSelection);
    // Nothing is selected here either, yet the message is about the argument, so the bounds are
    // checked before the selection. The preference was 0 a moment ago; reading 1 afterwards shows
    // that even this refused call wrote it.
    EXPECT_EQ(Try(u"document.setSelectionBounds({left:0, top:0, right:9000, bottom:100}, true)"),
              CString(u"error: setSelectionBounds: Argument number 1 is invalid."));
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"Contact Sensitive Selection", 7), 1);
}

TEST_F(DrawingTest, StageViewAngleAndVanishingPointAreUndoneWithTheDocument)
{
    NewDocument();
    EXPECT_EQ(Try(u"document.setStageViewAngle(500)"), CString(u"undefined"));
    EXPECT_EQ(doc->GetViewAngle3D(), 500.0);
    EXPECT_EQ(NewestStep(), 362);
    EXPECT_EQ(Try(u"document.setStageVanishPoint({x: 10, y: 20.5})"), CString(u"undefined"));
    // Pixels become twentieths, and fractions survive: 10 gives 200 and 20.5 gives 410.
    EXPECT_EQ(doc->GetVanishingPoint(), (SPOINT{200, 410}));
    EXPECT_EQ(NewestStep(), 363);
    // The newest step goes first, so the vanishing point returns to its starting value of 275, 200
    // px while the angle stays until the second Undo.
    doc->GetFirstPage()->Undo();
    EXPECT_EQ(doc->GetVanishingPoint(), (SPOINT{5500, 4000}));
    doc->GetFirstPage()->Undo();
    EXPECT_EQ(doc->GetViewAngle3D(), 55.0);
    // Refusals: the reader's, then the method's own.
    EXPECT_EQ(Try(u"document.setStageViewAngle('wide')"), CString(u"error: setStageViewAngle: Argument number 1 is invalid."));
    EXPECT_EQ(Try(u"document.setStageVanishPoint(5)"), CString(u"error: setStageVanishPoint: Argument number 1 is invalid."));
    EXPECT_EQ(Try(u"document.translate3DCenter(null)"), CString(u"error: translate3DCenter: Argument number 1 is invalid."));
    EXPECT_EQ(Try(u"document.translate3DCenter(5)"), CString(u"error: translate3DCenter: Argument number 1 is invalid."));
    EXPECT_EQ(Try(u"document.rotate3DSelection(null, true)"),
              CString(u"error: rotate3DSelection: Argument number 2 is invalid."));
    // Zero moves and turns below a twentieth of a degree leave no step.
    const int before = Steps();
    EXPECT_EQ(Try(u"document.translate3DSelection({x:0, y:0, z:0}, true)"), CString(u"undefined"));
    EXPECT_EQ(Try(u"document.rotate3DSelection({x:0.04, y:0, z:0}, true)"), CString(u"undefined"));
    EXPECT_EQ(Try(u"document.rotate3DSelection({x:0, y:0, z:0}, false)"), CString(u"undefined"));
    // Nothing 3D selected: nothing changes.
    EXPECT_EQ(Try(u"document.rotate3DSelection({x:30, y:0, z:0}, true)"), CString(u"undefined"));
    EXPECT_EQ(Try(u"document.translate3DCenter({x:1, y:2, z:3})"), CString(u"undefined"));
    EXPECT_EQ(Steps(), before);
}

TEST_F(DrawingTest, StrokeAndFillOfTheSelection)
{
    NewDocument();
    Run(u"document.addNewRectangle({left:0,top:0,right:100,bottom:50}, 0); document.selectAll();");
    // The steps checked below then come from the style calls and not from drawing the rectangle.
    doc->FreeTransactions(0);
    CColorManager& colours = theColorManager;
    SHAPE_FILL fill{};
    SHAPE_LINE line{};
    EXPECT_EQ(Try(u"document.setFillColor('#FF0000')"), CString(u"undefined"));
    ASSERT_TRUE(colours.GetSelectedFill(&view, fill));
    // The colour is held with its alpha in the top byte; six digits in the script mean fully
    // opaque, hence the leading FF.
    EXPECT_EQ(fill.color.all, 0xFFFF0000u);
    EXPECT_EQ(NewestStep(), 170);
    // Null and the no-colour word both take the fill away.
    EXPECT_EQ(Try(u"document.setFillColor(null)"), CString(u"undefined"));
    EXPECT_FALSE(colours.GetSelectedFill(&view, fill));
    Run(u"document.setFillColor('#00FF00');");
    EXPECT_EQ(Try(u"document.setFillColor('#01010100')"), CString(u"undefined"));
    EXPECT_FALSE(colours.GetSelectedFill(&view, fill));
    // Style names keep their case; cap, join and scale names do not.
    EXPECT_EQ(Try(u"document.setStrokeStyle('Dashed')"), CString(u"undefined"));
    ASSERT_TRUE(colours.GetSelectedStroke(&view, line));
    EXPECT_EQ(line.style, SHAPE_LINE::lineSolid);
    Run(u"document.setStrokeStyle('dashed');");
    ASSERT_TRUE(colours.GetSelectedStroke(&view, line));
    EXPECT_EQ(line.style, SHAPE_LINE::lineDashed);
    // The dash length in twentieths, so a style given by name alone starts with dashes of 6 px.
    EXPECT_EQ(line.param1, 120);
    EXPECT_EQ(Try(u"document.setStrokeCapType('ROUND'); document.setStrokeCapType('square')"), CString(u"undefined"));
    ASSERT_TRUE(colours.GetSelectedStroke(&view, line));
    // Both spellings were accepted, and the later call, 'square', is the one that counts.
    EXPECT_EQ(line.capType, 2);
    EXPECT_EQ(Try(u"document.setStrokeJoinType('BEVEL'); document.setStrokeScaleType('Vertical');"
                  u" document.setStrokeMiterLimit(3.5); document.setStrokePixelHint(true)"),
              CString(u"undefined"));
    ASSERT_TRUE(colours.GetSelectedStroke(&view, line));
    EXPECT_EQ(line.joinType, 2);
    EXPECT_EQ(line.scaleType, 2);
    // The limit has eight bits of fraction: 3.5 * 256 = 896 = 0x380. The mask leaves out whatever
    // else the field carries. On the same scale the 64 refused below would be 0x4000.
    EXPECT_EQ(line.miterLimit & SHAPE_LINE::miterLimitMask, 0x380);
    EXPECT_EQ(line.strokeHinting, 1);
    EXPECT_EQ(Try(u"document.setStroke('#0000FF', 3, 'dotted')"), CString(u"undefined"));
    ASSERT_TRUE(colours.GetSelectedStroke(&view, line));
    EXPECT_EQ(line.style, SHAPE_LINE::lineDotted);
    // 3 px in twentieths.
    EXPECT_EQ(line.thickness, 60);
    EXPECT_EQ(line.fill.color.all, 0xFF0000FFu);
    EXPECT_EQ(NewestStep(), 159);
    // A zero width is recorded without a replay argument.
    EXPECT_EQ(Try(u"document.setStrokeSize(0)"), CString(u"undefined"));
    // An ASSERT, because the descriptor is read through this pointer just below.
    ASSERT_TRUE(doc->GetCurrentUndo());
    EXPECT_EQ(NewestStep(), 96);
    EXPECT_EQ(doc->GetCurrentUndo()->m_descriptor.GetJavascript().Find(u"setStrokeSize()"), -1);
    // Values that do not fit their fields, names outside their tables.
    const int steps = Steps();
    const struct {
        const char16_t* script;
        const char16_t* message;
    } refused[] = {
        {u"document.setStrokeSize(2000)", u"error: setStrokeSize: Argument number 1 is invalid."},
        {u"document.setStrokeSize(-1)", u"error: setStrokeSize: Argument number 1 is invalid."},
        {u"document.setStrokeMiterLimit(64)", u"error: setStrokeMiterLimit: Argument number 1 is invalid."},
        {u"document.setStrokeCapType('butt')", u"error: setStrokeCapType: Argument number 1 is invalid."},
        {u"document.setStrokeJoinType('')", u"error: setStrokeJoinType: Argument number 1 is invalid."},
        {u"document.setStrokeScaleType('both')", u"error: setStrokeScaleType: Argument number 1 is invalid."},
        {u"document.getCustomStroke('doc')", u"error: getCustomStroke: Argument number 1 is invalid."},
        {u"document.getCustomFill('doc')", u"error: getCustomFill: Argument number 1 is invalid."},
    };
    for (const auto& c : refused)
        EXPECT_EQ(Try(c.script), CString(c.message)) << CString(c.script).ToUtf8();
    EXPECT_EQ(Steps(), steps);
    // The zero width took the strokes away.
    EXPECT_EQ(Try(u"document.getCustomStroke().style"), CString(u"noStroke"));
    EXPECT_EQ(Try(u"document.getCustomFill('selection').style"), CString(u"noFill"));
    // A null stroke colour takes the strokes away too.
    NewDocument();
    Run(u"document.addNewRectangle({left:0,top:0,right:100,bottom:50}, 0); document.selectAll();");
    // The new rectangle has a stroke again, although the earlier calls took it from the old
    // selection. Without this check, finding no stroke after the null colour would prove nothing.
    ASSERT_TRUE(colours.GetSelectedStroke(&view, line));
    EXPECT_EQ(Try(u"document.setStrokeColor(null)"), CString(u"undefined"));
    EXPECT_FALSE(colours.GetSelectedStroke(&view, line));
    // The null stroke colour leaves the fill alone.
    EXPECT_TRUE(colours.GetSelectedFill(&view, fill));
}

TEST_F(DrawingTest, TheToolsStrokeAndFill)
{
    NewDocument();
    EXPECT_EQ(Try(u"document.setCustomStroke({style:'dashed', thickness:2, color:'#FF0000', breakAtCorners:false,"
                  u" dash1:5, dash2:4, strokeHinting:false, miterLimit:3})"),
              CString(u"undefined"));
    // A copy, so the later calls that change the tools do not alter the values compared here.
    const SHAPE_LINE line = theColorManager.m_strokeLine;
    EXPECT_EQ(line.style, SHAPE_LINE::lineDashed);
    // The second dash number in twentieths: dash2 of 4 px gives 80, as the thickness of 2 px gives
    // 40.
    EXPECT_EQ(line.param2, 80);
    EXPECT_EQ(line.thickness, 40);
    EXPECT_EQ(line.fill.color.all, 0xFFFF0000u);
    // Reading back turns twentieths into pixels again, so the numbers that went in come out.
    EXPECT_EQ(Try(u"var s = document.getCustomStroke(true); [s.style, s.color, s.dash1, s.thickness].join()"),
              CString(u"dashed,#FF0000,5,2"));
    EXPECT_EQ(Try(u"document.getCustomStroke('TOOLBAR').style"), CString(u"dashed"));
    // A no-stroke object changes nothing.
    EXPECT_EQ(Try(u"document.setCustomStroke({style:'noStroke'}); document.getCustomStroke(true).style"),
              CString(u"dashed"));
    // The focal point is held to 255, so 300 comes back as 255. The nested colour array is
    // flattened by join, which is why its two colours appear as separate entries.
    EXPECT_EQ(Try(u"document.setCustomFill({style:'radialGradient', color:'#FF0000', posArray:[0, 255],"
                  u" colorArray:['#FF0000', '#0000FF'], focalPoint: 300}); var f = document.getCustomFill('toolbar');"
                  u" [f.style, f.colorArray, f.focalPoint].join()"),
              CString(u"radialGradient,#FF0000,#0000FF,255"));
    // A no-fill object does take effect, whereas the no-stroke object above was ignored.
    EXPECT_EQ(Try(u"document.setCustomFill({style:'noFill'}); document.getCustomFill(true).style"),
              CString(u"noFill"));
    // Relies on the line before: the tools have no fill, and the swap hands that to the stroke.
    EXPECT_EQ(Try(u"document.swapStrokeAndFill(); document.getCustomStroke(true).style"), CString(u"noStroke"));
}

TEST_F(DrawingTest, NewArtwork)
{
    NewDocument();
    // Corner radii: half the smaller side, none below 0, 999 px at most.
    const struct {
        // For the 100 by 40 rectangle, 50 is cut to 20 px, which is 400. Half of 2800 would allow
        // 1400 px, so there the upper limit of 999 px decides and gives 19980.
        const char16_t* script;
        int radius;
    } radii[] = {
        {u"document.addNewPrimitiveRectangle({left:0,top:0,right:100,bottom:40}, 50)", 400},
        {u"document.addNewPrimitiveRectangle({left:0,top:0,right:100,bottom:40}, -5)", 0},
        {u"document.addNewPrimitiveRectangle({left:0,top:0,right:2800,bottom:2800}, 5000)", 999 * 20},
    };
    for (const auto& c : radii) {
        // A new document for each row keeps the rectangle under test the sole object and its step
        // the newest.
        NewDocument();
        EXPECT_EQ(Try(c.script), CString(u"undefined"));
        ASSERT_EQ(Objects().size(), 1u);
        auto* rect = dynamic_cast<CPicRect*>(Objects()[0]);
        ASSERT_TRUE(rect);
        EXPECT_EQ(rect->topLeftRadius, c.radius);
        EXPECT_EQ(rect->bottomRightRadius, c.radius);
        EXPECT_TRUE(rect->lockFlag);
        EXPECT_TRUE(rect->IsSelected());
        EXPECT_EQ(NewestStep(), 275);
    }
    NewDocument();
    // With both fill and stroke suppressed there is nothing to draw. The call succeeds without an
    // error and leaves no step.
    EXPECT_EQ(Try(u"document.addNewOval({left:0,top:0,right:10,bottom:10}, true, true)"), CString(u"undefined"));
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(Try(u"document.addNewLine({x:0,y:0}, 5)"), CString(u"error: addNewLine: Argument number 2 is invalid."));
    EXPECT_EQ(Try(u"document.addNewLine(5, {x:0,y:0})"), CString(u"error: addNewLine: Argument number 1 is invalid."));
    EXPECT_EQ(Try(u"document.addNewLine({x:0,y:0}, {x:100,y:50})"), CString(u"undefined"));
    EXPECT_EQ(NewestStep(), 275);
    EXPECT_TRUE(Objects().empty()) << "a line of the frame's own drawing";
    // Drawing-object mode: one new selected drawing object.
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Object Drawing Model", 1);
    NewDocument();
    EXPECT_EQ(Try(u"document.addNewOval({left:0,top:0,right:100,bottom:50})"), CString(u"undefined"));
    ASSERT_EQ(Objects().size(), 1u);
    auto* drawing = dynamic_cast<CPicShape*>(Objects()[0]);
    ASSERT_TRUE(drawing);
    EXPECT_TRUE(drawing->IsSelected());
    EXPECT_TRUE(drawing->GetObjectBits() & CPicShape::kDrawingObject);
    // Back to merged drawing for the rest of this case; SetUp will not run again before it ends.
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Object Drawing Model", 0);
    // A primitive oval fits the tools' gradient to itself.
    NewDocument();
    Run(u"document.setCustomFill({style:'radialGradient', color:'#FF0000', posArray:[0, 255],"
        u" colorArray:['#FF0000', '#0000FF']});");
    EXPECT_EQ(Try(u"document.addNewPrimitiveOval({left:100,top:100,right:300,bottom:200})"), CString(u"undefined"));
    ASSERT_EQ(Objects().size(), 1u);
    auto* oval = dynamic_cast<CPicOval*>(Objects()[0]);
    ASSERT_TRUE(oval);
    EXPECT_EQ(oval->fill.style, SHAPE_FILL::fillRadialGradient);
    // The oval lies around (200, 150) px, so a gradient centred on it needs a shift. A matrix that
    // had not been fitted to the oval could keep a shift of 0.
    EXPECT_NE(oval->fill.matrix.tx, 0);
    EXPECT_TRUE(oval->closePath);
    // A hidden layer, and No to the question.
    NewDocument();
    view.ActiveLayer()->SetHidden(true, false);
    m_alerts.answer = 7;
    EXPECT_EQ(Try(u"document.addNewLine({x:0,y:0}, {x:10,y:10})"),
              CString(u"error: The selected layer type does not support drawing."));
    // The question was asked once, and the refusal itself opens no second box.
    EXPECT_EQ(m_alerts.boxes.size(), 1u);
}

TEST_F(DrawingTest, TextsSmoothingAndPrimitiveSettings)
{
    NewDocument();
    // The Text element's setTextString sets the characters (one undoable
    // text change); the method gives no value.
    EXPECT_EQ(Try(u"document.addNewText({left:0,top:0,right:200,bottom:50}, 'Hello\\nthere')"), CString(u"undefined"));
    ASSERT_EQ(Objects().size(), 1u);
    auto* text = dynamic_cast<CPicText*>(Objects()[0]);
    ASSERT_TRUE(text);
    CString characters;
    EXPECT_TRUE(text->GetTextAfterParagraphPosition(0, 0, characters));
    // The line feed is stored as a carriage return. The first 11 characters are the given text, 5
    // + 1 + 5, and whatever the paragraph holds after them is left out of the comparison.
    EXPECT_EQ(characters.Left(11), CString(u"Hello\rthere"));
    // A text that arrives with its characters is not left open for editing. The next one, added
    // without characters, becomes the active text.
    EXPECT_EQ(view.ActiveText(), nullptr);
    EXPECT_EQ(Try(u"document.addNewText({left:0,top:100,right:200,bottom:150})"), CString(u"undefined"));
    ASSERT_EQ(Objects().size(), 2u);
    EXPECT_EQ(view.ActiveText(), Objects()[1]);
    // Ends the editing first, so that selectAll below selects the objects.
    view.ActivateText(nullptr);
    // Objects alone are no shape parts to smooth.
    Run(u"document.selectAll();");
    EXPECT_EQ(Try(u"document.smoothSelection()"), CString(u"error: 'smoothSelection' requires a selection."));
    EXPECT_EQ(Try(u"document.straightenSelectionFromMenu(50)"),
              CString(u"error: 'straightenSelectionFromMenu' requires a selection."));
    // 'radius' is not a property of the oval, and the message points at the name. With the value
    // left out, the argument count is refused instead.
    EXPECT_EQ(Try(u"document.setOvalObjectProperty('radius', 1)"),
              CString(u"error: setOvalObjectProperty: Argument number 1 is invalid."));
    EXPECT_EQ(Try(u"document.setOvalObjectProperty('closePath')"),
              CString(u"error: Wrong number of arguments passed to function \"setOvalObjectProperty\"."));
    // A selected primitive rectangle takes a radius (any case of the name).
    NewDocument();
    // No selectAll is needed afterwards, since a new primitive is already selected.
    Run(u"document.addNewPrimitiveRectangle({left:0,top:0,right:100,bottom:100}, 0);");
    EXPECT_EQ(Try(u"document.setRectangleObjectProperty('TOPLEFTRADIUS', 10)"), CString(u"undefined"));
    auto* rect = dynamic_cast<CPicRect*>(Objects()[0]);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->topLeftRadius, 200);
    // Setting the top left radius moves the opposite corner as well; new primitive rectangles have
    // their lockFlag set, as NewArtwork checks.
    EXPECT_EQ(rect->bottomRightRadius, 200);
    EXPECT_EQ(Try(u"document.resetRectangleObject()"), CString(u"undefined"));
    // Read through the same pointer as before, so this relies on the calls changing the rectangle
    // in place.
    EXPECT_EQ(rect->topLeftRadius, 0);
}

TEST_F(DrawingTest, ThreeDMovesAndTurnsOfAClip)
{
    NewDocument();
    // The drawing is made into a movie clip because the 3D methods work on an instance. The second
    // selectAll makes sure the new clip is selected.
    Run(u"document.addNewRectangle({left:0,top:0,right:100,bottom:50}, 0); document.selectAll();"
        u" document.convertToSymbol('movie clip', 'Box', 'center'); document.selectAll();");
    CPicObj* clip = view.GetSelected3DObj();
    ASSERT_TRUE(clip);
    ASSERT_TRUE(clip->GetThreeDInstance());
    // From here each of the three 3D calls should leave one step, which the count of 3 confirms.
    doc->FreeTransactions(0);
    EXPECT_EQ(Try(u"document.translate3DSelection({x:10, y:0, z:50}, true)"), CString(u"undefined"));
    EXPECT_EQ(NewestStep(), 360);
    Matrix3D placed;
    clip->GetMatrix3D(&placed);
    // The z part of the move: 50 px is 1000 twentieths. The matrix holds floats, hence the
    // tolerance.
    EXPECT_NEAR(placed.m[14], 1000.0f, 1.0f);
    EXPECT_EQ(Try(u"document.rotate3DSelection({x:0, y:30, z:0}, true)"), CString(u"undefined"));
    EXPECT_EQ(NewestStep(), 361);
    double ax = 0, ay = 0, az = 0;
    clip->GetThreeDInstance()->Get3DRotationAngle(ax, ay, az);
    // The angle is reported in degrees, as the script gave it.
    EXPECT_DOUBLE_EQ(ay, 30.0);
    EXPECT_EQ(Try(u"document.translate3DCenter({x:5, y:5, z:0})"), CString(u"undefined"));
    EXPECT_EQ(NewestStep(), 359);
    EXPECT_EQ(Steps(), 3);
    // One Undo takes the turn's step away whole.
    doc->GetFirstPage()->Undo();
    doc->GetFirstPage()->Undo();
    clip->GetThreeDInstance()->Get3DRotationAngle(ax, ay, az);
    EXPECT_DOUBLE_EQ(ay, 0.0);
}

}  // namespace
}  // namespace jstest
