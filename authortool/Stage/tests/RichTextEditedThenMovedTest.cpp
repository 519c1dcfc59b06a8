// A rich text container edited and then given a motion tween, in a view
// drawn through the live stage: once its editing ended, the page's later
// drawings (the playhead at the tween's frames) still reach the container,
// which the stage shows where the renderer does, carried by the tween.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/BitBuffer.h"

namespace richtexteditedthenmoved {

using OnStageView = livestagetest::SizedView<480, 320>;

// The share of pixels the glyphs' edges may differ by between the stage's
// drawing and the renderer's.
constexpr double kGlyphEdges = 0.001;

class RichTextEditedThenMoved : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
        ASSERT_NO_FATAL_FAILURE(livestagetest::PrepareLiveStage());
        was = CStagePlayer::ViewsOnStage();
        CStagePlayer::SetViewsOnStage(true);
        GiveLiveStage(d.doc);
        key = d.AddLayer({24})->GetFirstChild()->GetCPicFramePtr();
        SetActiveSketchView(&view);
    }
    void TearDown() override
    {
        view.ActivateText(nullptr);
        SetActiveSketchView(nullptr);
        CStagePlayer::SetViewsOnStage(was);
    }

    // A container in `box` (twips) holding `text` in the fixture font.
    CPicVeldsparText* Place(const SRECT& box, const std::u16string& text)
    {
        const std::u16string markup =
            u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"20\"><p>" + text + u"</p></TextFlow>";
        auto* container = new CPicVeldsparText(&box, CString(markup), false);
        key->AddChild(container, CPicObj::kLast);
        return container;
    }
    bool Ready()
    {
        auto* player = static_cast<CStagePlayer*>(d.doc.GetStagePlayerManager().GetPlayer(true));
        if (!player)
            return false;
        player->InitializeVeldspar(true);
        if (!player->IsMovieLoaded())
            return false;
        view.SetPage(&d.scene);
        view.DeselectAll();
        return true;
    }
    // The view drawn through the stage, then by the renderer: the share of
    // pixels that differ.
    double Outliers(const char* what)
    {
        EXPECT_TRUE(view.DrawsOnStage()) << what;
        CBitBuffer staged;
        const double outliers = livestagetest::DrawBothWays(view, staged);
        std::printf("%s: %.4f %% outliers\n", what, outliers * 100);
        return outliers;
    }

    fonttest::ManagedFonts fonts;
    TimelineDocument d;
    CPicFrame* key = nullptr;
    OnStageView view;
    bool was = false;
};

// The container is edited (its display object held on the view's text
// level, where the level's drawing finds it), editing ends, and a motion
// tween moves it 120 px right and 60 px down by the span's last frame.
// With the playhead at frames of the span the stage draws it where the
// renderer does; before editing, and never edited, the same. Its display
// object under the keyframe is the one in the page, not one left flagged
// on the level.
TEST_P(RichTextEditedThenMoved, AContainerEditedBeforeItsTweenIsDrawnAtTheTweensFrames)
{
    const bool edited = GetParam();
    {
        CPicVeldsparText* text = Place(SRECT{600, 4600, 600, 2200}, u"Hello rich text");
        ASSERT_TRUE(Ready());
        view.SetActiveFrame(0);
        EXPECT_LE(Outliers("before"), kGlyphEdges);
        if (edited) {
            view.ActivateText(text);
            ASSERT_EQ(view.ActiveText(), text);
            EXPECT_LE(Outliers("being edited"), kGlyphEdges);
            view.ActivateText(nullptr);
            ASSERT_EQ(view.ActiveText(), nullptr);
            EXPECT_LE(Outliers("edited"), kGlyphEdges);
        }

        int last = 0;
        CFrameSelection selection;
        ASSERT_TRUE(key->CreateNewMotionObject(nullptr, last, selection));
        key->Layer()->SetCurrent();
        d.content->SetCurrentFrame(23);
        MATRIX move{fixed1, 0, 0, fixed1, 2400, 1200};
        d.Begin();
        text->Transform(&move);
        d.End();
        key->CalcMotionObjectBetween(0, -1);
        ASSERT_TRUE(key->IsMotionObject(true));
        view.DeselectAll();

        for (const int frame : {23, 12, 0}) {
            SCOPED_TRACE(testing::Message() << "frame " << frame);
            view.SetActiveFrame(frame);
            const std::string what = std::string(edited ? "edited" : "never edited") + ", tween frame " +
                                     std::to_string(frame);
            EXPECT_LE(Outliers(what.c_str()), kGlyphEdges) << "the stage shows the container where the renderer does";
            // The container's display object under the keyframe's (where
            // the page's drawing looks for it) is in the page again.
            const StageDisplayObject* span = key->ActiveObjectForView(nullptr);
            ASSERT_TRUE(span);
            StageDisplayObject* shown = text->DisplayObjectUnder(span->Atom());
            ASSERT_TRUE(shown);
            EXPECT_FALSE(shown->Flags() & StageDisplayObject::kHiddenForInPlaceEdit)
                << "its display object is back in the page";
            EXPECT_EQ(shown->parent(), span->Atom()) << "under the keyframe's display object";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EditedOrNot, RichTextEditedThenMoved, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "EditedFirst" : "NeverEdited";
                         });

}  // namespace richtexteditedthenmoved
