// The stage view and the timeline's frame selection: 3D movie clips of the
// selection, Create Motion Tween with the layers it gives the tweened
// object, and the motion clipboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicSymbol.h"
#include "AppFramework/standin/StageAlerts.h"
#include "ObjectStore/standin/StagePlayer.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "SketchViewFixture.h"

namespace {

using namespace sketchviewtest;

// A view whose host has a timeline: its frame selection is `selection`.
class TimelineView : public TestSketchView
{
public:
    CFrameSelectionList* GetFrameSelectionList() override { return &selection; }
    CFrameSelectionList selection;
};

int TweenSteps(StageDocument& d)
{
    int n = 0;
    for (CUndoTransaction* t = d.doc.GetCurrentUndo(); t; t = t->m_older)
        ++n;
    return n;
}

// A movie clip instance, turned in 3D when asked.
CPicSymbol* Clip(CPicFrame* key, bool turned)
{
    auto* clip = new CPicSymbol(false);
    if (turned) {
        double values[16];
        for (int i = 0; i < 16; ++i)
            values[i] = i + 1;
        clip->SetMatrix3DArray(values, 16);
    }
    key->AddChild(clip, CPicObj::kLast);
    return clip;
}

// The rows from the top: the layer's name (or "tween" for a tween layer
// without one), then the instances of its first keyframe by their index in
// `objects`, "-" for other objects.
std::string TweenRows(CPicPage* page, const std::vector<CPicObj*>& objects)
{
    std::string out;
    for (CPicObj* row = page->GetLastChild(); row; row = row->GetPrev()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        if (!out.empty())
            out += " | ";
        out += layer->IsTweenLayer() ? "T" : "L";
        CPicFrame* key = layer->FindFrame(0);
        for (CPicObj* child = key ? key->GetFirstChild() : nullptr; child; child = child->GetNext()) {
            auto found = std::find(objects.begin(), objects.end(), child);
            out += found == objects.end() ? std::string("-") : std::to_string(found - objects.begin());
        }
    }
    return out;
}

TEST(SketchViewMotion, TheFrameSelectionComesFromTheHost)
{
    StageDocument d;
    CPicLayer* layer = d.AddLayer({3});
    TestSketchView plain;
    plain.SetPage(&d.scene);
    CFrameSelection item;
    EXPECT_EQ(plain.GetFrameSelectionList(), nullptr);
    EXPECT_FALSE(plain.GetSelection(0, &item));
    TimelineView view;
    view.SetPage(&d.scene);
    view.selection.AddItem(CFrameSelection(layer, 1, 2));
    ASSERT_TRUE(view.GetSelection(0, &item));
    EXPECT_EQ(item, CFrameSelection(layer, 1, 2));
    EXPECT_FALSE(view.GetSelection(1, &item));
}

TEST(SketchViewMotion, SelectedMovieClipsIn3DNeedALiveStage)
{
    StageDocument d;
    CPicLayer* open = d.AddLayer({3});
    CPicLayer* locked = d.AddLayer({3});
    locked->SetLocked(true, false);
    CPicSymbol* turned = Clip(open->FindFrame(0), true);
    CPicSymbol* flat = Clip(open->FindFrame(0), false);
    CPicSymbol* lockedTurned = Clip(locked->FindFrame(0), true);
    TestSketchView view;
    view.SetPage(&d.scene);
    CStagePlayer player;
    struct Case {
        const char* name;
        bool player;
        std::vector<CPicSymbol*> selected;
        bool has3D;           // HasSelected3DMovieClip
        bool marked;          // the player's mark, locked layers passed over
        bool markedLocked;    // the player's mark, locked layers walked
    } cases[] = {
        {"without a live stage", false, {turned}, false, false, false},
        {"nothing selected", true, {}, false, false, false},
        {"a flat clip", true, {flat}, false, false, false},
        {"a turned clip", true, {turned, flat}, true, true, true},
        {"a turned clip on a locked layer", true, {lockedTurned}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (CPicSymbol* clip : {turned, flat, lockedTurned})
            clip->Select(false, false);
        for (CPicSymbol* clip : c.selected)
            clip->Select(true, false);
        view.SetStagePlayer(c.player ? &player : nullptr);
        player.SetSelected3D(true);
        EXPECT_EQ(view.HasSelected3DMovieClip(), c.has3D);
        view.Select3DMovieClips(false, true, false);
        EXPECT_EQ(player.GetSelected3D(), c.player ? c.marked : true);
        view.Select3DMovieClips(false, true, true);
        EXPECT_EQ(player.GetSelected3D(), c.player ? c.markedLocked : true);
        // Otherwise the turned clips of the editable frames are deselected.
        view.Select3DMovieClips(false, false, false);
        for (CPicSymbol* clip : c.selected)
            EXPECT_EQ(clip->IsSelected(), !c.player || clip != turned);
    }
    view.SetStagePlayer(nullptr);
}

// A scene whose layer holds the given objects on a keyframe of 4 frames,
// the one at `selected` selected, with the timeline selecting that layer's
// first frame.
struct TweenScene {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({4}, u"L");
    std::vector<CPicObj*> objects;
    TimelineView view;
    TweenScene(int tweenable, int drawings, int selected)
    {
        for (int i = 0; i < tweenable; ++i)
            objects.push_back(Clip(layer->FindFrame(0), false));
        for (int i = 0; i < drawings; ++i) {
            auto* drawing = new CPicShape(false);
            layer->FindFrame(0)->AddChild(drawing, CPicObj::kLast);
            objects.push_back(drawing);
        }
        objects[selected]->Select(true, false);
        layer->SetCurrent();
        view.SetPage(&d.scene);
        view.selection.AddItem(CFrameSelection(layer, 0, 1));
    }
};

TEST(SketchViewMotion, CreateMotionTweenGivesTheObjectATweenLayerOfItsOwn)
{
    // The conversion question's answers: 0 not asked, 1 yes, 2 no.
    constexpr int kSilent = 0, kYes = 1, kNo = 2;
    struct Case {
        const char* name;
        int tweenable, drawings, selected;
        bool label;
        int answer;
        const char* rows;      // "-": the movie clip a conversion made
        const char* question;  // the title asked, or ""
    } cases[] = {
        // Alone on its keyframe: its layer becomes the tween layer.
        {"a lone instance", 1, 0, 0, false, kSilent, "T0", ""},
        // The middle one of three: a tween layer above with it, and one more
        // layer above that with the instance in front of it.
        {"the middle instance", 3, 0, 1, false, kSilent, "L2 | T1 | L0", ""},
        // The rearmost one keeps its layer, which becomes the tween layer.
        {"the rear instance", 2, 0, 0, false, kSilent, "L1 | T0", ""},
        // A label on the keyframe keeps the layer as it is.
        {"beside a label", 1, 0, 0, true, kSilent, "T0 | L", ""},
        // A shape must become a movie clip first: asked, No makes nothing.
        {"a shape, no", 0, 1, 0, false, kNo, "L0", "Convert selection to symbol for tween"},
        {"a shape, yes", 0, 1, 0, false, kYes, "T-", "Convert selection to symbol for tween"},
        // Silently (scripts) the shape is converted without a question.
        {"a shape, silently", 0, 1, 0, false, kSilent, "T-", ""},
        // A shape between two instances: the clip it becomes keeps the front
        // instance in front of it.
        {"a shape in the middle", 2, 1, 2, false, kYes, "L1 | T- | L0", "Convert selection to symbol for tween"},
    };
    RecordingAlerts alerts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stagealerts::RecordingAlerts questions;
        questions.warningAnswer = c.answer == kNo ? 2 : 1;
        TweenScene s(c.tweenable, c.drawings, c.selected);
        if (std::string(c.name) == "a shape in the middle") {
            // Stacked from the back: instance 0, the drawing, instance 1.
            s.objects[1]->Orphan();
            s.layer->FindFrame(0)->AddChild(s.objects[1], CPicObj::kLast);
        }
        if (c.label)
            s.layer->FindFrame(0)->SetLabel(u"start", CPicFrame::kLabelName);
        const std::string before = TweenRows(s.d.content, s.objects);
        const bool converts = std::string(c.rows).find('-') != std::string::npos;
        CPicObj* tweened = converts ? nullptr : s.objects[c.selected];
        s.view.CreateNewMotionTween(c.answer == kSilent, true);
        EXPECT_EQ(TweenRows(s.d.content, s.objects), c.rows);
        const std::string asked = *c.question ? std::string("warning ") + c.question : std::string();
        ASSERT_EQ(questions.calls.size(), *c.question ? 1u : 0u);
        if (*c.question) {
            EXPECT_EQ(questions.calls[0].substr(0, asked.size()), asked);
        }
        // The tweened object's layer is the current one.
        CPicLayer* current = s.d.content->GetCurrentLayer();
        if (tweened) {
            EXPECT_EQ(current, tweened->GetParent()->GetParent()->GetCPicLayerPtr());
        } else if (converts) {
            EXPECT_TRUE(current && current->IsTweenLayer());
        }
        // One step takes it all back; a conversion adds its own two (the
        // stage's and the new symbol's) before it.
        if (std::string(c.rows) != before) {
            const int steps = TweenSteps(s.d);
            EXPECT_EQ(steps, converts ? 3 : 1);
            for (int i = 0; i < steps; ++i)
                s.d.scene.Undo();
            EXPECT_EQ(TweenRows(s.d.content, s.objects), before);
        } else {
            EXPECT_EQ(TweenSteps(s.d), 0);
        }
    }
}

TEST(SketchViewMotion, CreateMotionTweenTakesOffTweensAndStopsAtAFrameScript)
{
    for (int type : {CPicFrame::kMotionSpan, CPicFrame::kClassicTween}) {
        SCOPED_TRACE(type);
        TweenScene s(1, 0, 0);
        s.layer->FindFrame(0)->SetKeyMode(type);
        s.view.selection.ResetList();
        s.view.selection.AddItem(CFrameSelection(s.layer, 1, 2));
        s.view.CreateNewMotionTween(false, true);
        EXPECT_EQ(s.layer->FindFrame(0)->GetSpanType(), CPicFrame::kStatic);
    }
    // A script on the keyframe: a warning, unless silent; nothing changes.
    for (bool silent : {false, true}) {
        SCOPED_TRACE(silent);
        TweenScene s(1, 0, 0);
        s.layer->FindFrame(0)->Actions().SetActionText(u"stop();");
        RecordingAlerts alerts;
        s.view.CreateNewMotionTween(silent, false);
        EXPECT_EQ(alerts.texts.size(), silent ? 0u : 1u);
        EXPECT_FALSE(s.layer->IsTweenLayer());
        EXPECT_EQ(TweenSteps(s.d), 0);
    }
}

std::string ReadAll(const CString& path)
{
    std::ifstream in(path.ToUtf8(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const CString& path, const std::string& text)
{
    std::ofstream(path.ToUtf8(), std::ios::binary | std::ios::trunc) << text;
}

TEST(SketchViewMotion, CopyMotionWritesTheMotionClipboardFile)
{
    StageDocument d;
    CPicLayer* layer = d.AddLayer({5});
    layer->SetToTweenLayer();
    CPicFrame* span = layer->FindFrame(0);
    span->SetKeyMode(CPicFrame::kMotionSpan);
    const std::string motion = "<AnimationCore TimeScale=\"24\" Version=\"1\" duration=\"5\"/>";
    span->SetMotionObjectXML(CString::FromUtf8(motion));
    TimelineView view;
    view.SetPage(&d.scene);
    const CString file = CSketchView::GetMotionClipboardFilename();
    EXPECT_TRUE(file.ToUtf8().ends_with("/Javascript/MotionClipboard.xml"));
    EXPECT_FALSE(CSketchView::MotionClipboardFileExists());
    EXPECT_FALSE(view.PasteMotion());

    // Nothing selected, or not motion tween spans only: nothing written.
    EXPECT_FALSE(view.CopyMotion());
    EXPECT_FALSE(CSketchView::MotionClipboardFileExists());

    view.selection.AddItem(CFrameSelection(layer, 1, 2));
    ASSERT_TRUE(view.CopyMotion());
    EXPECT_EQ(ReadAll(file), motion);
    EXPECT_TRUE(CSketchView::MotionClipboardContainsNewTween());

    // A file that is not motion XML: no motion to paste.
    WriteAll(file, "kind=a;");
    EXPECT_TRUE(CSketchView::MotionClipboardFileExists());
    EXPECT_FALSE(CSketchView::MotionClipboardContainsNewTween());
    EXPECT_FALSE(view.PasteMotion());
    EXPECT_FALSE(view.PasteMotionSpecial());
    EXPECT_EQ(TweenSteps(d), 0);

    // A span without a motion of its own copies nothing and keeps the file.
    span->SetMotionObjectXML(CString());
    EXPECT_FALSE(view.CopyMotion());
    EXPECT_EQ(ReadAll(file), "kind=a;");
}

// With a live stage, objects holding 3D are redrawn and the selection proxy
// is made again; without one, or without 3D, nothing happens.
TEST(SketchViewMotion, Invalidating3DChildrenClearsTheProxyOnlyWhenSomethingHolds3D)
{
    StageDocument d;
    CPicLayer* layer = d.AddLayer({3});
    CPicFrame* key = layer->FindFrame(0);
    CPicSymbol* flat = Clip(key, false);
    TestSketchView view;
    view.SetPage(&d.scene);
    auto proxied = [&] {
        flat->Select(true, false);
        view.RebuildSelProxy();
        return view.SelProxyCount();
    };
    std::vector<CPicObj*> none2D, none3D;
    ASSERT_EQ(proxied(), 1);
    view.Invalidate3DChildren(none2D, none3D, false, false);
    EXPECT_EQ(view.SelProxyCount(), 1);   // no live stage
    CStagePlayer player;
    view.SetStagePlayer(&player);
    view.Invalidate3DChildren(none2D, none3D, false, false);
    EXPECT_EQ(view.SelProxyCount(), 1);   // nothing holds 3D
    CPicSymbol* turned = Clip(key, true);
    view.Invalidate3DChildren(none2D, none3D, true, false);
    EXPECT_EQ(view.SelProxyCount(), 1);   // the turned clip is not selected
    view.Invalidate3DChildren(none2D, none3D, false, false);
    EXPECT_EQ(view.SelProxyCount(), 0);
    // Listed objects: a 2D one only counts when it holds 3D.
    ASSERT_EQ(proxied(), 1);
    std::vector<CPicObj*> flatOnly{flat}, turnedOnly{turned};
    view.Invalidate3DChildren(flatOnly, none3D, false, false);
    EXPECT_EQ(view.SelProxyCount(), 1);
    view.Invalidate3DChildren(none2D, turnedOnly, false, false);
    EXPECT_EQ(view.SelProxyCount(), 0);
    view.SetStagePlayer(nullptr);
}

} // namespace
