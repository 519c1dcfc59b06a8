/*
 * Keeps a sound's volume envelope in editing form, up to eight points with one position and a
 * level per channel, and converts it to and from the frame's record. SetSound fills the zoom table
 * that the pixel conversions divide by. The in point must be set before the envelope, because
 * marks here count from the sound's start while the record counts from the in point. A mouse press
 * goes through ValidatePoint, which chooses the active pane, turns the press into pane coordinates
 * and finds or inserts a point.
 */
#include "Sound/SndEnvelopeModel.h"

#include <algorithm>

#include "playerengine/AuthorSound.h"

namespace {

// 44 kHz samples one pane shows at each zoom level: 0.25 s to 120 s.
constexpr int64_t kPaneSamples[9] = {11025, 22050, 44100, 88200, 220500, 441000, 1323000, 2646000, 5292000};

// a * b / c rounded half up, for levels and heights.
int ScaleRounded(int a, int b, int c)
{
    if (c <= 0)
        return 0;
    // Doubling first lets one halving do the rounding: level 16384 over a height of 131 gives
    // twice = 131 and a result of 66.
    const int64_t twice = 2 * int64_t{a} * b / c;
    return static_cast<int>((twice + 1) / 2);
}

} // namespace

SndEnvelopeModel::SndEnvelopeModel(RectT<float> view) : viewRect(view)
{
    const float x = view.x, y = view.y, w = view.w;
    channel1Area = {x + 3, y + 4, w - 6, 140};
    rulerArea = {x + 3, y + 144, w - 6, 25};
    channel2Area = {x + 3, y + 169, w - 6, 140};
    inMarkerRect = outMarkerRect = {x + 3, y + 147, 8, 19};
    envelope1Rect = {channel1Area.x + 4.5f, channel1Area.y + 4.5f, channel1Area.w - 9, channel1Area.h - 9};
    envelope2Rect = {channel2Area.x + 4.5f, channel2Area.y + 4.5f, channel2Area.w - 9, channel2Area.h - 9};
}

int64_t SndEnvelopeModel::Duration() const
{
    return sound ? static_cast<int64_t>(sound->GetDuration44()) : 0;
}

void SndEnvelopeModel::SetSound(CAuthorSound* newSound, CAuthorSound* newDrawSound)
{
    // Must run while the old sound is still set, as Duration reads it. An out point at the old end
    // follows the new one: 44100 of 44100 becomes 88200 in a sound of that length instead of
    // staying put.
    if (sound && soundOut >= Duration())
        soundOut = kToEnd;
    sound = newSound;
    drawSound = newDrawSound;
    FixupInOutPoints();
    const int64_t width = static_cast<int64_t>(envelope1Rect.w);
    // Whole samples per pixel: a width of 441 gives 25 at level 0 and 100 at level 2. An entry of
    // 0 makes the conversions answer 0 instead of dividing by it.
    for (int z = 0; z < 9; ++z)
        samplesPerPixel[z] = width >= 1 ? kPaneSamples[z] / width : 0;
}

void SndEnvelopeModel::SetInOut(int in, int out)
{
    soundIn = in;
    FixupInOutPoints();
    soundOut = out;
    FixupInOutPoints();
}

void SndEnvelopeModel::FixupInOutPoints()
{
    // Points may lie in later passes: with 3 loops of 44100 samples an in point of 50000 stands,
    // while one from 132300 up falls back to 44100.
    const int64_t factor = loops > 0 ? loops : 1;
    const int64_t duration = Duration();
    const int64_t total = duration * factor;
    if (sound) {
        if (soundIn >= total)
            soundIn = static_cast<int>(duration);
        if (soundOut >= total || soundOut == kToEnd)
            soundOut = static_cast<int>(duration);
    }
    // An empty or reversed span is opened up to the end of the last pass; the cap keeps a long
    // looped total within int.
    if (soundIn >= soundOut)
        soundOut = static_cast<int>(std::min<int64_t>(total, kToEnd));
}

int SndEnvelopeModel::CalcXPosition(int pos) const
{
    // Counted from the pane's left edge: at 100 samples per pixel and a scroll of 1000, position
    // 6000 is pixel 50, and CalcDuration44 takes 50 back to 6000.
    return Spp() > 0 ? static_cast<int>((int64_t{pos} - scroll) / Spp()) : 0;
}

int SndEnvelopeModel::Duration44ToPixels(int64_t duration) const
{
    return Spp() > 0 ? static_cast<int>(duration / Spp()) : 0;
}

