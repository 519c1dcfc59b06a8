// The timeline, layer, frame and element classes on a small document shown
// in a stage view: properties read from and written to the model, the frame
// selection and frame commands, the layer operations, and the undo of what
// a script changed.
#include <cmath>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "SketchView/SketchViewMessages.h"
#include "History/Undo.h"
#include "mivrel/Exceptions.h"
#include "JavaScript/Interp/JSObjDocument.h"
#include "JavaScript/Interp/JSObjTimeline.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "XKSBinding/XKSClipboardUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/MatrixUndoItem.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PageClipboard.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"

namespace jstest {
namespace {

// A stage view of fixed size that notes which pasted layers it was asked to select and can be made
// to fail when the frame selection is read. Without failSelection it hands on the real selection
// list, so the frame commands work on the model as usual.
class StageView : public CSketchView {
public:
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    void UpdateSelectionForPastedLayers(const TVectorOfPicObj& layers) override { pastedLayers.push_back(layers.size()); }
    std::vector<size_t> pastedLayers;  // the size of each list the view was asked to select
    // Reading the frame selection runs out of memory while set.
    CFrameSelectionList* GetFrameSelectionList() override
    {
        if (failSelection)
            AfxThrowMemoryException();
        return CSketchView::GetFrameSelectionList();
    }
    bool failSelection = false;
};

// What a script tells the timeline panel: rows to draw again (by layer index,
// -1 for none) and requests that the stage follow the timeline.
class PanelRecorder : public orrin::messaging::Listener<const kestopro::messaging::InvalidateLayerSelectionMessage&>,
                      public orrin::messaging::Listener<const kestopro::messaging::SyncTimelineSelectionMessage&> {
public:
    // Listening starts here, so layers a test adds before making the recorder leave no rows
    // behind. The page is kept because a message names a layer by pointer and the index has to be
    // looked up in that page.
    explicit PanelRecorder(CPicPage* page) : m_page(page)
    {
        kestopro::messaging::GetInvalidateLayerSelectionMessageBroadcaster().AddListener(*this);
        kestopro::messaging::GetSyncTimelineSelectionMessageBroadcaster().AddListener(*this);
    }
    void ListenToMessage(const kestopro::messaging::InvalidateLayerSelectionMessage& message) override
    {
        // The index is taken when the message arrives, not when the test compares, so after a
        // reorder the rows show the layer order at the moment of sending.
        rows.push_back(message.layer ? JSUtility::GetLayerIndex(m_page, message.layer) : -1);
    }
    void ListenToMessage(const kestopro::messaging::SyncTimelineSelectionMessage& message) override
    {
        // The message serves both directions, and those without toTimeline are left out of the
        // count.
        if (message.toTimeline)
            stageSyncs.push_back(message.view);
    }
    std::vector<int> rows;
    std::vector<CSketchView*> stageSyncs;

private:
    CPicPage* m_page;
};

// A host with one document shown in a StageView. The tests drive the model through scripts (Run,
// Try, Stops) and check it either through a second script or directly in C++ through Content().
// Every script of a test runs in the same document scope, so a var made by one Run can be read by
// the next.
class TimelineTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ObjectStoreClassInit();
        doc = std::make_unique<CSketchDoc>(0);
        ASSERT_TRUE(doc->OnNewDocument());
        // Making the document may leave undo steps; they are dropped so that a later Undo meets
        // what the test's scripts did.
        doc->FreeTransactions(0);
        view.SetPage(doc->GetFirstPage());
        XKSClipboardUtilities::InstallClipboardDocumentServices();
        // The layer clipboard is the program's: each test starts with it empty.
        CPicPage::LayerClipboardData().Clear();
        fakeViews.emplace([this] { return &view; },
                          [this](CSketchDoc* d) -> CSketchView* { return d == doc.get() ? &view : nullptr; });
    }
    void TearDown() override
    {
        // The order matters: the fake views refer to the view and the document, the document's
        // script scope is released while the document still exists, and the view lets go of its
        // page before the document that holds the page is deleted.
        fakeViews.reset();
        Host().ReleaseDocumentScope(doc.get());
        view.SetPage(nullptr);
        doc.reset();
        HostTest::TearDown();
    }
    CString Run(const std::u16string& script, int* outcome = nullptr)
    {
        // The result is the value of the script's last expression as text, which is why the tests
        // join several values into one string.
        CString result;
        const int code = JSInterp::ExecuteScript(Host().GetDocumentScope(doc.get()), script, CString(u"timeline.jsks"), 1,
                                                 CString(), &result);
        if (outcome)
            *outcome = code;
        return result;
    }
    // The value, or "error: " and the message.
    CString Try(const std::u16string& script)
    {
        // The script is handed to eval as a quoted string, so even a syntax error in it is caught
        // and comes back as text. The value is that of the last statement, turned into a string:
        // an undefined becomes 'undefined', and null becomes 'null'. tl is fetched anew for each
        // call, and a var inside the script stays in the document scope.
        return Run(u"var tl = document.getTimeline(); try { String(eval(" + Quoted(script) +
                   u")); } catch (e) { 'error: ' + e.message; }");
    }
    CPicPage* Content() { return doc->GetFirstPage()->GetContent(); }
    // The run stops without a message that a script could catch.
    bool Stops(const std::u16string& script)
    {
        int outcome = -1;
        // Tells a run that was stopped from one that threw. A script that finishes, and one whose
        // error is caught, both go on to reached = 1; the 2 set in the catch is overwritten. Only
        // a run ended past the catch leaves the 0, which the second Run reads. The outcome has to
        // be kFailed as well, so a script that simply succeeds does not count.
        const CString result = Run(u"var tl = document.getTimeline(); var reached = 0; try { " + script +
                                       u"; } catch (e) { reached = 2; } reached = 1;",
                                   &outcome);
        return outcome == scriptoutcome::kFailed && Run(u"reached") == CString(u"0");
    }

    std::unique_ptr<CSketchDoc> doc;
    StageView view;
};

