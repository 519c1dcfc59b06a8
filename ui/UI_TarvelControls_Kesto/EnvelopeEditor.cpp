/*
 * Shows a sound with its volume envelope for two channels, a time ruler and a scroll bar, and lets
 * the user drag envelope points, the in and out markers and the scroll thumb. The model holds the
 * sound positions in 44.1 kHz samples and the layout rectangles; the editor holds the drag state
 * and converts through the model's pixel functions. A press picks the target and starts a capture,
 * whose moves come back to DragToPoint or DragScrollThumb. Painting also feeds the mouse code: it
 * stores the marker line positions and writes the marker rectangles that later hit tests and drags
 * read.
 */
#include "ui/UI_TarvelControls_Kesto/EnvelopeEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Sound/DrawSound.h"
#include "nubraui/controls/ScrollBar.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Input.h"
#include "playerengine/AuthorSound.h"
#include "revozodod/Errors.h"
#include "ui/UI_TarvelControls_Kesto/CurveCaptures.h"

namespace tarvel {

namespace {

using nubraui::drawbot::ColorRGBA;
using nubraui::drawbot::Drawbot;
using nubraui::ui::MouseEvent;
using nubraui::ui::PointF;

constexpr float kMargin = 3;
constexpr int kHandleSize = 7;
// DragSoundMarker gets from a marker's left edge to its line by adding kHandleSize / 2 + 1, which
// is 4, half of this width. Changing either constant alone would shift the dragged in and out
// positions.
constexpr float kMarkerWidth = 8;
constexpr float kFontSize = 11;

const ColorRGBA kWhite{1, 1, 1, 1};
const ColorRGBA kBlack{0, 0, 0, 1};
const ColorRGBA kShade{235.0f / 255.0f, 235.0f / 255.0f, 235.0f / 255.0f, 1};
const ColorRGBA kLineGrey{0.5f, 0.5f, 0.5f, 1};
const ColorRGBA kSplitter{0.82f, 0.82f, 0.82f, 1};
const ColorRGBA kMarkerFill{0.22f, 0.45f, 0.85f, 1};

float Right(const ::RectT<float>& r)
{
    return r.x + r.w;
}

float Bottom(const ::RectT<float>& r)
{
    return r.y + r.h;
}

// The model's rectangles hold a corner and a size, while the drawing rectangles take four edges.
// Passing a width where the right edge belongs would still compile, so conversions go through
// Right and Bottom.
nubraui::drawbot::RectT<float> Edges(float left, float top, float right, float bottom)
{
    return {left, top, right, bottom};
}

// A drag of the scroll bar's thumb: every move scrolls the editor so
// that the thumb stays under the pointer where it was taken.
class ScrollThumbCapture : public nubraui::ui::InputCapture {
public:
    ScrollThumbCapture(EnvelopeEditor* editor, const MouseEvent& press, double start)
        : InputCapture(editor, press), m_start(start)
    {
    }
    bool DoMouseEvent(const MouseEvent& event) override
    {
        // Null once the node is gone or is no envelope editor; the move is then left unhandled.
        auto* editor = dynamic_cast<EnvelopeEditor*>(GetNode());
        if (!editor || event.GetAction() != MouseEvent::kMove)
            return false;
        editor->DragScrollThumb(m_start, event.GetPosition().x - GetPressEvent().GetPosition().x);
        return true;
    }

private:
    // The bar's value at the press. Moves are measured from it and from the press point, so
    // rounding does not add up over a long drag.
    double m_start;
};

} // namespace

EnvelopeEditor::~EnvelopeEditor() = default;

void EnvelopeEditor::SetSndEnvelopeModel(SndEnvelopeModel* model)
{
    // Null is ignored and an earlier model stays in place. InitHorizScrollbar relies on this, as
    // it uses the model unchecked.
    if (!model)
        return;
    m_model = model;
    InitHorizScrollbar();
}

// The length in samples of all loops together: 44100 samples with 3 loops give 132300, and a loop
// count of 0 counts as one pass. The result is 0 without a model, so callers must test it before
// dividing.
int64_t EnvelopeEditor::LoopedLength() const
{
    return m_model ? m_model->GetSoundLength44() * std::max<int64_t>(m_model->loops, 1) : 0;
}

void EnvelopeEditor::InitHorizScrollbar()
{
    ::RectT<float> bounds = m_model->viewRect;
    // A model without a laid-out view rectangle falls back to the whole control.
    if (bounds.w <= 0 || bounds.h <= 0) {
        const nubraui::ui::RectF local = UI_GetLocalRectF();
        bounds = {0, 0, local.width, local.height};
    }
    // The old bar leaves the children first; otherwise setting a second model would leave two bars
    // in the editor.
    if (m_scrollBar)
        RemoveChild(m_scrollBar.get());
    m_scrollBar = std::make_shared<nubraui::controls::UI_ScrollBar>();
    const float size = nubraui::controls::UI_ScrollBar::GetDefaultSize();
    m_scrollBar->SetFrame({bounds.x + kMargin, bounds.y + bounds.h - kMargin - size,
                           std::max(0.0f, bounds.w - 2 * kMargin), size});
    m_scrollBar->SetRange(0, kScrollRange);
    m_scrollBar->NotifyWhenChanged(
        [this](nubraui::controls::UI_ControlChangedMessage* message) { OnScrollBarChanged(message); });
    AppendChild(m_scrollBar);
    UpdateScrollBar();
}

// The bar's value is the share of the looped sound left of the view,
// scaled to 0..32767 and rounded, so that a value read back and set again
// stays where it was (in 64 bits: the product overflows 32 bits for any
// sound past 65,538 samples).
void EnvelopeEditor::UpdateScrollBar()
{
    if (!m_model || !m_scrollBar)
        return;
    const int64_t total = LoopedLength();
    // The page is the share of the sound in view, so that a page step
    // scrolls by one view.
    const double page =
        total > 0 ? double(std::min<int64_t>(kScrollRange, m_model->GetWorkingDuration44() * kScrollRange / total)) : 0;
    // Adding half of the total rounds to the nearest step. With a total of 88200, scroll at 44100
    // and 22050 samples in view, the value is 16384 and the page 8191.
    const int64_t value =
        total > 0 ? std::min<int64_t>(kScrollRange, (int64_t{m_model->scroll} * kScrollRange + total / 2) / total) : 0;
    // The maximum grows by the page because the value marks the left edge of the view: its highest
    // useful position is the maximum less the page, which stays at kScrollRange.
    m_scrollBar->SetRange(0, kScrollRange + page);
    m_scrollBar->SetPageSize(page);
    m_scrollBar->SetScrollValues(double(value), double(value) + page);
    m_lastScrollValue = double(value);
    Redraw();
}

void EnvelopeEditor::OnScrollBarChanged(nubraui::controls::UI_ControlChangedMessage* message)
{
    // Only changes made while editing scroll the view; other kinds of change message are ignored.
    if (!m_model || !message || message->kind != nubraui::controls::kChangeEditing)
        return;
    auto* bar = dynamic_cast<nubraui::controls::UI_ScrollBar*>(message->control);
    if (!bar)
        throw revozodod::Exception("$$$/revozodod/utility/Error/InvalidTypeConversion=Invalid type conversion.");
    const double value = bar->GetValue();
    const int64_t total = LoopedLength();
    // The inverse of UpdateScrollBar, truncated: value 16384 of a total of 88200 gives position
    // 44101.
    int64_t position = total > 0 ? static_cast<int64_t>(value * double(total) / kScrollRange) : 0;
    if (position == m_model->scroll)
        return;
    if (position > total && std::fabs(value - m_lastScrollValue) != 10)
        position = total;
    // The scroll position is an int, while a looped sound can be longer than that, hence the clamp
    // in 64 bits. The bar itself is not updated here, since the change came from it.
    m_model->scroll = static_cast<int>(std::clamp<int64_t>(position, 0, INT32_MAX));
    m_lastScrollValue = value;
    Redraw();
}

void EnvelopeEditor::ZoomUp()
{
    // The page depends on how much sound is in view, so a zoom that the model reports as done must
    // be followed by UpdateScrollBar, which also redraws.
    if (m_model && m_model->ZoomUp())
        UpdateScrollBar();
}

void EnvelopeEditor::ZoomDown()
{
    if (m_model && m_model->ZoomDown())
        UpdateScrollBar();
}

void EnvelopeEditor::SetFrameDisplay(bool frames)
{
    if (!m_model)
        return;
    m_model->SetFrameDisplay(frames);
    Redraw();
}

// ----- Painting ----------------------------------------------------------------------

void EnvelopeEditor::UI_Draw(Drawbot& d)
{
    const nubraui::ui::RectF local = UI_GetLocalRectF();
    if (local.width <= 0 || local.height <= 0)
        return;
    d.SaveState();
    d.SetAntialias(false);
    d.FillRect(Edges(0, 0, local.width, local.height), kWhite);
    if (m_model) {
        const SndEnvelopeModel& m = *m_model;
        d.FillRect(Edges(0, 0, kMargin, local.height), kSplitter);
        d.FillRect(Edges(local.width - kMargin, 0, local.width, local.height), kSplitter);
        d.FillRect(Edges(0, 0, local.width, kMargin), kSplitter);
        d.FillRect(Edges(0, local.height - kMargin, local.width, local.height), kSplitter);
        d.FillRect(Edges(m.rulerArea.x, m.rulerArea.y, Right(m.rulerArea), m.rulerArea.y + kMargin), kSplitter);
        d.FillRect(Edges(m.rulerArea.x, Bottom(m.rulerArea) - kMargin, Right(m.rulerArea), Bottom(m.rulerArea)),
                   kSplitter);
        // Set after the frame strips are painted, as the clip leaves out the margins they fill.
        // RestoreState at the end lifts it.
        d.ClipToRect(Edges(kMargin, kMargin, local.width - kMargin, local.height - kMargin));
        // The envelopes come before DrawDragMark because painting the sound sets m_inLineX and
        // m_outLineX, from which the markers are placed. The time display comes before it too, so
        // that the markers lie on top of the ruler's shading.
        DrawEnvelope(d, true, m.channel1Area, m.envelope1Rect, m.levels1);
        DrawEnvelope(d, false, m.channel2Area, m.envelope2Rect, m.levels2);
        DrawTimeDisplay(d);
        DrawDragMark(d);
        DrawScrollBar(d);
    }
    DrawChildren(d);
    d.RestoreState();
}

// Gives the thumb's left and right edges in editor coordinates, for painting, hit tests and drags
// alike, so the three agree. False means there is no bar, no width or no range, and the edges are
// left untouched.
bool EnvelopeEditor::ThumbOfScrollBar(float& left, float& right) const
{
    if (!m_scrollBar)
        return false;
    const nubraui::ui::RectF bar = m_scrollBar->GetFrame();
    const double span = m_scrollBar->GetMaximum() - m_scrollBar->GetMinimum();
    if (bar.width <= 0 || span <= 0)
        return false;
    const double share = std::clamp(m_scrollBar->GetPageSize() / span, 0.0, 1.0);
    // At least 16 pixels wide, so a long sound still leaves something to grab, but never wider
    // than the bar. A page of 8191 in a span of 40958 on a 300 pixel bar gives about 60 pixels.
    const float width = std::min(bar.width, std::max(16.0f, float(bar.width * share)));
    // The thumb runs over the track as the value runs from the minimum to
    // the maximum less the page (a thumb held to its least width too).
    const double travel = span - m_scrollBar->GetPageSize();
    const double start =
        travel > 0 ? std::clamp((m_scrollBar->GetValue() - m_scrollBar->GetMinimum()) / travel, 0.0, 1.0) : 0;
    left = bar.x + float((bar.width - width) * start);
    right = left + width;
    return true;
}

// `start` is the value at the press and `dx` the whole distance moved since then, not the last
// step.
void EnvelopeEditor::DragScrollThumb(double start, float dx)
{
    float left = 0, right = 0;
    if (!m_scrollBar || !ThumbOfScrollBar(left, right))
        return;
    const float track = m_scrollBar->GetFrame().width - (right - left);
    const double low = m_scrollBar->GetMinimum();
    const double high = std::max(low, m_scrollBar->GetMaximum() - m_scrollBar->GetPageSize());
    if (track <= 0 || high <= low)
        return;
    // Pixels become value units over the free track. With a 300 pixel bar, a 60 pixel thumb and
    // values from 0 to 32767, moving 24 pixels adds 24 * 32767 / 240, about 3277.
    const double value = std::clamp(start + double(dx) * (high - low) / track, low, high);
    // Goes through the bar as a user change, so the scrolling itself happens in
    // OnScrollBarChanged, as for other edits of the bar. An unchanged value sends no message.
    if (value != m_scrollBar->GetValue())
        m_scrollBar->UI_UserChangedValue(value, nubraui::controls::kChangeEditing);
}

void EnvelopeEditor::DrawScrollBar(Drawbot& d) const
{
    float left = 0, right = 0;
    if (!ThumbOfScrollBar(left, right))
        return;
    const nubraui::ui::RectF bar = m_scrollBar->GetFrame();
    d.FillRect(Edges(bar.x, bar.y, bar.x + bar.width, bar.y + bar.height), kSplitter);
    d.FillRect(Edges(left, bar.y + 3, right, bar.y + bar.height - 3), kLineGrey);
}

void EnvelopeEditor::DrawEnvelope(Drawbot& d, bool first, const ::RectT<float>& channel, const ::RectT<float>& area,
                                  const int* levels)
{
    const SndEnvelopeModel& m = *m_model;
    DrawSoundAndMarkers(d, first, channel, area);
    // xOf is relative to the left edge of the area, so callers add area.x. Levels are pixel
    // heights above the bottom edge, hence the subtraction in yOf.
    auto xOf = [&](int i) { return float(m.CalcXPosition(m.marks[i])); };
    auto yOf = [&](int i) { return area.y + area.h - float(levels[i]); };
    const int n = m.pointCount;
    // With no points, entry 0 of the marks and levels still supplies one flat line and an open
    // handle.
    if (n <= 0) {
        DrawLineByIndex(d, 0, 1, area, levels);
        if (area.x + xOf(0) >= 0)
            DrawPoint(d, area.x + xOf(0), yOf(0), false);
        return;
    }
    // The lead-in is flat at the level of the first point that is shown: point 1 while point 0 is
    // taken out, else point 0, unless that already sits on the left edge.
    if (m_removedIndex == 0)
        DrawLineByIndex(d, -1, 1, area, levels);
    else if (xOf(0) != 0)
        DrawLineByIndex(d, -1, 0, area, levels);
    for (int i = 0; i < n; ++i) {
        if (i == m_removedIndex)
            continue;
        // Bridges the gap of the point taken out. With 4 points and index 2 removed, the lines run
        // 0 to 1, 1 to 3 and 3 to the right edge. If the last point is removed, i + 2 lies past
        // the end and the line runs flat to the edge.
        if (m_removedIndex >= 1 && i == m_removedIndex - 1)
            DrawLineByIndex(d, i, i + 2, area, levels);
        else if (i == n - 1) {
            if (xOf(i) != area.w)
                DrawLineByIndex(d, i, n, area, levels);
        } else
            DrawLineByIndex(d, i, i + 1, area, levels);
        const float x = area.x + xOf(i);
        if (x >= 0)
            DrawPoint(d, x, yOf(i), m_isDragging && m.selectedPoint == i && m_dragState != kDragOutside);
    }
}

// Draws one piece of the envelope. A negative `from` means flat from the left edge to `to`; a `to`
// at or past the point count means flat from `from` to the right edge; otherwise the line joins
// the two points.
void EnvelopeEditor::DrawLineByIndex(Drawbot& d, int from, int to, const ::RectT<float>& area, const int* levels) const
{
    const SndEnvelopeModel& m = *m_model;
    // At least 1, so that entry 0 can be drawn as a point when the envelope has none.
    const int count = std::max(m.pointCount, 1);
    auto xOf = [&](int i) { return area.x + float(m.CalcXPosition(m.marks[i])); };
    auto yOf = [&](int i) { return area.y + area.h - float(levels[i]); };
    double x1, y1, x2, y2;
    if (from < 0) {
        if (to >= count)
            return;
        x1 = area.x;
        x2 = xOf(to) + 1;
        y1 = y2 = yOf(to);
        // The point is scrolled out to the left, so there is no lead-in to draw.
        if (x1 > x2)
            return;
    } else if (to >= count) {
        x1 = xOf(from);
        x2 = Right(area) + 20;
        y1 = y2 = yOf(from);
    } else {
        x1 = xOf(from);
        y1 = yOf(from);
        x2 = xOf(to);
        y2 = yOf(to);
    }
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const double left = area.x, right = Right(area);
    if (x2 >= left && x1 <= right) {
        // Cuts the line at the area's edges while keeping its slope. From (-10, 40) to (30, 20)
        // with the left edge at 0, the slope is -0.5 and the line starts at (0, 35).
        const double slope = x2 != x1 ? (y2 - y1) / (x2 - x1) : 0;
        if (x1 < left) {
            y1 += (left - x1) * slope;
            x1 = left;
        }
        if (x2 > right) {
            y2 -= (x2 - right) * slope;
            x2 = right;
        }
    }
    d.StrokeLine(float(x1), float(y1), float(x2), float(y2), kBlack, 1);
}

void EnvelopeEditor::DrawPoint(Drawbot& d, float x, float y, bool filled) const
{
    const float half = float(kHandleSize / 2 + 1);
    // Whole pixels keep the square sharp. For x = 50 the half size of 4 gives a left edge of 46
    // and a right edge of 53.
    const float left = std::floor(x - half), top = std::floor(y - half);
    const auto square = Edges(left, top, left + kHandleSize, top + kHandleSize);
    if (filled) {
        d.FillRect(square, kBlack);
        return;
    }
    d.FillRect(square, kWhite);
    d.StrokeRect(square, kBlack, 1);
}

void EnvelopeEditor::DrawSoundAndMarkers(Drawbot& d, bool first, const ::RectT<float>& channel, const ::RectT<float>& area)
{
    const SndEnvelopeModel& m = *m_model;
    if (!m.sound || !m.sound->Loaded())
        return;
    ::RectT<float> inRect, outRect;
    m.CalcSoundMarkerRect(m.soundIn, inRect);
    m.CalcSoundMarkerRect(m.soundOut, outRect);
    // The marker lines run through the middle of the rectangles that the model calculates.
    const float inX = inRect.x + inRect.w / 2, outX = outRect.x + outRect.w / 2;
    const float top = channel.y, bottom = Bottom(channel);
    if (inX >= area.x - float(kHandleSize / 2)) {
        const float x = std::min(Right(channel), inX);
        d.FillRect(Edges(channel.x, top, x, bottom), kShade);
        d.StrokeLine(x, top, x, bottom, kLineGrey, 1);
        m_inLineX = x;
    } else {
        // Kept even when off the view, so that DrawDragMark hides the marker and DragSoundMarker
        // can tell that the in point lies to the left.
        m_inLineX = inX;
    }
    if (outX <= Right(area)) {
        const float l = std::max(channel.x, outX);
        d.FillRect(Edges(l + 1, top, Right(channel), bottom), kShade);
        d.StrokeLine(l, top, l, bottom, kLineGrey, 1);
        m_outLineX = l;
    } else {
        m_outLineX = outX;
    }
    if (m.syncSound && m.frameRate > 0) {
        // The frame rate is a fixed-point number with 16 fraction bits. 48 frames at 24 per second
        // last 2 seconds, so the line stands 88200 samples after the in point.
        const double seconds = double(m.numFrames) / (double(m.frameRate) / 65536.0);
        const int64_t end = int64_t{m.soundIn} + static_cast<int64_t>(std::trunc(seconds * 44100));
        const float x = std::trunc(area.x + float(m.CalcXPosition(static_cast<int>(std::min<int64_t>(end, INT32_MAX)))));
        if (x > area.x && x < Right(area))
            d.StrokeLine(x, top, x, bottom, kLineGrey, 1);
    }
    const CAuthorSound* shown = m.drawSound && m.drawSound->nSamples > 0 ? m.drawSound : m.sound;
    const int width = m.CalcSoundWidth();
    // Widened to 64 bits before the shift, which could overflow an int for a long sound. 22050
    // samples with a shift of 1 over 441 pixels give 100 samples per pixel; the clamp below keeps
    // at least 1.
    const int64_t perPixel = (int64_t{shown->nSamples} << std::max(0, shown->RateShift())) / (width > 0 ? width : 1);
    const int samplesPerPixel = static_cast<int>(std::clamp<int64_t>(perPixel, 1, INT32_MAX));
    const auto wave = Edges(area.x, area.y - 30, Right(area), area.y - 30 + area.h + 50);
    const signed char channelFlag = first ? 1 : 0;
    if (m.loops > 0) {
        // The looped sound is painted first in light grey, then the single pass in darker grey
        // over it, so the repeats stand out from the original.
        DrawSound(&d, 0xC0C0C0, channelFlag, shown, wave, samplesPerPixel, m.scroll, m.soundIn, m.soundOut, m.loops, 1);
        const int lines = std::min<int>(m.loops, 50);
        const int step = int(outX) - int(inX);
        // Marks the end of each repeat; the out line already ends the first pass. With in at 20,
        // out at 120 and 4 loops, lines stand at 220, 320 and 420. A step of 0 would stack them
        // all in one place.
        for (int k = 1; k < lines && step > 0; ++k) {
            const float x = float(int(outX) + k * step);
            if (x > Right(channel) + 1)
                break;
            d.StrokeLine(x, top, x, bottom, kLineGrey, 1);
        }
    }
    DrawSound(&d, 0x808080, channelFlag, shown, wave, samplesPerPixel, m.scroll, m.soundIn, m.soundOut, 0, 1);
}

void EnvelopeEditor::DrawTimeDisplay(Drawbot& d) const
{
    const SndEnvelopeModel& m = *m_model;
    ::RectT<float> inRect, outRect;
    m.CalcSoundMarkerRect(m.soundIn, inRect);
    m.CalcSoundMarkerRect(m.soundOut, outRect);
    const ::RectT<float>& ruler = m.rulerArea;
    const float left = ruler.x + 2, right = Right(ruler) - 2;
    if (Right(inRect) > left)
        d.FillRect(Edges(left, inRect.y, std::min(Right(inRect), right), Bottom(inRect)), kShade);
    if (outRect.x < right)
        d.FillRect(Edges(std::max(outRect.x, left), outRect.y, right, Bottom(outRect)), kShade);
    if (m.frameDisplay)
        DrawFrameTimeDisplay(d, left, right);
    else
        DrawSecondTimeDisplay(d, left, right);
}

// With a label, the text is centred on `x` and `tickTop` is unused; without one, a short tick is
// drawn if `x` lies within the limits. The text is widened character by character, which suits the
// plain digits that the callers pass.
void EnvelopeEditor::DrawLabelOrTick(Drawbot& d, float x, float left, float right, const char* label,
                                     float tickTop) const
{
    const ::RectT<float>& ruler = m_model->rulerArea;
    if (label) {
        const std::u16string text(label, label + std::char_traits<char>::length(label));
        const float width = d.TextWidth(text.c_str(), kFontSize);
        const auto metrics = d.GetFontMetrics(kFontSize);
        const float y = ruler.y + ruler.h / 2 + (metrics.ascent + metrics.descent) / 2 - 2;
        d.DrawText(text.c_str(), x - width / 2, y, kFontSize, kBlack);
    } else if (x >= left && x < right) {
        d.StrokeLine(x, tickTop, x, tickTop + 2, kBlack, 1);
    }
}

void EnvelopeEditor::DrawSecondTimeDisplay(Drawbot& d, float left, float right) const
{
    const SndEnvelopeModel& m = *m_model;
    const int width = static_cast<int>(m.envelope1Rect.w);
    const int64_t visible = m.GetWorkingDuration44();
    if (width <= 0 || visible <= 0)
        return;
    struct Step {
        double upTo, tick, label;
        int decimals;
    };
    static constexpr Step kSteps[] = {{0.5, 0.05, 0.25, 2}, {2, 0.1, 0.5, 1}, {5, 0.2, 1, 0},
                                      {25, 1, 5, 0},        {100, 5, 10, 0},  {1e300, 10, 50, 0}};
    const double seconds = double(visible) / 44100;
    const Step* step = kSteps;
    // Picks the first row that covers the time in view; the huge last limit ends the search. For
    // 10 seconds that is a tick each second and a label every 5.
    while (seconds > step->upTo)
        ++step;
    const double start = double(m.scroll) / 44100;
    const double off = std::fmod(start, step->tick);
    const int n = static_cast<int>(std::trunc(seconds / step->tick + 1));
    // Moves the ruler left by the part of a tick already scrolled past. With 10 seconds in view,
    // 440 pixels and scroll at 2.5 seconds, `off` is 0.5, `n` is 11 and the shift is 20 pixels, so
    // the first mark stands for 2 seconds.
    const int shift = static_cast<int>(std::trunc(width * off / n / step->tick));
    const float x0 = m.envelope1Rect.x - float(shift);
    const double t0 = start - off;
    const float centre = m.rulerArea.y + m.rulerArea.h / 2;
    for (int i = 0; i <= n; ++i) {
        const double t = t0 + i * step->tick;
        const float x = x0 + float((int64_t{i} * width) / n);
        // Compares with a tolerance of half a tick, as sums of steps such as 0.1 are not exact and
        // a remainder of exactly 0 cannot be relied on. Zero gets a tick but no label.
        if (t != 0 && std::fmod(t, step->label) < step->tick / 2) {
            char text[32];
            std::snprintf(text, sizeof text, "%.*f", step->decimals, t);
            DrawLabelOrTick(d, x, left, right, text, 0);
        } else {
            DrawLabelOrTick(d, x, left, right, nullptr, centre - 1);
        }
    }
}

void EnvelopeEditor::DrawFrameTimeDisplay(Drawbot& d, float left, float right) const
{
    const SndEnvelopeModel& m = *m_model;
    const int width = static_cast<int>(m.envelope1Rect.w);
    const int64_t visible = m.GetWorkingDuration44();
    if (width <= 0 || visible <= 0 || m.frameRate <= 0)
        return;
    const double fps = double(m.frameRate) / 65536;
    const int64_t n = static_cast<int64_t>(std::trunc(double(visible) * fps / 44100));
    struct Step {
        int64_t below;
        int tick, label;
    };
    static constexpr Step kSteps[] = {{26, 1, 5}, {51, 5, 10}, {101, 5, 25}, {201, 10, 50}, {501, 50, 100}, {INT64_MAX, 100, 500}};
    const Step* step = kSteps;
    while (n >= step->below)
        ++step;
    // The frame number at the left edge of the view, counted from the in point, which stands for
    // `frameNumber`. It is negative when the view starts far enough before the in point.
    const double f = double(int64_t{m.scroll} - m.soundIn) * fps / 44100 + m.frameNumber;
    const int64_t first = static_cast<int64_t>(std::trunc(f));
    const double frac = f - double(first);
    const int64_t rem = first % step->tick;
    const int64_t count = n / step->tick + 1;
    const int shift = static_cast<int>(std::trunc(width * (double(rem) + frac) / double(count) / step->tick));
    const float x0 = m.envelope1Rect.x - float(shift);
    // Starts on a multiple of the tick, so that labels can fall on round numbers. At frame 12.5
    // with a tick of 5, `first` is 12, `rem` is 2 and the marks start at frame 10, half a tick
    // left of the edge.
    const int64_t k0 = first - rem;
    const float centre = m.rulerArea.y + m.rulerArea.h / 2;
    for (int64_t i = 0; i <= count; ++i) {
        const int64_t k = k0 + i * step->tick;
        if (k < 0)
            continue;
        const float x = x0 + float((i * width) / count);
        if (k != 0 && k % step->label == 0) {
            char text[32];
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(k));
            DrawLabelOrTick(d, x, left, right, text, 0);
        } else {
            DrawLabelOrTick(d, x, left, right, nullptr, centre);
        }
    }
}

