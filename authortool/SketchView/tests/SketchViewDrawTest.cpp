// What the stage view draws and in which order: onion skins, masks, guides,
// scale-9 guides; and Escape.
#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/GuideLine.h"
#include "SketchViewFixture.h"
#include "orrin/Commands.h"
#include "playerengine/AuthorSound.h"

namespace {

using namespace sketchviewtest;

// Seven one-frame keyframes with the onion markers at 1 and 5 around active frame 3 must give five
// shapes in frame order; frames 0 and 6 lie outside the markers. Both onion modes share the checks
// and differ only in how a skin is dimmed.
TEST(SketchViewDraw, OnionSkinsAroundTheActiveFrame)
{
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1, 1, 1, 1, 1, 1, 1});
    for (int i = 0; i < 7; ++i)
        AddFilledRect(layer->FindFrame(i), SRECT{100 * i, 100 * i + 50, 0, 50}, kRed);
    TestSketchView view;
    view.SetPage(&d.scene);
    view.SetActiveFrame(3);
    view.SetOnionMarkers(1, 5);
    struct Case {
        int mode;
        bool alpha;   // filled skins dim through alpha, outline skins fade to white
    } cases[] = {{CSketchView::kShowBetween, true},
                 {CSketchView::kShowBetween | CSketchView::kBetweenAsOutlines, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        view.SetOnionMode(c.mode);
        RecordingDraw draw;
        view.DrawPageContents(&draw, view.PageObj(), 3, false);
        ASSERT_EQ(draw.shapes.size(), 5u);
        // Amounts for frames 1 to 5 climb by 26 per frame; the step at 142 falls on the active
        // frame, which is not dimmed. Filled skins use half the amount as alpha, so frame 1 gets
        // 45; outline skins use it whole, so frame 1 is multiplied by 90 and gets 165 added.
        const int amounts[] = {90, 116, 0, 168, 194};
        for (int i = 0; i < 5; ++i) {
            const auto& s = draw.shapes[static_cast<size_t>(i)];
            SCOPED_TRACE(i + 1);
            EXPECT_EQ(s.frame, i + 1);
            if (i == 2) {
                EXPECT_EQ(s.cx.flags, 0);
                EXPECT_EQ(s.editable, layer->FindFrame(3));
                EXPECT_TRUE(s.colour);
                continue;
            }
            EXPECT_EQ(s.editable, nullptr);
            if (c.alpha) {
                EXPECT_EQ(s.cx.aa, amounts[i] / 2);
                EXPECT_TRUE(s.colour);
            } else {
                EXPECT_EQ(s.cx.ra, amounts[i]);
                EXPECT_EQ(s.cx.rb, 255 - amounts[i]);
                EXPECT_FALSE(s.colour);
            }
        }
        // The skins' colour transform must not remain set on the draw target, or whatever is drawn
        // next would be dimmed too.
        EXPECT_EQ(draw.colorTransform.flags, 0);
    }
    // Without onion skins only the active frame is drawn; with edges hidden
    // nothing is selectable.
    view.SetOnionMode(0);
    RecordingDraw plain;
    view.DrawPageContents(&plain, view.PageObj(), 3, false);
    ASSERT_EQ(plain.shapes.size(), 1u);
    EXPECT_EQ(plain.shapes[0].editable, layer->FindFrame(3));
    view.SetHideEdges(true);
    RecordingDraw hidden;
    view.DrawPageContents(&hidden, view.PageObj(), 3, false);
    ASSERT_EQ(hidden.shapes.size(), 1u);
    EXPECT_EQ(hidden.shapes[0].editable, nullptr);
    EXPECT_FALSE(view.PlaybackLocked());
}

