// The Document's align, text, curve, scene and filter methods, and the
// filter objects of symbol instances and text fields, on a small document
// shown in a stage view.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Geometry/GradientEffect.h"
#include "Geometry/GraphicEffect.h"
#include "Geometry/GraphicEffectList.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSObjDocumentEdits.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GraphicEffectObjects.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicEffect.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/SketchDocLibrary.h"
#include "ObjectStore/TextStyle.h"
#include "Preferences/KSPreferences.h"
#include "XKSBinding/XKSClipboardUtilities.h"
#include "mivrel/Collections.h"

namespace jstest {
namespace {

// Two movie clip instances of one symbol, at 0,0 and 200,0 pixels, 100 by
// 50; both selected.
constexpr char16_t kTwoClips[] =
    u"document.addNewRectangle({left:0,top:0,right:100,bottom:50}, 0, false, true);"
    u"document.selectAll(); document.convertToSymbol('movie clip', 'Clip', 'top left');"
    u"document.addItem({x:250, y:25}, document.library.items[0]);"
    u"document.selectAll();";

// Scripts change the document through Run and Try, while the other helpers read the native objects
// back, so a test can compare what the script sees with what is stored. The helpers walk the
// document afresh on each call; a pointer kept across an edit may name an object that the edit has
// since replaced, as a change of symbolType does.
class DocumentEditsTest : public StageDocumentTest {
protected:
    void SetUp() override
    {
        StageDocumentTest::SetUp();
        XKSClipboardUtilities::InstallClipboardDocumentServices();
        // The align-to-document setting lives in the preferences, not in the document, so a value
        // left by another test would carry over. Zero makes getAlignToDocument start out false.
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"AlignToPage", 0);
    }
    // An exception is not caught here; a script that is expected to throw goes through Try
    // instead.
    CString Run(const std::u16string& script, int* outcome = nullptr)
    {
        return RunScript(script, u"edits.jsks", outcome);
    }
    // The value, or "error: " and the message; `d` the document, `el` the
    // first frame's elements.
    CString Try(const std::u16string& script)
    {
        // The function wrapper lets a test's script use return. String() turns a missing result
        // into "undefined", but an undefined or null entry of a joined array comes out as an empty
        // string. `el` is fetched before the script runs, so a script that switches scenes must
        // fetch its elements again.
        return Run(u"var d = document; var el = d.getTimeline().layers[0].frames[0].elements;"
                   u" try { String((function () { " +
                   script + u" })()); } catch (e) { 'error: ' + e.message; }");
    }
    // Looks at the first page whichever scene is on show; a test that wants the shown scene goes
    // through view.GetPage().
    CPicFrame* Frame() { return doc->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0); }
    // Follows the sibling chain from the frame's first child, so index n here is the element that
    // scripts reach as el[n].
    std::vector<CPicObj*> Elements()
    {
        std::vector<CPicObj*> out;
        for (CPicObj* o = Frame()->GetFirstChild(); o; o = o->GetNext())
            out.push_back(o);
        return out;
    }
    // at() throws for an index past the last element, which fails the test instead of reading
    // beyond the vector.
    GraphicEffectInstance* EffectsOf(size_t index) { return Elements().at(index)->GetGraphicEffect(); }
    // Starts at the current undo step and follows m_older, so the names come newest first and
    // front() is the latest step. Without a step the result is empty, so front() may be called
    // only after an edit that left one.
    std::vector<CString> Steps()
    {
        std::vector<CString> names;
        for (CUndoTransaction* t = doc->GetCurrentUndo(); t; t = t->m_older)
            names.push_back(t->m_descriptor.GetUndoString());
        return names;
    }
    // Pages in the trash are still in the document's page list, so they are passed over; what
    // remains is the scene order, such as "A,B,C".
    CString SceneNames()
    {
        std::u16string out;
        for (CDocumentPage* p = doc->GetFirstPage(); p; p = p->GetNextPage())
            if (!CSketchDocLibrary::IsInTrash(p))
                out += (out.empty() ? u"" : u",") + p->GetName().Str();
        return CString(out);
    }
    // Brings the scenes back to A,B,C by moving each in turn to its place. From B,C,A the first
    // pass finds A at 2 and calls reorderScene(2, 0), which gives A,B,C; the other two passes then
    // move a scene onto its own position. The places before k are already filled, so a scene is
    // never moved towards the end. All three names must exist.
    void ResetScenes()
    {
        const char16_t* const order[] = {u"A", u"B", u"C"};
        for (int k = 0; k < 3; ++k) {
            int index = 0;
            for (CDocumentPage* p = doc->GetFirstPage(); p; p = p->GetNextPage()) {
                // Trashed pages must not be counted, or the index would differ from the scene
                // index that reorderScene takes.
                if (CSketchDocLibrary::IsInTrash(p))
                    continue;
                if (p->GetName() == CString(order[k]))
                    break;
                ++index;
            }
            Run(u"document.reorderScene(" + CString(std::to_string(index).c_str()).Str() + u", " +
                CString(std::to_string(k).c_str()).Str() + u");");
        }
    }
    // The field goes to the end of the first frame, so after the two clips it is el[2]. The box is
    // given as xmin, xmax, ymin, ymax in twentieths of a pixel: 0, 2000, 0, 400 is 100 by 20
    // pixels.
    CPicText* AddText(const char16_t* characters, SRECT box)
    {
        auto* text = new CPicText(false);
        Frame()->AddChild(text, CPicObj::kLast);
        text->frameRect = box;
        text->SetText(CString(characters));
        return text;
    }
};

const char16_t* const kMessageArg1 = u": Argument number 1 is invalid.";

