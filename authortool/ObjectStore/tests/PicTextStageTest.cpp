// A classic text on the live stage: loaded once per parent and again when
// forced or updated, placed on whole pixels when small, its editing border
// shown in a view for an input field without its own border, outlines
// without filters, and the selection handles of its kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "FontManagement/tests/FontTestSupport.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "TimelineFixture.h"

namespace {

class PicTextStageTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    void SetUp() override
    {
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    }
    static void Fill(CPicText& t, int type, const std::u16string& s = u"abc")
    {
        t.SetTextType(type);
        t.InsertValidWideChars(s.c_str(), int(s.size()), t.glyphs[0].styleIndex);
        t.frameRect = SRECT{0, 4000, 0, 1000};
        t.InvalChars(0, 0xffff);
        t.Compose(false);
    }
    DrawContext Context(int64_t under, CStagePlayerView* view = nullptr)
    {
        DrawContext ctx;
        ctx.player = &player;
        ctx.view = view;
        ctx.parentKey = under;
        ctx.flags = kDrawPass;
        return ctx;
    }
    int Lines(const std::string& prefix) const
    {
        return static_cast<int>(std::count_if(player.m_log.begin(), player.m_log.end(),
                                              [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
    // A view the recording player only compares.
    CStagePlayerView* View() { return reinterpret_cast<CStagePlayerView*>(&viewStandIn); }

    fonttest::ManagedFonts fonts;
    RecordingStagePlayer player;
    int viewStandIn = 0;
    const int64_t parent = 7001;
};

TEST_F(PicTextStageTest, ATextIsLoadedOncePerParentAndAgainWhenForcedOrUpdated)
{
    CPicText text;
    Fill(text, CPicText::textDynamic);
    DrawContext ctx = Context(parent);
    StageDisplayObject* d = text.stageDraw(&ctx);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(player.m_children[parent], std::vector<long long>{d->Atom()});
    const std::string loaded = "LoadText " + std::to_string(d->Atom());
    EXPECT_EQ(Lines(loaded), 1);

    ctx = Context(parent);
    EXPECT_EQ(text.stageDraw(&ctx), d) << "one display object under the parent";
    EXPECT_EQ(Lines(loaded), 1) << "placed again, not loaded";
    ctx = Context(parent);
    ctx.flags |= 0x40;
    text.stageDraw(&ctx);
    EXPECT_EQ(Lines(loaded), 2) << "forced";
    EXPECT_TRUE(text.UpdateSelf(&player));
    EXPECT_EQ(Lines(loaded), 3) << "updated";

    // In outlines: no filters, the outline colour.
    ctx = Context(parent + 1);
    ctx.flags |= 0x4000;
    ctx.outlineColor = 0xFF00FF00u;
    StageDisplayObject* outlined = text.stageDraw(&ctx);
    ASSERT_NE(outlined, nullptr);
    const std::string atom = std::to_string(outlined->Atom());
    EXPECT_EQ(Lines("ClearFilters " + atom), 1);
    EXPECT_EQ(Lines("ApplyOutlineColor " + atom), 1);

    EXPECT_TRUE(text.ClearStage(parent, &player));
    EXPECT_TRUE(text.ClearStage(parent + 1, &player));
    EXPECT_FALSE(text.HasStagePresence());
}

TEST_F(PicTextStageTest, SmallTextStaysOnWholePixels)
{
    for (bool small : {true, false}) {
        SCOPED_TRACE(small);
        CPicText text;
        Fill(text, CPicText::textStatic);
        if (small) {
            for (CTextStyle& style : text.styles)
                style.aliasText = 1;
        }
        ASSERT_EQ(text.IsSmallText(), small);
        text.matrix.tx = 215;  // moved by 15 twips from 200
        text.matrix.ty = -15;
        DrawContext ctx = Context(parent);
        StageDisplayObject* d = text.stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        const auto numbers = player.Numbers(player.LastCall(d->Atom(), "TransformRaw"));
        ASSERT_EQ(numbers.size(), 6u);
        EXPECT_EQ(numbers[4], small ? 11 : 10.75);
        EXPECT_EQ(numbers[5], small ? -1 : -0.75);
        text.ClearStage(parent, &player);
    }
}

TEST_F(PicTextStageTest, AnInputFieldWithoutItsBorderShowsTheEditingBorderInAView)
{
    const struct
    {
        int type;
        bool ownBorder;
        bool inView;
        bool shown;
    } cases[] = {
        {CPicText::textInput, false, true, true},
        {CPicText::textInput, true, true, false},
        {CPicText::textInput, false, false, false},
        {CPicText::textStatic, false, true, false},
    };
    int64_t under = parent;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.ownBorder) + " " + std::to_string(c.inView));
        CPicText text;
        Fill(text, c.type);
        text.editFlags = c.ownBorder ? (text.editFlags | CPicText::kBorder) : (text.editFlags & ~CPicText::kBorder);
        EXPECT_EQ(text.stageNeedsBorder(), c.type == CPicText::textInput && !c.ownBorder);
        DrawContext ctx = Context(++under, c.inView ? View() : nullptr);
        StageDisplayObject* d = text.stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(player.LastCall(d->Atom(), "DrawTextOutlineShape") != nullptr, c.shown);
        text.ClearStage(under, &player);
    }
}

TEST_F(PicTextStageTest, ASelectedTextShowsHandlesOfItsKind)
{
    for (int type : {CPicText::textStatic, CPicText::textInput}) {
        SCOPED_TRACE(type);
        CPicText text;
        Fill(text, type);
        text.SetSelected(true);
        DrawContext ctx = Context(parent, View());
        StageDisplayObject* d = text.stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        ASSERT_NE(player.LastCall(d->Atom(), "Select"), nullptr);
        EXPECT_EQ(player.CallCount(d->Atom(), "drawFilledRectangle"), type == CPicText::textInput ? 8 : 4);
        text.SetSelected(false);
        text.ClearStage(parent, &player);
    }
}

// The handles stand at the selection bounds' corners, then, for an input
// text, at the middles of its left and right sides and of its top and
// bottom, each numbered by its place in that order.
TEST_F(PicTextStageTest, TheHandlesComeInTheirOrder)
{
    for (int type : {CPicText::textStatic, CPicText::textInput}) {
        SCOPED_TRACE(type);
        CPicText text;
        Fill(text, type);
        text.SetSelected(true);
        DrawContext ctx = Context(parent, View());
        StageDisplayObject* d = text.stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        SRECT r;
        bool found = false;
        text.GetSelectionBounds(d->FrameNumber(), r, found);
        ASSERT_FALSE(RectIsEmpty(&r));
        const double l = r.xmin / 20.0, t = r.ymin / 20.0, rt = r.xmax / 20.0, b = r.ymax / 20.0;
        const double cx = SCOORD((int64_t(r.xmin) + r.xmax) / 2) / 20.0, cy = SCOORD((int64_t(r.ymin) + r.ymax) / 2) / 20.0;
        const std::vector<std::vector<double>> all = {{l, t}, {l, b}, {rt, t}, {rt, b}, {l, cy}, {rt, cy}, {cx, t}, {cx, b}};
        const size_t count = type == CPicText::textInput ? 8 : 4;
        std::vector<std::vector<double>> drawn;
        for (const auto& call : player.CallsOn(d->Atom()))
            if (call.name == "drawFilledRectangle")
                drawn.push_back(player.Numbers(&call));
        ASSERT_EQ(drawn.size(), count);
        for (size_t i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(drawn[i].size(), 3u);
            EXPECT_EQ(drawn[i][0], all[i][0]);
            EXPECT_EQ(drawn[i][1], all[i][1]);
            EXPECT_EQ(int(drawn[i][2]) >> 12, int(i) + 1) << "numbered by its place";
        }
        text.SetSelected(false);
        text.ClearStage(parent, &player);
    }
}

// The transform tools draw their own handles over a selection: the text
// is framed as selected there, without handles of its own.
TEST_F(PicTextStageTest, ATransformModeDrawsNoHandlesOfTheText)
{
    for (bool transforming : {false, true}) {
        SCOPED_TRACE(transforming);
        player.m_transformMode = transforming;
        CPicText text;
        Fill(text, CPicText::textInput);
        text.SetSelected(true);
        DrawContext ctx = Context(parent, View());
        StageDisplayObject* d = text.stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        ASSERT_NE(player.LastCall(d->Atom(), "Select"), nullptr);
        EXPECT_TRUE(d->ShowsSelection());
        EXPECT_EQ(player.CallCount(d->Atom(), "drawFilledRectangle"), transforming ? 0 : 8);
        text.SetSelected(false);
        text.ClearStage(parent, &player);
    }
    player.m_transformMode = false;
}

// While a view edits the text in place the editor keeps it: updates leave
// it alone until editing ends.
TEST_F(PicTextStageTest, TheTextBeingEditedIsLeftToTheEditor)
{
    CPicText edited;
    Fill(edited, CPicText::textInput);
    CPicText other;
    Fill(other, CPicText::textInput);
    DrawContext ctx = Context(parent);
    StageDisplayObject* e = edited.stageDraw(&ctx);
    ctx = Context(parent);
    StageDisplayObject* o = other.stageDraw(&ctx);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(o, nullptr);
    const std::string editedLoads = "LoadText " + std::to_string(e->Atom());
    const std::string otherLoads = "LoadText " + std::to_string(o->Atom());
    player.m_activeText = &edited;
    EXPECT_FALSE(edited.UpdateSelf(&player));
    EXPECT_FALSE(edited.UpdateSelf(nullptr)) << "its display objects' player edits it";
    EXPECT_TRUE(other.UpdateSelf(&player));
    EXPECT_EQ(Lines(editedLoads), 1);
    EXPECT_EQ(Lines(otherLoads), 2);
    player.m_activeText = nullptr;
    EXPECT_TRUE(edited.UpdateSelf(&player));
    EXPECT_EQ(Lines(editedLoads), 2) << "editing ended";
    edited.ClearStage(parent, &player);
    other.ClearStage(parent, &player);
}

// The painted outlines of an editable field with its own border sit on its
// box, white with a black outline a twip wide, as the renderer draws it;
// other texts have no box.
TEST_F(PicTextStageTest, AFieldWithItsOwnBorderIsPaintedOnItsWhiteBox)
{
    const struct
    {
        int type;
        bool border;
        bool boxed;
    } cases[] = {
        {CPicText::textDynamic, true, true},
        {CPicText::textInput, true, true},
        {CPicText::textInput, false, false},
        {CPicText::textStatic, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.border));
        CPicText text;
        Fill(text, c.type);
        text.editFlags = c.border ? (text.editFlags | CPicText::kBorder) : (text.editFlags & ~CPicText::kBorder);
        text.matrix.tx = 300;
        text.matrix.ty = 100;
        SHAPE shape;
        ASSERT_EQ(ShapeInit(&shape, nullptr), 0);
        ASSERT_TRUE(text.stageTextShape(&shape));
        bool white = false, glyphs = false;
        for (int i = 0; i < shape.nFills; ++i) {
            white = white || shape.fills[i].color.all == 0xFFFFFFFFu;
            glyphs = glyphs || shape.fills[i].color.all == 0xFF000000u;
        }
        bool outline = false;
        for (int i = 0; i < shape.nLines; ++i)
            outline = outline || (shape.lines[i].thickness == 1 && shape.lines[i].fill.color.all == 0xFF000000u);
        EXPECT_EQ(white, c.boxed);
        EXPECT_EQ(outline, c.boxed);
        EXPECT_TRUE(glyphs) << "the glyphs are there in every case";
        SRECT tight, stroked;
        ShapeBounds(&shape, 0, &tight, &stroked);
        if (c.boxed) {
            // In the text's own space (shape units): the box where the field lies.
            EXPECT_EQ(tight.xmin >> shapeUnitShift, text.visibleBounds.xmin);
            EXPECT_EQ(tight.xmax >> shapeUnitShift, text.visibleBounds.xmax);
            EXPECT_EQ(tight.ymin >> shapeUnitShift, text.visibleBounds.ymin);
            EXPECT_EQ(tight.ymax >> shapeUnitShift, text.visibleBounds.ymax);
        }
        ShapeFree(&shape);
    }
}

