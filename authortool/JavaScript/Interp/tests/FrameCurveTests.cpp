// The Frame's custom ease curves and its sound's envelope and play range,
// on a classic tween of a small document shown in a stage view.
#include <string>

#include "AppFramework/SketchDoc.h"
#include "History/Undo.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"

namespace jstest {
namespace {

// A movie clip tweened classically from frame 0 to frame 10.
constexpr char16_t kClassicTween[] =
    u"document.addNewRectangle({left:0,top:0,right:100,bottom:50}, 0, false, true);"
    u"document.selectAll(); document.convertToSymbol('movie clip', 'Clip', 'top left');"
    u"var tl = document.getTimeline(); tl.insertFrames(10); tl.insertKeyframe(10);"
    u"tl.layers[0].frames[10].elements[0].x = 100; tl.createMotionTween(0);";

// Tests share one pattern: the set-up script builds the tween, Try drives the frame through script
// and turns each result or thrown error into a string to compare, and Frame reaches the same frame
// from C++ for what scripts are not used for here: the span type and attaching a sound. Steps
// inside a test build on one another, because the document lives on between Try calls, so
// reordering them changes what later ones should see.
class FrameCurveTest : public StageDocumentTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the tween script works on the document that it
        // provides.
        StageDocumentTest::SetUp();
        RunScript(kClassicTween, u"curves.jsks");
    }
    // The value, or "error: " and the message; `f` the tween's keyframe,
    // `g` the frame after the tween.
    CString Try(const std::u16string& script)
    {
        // The function wrapper makes `return` legal in the snippet, and String() turns whatever
        // comes back into text, so a snippet without a return yields "undefined". `f` and `g` are
        // looked up anew on each call and carry nothing over. `pts` writes points as x:y, so
        // {x:0,y:0},{x:0.5,y:0} becomes "0:0 0.5:0".
        return RunScript(u"var f = document.getTimeline().layers[0].frames[0];"
                         u" var g = document.getTimeline().layers[0].frames[10];"
                         u" function pts(a) { return a.map(function (p) { return p.x + ':' + p.y; }).join(' '); }"
                         u" try { String((function () { " +
                             script + u" })()); } catch (e) { 'error: ' + e.message; }",
                         u"curves.jsks");
    }
    CPicFrame* Frame(int index) { return doc->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(index); }
};

TEST_F(FrameCurveTest, ACustomEaseRoundTripsInItsNormalisedForm)
{
    // Stops the test at once if the set-up made no classic tween, as the ease results below would
    // then fail for an unrelated reason.
    ASSERT_EQ(Frame(0)->GetSpanType(), CPicFrame::kClassicTween);
    // The frame's history keeps its curves while it uses them.
    Try(u"f.hasCustomEase = true;");
    // The rows run in order on one frame, so stored curves carry over. In the 'POSITION' row both
    // axes run from 0 to 2, and dividing by 2 turns 1:0 into 0.5:0 and 2:2 into 1:1; the name also
    // matches in any case. Three points are ignored without an error, while a wrong type inside
    // the array throws. The rotation row must stay last, because the undo after the loop is
    // expected to take back exactly that store.
    const struct {
        const char16_t* script;
        const char16_t* result;
    } cases[] = {
        {u"return [f.getCustomEase().length, f.getCustomEase('Rotation').length, f.getCustomEase(3).length,"
         u" g.getCustomEase().length].join();",
         u"0,0,0,0"},
        {u"return f.getCustomEase('speed');", u"error: getCustomEase: Argument number 1 is invalid."},
        {u"f.setCustomEase('all', [{x:0,y:0},{x:0.5,y:0},{x:0.5,y:1},{x:1,y:1}]); return pts(f.getCustomEase('all'));",
         u"0:0 0.5:0 0.5:1 1:1"},
        // Scaled by two it normalises to the same curve; a fifth entry is not used.
        {u"f.setCustomEase('POSITION', [{x:0,y:0},{x:1,y:0},{x:1,y:2},{x:2,y:2},{x:7,y:7}]);"
         u" return pts(f.getCustomEase('position'));",
         u"0:0 0.5:0 0.5:1 1:1"},
        {u"f.setCustomEase('scale', [{x:0,y:0},{x:0.5,y:0},{x:0.5,y:1}]); return f.getCustomEase('scale').length;", u"0"},
        // Anchors of one x, or of one y, leave the default ease.
        {u"f.setCustomEase('color', [{x:0,y:0},{x:0.5,y:0},{x:0.5,y:1},{x:0,y:1}]);"
         u" f.setCustomEase('filters', [{x:0,y:0},{x:0.5,y:0},{x:0.5,y:1},{x:1,y:0}]);"
         u" return [f.getCustomEase('color').length, f.getCustomEase('filters').length].join();",
         u"0,0"},
        {u"f.setCustomEase();", u"error: setCustomEase: Argument number 1 is invalid."},
        {u"f.setCustomEase('all', 5);", u"error: setCustomEase: Argument number 2 is invalid."},
        {u"f.setCustomEase('all', [{x:0,y:0},{x:'0.5',y:0},{x:0.5,y:1},{x:1,y:1}]);",
         u"error: setCustomEase: Argument number 2 is invalid."},
        {u"f.setCustomEase('all', [{x:0,y:0},7,{x:0.5,y:1},{x:1,y:1}]);",
         u"error: setCustomEase: Argument number 2 is invalid."},
        {u"f.setCustomEase('rotation', [{x:0,y:0},{x:0.5,y:0},{x:0.5,y:1},{x:1,y:1}]); return g.getCustomEase().length;",
         u"0"},
    };
    for (const auto& c : cases) {
        // Every row fails on this same source line, so the script is printed to tell which one it
        // was.
        EXPECT_EQ(Try(c.script), CString(c.result)) << CString(c.script).ToUtf8();
    }
    // The refused calls left the stored curve alone, and each store is a
    // "Custom Ease" step of its own.
    EXPECT_EQ(Try(u"return pts(f.getCustomEase());"), CString(u"0:0 0.5:0 0.5:1 1:1"));
    // An ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(doc->GetCurrentUndo(), nullptr);
    EXPECT_EQ(doc->GetCurrentUndo()->m_descriptor.GetUndoString(), CString(u"Custom Ease"));
    // Takes back only the rotation curve, the last one stored by the table.
    doc->Undo();
    EXPECT_EQ(Try(u"return f.getCustomEase('rotation').length;"), CString(u"0"));

    // A curve set while the frame does not use its custom ease comes back
    // on undo too.
    Try(u"f.hasCustomEase = false;");
    // The three-point row left 'scale' empty, so the 4 read next can only come from this call, and
    // the 0 after the undo is the earlier state again.
    Try(u"f.setCustomEase('scale', [{x:0,y:0},{x:0.5,y:0},{x:0.5,y:1},{x:1,y:1}]);");
    EXPECT_EQ(Try(u"return f.getCustomEase('scale').length;"), CString(u"4"));
    doc->Undo();
    EXPECT_EQ(Try(u"return f.getCustomEase('scale').length;"), CString(u"0"));
}

