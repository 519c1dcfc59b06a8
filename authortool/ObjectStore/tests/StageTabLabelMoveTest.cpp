// An object placed again on the live stage through the object's own rule
// takes its tab label along: the label stands at the moved bounds, or goes
// when the document's tab labels are off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "TimelineFixture.h"

namespace {

class StageTabLabelMove : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    void SetUp() override
    {
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    }

    fonttest::ManagedFonts fonts;
    RecordingStagePlayer player;
    const int64_t parent = 7301;
};

TEST_F(StageTabLabelMove, ATextPlacedAgainAsAnObjectTakesItsTabLabelToItsNewBounds)
{
    const struct
    {
        const char* name;
        int modeWhenMoved;
        int index;
    } cases[] = {
        {"labels on", 0, 4},
        {"labels turned off before the move", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineDocument t;
        CPicLayer* layer = t.AddLayer({1});
        auto* text = new CPicText;
        text->SetTextType(CPicText::textDynamic);
        const std::u16string s = u"abc";
        text->InsertValidWideChars(s.c_str(), int(s.size()), text->glyphs[0].styleIndex);
        text->frameRect = SRECT{0, 4000, 0, 1000};
        text->InvalChars(0, 0xffff);
        text->Compose(false);
        text->matrix.tx = 400;
        text->matrix.ty = 200;
        layer->FindFrame(0)->AddChild(text);
        text->SetAccessibiltyInfoDirect(false, CString(), CString(), CString(), CString(u"4"), false, false);
        t.doc.SetTabOrderMode(0);

        DrawContext ctx;
        ctx.player = &player;
        ctx.parentKey = parent;
        ctx.flags = kDrawPass;
        StageDisplayObject* d = text->stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        const std::vector<double> drawn = player.Numbers(player.LastCall(d->Atom(), "tabOrder"));
        ASSERT_EQ(drawn.size(), 3u);
        ASSERT_EQ(drawn[0], 4) << "drawn with its label";

        t.doc.SetTabOrderMode(c.modeWhenMoved);
        text->matrix.tx += 3000;
        text->matrix.ty += 1000;
        const int labelsBefore = player.CallCount(d->Atom(), "tabOrder");
        static_cast<CPicObj&>(*text).UpdateDisplayMatrix(true);

        EXPECT_EQ(player.CallCount(d->Atom(), "tabOrder"), labelsBefore + 1) << "the label is set again";
        const std::vector<double> label = player.Numbers(player.LastCall(d->Atom(), "tabOrder"));
        ASSERT_EQ(label.size(), 3u);
        EXPECT_EQ(label[0], c.index);
        if (c.index != 0) {
            CPicBounds bounds;
            text->GetBounds(&bounds);
            EXPECT_EQ(label[1], bounds.m_rect.xmin / 20.0) << "at the moved bounds";
            EXPECT_EQ(label[2], bounds.m_rect.ymin / 20.0);
            EXPECT_GT(label[1], drawn[1] + 100) << "moved 150 px right";
        }
        EXPECT_TRUE(text->ClearStage(parent, &player));
    }
}

} // namespace
