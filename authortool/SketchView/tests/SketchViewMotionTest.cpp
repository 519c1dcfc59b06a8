// The stage view and the timeline's frame selection: 3D movie clips of the
// selection, Create Motion Tween with the layers it gives the tweened
// object, and the motion clipboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "SketchView/SelectionManager.h"
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicSymbol.h"
#include "FrameMotion/FrameMotion.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparText.h"
#include "AppFramework/SketchDocPlayers.h"
#include "AppFramework/SketchDocVersions.h"
#include "SketchView/StageClipboard.h"
#include "Geometry/GraphicEffectList.h"
#include "XKSBinding/XKSClipboardUtilities.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "SketchView/standin/StageAlerts.h"
#include "DrawingTools/ToolManager.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "Utility/tests/PlayerWarningRecorder.h"
#include "Utility/tests/ScriptCommandRunners.h"
#include "SWFExport/FrameScriptMap.h"
#include "SWFExport/MotionExporter.h"
#include "SWFExport/ScriptExporter.h"
#include "nubraui/clipboard/Clipboard.h"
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

template <class Document>
int TweenSteps(Document& d)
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
    RecordingStagePlayer player;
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
    RecordingStagePlayer player;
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

// A scene whose keyframe holds one instance of a symbol, selected, with the
// timeline selecting the keyframe's first frame.
struct PresetScene {
    symboltest::SymbolDocument d;
    CDocumentPage* symbol = d.AddSymbol(1, {1});
    CPicSymbol* instance = d.Place(symbol);
    CPicLayer* layer = d.key->GetParent()->GetCPicLayerPtr();
    TimelineView view;
    PresetScene()
    {
        d.key->SetDuration(10);
        instance->Select(true, false);
        layer->SetCurrent();
        view.SetPage(&d.scene);
        view.selection.AddItem(CFrameSelection(layer, 0, 1));
    }
    // Makes the keyframe a motion tween whose target stands 100 pixels
    // further right at the span's last frame; answers the span.
    CPicFrame* TweenMovingRight()
    {
        view.CreateNewMotionTween(true, false);
        CPicFrame* span = d.key;
        if (!span->IsMotionObject(true) || !span->GetMotionTargetObject())
            return span;
        view.SetActiveFrame(9);
        view.DeselectAll();
        span->GetMotionTargetObject()->Select(true, false);
        MATRIX right;
        MatrixIdentity(&right);
        right.tx = 2000;
        view.TransformSelection(&right, false, false, false, true, true);
        return span;
    }
};

// A file in the test's scratch folder.
CString ScratchFile(const char* name)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    return CString::FromUtf8(std::string(root ? root : "/tmp") + "/" + name);
}

// The motion of a tween made on a fresh scene, as a preset file; with
// `threeD` the motion gains 3D properties.
CString WritePreset(bool threeD)
{
    PresetScene made;
    made.view.CreateNewMotionTween(true, false);
    CString xml = made.d.key->GetMotionObjectXML();
    if (threeD) {
        KestoMotion::CKestoAnimationCore motion;
        EXPECT_TRUE(motion.SetXmlDescription(xml.GetString(), true));
        EXPECT_TRUE(motion.Add3DProperties());
        AnimationCore::Utilities::UTF16String text;
        EXPECT_TRUE(motion.GetXmlDescription(text));
        xml = CString(text.c_str());
    }
    EXPECT_FALSE(xml.IsEmpty());
    const CString file = ScratchFile(threeD ? "preset3d.xml" : "preset.xml");
    WriteAll(file, xml.ToUtf8());
    return file;
}