// The tab label: the relative tab index at the text's bounds while the
// document shows tab labels (its mode's bit 0 clear), else none.
TEST_F(PicTextStageTest, TheTabLabelFollowsTheIndexAndTheDocumentsTabOrderMode)
{
    TimelineDocument t;
    CPicLayer* layer = t.AddLayer({1});
    auto* text = new CPicText;
    Fill(*text, CPicText::textDynamic);
    text->matrix.tx = 400;
    text->matrix.ty = 200;
    layer->FindFrame(0)->AddChild(text);
    text->SetAccessibiltyInfoDirect(false, CString(), CString(), CString(), CString(u"4"), false, false);
    DrawContext ctx = Context(parent);
    StageDisplayObject* d = text->stageDraw(&ctx);
    ASSERT_NE(d, nullptr);
    for (int mode : {1, 2, 3, 0}) {
        SCOPED_TRACE(mode);
        t.doc.SetTabOrderMode(mode);
        EXPECT_EQ(text->stageFrameType(), mode & 1 ? 0 : 4);
        text->stageUpdateTabOrderModeImpl();
        const std::vector<double> label = player.Numbers(player.LastCall(d->Atom(), "tabOrder"));
        ASSERT_EQ(label.size(), 3u);
        EXPECT_EQ(label[0], mode & 1 ? 0 : 4);
        if (!(mode & 1)) {
            CPicBounds bounds;
            text->GetBounds(&bounds);
            EXPECT_EQ(label[1], bounds.m_rect.xmin / 20.0) << "at the text's bounds";
            EXPECT_EQ(label[2], bounds.m_rect.ymin / 20.0);
        }
    }
    EXPECT_TRUE(text->ClearStage(parent, &player));
}