TEST(SketchViewDraw, MasksClipOnlyWhenBothLayersAreLocked)
{
    StageDocument d;
    CPicLayer* content = d.AddLayer({1});
    CPicLayer* mask = d.AddLayer({1});
    AddFilledRect(content->FindFrame(0), SRECT{0, 100, 0, 100}, kRed);
    AddFilledRect(mask->FindFrame(0), SRECT{0, 50, 0, 50}, 0xFF0000FFu);
    // A later layer goes above the earlier ones, so the mask lies over the content. SetClipper
    // ties the content to it and locks both, as the asserts confirm.
    mask->SetClipper(true, true);
    ASSERT_EQ(content->ClippedBy(), mask);
    ASSERT_TRUE(content->IsLayerLocked());
    ASSERT_TRUE(mask->IsLayerLocked());
    TestSketchView view;
    view.SetPage(&d.scene);
    RecordingDraw locked;
    view.DrawPageContents(&locked, view.PageObj(), 0, false);
    // The mask's shape comes between DefineClip and BeginClip, where it only forms the clip; the
    // content follows between BeginClip and EndClip.
    EXPECT_EQ(locked.log, (std::vector<std::string>{"DefineClip", "shape", "BeginClip", "shape", "EndClip"}));
    // Unlocking the content layer alone is enough to drop the clip. Both shapes are then drawn as
    // ordinary artwork, bottom layer first.
    content->SetLocked(false, false);
    RecordingDraw unlocked;
    view.DrawPageContents(&unlocked, view.PageObj(), 0, false);
    EXPECT_EQ(unlocked.log, (std::vector<std::string>{"shape", "shape"}));
    ASSERT_EQ(unlocked.shapes.size(), 2u);
    EXPECT_EQ(unlocked.shapes[0].shape, &content->FindFrame(0)->shape);
    EXPECT_EQ(unlocked.shapes[1].shape, &mask->FindFrame(0)->shape);
}

TEST(SketchViewDraw, GuidesAndScale9GuidesOfASymbol)
{
    StageDocument d;
    d.AddLayer({1});
    d.doc.ShowGuides(true);
    // The first argument chooses the direction: false is a horizontal guide at y 300, true a
    // vertical one at x 500.
    CGuideLine ruler(false, 300);
    d.content->AddGuide(ruler);
    d.scene.SetSymbolNumber(1);
    d.scene.SetScale9(true);
    d.content->GetScale9Guides().push_back(CGuideLine(true, 500));
    TestSketchView view;
    view.SetPage(&d.scene);
    ASSERT_TRUE(view.IsSymbolMode());
    RecordingDraw draw;
    view.DrawContent(&draw);
    // The scale-9 guide is recognised by its dashes, the ruler guide by its colour; the counts
    // catch one that is missing or drawn twice.
    int dashed = 0, solid = 0;
    for (const auto& p : draw.Lines()) {
        if (p.line.style == SHAPE_LINE::lineDashed) {
            ++dashed;
            EXPECT_EQ(p.line.param1, 80);
            EXPECT_EQ(p.line.param2, 80);
            EXPECT_EQ(p.line.thickness, 1);
            EXPECT_EQ(p.line.fill.color.all, 0xFF555555u);
            EXPECT_EQ(p.points[0].x, 500);
        } else if (p.line.fill.color.all == 0xFF58FFFFu) {
            ++solid;
            EXPECT_EQ(p.points[0].y, 300);
        }
    }
    EXPECT_EQ(dashed, 1);
    EXPECT_EQ(solid, 1);
    // The registration point of the symbol.
    EXPECT_NE(std::find(draw.log.begin(), draw.log.end(), "handle 4 0,0"), draw.log.end());
}

// Claims each command by returning true but only notes its id, so handling a command here changes
// nothing else.
class RecordingHandler : public orrin::uisupport::CommandHandlerBase
{
public:
    bool DoHandleCommand(std::int32_t id) override
    {
        handled.push_back(id);
        return true;
    }
    std::vector<std::int32_t> handled;
};

TEST(SketchViewDraw, EscapeDeselectsOrEndsTextEditing)
{
    auto& registry = orrin::uisupport::CommandRegistry::Get();
    // An id of 0 means the name is not registered yet. The id is read back afterwards, since it
    // need not be 30123.
    if (registry.CommandIDForName(u"Edit.DeselectAll") == 0) {
        ASSERT_TRUE(registry.RegisterCommand(u"Edit.DeselectAll", 30123));
    }
    const int32_t id = registry.CommandIDForName(u"Edit.DeselectAll");
    RecordingHandler handler;
    handler.SetAsCurrentCommandHandler(true);

    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    auto* object = new CPicObj(false);
    layer->FindFrame(0)->AddChild(object);
    object->SetSelected(true);
    TestSketchView view;
    view.SetPage(&d.scene);
    view.SetPlaying(true);
    // A sound playing on the mix (a second of silence on a still clock).
    auto* const clock = CAuthorSoundMix::s_clockMs;
    // With time standing still the sound cannot run out by itself, so a stopped channel later on
    // is the work of OnCancelEdit. The clock pointer is static and has to be put back afterwards.
    CAuthorSoundMix::s_clockMs = [] { return int64_t{5000}; };
    CAuthorSound sound;
    sound.format = 0x02;
    sound.nSamples = 5512;
    sound.samples = CSampleBuffer::Create(sound.SizeBytes());
    auto* channel = new CAuthorSoundChannel;
    // The test's own reference keeps the channel valid for the IsPlaying check after the sound has
    // been stopped.
    channel->AddRef();
    channel->SetSound(sound);
    CAuthorSoundMix::theSoundMix()->AddSound(channel, 10);
    ASSERT_TRUE(channel->IsPlaying());
    CPicObj text(false);
    view.SetEditedText(&text);
    // The first Escape stops sound and playback and ends the text editing, but leaves the
    // selection alone and sends no command.
    view.OnCancelEdit();
    EXPECT_FALSE(channel->IsPlaying());
    channel->Release();
    CAuthorSoundMix::s_clockMs = clock;
    EXPECT_FALSE(view.Playing());
    EXPECT_EQ(view.ActiveText(), nullptr);
    EXPECT_TRUE(object->IsSelected());
    EXPECT_TRUE(handler.handled.empty());
    // With no text being edited, the second Escape deselects and sends Edit.DeselectAll. The
    // handler only records, so the deselection is not its doing.
    view.OnCancelEdit();
    EXPECT_FALSE(object->IsSelected());
    EXPECT_EQ(handler.handled, std::vector<std::int32_t>{id});
    // The handler is a local object, so it must stop being the current one before it goes out of
    // scope.
    orrin::uisupport::CommandHandlerBase::SetCurrentCommandHandler(nullptr);
}