// Filters are written as plain objects and read back as filter objects, with defaults for what the
// script left out: the first blur names just its blurX, yet reports angle 45, distance 4 and
// quality low. The second half reads the stored effects to check what the script's values became.
TEST_F(DocumentEditsTest, FilterObjectsCarryTheirKindsGroupsAndRanges)
{
    Run(kTwoClips);
    // A blur carries the whole shadow group.
    EXPECT_EQ(Try(u"el[0].filters = [{name: 'blurFilter', enabled: true, blurX: 10}]; var f = el[0].filters[0];"
                  u" return [f.name, f.enabled, f.blurX, f.angle, f.distance, f.color, f.quality, f.strength,"
                  u" f.inner, f.knockout, f.hideObject].join();"),
              CString(u"blurFilter,true,10,45,4,#FFFFFF,low,100,false,false,false"));
    struct Case {
        const char16_t* name;
        const char16_t* script;
        const char16_t* expected;
    };
    // Each script assigns the whole list of el[0] first, so no case depends on the one before.
    // Colours that are not opaque read back with their alpha as a fourth pair: '#00FF00' in the
    // middle of a bevel becomes '#00FF0000'. An adjust colour filter has no angle, which leaves
    // the empty last entry in "20,0,45,".
    const Case cases[] = {
        {u"angles outside 0 to 360 keep the default",
         u"el[0].filters = [{name: 'dropShadowFilter', angle: -45}, {name: 'dropShadowFilter', angle: 400}];"
         u" return el[0].filters.map(function (f) { return f.angle; }).join();",
         u"45,45"},
        {u"names ignore case, blend names make nothing",
         u"el[0].filters = [{name: 'BLURFILTER'}, {name: 'multiply'}, {name: 'dummy'}];"
         u" return el[0].filters.length + el[0].filters[0].name + el[0].filters[0].enabled;",
         u"1blurFilterfalse"},
        {u"quality names are exact",
         u"el[0].filters = [{name: 'glowFilter', quality: 'High'}, {name: 'glowFilter', quality: 'high'}];"
         u" return el[0].filters.map(function (f) { return f.quality; }).join();",
         u"low,high"},
        {u"a bevel's type from its flags",
         u"el[0].filters = [{name: 'bevelFilter', type: 'full', shadowColor: '#FF0000', color: '#00FF00'},"
         u" {name: 'bevelFilter', type: 'outer'}]; var f = el[0].filters;"
         u" return [f[0].type, f[0].color, f[0].shadowColor, f[1].type].join();",
         u"full,#FF0000,#FF0000,outer"},
        {u"a glow's entry at 0 is see-through, at most 15 entries",
         u"var p = [], c = []; for (var i = 0; i < 20; ++i) { p.push(i * 10); if (i < 15) c.push('#FF0000'); }"
         u" el[0].filters = [{name: 'gradientGlowFilter', posArray: p, colorArray: c}];"
         u" var f = el[0].filters[0]; return [f.posArray.length, f.colorArray[0], f.colorArray[1]].join();",
         u"15,#FF000000,#FF0000"},
        {u"a bevel's middle entry is see-through",
         u"el[0].filters = [{name: 'gradientBevelFilter', posArray: [0, 128, 255], colorArray: ['#FF0000', '#00FF00',"
         u" '#0000FF']}]; return el[0].filters[0].colorArray.join();",
         u"#FF0000,#00FF0000,#0000FF"},
        {u"positions that are no array keep the default gradient",
         u"el[0].filters = [{name: 'gradientGlowFilter', posArray: {length: 2, 0: 0, 1: 255}, colorArray: ['#FF0000',"
         u" '#00FF00']}]; return el[0].filters[0].posArray.join();",
         u"0,255"},
        {u"an element that is no object stops the list, keeping those before",
         u"el[0].filters = [{name: 'blurFilter'}, 5, {name: 'glowFilter'}];"
         u" return el[0].filters.map(function (f) { return f.name; }).join();",
         u"blurFilter"},
        {u"adjust colour values",
         u"el[0].filters = [{name: 'adjustColorFilter', brightness: 20, hue: 45}]; var f = el[0].filters[0];"
         u" return [f.brightness, f.contrast, f.hue, f.angle].join();",
         u"20,0,45,"},
        {u"an empty list and null remove every filter",
         u"el[0].filters = [{name: 'blurFilter'}]; el[0].filters = []; var a = el[0].filters;"
         u" el[0].filters = [{name: 'blurFilter'}]; el[0].filters = null; return [a, el[0].filters].join();",
         u","},
    };
    for (const Case& c : cases) {
        // The cases share one expectation line, so the trace is what tells which of them failed.
        SCOPED_TRACE(CString(c.name).ToUtf8());
        EXPECT_EQ(Try(c.script), CString(c.expected));
    }
    // 90 degrees in single precision, and a gradient glow at 0 stored with alpha 0.
    Try(u"el[0].filters = [{name: 'dropShadowFilter', angle: 90}, {name: 'gradientGlowFilter', posArray: [0, 255],"
        u" colorArray: ['#FF0000', '#00FF00']}];");
    const CObList* list = EffectsOf(0)->GetFilters();
    // Stops the test here, since the list is read through this pointer below.
    ASSERT_NE(list, nullptr);
    // The cast is unchecked and relies on the order in which the script listed the filters: the
    // shadow at 0, the glow at 1.
    auto* shadow = static_cast<CDropShadowEffect*>(GetGraphicEffectAt(list, 0));
    // Scripts give degrees and the effect keeps radians: 90 becomes half of pi. The comparison is
    // exact, so a conversion that lands on a neighbouring float fails.
    EXPECT_EQ(shadow->GetAngle(), 1.5707964f);
    auto* glow = static_cast<CGradientGlowEffect*>(GetGraphicEffectAt(list, 1));
    // Only the alpha of the entry at position 0 is cleared. Its red stays 255, and the entry at
    // position 255 stays opaque.
    EXPECT_EQ(glow->GetGradientColor(0).rgb.alpha, 0);
    EXPECT_EQ(glow->GetGradientColor(0).rgb.red, 255);
    EXPECT_EQ(glow->GetGradientColor(1).rgb.alpha, 255);
    // A text field's filters too; and one undo takes a write back.
    AddText(u"abc", SRECT{0, 2000, 2000, 2400});
    // The text field is el[2] because AddText puts it behind the two clips.
    EXPECT_EQ(Try(u"el[2].filters = [{name: 'glowFilter', enabled: true}]; return el[2].filters[0].name;"),
              CString(u"glowFilter"));
}

