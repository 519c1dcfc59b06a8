// The timeline command attachment: command names looked up in the command
// registry, the view the commands act on, item texts and layer properties.
#include "ObjectStore/PicPage.h"
#include "Timeline/TimelineCommandAttachment.h"
#include "TimelineTestSupport.h"
#include "orrin/Commands.h"

namespace {

using kestopro::TimelineCommandAttachment;

const char* const kTimelineNames[] = {
    "Timeline.RemoveFrames", "Timeline.CutFrames", "Timeline.CopyFrames", "Timeline.PasteFrames",
    "Timeline.ClearFrames", "Timeline.SelectAllFrames", "Timeline.CutLayers", "Timeline.CopyLayers",
    "Timeline.PasteLayers", "Timeline.DuplicateLayers", "Timeline.CopyMotion", "Timeline.PasteMotion",
    "Timeline.PasteMotionSpecial", "Timeline.SaveAsMotionPreset", "Insert.MotionTween", "Insert.CreateMotionTween",
    "Insert.ShapeTween", "Insert.ClassicTween", "Timeline.InsertLayer", "Timeline.InsertLayerFolder",
    "Timeline.InsertFrame", "Timeline.InsertKeyframe", "Timeline.InsertBlankKeyframe", "Timeline.ClearKeyframe",
    "Timeline.DistributeToLayers", "Timeline.DistributeToKeyFrames", "Timeline.LayerProperties",
    "Timeline.ReverseFrames", "Timeline.SynchronizeSymbols", "Timeline.ConvertToKeyframes",
    "Timeline.ConvertToBlankKeyframes", "Timeline.SplitMotion", "Timeline.JoinMotions",
    "Timeline.MakeKeyframeRoving", "Timeline.MakeKeyframeNonRoving", "Timeline.ReversePath",
};

std::u16string Utf16(const char* text)
{
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

class AttachmentTest : public TimelineCommandTest
{
protected:
    AttachmentTest()
    {
        orrin::uisupport::CommandRegistry& registry = orrin::uisupport::CommandRegistry::Get();
        int id = 32000;
        for (const char* name : kTimelineNames)
            if (registry.CommandIDForName(Utf16(name)) == 0)
                registry.RegisterCommand(Utf16(name), id++);
        attachment->SetDrawingView(&view);
    }
    ~AttachmentTest() override { attachment->SetDrawingView(nullptr); }

    static std::int32_t Id(const char* name)
    {
        return orrin::uisupport::CommandRegistry::Get().CommandIDForName(Utf16(name));
    }
    // The enabled flag, with the item text.
    bool Enabled(const char* name, std::u16string* text = nullptr)
    {
        bool enabled = true;
        bool checked = false;
        std::u16string item = u"unchanged";
        const bool answer = attachment->DoCommandEnabled(Id(name), enabled, checked, item);
        EXPECT_EQ(answer, enabled);
        if (text)
            *text = item;
        return enabled;
    }

    TimelineCommandAttachment* attachment = TimelineCommandAttachment::GetInstance();
};

TEST_F(AttachmentTest, WithoutADrawingViewNothingIsHandledOrEnabled)
{
    EXPECT_EQ(TimelineCommandAttachment::GetInstance(), attachment);
    t.AddLayer({3})->SetCurrent();
    attachment->SetDrawingView(nullptr);
    for (const char* name : kTimelineNames) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Enabled(name));
        EXPECT_FALSE(attachment->DoHandleCommand(Id(name)));
    }
    EXPECT_EQ(UndoSteps(), 0);
    // With the view, an id that is none of its commands is not answered.
    attachment->SetDrawingView(&view);
    bool enabled = true, checked = false;
    std::u16string text;
    EXPECT_FALSE(attachment->DoCommandEnabled(31999, enabled, checked, text));
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(attachment->DoHandleCommand(31999));
    EXPECT_FALSE(attachment->DoHandleCommand(0));
}