void EnvelopeEditor::DrawDragMark(Drawbot& d)
{
    SndEnvelopeModel& m = *m_model;
    const ::RectT<float>& channel = m.channel1Area;
    auto mark = [&](float lineX, ::RectT<float>& rect, bool& shown) {
        // A line clamped to the channel's edge counts as out of view, because both comparisons are
        // strict.
        shown = lineX > channel.x && lineX < Right(channel);
        if (!shown)
            return;
        // Written into the model's own rectangle, which is what the cursor and the drag limits
        // read; a hidden marker keeps its old place there.
        rect.x = lineX - kMarkerWidth / 2;
        rect.w = kMarkerWidth;
        d.FillRect(Edges(rect.x, rect.y, Right(rect), Bottom(rect)), kMarkerFill);
        for (float at : {2.0f, 5.0f})
            d.StrokeLine(rect.x + at, rect.y + 4, rect.x + at, Bottom(rect) - 4, kWhite, 1);
    };
    mark(m_inLineX, m.inMarkerRect, m_inMarkerShown);
    mark(m_outLineX, m.outMarkerRect, m_outMarkerShown);
}

// ----- Mouse ---------------------------------------------------------------------------

bool EnvelopeEditor::UI_DoCursor(nubraui::ui::UI_Node*, PointF point, uint8_t)
{
    bool overMarker = false;
    if (m_model) {
        const ::PointT<float> p{point.x, point.y};
        // The shown flags are needed because the rectangle of a hidden marker is out of date.
        overMarker = (m_inMarkerShown && m_model->inMarkerRect.Contains(p)) ||
                     (m_outMarkerShown && m_model->outMarkerRect.Contains(p));
    }
    nubraui::ui::GetAppResourceManager().SetStandardCursor(overMarker ? kMarkerCursor : kNormalCursor);
    return true;
}