TEST(SketchViewMotion, ApplyMotionTweenFromXMLMakesAPresetsTweenAsOneStep)
{
    const CString flat = WritePreset(false);
    const CString turned = WritePreset(true);
    struct Case {
        const char* name;
        CString path;
        int player, script;   // the publish settings
        bool result, tweened;
        int warnings, steps;
    } cases[] = {
        {"a preset", flat, 10, 3, true, true, 0, 1},
        // A 3D preset needs player 10 and script version 3.
        {"a 3D preset for script version 2", turned, 10, 2, false, false, 1, 0},
        {"a 3D preset for player 9", turned, 9, 3, false, false, 1, 0},
        // A missing file is the page's failure: nothing is tweened.
        {"a missing file", ScratchFile("none.xml"), 10, 3, false, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PresetScene s;
        if (s.d.doc.GetTotalProfiles() == 0)
            s.d.doc.AddProfile(u"Default");
        s.d.doc.WritePublishProfileInt(u"Vector", u"Version", c.player);
        s.d.doc.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", c.script);
        playerwarningtest::PlayerWarningRecorder warnings;
        RecordingAlerts alerts;
        std::vector<std::string> usage;
        CToolManager::SetUsageLogger([&](const char* category, const CString& text) {
            usage.push_back(std::string(category) + ": " + text.ToUtf8());
        });
        EXPECT_EQ(s.view.ApplyMotionTweenFromXML(c.path.GetString(), true, false), c.result);
        CToolManager::SetUsageLogger(nullptr);
        // The usage event once the preset may be applied.
        EXPECT_EQ(usage, c.warnings ? std::vector<std::string>{}
                                    : std::vector<std::string>{"Sketch Command: ApplyMotionTweenFromXML"});
        EXPECT_EQ(s.d.key->IsMotionObject(true), c.tweened);
        EXPECT_EQ(warnings.posted.size(), size_t(c.warnings));
        EXPECT_EQ(TweenSteps(s.d), c.steps);
        if (c.steps) {
            EXPECT_EQ(s.d.doc.GetCurrentUndo()->m_descriptor.GetEditType(), 356);
        }
    }
    // Without a page nothing happens.
    TimelineView nowhere;
    EXPECT_FALSE(nowhere.ApplyMotionTweenFromXML(flat.GetString(), true, false));
}

// A paste onto a motion tween span: a stroke with two ends becomes the
// span's path in one Paste step; a closed shape is refused with its
// caution and changes nothing; of three pasted instances the first replaces
// the target after the question, the span keeps one target.
TEST(SketchViewMotion, APasteOntoATweenSpanGivesItItsPathOrItsTarget)
{
    struct Case {
        const char* name;
        bool stroke;    // a two-ended stroke, else a closed box
        int instances;  // pasted instances instead of a shape
        const char* caution;
    } cases[] = {
        {"a stroke", true, 0, nullptr},
        {"a closed shape", false, 0, "cannot be interpreted as a path"},
        {"three instances", false, 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PresetScene s;
        s.view.CreateNewMotionTween(true, false);
        CPicFrame* span = s.d.key;
        ASSERT_TRUE(span->IsMotionObject(true));
        ASSERT_TRUE(span->HasMotionTargetObject());
        ASSERT_EQ(span->GetDuration(), 10);
        CPicObj* oldTarget = span->GetMotionTargetObject();
        // What is copied lies on a layer of its own.
        auto* other = new CPicLayer;
        s.d.content->AddChild(other, CPicObj::kLast);
        CPicFrame* source = other->Create();
        source->SetDuration(10);
        if (c.instances) {
            // A symbol of real drawing (the copy draws it for the clipboard).
            CString name;
            CDocumentPage* box = s.view.CreateNewSymbolNoDialog(2, name, 4, kNoParentID);
            ASSERT_NE(box, nullptr);
            AddDrawingBox(box->DefaultLayer(), SRECT{0, 400, 0, 400});
            for (int i = 0; i < c.instances; ++i) {
                auto* instance = new CPicSymbol(false);
                source->AddChild(instance, CPicObj::kLast);
                instance->Attach(box);
                instance->SetBehavior(2);
            }
        } else {
            auto* drawing = new CPicShape(false);
            source->AddChild(drawing, CPicObj::kLast);
            if (c.stroke)
                picshapetest::AddStrokeEdge(&drawing->shape, SPOINT{0, 0}, SPOINT{2000 << shapeUnitShift, 1000 << shapeUnitShift});
            else
                picshapetest::AddFilledRect(drawing, SRECT{0, 2000, 0, 1000}, 0xffff0000u);
            drawing->SetObjectBits(CPicShape::kDrawingObject);
        }
        s.view.DeselectAll();
        for (CPicObj* child = source->GetFirstChild(); child; child = child->GetNext())
            child->Select(true, true);
        other->SetCurrent();
        s.view.HandleEditCopy();
        s.layer->SetCurrent();
        s.view.DeselectAll();
        const int steps = TweenSteps(s.d);
        stagealerts::RecordingAlerts alerts;
        alerts.warningAnswer = 1;
        s.view.HandleEditPaste(true, false);
        if (c.caution) {
            ASSERT_EQ(alerts.calls.size(), 1u);
            EXPECT_NE(alerts.calls[0].find(c.caution), std::string::npos) << alerts.calls[0];
            EXPECT_EQ(span->GetMotionTargetObject(), oldTarget);
            continue;
        }
        EXPECT_EQ(TweenSteps(s.d), steps + 1) << "one step";
        EXPECT_EQ(s.d.doc.GetCurrentUndo()->m_descriptor.GetEditType(), 24);
        if (c.stroke) {
            EXPECT_TRUE(alerts.calls.empty());
            CMotionPathShape* path = span->GetMotionPathShape();
            ASSERT_NE(path, nullptr);
            EXPECT_GT(path->shape.nEdges, 0);
            EXPECT_EQ(span->GetMotionTargetObject(), oldTarget) << "the target stays";
            // The tween now travels the stroke: 100 by 50 pixels from its
            // first frame to its last.
            const SPOINT first = span->GetFramePositionMarker(0), last = span->GetFramePositionMarker(9);
            EXPECT_NEAR(last.x - first.x, 2000, 20) << first.x << " " << last.x;
            EXPECT_NEAR(last.y - first.y, 1000, 20) << first.y << " " << last.y;
            continue;
        }
        ASSERT_EQ(alerts.calls.size(), 1u);
        EXPECT_EQ(alerts.calls[0],
                  "warning Replace current tween target: Do you wish to replace the existing tween target object?");
        int inSpan = 0;
        for (CPicObj* child = span->GetFirstChild(); child; child = child->GetNext())
            ++inSpan;
        EXPECT_EQ(inSpan, 1);
        ASSERT_NE(span->GetMotionTargetObject(), nullptr);
        EXPECT_NE(span->GetMotionTargetObject(), oldTarget);
        EXPECT_NE(span->GetMotionTargetObject()->GetCPicSymbolPtr(), nullptr);
        // Undo gives the old target back.
        s.d.scene.Undo();
        EXPECT_EQ(span->GetMotionTargetObject(), oldTarget);
    }
}

// A rich text container tweened over ten frames (alpha 0 and a blur of 30
// at the last frame, in 3D also turned about y) and copied with the
// playhead on a frame of the span: the clipboard holds the tween's 3D
// matrix, filters and colour effect at that frame, which the first frame
// shares with the container itself. The package and its XML read with
// independent tools, our reader gives the same, and Paste in Place puts
// such a container on another layer.
TEST(SketchViewMotion, ACopiedTweenedRichTextCarriesTheTweensLookAtThePlayhead)
{
    struct Case {
        const char* name;
        int playhead;
        bool threeD;
    } cases[] = {{"first frame", 0, false}, {"middle", 5, false}, {"middle in 3D", 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        symboltest::SymbolDocument d;
        // 3D tweens are worked out once the stage has drawn.
        RecordingStagePlayer player;
        struct Unplug {
            CSketchDoc& doc;
            ~Unplug() { PlayersOf(doc).SetStagePlayer(nullptr); }
        } unplug{d.doc};
        if (c.threeD) {
            VersionsOf(d.doc).SetASVersionCache(3);
            PlayersOf(d.doc).SetStagePlayer(&player);
        }
        d.key->SetDuration(10);
        CPicLayer* tweenLayer = d.key->GetParent()->GetCPicLayerPtr();
        const SRECT box{0, 2000, 0, 600};
        auto* text = new CPicVeldsparText(&box, CString(u"<flow><p>Tweened</p></flow>"), false);
        d.key->AddChild(text, CPicObj::kLast);
        MATRIX placed{fixed1, 0, 0, fixed1, 1000, 400};
        text->SetMatrix(&placed);
        {
            OwnedGraphicEffectList blur(new CObList(10));
            blur->AddTail(NewGraphicEffect(kBlurEffectID));
            text->ChangeGraphicEffectsList(blur.get(), 0, 0, -1, -1);
        }
        int last = 0;
        CFrameSelection made;
        ASSERT_TRUE(d.key->CreateNewMotionObject(nullptr, last, made));
        if (c.threeD) {
            d.key->ConvertMotionObject2Dto3D(false);
            d.key->GetAnimationCore()->Set3DRotation(d.key->MotionTimeOfFrame(9), 0, 90, 0);
            d.key->RecalculateMotionObjectFrames(true);
            ASSERT_TRUE(text->BelongsTo3DMotionObject());
        }
        d.content->SetCurrentFrame(9);
        d.Begin();
        text->SetColorEffectAlpha(0, 0);
        OwnedGraphicEffectList strong(new CObList(10));
        auto* wide = static_cast<CBlurEffect*>(NewGraphicEffect(kBlurEffectID));
        wide->SetBlurY(30);
        strong->AddTail(wide);
        text->ChangeGraphicEffectsList(strong.get(), 1, 1, -1, -1);
        d.End();

        // What the span shows at the playhead.
        d.content->SetCurrentFrame(c.playhead);
        d.key->CalcMotionObjectBetween(0, -1);
        const CBetweenInfo* record = c.playhead > 0 ? d.key->GetBetweenInfo(c.playhead, 0) : nullptr;
        const int expectedAlpha = record ? record->m_colorTransform.aa : text->GetColorEffect().aa;
        const CObList* expectedFilters = record ? record->GetFilters() : text->GetFilters();
        ASSERT_NE(GetGraphicEffectAt(expectedFilters, 0), nullptr);
        const float expectedBlurY = static_cast<const CBlurEffect*>(GetGraphicEffectAt(expectedFilters, 0))->GetBlurY();
        if (record) {
            EXPECT_NEAR(expectedAlpha, 128, 16) << "half way to transparent";
            EXPECT_GT(expectedBlurY, 6.0f);
        }
        MATRIX expected2D;
        text->GetMatrix(&expected2D);
        SPOINT3D expectedCentre = text->GetStoredCenter3D();
        if (c.threeD) {
            ASSERT_TRUE(text->Get3DCenterPointForMotionTarget(expectedCentre, 0, true));
        }
        Matrix3D expected3D;
        text->GetMatrix3D(&expected3D);
        if (c.threeD) {
            ASSERT_NE(record, nullptr);
            expected3D = record->m_matrix3D;
            EXPECT_FALSE(expected3D.isIdentity());
        }

        // Copy with the container selected on its span.
        TimelineView view;
        view.SetPage(&d.scene);
        tweenLayer->SetCurrent();
        view.SetActiveFrame(c.playhead);
        view.DeselectAll();
        text->Select(true, false);
        nubraui::clipboard::PutText(u"");
        view.HandleEditCopy();
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(nubraui::clipboard::GetData(stageclipboard::kKestoNativeDrawingDataType, bytes));
        ASSERT_FALSE(bytes.empty());

        // Independent readers: the package, then its document's XML.
        const std::string package = ScratchFile("tweened-rich-text.zip").ToUtf8();
        const std::string xmlPath = ScratchFile("tweened-rich-text.xml").ToUtf8();
        WriteAll(CString::FromUtf8(package), std::string(bytes.begin(), bytes.end()));
        EXPECT_EQ(std::system(("unzip -tq '" + package + "' >/dev/null").c_str()), 0);
        ASSERT_EQ(std::system(("unzip -p '" + package + "' DOMDocument.xml > '" + xmlPath + "'").c_str()), 0);
        EXPECT_EQ(std::system(("xmllint --noout '" + xmlPath + "'").c_str()), 0);
        const std::string xml = ReadAll(CString::FromUtf8(xmlPath));
        const size_t alphaAt = xml.find("alphaMultiplier=\"");
        ASSERT_NE(alphaAt, std::string::npos) << xml;
        const double written = std::atof(xml.c_str() + alphaAt + std::strlen("alphaMultiplier=\""));
        EXPECT_NEAR(written, expectedAlpha / 256.0, 0.01);
        EXPECT_EQ(xml.find("matrix3D") != std::string::npos, c.threeD) << xml;

        // Our reader gives a container with that look.
        auto checkLook = [&](CPicObj* object) {
            ASSERT_NE(object, nullptr);
            ASSERT_TRUE(object->IsPicVeldsparText());
            auto* back = static_cast<CPicVeldsparText*>(object);
            // Full alpha reads back as no colour effect.
            if (expectedAlpha < 255) {
                EXPECT_EQ(back->GetColorEffect().m_kind, ColorTransformExtended::kAlpha);
            }
            EXPECT_NEAR(back->GetColorEffect().aa, expectedAlpha, 1);
            const CObList* filters = back->GetFilters();
            ASSERT_NE(filters, nullptr);
            ASSERT_EQ(filters->GetCount(), 1);
            auto* blur = dynamic_cast<const CBlurEffect*>(GetGraphicEffectAt(filters, 0));
            ASSERT_NE(blur, nullptr);
            EXPECT_NEAR(blur->GetBlurY(), expectedBlurY, 0.01f);
            Matrix3D got;
            back->GetMatrix3D(&got);
            EXPECT_TRUE(got.nearEqual(expected3D));
            MATRIX m;
            back->GetMatrix(&m);
            EXPECT_EQ(m.tx, expected2D.tx);
            EXPECT_EQ(m.ty, expected2D.ty);
            EXPECT_EQ(back->HasCenter3D(), c.threeD);
            if (c.threeD) {
                EXPECT_NEAR(back->GetStoredCenter3D().x, expectedCentre.x, 1);
                EXPECT_NEAR(back->GetStoredCenter3D().y, expectedCentre.y, 1);
                EXPECT_NEAR(back->GetStoredCenter3D().z, expectedCentre.z, 1);
            }
            EXPECT_EQ(back->GetBox().xmax - back->GetBox().xmin, 2000);
            EXPECT_EQ(back->GetBox().ymax - back->GetBox().ymin, 600);
            EXPECT_EQ(back->GetData(), CString(u"<flow><p>Tweened</p></flow>"));
        };
        {
            symboltest::SymbolDocument other;
            TVectorOfPicObj objects;
            ASSERT_TRUE(XKSClipboardUtilities::ReadObjectsFromClipboard(&other.doc, nullptr, kNoParentID, bytes,
                                                                       objects, false));
            ASSERT_EQ(objects.size(), 1u);
            checkLook(objects[0]);
            for (CPicObj* object : objects)
                object->Clear();
        }

        // Paste in Place on a plain layer.
        auto* plain = new CPicLayer;
        d.content->AddChild(plain, CPicObj::kLast);
        plain->Create()->SetDuration(10);
        plain->SetCurrent();
        view.DeselectAll();
        view.HandleEditPasteInPlace();
        CPicFrame* landed = plain->FindFrame(c.playhead);
        ASSERT_NE(landed, nullptr);
        ASSERT_NE(landed->GetFirstChild(), nullptr);
        EXPECT_EQ(landed->GetFirstChild()->GetNext(), nullptr);
        checkLook(landed->GetFirstChild());
        nubraui::clipboard::PutText(u"");
    }
}

// A classic text tweened with a blur that grows to 30 by the last frame
// and copied in the middle of the span pastes with the tween's blur there.
TEST(SketchViewMotion, ACopiedTweenedClassicTextCarriesTheTweensFiltersAtThePlayhead)
{
    symboltest::SymbolDocument d;
    d.key->SetDuration(10);
    CPicLayer* tweenLayer = d.key->GetParent()->GetCPicLayerPtr();
    auto* text = new CPicText;
    d.key->AddChild(text, CPicObj::kLast);
    text->SetText(CString(u"Hello"));
    {
        OwnedGraphicEffectList blur(new CObList(10));
        blur->AddTail(NewGraphicEffect(kBlurEffectID));
        text->ChangeGraphicEffectsList(blur.get(), 0, 0, -1, -1);
    }
    int last = 0;
    CFrameSelection made;
    ASSERT_TRUE(d.key->CreateNewMotionObject(nullptr, last, made));
    d.content->SetCurrentFrame(9);
    d.Begin();
    OwnedGraphicEffectList strong(new CObList(10));
    auto* wide = static_cast<CBlurEffect*>(NewGraphicEffect(kBlurEffectID));
    wide->SetBlurY(30);
    strong->AddTail(wide);
    text->ChangeGraphicEffectsList(strong.get(), 1, 1, -1, -1);
    d.End();
    d.content->SetCurrentFrame(5);
    d.key->CalcMotionObjectBetween(0, -1);
    const CBetweenInfo* record = d.key->GetBetweenInfo(5, 0);
    ASSERT_NE(record, nullptr);
    auto* between = dynamic_cast<const CBlurEffect*>(GetGraphicEffectAt(record->GetFilters(), 0));
    ASSERT_NE(between, nullptr);
    auto* own = dynamic_cast<const CBlurEffect*>(GetGraphicEffectAt(text->GetFilters(), 0));
    ASSERT_NE(own, nullptr);
    ASSERT_GT(between->GetBlurY(), own->GetBlurY() + 1.0f);

    TimelineView view;
    view.SetPage(&d.scene);
    tweenLayer->SetCurrent();
    view.SetActiveFrame(5);
    view.DeselectAll();
    text->Select(true, false);
    view.HandleEditCopy();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(nubraui::clipboard::GetData(stageclipboard::kKestoNativeDrawingDataType, bytes));
    symboltest::SymbolDocument other;
    TVectorOfPicObj objects;
    ASSERT_TRUE(
        XKSClipboardUtilities::ReadObjectsFromClipboard(&other.doc, nullptr, kNoParentID, bytes, objects, false));
    ASSERT_EQ(objects.size(), 1u);
    auto* back = dynamic_cast<CPicText*>(objects[0]);
    ASSERT_NE(back, nullptr);
    auto* pasted = dynamic_cast<const CBlurEffect*>(GetGraphicEffectAt(back->GetFilters(), 0));
    ASSERT_NE(pasted, nullptr);
    EXPECT_NEAR(pasted->GetBlurY(), between->GetBlurY(), 0.01f);
    for (CPicObj* object : objects)
        object->Clear();
    nubraui::clipboard::PutText(u"");
}

// Converting a tween's target to a symbol at a frame inside the span
// converts it at the span's first frame: the span's positions at its
// first, middle and last frames stay, the new instance is its target, and
// the view comes back to its frame; undoing the conversion's steps gives
// the old target back.
TEST(SketchViewMotion, ConvertingATweensTargetKeepsTheSpansPositions)
{
    PresetScene s;
    // At the last frame the target stands 100 pixels further right.
    CPicFrame* span = s.TweenMovingRight();
    ASSERT_TRUE(span->IsMotionObject(true));
    CPicObj* target = span->GetMotionTargetObject();
    ASSERT_NE(target, nullptr);
    const unsigned frames[] = {0, 4, 9};
    std::vector<SPOINT> before;
    for (unsigned f : frames)
        before.push_back(span->GetFramePositionMarker(f));
    ASSERT_GT(before[2].x - before[0].x, 1900) << "the target moves";
    // Where the target stands at the span's first frame (a tween's target
    // is measured where the playhead shows it).
    s.view.SetActiveFrame(span->FrameNum());
    CPicBounds start;
    target->GetBounds(&start, false, true);
    const int steps = TweenSteps(s.d);

    s.view.SetActiveFrame(4);
    s.view.DeselectAll();
    target->Select(true, false);
    CString name(u"Ball Clip");
    CDocumentPage* made = s.view.DoConvertToSymbol(2, name, 4, kNoParentID, false, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(s.view.ActiveFrame(), 4) << "back at its frame";
    CPicObj* converted = span->GetMotionTargetObject();
    ASSERT_NE(converted, nullptr);
    ASSERT_NE(converted->GetCPicSymbolPtr(), nullptr);
    EXPECT_EQ(converted->GetCPicSymbolPtr()->GetLibraryPage(), made);
    // The new instance stands where the target stood, and travels as it
    // did (its transformation point is the centre of its box now, so the
    // markers are shifted by the same amount at every frame).
    s.view.SetActiveFrame(span->FrameNum());
    CPicBounds placed;
    converted->GetBounds(&placed, false, true);
    s.view.SetActiveFrame(4);
    EXPECT_NEAR(placed.m_rect.xmin, start.m_rect.xmin, 1);
    EXPECT_NEAR(placed.m_rect.ymin, start.m_rect.ymin, 1);
    EXPECT_NEAR(placed.m_rect.xmax, start.m_rect.xmax, 1);
    const SPOINT first = span->GetFramePositionMarker(frames[0]);
    for (size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE(frames[i]);
        const SPOINT now = span->GetFramePositionMarker(frames[i]);
        EXPECT_NEAR(now.x - first.x, before[i].x - before[0].x, 2);
        EXPECT_NEAR(now.y - first.y, before[i].y - before[0].y, 2);
    }
    while (TweenSteps(s.d) > steps)
        s.d.scene.Undo();
    EXPECT_EQ(span->GetMotionTargetObject(), target);
    for (size_t i = 0; i < std::size(frames); ++i) {
        const SPOINT now = span->GetFramePositionMarker(frames[i]);
        EXPECT_NEAR(now.x, before[i].x, 2);
        EXPECT_NEAR(now.y, before[i].y, 2);
    }
}

// The motion paths shown at the active frame are redrawn: the path of a
// visible tween layer's span is invalidated, a hidden layer's is not.
TEST(SketchViewMotion, InvalidatingTheMotionPathsRedrawsTheShownPaths)
{
    PresetScene s;
    CPicFrame* span = s.TweenMovingRight();
    ASSERT_TRUE(span->IsMotionObject(true));
    span->CalcMotionObjectBetween(0, -1);
    ASSERT_NE(span->GetMotionPathShape(), nullptr);
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden" : "shown");
        s.layer->SetHidden(hidden, false);
        s.view.ValidateBufferRect();
        ASSERT_TRUE(InvalidEmpty(s.view));
        s.view.InvalidateMotionObjectPath(nullptr);
        EXPECT_EQ(InvalidEmpty(s.view), hidden);
    }
    s.layer->SetHidden(false, false);
}

// Leaving a tweened instance edited in place gives it its own matrix back
// and works its span's frames out again.
TEST(SketchViewMotion, LeavingATweenedInstanceInPlaceRecalculatesItsSpan)
{
    struct CountingMotion : kestopro::FrameMotion {
        void RecalculateMotionObjectFrames(CPicFrame* span) override
        {
            ++recalculated;
            kestopro::FrameMotion::RecalculateMotionObjectFrames(span);
        }
        int recalculated = 0;
    } motion;
    PresetScene s;
    CPicFrame* span = s.TweenMovingRight();
    ASSERT_TRUE(span->IsMotionObject(true));
    auto* instance = span->GetMotionTargetObject()->GetCPicSymbolPtr();
    ASSERT_NE(instance, nullptr);
    s.view.SetActiveFrame(4);
    MATRIX own;
    instance->GetMatrix(&own);
    kestopro::FrameMotion* before = kestopro::SetFrameMotion(&motion);
    s.view.EditSymbolInPlace(instance);
    ASSERT_EQ(s.view.GetInPlaceStack().size(), 1u);
    MATRIX between;
    instance->GetMatrix(&between);
    EXPECT_NE(between.tx, own.tx) << "shown where the tween puts it at frame 4";
    motion.recalculated = 0;
    EXPECT_TRUE(s.view.ExitSymbolInPlace());
    kestopro::SetFrameMotion(before);
    EXPECT_GE(motion.recalculated, 1);
    MATRIX after;
    instance->GetMatrix(&after);
    EXPECT_EQ(after.tx, own.tx);
    EXPECT_EQ(after.ty, own.ty);
}

// A selected motion path is what the panels transform: the selection's
// transform object, counted once, with its bounds over all frames.
TEST(SketchViewMotion, ASelectedMotionPathIsTheSelectionsTransformObject)
{
    PresetScene s;
    CPicFrame* span = s.TweenMovingRight();
    ASSERT_TRUE(span->IsMotionObject(true));
    span->CalcMotionObjectBetween(0, -1);
    CMotionPathShape* path = span->GetMotionPathShape();
    ASSERT_NE(path, nullptr);
    s.view.DeselectAll();
    path->Select(true, false);
    tarvel::ManagedSelection record;
    record.view = &s.view;
    record.UpdateStageSelection(false);
    EXPECT_EQ(record.transformObject, path);
    EXPECT_EQ(record.transformCount, 1);
    SRECT all;
    path->GetFrame(&all, 16000);
    EXPECT_TRUE(RectEqual(&record.bounds, &all));
    path->Select(false, false);
}

// Loose artwork is asked to become a movie clip before Create Motion Tween,
// a preset or Paste Motion tweens it; answered no, it stays loose artwork of
// its keyframe and no step is left (the check had lifted it into a drawing
// object). Answered yes, it becomes the tween's clip.
TEST(SketchViewMotion, RefusingToConvertLooseArtLeavesTheDocumentAsItWas)
{
    const CString preset = WritePreset(false);
    {
        PresetScene from;
        from.view.CreateNewMotionTween(true, false);
        from.view.selection.ResetList();
        from.view.selection.AddItem(CFrameSelection(from.layer, 0, from.d.key->GetDuration()));
        ASSERT_TRUE(from.view.CopyMotion());
    }
    struct Command {
        const char* name;
        std::function<void(TimelineView&)> run;
    } commands[] = {
        {"Create Motion Tween", [](TimelineView& view) { view.CreateNewMotionTween(false, true); }},
        {"a preset", [&](TimelineView& view) { view.ApplyMotionTweenFromXML(preset.GetString(), false, false); }},
        {"Paste Motion", [](TimelineView& view) { view.PasteMotion(); }},
    };
    for (const Command& command : commands) {
        for (bool yes : {false, true}) {
            SCOPED_TRACE(std::string(command.name) + (yes ? ", yes" : ", no"));
            stagealerts::RecordingAlerts questions;
            questions.warningAnswer = yes ? 1 : 2;
            StageDocument d;
            CPicLayer* layer = d.AddLayer({4}, u"L");
            CPicFrame* key = layer->FindFrame(0);
            AddFilledRect(key, SRECT{0, 1000, 0, 500}, kRed);
            const int32_t edges = key->shape.nEdges;
            ASSERT_GT(edges, 0);
            layer->SetCurrent();
            TimelineView view;
            view.SetPage(&d.scene);
            view.selection.AddItem(CFrameSelection(layer, 0, 1));
            view.HandleEditSelectAll();
            const int selectSteps = TweenSteps(d);
            command.run(view);
            ASSERT_EQ(questions.calls.size(), 1u);
            if (yes) {
                EXPECT_TRUE(d.content->GetCurrentLayer()->FindFrame(0)->IsMotionObject());
                EXPECT_GT(TweenSteps(d), selectSteps);
            } else {
                EXPECT_EQ(key->GetFirstChild(), nullptr) << "no drawing object is left";
                EXPECT_EQ(key->shape.nEdges, edges);
                EXPECT_FALSE(key->IsMotionObject());
                EXPECT_FALSE(layer->IsTweenLayer());
                EXPECT_EQ(TweenSteps(d), selectSteps);
            }
        }
    }
}

TEST(SketchViewMotion, PasteMotionPutsTheCopiedMotionOnAnotherObject)
{
    PresetScene from;
    from.view.CreateNewMotionTween(true, false);
    ASSERT_TRUE(from.d.key->IsMotionObject(true));
    from.view.selection.ResetList();
    from.view.selection.AddItem(CFrameSelection(from.layer, 0, from.d.key->GetDuration()));
    ASSERT_TRUE(from.view.CopyMotion());
    ASSERT_TRUE(CSketchView::MotionClipboardContainsNewTween());

    PresetScene to;
    EXPECT_TRUE(to.view.PasteMotion());
    EXPECT_TRUE(to.d.key->IsMotionObject(true));
    EXPECT_TRUE(to.layer->IsTweenLayer());
    EXPECT_EQ(to.d.key->GetDuration(), from.d.key->GetDuration());
    EXPECT_EQ(TweenSteps(to.d), 1);
    EXPECT_EQ(to.d.doc.GetCurrentUndo()->m_descriptor.GetEditType(), 118);
}

// A shape takes a pasted motion once it has become a movie clip, after the
// question; answered no, nothing changes.
TEST(SketchViewMotion, PastingMotionOntoAShapeAsksToConvertIt)
{
    PresetScene from;
    from.view.CreateNewMotionTween(true, false);
    from.view.selection.ResetList();
    from.view.selection.AddItem(CFrameSelection(from.layer, 0, from.d.key->GetDuration()));
    ASSERT_TRUE(from.view.CopyMotion());
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        TweenScene to(0, 1, 0);
        stagealerts::RecordingAlerts questions;
        questions.warningAnswer = yes ? 1 : 2;
        EXPECT_EQ(to.view.PasteMotion(), yes);
        ASSERT_EQ(questions.calls.size(), 1u);
        EXPECT_EQ(TweenRows(to.d.content, to.objects), yes ? "T-" : "L0");
        EXPECT_EQ(to.layer->FindFrame(0)->IsMotionObject(true), yes);
    }
}

// The classic-tween forms of the motion commands run the configuration's
// scripts, each in a step of its own kind, and answer whether the script
// gave a result.
TEST(SketchViewMotion, ClassicTweenMotionCommandsRunTheConfigurationScripts)
{
    struct Command {
        const char* script;
        bool (CSketchView::*run)();
        int type;
        bool asCommand;
    } commands[] = {
        {"CopyMotion.jsks", &CSketchView::CopyMotion, 117, false},
        {"PasteMotion.jsks", &CSketchView::PasteMotion, 118, true},
        {"PasteMotionSpecial.jsks", &CSketchView::PasteMotionSpecial, 119, true},
        {"CopyMotionAsAS3.jsks", &CSketchView::CopyAsActionScript, 120, true},
    };
    struct Case {
        const char* name;
        bool host, file;
        const char* result;
        bool answer;
        int runs;
    } cases[] = {
        {"no script host", false, true, "done", false, 0},
        {"no script file", true, false, "done", false, 0},
        {"an empty result", true, true, "", false, 1},
        {"a result", true, true, "done", true, 1},
    };
    const std::filesystem::path folder(CSketchView::GetConfigJavaScriptDir().ToUtf8());
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(folder.string().ends_with("/JavaScript/"));
    std::filesystem::create_directories(folder);
    for (const Command& command : commands) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(command.script) + ", " + c.name);
            TweenScene s(1, 0, 0);
            s.layer->FindFrame(0)->SetKeyMode(CPicFrame::kClassicTween);
            const std::filesystem::path file = folder / command.script;
            std::filesystem::remove(file);
            if (c.file)
                std::ofstream(file) << "// motion\n";
            std::vector<std::string> ran;
            if (c.host)
                scripttest::SetCommandRunner([&](const CString& path, CString* result, bool asCommand) {
                    // The script runs inside the command's step.
                    CUndoTransaction* open = CUndoTransaction::theUndo;
                    const int type = open ? int(open->m_descriptor.GetEditType()) : -1;
                    ran.push_back(path.ToUtf8() + (asCommand ? " command " : " plain ") + std::to_string(type));
                    *result = CString::FromUtf8(c.result);
                    return true;
                });
            EXPECT_EQ((s.view.*command.run)(), c.answer);
            scripttest::SetCommandRunner(nullptr);
            ASSERT_EQ(ran.size(), size_t(c.runs));
            if (c.runs) {
                EXPECT_EQ(ran[0], file.string() + (command.asCommand ? " command " : " plain ") +
                                      std::to_string(command.type));
            }
        }
    }
}