TEST_F(AttachmentTest, CommandsActOnTheViewsPageFrameAndSelection)
{
    // Always enabled with a view, even on an empty page; Layer Properties
    // while the application has its dialog.
    for (const char* name : {"Timeline.SelectAllFrames", "Timeline.InsertLayer", "Timeline.InsertLayerFolder"})
        EXPECT_TRUE(Enabled(name)) << name;
    EXPECT_FALSE(Enabled("Timeline.LayerProperties")) << "no dialog: nothing it could do";
    {
        TimelineDialogsScripted dialogs([](nubraui::controls::UI_Dialog& window) { window.RequestCancel(); });
        EXPECT_TRUE(Enabled("Timeline.LayerProperties"));
    }
    EXPECT_FALSE(Enabled("Timeline.LayerProperties"));
    EXPECT_FALSE(Enabled("Timeline.InsertFrame"));
    ExpectUndoRedo([&] { EXPECT_TRUE(attachment->DoHandleCommand(Id("Timeline.InsertLayer"))); });
    EXPECT_EQ(t.content->GetNumLayers(), 1);
    CPicLayer* layer = t.content->GetCurrentLayer();
    track.mSelection.AddItem(CFrameSelection(layer, 0, 1));
    EXPECT_TRUE(Enabled("Timeline.InsertFrame"));
    // The frames and the view's playhead after them: one step.
    ExpectUndoRedo([&] { EXPECT_TRUE(attachment->DoHandleCommand(Id("Timeline.InsertFrame"))); }, 1);
    EXPECT_EQ(layer->GetNumFrames(), 2);
    // Commands of the view itself: distributing needs an object selected
    // on the stage; Distribute to Keyframes gives it a keyframe after the
    // current span.
    EXPECT_FALSE(Enabled("Timeline.DistributeToLayers"));
    CPicShape* drawing = NewDrawing(1);
    layer->FindFrame(0)->AddChild(drawing, CPicObj::kLast);
    drawing->Select(true, false);
    EXPECT_TRUE(Enabled("Timeline.DistributeToLayers"));
    EXPECT_TRUE(Enabled("Timeline.DistributeToKeyFrames"));
    ExpectUndoRedo([&] { EXPECT_TRUE(attachment->DoHandleCommand(Id("Timeline.DistributeToKeyFrames"))); });
    CPicFrame* moved = drawing->GetParent()->GetCPicFramePtr();
    EXPECT_NE(moved, layer->FindFrame(0));
    EXPECT_EQ(layer->FindFrame(view.ActiveFrame()), moved);
    // Paste Motion Special has nothing to paste with: no step.
    const int steps = UndoSteps();
    EXPECT_TRUE(attachment->DoHandleCommand(Id("Timeline.PasteMotionSpecial")));
    EXPECT_EQ(UndoSteps(), steps);
    // Without a Timeline panel the view has no frame selection: disabled,
    // and the command is passed a null selection.
    tarvel::SetTimelineTrackControl(nullptr);
    EXPECT_FALSE(Enabled("Timeline.ClearFrames"));
    EXPECT_TRUE(attachment->DoHandleCommand(Id("Timeline.ClearFrames")));
    EXPECT_EQ(UndoSteps(), steps);
}

TEST_F(AttachmentTest, TheMotionTweenItemsReadRemoveTweenOverATween)
{
    CPicLayer* layer = t.AddLayer({4});
    AddStrokes(layer->FindFrame(0), 1);
    track.mSelection.AddItem(CFrameSelection(layer, 1, 2));
    std::u16string text;
    EXPECT_TRUE(Enabled("Insert.CreateMotionTween", &text));
    EXPECT_EQ(text, u"Create Motion Tween");
    EXPECT_TRUE(Enabled("Insert.MotionTween", &text));
    EXPECT_EQ(text, u"Motion Tween");
    for (int type : {CPicFrame::kMotionSpan, CPicFrame::kClassicTween}) {
        layer->FindFrame(0)->SetKeyMode(type);
        for (const char* name : {"Insert.CreateMotionTween", "Insert.MotionTween"}) {
            EXPECT_TRUE(Enabled(name, &text)) << name;
            EXPECT_EQ(text, u"Remove Tween") << name;
        }
    }
    // The item removes the classic tween, as one step.
    ExpectUndoRedo([&] { EXPECT_TRUE(attachment->DoHandleCommand(Id("Insert.MotionTween"))); });
    EXPECT_EQ(layer->FindFrame(0)->GetSpanType(), CPicFrame::kStatic);
    EXPECT_TRUE(Enabled("Insert.MotionTween", &text));
    EXPECT_EQ(text, u"Motion Tween");
}

TEST_F(AttachmentTest, LayerPropertiesOpenOnTheCurrentLayerOrOnSeveralLayers)
{
    CPicLayer* b = t.AddLayer({3}, u"B");
    CPicLayer* a = t.AddLayer({3}, u"A");
    a->SetCurrent();
    // The dialog shows one layer's name, or none for several layers; for
    // several it locks them all, as one step on the view's document.
    std::vector<std::string> opened;
    TimelineDialogsScripted dialogs(LayerPropertiesLockingSeveral(opened));
    // One whole layer selected: the page's current layer, not the selected one.
    track.mSelection.AddItem(CFrameSelection(b));
    EXPECT_TRUE(attachment->DoHandleCommand(Id("Timeline.LayerProperties")));
    track.mSelection.AddItem(CFrameSelection(a));
    const int steps = UndoSteps();
    EXPECT_TRUE(attachment->DoHandleCommand(Id("Timeline.LayerProperties")));
    EXPECT_EQ(opened, (std::vector<std::string>{"A", "several"}));
    EXPECT_TRUE(a->IsLayerLocked());
    EXPECT_TRUE(b->IsLayerLocked());
    EXPECT_EQ(UndoSteps(), steps + 1);
    // Without a current layer nothing opens.
    track.mSelection.ResetList();
    a->Orphan();
    b->Orphan();
    EXPECT_TRUE(attachment->DoHandleCommand(Id("Timeline.LayerProperties")));
    EXPECT_EQ(opened.size(), 2u);
    delete a;
    delete b;
}

} // namespace
