// Snapping the selection onto a target: scroll-bar components attach to the
// object under them and name it as their target, drop-target components
// adopt dropped instances; the orientation parameters of components, the
// quarter turn, the list of symbols to recache and the document-wide
// removal of 3D motion.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/StageClipboard.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "Components/PropertyInstance.h"
#include "Components/tests/ParameterFixtures.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "SketchViewFixture.h"
#include "nubraui/clipboard/Clipboard.h"

namespace {

using namespace sketchviewtest;

using parameterfixtures::MakeParameter;

// Passed as the last argument of MakeParameter. Parameters made without it carry a text value, and
// the tests rely on that difference: "true" as text is not read as the boolean true.
constexpr ValueInfo::ValueType kSnapBoolean = ValueInfo::kValueTypeBoolean;

// Replaces the whole parameter list of an instance. When its library symbol is a component, the
// symbol's definition gets the same list, so with several instances of one component the last call
// decides the definition. A plain clip gets the values on the instance only.
void SetSnapValues(CPicSymbol* instance, const std::vector<NameValueInfo>& values)
{
    // Held by reference, so the copy into the definition below takes the list after the new values
    // are in it.
    CUserProps& list = instance->GetPropertyInstance().m_instanceProps;
    list.Clear();
    for (const NameValueInfo& value : values)
        list.Push(&value);
    // A component's definition lists them too, as a document's does: its
    // instances follow it whenever their values are read.
    if (CDocumentPage* page = instance->GetLibraryPage(); page && page->GetPropertySymbol().m_visibleAsComponent)
        page->GetPropertySymbol().m_userProps = list;
}

// A movie clip symbol of the library; a component when `component`.
CDocumentPage* AddSnapClipSymbol(StageDocument& d, bool component, const SRECT& box)
{
    // The page goes into the library of the document and is not added to SnapScene::made, so the
    // scene's destructor does not take it apart.
    auto* page = new CDocumentPage(&d.doc);
    page->Create(&d.doc, true);
    page->SetSymbolType(CDocumentPage::kMovieClip);
    page->SetLabel(component ? u"ScrollBar" : u"Clip");
    d.doc.AddSymbol(page, d.doc.GetFirstSymbol(), false);
    // This flag, and not the label, is what separates the two kinds of symbol: SetSnapValues tests
    // it before it writes the definition.
    page->GetPropertySymbol().m_visibleAsComponent = component ? 1 : 0;
    // The box is written as xmin, xmax, ymin, ymax. It is the only content, so the bounds of an
    // instance follow from it: {0, 4000, 0, 1000} placed at (2000, 3000) covers 2000..6000 by
    // 3000..4000.
    AddFilledRect(page->GetContent()->GetLayerFromIndex(0)->FindFrame(0), box, kRed);
    return page;
}

// A movie clip instance of `page` on `frame`, moved by (x, y).
CPicSymbol* AddSnapInstance(CPicFrame* frame, CDocumentPage* page, int32_t x, int32_t y, bool selected)
{
    auto* instance = new CPicSymbol(false);
    frame->AddChild(instance, CPicObj::kLast);
    instance->Attach(page);
    instance->SetBehavior(2);
    // Starts from the identity, so the instance is only moved, neither scaled nor turned, and the
    // expected bounds can be worked out by adding x and y to the box.
    MATRIX m;
    MatrixIdentity(&m);
    m.tx = x;
    m.ty = y;
    instance->SetMatrix(&m);
    // Selected instances are the ones a snap moves; the targets are added unselected so that they
    // stay where they are.
    instance->SetSelected(selected);
    return instance;
}

// The stage shared by the tests. The order of the members matters: the layer and both symbols are
// made from d and the frame from layer, so d has to be declared first. It is also destroyed last,
// after the view that shows its scene.
struct SnapScene {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    TestSketchView view;
    // Scenes a test adds, taken apart at the end.
    std::vector<CDocumentPage*> made;
    // An upright bar, 300 wide and 2000 high; the clip below is a flat area, 4000 wide and 1000
    // high. The differing proportions make a turn or a stretch visible in the bounds.
    CDocumentPage* scrollBar = AddSnapClipSymbol(d, true, SRECT{0, 300, 0, 2000});
    CDocumentPage* clip = AddSnapClipSymbol(d, false, SRECT{0, 4000, 0, 1000});
    ~SnapScene()
    {
        // The history is emptied first, while the pages still exist, so no step outlives the
        // objects it was recorded for. Each page then loses its contents and its place in the
        // document before it is deleted.
        d.doc.FreeTransactions(0);
        for (CDocumentPage* page : made) {
            page->FreeContents();
            page->Orphan();
            delete page;
        }
    }
    SnapScene()
    {
        // Needed for a snap to move anything: with the setting off a bar still takes its target's
        // name but keeps its position.
        d.doc.SnapToObjects(true);
        layer->SetCurrent();
        view.SetPage(&d.scene);
    }
    // A selected scroll bar at (x, y) with a target parameter and,
    // unless null, an orientation parameter.
    CPicSymbol* AddScrollBar(int32_t x, int32_t y, const NameValueInfo* orientation = nullptr)
    {
        // Made selected, since the snap works on the selection. The target parameter starts out
        // empty, so any value found in it later was written by the snap.
        CPicSymbol* bar = AddSnapInstance(frame, scrollBar, x, y, true);
        const NameValueInfo target = MakeParameter(u"_targetInstanceName", u"Target", u"");
        bar->GetPropertyInstance().m_instanceProps.Push(&target);
        if (orientation)
            bar->GetPropertyInstance().m_instanceProps.Push(orientation);
        // The component defines what the bar sets (its definition list
        // follows the last bar made).
        scrollBar->GetPropertySymbol().m_userProps = bar->GetPropertyInstance().m_instanceProps;
        return bar;
    }
    // The edit types of the steps that can be undone. An empty result means that nothing was
    // recorded; the redo list and the third output are ignored.
    std::vector<int> UndoTypes()
    {
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        d.doc.GetUndoDescriptors(undo, redo, out);
        std::vector<int> types;
        for (const auto& u : undo)
            types.push_back(u.GetEditType());
        return types;
    }
};

CString SnapParameter(CPicSymbol* instance, const char16_t* key)
{
    // The first match wins, compared by the variable name or, when that is empty, by the plain
    // name.
    for (const NameValueInfo& v : instance->GetPropertyInstance().m_instanceProps.m_params)
        if (v.GetVariableOrName() == CString(key))
            return v.m_value.GetValue();
    // A marker no test stores as a value, so a missing parameter cannot be mistaken for one that
    // is present but empty.
    return CString(u"<none>");
}

SRECT SnapBounds(CPicObj* object)
{
    CPicBounds b;
    object->GetBounds(&b);
    return b.m_rect;
}

TEST(SketchViewSnapTarget, ComponentParametersGiveTheScrollTargetAndTheOrientation)
{
    // The expected orientation has three states: 1 for horizontal, 0 for upright and -1 when the
    // component has no orientation parameter.
    struct Case {
        const char* name;
        bool component;
        std::vector<NameValueInfo> values;
        bool hasTarget;
        int horizontal;
    };
    // MakeParameter takes the variable name, the name and the value. A "horizontal" parameter of
    // the wrong type still counts as present, so it answers 0 and not -1, while a symbol that is
    // no component answers nothing even with both parameters set.
    const Case cases[] = {
        {"no parameters", true, {}, false, -1},
        {"target by variable name", true, {MakeParameter(u"_targetInstanceName", u"Target", u"")}, true, -1},
        {"target by name when the variable name is empty", true, {MakeParameter(u"", u"scrollTargetName", u"x")}, true,
         -1},
        {"the variable name wins over the name", true, {MakeParameter(u"other", u"scrollTargetName", u"x")}, false, -1},
        {"horizontal true", true, {MakeParameter(u"horizontal", u"", u"true", kSnapBoolean)}, false, 1},
        {"horizontal false", true, {MakeParameter(u"horizontal", u"", u"false", kSnapBoolean)}, false, 0},
        {"horizontal as text is no boolean", true, {MakeParameter(u"horizontal", u"", u"true")}, false, 0},
        {"direction horizontal", true, {MakeParameter(u"direction", u"", u"horizontal")}, false, 1},
        {"direction vertical", true, {MakeParameter(u"direction", u"", u"vertical")}, false, 0},
        {"not a component",
         false,
         {MakeParameter(u"_targetInstanceName", u"", u""), MakeParameter(u"horizontal", u"", u"true", kSnapBoolean)},
         false,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case, because SetSnapValues also rewrites the definition of the
        // scroll bar symbol, which would otherwise carry over to the next case.
        SnapScene s;
        CPicSymbol* instance = AddSnapInstance(s.frame, c.component ? s.scrollBar : s.clip, 0, 0, false);
        SetSnapValues(instance, c.values);
        // Both outputs start at the "nothing found" answer, which is also what the cases without a
        // matching parameter expect afterwards.
        bool hasTarget = false;
        int horizontal = -1;
        s.view.GetSymbolInfo(instance, &hasTarget, &horizontal);
        EXPECT_EQ(c.hasTarget, hasTarget);
        EXPECT_EQ(c.horizontal, horizontal);
    }
}

TEST(SketchViewSnapTarget, SetSymbolInfoWritesTheParametersInsideTheStep)
{
    SnapScene s;
    CPicSymbol* bar = AddSnapInstance(s.frame, s.scrollBar, 0, 0, false);
    SetSnapValues(bar, {MakeParameter(u"_targetInstanceName", u"", u"old"),
                        MakeParameter(u"horizontal", u"", u"false"),
                        MakeParameter(u"direction", u"", u"vertical"),
                        MakeParameter(u"enabled", u"", u"true", kSnapBoolean)});
    // A copy by value, taken before the step opens, to compare the whole property instance after
    // the undo and not just single values.
    const CPropertyInstance before = bar->GetPropertyInstance();
    // SetSymbolInfo is called within a step the caller opens. The undo further down can only
    // restore the old values if the writes were recorded in it.
    s.d.scene.BeginTransaction(256, TransactionDescriptor(15));
    s.view.SetSymbolInfo(bar, CString(u"list"), true);
    s.d.scene.EndTransaction();
    EXPECT_EQ("list", SnapParameter(bar, u"_targetInstanceName").ToUtf8());
    EXPECT_EQ("true", SnapParameter(bar, u"horizontal").ToUtf8());
    // Index 1 is "horizontal", by the order of the list above. It went in as the text "false", so
    // both its value and its type have to change.
    EXPECT_EQ(kSnapBoolean, bar->GetPropertyInstance().m_instanceProps[1].m_value.m_valueType)
        << "the orientation becomes a boolean";
    EXPECT_EQ("horizontal", SnapParameter(bar, u"direction").ToUtf8());
    EXPECT_EQ("true", SnapParameter(bar, u"enabled").ToUtf8()) << "other parameters stay";
    // Three of the four parameters are rewritten: the target, "horizontal" and "direction".
    // "enabled" is left alone and adds nothing to the count.
    EXPECT_EQ(3, bar->GetPropertyInstance().m_instanceProps.m_changeVersion) << "raised once per change";
    s.d.doc.Undo();
    EXPECT_TRUE(bar->GetPropertyInstance() == before);

    // The parameter has a name that would match, but the symbol is not a component, so the name
    // alone must not be enough to have it overwritten.
    CPicSymbol* plain = AddSnapInstance(s.frame, s.clip, 0, 0, false);
    SetSnapValues(plain, {MakeParameter(u"_targetInstanceName", u"", u"old")});
    s.view.SetSymbolInfo(plain, CString(u"list"), true);
    EXPECT_EQ("old", SnapParameter(plain, u"_targetInstanceName").ToUtf8()) << "no component, no change";
}

TEST(SketchViewSnapTarget, AScrollBarAttachesToTheTargetAndNamesItOnce)
{
    SnapScene s;
    // The target: a clip 4000 x 1000 at (2000, 3000), unnamed.
    CPicSymbol* target = AddSnapInstance(s.frame, s.clip, 2000, 3000, false);
    // A boolean false reads as orientation 0, so the bar is attached without being turned.
    const NameValueInfo flat = MakeParameter(u"horizontal", u"", u"false", kSnapBoolean);
    CPicSymbol* bar = s.AddScrollBar(0, 0, &flat);
    // Lies inside the target, which covers 2000..6000 by 3000..4000.
    SPOINT point{2500, 3500};
    s.view.SnapSelectionToTarget(target, &point);

    // Upright (orientation 0): the bar keeps its size at the target's top
    // left corner.
    const SRECT placed = SnapBounds(bar);
    // The bar's 300 by 2000 box moved to (2000, 3000) gives 2000..2300 by 3000..5000. It reaches
    // past the target's lower edge at 4000, which shows that the upright bar is not fitted to the
    // target's height.
    EXPECT_EQ(2000, placed.xmin);
    EXPECT_EQ(2300, placed.xmax);
    EXPECT_EQ(3000, placed.ymin);
    EXPECT_EQ(5000, placed.ymax);
    const std::string name = target->GetInstanceName().ToUtf8();
    // rfind with position 0 can only match at the start, so this is a test for the prefix. It has
    // to hold before the number is parsed, as std::stoi throws when it finds no digits.
    ASSERT_EQ(0u, name.rfind("InstanceName_", 0)) << name;
    // "InstanceName_" is 13 characters long, so the rest is the number. It is read and not
    // assumed, and the text field below is expected to get the one after it.
    const int first = std::stoi(name.substr(13));
    EXPECT_EQ(name, SnapParameter(bar, u"_targetInstanceName").ToUtf8());
    EXPECT_EQ("false", SnapParameter(bar, u"horizontal").ToUtf8());
    // Naming the target, moving the bar and writing its parameter must all land in a single step,
    // so that one undo reverts them together.
    EXPECT_EQ(std::vector<int>{15}, s.UndoTypes()) << "one Reshape step";

    // Snapped again, the named target keeps its name.
    s.view.SnapSelectionToTarget(target, &point);
    EXPECT_EQ(name, target->GetInstanceName().ToUtf8());

    // An unnamed text field takes the next name, set through its inspector
    // name; snapping to objects off leaves the bar where it is.
    s.d.doc.SnapToObjects(false);
    auto* field = new CPicText;
    field->SetTextType(CPicText::textInput);
    s.frame->AddChild(field, CPicObj::kLast);
    // Taken after the bar was attached to the clip, so the comparison below shows that it did not
    // move to the text field.
    const SRECT atTarget = SnapBounds(bar);
    s.view.SnapSelectionToTarget(field, &point);
    s.d.doc.SnapToObjects(true);
    CString fieldName;
    field->GetPIInstanceName(fieldName);
    EXPECT_EQ("InstanceName_" + std::to_string(first + 1), fieldName.ToUtf8());
    EXPECT_EQ(fieldName.ToUtf8(), SnapParameter(bar, u"_targetInstanceName").ToUtf8());
    const SRECT still = SnapBounds(bar);
    EXPECT_TRUE(RectEqual(&atTarget, &still));
    EXPECT_NE(0, field->scrollable) << "a field a scroll bar attaches to scrolls";

    // Undo takes the name and the parameter back.
    s.d.doc.Undo();
    field->GetPIInstanceName(fieldName);
    EXPECT_TRUE(fieldName.IsEmpty());
    EXPECT_EQ(name, SnapParameter(bar, u"_targetInstanceName").ToUtf8());
}

TEST(SketchViewSnapTarget, ATurnedScrollBarLiesAlongTheTarget)
{
    SnapScene s;
    CPicSymbol* target = AddSnapInstance(s.frame, s.clip, 2000, 3000, false);
    // The text "horizontal" in "direction" reads as orientation 1, while the clip answers upright.
    // This mismatch is what makes the bar turn.
    const NameValueInfo across = MakeParameter(u"direction", u"", u"horizontal");
    CPicSymbol* bar = s.AddScrollBar(0, 0, &across);
    SPOINT point{2500, 3500};
    s.view.SnapSelectionToTarget(target, &point);
    // Turned a quarter at the target's top left: its length runs along the
    // target, its width stretched to the target's height.
    const SRECT placed = SnapBounds(bar);
    // Turned, the 300 by 2000 bar is 2000 wide and 300 high; the 300 is then stretched to the
    // target's 1000. From (2000, 3000) that gives 2000..4000 by 3000..4000, with a tolerance of 1
    // for rounding.
    EXPECT_NEAR(placed.xmin, 2000, 1);
    EXPECT_NEAR(placed.xmax, 4000, 1);
    EXPECT_NEAR(placed.ymin, 3000, 1);
    EXPECT_NEAR(placed.ymax, 4000, 1);
    // A clip target answers the upright orientation, which the bar takes.
    EXPECT_EQ("vertical", SnapParameter(bar, u"direction").ToUtf8());
}

TEST(SketchViewSnapTarget, OnlyADropTargetAdoptsInstancesWithoutAScrollTarget)
{
    // Both rounds use the same stage and differ only in the drop target flag, so the flag alone
    // decides whether the instance is adopted.
    for (bool dropTarget : {false, true}) {
        SCOPED_TRACE(dropTarget);
        SnapScene s;
        CPicSymbol* target = AddSnapInstance(s.frame, s.scrollBar, 2000, 3000, false);
        target->SetDropTarget(dropTarget);
        // An instance of the plain clip, so it has no scroll target parameter and is not attached
        // the way a scroll bar is.
        CPicSymbol* dropped = AddSnapInstance(s.frame, s.clip, 700, 900, true);
        SPOINT point{2500, 3500};
        s.view.SnapSelectionToTarget(target, &point);
        MATRIX m;
        dropped->GetMatrix(&m);
        if (!dropTarget) {
            EXPECT_EQ(s.frame, dropped->GetParent());
            EXPECT_EQ(700, m.tx);
            // Without the flag the instance keeps its parent and its place, so there is no
            // adoption to check or undo.
            continue;
        }
        EXPECT_EQ(target, dropped->GetParent());
        EXPECT_EQ(dropped, target->GetFirstChild());
        // Adoption resets the offset, putting the instance at the origin of its new parent; the
        // drop point at (2500, 3500) is not kept. The undo has to bring back both the old parent
        // and the old offset of (700, 900).
        EXPECT_EQ(0, m.tx);
        EXPECT_EQ(0, m.ty);
        s.d.doc.Undo();
        EXPECT_EQ(s.frame, dropped->GetParent());
        dropped->GetMatrix(&m);
        EXPECT_EQ(700, m.tx);
        EXPECT_EQ(900, m.ty);
    }
}

// A device point of the view over a stage point.
SPOINT SnapDevicePoint(TestSketchView& view, SPOINT twips)
{
    // Dropping works with device points while the tests place objects in stage units, so each drop
    // point goes through the view's own matrix first.
    MATRIX m;
    view.DocToDevice(&m, false, false);
    SPOINT out;
    MatrixTransformPoint(&m, &twips, &out);
    return out;
}

TEST(SketchViewSnapTarget, ADroppedSelectionSnapsOntoTheTargetUnderTheDropPoint)
{
    SnapScene s;
    CPicSymbol* target = AddSnapInstance(s.frame, s.clip, 2000, 3000, false);   // 2000..6000 x 3000..4000
    CPicSymbol* bar = s.AddScrollBar(0, 0);
    // The point is inside the target, so the bar goes to the target's corner at (2000, 3000) and
    // is not centred on the point.
    s.view.AlignSelection(SnapDevicePoint(s.view, SPOINT{4000, 3500}));
    SRECT placed = SnapBounds(bar);
    EXPECT_EQ(2000, placed.xmin);
    EXPECT_EQ(3000, placed.ymin);
    EXPECT_FALSE(target->GetInstanceName().IsEmpty());

    // Over empty stage it is only centred on the point.
    s.view.AlignSelection(SnapDevicePoint(s.view, SPOINT{9000, 7000}));
    placed = SnapBounds(bar);
    // The middle of the bar is compared with the drop point. The tolerance of 20 covers the
    // rounding on the way through device units and the integer division; the snap above needs
    // none, as its position comes from the target.
    EXPECT_NEAR(9000, (placed.xmin + placed.xmax) / 2, 20);
    EXPECT_NEAR(7000, (placed.ymin + placed.ymax) / 2, 20);
}

TEST(SketchViewSnapTarget, ALibraryDropOntoADropTargetBecomesItsChild)
{
    SnapScene s;
    CPicSymbol* target = AddSnapInstance(s.frame, s.scrollBar, 2000, 3000, false);   // 2000..2300 x 3000..5000
    target->SetDropTarget(true);
    // Selected only to be copied. The drop data is then built from the native bytes the copy put
    // on the clipboard, so the drop reads what the view itself writes.
    CPicSymbol* source = AddSnapInstance(s.frame, s.clip, 7000, 6000, true);
    s.view.HandleEditCopy();
    std::vector<uint8_t> native;
    ASSERT_TRUE(nubraui::clipboard::GetData(stageclipboard::kKestoNativeDrawingDataType, native));
    nubraui::clipboard::Content data;
    data.data[stageclipboard::kKestoNativeDrawingDataType] = native;
    // Empties the history, so that the single step counted at the end can only come from the drop.
    s.d.doc.FreeTransactions(0);
    // (2150, 4000) is the centre of the target's 2000..2300 by 3000..5000.
    s.view.HandleDrop(SnapDevicePoint(s.view, SPOINT{2150, 4000}), data);
    CPicObj* dropped = target->GetFirstChild();
    ASSERT_NE(nullptr, dropped);
    // The drop makes a new instance out of the data; the copied one is not moved into the target.
    EXPECT_NE(source, dropped);
    EXPECT_NE(nullptr, dropped->GetCPicSymbolPtr());
    MATRIX m;
    dropped->GetMatrix(&m);
    EXPECT_EQ(0, m.tx);
    EXPECT_EQ(0, m.ty);
    CString undo;
    ASSERT_TRUE(s.view.CanEditUndo(undo));
    EXPECT_EQ("Undo Add Library Item To Document", undo.ToUtf8());
    EXPECT_EQ(1u, s.UndoTypes().size());
    s.d.doc.Undo();
    EXPECT_EQ(nullptr, target->GetFirstChild());
}

TEST(SketchViewSnapTarget, AQuarterTurnSwapsWidthAndHeightInPlace)
{
    // Both values of the argument are expected to give the same bounds, so the direction of the
    // turn must not shift the result.
    for (int toHorizontal : {1, 0}) {
        SCOPED_TRACE(toHorizontal);
        SnapScene s;
        CPicSymbol* clip = AddSnapInstance(s.frame, s.clip, 100, 200, false);   // 100..4100 x 200..1200
        s.view.UpdateSymbolRotation(clip, toHorizontal);
        const SRECT r = SnapBounds(clip);
        // The clip's 4000 by 1000 becomes 1000 by 4000 while its top left corner stays at (100,
        // 200), which gives 100..1100 by 200..4200.
        EXPECT_NEAR(r.xmin, 100, 1);
        EXPECT_NEAR(r.xmax, 1100, 1);
        EXPECT_NEAR(r.ymin, 200, 1);
        EXPECT_NEAR(r.ymax, 4200, 1);
        EXPECT_TRUE(s.UndoTypes().empty()) << "no step of its own";
    }
}

TEST(SketchViewSnapTarget, SymbolsToRecacheAreListedFromScriptVersionThree)
{
    for (int version : {2, 3}) {
        SCOPED_TRACE(version);
        SnapScene s;
        s.d.doc.SetASVersionCache(version);
        CPicSymbol* a = AddSnapInstance(s.frame, s.clip, 0, 0, false);
        // Only b is selected, so DuplicateSelection copies b and leaves a out.
        CPicSymbol* b = AddSnapInstance(s.frame, s.clip, 0, 0, true);
        s.view.AddToUpdateSymbolBitmapList(a);
        EXPECT_EQ(version > 2 ? 1u : 0u, s.view.GetUpdateSymbolBitmapList().size());
        // A duplicate queues its copy.
        ASSERT_TRUE(s.view.DuplicateSelection());
        const auto& list = s.view.GetUpdateSymbolBitmapList();
        if (version > 2) {
            // First the instance added by hand, then the copy. The copy is told from its source by
            // not being b, and it is the one selected after the duplication.
            ASSERT_EQ(2u, list.size());
            EXPECT_EQ(a, list[0]);
            EXPECT_NE(b, list[1]);
            EXPECT_TRUE(list[1]->IsSelected());
        } else {
            EXPECT_TRUE(list.empty());
        }
    }
}

// A movie clip on `frame` made the target of a motion tween, in 3D when
// asked.
CPicFrame* AddSnapTween(CPicFrame* frame, bool in3D)
{
    auto* clip = new CPicSymbol(false);
    frame->AddChild(clip);
    clip->SetBehavior(2);
    frame->GetParent()->GetCPicLayerPtr()->SetAnimationType(1);
    int last = 0;
    CFrameSelection span;
    // A failed expectation here is reported but does not stop the helper, which still returns the
    // frame.
    EXPECT_TRUE(frame->CreateNewMotionObject(nullptr, last, span));
    if (in3D)
        frame->ConvertMotionObject2Dto3D(false);
    return frame;
}

TEST(SketchViewSnapTarget, ThreeDMotionIsFoundAndFlattenedInTheScenesAndTheSymbols)
{
    struct Case {
        const char* name;
        // The three 3D flags choose which tweens start out in 3D; player says whether the view has
        // a stage player during the conversion.
        bool scene3D, otherScene3D, symbol3D, player;
    };
    const Case cases[] = {
        {"none", false, false, false, true},
        {"in the scene shown", true, false, false, false},
        {"in a scene not shown", false, true, false, true},
        {"in a symbol", false, false, true, true},
        {"everywhere", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SnapScene s;
        s.d.doc.SetASVersionCache(3);
        CPicFrame* sceneTween = AddSnapTween(s.d.AddLayer({10})->FindFrame(0), c.scene3D);
        // A second scene, not shown.
        auto* other = new CDocumentPage(&s.d.doc);
        other->Create(&s.d.doc, false);
        s.d.doc.AddPage(other, &s.d.scene);
        // Adding the page here has the scene's destructor free its contents, take it out of the
        // document and delete it.
        s.made.push_back(other);
        CPicFrame* otherTween = AddSnapTween(other->GetContent()->GetLayerFromIndex(0)->FindFrame(0), c.otherScene3D);
        CDocumentPage* symbol = AddSnapClipSymbol(s.d, false, SRECT{0, 100, 0, 100});
        // The symbol's first layer already holds the rectangle, so the tween gets a layer of its
        // own, ten frames long.
        auto* row = new CPicLayer;
        symbol->GetContent()->AddChild(row, CPicObj::kLast);
        row->Create()->SetDuration(10);
        CPicFrame* symbolTween = AddSnapTween(row->FindFrame(0), c.symbol3D);
        RecordingStagePlayer player;
        s.view.SetStagePlayer(c.player ? &player : nullptr);
        const bool any = c.scene3D || c.otherScene3D || c.symbol3D;
        EXPECT_EQ(any, s.view.Has3DMotionInside());

        // Building the scene may already have recorded changes. Clearing them leaves only the
        // frames the conversion touches.
        RecordStage(s.d.doc).m_changed.clear();
        s.view.Convert3DMotionTo2DMotion();
        EXPECT_FALSE(s.view.Has3DMotionInside());
        // Checked for all three tweens, including those that were flat from the start: the
        // conversion must not remove any of them.
        for (CPicFrame* tween : {sceneTween, otherTween, symbolTween}) {
            EXPECT_FALSE(tween->Has3DMotionProperties());
            EXPECT_TRUE(tween->IsMotionObject(true)) << "the tween stays, flat";
        }
        const auto& changed = RecordStage(s.d.doc).m_changed;
        const auto queued = [&](CPicFrame* tween) {
            return std::find(changed.begin(), changed.end(), tween) != changed.end();
        };
        // A frame is recorded as changed exactly when its tween was in 3D; flat tweens must be
        // left untouched.
        EXPECT_EQ(c.scene3D, queued(sceneTween));
        EXPECT_EQ(c.otherScene3D, queued(otherTween));
        EXPECT_EQ(c.symbol3D, queued(symbolTween));
        // Reads as (any && c.player) ? 1 : 0. The player is refreshed once for the whole
        // conversion, even when three tweens were flattened, and not at all when nothing was in
        // 3D.
        EXPECT_EQ(any && c.player ? 1 : 0, player.m_changedRefreshes);
        EXPECT_TRUE(s.UndoTypes().empty()) << "the caller holds the step";
        // The player is a local declared after the scene, so it is destroyed before the view.
        // Detaching it keeps the view from holding a dangling pointer.
        s.view.SetStagePlayer(nullptr);
    }
}

} // namespace