TEST_F(DocumentEditsTest, ElementFilterMethodsAnswerWhetherTheyActed)
{
    Run(kTwoClips);
    // The array's entries run from left to right, so this is one sequence. 'multiply' is a blend
    // mode and adds nothing; removeFilter(5) answers true but the length stays 1; removeFilter(0)
    // empties the list, so removeAllFilters finds nothing and answers false. setFilters(7) answers
    // true and clears the list, after which the filters property is undefined.
    EXPECT_EQ(Try(u"var e = el[0]; return [e.addFilter('blurFilter'), e.addFilter('multiply'), e.getFilters().length,"
                  u" e.removeFilter(5), e.getFilters().length, e.removeFilter(0), e.removeAllFilters(),"
                  u" e.getFilters().length, e.setFilters([{name: 'glowFilter'}]), e.getFilters()[0].name,"
                  u" e.setFilters(7), String(e.filters)].join();"),
              CString(u"true,false,1,true,1,true,false,0,true,glowFilter,true,undefined"));
    // A negative index throws, unlike an index past the end, which is accepted above.
    EXPECT_EQ(Try(u"el[0].removeFilter(-1);"), CString(u"error: removeFilter: Argument number 1 is invalid."));
    // Drawing takes no filters.
    Run(u"document.selectNone(); document.addNewOval({left: 300, top: 300, right: 350, bottom: 350}, false, false);");
    // The shape is looked up by its type, so the test does not depend on where the oval lands in
    // the frame. getFilters answers an empty list here, not undefined.
    EXPECT_EQ(Try(u"var s = el.filter(function (e) { return e.elementType == 'shape'; })[0];"
                  u" return [s.setFilters([{name: 'glowFilter'}]), s.addFilter('glowFilter'), s.getFilters().length].join();"),
              CString(u"false,false,0"));
}