// A link inside the configuration folder cannot send the motion commands
// to a file elsewhere: the clipboard is not read or written through it and
// a script behind it does not run.
TEST(SketchViewMotion, MotionFilesBehindALinkOutOfTheConfigurationAreRefused)
{
    const std::filesystem::path outside = std::filesystem::path(ScratchFile("elsewhere").ToUtf8());
    std::filesystem::create_directories(outside);
    const std::filesystem::path clipboard(CSketchView::GetMotionClipboardFilename().ToUtf8());
    const std::filesystem::path scripts(CSketchView::GetConfigJavaScriptDir().ToUtf8());
    std::filesystem::create_directories(clipboard.parent_path().parent_path());
    std::filesystem::create_symlink(outside, clipboard.parent_path());
    std::filesystem::create_symlink(outside, scripts.parent_path());
    std::ofstream(outside / "MotionClipboard.xml") << "<AnimationCore TimeScale=\"24\" Version=\"1\" duration=\"5\"/>";
    std::ofstream(outside / "PasteMotion.jsks") << "// motion\n";
    EXPECT_FALSE(CSketchView::MotionClipboardFileExists());
    EXPECT_FALSE(CSketchView::MotionClipboardContainsNewTween());

    PresetScene s;
    bool ran = false;
    scripttest::SetCommandRunner([&](const CString&, CString* result, bool) {
        ran = true;
        *result = u"done";
        return true;
    });
    EXPECT_FALSE(s.view.PasteMotion());
    scripttest::SetCommandRunner(nullptr);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(s.d.key->IsMotionObject(true));

    // Copying a motion does not write through the link either.
    s.view.CreateNewMotionTween(true, false);
    s.view.selection.ResetList();
    s.view.selection.AddItem(CFrameSelection(s.layer, 0, s.d.key->GetDuration()));
    std::filesystem::remove(outside / "MotionClipboard.xml");
    EXPECT_FALSE(s.view.CopyMotion());
    EXPECT_FALSE(std::filesystem::exists(outside / "MotionClipboard.xml"));
}

