// A 2D turn handed to the clip of a motion tween that has a 3D placement
// (an edit of the clip's matrix, as the selection's transforms make it)
// goes into the tween's angles; it is one step that the undo takes back
// whole, the tween without 3D again if it had none, and the redo makes again.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "kestopro/workspace/tests/ToolScriptStage.h"

namespace {

using tooltest::ToolScriptStage;

struct TurnRow {
    const char* name;
    bool threeD; // the tween has 3D before the turn
    int frame;   // the playhead
};

void PrintTo(const TurnRow& row, std::ostream* os) { *os << row.name; }

class TweenTurnUndo : public ::testing::TestWithParam<TurnRow> {
protected:
    void SetUp() override
    {
        const TurnRow& row = GetParam();
        s.Run("snap off");
        clip = new CPicSymbol(false);
        s.Frame()->AddChild(clip, CPicObj::kLast);
        clip->Select(true, true);
        s.Doc()->SetStagePlayer(&player);
        s.Doc()->SetASVersionCache(3);
        clip->SetBehavior(2);
        key = s.Frame();
        key->SetDuration(10);
        int last = 0;
        CFrameSelection selection;
        ASSERT_TRUE(key->CreateNewMotionObject(nullptr, last, selection));
        if (row.threeD) {
            key->ConvertMotionObject2Dto3D(false);
        }
        ASSERT_EQ(key->Has3DMotionProperties(), row.threeD);
        key->GetAnimationCore()->SetPosition(key->MotionTimeOfFrame(9), 900, 0, 0);
        key->RecalculateMotionObjectFrames(true);
        // A 3D placement of its own (moved in depth only), under a tween
        // with or without 3D.
        double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 40, 1};
        clip->SetMatrix3DArray(m, 16);
        key->RecalculateMotionObjectFrames(true);
        ASSERT_TRUE(clip->HasMatrix3D());
        ASSERT_EQ(key->Has3DMotionProperties(), row.threeD);
        key->Layer()->Page()->SetCurrentFrame(row.frame);
        s.Doc()->FreeTransactions(0);
    }
    void TearDown() override
    {
        s.View()->SetStagePlayer(nullptr);
        s.Doc()->SetStagePlayer(nullptr);
    }
    // The clip as drawn at `frame`: its own matrix followed by the
    // in-between's, then the in-between's 3D matrix (its own at the key).
    Matrix3D DrawnAt(int frame) const
    {
        const CBetweenInfo* record = frame > 0 ? key->GetBetweenInfo(unsigned(frame), 0) : nullptr;
        MATRIX placed;
        clip->GetMatrix(&placed);
        if (record)
            MatrixConcat(&placed, &record->m_matrix, &placed);
        Matrix3D m(placed);
        if (key->Has3DMotionProperties()) {
            Matrix3D own;
            clip->GetMatrix3D(&own);
            Matrix3D::mulInPlace(m, m, record ? record->m_matrix3D : own);
        }
        return m;
    }
    // Elements 0, 1, 4, 5, 12, 13 of the placements in frames 0, 3, 5, 9.
    std::vector<float> Frames() const
    {
        // In-betweens an edit marked stale are worked out as a redraw would.
        key->RecalcInvalidMotionObjectFrames(false);
        std::vector<float> out;
        for (int frame : {0, 3, 5, 9}) {
            const Matrix3D m = DrawnAt(frame);
            for (int i : {0, 1, 4, 5, 12, 13})
                out.push_back(m.m[i]);
        }
        return out;
    }
    static bool Same(const std::vector<float>& a, const std::vector<float>& b)
    {
        for (size_t i = 0; i < a.size(); ++i)
            if (std::abs(a[i] - b[i]) > 0.01f + 0.001f * std::abs(b[i]))
                return false;
        return a.size() == b.size();
    }
    static std::string Print(const std::vector<float>& v)
    {
        std::string out;
        for (float f : v)
            out += std::to_string(f) + " ";
        return out;
    }
    ToolScriptStage s;
    RecordingStagePlayer player;
    CPicSymbol* clip = nullptr;
    CPicFrame* key = nullptr;
};

TEST_P(TweenTurnUndo, TheUndoGivesBackTheTweenAndTheRedoTurnsItAgain)
{
    const TurnRow& row = GetParam();
    const std::vector<float> before = Frames();
    MATRIX turn;
    MatrixIdentity(&turn);
    MatrixRotate(&turn, 30 * 65536);
    ASSERT_TRUE(TryAsUndoStep(s.View()->GetPage(), TransactionDescriptor(edittype::kUndefined),
                              [&] { clip->Transform(&turn, true, false, false); }));
    ASSERT_EQ(s.UndoTypes().size(), 1u) << s.History();
    EXPECT_TRUE(key->Has3DMotionProperties()) << "turned";
    const std::vector<float> after = Frames();
    ASSERT_FALSE(Same(after, before)) << "not turned: " << Print(after);
    s.Doc()->Undo();
    EXPECT_TRUE(Same(Frames(), before)) << "undone: " << Print(Frames()) << " for " << Print(before);
    EXPECT_EQ(key->Has3DMotionProperties(), row.threeD) << "undone";
    s.Doc()->Redo();
    EXPECT_TRUE(Same(Frames(), after)) << "redone: " << Print(Frames()) << " for " << Print(after);
    EXPECT_TRUE(key->Has3DMotionProperties()) << "redone";
}

INSTANTIATE_TEST_SUITE_P(Tweens, TweenTurnUndo,
                         ::testing::Values(TurnRow{"ThreeDAtTheKey", true, 0}, TurnRow{"ThreeDInBetween", true, 5},
                                           TurnRow{"FlatAtTheKey", false, 0}, TurnRow{"FlatInBetween", false, 5}),
                         [](const ::testing::TestParamInfo<TurnRow>& info) { return std::string(info.param.name); });

} // namespace