// The document's methods go through the selected elements, and kTwoClips leaves both clips
// selected. An index past the end is taken as the last filter of each list: with one filter in
// el[0] and two in el[1], setFilterProperty at index 4 changes el[0]'s blur and el[1]'s glow,
// while el[1]'s blur keeps its 4.
TEST_F(DocumentEditsTest, FilterListMethodsEditEachSelectedElementsOwnList)
{
    Run(kTwoClips);
    EXPECT_EQ(Try(u"d.addFilter('dropShadowFilter'); d.addFilter('BLURFILTER'); d.addFilter('glowFilter');"
                  u" d.addFilter('dummy'); d.addFilter('normal'); d.addFilter('nothing at all');"
                  u" return el[1].filters.map(function (f) { return f.name; }).join();"),
              CString(u"dropShadowFilter,blurFilter,glowFilter"));
    EXPECT_EQ(Steps().front(), CString(u"Add Filter"));
    // The names of the first element's filters after a change.
    auto names = [&](const std::u16string& script) {
        // Starts from three enabled filters each time and writes each filter of el[0] as its first
        // letter, with a '-' when disabled: "d-,b,g" is a disabled shadow before an enabled blur
        // and glow. The `|| []` is needed because filters is undefined once the list is empty.
        return Try(u"d.setFilters([{name:'dropShadowFilter', enabled:true}, {name:'blurFilter', enabled:true},"
                   u" {name:'glowFilter', enabled:true}]); " +
                   script + u"; return (el[0].filters || []).map(function (f) { return f.name[0] + (f.enabled ? '' : '-'); }).join();");
    };
    struct Case {
        const char16_t* script;
        const char16_t* expected;
    };
    // Index 7 is beyond the three filters: enableFilter takes it as the last one, whereas
    // removeFilter ignores it. changeFilterOrder takes the filter out and puts it in at the new
    // index, so 0 to 2 turns d,b,g into b,g,d; a target of 9 means the end, and a source of 5
    // changes nothing.
    const Case cases[] = {
        {u"d.disableAllFilters(); d.enableFilter(7)", u"d-,b-,g"},
        {u"d.removeFilter(7)", u"d,b,g"},
        {u"d.disableOtherFilters(1)", u"d-,b,g-"},
        {u"d.disableFilter(0)", u"d-,b,g"},
        {u"d.changeFilterOrder(0, 2)", u"b,g,d"},
        {u"d.changeFilterOrder(2, 0)", u"g,d,b"},
        {u"d.changeFilterOrder(1, 1)", u"d,b,g"},
        {u"d.changeFilterOrder(0, 9)", u"b,g,d"},
        {u"d.changeFilterOrder(5, 0)", u"d,b,g"},
        {u"d.changeFilterOrder(0, -1)", u"b,g"},
        {u"d.removeAllFilters()", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.script).ToUtf8());
        EXPECT_EQ(names(c.script), CString(c.expected));
    }
    // Each element's own list decides where a large index lands.
    EXPECT_EQ(Try(u"d.setFilters([{name:'blurFilter'}]); el[1].filters = [{name:'blurFilter'}, {name:'glowFilter'}];"
                  u" d.setFilterProperty('blurX', 4, 10); return [el[0].filters[0].blurX, el[1].filters[0].blurX,"
                  u" el[1].filters[1].blurX].join();"),
              CString(u"10,4,10"));
    EXPECT_EQ(Steps().front(), CString(u"Change Filter"));
    // setFilterProperty ignores case in the property name and in the quality, so 'HIGH' is
    // accepted here, although a filter object with quality 'High' falls back to low. A type the
    // filter cannot take, 'sideways', passes without an error.
    EXPECT_EQ(Try(u"d.setFilters([{name:'dropShadowFilter'}]); d.setFilterProperty('quality', 0, 'HIGH'); var a = el[0].filters[0].quality;"
                  u" d.setFilterProperty('Angle', 0, 90); d.setFilterProperty('type', 0, 'sideways');"
                  u" return a + ',' + el[0].filters[0].angle;"),
              CString(u"high,90"));
    // The quality was high after the previous script; an unknown name does not keep it but sets
    // low, which is stored as 0.
    EXPECT_EQ(Try(u"d.setFilterProperty('quality', 0, 'best'); return el[0].filters[0].quality;"), CString(u"low"));
    EXPECT_EQ(
        static_cast<CDropShadowEffect*>(GetGraphicEffectAt(EffectsOf(0)->GetFilters(), 0))->GetQuality(), 0);
    // Resetting puts the adjust colour values back to 0. The glow at index 1 has no such values,
    // and the call passes over it without an error.
    EXPECT_EQ(Try(u"d.setFilters([{name:'adjustColorFilter', brightness: 20, hue: 45}, {name:'glowFilter'}]);"
                  u" d.resetColorMatrix(0); d.resetColorMatrix(1); var f = el[0].filters[0];"
                  u" return [f.brightness, f.hue].join();"),
              CString(u"0,0"));

    struct Refusal {
        const char16_t* script;
        const char16_t* message;
    };
    // Negative and fractional indexes throw instead of being moved into range. The message counts
    // arguments as the script passed them, so the index of setFilterProperty is argument 2. The
    // expected text for changeFilterOrder carries the name changeEffectOrder, and setFilters
    // refuses an empty string just as it refuses a number.
    const Refusal refusals[] = {
        {u"d.enableFilter(-1)", u"error: enableFilter: Argument number 1 is invalid."},
        {u"d.enableFilter(1.5)", u"error: enableFilter: Argument number 1 is invalid."},
        {u"d.changeFilterOrder(-1, 0)", u"error: changeEffectOrder: Argument number 1 is invalid."},
        {u"d.setFilterProperty('blurX', -1, 3)", u"error: setFilterProperty: Argument number 2 is invalid."},
        {u"d.setFilterProperty('width', 0, 3)", u"error: setFilterProperty: Argument number 1 is invalid."},
        {u"d.setFilterProperty('blurX', 0, 'wide')", u"error: setFilterProperty: Argument number 3 is invalid."},
        {u"d.setFilters(5)", u"error: setFilters: Argument number 1 is invalid."},
        {u"d.setFilters('')", u"error: setFilters: Argument number 1 is invalid."},
        {u"d.copyFilter(-2)", u"error: copyFilter: Argument number 1 is invalid."},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(CString(r.script).ToUtf8());
        EXPECT_EQ(Try(r.script), CString(r.message));
    }
    // The two filters are those set just before resetColorMatrix above, so nothing in between may
    // change the list.
    EXPECT_EQ(Try(u"return el[0].filters.length;"), CString(u"2")) << "a refused setFilters keeps the filters";
}

TEST_F(DocumentEditsTest, AListStopsAt255FiltersAndTheClipboardCopiesAndPastes)
{
    Run(kTwoClips);
    // The filters clipboard is not part of the document and may already be filled when this test
    // starts, so the refusal is checked only when it is empty.
    if (!HasFiltersClipboard()) {
        EXPECT_EQ(Try(u"d.pasteFilters();"), CString(u"error: pasteFilters: No filters are on the clipboard."));
    }
    // The last five of the 260 calls add nothing and do not throw.
    EXPECT_EQ(Try(u"for (var i = 0; i < 260; ++i) d.addFilter('blurFilter'); return el[0].filters.length;"),
              CString(u"255"));
    // Index 1 exists only in el[1]'s list, so the bevel is what gets copied. The paste puts it
    // ahead of el[0]'s own glow. No list reaches index 5, so that copy answers false; copyFilter
    // does not fall back to the last filter as enableFilter does.
    EXPECT_EQ(Try(u"el[0].filters = [{name: 'glowFilter'}]; el[1].filters = [{name: 'blurFilter'}, {name: 'bevelFilter'}];"
                  u" var a = d.copyFilter(1); d.pasteFilters(); var b = d.copyFilter(5);"
                  u" return [a, b, el[0].filters.map(function (f) { return f.name; }).join('+')].join();"),
              CString(u"true,false,bevelFilter+glowFilter"));
    // The copy that failed after the paste left no step of its own, so the paste is still the
    // newest.
    EXPECT_EQ(Steps().front(), CString(u"Paste Filters"));
    // The count of 2 matches el[0], which holds the bevel and the glow after the paste.
    EXPECT_EQ(Try(u"return [d.copyAllFilters(), d.getFilters().length].join();"), CString(u"true,2"));
}