bool EnvelopeEditor::UI_DoMouseEvent(nubraui::ui::UI_Node*, const MouseEvent& event)
{
    UI_DoCursor(this, event.GetPosition(), event.GetModifiers());
    if (!m_model || event.GetButton() != 1 || event.GetAction() != MouseEvent::kPress)
        return true;
    const ::PointT<float> p{event.GetPosition().x, event.GetPosition().y};
    // A press on the scroll bar's track pages towards it; one on its thumb
    // drags it.
    if (m_scrollBar) {
        const nubraui::ui::RectF bar = m_scrollBar->GetFrame();
        float left = 0, right = 0;
        if (p.x >= bar.x && p.x < bar.x + bar.width && p.y >= bar.y && p.y < bar.y + bar.height) {
            if (!ThumbOfScrollBar(left, right) || !m_scrollBar->IsEnabled())
                return true;
            if (p.x < left || p.x >= right)
                m_scrollBar->DoScroll(p.x < left ? nubraui::controls::UI_ScrollBar::kPageUp
                                                 : nubraui::controls::UI_ScrollBar::kPageDown);
            else
                nubraui::ui::UI_NodeManager::Get(false)->BeginInputCapture(
                    std::make_shared<ScrollThumbCapture>(this, event, m_scrollBar->GetValue()));
            return true;
        }
    }
    // Tested before the markers, so a double click on the ruler resets the in and out points
    // instead of starting a drag.
    if (event.GetClickCount() == 2 && m_model->rulerArea.Contains(p)) {
        m_model->ResetInOut();
        Redraw();
        return true;
    }
    // A marker press leaves no point taken.
    m_model->selectedPoint = -1;
    if (!m_model->ValidatePoint(p))
        return true;
    // Set before the capture begins, since an earlier drag may have ended in another state.
    m_dragState = kDragInside;
    m_isDragging = true;
    Redraw();
    nubraui::ui::UI_NodeManager::Get(false)->BeginInputCapture(std::make_shared<EnvelopeCapture>(this, event));
    return true;
}

