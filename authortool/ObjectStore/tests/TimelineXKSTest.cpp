// What pages, layers and keyframes give the document folder's writer and
// take from its reader, through a recording handler.
#include <gtest/gtest.h>

#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/MediaSound.h"
#include "XKSRecorder.h"

namespace timeline_xks_tests {

// Checks what the page, layer and frame writers send to a handler and what the matching readers
// make of plain values. The recorder turns each handler call it overrides into a short string in
// the call list it shares with its base class, and also keeps the full attributes of the frames it
// is given. Tests therefore compare a whole sequence, count calls by prefix, or feed recorded
// attributes back into a reader. The call list only grows, so a test that reuses a recorder clears
// it between writes.
class TimelineRecorder : public xkstest::XKSRecorder
{
public:
    wadr::QELTErrorPtr startDOMLayer(wadr::CStr name, const wadr::CKSColor& c, int parent, bool autoNamed,
        wadr::CXKLayerType type, wadr::CXKAnimationType animation, bool visible, bool locked, bool outline,
        bool current, const wadr::CKSReal&, const wadr::CKSReal&, bool open, wadr::CStr poses, bool, bool) override
    {
        // Flags appear only when set, so a missing letter in an expected string asserts false. A
        // visible, locked, open, automatically named layer ends in "V L open auto".
        calls.push_back(std::string("layer ") + name + " " + std::to_string(c.m_red) + "," +
                        std::to_string(c.m_green) + "," + std::to_string(c.m_blue) + " p" + std::to_string(parent) +
                        " t" + std::to_string(int(type)) + " a" + std::to_string(int(animation)) +
                        (visible ? " V" : "") + (locked ? " L" : "") + (outline ? " O" : "") + (current ? " C" : "") +
                        (open ? " open" : "") + (autoNamed ? " auto" : "") + (poses ? std::string(" ") + poses : ""));
        // A null error pointer means success, so the writer carries on with its next call.
        return nullptr;
    }
    wadr::QELTErrorPtr endDOMLayer() override { return Note("endLayer"); }
    wadr::QELTErrorPtr startDOMFrame(const wadr::CXKFrameAttributes& a) override
    {
        // The copied attributes hold the label as a pointer, so the text itself is copied into
        // labels while the pointer is still good.
        frames.push_back(a);
        labels.push_back(a.m_label ? a.m_label : "");
        return Note("frame " + std::to_string(a.m_index) + " " + std::to_string(a.m_duration));
    }
    wadr::QELTErrorPtr endDOMFrame() override { return Note("endFrame"); }
    wadr::QELTErrorPtr startCustomEase(wadr::CXKCustomEaseTarget t) override
    {
        return Note("ease " + std::to_string(int(t)));
    }
    wadr::QELTErrorPtr endCustomEase() override { return Note("endEase"); }
    wadr::QELTErrorPtr startSoundEnvelope() override { return Note("envelope"); }
    wadr::QELTErrorPtr addSoundEnvelopePoint(const wadr::CXKSoundEnvelopePointAttrs& p) override
    {
        // The word differs from the "addPoint" used for curve points, so envelope points can be
        // counted on their own.
        return Note("point " + std::to_string(p.m_position));
    }
    wadr::QELTErrorPtr endSoundEnvelope() override { return Note("endEnvelope"); }