TEST_F(DocumentEditsTest, BlendModesGoToTheSelectedInstancesOnly)
{
    Run(kTwoClips);
    // Deselecting el[1] keeps it at normal. The mode's name is matched without regard to case and
    // read back in lower case.
    EXPECT_EQ(Try(u"el[1].selected = false; d.setBlendMode('Multiply'); return [d.getBlendMode(), el[0].blendMode,"
                  u" el[1].blendMode].join();"),
              CString(u"multiply,multiply,normal"));
    EXPECT_EQ(Steps().front(), CString(u"Blend Mode"));
    // A filter's name and an unknown name are both ignored without an error, and the mode set
    // before stays.
    EXPECT_EQ(Try(u"d.setBlendMode('gradientBevelFilter'); d.setBlendMode('nothing'); return el[0].blendMode;"),
              CString(u"multiply"));
    // Nothing selected.
    EXPECT_EQ(Try(u"d.selectNone(); return [d.getBlendMode(), d.getFilters().length, d.setFilters([]),"
                  u" d.copyAllFilters()].join();"),
              CString(u"normal,0,false,false"));
    // The selection was cleared by the script above and stays so, which leaves the two calls below
    // nothing to act on. The count must not grow, or the user would get undo steps that do
    // nothing.
    const size_t steps = Steps().size();
    Try(u"d.enableAllFilters(); d.removeAllFilters();");
    EXPECT_EQ(Steps().size(), steps) << "no step without filters to change";
}

TEST_F(DocumentEditsTest, ScenesAreAddedCopiedRenamedMovedAndDeleted)
{
    // A new document has a single scene, so deleteScene answers false.
    EXPECT_EQ(Try(u"return d.deleteScene();"), CString(u"false")) << "the last scene stays";
    Run(u"document.renameScene('Scene 1');");
    // Scene names are compared without regard to case: the first call makes "Scene 2" itself, so
    // 'scene 2' is taken and answers false. An empty name counts as none given and gets the next
    // number, "Scene 3".
    EXPECT_EQ(Try(u"return [d.addNewScene(), d.addNewScene('scene 2'), d.addNewScene('')].join();"),
              CString(u"true,false,true"));
    EXPECT_EQ(SceneNames(), CString(u"Scene 1,Scene 2,Scene 3"));
    EXPECT_EQ(view.GetPage()->GetName(), CString(u"Scene 3")) << "the new scene is shown";
    Run(u"document.editScene(0); document.addNewScene('Extra');");
    EXPECT_EQ(SceneNames(), CString(u"Scene 1,Extra,Scene 2,Scene 3")) << "behind the current scene";
    // Each new copy becomes the current scene, so the second call copies the copy and appends
    // another " copy" to its name.
    EXPECT_EQ(Try(u"d.editScene(0); return [d.duplicateScene(), d.duplicateScene()].join();"), CString(u"true,true"));
    std::u16string names = SceneNames().Str();
    EXPECT_NE(names.find(u"Scene 1 copy"), std::u16string::npos);
    EXPECT_NE(names.find(u"Scene 1 copy copy"), std::u16string::npos) << "the copy is shown and copied next";
    // Takes the name with the 5 and gives it up again. The next copy shows that a name no longer
    // in use does not count: "Scene 1 copy" is taken, so the copy gets 1, not 6.
    Run(u"document.editScene(0); document.renameScene('Scene 1 copy 5'); document.renameScene('Scene 1');");
    EXPECT_EQ(Try(u"d.editScene(0); d.duplicateScene(); return d.getTimeline().name;"), CString(u"Scene 1 copy 1"));
    // The first two names belong to other scenes apart from their case, so the current scene keeps
    // its name until 'Main', which is free.
    EXPECT_EQ(Try(u"return [d.renameScene('SCENE 2'), d.renameScene('scene 1 copy'), d.renameScene('Main')].join();"),
              CString(u"false,false,true"));
    // An index outside the scenes throws, where a refused name above merely answers false.
    EXPECT_EQ(Try(u"d.editScene(99);"), CString(u"error: editScene: Argument number 1 is invalid."));
    EXPECT_EQ(Try(u"d.editScene(-1);"), CString(u"error: editScene: Argument number 1 is invalid."));
}

// A text field of a copied scene takes new characters (its styles once
// kept the copy's reading document, gone after the copy).
TEST_F(DocumentEditsTest, ATextOfACopiedSceneTakesNewCharacters)
{
    AddText(u"abc", SRECT{0, 2000, 0, 400});
    // The copy is on show after duplicateScene, so its text is fetched through the timeline again;
    // `el` still stands for the scene that was copied.
    EXPECT_EQ(Try(u"d.duplicateScene(); var t = d.getTimeline().layers[0].frames[0].elements[0];"
                  u" t.setTextString('graphic'); return [d.getTimeline().name, t.getTextString()].join();"),
              CString(u"Scene 1 copy,graphic"));
    // The copy is still the current scene from the previous script. Bold set through the first
    // text run must be seen by the field's own getter.
    EXPECT_EQ(Try(u"var t = d.getTimeline().layers[0].frames[0].elements[0]; t.textRuns[0].textAttrs.bold = true;"
                  u" return t.getTextAttr('bold');"),
              CString(u"true"));
    // The copy's styles name this document, not the one it was read through.
    CPicObj* copied = view.GetPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->GetFirstChild();
    // Confirms that the copied child is a text field before the cast to CPicText further down.
    ASSERT_TRUE(copied && copied->IsPicText());
    // Makes a fresh copy of the first scene, so the styles below are as the copy left them, before
    // any script has changed the text.
    Try(u"d.editScene(0); d.duplicateScene();");
    // The view now shows the newer copy, so the pointer from the earlier one is replaced.
    copied = view.GetPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->GetFirstChild();
    ASSERT_TRUE(copied && copied->IsPicText());
    for (const CTextStyle& style : static_cast<CPicText*>(copied)->styles)
        EXPECT_EQ(style.document, doc.get());
}