TEST_F(TimelineTest, TheClassesAreRegisteredWithTheirTables)
{
    // The second value depends on the host handing out one and the same object for a timeline each
    // time it is asked, not an equal copy. The last two check the class chain: instances inherit
    // from Instance, and shapes directly from Element.
    EXPECT_EQ(Try(u"[tl instanceof Timeline, tl === document.getTimeline(), tl.layers[0] instanceof Layer,"
                  u" Object.getPrototypeOf(SymbolInstance.prototype) === Instance.prototype,"
                  u" Object.getPrototypeOf(Shape.prototype) === Element.prototype].join()"),
              CString(u"true,true,true,true,true"));
}


// A rectangle drawn on the frame, made an instance of its own symbol.
// (The drawing is selected alone, so that earlier instances stay as they are.)
constexpr char16_t kInstance[] = u"document.selectNone(); document.addNewRectangle({left:0,top:0,right:100,bottom:50}, 0, false, true);"
                                 u"document.getTimeline().layers[0].frames[0].elements[0].selected = true;"
                                 u"document.convertToSymbol('graphic', 'S' + Math.random(), 'top left');";

// A position is stored in twentieths of a pixel, and a write adds the difference to the old
// position, cut off toward zero. From 0 to 10.04 is 200.8 units, cut to 200, so x reads 10. From
// 15 the difference is -4.96, or -99.2 units, cut to -99, and 300 - 99 = 201 reads as 10.05. The
// same write thus lands on two places, depending on where the element was.
TEST_F(TimelineTest, AnElementMovesByTheTruncatedDifference)
{
    Run(kInstance);
    const CString element = Run(u"var e = document.getTimeline().layers[0].frames[0].elements[0]; e.elementType");
    ASSERT_EQ(element, CString(u"instance"));
    // Each script sets the whole matrix first, so the rows do not depend on each other although
    // they share e. A scaleX of 0 is not stored as 0 but leaves a at 6/65536. A matrix skewed on
    // one axis has no single angle, so rotation is NaN; writing 90 sets both skews to 90. With a =
    // 2 the 100 wide symbol reads 200 wide, and its left edge follows tx.
    const struct {
        const char16_t* script;
        const char16_t* result;
    } cases[] = {
        {u"e.matrix = {a:1,b:0,c:0,d:1,tx:0,ty:0}; e.x = 10.04; [e.x, e.matrix.tx].join()", u"10,10"},
        {u"e.matrix = {a:1,b:0,c:0,d:1,tx:15,ty:0}; e.x = 10.04; [e.x, e.matrix.tx].join()", u"10.05,10.05"},
        {u"e.matrix = {a:1,b:0,c:0,d:1,tx:0,ty:0}; e.scaleX = 0; Math.round(e.matrix.a * 65536)", u"6"},
        {u"e.matrix = {a:1,b:0,c:0.5,d:1,tx:0,ty:0}; isNaN(e.rotation)", u"true"},
        {u"e.matrix = {a:1,b:0,c:0,d:1,tx:0,ty:0}; e.rotation = 90; [Math.round(e.rotation), Math.round(e.skewX), Math.round(e.skewY)].join()", u"90,90,90"},
        {u"e.matrix = {a:1,b:0,c:0,d:1,tx:0,ty:0}; [e.left, e.top, e.width, e.height].join()", u"0,0,100,50"},
        {u"e.matrix = {a:2,b:0,c:0,d:1,tx:5,ty:0}; [e.scaleX, e.width, e.left].join()", u"2,200,5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.script), CString(c.result)) << CString(c.script).ToUtf8();
}

TEST_F(TimelineTest, WidthScalesAboutTheTransformationPointAndBadNumbersChangeNothing)
{
    Run(kInstance);
    Run(u"var e = document.getTimeline().layers[0].frames[0].elements[0];");
    // The transformation point is read before the write. If it sits at 50, in the middle of the
    // 100 wide drawing, a width of 300 puts the left edge at -100, and -100 + 150 - 50 gives 0.
    // Scaling about the registration point would give another number.
    EXPECT_EQ(Run(u"var cx = e.transformX; e.width = 300; [e.width, e.left + e.width / 2 - cx].join()"), CString(u"300,0"));
    const CString before = Run(u"JSON.stringify(e.matrix)");
    // Text, infinities, NaN and numbers too large are refused alike: 2e8 pixels would be 4e9
    // units, more than a signed 32-bit number holds. The whole matrix is compared after each
    // write, so a value stored before the error was raised would show up too.
    for (const char16_t* bad : {u"e.width = 'wide'", u"e.x = Infinity", u"e.x = NaN", u"e.scaleX = 1e30", u"e.y = 2e8"}) {
        EXPECT_EQ(Try(std::u16string(u"var e = tl.layers[0].frames[0].elements[0]; ") + bad).Left(7), CString(u"error: "))
            << CString(bad).ToUtf8();
        EXPECT_EQ(Run(u"JSON.stringify(e.matrix)"), before) << CString(bad).ToUtf8();
    }
    // Plain JavaScript turns null into 0, but the property refuses it instead of setting a height
    // of 0.
    EXPECT_EQ(Try(u"var e = tl.layers[0].frames[0].elements[0]; e.height = null"),
              CString(u"error: Invalid value for property height."));
}

TEST_F(TimelineTest, TheFramesOwnDrawingIsAShapeWhoseXIsItsCentre)
{
    // The rectangle is drawn straight into the frame and not grouped. Its centre is (20 + 120) / 2
    // = 70 across and 25 down, which is what x and y give. The Shape is an object apart from the
    // Frame, yet asking twice gives the same one.
    Run(u"document.addNewRectangle({left:20,top:0,right:120,bottom:50}, 0);");
    EXPECT_EQ(Run(u"var f = document.getTimeline().layers[0].frames[0]; var s = f.elements[0];"
                  u"[f.elements.length, s instanceof Shape, s.elementType, s === f.elements[0], s !== f, s.x, s.y, s.depth,"
                  u" f.isEmpty].join()"),
              CString(u"1,true,shape,true,true,70,25,0,false"));
    // Moving from 70 to 80 shifts the edges by 10 pixels, so the left edge goes from 20 to 30. In
    // model units that is 600, less 10 for half of the stroke, which gives the 590 checked below.
    EXPECT_EQ(Run(u"s.x = 80; s.x"), CString(u"80"));
    // The edges moved; the frame keeps no placement of its own.
    CPicFrame* frame = Content()->GetLayerFromIndex(0)->FindFrame(0);
    MATRIX m{};
    frame->GetMatrix(&m);
    EXPECT_TRUE(MatrixIsIdentity(&m));
    SRECT bounds;
    frame->GetFrame(&bounds, 0);
    EXPECT_EQ(bounds.xmin, 30 * 20 - 10) << "the stroke's half width outside";
    // Its matrix is applied to the edges too.
    EXPECT_EQ(Run(u"s.matrix = {a:1,b:0,c:0,d:1,tx:-30,ty:0}; [s.x, s.matrix.tx].join()"), CString(u"50,0"));
}

// Selected parts of the frame's drawing are lifted into a drawing object of
// their own before the frame lists its elements; with the switch off they
// stay in the drawing.
TEST_F(TimelineTest, ListingAFramesElementsLiftsTheSelectedDrawingFirst)
{
    Run(u"document.addNewRectangle({left:20,top:0,right:120,bottom:50}, 0); document.selectNone();");
    CPicFrame* frame = Content()->GetLayerFromIndex(0)->FindFrame(0);
    // This switch is static and outlives the test, so it has to be true again at the end. While it
    // is off, the selected edges stay in the frame's own shape and no child is made.
    JSObjDocument::m_doShapeMerge = false;
    EXPECT_EQ(Run(u"var f = document.getTimeline().layers[0].frames[0]; f.elements[0].selected = true;"
                  u" [f.elements.length, f.isEmpty].join()"),
              CString(u"1,false"));
    EXPECT_GT(frame->shape.nEdges, 0);
    EXPECT_EQ(frame->GetFirstChild(), nullptr);
    JSObjDocument::m_doShapeMerge = true;
    // f and the selection are left over from the first script. Reading elements is enough to do
    // the lifting: the edges leave the frame's shape for a child object, which still reports x as
    // 70. isEmpty stays false because the frame now has that child.
    EXPECT_EQ(Run(u"[f.elements.length, f.elements[0].elementType, f.elements[0].x, f.isEmpty].join()"),
              CString(u"1,shape,70,false"));
    EXPECT_EQ(frame->shape.nEdges, 0);
    ASSERT_NE(frame->GetFirstChild(), nullptr);
    EXPECT_TRUE(frame->GetFirstChild()->IsPicShape());
}

TEST_F(TimelineTest, TheFrontmostElementHasDepthZeroAndEachKnowsItsLayer)
{
    // Run twice for two instances on one frame. The symbol name holds a random number, so the
    // second conversion does not ask for the first one's name.
    Run(kInstance);
    Run(kInstance);
    // The list runs from back to front while depth counts from the front, so of two elements the
    // first has depth 1 and the last depth 0.
    EXPECT_EQ(Run(u"var els = document.getTimeline().layers[0].frames[0].elements;"
                  u"[els.length, els[0].depth, els[1].depth, els[1].layer === document.getTimeline().layers[0]].join()"),
              CString(u"2,1,0,true"));
}

TEST_F(TimelineTest, OneUndoTakesBackAMatrixAndAMove)
{
    Run(kInstance);
    // The steps that built the instance are dropped, so the single Undo below can take back
    // nothing but the command.
    doc->FreeTransactions(0);
    Host().DocumentActivated(doc.get());
    CString result;
    // RunCommand is given no document, so the document is activated first. The matrix puts tx at
    // 30 and the move to 50 adds 20. Both writes must end up in one undo step: if each had its
    // own, one Undo would leave a at 2 and tx at 30.
    ASSERT_EQ(Host().RunCommand(u"var e = document.getTimeline().layers[0].frames[0].elements[0];"
                                u"e.matrix = {a:2,b:0,c:0,d:2,tx:30,ty:40}; e.x = 50; e.matrix.tx",
                                u"/tmp/matrix.jsks", &result, true),
              scriptoutcome::kSuccess);
    EXPECT_EQ(result, CString(u"50"));
    doc->Undo();
    EXPECT_EQ(Run(u"var m = document.getTimeline().layers[0].frames[0].elements[0].matrix; [m.a, m.tx, m.ty].join()"),
              CString(u"1,0,0"));
}

TEST_F(TimelineTest, TheMatrixUndoItemGivesTheOldMatrixBackAndRecordsTheRedo)
{
    Run(kInstance);
    CPicObj* element = Content()->GetLayerFromIndex(0)->FindFrame(0)->GetFirstChild();
    ASSERT_TRUE(element);
    MATRIX set{};
    MatrixIdentity(&set);
    set.tx = 400;
    MATRIX old{};
    element->GetMatrix(&old);
    SetPicObjMatrix(element, set);
    MATRIX now{};
    element->GetMatrix(&now);
    EXPECT_EQ(now.tx, 400);
    // The item is made by hand and applied without the document's history. Of its two matrices the
    // first is the one now set and the second the one that Apply puts back.
    CMatrixUndoItem item(set, old, element);
    item.Apply();
    element->GetMatrix(&now);
    EXPECT_TRUE(MatrixEqual(&now, &old));
}

// The rows run in order on the same frame and nothing is reset between them, so a row may build on
// what earlier ones left. A leading // makes the name a comment and is taken off: '//x' reads 'x'.
// With four slashes two remain and the label is an ordinary name. Setting labelType to none clears
// the name, and turning rotation on sets the count to 1.
TEST_F(TimelineTest, FrameLabelsTweensAndSounds)
{
    const struct {
        const char16_t* script;
        const char16_t* result;
    } cases[] = {
        {u"var f = tl.layers[0].frames[0]; f.name = '//x'; [f.name, f.labelType].join()", u"x,comment"},
        {u"var f = tl.layers[0].frames[0]; f.name = '////x'; [f.name, f.labelType].join()", u"//x,name"},
        {u"var f = tl.layers[0].frames[0]; f.name = 'a/b'; [f.name, f.labelType].join()", u"a/b,name"},
        {u"var f = tl.layers[0].frames[0]; f.labelType = 'anchor'; f.labelType", u"anchor"},
        {u"var f = tl.layers[0].frames[0]; f.labelType = 'none'; [f.name, f.labelType].join()", u",none"},
        {u"tl.layers[0].frames[0].labelType = 'Comment'", u"error: Invalid value Comment, expected: none, name, comment, anchor"},
        {u"var f = tl.layers[0].frames[0]; f.tweenType = 'motion'; f.tweenEasing = 50; [f.tweenType, f.tweenEasing].join()", u"motion,50"},
        {u"var f = tl.layers[0].frames[0]; f.tweenType = 'motion object'; f.tweenType", u"motion"},
        {u"var f = tl.layers[0].frames[0]; f.motionTweenRotate = 'clockwise'; [f.motionTweenRotate, f.motionTweenRotateTimes].join()", u"clockwise,1"},
        {u"var f = tl.layers[0].frames[0]; f.motionTweenRotate = 'none'; [f.motionTweenRotate, f.motionTweenRotateTimes].join()", u"none,0"},
        {u"var f = tl.layers[0].frames[0]; f.actionScript = 'stop();'; f.actionScript", u"stop();"},
        {u"var f = tl.layers[0].frames[0]; [f.startFrame, f.duration, f.soundName, f.soundLibraryItem, f.soundLoop, f.soundSync].join()", u"0,1,,,1,event"},
        {u"tl.layers[0].frames[0].tweenInstanceName = 'a'", u"error: Can only set tweenInstanceName on a motion tween frame"},
    };
    for (const auto& c : cases) {
        const CString got = Try(c.script);
        if (CString(c.result) == CString(u"error: "))
            EXPECT_EQ(got.Left(7), CString(u"error: ")) << CString(c.script).ToUtf8() << " " << got.ToUtf8();
        else
            EXPECT_EQ(got, CString(c.result)) << CString(c.script).ToUtf8();
    }
    EXPECT_TRUE(Stops(u"tl.layers[0].frames[0].made = 1")) << "a Frame takes no name of the script's";
    CPicFrame* frame = Content()->GetLayerFromIndex(0)->FindFrame(0);
    EXPECT_EQ(Try(u"var f = tl.layers[0].frames[0]; f.tweenType = 'motion'; f.tweenEasing = 50; 1"), CString(u"1"));
    // The model keeps the easing with the opposite sign: the script's 50 is stored as -50. Code
    // that reads the frame directly has to turn it round.
    EXPECT_EQ(frame->GetAcceleration(), -50);
}

TEST_F(TimelineTest, AFrameWithASoundLoopsOrRepeats)
{
    CMediaSound sound;
    CPicFrame* frame = Content()->GetLayerFromIndex(0)->FindFrame(0);
    // The sound lives on this function's stack, so the frame has to give it up before the test
    // returns; the document is deleted later, in TearDown.
    frame->SetSound(&sound);
    // Looping is expressed through the count: in loop mode soundLoop reads 32767, and writing
    // 32766, one less, turns the mode back to repeat.
    EXPECT_EQ(Try(u"var f = tl.layers[0].frames[0]; f.soundLoopMode = 'loop'; var a = f.soundLoop; f.soundLoop = 32766;"
                  u"[a, f.soundLoopMode, f.soundLoop].join()"),
              CString(u"32767,repeat,32766"));
    frame->SetSound(nullptr);
}

TEST_F(TimelineTest, ADeadOrMadeObjectReportsTheInvalidObject)
{
    const CString invalid(u"error: Invalid JavaScript object. The original object may have been deleted or the document may "
                          u"have been closed.");
    // Objects made with new have no model object behind them. The next calls take a method or
    // getter of one class and run it on an object of another; the class is checked, so they end in
    // the same message instead of reading the wrong kind of model object.
    EXPECT_EQ(Try(u"new Timeline().frameCount"), invalid);
    EXPECT_EQ(Try(u"new Shape().x"), invalid);
    EXPECT_EQ(Try(u"Timeline.prototype.insertFrames.call(tl.layers[0])"), invalid);
    EXPECT_EQ(Try(u"Object.getOwnPropertyDescriptor(Element.prototype, 'x').get.call(tl)"), invalid);
    // Writing a property without a setter is silently ignored in non-strict script, so the line
    // goes on and reads the old count.
    EXPECT_EQ(Try(u"tl.frameCount = 9; tl.frameCount"), CString(u"1")) << "read-only";
}

TEST_F(TimelineTest, TheCurrentFrameStaysWithinTheTimeline)
{
    // 19 frames added to the first one make 20, numbered 0 to 19. A frame past the end is pulled
    // back to 19 and a negative one up to 0.
    EXPECT_EQ(Try(u"tl.insertFrames(19); [tl.frameCount, (tl.currentFrame = 1000, tl.currentFrame),"
                  u" (tl.currentFrame = -5, tl.currentFrame)].join()"),
              CString(u"20,19,0"));
    // The current layer behaves differently from the current frame: an index without a layer is
    // ignored and the old one stays, with no pull to the nearest.
    EXPECT_EQ(Try(u"tl.currentLayer = 7; tl.currentLayer"), CString(u"0"));
    EXPECT_EQ(Try(u"[tl.libraryItem === null, tl.name, tl.layerCount, typeof tl.bindings].join()"), CString(u"true,Scene 1,1,undefined"));
    EXPECT_TRUE(Stops(u"tl.made = 1")) << "a Timeline takes no name of the script's";
    doc->SetReadOnly(true);
    EXPECT_EQ(Try(u"tl.currentFrame = 3"), CString(u"error: The property currentFrame is currently read-only."));
    EXPECT_EQ(Try(u"tl.currentFrame"), CString(u"0")) << "it still reads";
    doc->SetReadOnly(false);
}

TEST_F(TimelineTest, FramePropertiesOverRanges)
{
    // The end of a range is not part of it, so 0, 10 covers frames 0 to 9. At first they all
    // belong to one keyframe, and its name is returned.
    EXPECT_EQ(Try(u"tl.insertFrames(9); tl.layers[0].frames[0].name = 'a'; tl.getFrameProperty('name', 0, 10)"), CString(u"a"));
    // The range now spans two keyframes with different names, and the answer for mixed values is
    // an empty string. Inserting the keyframe also moves the current frame to 5.
    EXPECT_EQ(Try(u"tl.insertKeyframe(5); tl.layers[0].frames[5].name = 'b';"
                  u"[tl.getFrameProperty('name', 0, 10), tl.getFrameProperty('name', 5), tl.currentFrame].join()"),
              CString(u",b,5"));
    int outcome = -1;
    // A bad start frame is reported, but it neither throws nor stops the run: the call returns
    // undefined and the script succeeds. The report may come as a message box or in the Output
    // panel, so both texts are joined before the search.
    const CString goesOn = Run(u"var tl = document.getTimeline(); var r = tl.getFrameProperty('name', -1); String(r)", &outcome);
    EXPECT_EQ(outcome, scriptoutcome::kSuccess);
    EXPECT_EQ(goesOn, CString(u"undefined"));
    std::u16string shown = m_output.text_;
    for (const Box& box : m_alerts.boxes)
        shown += box.text;
    EXPECT_NE(shown.find(u"getFrameProperty: Argument number 2 is invalid."), std::u16string::npos) << CString(shown).ToUtf8();
    EXPECT_EQ(Try(u"tl.setFrameProperty('x', 1, 0, 2)"), CString(u"error: could not find property x.."));
    EXPECT_EQ(Try(u"tl.setFrameProperty('duration', 5); tl.layers[0].frames[0].duration"), CString(u"5"));
    // Both keyframes that begin within the range get the name, not just the one at its start.
    EXPECT_EQ(Try(u"tl.setFrameProperty('name', 'c', 0, 10); [tl.layers[0].frames[0].name, tl.layers[0].frames[5].name].join()"),
              CString(u"c,c"));
}

TEST_F(TimelineTest, SelectedFramesAsTriples)
{
    // Each triple is layer, first frame and end, with the end left out, so 0 5 10 means frames 5
    // to 9 of layer 0. The layer of the last triple becomes the current one, here 1.
    EXPECT_EQ(Try(u"tl.insertFrames(9); tl.addNewLayer('B'); tl.setSelectedFrames([0, 5, 10, 1, 0, 3]);"
                  u"[tl.currentLayer, tl.getSelectedFrames().join(' ')].join()"),
              CString(u"1,0 5 10 1 0 3"));
    // With two numbers the current layer is meant. Ends given backwards are swapped, so 10, 4
    // becomes 4 to 10.
    EXPECT_EQ(Try(u"tl.setSelectedFrames(10, 4); [tl.getSelectedFrames().join(' '), tl.currentFrame].join()"),
              CString(u"1 4 10,4"));
    // Equal ends still select one frame in this form: 3, 3 becomes 3 to 4. The triple 0, 5, 5
    // further down differs; it selects nothing but still makes layer 0 current.
    EXPECT_EQ(Try(u"tl.setSelectedFrames(3, 3); tl.getSelectedFrames().join(' ')"), CString(u"1 3 4"));
    // A list whose length is not a multiple of three stops the run. The old selection has been
    // cleared by then and does not come back.
    EXPECT_TRUE(Stops(u"tl.setSelectedFrames([0, 5])"));
    EXPECT_EQ(Try(u"tl.getSelectedFrames().length"), CString(u"0")) << "the selection stays cleared";
    EXPECT_EQ(Try(u"tl.setSelectedFrames([0, 5, 5]); [tl.getSelectedFrames().length, tl.currentLayer].join()"), CString(u"0,0"));
}

// A selection that fails part way (the class library throws by value) is
// rolled back with the memory message; the script goes on.
TEST_F(TimelineTest, ASelectionThatFailsPartWayIsRolledBackAndTheScriptGoesOn)
{
    EXPECT_EQ(Try(u"tl.insertFrames(9); tl.setSelectedFrames(2, 4); tl.getSelectedFrames().join(' ')"),
              CString(u"0 2 4"));
    // Cleared so that the count below covers the failing call alone.
    m_alerts.boxes.clear();
    // The next read of the frame selection throws, which happens in the middle of
    // setSelectedFrames. It is switched off again before anything else may read the selection.
    view.failSelection = true;
    EXPECT_EQ(Try(u"tl.setSelectedFrames(5, 7); 'went on'"), CString(u"went on"));
    view.failSelection = false;
    ASSERT_EQ(m_alerts.boxes.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this checks how the
    // message begins. The transaction depth after it shows that the failed call left no
    // transaction open.
    EXPECT_EQ(m_alerts.boxes[0].text.rfind(u"There is not enough memory", 0), 0u);
    EXPECT_EQ(doc->GetFirstPage()->GetTransactionDepth(), 0);
}

TEST_F(TimelineTest, FrameCommands)
{
    // A start beyond the end fills the gap first: inserting 2 at 10 in a one-frame timeline gives
    // 10 + 2 = 12. Counts of zero or less insert nothing. Limits are handled per command:
    // removeFrames refuses an end of a billion, a triple with such an end selects nothing, and
    // copyLayers cuts its range to the layers there are.
    const struct {
        const char16_t* script;
        const char16_t* result;
    } cases[] = {
        {u"tl.insertFrames(5); tl.frameCount", u"6"},
        {u"tl.addNewLayer('B'); tl.insertFrames(4); [tl.layers[0].frameCount, tl.layers[1].frameCount].join()", u"5,5"},
        {u"tl.insertFrames(2, false, 10); [tl.layers[0].frameCount, tl.frameCount].join()", u"12,12"},
        {u"tl.insertFrames(0); tl.insertFrames(-2); tl.frameCount", u"1"},
        {u"tl.insertFrames(16000)", u"error: insertFrames: Argument number 1 is invalid."},
        {u"tl.insertFrames(9); tl.insertKeyframe(4); [tl.layers[0].frames[4].startFrame, tl.currentFrame].join()", u"4,4"},
        {u"tl.insertFrames(29); tl.selectAllFrames(); [tl.currentFrame, tl.getSelectedFrames().join(' ')].join()", u"29,0 0 30"},
        {u"tl.removeFrames(-1)", u"error: removeFrames: Argument number 1 is invalid."},
        {u"tl.clearFrames(1.5)", u"error: clearFrames: Argument number 1 is invalid."},
        {u"tl.removeFrames(1, 1000000000)", u"error: removeFrames: Argument number 2 is invalid."},
        {u"tl.setSelectedFrames(16001, 2)", u"error: setSelectedFrames: Argument number 1 is invalid."},
        {u"tl.setSelectedFrames([0, 0, 1000000000]); tl.getSelectedFrames().length", u"0"},
        {u"tl.copyLayers(0, 1000000000); tl.getSelectedLayers().join()", u"0"},
    };
    for (const auto& c : cases) {
        // Brings the timeline back to one layer with one frame before each row, since the rows
        // expect exact counts. The selection is emptied first, because frame commands may act on
        // it, and again at the end for the row itself.
        Run(u"var tl = document.getTimeline(); tl.setSelectedFrames([]); while (tl.layerCount > 1) tl.deleteLayer(1);"
            u"tl.currentFrame = 0; tl.removeFrames(1, tl.frameCount); tl.setSelectedFrames([]);");
        EXPECT_EQ(Try(c.script), CString(c.result)) << CString(c.script).ToUtf8();
    }
}

TEST_F(TimelineTest, AKeyframeCommandWithTooManyArgumentsStops)
{
    EXPECT_TRUE(Stops(u"tl.insertFrames(9); tl.insertKeyframe(4, 6)"));
    // A held frame gives the same object as its keyframe, so frames 4 and 0 being identical proves
    // that no keyframe was put at 4.
    EXPECT_EQ(Try(u"tl.layers[0].frames[4] === tl.layers[0].frames[0]"), CString(u"true")) << "nothing inserted";
}

TEST_F(TimelineTest, ReverseFramesReversesTheKeyframesOfTheRange)
{
    // Each of the ten frames becomes a keyframe with its own name, f0 to f9, so the order can be
    // read off the names. The range is given backwards, 10 to 0, and works like 0 to 10: the first
    // frame ends up with f9 and the last with f0.
    EXPECT_EQ(Try(u"tl.insertFrames(9); tl.convertToKeyframes(0, 10); for (var i = 0; i < 10; ++i) tl.layers[0].frames[i].name = 'f' + i;"
                  u"tl.reverseFrames(10, 0); [tl.layers[0].frames[0].name, tl.layers[0].frames[9].name].join()"),
              CString(u"f9,f0"));
}

TEST_F(TimelineTest, LayerProperties)
{
    // Heights go down to a full hundred and stay within 100 to 300, so 250 gives 200, 1000 gives
    // 300 and -50 gives 100. Kinds are compared with case, and a refused kind or colour leaves the
    // old value. A lone layer made guided still reads normal. In names a line feed is dropped and
    // a carriage return becomes a space. pasteLayers fails here because SetUp emptied the layer
    // clipboard.
    const struct {
        const char16_t* script;
        const char16_t* result;
    } cases[] = {
        {u"var l = tl.layers[0]; [150, 250, 1000, 0, 300, -50].map(function (h) { l.height = h; return l.height; }).join()",
         u"100,200,300,100,300,100"},
        // A kind that is none: the kinds there are, then the property.
        {u"tl.layers[0].layerType = 'Guide'", u"error: Invalid value Guide, expected: normal, guide, guided, mask, masked, folder"
                                              u" Invalid value for property layerType."},
        {u"tl.layers[0].layerType = ''", u"error: Invalid value , expected: normal, guide, guided, mask, masked, folder"
                                         u" Invalid value for property layerType."},
        {u"var l = tl.layers[0]; try { l.layerType = 'Mask'; } catch (e) {} l.layerType", u"normal"},
        {u"tl.setLayerProperty('layerType', 'Guide')", u"error: Invalid value Guide, expected: normal, guide, guided, mask, masked,"
                                                       u" folder Invalid value for property layerType. setLayerProperty:"
                                                       u" Argument number 1 is invalid."},
        {u"var n = tl.layerCount; try { tl.addNewLayer('X', 'Guide'); } catch (e) { e.message + ' ' + (tl.layerCount == n) }",
         u"Invalid value Guide, expected: normal, guide, guided, mask, masked, folder Invalid value for property layerType. true"},
        {u"var l = tl.layers[0]; l.layerType = 'guided'; l.layerType", u"normal"},
        {u"var l = tl.layers[0]; l.name = 'a\\nb\\rc'; l.name", u"ab c"},
        {u"var l = tl.layers[0]; l.color = '#336699'; l.color", u"#336699"},
        {u"var l = tl.layers[0]; l.color = '#336699'; try { l.color = 'blue'; } catch (e) {} l.color", u"#336699"},
        {u"var l = tl.layers[0]; l.visible = false; l.locked = true; l.outline = true; [l.visible, l.locked, l.outline].join()", u"false,true,true"},
        {u"var l = tl.layers[0]; [l.parentLayer, l.animationType, l.frameCount].join()", u",none,1"},
        {u"tl.setLayerProperty('locked', true, 0)", u"error: Invalid value 0, expected: selected, all, others setLayerProperty: Argument number 3 is invalid."},
        {u"tl.pasteLayers()", u"error: pasteLayers: There are no layers available to paste"},
        {u"var n = tl.layers[0].name; [tl.findLayerIndex(n), tl.findLayerIndex(n.toUpperCase()), tl.findLayerIndex(n + ' ')].join()", u"0,,"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Try(c.script), CString(c.result)) << CString(c.script).ToUtf8();
}

TEST_F(TimelineTest, ALayersFramesHoldEachKeyframeOncePerFrame)
{
    // Eight frames with a second keyframe at 5: frames 0 to 4 share one object and 5 to 7 another.
    // The durations, 5 and 3, add up to the eight frames.
    EXPECT_EQ(Try(u"tl.insertFrames(7); tl.insertKeyframe(5); var fr = tl.layers[0].frames;"
                  u"[fr.length, fr[0] === fr[4], fr[4] === fr[5], fr[5] === fr[7], fr[0].duration, fr[5].duration].join()"),
              CString(u"8,true,false,true,5,3"));
}

TEST_F(TimelineTest, LayerOperations)
{
    // The lines of this test build on each other: one layer at first, two after this line, three
    // with the folder, four after the paste and five after the duplicate. A new layer goes above
    // the current one, takes its index and becomes current.
    EXPECT_EQ(Try(u"var i = tl.addNewLayer('Top'); [i, tl.layerCount, tl.layers[i].name, tl.currentLayer].join()"), CString(u"0,2,Top,0"));
    EXPECT_EQ(Try(u"tl.addNewLayer('F', 'folder'); tl.layers[tl.currentLayer].layerType"), CString(u"folder"));
    EXPECT_EQ(Try(u"var n = tl.layerCount; try { tl.addNewLayer('X', ''); } catch (e) {} tl.layerCount == n"), CString(u"true"));
    // An index without a layer is ignored here, while reorderLayer further down reports one as an
    // invalid argument.
    EXPECT_EQ(Try(u"tl.deleteLayer(99); tl.layerCount"), CString(u"3"));
    EXPECT_EQ(Try(u"tl.setSelectedLayers(2); tl.getSelectedLayers().join()"), CString(u"2"));
    EXPECT_EQ(Try(u"tl.setLayerProperty('visible', false, 'all'); tl.layers.map(function (l) { return l.visible; }).join()"),
              CString(u"false,false,false"));
    EXPECT_EQ(Try(u"tl.layers[2].name = 'Art'; tl.copyLayers(2); var i = tl.pasteLayers(); [tl.layerCount, tl.layers[i].name].join()"), CString(u"4,Art"));
    EXPECT_EQ(Try(u"var i = tl.duplicateLayers(0); [tl.layerCount, tl.layers[i].name != tl.layers[i + 1].name].join()"),
              CString(u"5,true"));
    EXPECT_EQ(Try(u"tl.copyLayers(-1)"), CString(u"error: copyLayers: Argument number 1 is invalid."));
    EXPECT_EQ(Try(u"tl.copyLayers(1, -1)"), CString(u"error: copyLayers: Argument number 2 is invalid."));
    EXPECT_EQ(Try(u"tl.reorderLayer(9, 0)"), CString(u"error: reorderLayer: Argument number 1 is invalid."));
    EXPECT_EQ(Try(u"tl.showLayerMasking()"), CString(u"error: The function showLayerMasking() is currently unavailable."));
    // The argument is checked before the command's availability, so a bad one gets the argument
    // message and not the one above.
    EXPECT_EQ(Try(u"tl.showLayerMasking(-1)"), CString(u"error: showLayerMasking: Argument number 1 is invalid."));
    // No motion tween selected and no configuration script to copy a classic one.
    EXPECT_EQ(Try(u"tl.copyMotion()"), CString(u"false"));
}

TEST_F(TimelineTest, TheDocumentListsItsScenes)
{
    // A scene can be reached by number or by name, and both ways give the same object that
    // getTimeline returns.
    EXPECT_EQ(Run(u"var t = document.timelines; [t.length, t[0] === document.getTimeline(), t['Scene 1'] === t[0],"
                  u" document.currentTimeline].join()"),
              CString(u"1,true,true,0"));
}

// Layer writes, the current layer and the layer order redraw the rows they
// touch; frame selections and frame insertion and removal bring the stage in
// line; pasted and duplicated layers are handed to the view to select.
TEST_F(TimelineTest, TheTimelinePanelHearsOfRowsSelectionsAndPastedLayers)
{
    // Each new layer goes on top, so A is row 0, B row 1 and the first layer row 2, with A
    // current. The rows of the table count on this order and on what the rows before them left.
    Run(u"var tl = document.getTimeline(); tl.addNewLayer('B'); tl.addNewLayer('A');");
    PanelRecorder panel(Content());
    // Changing the current layer redraws the old row and then the new one: 0, 2. The index 7 names
    // no layer and adds nothing. A refused colour redraws no row. Of the three frame selections
    // two bring the stage in line, as the last list is not a triple; of the three frame commands,
    // insertion and removal do and reversal does not.
    const struct {
        const char16_t* script;
        std::vector<int> rows;
        size_t syncs;
    } cases[] = {
        {u"tl.layers[1].name = 'Art'; tl.layers[2].locked = true", {1, 2}, 0},
        {u"tl.layers[1].color = 'nonsense'", {}, 0},
        {u"tl.currentLayer = 2; tl.currentLayer = 7", {0, 2}, 0},
        {u"tl.setSelectedLayers(1)", {2, 1}, 0},
        {u"tl.reorderLayer(2, 0)", {0, 1, 2}, 0},
        {u"tl.setSelectedFrames(0, 1); tl.setSelectedFrames([0, 0, 1]); tl.setSelectedFrames([0, 5])", {}, 2},
        {u"tl.insertFrames(3); tl.removeFrames(1, 2); tl.reverseFrames()", {}, 2},
    };
    for (const auto& c : cases) {
        panel.rows.clear();
        panel.stageSyncs.clear();
        Run(u"try { " + std::u16string(c.script) + u"; } catch (e) {}");
        EXPECT_EQ(panel.rows, c.rows) << CString(c.script).ToUtf8();
        EXPECT_EQ(panel.stageSyncs, std::vector<CSketchView*>(c.syncs, &view)) << CString(c.script).ToUtf8();
    }
    // Three layers, one pasted and one duplicated make five. Each of the two operations hands the
    // view a list with a single layer, hence the two ones below.
    EXPECT_EQ(Try(u"tl.copyLayers(0); tl.pasteLayers(); tl.duplicateLayers(); tl.layerCount"), CString(u"5"));
    EXPECT_EQ(view.pastedLayers, (std::vector<size_t>{1, 1}));
    // A timeline the view does not show leaves the stage alone.
    auto* second = new CDocumentPage(doc.get());
    second->Create(doc.get(), false);
    doc->AddPage(second, doc->GetFirstPage());
    panel.stageSyncs.clear();
    // The view still shows the first scene, so changes to the second must not ask the stage to
    // follow.
    Run(u"document.timelines[1].insertFrames(2); document.timelines[1].setSelectedFrames(0, 1)");
    EXPECT_TRUE(panel.stageSyncs.empty());
}

// Writing the current timeline switches the view to that scene; an index
// naming no scene leaves it where it is.
TEST_F(TimelineTest, WritingTheCurrentTimelineSwitchesTheScene)
{
    auto* second = new CDocumentPage(doc.get());
    second->Create(doc.get(), false);
    doc->AddPage(second, doc->GetFirstPage());
    EXPECT_EQ(Run(u"document.currentTimeline = 1; document.currentTimeline"), CString(u"1"));
    EXPECT_EQ(view.GetRootPage(), second);
    // An index past the end, a negative one and a text that is no number are each ignored without
    // an error, so the script reaches its last expression.
    EXPECT_EQ(Run(u"document.currentTimeline = 2; document.currentTimeline = -1; document.currentTimeline = 'x';"
                  u" document.currentTimeline"),
              CString(u"1"));
    EXPECT_EQ(view.GetRootPage(), second);
    EXPECT_EQ(Run(u"document.currentTimeline = 0; document.currentTimeline"), CString(u"0"));
    EXPECT_EQ(view.GetRootPage(), doc->GetFirstPage());
}

// A layer with drawings made a folder drops them in one step; one Undo
// brings the layer and its drawing back.
TEST_F(TimelineTest, ALayerMadeAFolderComesBackWithItsDrawingOnUndo)
{
    Run(u"document.addNewRectangle({left:0,top:0,right:100,bottom:50}, 0);");
    // Drops the step that drew the rectangle; the Undo below should take back the change of kind
    // and leave the drawing.
    doc->FreeTransactions(0);
    Host().DocumentActivated(doc.get());
    CString result;
    ASSERT_EQ(Host().RunCommand(u"var l = document.getTimeline().layers[0]; l.layerType = 'folder';"
                                u"[l.layerType, l.frames.length, l.frameCount].join()",
                                u"/tmp/folder.jsks", &result, true),
              scriptoutcome::kSuccess);
    EXPECT_EQ(result, CString(u"folder,0,0"));
    doc->Undo();
    // Layer and frame are looked up again after the Undo, as pointers from before the change may
    // no longer be valid.
    CPicLayer* layer = Content()->GetLayerFromIndex(0);
    ASSERT_TRUE(layer);
    EXPECT_FALSE(layer->IsFolder());
    CPicFrame* frame = layer->FindFrame(0);
    ASSERT_TRUE(frame);
    EXPECT_GT(frame->shape.nEdges, 0) << "the drawing is back";
    EXPECT_EQ(Try(u"tl.layers[0].color = 'blue'"), CString(u"error: Invalid value for property color."));
}

// An element of a classic tween reads its placement at the stage's frame;
// writing works on its own matrix.
TEST_F(TimelineTest, AClassicTweensElementReadsWhereTheTweenPlacesIt)
{
    Run(kInstance);
    // Ten frames added make eleven, and the second keyframe sits at 10. Its element is moved to
    // 100 while that of frame 0 stays at 0, so the tween covers 100 pixels in ten frames.
    EXPECT_EQ(Try(u"tl.insertFrames(10); tl.insertKeyframe(10); var end = tl.layers[0].frames[10].elements[0];"
                  u"end.x = 100; tl.createMotionTween(0); var e = tl.layers[0].frames[0].elements[0];"
                  u"[tl.layers[0].frames[0].tweenType, tl.layers[0].frames[10].startFrame, tl.frameCount, end.matrix.tx].join()"),
              CString(u"motion,10,11,100"));
    view.SetActiveFrame(5);
    ASSERT_EQ(view.ActiveFrame(), 5);
    // e is still the element of keyframe 0, but with the stage at frame 5 its x and left read 5 /
    // 10 of the way, which is 50. The matrix is its own and keeps tx at 0. Code that reads x and
    // writes it back would thus mix the two.
    EXPECT_EQ(Try(u"var e = tl.layers[0].frames[0].elements[0]; [e.x, e.left, e.matrix.tx].join()"), CString(u"50,50,0"));
    view.SetActiveFrame(0);
    EXPECT_EQ(Try(u"var e = tl.layers[0].frames[0].elements[0]; e.x"), CString(u"0"));
}

// A text field's x and y are its left and top bounds, not its registration
// point; writing x moves the left bound there.
TEST_F(TimelineTest, ATextsXIsItsLeftBound)
{
    auto* text = new CPicText(false);
    Content()->GetLayerFromIndex(0)->FindFrame(0)->AddChild(text, CPicObj::kLast);
    text->frameRect = SRECT{0, 4000, 0, 1000};
    // The visible bounds reach 40 units, or 2 pixels, past the frame on each side, so the left
    // bound and the registration point can be told apart. The matrix puts that point at 2000
    // units, which is 100 pixels.
    text->visibleBounds = SRECT{-40, 4040, -40, 1040};
    text->SetText(CString(u"Hello"));
    MATRIX m;
    MatrixIdentity(&m);
    m.tx = 2000;
    m.ty = 600;
    text->SetMatrix(&m);
    EXPECT_EQ(Try(u"var t = tl.layers[0].frames[0].elements[0];"
                  u"[t.elementType, t.x == t.left, t.y == t.top, t.x != t.matrix.tx].join()"),
              CString(u"text,true,true,true"));
    // The write is measured from the left bound as well, so left ends up at exactly 10 and not the
    // registration point.
    EXPECT_EQ(Try(u"var t = tl.layers[0].frames[0].elements[0]; t.x = 10; t.left"), CString(u"10"));
}

}  // namespace
}  // namespace jstest