// A motion tween's record for the exporter: a 2D span turns about one
// rotation, "rotationConcat"; made 3D it has "z" and the three rotations
// and no 2D matrix; the target's settings of player 11 are left out for
// player 10; the span's values are the motion's own.
TEST(SketchViewMotion, AMotionTweensRecordForTheMotionExporter)
{
    PresetScene s;
    s.instance->SetBehavior(2);
    CPicFrame* span = s.TweenMovingRight();
    ASSERT_TRUE(span->IsMotionObject(true));
    auto names = [](const MotionData& data) {
        std::string out;
        for (const PropertyData& p : data.properties)
            out += p.name.ToUtf8() + " ";
        return out;
    };
    FrameScriptMap map;
    MotionExporter exporter(&map);
    for (int player : {10, 11, 0}) {
        SCOPED_TRACE(player);
        exporter.playerVersion = player;
        std::unique_ptr<MotionData> data(exporter.GetMotionDataForMotionObject(span, 3));
        ASSERT_TRUE(data);
        EXPECT_EQ(data->kind, MotionData::kTween2D);
        EXPECT_EQ(data->startFrame, 3);
        EXPECT_EQ(data->frameCount, 10);
        const std::string list = names(*data);
        EXPECT_EQ(list.rfind("x y scaleX scaleY skewX skewY rotationConcat blendMode cacheAsBitmap ", 0), 0u) << list;
        EXPECT_EQ(list.find(" z "), std::string::npos);
        EXPECT_EQ(list.find("opaqueBackground") != std::string::npos, player != 10) << list;
        EXPECT_EQ(list.find("visible") != std::string::npos, player != 10) << list;
        CString x;
        span->MotionGetPropertyValues(u"Motion_X", x);
        EXPECT_EQ(data->properties[0].values.ToUtf8(), x.ToUtf8());
        EXPECT_FALSE(data->properties[0].values.IsEmpty());
        EXPECT_EQ(data->properties[0].filterIndex, -1);
    }
    EXPECT_EQ(exporter.GetMotionDataForMotionObject(nullptr, 0), nullptr);

    span->ConvertMotionObject2Dto3D(false);
    ASSERT_TRUE(span->Has3DMotionProperties());
    std::unique_ptr<MotionData> data(exporter.GetMotionDataForMotionObject(span, -1));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->kind, MotionData::kTween3D);
    const std::string list = names(*data);
    EXPECT_EQ(list.rfind("x y scaleX scaleY skewX skewY z rotationX rotationY rotationZ ", 0), 0u) << list;
    EXPECT_EQ(list.find("rotationConcat"), std::string::npos);
    EXPECT_TRUE(MatrixIsIdentity(&data->initialMatrix));
}

