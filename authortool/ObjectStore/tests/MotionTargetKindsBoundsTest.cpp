// A text or a script object carried by a motion tween, measured over a
// window of frames: its box is counted where the tween carries it, at the
// frames asked, as its transformation point is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/SwfPage.h"
#include "ObjectStore/tests/RectTestSupport.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "ObjectStore/tests/TenFrameTweenFixture.h"

namespace motiontargetkindsbounds {

using namespace symboltest;

namespace {

enum class Kind { kText, kScriptObject, kCompiledClip };

const char* NameOf(Kind kind)
{
    return kind == Kind::kText ? "a text" : kind == Kind::kScriptObject ? "a script object" : "a compiled clip";
}

// A text field, a script object or a compiled clip (of a 150 x 80 px movie)
// carried 2700 x 1350 twips over ten frames by a motion tween, 300 x 150 a
// frame.
struct CarriedTarget {
    explicit CarriedTarget(Kind kind)
    {
        if (kind == Kind::kText) {
            auto* field = new CPicText;
            field->SetTextType(CPicText::textInput);
            const std::u16string s = u"abc";
            field->InsertValidWideChars(s.c_str(), int(s.size()), field->glyphs[0].styleIndex);
            field->frameRect = SRECT{0, 4000, 0, 1000};
            field->visibleBounds = SRECT{-40, 4040, -40, 1040};
            field->InvalChars(0, 0xffff);
            field->Compose(false);
            target = field;
        } else if (kind == Kind::kScriptObject) {
            SRECT box{0, 3000, 0, 1600};
            target = new CPicASObj(&box, CString(), false);
        } else {
            clip = new CSwfPage;
            clip->Create(&d.doc, true);
            clip->SetLabel(u"Clip");
            clip->mediaNumber = 1;
            clip->SetMovieRect(SRECT{0, 3000, 0, 1600});
            target = clip->MakeInstance();
        }
        d.key->AddChild(target, CPicObj::kLast);
        MATRIX at{fixed1, 0, 0, fixed1, 2000, 1000};
        target->SetMatrix(&at);
        // Its box where it stands, before it is tweened.
        CPicBounds own;
        target->GetBounds(&own, false, true);
        box = own.m_rect;
        made = TweenTenFrames(d, target);
    }
    ~CarriedTarget()
    {
        d.content->SetCurrentFrame(0);
        if (clip)
            ForgetMediaDocument(&d.doc);
    }
    SRECT BoxAt(int frame) const
    {
        return SRECT{box.xmin + 300 * frame, box.xmax + 300 * frame, box.ymin + 150 * frame, box.ymax + 150 * frame};
    }

    SymbolDocument d;
    CPicObj* target = nullptr;
    CSwfPage* clip = nullptr;
    SRECT box{0, 0, 0, 0};
    bool made = false;
};

} // namespace

// A text's, a script object's or a compiled clip's box is counted where the tween carries it: at every frame of
// a window of several frames (and as it stands for the frames past the
// span), at the frame a one-frame window asks for, and at the playhead for
// the whole timeline; under the window's matrix. Where the playhead stands
// changes nothing but the whole timeline's measure.
TEST(MotionTargetKindsBounds, ACarriedTextScriptObjectOrCompiledClipIsMeasuredAtTheFramesTheWindowAsks)
{
    ObjectStoreClassInit();
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    const MATRIX upright{fixed1, 0, 0, fixed1, 0, 0};
    const struct {
        const char* name;
        int first, last, playhead;
        MATRIX m;
        std::vector<int> at;   // the frames whose box is counted
    } cases[] = {
        {"the whole span", 0, 9, 0, upright, {0, 9}},
        {"frames 3 to 5", 3, 5, 0, upright, {3, 5}},
        {"frames 3 to 5 with the playhead at frame 8, moved", 3, 5, 8, MATRIX{fixed1, 0, 0, fixed1, 6000, -2500},
         {3, 5}},
        {"frames 3 to 5 with the playhead at frame 8, doubled", 3, 5, 8, MATRIX{2 * fixed1, 0, 0, 2 * fixed1, 0, 0},
         {3, 5}},
        {"frames 7 to 30, past the span", 7, 30, 0, upright, {0, 7, 9}},
        {"frame 4 with the playhead at frame 6", 4, 4, 6, upright, {4}},
        {"the whole timeline with the playhead at the end", -kLastFrame, kLastFrame, 9, upright, {9}},
        {"the whole timeline with the playhead at the keyframe", -kLastFrame, kLastFrame, 0, upright, {0}},
        {"frames 5 back to 3", 5, 3, 6, upright, {0}},
    };
    for (const Kind kind : {Kind::kText, Kind::kScriptObject, Kind::kCompiledClip}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(NameOf(kind));
            SCOPED_TRACE(c.name);
            CarriedTarget scene(kind);
            ASSERT_TRUE(scene.made);
            ASSERT_TRUE(scene.target->BelongsToNewAnimationSpan());
            scene.d.content->SetCurrentFrame(c.playhead);
            CPicBounds bounds;
            bounds.m_matrix = c.m;
            bounds.m_windowFirst = c.first;
            bounds.m_windowLast = c.last;
            scene.target->GetBounds(&bounds, false, true);
            SRECT expected;
            RectSetEmpty(&expected);
            for (const int frame : c.at) {
                const SRECT box = scene.BoxAt(frame);
                SRECT placed;
                MatrixTransformRect(&c.m, &box, &placed);
                RectUnion(&expected, &placed, &expected);
            }
            recttest::ExpectNear(bounds.m_rect, expected, 1);
        }
    }
}

} // namespace motiontargetkindsbounds
