// Instance and text calls from bytes on a small document shown in a view
// (a movie clip instance, a text field and a bitmap instance): each three
// bytes choose one call of the SymbolInstance, Bitmap, Text, TextRun or
// TextAttrs classes, the elements' filter objects or the Document's align,
// text, curve, scene and filter methods, and two values from a table of awkward ones (negative,
// huge, fractional, non-finite, texts, objects, pixel objects). Every call
// runs in its own try block, so one refused call does not hide the next.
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
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicText.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"
#include "XKSBinding/XKSClipboardUtilities.h"
#include "JavaScript/Interp/fuzz/ScriptFuzzHost.h"
#include "testing/FuzzTarget.h"

namespace instancetextfuzz {

using scriptfuzz::FuzzView;
using scriptfuzz::Host;

// Entries are script source, not values: each is pasted into a call as text and must parse there
// as one expression, since a syntax error would stop the whole script and not just its own try
// block. Entries such as S() or R().textAttrs are evaluated when their call runs, so they see what
// earlier calls did. The doubled backslashes leave the escapes to the script's parser, so the
// source text holds no zero character. The pixel object of 65536 by 65536 asks for 2^32 pixels, a
// product that wraps to 0 in 32 bits, and brings one character of bits.
const char* const kValues[] = {
    "0", "1", "2", "5", "-1", "-5", "100", "101", "-255", "256", "65536", "1e9", "-1e9", "1.5", "NaN", "Infinity",
    "''", "'x'", "'\\u0000\\uffff'", "'none'", "'tint'", "'brightness'", "'alpha'", "'advanced'", "'multiply'",
    "'HARDLIGHT'", "'graphic'", "'button'", "'movie clip'", "'menu'", "'loop'", "'single frame'", "'cache'",
    "'export'", "'#336699'", "'#12345678'", "'dynamic'", "'input'", "'static'", "'password'", "'multiline'",
    "'vertical right to left'", "'device'", "'customThicknessSharpness'", "'superscript'", "'justify'", "null",
    "undefined", "true", "false", "{}", "[]", "[{}]", "'x'.repeat(300)",
    "{width:2,height:2,depth:32,bits:'abcdefgh'}", "{width:-2,height:1,depth:24,bits:'abc'}",
    "{width:4,height:1,depth:8,bits:'ab',cTab:['#ff0000',1,null]}", "{width:65536,height:65536,depth:32,bits:'a'}",
    "{width:1,height:1,depth:16,bits:'a'}", "{width:3,height:3,depth:8,bits:'abcd'}", "S()", "T()", "B()", "R()",
    "R().textAttrs", "[{name:'blurFilter',angle:400,blurX:1e40,strength:25501}]", "[{name:'BEVELFILTER',type:'full'},5]",
    "[{name:'gradientGlowFilter',posArray:[0,255,1e9],colorArray:['#f00',5]}]",
    "[{name:'gradientBevelFilter',posArray:new Array(40).fill(128),colorArray:new Array(20).fill('#123')}]",
    "{length:1e9}", "{length:2,0:{name:'glowFilter'},1:null}", "S().filters", "'left'", "'top edge'", "'vertical'",
    "'Scene 1'", "'blurX'", "'quality'", "'type'", "'color'",
};
// Taken from the array, so a new entry needs no other change here; a larger count does change the
// remainder, and with it what the higher bytes of existing inputs choose. One byte can reach at
// most 256 entries.
constexpr int kValueCount = sizeof kValues / sizeof kValues[0];

// Substitute fills in only an A or B that stands alone. In "B().setBits(B)" the first B is
// followed by "(" and stays the lookup function, while the second becomes the value. A placeholder
// used twice gets the same text both times, so "T().getTextString(A, A)" is called with equal
// arguments.
const char* const kCalls[] = {
    "S().symbolType = B", "S().libraryItem = B", "S().colorRedPercent = A", "S().colorAlphaAmount = A",
    "S().colorMode = B", "S().brightness", "S().tintColor", "S().filters = B", "S().blendMode = B",
    "S().cacheAsBitmap = A", "S().visible = A", "S().firstFrame = A", "S().loop = B", "S().accName = B",
    "S().tabIndex = A", "S().silent = A", "S().buttonTracking = B", "S().bitmapRenderMode = B",
    "S().useBackgroundColor = A", "S().backgroundColor = B", "S().actionScript", "B().setBits(B)",
    "B().setBits(B().getBits())", "B().getBits().bits.length", "B().libraryItem = B", "B().hPixels + B().vPixels",
    "T().textType = B", "T().lineType = B", "T().maxCharacters = A", "T().selectionStart = A", "T().selectionEnd = A",
    "T().useDeviceFonts = A", "T().fontRenderingMode = B", "T().antiAliasThickness = A", "T().embedRanges = B",
    "T().embeddedCharacters = B", "T().orientation = B", "T().selectable = A", "T().variableName = B",
    "T().accName = B", "T().filters = B", "T().textRuns.length", "T().getTextString(A, A)", "T().setTextString(B)",
    "T().setTextString(B, A)", "T().setTextString(B, A, A)", "T().getTextAttr(B, A, A)", "T().setTextAttr(B, B, A, A)",
    "T().setTextAttr('size', A, A, -1)", "R().characters = B", "R().characters", "R().textAttrs = B",
    "R().textAttrs.size = A", "R().textAttrs.bold = A", "R().textAttrs.face = B", "R().textAttrs.alignment = B",
    "R().textAttrs.characterPosition = B", "R().textAttrs.url = B", "R().textAttrs.fillColor = B",
    "S().filters = B, S().filters", "T().filters = B, T().filters", "S().setFilters(B)", "S().addFilter(B)",
    "S().removeFilter(A)", "T().getFilters()", "S().selected = A", "T().selected = A", "document.setFilters(B)",
    "document.addFilter(B)", "document.setFilterProperty(B, A, B)", "document.changeFilterOrder(A, A)",
    "document.enableFilter(A)", "document.removeFilter(A)", "document.resetColorMatrix(A)", "document.getFilters()",
    "document.setBlendMode(B)", "document.copyFilter(A)", "document.pasteFilters()", "document.align(B, A)",
    "document.distribute(B, A)", "document.match(A, B)", "document.space(B, A)", "document.arrange(B)",
    "document.addNewScene(B)", "document.duplicateScene()", "document.deleteScene()", "document.renameScene(B)",
    "document.reorderScene(A, A)", "document.editScene(A)", "document.setTextSelection(A, A)",
    "document.getTextString(A, A)", "document.setTextString(B, A, A)", "document.setTextRectangle(B)",
    "document.getElementTextAttr(B, A, A)", "document.setElementTextAttr(B, B, A, A)", "document.setInstanceAlpha(A)",
    "document.setInstanceTint(B, A)", "document.traceBitmap(A, A, B, B)", "document.swapElement(B)",
    "document.optimizeCurves(A, A)",
};
constexpr int kCallCount = sizeof kCalls / sizeof kCalls[0];

using scriptfuzz::Substitute;

}  // namespace instancetextfuzz