int SndEnvelopeModel::CalcDuration44(int pixels) const
{
    if (Spp() <= 0)
        return 0;
    return static_cast<int>(std::clamp<int64_t>(int64_t{pixels} * Spp() + scroll, 0, INT32_MAX));
}

int SndEnvelopeModel::CalcSoundWidth() const
{
    return Spp() > 0 ? static_cast<int>(Duration() / Spp()) : 0;
}

int64_t SndEnvelopeModel::GetWorkingDuration44() const
{
    return static_cast<int64_t>(envelope1Rect.w) * Spp();
}

int64_t SndEnvelopeModel::GetSoundLength44() const
{
    return Duration();
}

bool SndEnvelopeModel::ZoomUp()
{
    const int before = zoomLevel;
    zoomLevel = std::max(0, zoomLevel - 1);
    return zoomLevel != before;
}

bool SndEnvelopeModel::ZoomDown()
{
    const int before = zoomLevel;
    zoomLevel = std::min(8, zoomLevel + 1);
    return zoomLevel != before;
}

void SndEnvelopeModel::ResetInOut()
{
    soundIn = 0;
    soundOut = static_cast<int>(Duration());
}

void SndEnvelopeModel::AdjustEnvelopeToSoundIn(int delta)
{
    // Marks count from the sound's start, so passing the old in point minus the new one keeps each
    // point's distance from the in point.
    for (int i = 0; i < pointCount; ++i)
        marks[i] -= delta;
}

void SndEnvelopeModel::CalcPoints(const SoundEnvelope& envelope)
{
    pointCount = envelope.Count();
    const int height1 = static_cast<int>(envelope1Rect.h);
    const int height2 = static_cast<int>(envelope2Rect.h);
    if (pointCount == 0 || !sound || Duration() == 0) {
        pointCount = 1;
        // An envelope without points is shown as one point at full level in both panes.
        marks[0] = soundIn;
        levels1[0] = height1;
        levels2[0] = height2;
        return;
    }
    for (int i = 0; i < pointCount; ++i) {
        const SoundEnvelopePoint& point = envelope.points[i];
        marks[i] = static_cast<int>(std::clamp<int64_t>(int64_t{soundIn} + point.mark44, 0, INT32_MAX));
        levels1[i] = ScaleRounded(point.level0, height1, 32768);
        levels2[i] = ScaleRounded(point.level1, height2, 32768);
    }
}

void SndEnvelopeModel::CalcEnvelope(SoundEnvelope* envelope) const
{
    if (!envelope)
        return;
    *envelope = SoundEnvelope{};
    if (!sound || Duration() == 0 || pointCount == 0)
        return;
    const int height1 = static_cast<int>(envelope1Rect.h);
    const int height2 = static_cast<int>(envelope2Rect.h);
    envelope->nPoints = pointCount;
    for (int i = 0; i < pointCount; ++i) {
        SoundEnvelopePoint& point = envelope->points[i];
        point.mark44 = static_cast<uint32_t>(std::max(0, marks[i] - soundIn));
        // Levels pass through whole pixels, so the trip is not exact: 16384 becomes 66 of 131
        // pixels and returns as 16509, while 0 and 32768 come back unchanged.
        point.level0 = static_cast<uint16_t>(std::clamp(ScaleRounded(levels1[i], 32768, height1), 0, 32768));
        point.level1 = static_cast<uint16_t>(std::clamp(ScaleRounded(levels2[i], 32768, height2), 0, 32768));
    }
}

bool SndEnvelopeModel::ValidatePoint(PointT<float> p)
{
    // The level pointers aim into this object's own arrays, so a copied model would still point at
    // the original's. They stay null until a first press in a pane.
    if (channel1Area.Contains(p)) {
        hitMode = kChannel1;
        activeLevels = levels1;
        otherLevels = levels2;
        activeRect = envelope1Rect;
        otherRect = envelope2Rect;
    } else if (channel2Area.Contains(p)) {
        hitMode = kChannel2;
        activeLevels = levels2;
        otherLevels = levels1;
        activeRect = envelope2Rect;
        otherRect = envelope1Rect;
    } else if (inMarkerRect.Contains(p)) {
        markerGrabOffset = p.x - inMarkerRect.x;
        hitMode = kInMarker;
        return true;
    } else if (outMarkerRect.Contains(p)) {
        markerGrabOffset = p.x - outMarkerRect.x;
        hitMode = kOutMarker;
        return true;
    } else {
        return false;
    }
    dragRect = {activeRect.x - 20, activeRect.y - 20, activeRect.w + 40, activeRect.h + 40};
    NormalizePoint(p);
    signed char isNew = 0;
    PointT<float> offset;
    selectedPoint = EnvelopeHitTest(p, &isNew, offset);
    if (isNew)
        AddEnvelopePoint(selectedPoint, p);
    return true;
}