TEST_F(DocumentEditsTest, ReorderSceneChecksBothPositionsFirst)
{
    Run(u"document.renameScene('A'); document.addNewScene('B'); document.addNewScene('C'); document.editScene(0);");
    // The cases below are written for this order, so there is no point in going on without it.
    ASSERT_EQ(SceneNames(), CString(u"A,B,C"));
    struct Case {
        const char16_t* script;
        const char16_t* expected;
    };
    // The scene goes in front of the one at the second index, and -1 means the end. So 0 to 2 puts
    // A before C and gives B,A,C, while 1 to 2 changes nothing because B already stands before C.
    // With three scenes, 3 is out of range in either place and the order stays.
    const Case cases[] = {
        {u"reorderScene(0, -1)", u"B,C,A"},  {u"reorderScene(2, 0)", u"C,A,B"}, {u"reorderScene(0, 2)", u"B,A,C"},
        {u"reorderScene(1, 2)", u"A,B,C"},   {u"reorderScene(0, 3)", u"A,B,C"}, {u"reorderScene(3, 0)", u"A,B,C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.script).ToUtf8());
        ResetScenes();
        // Try turns the exception of an out-of-range case into a string, so the order can still be
        // checked afterwards.
        Try(u"d." + std::u16string(c.script) + u";");
        EXPECT_EQ(SceneNames(), CString(c.expected));
    }
    EXPECT_EQ(Try(u"d.reorderScene(0, 3);"), CString(u"error: reorderScene: Argument number 2 is invalid."));
    // With both positions out of range, the first is the one reported.
    EXPECT_EQ(Try(u"d.reorderScene(3, 7);"), CString(u"error: reorderScene: Argument number 1 is invalid."));
}

TEST_F(DocumentEditsTest, AlignRunsTheAlignCommandWithTheScriptsFlag)
{
    Run(kTwoClips);
    // The clips start at 0 and 200; aligned to each other, the second moves to the left edge of
    // the first.
    EXPECT_EQ(Try(u"d.align('left'); return el[1].left;"), CString(u"0"));
    EXPECT_EQ(Steps().front(), CString(u"Align"));
    // With the flag set the clips line up with the stage, which is 550 wide, so both right edges
    // reach 550. The flag holds for this call alone: the stored setting still reads false.
    EXPECT_EQ(Try(u"d.align('right', true); return [el[0].left + el[0].width, el[1].left + el[1].width,"
                  u" d.getAlignToDocument()].join();"),
              CString(u"550,550,false"));
    // The arguments of match are width, height and the document flag, so the width becomes the
    // stage's 550.
    EXPECT_EQ(Try(u"d.distribute('horizontal center'); d.space('vertical'); d.match(true, false, true);"
                  u" return el[0].width;"),
              CString(u"550"));
    EXPECT_EQ(Steps().front(), CString(u"Match Size"));
    struct Refusal {
        const char16_t* script;
        const char16_t* message;
    };
    // Names are matched exactly, so 'Left' is refused. The rows without a selection come last
    // because selectNone lasts into the rows after them. They also show that the selection is
    // checked before the argument: 'anything' is not reported as invalid.
    const Refusal refusals[] = {
        {u"d.align('Left')", u"error: align: Argument number 1 is invalid."},
        {u"d.align('left edge')", u"error: align: Argument number 1 is invalid."},
        {u"d.distribute('left')", u"error: distribute: Argument number 1 is invalid."},
        {u"d.match(false, false)", u"error: match: Argument number 2 is invalid."},
        {u"d.arrange('top')", u"error: arrange: Argument number 1 is invalid."},
        {u"d.setAlignToDocument()", u"error: Wrong number of arguments passed to function \"alignToDocument\"."},
        {u"d.selectNone(); d.align('anything')", u"error: 'align' requires a selection."},
        {u"d.selectNone(); d.arrange('front')", u"error: 'arrange' requires a selection."},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(CString(r.script).ToUtf8());
        EXPECT_EQ(Try(r.script), CString(r.message));
    }
    // Unlike the flag of a single align call, this writes the preference, which is then read
    // directly.
    EXPECT_EQ(Try(u"d.setAlignToDocument(true); return d.getAlignToDocument();"), CString(u"true"));
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"AlignToPage", 0), 1);
    // Puts the preference back, since it outlives this document.
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"AlignToPage", 0);
    EXPECT_EQ(Try(u"d.selectAll(); el[0].selected = false; d.arrange('back'); return el[0].libraryItem.name;"),
              CString(u"Clip"));
    EXPECT_EQ(Steps().front(), CString(u"Arrange"));
}

