// The sound envelope editor over its model, on a 600 by 320 control: what
// it paints (envelope, handles, shading, markers, loop lines, rulers), the
// presses and drags that add, move and remove points and move the in and
// out markers, zooming, the scroll bar and the cursor.
#include "ui/UI_TarvelControls_Kesto/EnvelopeEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "nubraui/controls/ScrollBar.h"
#include "nubraui/ui/Input.h"
#include "playerengine/AuthorSound.h"
#include "revozodod/Errors.h"
#include "ui/UI_TarvelControls_Kesto/tests/ControlsTestSupport.h"

namespace tarvel {
namespace {

using nubraui::ui::MouseEvent;
using nubraui::ui::UI_NodeManager;
using testing::DrawCall;
using testing::RecordingDrawbot;

// A 16-bit mono 44.1 kHz sound of `samples` frames, its samples a ramp.
CAuthorSound LoadedSound(uint32_t samples)
{
    CAuthorSound sound;
    sound.format = static_cast<uint16_t>(soundformat::k16Bit | 3 << 2);
    sound.nSamples = samples;
    // One mono 16-bit frame takes two bytes, so 441000 frames need 882000. The size_t keeps the
    // product from wrapping in 32 bits.
    sound.samples = CSampleBuffer::Create(size_t{samples} * 2);
    auto* data = reinterpret_cast<int16_t*>(sound.samples->Data());
    // The ramp climbs by 16 a frame from -16000 to 15984 and starts again every 2000 frames, which
    // stays within int16_t.
    for (uint32_t i = 0; i < samples; ++i)
        data[i] = static_cast<int16_t>((i % 2000) * 16 - 16000);
    sound.dataLen = samples * 2;
    return sound;
}

MouseEvent Mouse(int action, float x, float y, int clicks = 1)
{
    return MouseEvent(action, 1, clicks, {x, y}, 0);
}

// 10 s of sound; the envelope area is 585 px wide at 75 samples a pixel
// (zoom 2), its left edge at x 7.5, the first channel's bottom at y 139.5.
struct EditorFixture {
    // The model is given the address of `sound` and the editor that of `model`, so a fixture must
    // not be copied or moved. Members are destroyed in reverse order of declaration, which takes
    // the editor first, then the model, then the sound.
    explicit EditorFixture(bool withSound = true, uint32_t samples = 441000)
        : sound(LoadedSound(samples)), model({0, 0, 600, 320})
    {
        // Without a sound no envelope is set either, and the model is left with no points.
        if (withSound) {
            model.SetSound(&sound, nullptr);
            model.SetInOut(0, static_cast<int>(samples));
            model.SetEnvelope(SoundEnvelope{});
        }
        editor = std::make_shared<EnvelopeEditor>();
        editor->UI_SetSize(600, 320);
        editor->UI_SetShown(true);
        editor->SetSndEnvelopeModel(&model);
    }
    // The node manager outlives the fixture, so a drag that a test leaves running is ended here,
    // while the editor still exists and before the next test begins.
    ~EditorFixture() { UI_NodeManager::Get(true)->EndInputCapture(true); }

    RecordingDrawbot Paint()
    {
        RecordingDrawbot d;
        editor->UI_Draw(d);
        return d;
    }
    // A press, moves through `path` and the release at its last point.
    void Drag(float x, float y, const std::vector<std::pair<float, float>>& path)
    {
        // The press goes straight to the editor, which may start an input capture. The moves and
        // the release go through the node manager, so they reach the editor by way of that
        // capture.
        editor->UI_DoMouseEvent(editor.get(), Mouse(MouseEvent::kPress, x, y));
        for (const auto& [px, py] : path)
            UI_NodeManager::Get(true)->DispatchMouseEvent(Mouse(MouseEvent::kMove, px, py));
        // With an empty path the release falls where the press was, which makes a plain click.
        const auto last = path.empty() ? std::pair<float, float>{x, y} : path.back();
        UI_NodeManager::Get(true)->DispatchMouseEvent(Mouse(MouseEvent::kRelease, last.first, last.second));
    }
    // Puts points (mark, level of both channels) in directly.
    void SetPoints(const std::vector<std::pair<int, int>>& points)
    {
        // Writes the model's arrays past the editor, so no clamping or sorting takes place here;
        // the callers list their marks in ascending order.
        model.pointCount = static_cast<int>(points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            model.marks[i] = points[i].first;
            model.levels1[i] = model.levels2[i] = points[i].second;
        }
    }
    // The division is done in integers, so a mark inside a pixel gives that pixel's left edge:
    // 7500 and 7574 both give 107.5. It holds for zoom 2 with the view at the start of the sound.
    float X(int mark) const { return 7.5f + float(mark / 75); }