    std::vector<wadr::CXKFrameAttributes> frames;
    std::vector<std::string> labels;

private:
    wadr::QELTErrorPtr Note(std::string call)
    {
        calls.push_back(std::move(call));
        return nullptr;
    }
};

// rfind with start position 0 can match only at the front, which makes this a starts-with test:
// "point" counts "point 3" but not "addPoint 3.33 -1.111".
int Count(const xkstest::Trace& calls, const std::string& prefix)
{
    int n = 0;
    for (const std::string& c : calls)
        n += c.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

class TimelineXKSTest : public ::testing::Test
{
protected:
    void SetUp() override { ObjectStoreClassInit(); }
};

TEST_F(TimelineXKSTest, LayersTopRowFirstWithTheirValues)
{
    CPicPage page;
    // The page takes ownership of both layers. Upper is added last, and the last child is the top
    // row of the timeline.
    auto* lower = new CPicLayer;
    auto* upper = new CPicLayer;
    page.AddChild(lower, CPicObj::kLast);
    page.AddChild(upper, CPicObj::kLast);
    lower->Create()->SetDuration(3);
    upper->Create();
    upper->SetName(CString(u"Guide"), false);
    upper->SetGuide(true);
    lower->SetName(CString(u"Path"), true);
    lower->AttachGuide(upper);
    lower->SetLocked(true, false);
    TimelineRecorder recorder;
    EXPECT_TRUE(page.WriteXKSLayers(&recorder, nullptr, 0));
    // The writer goes from the last child to the first, so the guide has index 0 and the layer
    // attached to it names its parent as p0; p-1 means no parent. The guide's single frame gives
    // "frame 0 1", and the duration set on the lower layer gives "frame 0 3".
    const xkstest::Trace expected = {
        "startProperty 20",
        "layer Guide 255,0,0 p-1 t3 a0 V open",
        "startProperty 18", "frame 0 1", "startProperty 10", "endProperty 10", "endFrame", "endProperty 18",
        "endLayer",
        "layer Path 255,0,0 p0 t0 a0 V L open auto",
        "startProperty 18", "frame 0 3", "startProperty 10", "endProperty 10", "endFrame", "endProperty 18",
        "endLayer",
        "endProperty 20",
    };
    EXPECT_EQ(recorder.calls, expected);
}

TEST_F(TimelineXKSTest, FrameValues)
{
    CMediaSound sound;   // outlives the frames that use it
    sound.SetLabel(u"loop");
    CPicLayer layer;
    CPicFrame* anchor = layer.Create();
    anchor->SetLabel(CString(u"home"), CPicFrame::kLabelName);
    anchor->SetBookmark(true);
    CPicFrame* comment = layer.Create();
    comment->SetKeyMode(0x2600 | 0x100 | 0x800);
    CPicFrame* looped = layer.Create();
    looped->SetSound(&sound);
    looped->SetSoundLoops(CSoundFrameData::kLoopForever);
    TimelineRecorder recorder;
    for (CPicFrame* f : {anchor, comment, looped})
        ASSERT_TRUE(f->WriteXKSFrame(&recorder, nullptr, 0));
    ASSERT_EQ(recorder.frames.size(), 3u);
    // A name label and the bookmark flag are folded into the one label kind 3, which the read at
    // the end of the test has to split again.
    EXPECT_EQ(recorder.frames[0].m_labelKind, 3);
    EXPECT_TRUE(recorder.frames[0].m_frameFlag3);
    // A static frame writes no tween options, whatever the key mode holds.
    EXPECT_EQ(recorder.frames[1].m_tweenType, 0);
    EXPECT_FALSE(recorder.frames[1].m_tweenFlag2);
    EXPECT_FALSE(recorder.frames[1].m_tweenFlag3);
    EXPECT_EQ(recorder.frames[1].m_easeKind, 1);
    EXPECT_EQ(recorder.frames[2].m_soundLoopMode, 1);
    // Looping forever is written as a mode of its own together with the count 32767, the largest
    // signed 16-bit value, although the test sets no number of loops.
    EXPECT_EQ(recorder.frames[2].m_soundLoopCount, 32767);
    // The index is the frame's start in its layer: three frames of length 1 start at 0, 1 and 2.
    // It is right even though each frame is written alone and not through the layer.
    EXPECT_EQ(recorder.frames[2].m_index, 2);

    // Read back: the anchor is a name with the bookmark set.
    CPicFrame back;
    auto attrs = recorder.frames[0];
    // The copied attributes still carry the pointer from the write, so it is replaced by a literal
    // that lives through the read.
    attrs.m_label = "home";
    ASSERT_TRUE(back.ReadXKS(attrs, nullptr));
    EXPECT_TRUE(back.IsBookmark());
    EXPECT_EQ(back.GetLabelType(), CPicFrame::kLabelName);
    EXPECT_EQ(back.GetLabel(), CString(u"home"));
}

TEST_F(TimelineXKSTest, EaseCurvesAndEnvelopes)
{
    CustomEase one;
    one.AppendPoint(EasePointOf(0, 0, 0, 0, 0.3, 0.3));
    CustomEase two = one;
    two.AppendPoint(EasePointOf(0.6, 0.6, 1, 1, 1, 1));
    TimelineRecorder recorder;
    ASSERT_TRUE(CPicFrame::WriteXKSCustomEase(&recorder, one, 0));
    // A lone point has no segment, so it gives a single call. A second point adds three more,
    // which makes the four expected below.
    EXPECT_EQ(Count(recorder.calls, "addPoint"), 1);
    // Count looks at the whole list, so without this the one call from the first curve would make
    // the next count 5.
    recorder.calls.clear();
    ASSERT_TRUE(CPicFrame::WriteXKSCustomEase(&recorder, two, 0));
    EXPECT_EQ(Count(recorder.calls, "addPoint"), 4);

    // Nine points read from the folder: the ninth is dropped, eight are
    // written.
    CMediaSound sound;
    // Declared after the sound, so the frame that uses it is destroyed first.
    CPicFrame frame;
    frame.SetSound(&sound);
    int kept = 0;
    for (uint32_t i = 0; i < 9; ++i)
        kept += frame.AppendSoundEnvelopePoint({i, 1, 1}) ? 1 : 0;
    // The append reports whether the point was taken, so nine tries give eight true answers.
    EXPECT_EQ(kept, 8);
    recorder.calls.clear();
    ASSERT_TRUE(frame.WriteXKSFrame(&recorder, nullptr, 0));
    EXPECT_EQ(Count(recorder.calls, "point"), 8);

    // A classic tween with per-property curves writes targets 0 to 4.
    CPicFrame tween;
    tween.SetKeyMode(0x4601);
    // All six slots get a real curve, so the absence of target 5 comes from the choice between
    // single and separate curves and not from an empty slot.
    for (int slot = 0; slot < 6; ++slot)
        tween.SetCustomEase(slot, two);
    tween.SetHasCustomEase(true);
    tween.SetUseSingleEaseCurve(false);
    recorder.calls.clear();
    ASSERT_TRUE(tween.WriteXKSFrame(&recorder, nullptr, 0));
    EXPECT_EQ(Count(recorder.calls, "ease "), 5);
    EXPECT_EQ(Count(recorder.calls, "ease 5"), 0);
}

TEST_F(TimelineXKSTest, LayerReadTakesTheLastCurrentAndItsParentAtTheEnd)
{
    CPicPage page;
    auto* guided = new CPicLayer;
    auto* guide = new CPicLayer;
    page.AddChild(guided, CPicObj::kLast);
    page.AddChild(guide, CPicObj::kLast);
    guided->Create();
    guide->Create();
    const wadr::CKSColor red(255, 0, 0);
    // The arguments run in the same order as those of the handler's startDOMLayer. The parent is
    // only a number at this stage.
    ASSERT_TRUE(guide->ReadXKS("G", red, -1, false, 3, 0, true, false, false, false, 1, 20, true, nullptr, false,
                               false));
    ASSERT_TRUE(guided->ReadXKS("D", red, 0, false, 0, 2, true, false, false, true, 1, 20.9, true, "4,5", false,
                                true));
    EXPECT_FALSE(guided->IsCurrent());
    EXPECT_EQ(guided->OutlineViewMode(), 1);
    EXPECT_EQ(guided->GetRawHeightMultiplier(), 1);
    EXPECT_EQ(guided->GetPoseList(), (std::vector<int32_t>{4, 5}));
    // The colour comes in without alpha and is stored as opaque ARGB.
    EXPECT_EQ(guided->GetLayerColor(), 0xFFFF0000u);
    // Parent numbers are resolved in a second pass, after all layers have been read. Number 0
    // counts from the top row, as in the writer, and so finds the guide.
    ASSERT_TRUE(guide->ReadXKS2());
    ASSERT_TRUE(guided->ReadXKS2());
    EXPECT_EQ(guided->GetParentLayer(), guide);
    EXPECT_TRUE(page.ReadXKS2());
    EXPECT_EQ(page.GetCurrentLayer(), guide);
}

TEST_F(TimelineXKSTest, MatrixAndTransformationPointOfAnElement)
{
    CPicShape shape(true);
    xkstest::XKSRecorder recorder;
    // A new shape has no matrix worth writing: the result is success and the handler is not called
    // at all.
    EXPECT_EQ(shape.WriteXKSMatrix(&recorder), nullptr);
    EXPECT_TRUE(recorder.calls.empty());

    wadr::CKSMatrix m;
    m.m_a = wadr::CKSReal(0.5);
    m.m_d = wadr::CKSReal(2.0);
    m.m_tx = wadr::CKSReal(10.25);
    ASSERT_TRUE(shape.ReadXKSMatrix(m));
    // A point that is no whole number of twips in the parent.
    ASSERT_TRUE(shape.ReadXKSTransformationPoint(wadr::CKSReal(3.33), wadr::CKSReal(-1.111)));
    ASSERT_EQ(shape.WriteXKSTransformationPoint(&recorder), nullptr);
    EXPECT_EQ(recorder.Elements().back(), "endProperty 43");
    // The closing call is last, so the point is the one before it.
    EXPECT_EQ(recorder.calls[recorder.calls.size() - 2], "addPoint 3.33 -1.111");

    // A changed matrix makes the writer compute the point again.
    m.m_a = wadr::CKSReal(1.0);
    ASSERT_TRUE(shape.ReadXKSMatrix(m));
    recorder.calls.clear();
    shape.WriteXKSTransformationPoint(&recorder);
    // Call 0 opens the property, so the point is call 1. The value kept from the read no longer
    // holds once the matrix differs from the one it was read with.
    EXPECT_NE(recorder.calls[1], "addPoint 3.33 -1.111");

    wadr::CXKElementAttrs attrs;
    attrs.m_locked = true;
    attrs.m_secondLock = true;
    shape.ReadXKSFlags(attrs);
    wadr::CXKElementAttrs out;
    shape.WriteXKSFlags(out);
    EXPECT_TRUE(out.m_locked);
    // The two locks travel separately, and neither of them turns on the selected flag.
    EXPECT_FALSE(out.m_selected);
    EXPECT_TRUE(out.m_secondLock);
}

} // namespace timeline_xks_tests