void EnvelopeEditor::DragToPoint(const PointF& point)
{
    if (!m_model)
        return;
    switch (m_model->hitMode) {
    case SndEnvelopeModel::kChannel1:
    case SndEnvelopeModel::kChannel2:
        DragEnvelopePoint(point);
        break;
    case SndEnvelopeModel::kInMarker:
        DragSoundMarker(point, true);
        break;
    case SndEnvelopeModel::kOutMarker:
        DragSoundMarker(point, false);
        break;
    default:
        break;
    }
}

void EnvelopeEditor::DragEnvelopePoint(const PointF& point)
{
    SndEnvelopeModel& m = *m_model;
    const int i = m.selectedPoint;
    const int n = m.pointCount;
    if (i < 0 || i >= n)
        return;
    const float width = m.activeRect.w;
    // A point may not pass its neighbours: the first one is held by the in point and the last by
    // the width of the area. With neighbours at 40 and 90 pixels, a pointer at 120 gives 90.
    const float leftLimit = float(m.CalcXPosition(i == 0 ? m.soundIn : m.marks[i - 1]));
    const float rightLimit = i >= n - 1 ? width : float(m.CalcXPosition(m.marks[i + 1]));
    const ::PointT<float> raw{point.x, point.y};
    const bool inside = m.dragRect.Contains(raw);
    ::PointT<float> q = raw;
    m.NormalizePoint(q);
    if (inside) {
        // Leaving and re-entering last for one step each and mark the moment of crossing. On the
        // way back in, that step only redraws; the point follows the pointer again from the next
        // move.
        if (m_dragState == kDragOutside)
            m_dragState = kDragReentering;
        q.x = std::min(std::max(q.x, leftLimit), rightLimit);
    } else {
        m_dragState = m_dragState == kDragInside && n >= 2 ? kDragLeaving : kDragOutside;
    }
    m_removedIndex = -1;
    switch (m_dragState) {
    case kDragInside:
        m.SetEnvelopePoint(i, q);
        Redraw();
        break;
    case kDragOutside:
        // A single point cannot be taken out, so it goes on following the pointer, through the
        // position that NormalizePoint gives.
        if (i == 0 && n == 1) {
            m.SetEnvelopePoint(i, q);
            Redraw();
        }
        break;
    case kDragLeaving:
        m_removedIndex = i;
        // Only the display drops the point here. The model keeps it until EndDrag, so coming back
        // inside restores it.
        m_dragState = kDragOutside;
        Redraw();
        break;
    case kDragReentering:
        m_dragState = kDragInside;
        Redraw();
        break;
    default:
        break;
    }
}