TEST_F(DocumentEditsTest, TextMethodsWorkOnTheEditedOrTheSelectedFields)
{
    CPicText* ten = AddText(u"0123456789", SRECT{0, 4000, 0, 400});
    // The field exists but is neither edited nor selected, so the method has nothing to work on
    // and throws.
    EXPECT_EQ(Try(u"d.setTextSelection(1, 2);"), CString(u"error: 'setTextSelection' requires a selection."));
    ten->Select(true, true);
    // The reversed range is put in order, 2 to 5, and the selected field goes into editing.
    Try(u"d.setTextSelection(5, 2);");
    EXPECT_EQ(view.ActiveText(), ten);
    int start = 0, end = 0;
    ten->GetSelection(&start, &end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 5);
    // The end is cut to the field's ten characters.
    Try(u"d.setTextSelection(0, 100);");
    ten->GetSelection(&start, &end);
    EXPECT_EQ(end, 10);
    // Ends the editing, so the calls that follow go by the selected fields.
    view.ActivateText(nullptr);

    CPicText* two = AddText(u"ab", SRECT{0, 4000, 1000, 1400});
    ten->SetText(CString(u"x"));
    two->Select(true, true);
    // Both fields are selected, and their texts are joined in frame order: "x" and then "ab".
    EXPECT_EQ(Try(u"return d.getTextString();"), CString(u"xab"));
    two->Select(false, true);
    ten->SetText(CString(u"0123456789"));
    // One index reads from there to the end. Two are put in order and the end is left out, so 3
    // and 1 give the characters at 1 and 2.
    EXPECT_EQ(Try(u"return [d.getTextString(3), d.getTextString(3, 1)].join();"), CString(u"3456789,12"));

    // Two sizes: no common size; one: that size.
    CTextStyle large = *two->GetStyleForIndex(0);
    large.size = 600;
    two->SetSelection(0, 65535);
    // The style is a full copy of the field's own, and the kSize mask makes the size the part that
    // is applied. The selection set just before, with an end far past the two characters, takes in
    // the whole text.
    two->ApplyStyle(&large, CTextStyle::kSize, false);
    two->Select(true, true);
    EXPECT_EQ(Try(u"return d.getElementTextAttr('size');"), CString(u"undefined"));
    two->Select(false, true);
    EXPECT_NE(Try(u"return d.getElementTextAttr('size');"), CString(u"undefined"));

    // Bold on the edited range only.
    view.ActivateText(ten);
    // The end is not included: characters 2 and 3 become bold, while 1 and 4 stay as they were.
    ten->SetSelection(2, 4);
    EXPECT_EQ(Try(u"return d.setElementTextAttr('bold', true);"), CString(u"true"));
    view.ActivateText(nullptr);
    EXPECT_EQ(Try(u"return [1, 2, 3, 4].map(function (i) { return el[0].getTextAttr('bold', i); }).join();"),
              CString(u"false,true,true,false"));

    // Static text takes the width less 2 pixels, and keeps its height.
    ten->SetSelection(0, 0);
    SRECT before;
    ten->GetExtents(&before);
    EXPECT_EQ(Try(u"return d.setTextRectangle({left: 300, top: 300, right: 400, bottom: 900});"), CString(u"true"));
    // The rectangle is 100 pixels wide, which is 2000 units, less 40 for the 2 pixels. Its height
    // of 600 pixels is not used.
    EXPECT_EQ(ten->frameRect.xmax - ten->frameRect.xmin, 2000 - 40);
    EXPECT_EQ(Steps().front(), CString(u"Resize Text"));
    // The step also keeps a script for repeating it. That script states the resulting width in
    // pixels: 1960 units divided by 20 is 98.
    const TransactionDescriptor* replay = doc->GetNextRepeatDescriptorForType(164);
    ASSERT_NE(replay, nullptr);
    EXPECT_EQ(replay->GetJavascript(), CString(u"ks.getDocumentDOM().setElementProperty('width', 98);"))
        << "the width reached";
    EXPECT_EQ(Try(u"return d.setTextRectangle(5);"), CString(u"error: setTextRectangle: Argument number 1 is invalid."));
    // A column of vertical text takes the height.
    CPicText* column = AddText(u"ab", SRECT{6000, 6400, 0, 4000});
    EXPECT_EQ(Try(u"d.selectNone(); el[2].orientation = 'vertical right to left'; el[2].selected = true;"
                  u" return d.setTextRectangle({left: 0, top: 0, right: 50, bottom: 100});"),
              CString(u"true"));
    // The rectangle's 100 pixels of height give 2000 - 40 here, and its width of 50 is not used.
    // The column is still the same object after its orientation changed.
    EXPECT_EQ(column->frameRect.ymax - column->frameRect.ymin, 2000 - 40);
    column->Select(false, true);
    ten->Select(true, true);
    EXPECT_EQ(Try(u"return d.setTextString('new');"), CString(u"true"));
    CString chars;
    ten->GetText(chars, false, 0);
    EXPECT_EQ(chars, CString(u"new"));
    // With no field edited or selected, these three answer false, undefined and false instead of
    // throwing as setTextSelection does. The undefined shows as the gap between the commas.
    EXPECT_EQ(Try(u"d.exitTextEditMode(); d.selectNone(); return [d.setTextString('z'), d.getElementTextAttr('size'),"
                  u" d.setElementTextAttr('bold', true)].join();"),
              CString(u"false,,false"));
}