// The text answers for its own selection feedback whichever way it is
// reached: the object's matrix, transforms, 3D transforms and the edge
// setting change all ask the text's own rule, so a locked selected text
// never shows the selection of a plain object.
TEST_F(PicTextStageTest, EveryWayToTheSelectionAsksTheTextsOwnRule)
{
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "not locked");
        CPicText text;
        Fill(text, CPicText::textStatic);
        text.SetSelected(true);
        text.Lock(locked, false);
        DrawContext ctx = Context(parent, View());
        ctx.flags |= kDrawActiveView;
        StageDisplayObject* d = text.stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        CPicObj& object = text;
        MATRIX identity;
        MatrixIdentity(&identity);
        const double flat[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const struct {
            const char* name;
            std::function<void()> run;
        } ways[] = {
            {"drawn", [] {}},
            {"its matrix", [&] { object.UpdateDisplayMatrix(true); }},
            {"a transform", [&] { object.UpdateDisplayTransform(&identity, 0); }},
            {"a 3D transform", [&] { object.UpdateDisplayTransform(flat, &player); }},
            {"the edge setting", [&] { object.UpdateSelectionForHideEdgesAndDisplayBezierCurveHandles(); }},
        };
        for (const auto& way : ways) {
            SCOPED_TRACE(way.name);
            const int before = player.CallCount(d->Atom(), "Select");
            way.run();
            const int after = player.CallCount(d->Atom(), "Select");
            if (locked) {
                EXPECT_EQ(after, 0);
                EXPECT_FALSE(player.DisplayOf(d).selectionSprite);
            } else {
                EXPECT_GT(after, std::string(way.name) == "drawn" ? 0 : before);
            }
        }
        text.SetSelected(false);
        text.ClearStage(parent, &player);
    }
}

} // namespace
