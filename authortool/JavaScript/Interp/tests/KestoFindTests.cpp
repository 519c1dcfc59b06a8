// The application object's document searches (text fields, keyframes with
// artwork, instance names, through the symbols placed in the scenes) and
// the selecting of a finding on the stage, on a small document shown in a
// stage view.
#include <memory>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSObjElementFindAndSelect.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"

namespace jstest {
namespace {

class FindStage : public CSketchView {
public:
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    void SEV_GetClientRect(SRECT* out) override { *out = SRECT{0, 800, 0, 600}; }
};

// A movie clip "Clip" holding a text field, placed three times on the
// stage (the first instance named "one"), beside a rectangle drawn on the
// keyframe and a text field of the scene.
constexpr char16_t kClipPlacedThrice[] =
    u"var d = document; d.addNewText({left:0, top:0, right:80, bottom:20}, 'inside');"
    u"d.selectAll(); var clip = d.convertToSymbol('movie clip', 'Clip', 'top left');"
    u"d.selection[0].name = 'one';"
    u"d.selectNone(); d.addItem({x:200, y:100}, clip); d.addItem({x:300, y:100}, clip);"
    u"d.selectNone(); d.addNewRectangle({left:0, top:200, right:50, bottom:250}, 0);"
    u"d.addNewText({left:400, top:300, right:480, bottom:320}, 'scene'); d.selectNone();";

class KestoFindTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ObjectStoreClassInit();
        doc = std::make_unique<CSketchDoc>(0);
        ASSERT_TRUE(doc->OnNewDocument());
        doc->FreeTransactions(0);
        view.SetPage(doc->GetFirstPage());
        fakeViews.emplace([this] { return &view; },
                          [this](CSketchDoc* d) -> CSketchView* { return d == doc.get() ? &view : nullptr; });
    }
    void TearDown() override
    {
        fakeViews.reset();
        Host().ReleaseDocumentScope(doc.get());
        view.SetPage(nullptr);
        doc.reset();
        HostTest::TearDown();
    }
    CString Run(const std::u16string& script)
    {
        CString result;
        JSInterp::ExecuteScript(Host().GetDocumentScope(doc.get()), script, CString(u"find.jsks"), 1, CString(), &result);
        return result;
    }
    CString Try(const std::u16string& script)
    {
        return Run(u"var d = document; try { String(eval(" + Quoted(script) + u")); } catch (e) { 'error: ' + e.message; }");
    }
    // The library page of the first instance of the stage named `name`.
    CDocumentPage* Symbol(const char16_t* name)
    {
        CPicFrame* frame = doc->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0);
        for (CPicObj* obj = frame->GetFirstChild(); obj; obj = obj->GetNext())
            if (obj->IsPicSymbol() && static_cast<CPicSymbol*>(obj)->GetLibraryPage()->GetName() == CString(name))
                return static_cast<CPicSymbol*>(obj)->GetLibraryPage();
        return nullptr;
    }

    std::unique_ptr<CSketchDoc> doc;
    FindStage view;
};