// On a motion tween, Copy Motion as ActionScript puts the motion's code on
// the clipboard as text, with its comments, and answers false, leaving the
// scripts alone; the target is given a name first.
TEST(SketchViewMotion, CopyMotionAsActionScriptPutsTheTweensCodeOnTheClipboard)
{
    InstallScriptExporterFactories();
    PresetScene s;
    s.instance->SetBehavior(2);   // a movie clip, which keeps the name it is given
    s.view.CreateNewMotionTween(true, false);
    s.view.selection.ResetList();
    s.view.selection.AddItem(CFrameSelection(s.layer, 0, s.d.key->GetDuration()));
    bool ran = false;
    scripttest::SetCommandRunner([&](const CString&, CString* result, bool) {
        ran = true;
        *result = u"done";
        return true;
    });
    nubraui::clipboard::PutText(u"held");
    EXPECT_FALSE(s.view.CopyAsActionScript());
    scripttest::SetCommandRunner(nullptr);
    EXPECT_FALSE(ran);
    std::u16string text;
    ASSERT_TRUE(nubraui::clipboard::GetText(text));
    CPicObj* target = s.d.key->GetKeyObject();
    ASSERT_NE(target, nullptr);
    const CString name = target->GetCPicSymbolPtr() ? target->GetCPicSymbolPtr()->GetInstanceName() : CString();
    EXPECT_EQ(name.ToUtf8(), "Symbol1_1") << "the target was given a name";
    const std::string script = CString(text.c_str()).ToUtf8();
    EXPECT_EQ(script.rfind("import ks.motion.AnimatorFactory;\nimport ks.motion.MotionBase;\n", 0), 0u) << script;
    EXPECT_NE(script.find("var __motion_Symbol1_1:MotionBase;\nif(__motion_Symbol1_1 == null) {\n"), std::string::npos);
    EXPECT_NE(script.find("    // __motion_Symbol1_1.overrideTargetTransform();\n"), std::string::npos);
    EXPECT_NE(script.find("    __motion_Symbol1_1.duration = " + std::to_string(s.d.key->GetDuration()) + ";"),
              std::string::npos);
    EXPECT_NE(script.find("__motion_Symbol1_1.addPropertyArray(\"x\", ["), std::string::npos);
    EXPECT_NE(script.find("    var __animFactory_Symbol1_1:AnimatorFactory = new AnimatorFactory(__motion_Symbol1_1);\n"),
              std::string::npos);
    EXPECT_NE(script.find("    // __animFactory_Symbol1_1.addTarget(<instance name goes here>, 0);\n}\n"),
              std::string::npos);
}