void EnvelopeEditor::DragSoundMarker(const PointF& point, bool isIn)
{
    SndEnvelopeModel& m = *m_model;
    const ::RectT<float>& area = m.envelope1Rect;
    const float grab = m.markerGrabOffset;
    float left = point.x - grab;
    const int64_t length = m.GetSoundLength44();
    float limit = Right(m.rulerArea) - kMarkerWidth;
    // The view reaches past the end of the sound, so the marker stops at that end instead of the
    // ruler's right edge.
    if (m.GetWorkingDuration44() + m.scroll > length)
        limit = area.x + float(m.Duration44ToPixels(length - m.scroll)) - 1 + grab - kMarkerWidth;
    left = std::max(std::min(left, limit), m.rulerArea.x);
    if (isIn) {
        // Keeps the in marker a full marker width left of the out marker while that one is in
        // view; the branch below holds the out marker in the same way.
        if (m_outLineX < Right(area))
            left = std::min(left, m.outMarkerRect.x - kMarkerWidth);
        m.inMarkerRect.x = left;
        m.inMarkerRect.w = kMarkerWidth;
    } else {
        if (m_inLineX > 0)
            left = std::max(left, Right(m.inMarkerRect));
        m.outMarkerRect.x = left;
        m.outMarkerRect.w = kMarkerWidth;
    }
    // From the marker's left edge to its line: with the area at 10 and the marker at 106, x is 100
    // pixels into the view.
    const int x = static_cast<int>(std::trunc(left - area.x + float(kHandleSize / 2 + 1)));
    int position = m.CalcDuration44(x);
    if (m.sound)
        position = static_cast<int>(std::min<int64_t>(position, length));
    if (isIn) {
        const int before = m.soundIn;
        m.soundIn = position;
        // Takes the old position less the new one, so moving the in point from 1000 to 1500 passes
        // -500. The new in point is already in the model by then.
        m.AdjustEnvelopeToSoundIn(before - position);
    } else {
        m.soundOut = position;
    }
    Redraw();
}

void EnvelopeEditor::EndDrag()
{
    // Marker drags have no selected point and leave here, as does a second call after the drag has
    // ended.
    if (!m_model || m_model->selectedPoint == -1)
        return;
    // A point let go outside is deleted, but the last one stays. This must come before the
    // selection is cleared, as the index is taken from it.
    if ((m_dragState == kDragOutside || m_dragState == kDragLeaving) && m_model->pointCount > 1)
        m_model->RemoveEnvelopePoint(m_model->selectedPoint);
    m_model->selectedPoint = -1;
    m_removedIndex = -1;
    m_isDragging = false;
    Redraw();
}

} // namespace tarvel