TEST_F(KestoFindTest, TextsAndArtworkAreFoundOncePerPlacement)
{
    EXPECT_EQ(Try(u"ks.findObjectInDocByType('text', d).length"), CString(u"0"));
    Run(kClipPlacedThrice);
    // Layers from the top, keyframes and objects in order: the three
    // placements' texts, then the scene's own.
    // The parent is the clip's first instance in the document's list of its
    // instances (the newest placement), the same for every finding in it.
    EXPECT_EQ(Try(u"var f = ks.findObjectInDocByType('text', d);"
                  u"f.map(x => x.obj.elementType + ':' + x.timeline.name + ':' + (x.parent ? x.parent.elementType : '-')).join()"),
              CString(u"text:Clip:instance,text:Clip:instance,text:Clip:instance,text:Scene 1:-"));
    EXPECT_EQ(Try(u"[f[0].parent === f[2].parent, d.getTimeline().layers[0].frames[0].elements.indexOf(f[0].parent) >= 0].join()"),
              CString(u"true,true"));
    EXPECT_EQ(Try(u"[f[0] !== f[1], f[0].obj === f[1].obj, f[0].keyframe === f[0].layer.frames[0],"
                  u" f[0].layer === f[0].timeline.layers[0], f[3].obj.getTextString(),"
                  u" f[0] instanceof ElementFindAndSelect].join()"),
              CString(u"true,true,true,true,scene,true"));
    // A second search replaces the first's findings: they are dead.
    EXPECT_EQ(Try(u"var g = ks.findObjectInDocByType('text', d); [g.length, g[0].obj.elementType, g[3].parent].join()"),
              CString(u"4,text,"));
    for (const char16_t* read : {u"f[0].obj", u"f[3].timeline", u"ks.selectElement(f[0], true)"})
        EXPECT_NE(Try(read).Str().find(u"error: "), std::u16string::npos) << CString(read).ToUtf8();
    EXPECT_EQ(Try(u"f[0].obj"),
              CString(u"error: Invalid JavaScript object. The original object may have been deleted or the document may have been closed."));
    // Only the keyframe with drawn artwork; the symbol's keyframe holds a
    // text alone.
    EXPECT_EQ(Try(u"var s = ks.findObjectInDocByType('shape', d);"
                  u"[s.length, s[0].obj.elementType, s[0].timeline.name, s[0].obj === s[0].keyframe.elements[0]].join()"),
              CString(u"1,shape,Scene 1,true"));
    // Once the artwork is a symbol's, the scene's keyframe holds none: the
    // symbol's keyframe is found.
    EXPECT_EQ(Try(u"d.selectNone(); s[0].obj.selected = true; d.convertToSymbol('graphic', 'Box', 'top left');"
                  u" s = ks.findObjectInDocByType('shape', d); [s.length, s[0].timeline.name].join()"),
              CString(u"1,Box"));
    const struct {
        std::u16string script, expected;
    } cases[] = {
        {u"ks.findObjectInDocByType('Text', d)", u"error: findObjectInDocByType: Argument number 1 is invalid."},
        {u"ks.findObjectInDocByType('text')", u"error: Wrong number of arguments passed to function \"findObjectInDocByType\"."},
        {u"ks.findObjectInDocByType('text', null)", u"error: findObjectInDocByType: Argument number 2 is invalid."},
        // Any object finds the document of its scope.
        {u"ks.findObjectInDocByType('text', {}).length", u"4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Try(c.script), CString(c.expected)) << CString(c.script).ToUtf8();
}

TEST_F(KestoFindTest, NamesMatchWholeAndAMatchIsNotEntered)
{
    Run(kClipPlacedThrice);
    // The text inside the clip, reached through a finding, takes a name.
    Run(u"var e = ks.findObjectInDocByType('text', d)[0].obj; e.textType = 'dynamic'; e.name = 'field';");
    EXPECT_EQ(Try(u"var fields = ks.findObjectInDocByName('field', d);"
                  u" [fields.length, fields[0].obj.name, fields[0].timeline.name, fields[0].obj === fields[1].obj].join()"),
              CString(u"3,field,Clip,true"));
    // Named as the instance "one" is: that instance is found and not
    // entered, the two unnamed ones are entered.
    Run(u"e.name = 'one';");
    EXPECT_EQ(Try(u"var n = ks.findObjectInDocByName('one', d); n.map(x => x.obj.elementType + ':' + x.timeline.name).join()"),
              CString(u"instance:Scene 1,text:Clip,text:Clip"));
    EXPECT_EQ(Try(u"[ks.findObjectInDocByName('On', d).length, ks.findObjectInDocByName('on', d).length].join()"),
              CString(u"0,0"));
    // An empty name finds what can carry a name and has none: the two
    // unnamed instances (the scene's static text carries none).
    EXPECT_EQ(Try(u"ks.findObjectInDocByName('', d).map(x => x.obj.elementType + x.timeline.name).join()"),
              CString(u"instanceScene 1,instanceScene 1"));
    EXPECT_EQ(Try(u"ks.findObjectInDocByName('one', 5).length"), CString(u"3"));
}

// A damaged document whose symbol holds an instance of itself: the walk
// does not enter it again inside itself.
TEST_F(KestoFindTest, ASymbolHoldingItselfIsNotEnteredAgain)
{
    Run(kClipPlacedThrice);
    CDocumentPage* clip = Symbol(u"Clip");
    ASSERT_NE(clip, nullptr);
    auto* self = new CPicSymbol(false);
    self->Attach(clip);
    self->SetBehavior(2);
    clip->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->AddChild(self);
    EXPECT_EQ(Try(u"ks.findObjectInDocByType('text', d).length"), CString(u"4"));
    EXPECT_EQ(Try(u"ks.findObjectInDocByName('nobody', d).length"), CString(u"0"));
}

TEST_F(KestoFindTest, SelectingAFindingMovesToItsFrameAndLayer)
{
    Run(u"var d = document, tl = d.getTimeline(); tl.addNewLayer('Top'); tl.currentLayer = 1; tl.insertKeyframe(4);"
        u"tl.currentFrame = 4; d.addNewText({left:10, top:10, right:90, bottom:30}, 'late'); d.selectNone();"
        u"tl.currentFrame = 0; tl.currentLayer = 0;");
    doc->FreeTransactions(0);
    EXPECT_EQ(Try(u"var f = ks.findObjectInDocByType('text', d); ks.selectElement(f[0], true)"), CString(u"true"));
    // One step, "Change Selection".
    ASSERT_NE(doc->GetCurrentUndo(), nullptr);
    EXPECT_EQ(doc->GetCurrentUndo()->m_descriptor.GetEditType(), 12);
    EXPECT_EQ(doc->GetCurrentUndo()->m_descriptor.GetUndoString(), CString(u"Change Selection"));
    EXPECT_EQ(doc->GetCurrentUndo()->m_older, nullptr);
    EXPECT_EQ(Try(u"[tl.currentFrame, tl.currentLayer, d.selection.length, d.selection[0] === f[0].obj,"
                  u" d.getTimeline() === d.timelines[0]].join()"),
              CString(u"4,1,1,true,true"));
    EXPECT_EQ(Try(u"ks.selectElement(d.selection[0], false)"), CString(u"error: selectElement: Argument number 1 is invalid."));
    EXPECT_EQ(Try(u"ks.selectElement(f[0])"), CString(u"error: Wrong number of arguments passed to function \"selectElement\"."));
    // An element that is gone leaves its finding dead.
    Run(u"tl.deleteLayer(1);");
    doc->FreeTransactions(0);
    EXPECT_EQ(Try(u"f[0].obj"),
              CString(u"error: Invalid JavaScript object. The original object may have been deleted or the document may have been closed."));
    EXPECT_EQ(Try(u"ks.selectElement(f[0], false)"), CString(u"error: selectElement: Argument number 1 is invalid."));
}

TEST_F(KestoFindTest, SelectingAnInstanceCanEditItInPlace)
{
    Run(kClipPlacedThrice);
    doc->FreeTransactions(0);
    EXPECT_EQ(Try(u"var f = ks.findObjectInDocByName('one', d); ks.selectElement(f[0], true)"), CString(u"true"));
    EXPECT_EQ(Try(u"[d.getTimeline().name, d.getTimeline() !== d.timelines[0]].join()"), CString(u"Clip,true"));
    Run(u"d.exitEditMode()");
    // Without editing: selected alone on the scene.
    EXPECT_EQ(Try(u"ks.selectElement(f[0], false); [d.getTimeline() === d.timelines[0], d.selection.length,"
                  u" d.selection[0].name].join()"),
              CString(u"true,1,one"));
    // A keyframe's artwork is selected as the keyframe's shape.
    EXPECT_EQ(Try(u"var s = ks.findObjectInDocByType('shape', d); ks.selectElement(s[0], true);"
                  u" [d.selection.length, d.selection[0].elementType, d.getTimeline() === d.timelines[0]].join()"),
              CString(u"1,shape,true"));
    // editSymbol on a text changes nothing more than the selection.
    EXPECT_EQ(Try(u"var t = ks.findObjectInDocByType('text', d); ks.selectElement(t[3], true);"
                  u" [d.getTimeline() === d.timelines[0], d.selection[0].getTextString()].join()"),
              CString(u"true,scene"));
}

}  // namespace
}  // namespace jstest