TEST_F(DocumentEditsTest, TraceSettingsAndInstanceColourPercentagesAreClamped)
{
    struct Trace {
        int threshold, minPixels;
        const char16_t* smoothing;
        const char16_t* corners;
        JSObjDocument::edits::TraceSettings expected;
    };
    // The threshold is kept within 0 to 500 and the area within 1 to 1000, so 1000 and 0 become
    // 500 and 1. Smoothing names are exact: 'smooth' gives 4, but 'Smooth' is unknown and gives 3.
    // An unknown corner name gives the same 1 as 'normal'.
    const Trace traces[] = {
        {1000, 0, u"smooth", u"few corners", {500, 1, 4, 2}},
        {-5, 5000, u"Smooth", u"many corners", {0, 1000, 3, 0}},
        {100, 8, u"pixels", u"normal", {100, 8, 0, 1}},
        {100, 8, u"very smooth", u"lots", {100, 8, 5, 1}},
    };
    for (const Trace& t : traces) {
        const JSObjDocument::edits::TraceSettings s = JSObjDocument::edits::TraceSettingsOf(t.threshold, t.minPixels, CString(t.smoothing),
                                                              CString(t.corners));
        EXPECT_EQ(s.threshold, t.expected.threshold);
        EXPECT_EQ(s.minimumArea, t.expected.minimumArea);
        EXPECT_EQ(s.curveFit, t.expected.curveFit);
        EXPECT_EQ(s.cornerThreshold, t.expected.cornerThreshold);
    }
    // Rounds to a whole number and keeps it between the two limits, so 49.5 becomes 50. Infinity
    // must end at a limit too, since a script can produce it and it has no integer value.
    EXPECT_EQ(JSObjDocument::edits::InstancePercent(49.5, 0, 100), 50);
    EXPECT_EQ(JSObjDocument::edits::InstancePercent(-3, 0, 100), 0);
    EXPECT_EQ(JSObjDocument::edits::InstancePercent(-150, -100, 100), -100);
    EXPECT_EQ(JSObjDocument::edits::InstancePercent(HUGE_VAL, 0, 100), 100);
    EXPECT_EQ(JSObjDocument::edits::InstancePercent(-HUGE_VAL, -100, 100), -100);

    Run(kTwoClips);
    EXPECT_EQ(Try(u"d.setInstanceAlpha(49.5); return [el[0].colorMode, el[0].colorAlphaPercent].join();"),
              CString(u"alpha,50"));
    EXPECT_EQ(Try(u"d.setInstanceTint(0xFF0000, 120); return [el[1].colorMode, el[1].tintColor, el[1].tintPercent].join();"),
              CString(u"tint,#FF0000,100"));
    // In a script -1/0 is negative infinity, which ends at the lower limit of -100.
    EXPECT_EQ(Try(u"d.setInstanceBrightness(-1/0); return el[0].brightness;"), CString(u"-100"));
    EXPECT_EQ(Try(u"d.swapElement('No such item');"), CString(u"error: swapElement: Argument number 1 is invalid."));
    // The two clips are still selected, but neither is a bitmap, so this counts as having no
    // selection.
    EXPECT_EQ(Try(u"d.traceBitmap(100, 8, 'normal', 'normal');"), CString(u"error: 'traceBitmap' requires a selection."));
    EXPECT_EQ(Try(u"d.selectNone(); d.swapElement();"), CString(u"error: 'swapElement' requires a selection."));
    // The previous script cleared the selection, yet the missing second argument is what gets
    // reported: the argument count is checked first.
    EXPECT_EQ(Try(u"d.optimizeCurves(50);"),
              CString(u"error: Wrong number of arguments passed to function \"optimizeCurves\"."));
}

TEST_F(DocumentEditsTest, ABitmapTracesAndDrawingOptimisesAsOneStepEach)
{
    SBitmap core;
    core.Create(SBitmapCore::format32, 8, 8, nullptr);
    // Fills the left four columns with one colour and the right four with another, giving the
    // trace one clear edge. The rows are taken to lie back to back, so pixel i is in column i % 8.
    for (int i = 0; i < 64; ++i)
        reinterpret_cast<uint32_t*>(core.bits)[i] = i % 8 < 4 ? 0xFFFF0000u : 0xFF0000FFu;
    auto* item = new CMediaBits;
    item->CreateBits(doc.get(), &core, true);
    CPicObj* bitmap = item->MakePicObj();
    Frame()->AddChild(bitmap, CPicObj::kLast);
    // traceBitmap works on the selection, so the new bitmap has to be selected first.
    bitmap->Select(true, true);
    // The bitmap was the frame's sole element, so element 0 being a shape shows that the trace
    // took its place.
    EXPECT_EQ(Try(u"d.traceBitmap(1000, 0, 'smooth', 'few corners'); return d.getTimeline().layers[0].frames[0].elements[0].elementType;"), CString(u"shape"));
    EXPECT_EQ(Steps().front(), CString(u"Trace Bitmap"));
    // The drawing stays a single element after its curves are optimised.
    EXPECT_EQ(Try(u"d.selectAll(); d.optimizeCurves(50, true); return el.length;"), CString(u"1"));
    EXPECT_EQ(Steps().front(), CString(u"Optimize Curves"));
    // Both arguments are given this time, so the call gets as far as the selection and fails
    // there.
    EXPECT_EQ(Try(u"d.selectNone(); d.optimizeCurves(50, false);"), CString(u"error: 'optimizeCurves' requires a selection."));
}

TEST_F(DocumentEditsTest, ASwapShowsTheOtherSymbolAndAKindChangeKeepsTheTimelineEffect)
{
    Run(kTwoClips);
    Run(u"document.library.addNewItem('graphic', 'Other'); document.selectNone();");
    // Both clips show the same symbol, but only the selected instance is swapped; the other keeps
    // 'Clip'.
    EXPECT_EQ(Try(u"el[0].selected = true; d.swapElement('Other'); return [el[0].libraryItem.name,"
                  u" el[1].libraryItem.name].join();"),
              CString(u"Other,Clip"));
    auto* instance = static_cast<CPicSymbol*>(Elements().at(1));
    // The effect is attached directly to the instance, before the script changes the instance's
    // kind.
    instance->AddEffect(new CPicEffect);
    EXPECT_EQ(Try(u"el[1].symbolType = 'graphic'; return el[1].symbolType;"), CString(u"graphic"));
    auto* made = static_cast<CPicSymbol*>(Elements().at(1));
    // A change of kind puts a new instance in the old one's place, so the effect has to be handed
    // over to it.
    EXPECT_NE(made, instance);
    EXPECT_NE(made->GetEffect(), nullptr);
    // Undone, the old instance comes back with its effect.
    doc->Undo();
    auto* back = static_cast<CPicSymbol*>(Elements().at(1));
    // Undo must bring back the very same object, not an equal copy.
    ASSERT_EQ(back, instance);
    // Both instances name one and the same effect object. The replaced instance is still read
    // after the undo, so it has to outlive being taken out of the frame.
    EXPECT_EQ(back->GetEffect(), made->GetEffect());
    EXPECT_NE(back->GetEffect(), nullptr);
}

}  // namespace
}  // namespace jstest