    CAuthorSound sound;
    SndEnvelopeModel model;
    std::shared_ptr<EnvelopeEditor> editor;
};

bool IsColour(const DrawCall& call, float grey)
{
    // Compares exactly and leaves alpha out; the greys asked for, 0 and 0.5, have exact float
    // values.
    return call.color.red == grey && call.color.green == grey && call.color.blue == grey;
}

// Handles: 7 px squares, white with a black outline or filled black.
std::vector<DrawCall> Handles(const RecordingDrawbot& d, bool filled)
{
    std::vector<DrawCall> out;
    for (const DrawCall& c : d.calls) {
        // Exact comparison works because handle edges lie on half pixels, which floats hold
        // exactly.
        const bool square = c.rect.right - c.rect.left == 7 && c.rect.bottom - c.rect.top == 7;
        if (!square)
            continue;
        // An open handle is counted by its outline alone, so its white fill does not count it a
        // second time.
        if (filled ? (c.kind == DrawCall::kFill && IsColour(c, 0)) : c.kind == DrawCall::kRect)
            out.push_back(c);
    }
    return out;
}

// Vertical grey lines over the first channel's full height.
int ChannelLines(const RecordingDrawbot& d)
{
    int count = 0;
    // The in line, the out line and the loop lines all share this look, so the count is their sum
    // and callers must know which of them to expect.
    for (const DrawCall& c : d.Of(DrawCall::kLine))
        if (IsColour(c, 0.5f) && c.rect.top == 4 && c.rect.bottom == 144 && c.rect.left == c.rect.right)
            ++count;
    return count;
}

TEST(EnvelopeEditorTest, WithoutASoundEachChannelIsAFlatLineAtTheBottomWithOneOpenHandle)
{
    EditorFixture f(false);
    ASSERT_EQ(0, f.model.pointCount);
    const RecordingDrawbot d = f.Paint();
    std::vector<DrawCall> black;
    for (const DrawCall& c : d.Of(DrawCall::kLine))
        if (IsColour(c, 0))
            black.push_back(c);
    ASSERT_EQ(2u, black.size());
    // The two bottoms belong to the first and second channel. The right end is the left edge plus
    // the area's width, 7.5 + 585 = 592.5.
    for (const auto& [line, bottom] : {std::pair{black[0], 139.5f}, std::pair{black[1], 304.5f}}) {
        EXPECT_FLOAT_EQ(7.5f, line.rect.left);
        EXPECT_FLOAT_EQ(592.5f, line.rect.right) << "cut at the right edge";
        EXPECT_FLOAT_EQ(bottom, line.rect.top);
        EXPECT_FLOAT_EQ(bottom, line.rect.bottom);
    }
    EXPECT_EQ(2u, Handles(d, false).size());
    EXPECT_TRUE(Handles(d, true).empty());
    EXPECT_EQ(0, ChannelLines(d)) << "no in or out lines without a sound";
    EXPECT_FALSE(f.editor->IsInMarkerShown());
    EXPECT_FALSE(f.editor->IsOutMarkerShown());
}

TEST(EnvelopeEditorTest, AZeroSizedEditorOrOneWithoutModelPaintsOnlyWhatItCan)
{
    EditorFixture f;
    f.editor->UI_SetSize(0, 320);
    EXPECT_TRUE(f.Paint().calls.empty());
    EnvelopeEditor bare;
    bare.UI_SetSize(600, 320);
    RecordingDrawbot d;
    bare.UI_Draw(d);
    ASSERT_EQ(1u, d.calls.size()) << "the white background alone";
    // Without a model the press still counts as handled, but it starts no capture.
    EXPECT_TRUE(bare.UI_DoMouseEvent(&bare, Mouse(MouseEvent::kPress, 100, 60)));
    EXPECT_EQ(UI_NodeManager::Get(true)->GetInputCapture(), nullptr);
}

TEST(EnvelopeEditorTest, PressesAddOrTakePointsAndDragsMoveOrRemoveThem)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> points;  // before: mark, level
        float pressX, pressY;
        std::vector<std::pair<float, float>> path;
        int count;        // points after the release
        int index;        // a point to check after
        int mark, level;  // its mark and first-channel level
    };
    // Marks come from x at 75 samples a pixel and levels from the distance above the channel's
    // bottom, fraction dropped: a drag to (317.5, 50) gives 310 * 75 and 139.5 - 50 = 89.5, so 89.
    // Levels run from 0 at the bottom to 131 at y 8.5. Below the channel, y 159 keeps the point at
    // level 0 and y 161 removes it on release.
    const std::vector<Case> cases = {
        {"a press adds a point and drags it", {{0, 131}}, 307.5f, 60, {{317.5f, 50}}, 2, 1, 310 * 75, 89},
        {"a point stops at its left neighbour", {{7500, 131}, {15000, 100}, {30000, 50}}, 207.5f, 39.5f,
         {{20, 39.5f}}, 3, 1, 7500, 100},
        {"the last point stops at the area's right end", {{0, 131}, {15000, 100}}, 207.5f, 39.5f,
         {{610, 39.5f}}, 2, 1, 585 * 75, 100},
        {"dragged 21 px out and released: removed", {{0, 131}, {15000, 100}}, 207.5f, 39.5f,
         {{207.5f, 161}}, 1, 0, 0, 131},
        {"20 px out is still inside", {{0, 131}, {15000, 100}}, 207.5f, 39.5f, {{207.5f, 159}}, 2, 1, 15000, 0},
        {"out and back: kept, not moved on re-entering", {{0, 131}, {15000, 100}}, 207.5f, 39.5f,
         {{207.5f, 200}, {250, 60}}, 2, 1, 15000, 100},
        {"the only point is never removed and follows", {{0, 131}}, 7.5f, 8.5f, {{107.5f, 250}}, 1, 0, 100 * 75, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditorFixture f;
        f.SetPoints(c.points);
        f.Drag(c.pressX, c.pressY, c.path);
        EXPECT_EQ(c.count, f.model.pointCount);
        // Where the point was removed, the row names index 0 to show that its neighbour kept its
        // mark and level.
        EXPECT_EQ(c.mark, f.model.marks[c.index]);
        EXPECT_EQ(c.level, f.model.levels1[c.index]);
        // The release must clear the drag state and the removed index whether the point was kept
        // or dropped, or the next drag would start from stale values.
        EXPECT_FALSE(f.editor->IsDragging());
        EXPECT_EQ(-1, f.editor->GetRemovedIndex());
    }
}

// With the in point 100 px into the sound, the first point dragged left

// A press on an envelope without points makes the only point; the other
// channel, having no neighbour to take a level from, gets full volume
// whatever its arrays held before.
TEST(EnvelopeEditorTest, TheOnlyPointAddedGivesTheOtherChannelFullVolume)
{
    struct Case {
        const char* what;
        float pressY;
        int active, other;  // channel 1 or 2
        int level;          // the pressed channel's level
    };
    // Each level is measured from its own channel's bottom: 139.5 - 60 = 79.5 gives 79, and 304.5
    // - 260 = 44.5 gives 44.
    for (const Case& c : {Case{"left channel", 60, 1, 2, 79}, Case{"right channel", 260, 2, 1, 44}}) {
        SCOPED_TRACE(c.what);
        EditorFixture f;
        f.SetPoints({});
        // The arrays are filled with 7 beyond the zero points in use, so a level left over from
        // them would show up as 7 in place of 131.
        f.model.levels1[0] = f.model.levels2[0] = 7;
        f.Drag(307.5f, c.pressY, {});
        ASSERT_EQ(1, f.model.pointCount);
        EXPECT_EQ(300 * 75, f.model.marks[0]);
        // The null entry at index 0 lets `active` and `other` index the array by channel number.
        const int* levels[] = {nullptr, f.model.levels1, f.model.levels2};
        EXPECT_EQ(c.level, levels[c.active][0]);
        EXPECT_EQ(131, levels[c.other][0]);
    }
}
// stops there.
TEST(EnvelopeEditorTest, TheFirstPointStopsAtTheInPoint)
{
    EditorFixture f;
    // The in point lies at 7500 / 75 = 100 px, x 107.5. The drag to x 20 asks for a mark near 900,
    // below the in point, so the mark stays at 7500.
    f.model.SetInOut(7500, 441000);
    f.SetPoints({{7500, 131}, {15000, 100}});
    f.Drag(f.X(7500), 8.5f, {{20, 8.5f}});
    ASSERT_EQ(2, f.model.pointCount);
    EXPECT_EQ(7500, f.model.marks[0]);
    EXPECT_EQ(131, f.model.levels1[0]);
    EXPECT_EQ(15000, f.model.marks[1]);
}

TEST(EnvelopeEditorTest, ANewPointIsFilledWhileDraggedAndTheEnvelopeLosesAPointDraggedOut)
{
    EditorFixture f;
    // The press and the moves are sent one by one instead of through Drag, because the state to
    // check exists only while the button is down.
    f.editor->UI_DoMouseEvent(f.editor.get(), Mouse(MouseEvent::kPress, 307.5f, 60));
    ASSERT_EQ(2, f.model.pointCount);
    EXPECT_EQ(131, f.model.levels2[1]) << "the other channel copies its only point";
    EXPECT_EQ(2u, Handles(f.Paint(), true).size()) << "its handle in each channel";
    UI_NodeManager::Get(true)->DispatchMouseEvent(Mouse(MouseEvent::kMove, 307.5f, 400));
    // While the pointer is outside, the point is marked by its index and left out of the painting.
    // Coming back in would still keep it, so it is the release that settles the removal.
    EXPECT_EQ(1, f.editor->GetRemovedIndex());
    EXPECT_EQ(EnvelopeEditor::kDragOutside, f.editor->GetDragState());
    const RecordingDrawbot out = f.Paint();
    EXPECT_EQ(2u, Handles(out, false).size()) << "one handle a channel: the point is shown removed";
    EXPECT_TRUE(Handles(out, true).empty());
    UI_NodeManager::Get(true)->DispatchMouseEvent(Mouse(MouseEvent::kRelease, 307.5f, 400));
    EXPECT_EQ(1, f.model.pointCount);
}

TEST(EnvelopeEditorTest, WithEightPointsAPressTakesTheNearerNeighbour)
{
    struct Case {
        float x;
        int taken;
    };
    // The points stand 50 px apart, so points 2 and 3 are at 100 and 150 px. A press at 110 is 10
    // px from one and 40 from the other and takes 2; at 125 the distances are equal and the right
    // one wins.
    for (const Case& c : {Case{7.5f + 110, 2}, Case{7.5f + 125, 3}, Case{7.5f + 140, 3}}) {
        SCOPED_TRACE(c.x);
        EditorFixture f;
        std::vector<std::pair<int, int>> eight;
        for (int i = 0; i < 8; ++i)
            eight.push_back({i * 50 * 75, 20});
        // Level 20 puts the handles at y 119.5, far below the press at y 30, so the choice rests
        // on the horizontal distance and not on hitting a handle.
        f.SetPoints(eight);
        f.editor->UI_DoMouseEvent(f.editor.get(), Mouse(MouseEvent::kPress, c.x, 30));
        // The envelope stays at eight points: the press takes an existing one where it would
        // otherwise add one.
        EXPECT_EQ(8, f.model.pointCount);
        EXPECT_EQ(c.taken, f.model.selectedPoint);
    }
}

TEST(EnvelopeEditorTest, DoubleClickOnTheRulerResetsInAndOut)
{
    EditorFixture f;
    f.model.soundIn = 1000;
    f.model.soundOut = 20000;
    f.editor->UI_DoMouseEvent(f.editor.get(), Mouse(MouseEvent::kPress, 300, 60, 2));
    // The double click at y 60 lies in the first channel and works as an ordinary press there. Its
    // capture has to end before the second double click, which lands on the ruler between the
    // channels.
    UI_NodeManager::Get(true)->EndInputCapture(true);
    EXPECT_EQ(1000, f.model.soundIn) << "elsewhere it is a press";
    f.editor->UI_DoMouseEvent(f.editor.get(), Mouse(MouseEvent::kPress, 300, 150, 2));
    EXPECT_EQ(0, f.model.soundIn);
    EXPECT_EQ(441000, f.model.soundOut);
}

TEST(EnvelopeEditorTest, TheInMarkerCarriesThePointsAndStopsBeforeTheOutMarker)
{
    EditorFixture f;
    f.model.soundOut = 30000;  // its line at x 407.5
    f.SetPoints({{0, 131}, {15000, 60}});
    // Painting places the marker rectangles and sets the shown flags, so it must come before a
    // press can find a marker.
    f.Paint();
    ASSERT_TRUE(f.editor->IsInMarkerShown());
    ASSERT_TRUE(f.editor->IsOutMarkerShown());
    // A marker's rectangle begins 4 px left of its line: 7.5 - 4 = 3.5 and 407.5 - 4 = 403.5.
    EXPECT_FLOAT_EQ(3.5f, f.model.inMarkerRect.x);
    EXPECT_FLOAT_EQ(403.5f, f.model.outMarkerRect.x);
    // The press at x 5 is inside the marker but off its line, and the marker moves by the
    // pointer's travel: 100 px, or 7500 samples. Both points shift by the same amount, from 0 to
    // 7500 and from 15000 to 22500.
    f.Drag(5, 150, {{105, 150}});
    EXPECT_EQ(7500, f.model.soundIn);
    EXPECT_EQ(7500, f.model.marks[0]);
    EXPECT_EQ(22500, f.model.marks[1]);
    f.Paint();
    // The pointer travels past the out marker, but the rectangle stops at 403.5 - 8 = 395.5. Its
    // line is then at 399.5, 392 px into the area, so soundIn is 29400. The points keep their
    // spacing, which puts the second at 44400, beyond the out point.
    f.Drag(105, 150, {{560, 150}});
    EXPECT_FLOAT_EQ(395.5f, f.model.inMarkerRect.x) << "8 px before the out marker";
    EXPECT_EQ(392 * 75, f.model.soundIn);
    EXPECT_EQ(392 * 75, f.model.marks[0]);
    EXPECT_EQ(392 * 75 + 15000, f.model.marks[1]);
    EXPECT_EQ(30000, f.model.soundOut);
}

TEST(EnvelopeEditorTest, ZoomStopsAtItsEndsWithoutTouchingTheScrollBar)
{
    EditorFixture f;
    f.model.scroll = 400000;
    // The fixture opens at zoom level 2, so two steps reach level 0, the closest view.
    for (int i = 0; i < 2; ++i)
        f.editor->ZoomUp();
    ASSERT_FALSE(f.editor->CanZoomUp());
    auto* bar = f.editor->GetScrollBar();
    ASSERT_NE(bar, nullptr);
    // The values 5 and 6 do not match the view; any update of the bar would overwrite them, so
    // finding 5 again proves that none took place.
    bar->SetScrollValues(5, 6);
    f.editor->ZoomUp();
    EXPECT_EQ(0, f.model.GetZoomLevel());
    EXPECT_EQ(5, bar->GetValue()) << "no change, no update";
    EXPECT_EQ(400000, f.model.scroll) << "zooming keeps the left edge";
    while (f.editor->CanZoomDown())
        f.editor->ZoomDown();
    EXPECT_EQ(8, f.model.GetZoomLevel());
    // 400000 * 32767 is about 13.1 billion, too large for 32 bits. Adding half the sound's length
    // before dividing rounds to the nearest step, here 29721.
    EXPECT_EQ((400000LL * 32767 + 441000 / 2) / 441000, static_cast<long long>(bar->GetValue()))
        << "the bar's value computed in 64 bits";
    const int scroll = f.model.scroll;
    bar->SetScrollValues(7, 8);
    f.editor->ZoomDown();
    EXPECT_EQ(8, f.model.GetZoomLevel());
    EXPECT_EQ(7, bar->GetValue()) << "no change at the far end either";
    EXPECT_EQ(scroll, f.model.scroll);
}

TEST(EnvelopeEditorTest, TheScrollBarMovesTheViewBothWaysAlike)
{
    EditorFixture f;
    auto* bar = f.editor->GetScrollBar();
    ASSERT_NE(bar, nullptr);
    bar->UI_UserChangedValue(16384, nubraui::controls::kChangeEditing);
    // The bar's range of 32767 stands for the whole sound, so 16384 scrolls to sample 220506,
    // fraction dropped.
    EXPECT_EQ(static_cast<int>(16384.0 * 441000 / 32767), f.model.scroll);
    bar->UI_UserChangedValue(0, nubraui::controls::kChangeValue);
    EXPECT_NE(0, f.model.scroll) << "only interactive changes count";
    f.editor->ZoomDown();
    // Zooming writes the view's position back to the bar. Sample 220506 is 16383.95 steps, which
    // comes back as 16384 because the conversion rounds.
    EXPECT_EQ(16384, bar->GetValue());
    // A press on the track right of the thumb scrolls by about one view.
    f.editor->ZoomUp();
    // The step back up restores 75 samples a pixel, on which the expected distance of 585 * 75
    // depends.
    const int start = f.model.scroll;
    const nubraui::ui::RectF track = bar->GetFrame();
    f.editor->UI_DoMouseEvent(f.editor.get(), Mouse(MouseEvent::kPress, track.x + track.width - 2, track.y + 5));
    EXPECT_NEAR(f.model.scroll - start, 585 * 75, 75) << "one view: 585 px of 75 samples";
    EXPECT_EQ(UI_NodeManager::Get(true)->GetInputCapture(), nullptr) << "no drag of the envelope";
    // The message names the editor as its sender, while the handler expects a scroll bar; the
    // failed cast must leave the scroll position untouched.
    nubraui::controls::UI_ControlChangedMessage notABar{f.editor.get(), nubraui::controls::kChangeEditing, 0};
    const int before = f.model.scroll;
    try {
        f.editor->OnScrollBarChanged(&notABar);
        ADD_FAILURE() << "a message of another control is a wrong cast";
    } catch (const revozodod::Exception& e) {
        EXPECT_STREQ(e.what(), "$$$/revozodod/utility/Error/InvalidTypeConversion=Invalid type conversion.");
    }
    EXPECT_EQ(before, f.model.scroll);
}

// The thumb taken and dragged: the view follows the pointer over the track
// (the track less the thumb stands for the whole sound), stops at either
// end, and the release ends the drag.
TEST(EnvelopeEditorTest, DraggingTheScrollBarsThumbScrollsWithThePointer)
{
    EditorFixture f;
    auto* bar = f.editor->GetScrollBar();
    ASSERT_NE(bar, nullptr);
    const nubraui::ui::RectF track = bar->GetFrame();
    const double span = bar->GetMaximum() - bar->GetMinimum();
    // The thumb takes the page's share of the track but at least 16 px. What remains is the
    // distance its left edge can travel.
    const float thumb = std::max(16.0f, float(track.width * bar->GetPageSize() / span));
    const float travel = track.width - thumb;
    const float y = track.y + track.height / 2;
    // The grey thumb as painted: its left edge.
    const auto thumbLeft = [&] {
        // Paints afresh on each call, so it reads the thumb where the editor now draws it. A
        // result of -1 means that no grey fill was found 3 px below the track's top.
        const RecordingDrawbot d = f.Paint();
        for (const DrawCall& call : d.calls)
            if (call.kind == DrawCall::kFill && call.rect.top == track.y + 3 && IsColour(call, 0.5f))
                return call.rect.left;
        return -1.0f;
    };
    ASSERT_FLOAT_EQ(thumbLeft(), track.x);
    struct Case {
        float from, to;
        double scroll;  // samples at the left edge after the drag
        float left;     // the thumb's left edge after it
    };
    // The rows build on each other and cannot be reordered, since each takes the thumb where the
    // previous one left it. The first grips it 10 px in and moves it 100 px; the second grips it
    // at 110, again 10 px in, and goes back 50. The last two overshoot the track's ends, and the
    // thumb stops there.
    const Case cases[] = {
        {track.x + 10, track.x + 110, 100.0 * 441000 / travel, track.x + 100},
        {track.x + 110, track.x + 60, 50.0 * 441000 / travel, track.x + 50},
        {track.x + 60, track.x + track.width + 400, 441000, track.x + travel},
        {track.x + travel + 5, track.x - 300, 0, track.x},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        f.Drag(c.from, y, {{(c.from + c.to) / 2, y}, {c.to, y}});
        // The position passes through the bar's whole steps, each about 13.5 samples, and one more
        // sample allows for the dropped fraction.
        EXPECT_NEAR(f.model.scroll, c.scroll, 441000.0 / 32767 + 1);
        EXPECT_NEAR(thumbLeft(), c.left, 0.05f);
        EXPECT_EQ(UI_NodeManager::Get(true)->GetInputCapture(), nullptr) << "the release ends the drag";
    }
    // A move after the release scrolls nothing.
    const int scroll = f.model.scroll;
    UI_NodeManager::Get(true)->DispatchMouseEvent(Mouse(MouseEvent::kMove, track.x + 300, y));
    EXPECT_EQ(f.model.scroll, scroll);
}

TEST(EnvelopeEditorTest, ALongLoopDrawsAtMost49LoopLines)
{
    EditorFixture f;
    f.model.loops = 32767;
    // A pass of 750 samples is 10 px wide, so more than 49 loop ends would fit in the 585 px area:
    // the count is held by the limit and not by the view's width.
    f.model.soundOut = 750;  // 10 px of the first pass
    const RecordingDrawbot d = f.Paint();
    EXPECT_EQ(1 + 1 + 49, ChannelLines(d)) << "the in line, the out line, 49 loop lines";
}

std::vector<std::u16string> Labels(const RecordingDrawbot& d)
{
    // The labels keep their drawing order, so the comparison with the expected list also checks
    // that they run from left to right.
    std::vector<std::u16string> out;
    for (const DrawCall& c : d.Of(DrawCall::kText))
        out.push_back(c.text);
    return out;
}

int RulerTicks(const RecordingDrawbot& d)
{
    int count = 0;
    // A tick is told from other black lines by being vertical, 2 px tall and inside the band
    // between y 144 and 169, which separates the two channels.
    for (const DrawCall& c : d.Of(DrawCall::kLine))
        if (IsColour(c, 0) && c.rect.left == c.rect.right && c.rect.bottom - c.rect.top == 2 && c.rect.top > 144 &&
            c.rect.bottom < 169)
            ++count;
    return count;
}

TEST(EnvelopeEditorTest, RulersInSecondsAndFrames)
{
    struct Case {
        bool frames;
        int frameNumber;
        std::vector<std::u16string> labels;
        // At 12 frames a second a frame is 3675 samples or 49 px, so frames 1 to 11 fit in the 585
        // px view. With the in point at 22050, six frames in, the view spans frames -6 to 5, and
        // the ticks at 0 to 5 make six.
        int ticks;
        int soundIn = 0;
    };
    // About 1 s visible: ticks every 0.1 s and labels every 0.5 s; at 12
    // frames a second 11 frames, a tick each and labels every 5. With the
    // in point half a second into the sound the view begins at frame -6:
    // the frames below 0 get neither tick nor label, frame 0 a tick.
    for (const Case& c : {Case{false, 0, {u"0.5", u"1.0"}, 9}, Case{true, 0, {u"5", u"10"}, 11},
                          Case{true, 3, {u"5", u"10", u"15"}, 10}, Case{true, 0, {u"5"}, 6, 22050}}) {
        SCOPED_TRACE(::testing::Message() << c.frames << " from frame " << c.frameNumber << ", in at " << c.soundIn);
        EditorFixture f;
        f.model.frameNumber = c.frameNumber;
        f.model.soundIn = c.soundIn;
        f.editor->SetFrameDisplay(c.frames);
        const RecordingDrawbot d = f.Paint();
        EXPECT_EQ(c.labels, Labels(d));
        EXPECT_EQ(c.ticks, RulerTicks(d));
    }
}

TEST(EnvelopeEditorTest, TheCursorIsTheMoveCursorOverAShownMarkerOnly)
{
    EditorFixture f;
    auto& resources = nubraui::ui::GetAppResourceManager();
    // The same place is asked about before and after painting: x 5 is within the in marker's
    // rectangle, which begins at 3.5, but until the first paint the marker does not count as
    // shown.
    EXPECT_TRUE(f.editor->UI_DoCursor(f.editor.get(), {5, 150}, 0));
    EXPECT_EQ(uint32_t(EnvelopeEditor::kNormalCursor), resources.GetShown().id) << "not painted yet";
    f.Paint();
    EXPECT_TRUE(f.editor->UI_DoCursor(f.editor.get(), {5, 150}, 0));
    EXPECT_EQ(uint32_t(EnvelopeEditor::kMarkerCursor), resources.GetShown().id);
    EXPECT_TRUE(resources.GetShown().standard);
    f.editor->UI_DoCursor(f.editor.get(), {300, 150}, 0);
    EXPECT_EQ(uint32_t(EnvelopeEditor::kNormalCursor), resources.GetShown().id);
}

TEST(EnvelopeEditorTest, AMarkerScrolledOutOfViewShowsNoMoveCursorButAPressOnItsLastPlaceTakesIt)
{
    EditorFixture f;
    f.model.soundOut = 30000;  // its line at x 407.5
    f.Paint();
    ASSERT_TRUE(f.editor->IsOutMarkerShown());
    // The out line is now (30000 - 60000) / 75 = -400 px from the area's left edge, so the second
    // paint clears its shown flag.
    f.model.scroll = 60000;  // the out line now left of the view
    f.Paint();
    ASSERT_FALSE(f.editor->IsOutMarkerShown());
    auto& resources = nubraui::ui::GetAppResourceManager();
    f.editor->UI_DoCursor(f.editor.get(), {405, 150}, 0);
    EXPECT_EQ(uint32_t(EnvelopeEditor::kNormalCursor), resources.GetShown().id);
    // x 405 lies where the marker was last painted, from 403.5 on. The cursor there is already the
    // normal one, yet the press still takes the out marker.
    f.editor->UI_DoMouseEvent(f.editor.get(), Mouse(MouseEvent::kPress, 405, 150));
    EXPECT_EQ(SndEnvelopeModel::kOutMarker, f.model.hitMode) << "the out marker is taken";
    // Ends the marker's drag at the place where it began.
    UI_NodeManager::Get(true)->DispatchMouseEvent(Mouse(MouseEvent::kRelease, 405, 150));
}

} // namespace
} // namespace tarvel