// A new frame rate reaches the motions of the shown scene and of the loaded
// symbols of its document, which become modified; a view of another
// document leaves its motions alone.
TEST(SketchViewMotion, ANewFrameRateReachesEveryMotionOfTheDocumentOnly)
{
    PresetScene s;
    s.view.CreateNewMotionTween(true, false);
    ASSERT_TRUE(s.d.key->IsMotionObject(true));
    // A symbol whose own timeline tweens an instance.
    CDocumentPage* holder = s.d.AddSymbol(2, {10});
    CPicPage* inner = holder->GetContent();
    CPicLayer* innerLayer = inner->GetFirstChild()->GetCPicLayerPtr();
    CPicFrame* innerKey = innerLayer->FindFrame(0);
    auto* inside = new CPicSymbol(false);
    inside->Attach(s.symbol);
    innerKey->AddChild(inside, CPicObj::kLast);
    int last = 0;
    CFrameSelection grown;
    ASSERT_TRUE(innerKey->CreateNewMotionObject(nullptr, last, grown));
    innerLayer->SetToTweenLayer();
    holder->SetModified(false);

    PresetScene other;
    other.view.CreateNewMotionTween(true, false);
    ASSERT_TRUE(other.d.key->IsMotionObject(true));

    auto scaleOf = [](CPicFrame* key) { return key->GetAnimationCore()->GetTimeScale(); };
    const auto scene = scaleOf(s.d.key), symbol = scaleOf(innerKey), elsewhere = scaleOf(other.d.key);
    s.d.doc.SetFrameRate(30 << 16);
    EXPECT_NE(scaleOf(s.d.key), scene);
    EXPECT_NE(scaleOf(innerKey), symbol);
    EXPECT_TRUE(holder->IsModified());
    EXPECT_EQ(scaleOf(other.d.key), elsewhere);
}

// Seeds of the motion paste target (the motion clipboard file): the motion
// of a fresh tween, flat and turned in 3D. KESTO_SEED_DIR=...
// --gtest_also_run_disabled_tests.
TEST(SketchViewMotion, DISABLED_WriteMotionPasteFuzzSeeds)
{
    const char* dir = std::getenv("KESTO_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    for (bool threeD : {false, true}) {
        const CString preset = WritePreset(threeD);
        std::filesystem::copy_file(preset.ToUtf8(),
                                   std::filesystem::path(dir) / (threeD ? "motion-3d.xml" : "motion.xml"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

} // namespace
