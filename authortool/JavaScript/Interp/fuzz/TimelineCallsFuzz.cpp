// Calls and values from bytes on a small document shown in a view: each
// three bytes choose one call of the timeline, layer, frame or element
// classes and two values from a table of awkward ones (negative, huge,
// fractional, non-finite, texts, objects, arrays). Every call runs in its
// own try block, so one refused call does not hide the next.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "AppMessages/testsupport/FakeApplicationViews.h"
#include "SketchView/SketchView.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"
#include "XKSBinding/XKSClipboardUtilities.h"
#include "JavaScript/Interp/fuzz/ScriptFuzzHost.h"
#include "testing/FuzzTarget.h"

namespace {

using scriptfuzz::FuzzView;
using scriptfuzz::Host;

// "tl", "L()" and "F()" pass live objects of the script, so "L().parentLayer = B" can make a layer
// its own parent. The lists hold 0, 2, 3 or 6 numbers, so code that reads them in threes also
// meets a short one. The matrix of zeros has determinant 0 and cannot be inverted.
const char* const kValues[] = {
    "0", "1", "2", "5", "-1", "-5", "16000", "1e9", "-1e9", "1.5", "NaN", "Infinity", "-Infinity", "1073741824",
    "''", "'//x'", "'////x'", "'Comment'", "'guide'", "'guided'", "'mask'", "'masked'", "'folder'", "'normal'",
    "'motion'", "'shape'", "'none'", "'clockwise'", "'loop'", "'#336699'", "'all'", "'others'", "'selected'", "null",
    "undefined", "true", "false", "{}", "[]", "[0,0,3]", "[0,5,10,1,0,3]", "[0,5]", "{x:1,y:2}",
    "{a:1,b:0,c:0,d:1,tx:5,ty:5}", "{a:0,b:0,c:0,d:0,tx:0,ty:0}", "{a:1e9,b:0,c:0,d:1,tx:1e12,ty:0}", "tl", "L()", "F()",
};
// Comes to 49 at present, so byte 50 chooses entry 1 again.
constexpr int kValueCount = sizeof kValues / sizeof kValues[0];

const char* const kCalls[] = {
    "tl.insertFrames(A)", "tl.insertFrames(A, B, A)", "tl.insertKeyframe(A)", "tl.insertBlankKeyframe(A)",
    "tl.clearFrames(A, B)", "tl.removeFrames(A, B)", "tl.clearKeyframes(A)", "tl.reverseFrames(A, B)",
    "tl.convertToKeyframes(A, B)", "tl.convertToBlankKeyframes(A, B)", "tl.copyFrames(A, B)", "tl.cutFrames(A, B)",
    "tl.pasteFrames(A)", "tl.createMotionTween(A, B)", "tl.selectAllFrames()", "tl.setSelectedFrames(A, B)",
    "tl.setSelectedFrames(A)", "tl.getSelectedFrames()", "tl.getFrameProperty(B, A)", "tl.setFrameProperty(B, A, A, B)",
    "tl.currentFrame = A", "tl.currentLayer = A", "tl.name = B", "tl.addNewLayer(B, B, A)", "tl.deleteLayer(A)",
    "tl.setSelectedLayers(A, B)", "tl.getSelectedLayers()", "tl.getLayerProperty(B)", "tl.setLayerProperty(B, A, B)",
    "tl.expandFolder(A, B, A)", "tl.findLayerIndex(B)", "tl.reorderLayer(A, B, A)", "tl.showLayerMasking(A)",
    "tl.addMotionGuide()", "tl.copyLayers(A, B)", "tl.cutLayers(A, B)", "tl.pasteLayers(A)", "tl.duplicateLayers(A, B)",
    "L().name = B", "L().layerType = B", "L().visible = A", "L().locked = A", "L().color = B", "L().height = A",
    "L().outline = A", "L().parentLayer = B", "L().frames.length", "F().name = B", "F().labelType = B",
    "F().tweenType = B", "F().tweenEasing = A", "F().motionTweenRotate = B", "F().motionTweenRotateTimes = A",
    "F().soundLoop = A", "F().soundLoopMode = B", "F().actionScript = B", "F().elements.length", "F().isEmpty",
    "E().x = A", "E().y = A", "E().width = A", "E().height = A", "E().scaleX = A", "E().scaleY = A", "E().skewX = A",
    "E().skewY = A", "E().rotation = A", "E().matrix = B", "E().transformationPoint = B", "E().transformX = A",
    "E().selected = A", "E().locked = A", "E().name = B", "E().depth", "E().left + E().top",
    "document.addNewRectangle({left:0,top:0,right:50,bottom:40}, 0)", "document.selectAll()",
};
constexpr int kCallCount = sizeof kCalls / sizeof kCalls[0];

using scriptfuzz::Substitute;

}  // namespace

KESTO_FUZZ_TARGET(fuzz_timeline_calls)(const uint8_t* data, size_t size)
{
    // One engine serves all inputs of the process; the document, the view and the script scope are
    // made anew for each.
    static Host host;
    auto doc = std::make_unique<CSketchDoc>(0);
    if (!doc->OnNewDocument())
        return 0;
    doc->FreeTransactions(0);
    FuzzView view;
    view.SetPage(doc->GetFirstPage());
    CSketchView* shown = &view;
    std::optional<applicationviews::testsupport::FakeApplicationViews<>> fakeViews;
    fakeViews.emplace([shown] { return shown; }, [shown](CSketchDoc*) { return shown; });
    // L() raises a current layer of -1 to 0, and F() limits the current frame to the last one and
    // falls back to frame 0, so out-of-range positions still lead to an object where one exists.
    // E() takes the last element of that frame, or a new Shape when the frame is empty. These
    // lines have no try block, so a failure in the opening statements leaves the chosen calls
    // unrun.
    std::string script =
        "var tl = document.getTimeline();"
        "function L() { return tl.layers[Math.max(0, tl.currentLayer)]; }"
        "function F() { var f = L().frames; return f[Math.min(f.length - 1, tl.currentFrame)] || f[0]; }"
        "function E() { var e = F().elements; return e.length ? e[e.length - 1] : new Shape(); }"
        "document.addNewRectangle({left:0,top:0,right:100,bottom:50}, 0);\n";
    // The limit of 3 * 64 counts bytes, which makes 64 calls; the test on i + 2 keeps the reads
    // below inside the input.
    for (size_t i = 0; i + 2 < size && i < 3 * 64; i += 3) {
        // Bytes 1, 4, 7 choose "tl.insertFrames(A, B, A)", "-1" and "1e9", which gives
        // "tl.insertFrames(-1, 1e9, -1)". Input bytes only pick table entries and never enter the
        // script text themselves.
        const std::string call = Substitute(kCalls[data[i] % kCallCount], kValues[data[i + 1] % kValueCount],
                                            kValues[data[i + 2] % kValueCount]);
        script += "try { " + call + "; } catch (e) {}\n";
    }
    CString result;
    // The result is not looked at: a call that is refused is a normal outcome, and a run fails
    // only by crashing or by a checker's report.
    JSInterp::ExecuteScript(JSInterp::GetInstance()->GetDocumentScope(doc.get()), CString::FromUtf8(script).Str(),
                            CString(u"fuzz.jsks"), 1, CString(), &result);
    // Release the scope with its document still alive, then take down the view callbacks, the
    // view's page and the document, so that nothing is left pointing at something already
    // destroyed.
    JSInterp::GetInstance()->ReleaseDocumentScope(doc.get());
    fakeViews.reset();
    view.SetPage(nullptr);
    doc.reset();
    return 0;
}