void SndEnvelopeModel::NormalizePoint(PointT<float>& p) const
{
    p.x = std::clamp(p.x - activeRect.x, 0.0f, std::max(0.0f, activeRect.w));
    // Flips y into a height above the bottom: with the area at y 8.5 and 131 high, a press at 40
    // gives 99.5. The inner max keeps the bounds in the order std::clamp requires.
    p.y = std::clamp(activeRect.y + activeRect.h - p.y, 0.0f, std::max(0.0f, activeRect.h));
}

int SndEnvelopeModel::EnvelopeHitTest(PointT<float>& p, signed char* isNew, PointT<float>& offset)
{
    *isNew = 1;
    offset = {0, 0};
    if (!activeLevels)
        return -1;
    // With a handle of 7, half is 4: a point at pixel 50 is hit from 46 up to but not including
    // 53.
    const int half = handleSize / 2 + 1;
    auto left = [&](int i) { return static_cast<float>(CalcXPosition(marks[i]) - half); };
    auto hits = [&](int i) {
        const float l = left(i);
        const float bottom = static_cast<float>(activeLevels[i] - half);
        return l <= p.x && p.x < l + handleSize && bottom <= p.y && p.y < bottom + handleSize;
    };
    auto hit = [&](int i) {
        *isNew = 0;
        offset = {p.x - (left(i) + handleSize / 2.0f), p.y - (static_cast<float>(activeLevels[i] - half) + handleSize / 2.0f)};
        return i;
    };
    // Goes from the last point back, so of overlapping handles the later point is taken. Stopping
    // early relies on marks in ascending order.
    for (int i = pointCount - 1; i >= 0; --i) {
        if (hits(i))
            return hit(i);
        if (p.x > left(i) + handleSize)
            break;
    }
    int index = 0;
    for (int i = pointCount - 1; i >= 0; --i) {
        if (hits(i))
            return hit(i);
        // For a 7-pixel handle this compares with the point's own pixel: with points at 50 and
        // 120, a press at 80 passes the first and gives insertion index 1.
        if (p.x > left(i) + handleSize - 3) {
            index = i + 1;
            break;
        }
    }
    // A full envelope takes no new point, so the nearer neighbour is selected instead, the right
    // one at equal distance.
    if (pointCount >= kMaxPoints) {
        *isNew = 0;
        if (index >= pointCount)
            return pointCount - 1;
        if (index == 0)
            return 0;
        const float toLeft = p.x - static_cast<float>(CalcXPosition(marks[index - 1]));
        const float toRight = static_cast<float>(CalcXPosition(marks[index])) - p.x;
        return toRight > toLeft ? index - 1 : index;
    }
    return index;
}

int SndEnvelopeModel::AddEnvelopePoint(int index, PointT<float>& p)
{
    if (index < 0 || index > 7 || pointCount > 7 || index > pointCount || !activeLevels || !otherLevels)
        return -1;
    ++pointCount;
    for (int i = pointCount - 1; i > index; --i) {
        marks[i] = marks[i - 1];
        levels1[i] = levels1[i - 1];
        levels2[i] = levels2[i - 1];
    }
    marks[index] = CalcDuration44(static_cast<int>(p.x));
    activeLevels[index] = static_cast<int>(p.y);
    // The new point exists in the other channel too. Beyond either end it takes the end point's
    // level there, which leaves that line's shape alone; a sole point gets full height.
    if (index == 0) {
        otherLevels[0] = pointCount >= 2 ? otherLevels[1] : static_cast<int>(otherRect.h);
    } else if (index == pointCount - 1) {
        otherLevels[index] = otherLevels[index - 1];
    } else {
        // On the line between the neighbours; neighbours at one mark give
        // the left one's level rather than a division by zero.
        const int64_t span = int64_t{marks[index - 1]} - marks[index + 1];
        // Neighbours at marks 1000 and 3000 with levels 100 and 20 give a point at 1500 the level
        // 100 - (-500 * 80) / -2000 = 80.
        otherLevels[index] =
            span == 0 ? otherLevels[index - 1]
                      : static_cast<int>(otherLevels[index - 1] -
                                         (int64_t{marks[index - 1]} - marks[index]) *
                                             (int64_t{otherLevels[index - 1]} - otherLevels[index + 1]) / span);
    }
    return index;
}