TEST_F(FrameCurveTest, ASoundsEnvelopeAndRangeAreCheckedBeforeTheyAreStored)
{
    // Joining two values that are undefined, null or empty gives a lone comma, so without a sound
    // neither getter throws.
    EXPECT_EQ(Try(u"return [f.getSoundEnvelope(), f.getSoundEnvelopeLimits()].join();"), CString(u","));
    // An empty array is a valid argument once there is a sound, as a row below shows, so this
    // error comes from the missing sound alone.
    EXPECT_EQ(Try(u"f.setSoundEnvelope([]);"), CString(u"error: setSoundEnvelope: The frame has no sound."));
    EXPECT_EQ(Try(u"f.setSoundEnvelopeLimits({start: 0, end: 1});"),
              CString(u"error: setSoundEnvelopeLimits: The frame has no sound."));
    CMediaSound sound;
    // The sound is a local object and dies at the end of the test body, before the fixture and its
    // document, so the frame has to let go of it by then.
    Frame(0)->SetSound(&sound);
    // Order matters here too: the first row stores eight points, the most accepted, the refused
    // rows must leave them, and the empty array then clears them. A level of 40000 passes while
    // 70000 and -1 do not. Limits in the wrong order, 500 to 100, do not throw but read back as 0
    // to 1073741823, and 100.9 is cut to 100.
    const struct {
        const char16_t* script;
        const char16_t* result;
    } cases[] = {
        {u"var a = []; for (var i = 0; i < 8; ++i) a.push({mark: i * 100, leftChannel: 40000, rightChannel: i});"
         u" f.setSoundEnvelope(a); var e = f.getSoundEnvelope();"
         u" return [e.length, e[7].mark, e[7].leftChannel, e[7].rightChannel].join();",
         u"8,700,40000,7"},
        {u"var a = []; for (var i = 0; i < 9; ++i) a.push({mark: 0, leftChannel: 0, rightChannel: 0});"
         u" f.setSoundEnvelope(a);",
         u"error: setSoundEnvelope: Argument number 1 is invalid, array is too big."},
        {u"f.setSoundEnvelope([{mark: 0, leftChannel: 70000, rightChannel: 0}]);",
         u"error: setSoundEnvelope: Argument number 1 is invalid."},
        {u"f.setSoundEnvelope([{mark: 0, leftChannel: -1, rightChannel: 0}]);",
         u"error: setSoundEnvelope: Argument number 1 is invalid."},
        {u"f.setSoundEnvelope([5]);", u"error: setSoundEnvelope: Argument number 1 is invalid."},
        {u"f.setSoundEnvelope([{mark: 0, leftChannel: '1', rightChannel: 0}]);",
         u"error: setSoundEnvelope: Argument number 1 is invalid."},
        {u"f.setSoundEnvelope('a');", u"error: setSoundEnvelope: Argument number 1 is invalid."},
        {u"return f.getSoundEnvelope().length;", u"8"},
        {u"f.setSoundEnvelope([]); return f.getSoundEnvelope().length;", u"0"},
        {u"f.setSoundEnvelopeLimits({start: 500, end: 100}); var r = f.getSoundEnvelopeLimits(); return [r.start, r.end].join();",
         u"0,1073741823"},
        {u"f.setSoundEnvelopeLimits({start: 100.9, end: 500}); var r = f.getSoundEnvelopeLimits(); return [r.start, r.end].join();",
         u"100,500"},
        {u"f.setSoundEnvelopeLimits({start: 100});", u"error: setSoundEnvelopeLimits: Argument number 1 is invalid."},
        {u"f.setSoundEnvelopeLimits(null);", u"error: setSoundEnvelopeLimits: Argument number 1 is invalid."},
    };
    for (const auto& c : cases) {
        // EXPECT rather than ASSERT, so a failing row still lets the test reach the call that
        // detaches the sound.
        EXPECT_EQ(Try(c.script), CString(c.result)) << CString(c.script).ToUtf8();
    }
    Frame(0)->SetSound(nullptr);
}

}  // namespace
}  // namespace jstest