TEST(SketchViewDraw, GradientGuidesFollowTheFillKind)
{
    struct Case {
        uint8_t kind;
        size_t paths;
    } cases[] = {{0x40, 1}, {0x10, 2}, {0x12, 2}, {0x00, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        RecordingDraw draw;
        SHAPE_FILL fill{};
        fill.style = c.kind;
        fill.matrix = MATRIX{fixed1, 0, 0, fixed1, 1000, 2000};
        const SRECT r{-16384, 16384, -16384, 16384};
        // Only the fill kind changes between the cases, so it alone accounts for one, two or no
        // guide paths.
        DrawGradientGuides(&draw, &fill, &r, 20, nullptr);
        ASSERT_EQ(draw.paths.size(), c.paths);
        for (const auto& p : draw.paths) {
            EXPECT_EQ(p.line.thickness, 20);
            EXPECT_EQ(p.line.fill.color.all, 0xFF000000u);
        }
        if (c.kind == 0x12) {
            // The horizontal diameter through the moved centre.
            const auto& d = draw.paths[1].points;
            ASSERT_EQ(d.size(), 2u);
            EXPECT_EQ(d[0].y, 2000);
            EXPECT_EQ(d[1].y, 2000);
            // A sum of 2000 puts the midpoint at x 1000, the matrix's tx, whatever the length of
            // the line.
            EXPECT_EQ(d[0].x + d[1].x, 2000);
        }
    }
}

TEST(SketchViewDraw, PlayerUnderlayAndOverlayStayInTheirRectangle)
{
    StageDocument d;
    d.AddLayer({1});
    CGuideLine guide(true, 2000);   // x = 100 px
    d.content->AddGuide(guide);
    d.doc.ShowGuides(true);
    TestSketchView view;
    view.SetPage(&d.scene);
    view.SetPasteboardMode(CStageView::kWithPasteboard);
    // 3277 is about 1/20 in 16.16 fixed point, so 20 document units make a pixel and the guide at
    // 2000 falls on column 100.
    view.SetZoomMatrix(MATRIX{3277, 0, 0, 3277, 0, 0});
    CBitBuffer bits;
    ASSERT_TRUE(bits.CreateBits(700, 500));
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 700; ++x)
            bits.Row(y)[x] = 0xFF123456u;
    // The rectangle is x, y, width and height, so the underlay covers columns 500 to 699. Column
    // 450 must keep the marker colour; the stage's right edge falls between columns 520 and 600.
    view.DrawUnderOverLay(&bits, StageDeviceRect{500, 0, 200, 500}, true);
    EXPECT_EQ(bits.Pixel(450, 100), 0xFF123456u);   // outside the rectangle
    EXPECT_EQ(bits.Pixel(520, 100), kWhite);        // stage
    EXPECT_EQ(bits.Pixel(600, 100), GetNUBRAPasteboardColor());
    // The overlay keeps the player's pixels and draws the guide on them.
    view.DrawUnderOverLay(&bits, StageDeviceRect{0, 0, 300, 500}, false);
    EXPECT_EQ(bits.Pixel(50, 100), 0xFF123456u);
    EXPECT_NE(bits.Pixel(100, 100), 0xFF123456u);
    EXPECT_EQ(bits.LockCount(), 0);
}

} // namespace