KESTO_FUZZ_TARGET(fuzz_instance_text_calls)(const uint8_t* data, size_t size)
{
    namespace it = instancetextfuzz;
    // Built by the first input and shared by all later ones in the process, so whatever a run
    // hangs on the engine has to be released before that run returns.
    static it::Host host;
    auto doc = std::make_unique<CSketchDoc>(0);
    if (!doc->OnNewDocument())
        return 0;
    // The script's lookup function searches only layers[0].frames[0], so the bitmap and the text
    // must go into the first layer's frame 0 for B() and T() to find them.
    CPicFrame* frame = doc->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0);
    SBitmap core;
    core.Create(SBitmapCore::format32, 2, 2, nullptr);
    // Nothing here deletes the media item or the text object below; after the hand-over they are
    // left to the document and the frame.
    auto* item = new CMediaBits;
    item->CreateBits(doc.get(), &core, true);
    frame->AddChild(item->MakePicObj(), CPicObj::kLast);
    auto* text = new CPicText(false);
    frame->AddChild(text, CPicObj::kLast);
    text->SetText(CString(u"abcd"));
    doc->FreeTransactions(0);
    it::FuzzView view;
    view.SetPage(doc->GetFirstPage());
    CSketchView* shown = &view;
    // Held in an optional so that it can be ended by hand before the view loses its page. Both
    // callbacks return the one local view, whichever document is asked about, and keep only a
    // pointer to it.
    std::optional<applicationviews::testsupport::FakeApplicationViews<>> fakeViews;
    fakeViews.emplace([shown] { return shown; }, [shown](CSketchDoc*) { return shown; });
    // The setup statements stand outside any try block, so an exception in one of them ends the
    // script before the first chosen call. K returns the first matching element, or a new Shape
    // when there is none, so S(), B() and T() still give an object after a call has removed their
    // element. They search afresh each time, whereas R() keeps its list of runs once it has one
    // and can hand out a run fetched before the text was changed.
    std::string script =
        "function K(kind) { var e = document.getTimeline().layers[0].frames[0].elements;"
        " for (var i = 0; i < e.length; i++) if (kind(e[i])) return e[i]; return new Shape(); }"
        "document.selectNone(); document.addNewRectangle({left:0,top:0,right:100,bottom:50}, 0);"
        "K(function (e) { return e.elementType == 'shape'; }).selected = true;"
        "document.convertToSymbol('movie clip', 'S', 'top left');"
        "function S() { return K(function (e) { return e.elementType == 'instance' && e.instanceType == 'symbol'; }); }"
        "function B() { return K(function (e) { return e.elementType == 'instance' && e.instanceType == 'bitmap'; }); }"
        "function T() { return K(function (e) { return e.elementType == 'text'; }); }"
        "var runs = null; function R() { if (!runs || !runs.length) runs = T().textRuns; return runs[0]; }\n";
    // Runs at most 64 calls and ignores one or two bytes left over: 8 bytes give two calls, from
    // offsets 0 and 3. Empty input still runs the setup part of the script.
    for (size_t i = 0; i + 2 < size && i < 3 * 64; i += 3) {
        // Bytes 2, 8, 0 choose "S().colorRedPercent = A" and "-255" for A, which gives
        // "S().colorRedPercent = -255". The third byte is used up even though this call has no B.
        const std::string call = it::Substitute(it::kCalls[data[i] % it::kCallCount], it::kValues[data[i + 1] % it::kValueCount],
                                                it::kValues[data[i + 2] % it::kValueCount]);
        script += "try { " + call + "; } catch (e) {}\n";
    }
    CString result;
    JSInterp::ExecuteScript(JSInterp::GetInstance()->GetDocumentScope(doc.get()), CString::FromUtf8(script).Str(),
                            CString(u"fuzz.jsks"), 1, CString(), &result);
    // The scope belongs to this document but is kept by the shared engine, so it is released while
    // the document still exists.
    JSInterp::GetInstance()->ReleaseDocumentScope(doc.get());
    fakeViews.reset();
    // The page belongs to the document, so the view lets go of it before the document is
    // destroyed.
    view.SetPage(nullptr);
    doc.reset();
    return 0;
}