void SndEnvelopeModel::SetEnvelopePoint(int index, PointT<float>& p)
{
    if (index < 0 || index >= pointCount || !activeLevels)
        return;
    // The mark is shared by both channels, while the level belongs to the active one. Neighbours
    // are not looked at, so keeping the marks in order is up to the caller.
    marks[index] = CalcDuration44(static_cast<int>(p.x));
    activeLevels[index] = static_cast<int>(p.y);
}

int SndEnvelopeModel::RemoveEnvelopePoint(int index)
{
    if (index < 0 || index >= pointCount)
        return -1;
    for (int i = index; i < pointCount - 1; ++i) {
        marks[i] = marks[i + 1];
        levels1[i] = levels1[i + 1];
        levels2[i] = levels2[i + 1];
    }
    --pointCount;
    return index;
}

void SndEnvelopeModel::CalcSoundMarkerRect(int pos, RectT<float>& rect) const
{
    if (sound && pos > Duration() * std::max<int64_t>(loops, 1))
        pos = static_cast<int>(Duration());
    const float x = static_cast<float>(CalcXPosition(pos)) + envelope1Rect.x;
    rect = {x - 2, rulerArea.y + 2, 4, rulerArea.h - 4};
}

void SndEnvelopeModel::GetEnvelopeFromEffect(int effect, SoundEnvelope* envelope) const
{
    if (!envelope)
        return;
    // With an out point of 44100 the fade in ends at 11025 and the fade out starts at 33075.
    // GetEffectFromEnvelope computes the same marks, so the two must change together or a preset
    // reads back as custom.
    const uint32_t out = static_cast<uint32_t>(std::max(0, soundOut));
    auto set = [&](std::initializer_list<SoundEnvelopePoint> points) {
        *envelope = SoundEnvelope{};
        for (const SoundEnvelopePoint& point : points)
            envelope->Append(point);
    };
    switch (effect) {
    case kNone: set({{0, 32768, 32768}}); break;
    case kLeftChannel: set({{0, 32768, 0}}); break;
    case kRightChannel: set({{0, 0, 32768}}); break;
    case kFadeLeftToRight: set({{0, 32768, 0}, {out, 0, 32768}}); break;
    case kFadeRightToLeft: set({{0, 0, 32768}, {out, 32768, 0}}); break;
    case kFadeIn: set({{0, 0, 0}, {out / 4, 32768, 32768}}); break;
    // Widened to 64 bits because out * 3 can pass the 32-bit range.
    case kFadeOut: set({{static_cast<uint32_t>(uint64_t{out} * 3 / 4), 32768, 32768}, {out, 0, 0}}); break;
    default: CalcEnvelope(envelope); break;
    }
}

int SndEnvelopeModel::GetEffectFromEnvelope(const SoundEnvelope& envelope) const
{
    if (!sound)
        return kNone;
    const SoundEnvelopePoint* p = envelope.points;
    const uint32_t out = static_cast<uint32_t>(std::max(0, soundOut));
    // Levels and fade marks are compared exactly: a level of 32767, or a fade whose marks no
    // longer fit the current out point, counts as kCustom. So does an envelope without points.
    if (envelope.nPoints == 1) {
        if (p[0].level0 == 0)
            return p[0].level1 == 32768 ? kRightChannel : kCustom;
        if (p[0].level0 == 32768)
            return p[0].level1 == 32768 ? kNone : p[0].level1 == 0 ? kLeftChannel : kCustom;
        return kCustom;
    }
    if (envelope.nPoints != 2)
        return kCustom;
    if (p[0].mark44 == 0) {
        if (p[0].level0 == 32768 && p[0].level1 == 0 && p[1].mark44 == out && p[1].level0 == 0 && p[1].level1 == 32768)
            return kFadeLeftToRight;
        if (p[0].level0 == 0 && p[0].level1 == 32768 && p[1].mark44 == out && p[1].level0 == 32768 && p[1].level1 == 0)
            return kFadeRightToLeft;
        if (p[0].level0 == 0 && p[0].level1 == 0 && p[1].mark44 == out / 4 && p[1].level0 == 32768 &&
            p[1].level1 == 32768)
            return kFadeIn;
    }
    if (p[0].mark44 == static_cast<uint32_t>(uint64_t{out} * 3 / 4) && p[0].level0 == 32768 && p[0].level1 == 32768 &&
        p[1].mark44 == out && p[1].level0 == 0)
        return p[1].level1 == 0 ? kFadeOut : kCustom;
    return kCustom;
}
