// The data a keyframe keeps for its span type (custom eases of a classic
// tween, in-between data of tweened spans, motion data of a motion tween
// span) as SetKeyMode changes the type, and what SetKeyMode does besides.
#include <gtest/gtest.h>

#include "TimelineFixture.h"
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"

namespace key_mode_members_tests {

// "e" custom eases, "b" in-between data, "m" motion data.
std::string Members(const CPicFrame* frame)
{
    std::string out;
    if (frame->HasCustomEaseArray())
        out += 'e';
    if (frame->GetBetweenInfo())
        out += 'b';
    if (frame->GetMotionData())
        out += 'm';
    return out.empty() ? "-" : out;
}

class KeyModeMembersTest : public ::testing::Test
{
protected:
    KeyModeMembersTest() : frame(t.AddLayer({6})->FindFrame(0)) {}

    TimelineDocument t;
    CPicFrame* frame;
};

TEST_F(KeyModeMembersTest, EachSpanTypeKeepsItsOwnData)
{
    EXPECT_EQ(Members(frame), "-");
    const struct
    {
        int32_t word;
        const char* members;
    } steps[] = {
        {0x1, "eb"},    // classic tween: eases and in-between data
        {0x3, "bm"},    // motion span: the eases go, the in-between data stays, motion data comes
        {0x2, "-"},     // shape tween: neither
        {0x4, "-"},     // a pose changes nothing
        {0x1, "eb"},
        {0x4, "b"},     // leaving a classic tween for a pose frees the eases only
        {0x0, "-"},
        {0x3, "bm"},
        {0x1, "eb"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.word);
        frame->SetKeyMode(step.word);
        EXPECT_EQ(Members(frame), step.members);
    }
}

TEST_F(KeyModeMembersTest, OptionBitsAloneKeepTheData)
{
    frame->SetKeyMode(0x1);
    const CustomEase* eases = frame->GetCustomEase(0);
    const CBetweenInfoCollection* between = frame->GetBetweenInfo();
    frame->SetKeyMode(0x1 | CPicFrame::kOrientToPath);
    EXPECT_EQ(frame->GetCustomEase(0), eases);
    EXPECT_EQ(frame->GetBetweenInfo(), between);
    for (int slot = 0; slot < CustomEase::kTargetCount; ++slot)
        EXPECT_TRUE(frame->GetCustomEase(slot)->IsDefaultEase());
    EXPECT_EQ(frame->GetCustomEase(CustomEase::kTargetCount), nullptr);
}

TEST_F(KeyModeMembersTest, SetKeyModeInvalidatesFlagsRecordsAndTellsTheLiveStage)
{
    const auto& layers = RecordStage(t.doc).m_changedLayers;
    t.Begin();
    frame->SetKeyMode(0x1);
    EXPECT_EQ(ItemCount(CUndoTransaction::theUndo), 1);
    EXPECT_NE(frame->GetUpdate().GetFlags() & 2, 0);
    EXPECT_NE(frame->GetStateBits() & CPicObj::kSelfChanged, 0);
    ASSERT_FALSE(layers.empty());
    EXPECT_EQ(layers.back(), frame->Layer());
    t.End();

    // The same word changes nothing and records nothing.
    const size_t told = layers.size();
    t.Begin();
    frame->SetKeyMode(frame->GetKeyMode());
    EXPECT_EQ(ItemCount(CUndoTransaction::theUndo), 0);
    EXPECT_EQ(layers.size(), told);
    t.End();
}

TEST_F(KeyModeMembersTest, UndoAndRedoBringTheDataOfTheRestoredType)
{
    t.Begin();
    frame->SetKeyMode(0x1);
    t.End();
    t.Begin();
    frame->SetKeyMode(0x3);
    t.End();
    EXPECT_EQ(Members(frame), "bm");
    t.scene.Undo();
    EXPECT_EQ(frame->GetSpanType(), CPicFrame::kClassicTween);
    EXPECT_EQ(Members(frame), "eb");
    t.scene.Undo();
    EXPECT_EQ(frame->GetSpanType(), CPicFrame::kStatic);
    EXPECT_EQ(Members(frame), "-");
    t.scene.Redo();
    EXPECT_EQ(Members(frame), "eb");
}

} // namespace key_mode_members_tests
