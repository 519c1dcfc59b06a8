/*
 * Draws the timeline's small controls and assembles them into one tree. BuildTimelineChildren
 * makes the buttons, numbers and scroll bars, hangs them under the root, the playback control or
 * the status window, and records them by node id. The returned map holds plain pointers while the
 * parents share ownership of the nodes, so an entry is good only as long as its node stays alive.
 * When a button draws, its picture comes first through the base class; without one, the sign it
 * was constructed with selects a shape built from rectangles, lines and paths around the frame's
 * centre.
 */
#include "Timeline/TimelinePanelChildren.h"

#include <cmath>

#include "Timeline/PlaybackControl.h"
#include "Utility/CStringZ.h"
#include "nubraui/drawbot/Drawbot.h"

namespace tarvel {

using nubraui::drawbot::ColorRGBA;
using nubraui::drawbot::Drawbot;
using nubraui::drawbot::Path;
using nubraui::drawbot::Pen;
using nubraui::drawbot::RectT;

namespace {

std::u16string TimelineTip(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text.Str();
}

// The half pixel inset puts a one pixel stroke on whole pixels. With x 10 and w 9 the line runs
// from 10.5 to 18.5 and so covers pixels 10 to 18, exactly nine.
void Box(Drawbot& d, float x, float y, float w, float h, const ColorRGBA& c)
{
    d.StrokeRect({x + 0.5f, y + 0.5f, x + w - 0.5f, y + h - 0.5f}, c, 1);
}

} // namespace

void TimelineButton::UI_Draw(Drawbot& d)
{
    if (GetCurrentPicture()) {
        UI_PictureButton_Kesto::UI_Draw(d);
        return;
    }
    const nubraui::controls::RectF f = GetFrame();
    // The state fill goes down before the sign so the sign stays on top. Pressed is tested first,
    // so a pressed button under the mouse gets only the stronger fill; both fills leave a one
    // pixel margin.
    if (IsDown())
        d.FillRect({1, 1, f.width - 1, f.height - 1}, ColorRGBA{1, 1, 1, 0.22f});
    else if ((GetStateFlags() & nubraui::controls::kStateMouseOver) != 0)
        d.FillRect({1, 1, f.width - 1, f.height - 1}, ColorRGBA{1, 1, 1, 0.1f});
    const ColorRGBA ink = IsEnabled() ? ColorRGBA{0.85f, 0.85f, 0.85f, 1} : ColorRGBA{0.45f, 0.45f, 0.45f, 1};
    // The centre is floored to a whole pixel because the shapes below add whole or half pixel
    // offsets to it. A frame 19 wide gives cx 9, not 9.5, which would blur the boxes.
    const float cx = std::floor(f.width * 0.5f), cy = std::floor(f.height * 0.5f);
    // The antialias setting is local to the sign. Every case leaves the switch with break, never
    // return, so that RestoreState below is always reached.
    d.SaveState();
    d.SetAntialias(true);
    switch (m_sign) {
    case kEye: {
        d.StrokeEllipse({cx - 6, cy - 3.5f, cx + 6, cy + 3.5f}, ink, 1);
        Path pupil;
        pupil.AddArc(cx, cy, 1.8f, 0, 360);
        d.FillPath(pupil, ink);
        break;
    }
    case kLock: {
        d.FillRect({cx - 4, cy - 1, cx + 4, cy + 5}, ink);
        Path bow;
        bow.AddArc(cx, cy - 2, 2.8f, 0, 180);
        d.StrokePath(bow, Pen{ink, 1.3f, {}});
        break;
    }
    case kOutline:
        Box(d, cx - 4, cy - 4, 9, 9, ink);
        break;
    case kNewLayer:
    case kGuide:
        Box(d, cx - 5, cy - 4, 10, 9, ink);
        d.StrokeLine(cx, cy - 2, cx, cy + 3, ink, 1);
        d.StrokeLine(cx - 2.5f, cy + 0.5f, cx + 2.5f, cy + 0.5f, ink, 1);
        break;
    case kFolder: {
        Path folder;
        folder.MoveTo(cx - 6, cy - 4);
        folder.LineTo(cx - 2, cy - 4);
        folder.LineTo(cx - 1, cy - 2);
        folder.LineTo(cx + 6, cy - 2);
        folder.LineTo(cx + 6, cy + 5);
        folder.LineTo(cx - 6, cy + 5);
        d.FillPath(folder, ink);
        break;
    }
    case kDelete:
        d.FillRect({cx - 5, cy - 5, cx + 5, cy - 3}, ink);
        d.FillRect({cx - 4, cy - 2, cx + 4, cy + 5}, ink);
        break;
    case kCentre:
        d.StrokeLine(cx, cy - 6, cx, cy + 6, ink, 1);
        Box(d, cx - 5, cy - 3, 11, 7, ink);
        break;
    case kLoop:
        d.StrokeRoundRect({cx - 7, cy - 4, cx + 7, cy + 4}, 4, ink, 1.3f);
        break;
    case kOnion:
        // The rear square keeps its own translucent grey instead of ink, and so has to repeat the
        // enabled test to dim with the rest of the sign.
        d.FillRect({cx - 6, cy - 4, cx + 1, cy + 3}, ColorRGBA{0.85f, 0.85f, 0.85f, IsEnabled() ? 0.45f : 0.2f});
        d.FillRect({cx - 2, cy - 2, cx + 5, cy + 5}, ink);
        break;
    case kOnionOutline:
        Box(d, cx - 6, cy - 4, 7, 7, ink);
        Box(d, cx - 2, cy - 2, 7, 7, ink);
        break;
    case kMultiple:
        Box(d, cx - 6, cy - 4, 7, 7, ink);
        d.FillRect({cx - 2, cy - 2, cx + 5, cy + 5}, ink);
        break;
    case kOnionModify: {
        // Two markers over a small triangle: the marker menu.
        d.FillRect({cx - 6, cy - 5, cx - 4, cy + 2}, ink);
        d.FillRect({cx + 4, cy - 5, cx + 6, cy + 2}, ink);
        Path arrow;
        arrow.MoveTo(cx - 3, cy + 2);
        arrow.LineTo(cx + 3, cy + 2);
        arrow.LineTo(cx, cy + 5);
        d.FillPath(arrow, ink);
        break;
    }
    case kStop:
        d.FillRect({cx - 4, cy - 4, cx + 4, cy + 4}, ink);
        break;
    case kFirst:
    case kBack:
    case kPlay:
    case kNext:
    case kLast: {
        // A triangle pointing the way, with a bar at the end for the ends.
        const bool left = m_sign == kFirst || m_sign == kBack;
        // Multiplying x offsets by dir mirrors the triangle. For kPlay the tip is at cx + 3; for
        // kBack dir is -1 and the tip is at cx - 3.
        const float dir = left ? -1.0f : 1.0f;
        Path arrow;
        arrow.MoveTo(cx - 3 * dir, cy - 4);
        arrow.LineTo(cx + 3 * dir, cy);
        arrow.LineTo(cx - 3 * dir, cy + 4);
        d.FillPath(arrow, ink);
        // The bar touches the tip on its outer side: kLast fills cx + 3 to cx + 4.5, and kFirst
        // fills cx - 4.5 to cx - 3. The left tests keep the smaller x first in the rectangle.
        if (m_sign == kFirst || m_sign == kLast)
            d.FillRect({cx + 3 * dir - (left ? 1.5f : 0), cy - 4, cx + 3 * dir + (left ? 0 : 1.5f), cy + 4}, ink);
        // Here the bar stands two pixels behind the triangle's base: kNext fills cx - 6.5 to cx -
        // 5, and kBack fills cx + 5 to cx + 6.5. kPlay gets neither bar.
        if (m_sign == kBack || m_sign == kNext)
            d.FillRect({cx - 5 * dir - (left ? 0 : 1.5f), cy - 4, cx - 5 * dir + (left ? 1.5f : 0), cy + 4}, ink);
        break;
    }
    }
    d.RestoreState();
}

void TimelineNumber::UI_Draw(Drawbot& d)
{
    const std::u16string text = GetDisplayText();
    if (text.empty())
        return;
    const float size = GetFontSize();
    const ColorRGBA ink{0.45f, 0.7f, 1.0f, IsEnabled() ? 1.0f : 0.5f};
    // The y position is a little below half the height: a 16 high frame at size 12 gives 8 + 4.2 =
    // 12.2. The font size is held in pixels and converted to points for DrawText.
    d.DrawText(text.c_str(), 0, GetFrame().height / 2 + size * 0.35f, nubraui::controls::TextPointsOfPixels(size), ink);
}

// Expects a root without these children: nothing is looked up or removed first, so a second call
// on the same root would append a second set.
TimelineNodes BuildTimelineChildren(TimelineChildRoot& root)
{
    TimelineNodes nodes;
    // Shared last step for every node. Ids must be unique, since a repeated id would replace the
    // earlier map entry while both nodes stayed in the tree.
    auto add = [&](nubraui::controls::UI_View& parent, std::shared_ptr<nubraui::controls::UI_View> node,
                   const char* id, nubraui::controls::RectF frame) {
        node->SetNodeID(id);
        node->SetFrame(frame);
        // The pointer is recorded before the move below, which leaves node empty.
        nodes[id] = node.get();
        parent.AppendChild(std::move(node));
    };
    // The picture is only requested here; whether one was found is decided at each draw, so sign
    // and icon are both supplied for every button.
    auto button = [&](nubraui::controls::UI_View& parent, TimelineButton::Sign sign, const char* id, const char* icon,
                      kestopro::IconSize size, const char* tip, nubraui::controls::RectF frame) {
        auto b = std::make_shared<TimelineButton>(sign);
        b->SetPictureButtonImage(icon, size);
        b->SetText(TimelineTip(tip));
        add(parent, b, id, frame);
    };
    // The layer-state toggles over the layer column (placed by the control).
    button(root, TimelineButton::kEye, "TimelineLayerHidden", "Visibility", kestopro::kIconSm,
           "$$$/TimelinePanel/ShowHideAll=Show or Hide All Layers", {0, 0, 19, 25});
    button(root, TimelineButton::kLock, "TimelineLayerLock", "Lock", kestopro::kIconSm,
           "$$$/TimelinePanel/LockAll=Lock or Unlock All Layers", {0, 0, 19, 25});
    button(root, TimelineButton::kOutline, "TimelineLayerColor", "Outline", kestopro::kIconSm,
           "$$$/TimelinePanel/OutlineAll=Show All Layers as Outlines", {0, 0, 19, 25});
    // The layer buttons, side by side at the bottom of the layer column.
    const char* const ids[] = {"TimelineNewLayer", "TimelineAddMotionGuide", "TimelineNewFolder", "TimelineDelete"};
    // The arrays from ids to tips are parallel: entry i of each describes the same button, so an
    // insertion or reordering has to be made in all five.
    const char* const icons[] = {"New", "tl_P_NewGuideLayer_Sm_N", "Folder", "Delete"};
    const TimelineButton::Sign signs[] = {TimelineButton::kNewLayer, TimelineButton::kGuide, TimelineButton::kFolder,
                                          TimelineButton::kDelete};
    const kestopro::IconSize sizes[] = {kestopro::kIconXs, kestopro::kIconNone, kestopro::kIconXs, kestopro::kIconXs};
    const char* const tips[] = {"$$$/TimelinePanel/NewLayer=New Layer", "$$$/TimelinePanel/NewGuide=Add Motion Guide",
                                "$$$/TimelinePanel/NewFolder=New Folder", "$$$/TimelinePanel/Delete=Delete"};
    // A step of 22 for buttons 20 wide leaves a two pixel gap: x is 4, 26, 48 and 70.
    for (int i = 0; i < 4; ++i)
        button(root, signs[i], ids[i], icons[i], sizes[i], tips[i], {4.0f + i * 22.0f, 0, 20, 16});
    // The playback buttons, then the status window.
    auto playback = std::make_shared<PlaybackControl>();
    // The playback buttons are appended to this control and not to the root, so their frames start
    // again from x 2.
    PlaybackControl& player = *playback;
    add(root, playback, "PlaybackControl", {0, 0, kTimelinePlaybackWidth, 16});
    const TimelineButton::Sign playSigns[] = {TimelineButton::kStop, TimelineButton::kFirst, TimelineButton::kBack,
                                              TimelineButton::kPlay, TimelineButton::kNext,  TimelineButton::kLast};
    const char* const playIcons[] = {"Stop", "First", "Back", "Play", "Next", "Last"};
    const char* const playTips[] = {"$$$/TimelinePanel/Stop=Stop", "$$$/TimelinePanel/First=Go to First Frame",
                                    "$$$/TimelinePanel/Back=Step Back One Frame", "$$$/TimelinePanel/Play=Play",
                                    "$$$/TimelinePanel/Next=Step Forward One Frame",
                                    "$$$/TimelinePanel/Last=Go to Last Frame"};
    // The sign, icon and tip arrays hold six entries in the order of kButtonIDs. kButtonCount must
    // not exceed six without extending them, or the loop reads past their ends.
    for (int i = 0; i < PlaybackControl::kButtonCount; ++i)
        button(player, playSigns[i], PlaybackControl::kButtonIDs[i], playIcons[i], kestopro::kIconXs, playTips[i],
               {2.0f + i * 20.0f, 0, 20, 16});
    // The status window: the five mode buttons, then the three numbers.
    auto status = std::make_shared<TimelineStatusWindow>();
    TimelineStatusWindow& window = *status;
    add(root, status, "StatusWindow", {0, 0, kTimelineStatusWidth, 16});
    const struct {
        TimelineButton::Sign sign;
        const char* id;
        const char* icon;
        kestopro::IconSize size;
        const char* tip;
    } modes[] = {
        {TimelineButton::kCentre, "TimelineCenterFrame", "CenterFrame", kestopro::kIconXs,
         "$$$/TimelinePanel/CenterFrame=Center Frame"},
        {TimelineButton::kLoop, "TimelineLoopControl", "Loop", kestopro::kIconWide, "$$$/TimelinePanel/Loop=Loop"},
        {TimelineButton::kOnion, "TimelineOnionSkin", "OnionSkin", kestopro::kIconXs,
         "$$$/TimelinePanel/OnionSkin=Onion Skin"},
        {TimelineButton::kOnionOutline, "TimelineOnionOutline", "OnionOutline", kestopro::kIconXs,
         "$$$/TimelinePanel/OnionOutline=Onion Skin Outlines"},
        {TimelineButton::kMultiple, "TimelineOnionMultiple", "OnionMultiple", kestopro::kIconXs,
         "$$$/TimelinePanel/EditMultiple=Edit Multiple Frames"},
        {TimelineButton::kOnionModify, "TimelineOnionModify", "OnionModify", kestopro::kIconXs,
         "$$$/TimelinePanel/OnionModify=Modify Markers"},
    };
    // A running x places the modes, so adding a row to the table also shifts the numbers that
    // follow.
    float x = 2;
    for (const auto& m : modes) {
        button(window, m.sign, m.id, m.icon, m.size, m.tip, {x, 0, 20, 16});
        x += 21;
    }
    // Six buttons at a step of 21 bring x from 2 to 128; this gap makes it 134, where the first
    // number starts.
    x += 6;
    // A null unit means a bare number: neither the unit flag nor a label is set. The clamp flag is
    // always set, which is why each call must give a real minimum and maximum.
    auto number = [&](const char* id, nubraui::controls::RectF frame, int decimals, const char16_t* unit,
                      double minimum, double maximum) {
        auto n = std::make_shared<TimelineNumber>(
            nubraui::controls::UI_HotTextNumber::kFormatClampToRange |
            (unit ? nubraui::controls::UI_HotTextNumber::kFormatShowUnit : 0u));
        n->SetDecimalPlaces(decimals);
        if (unit)
            n->SetUnitLabel(unit);
        n->SetMinimum(minimum);
        n->SetMaximum(maximum);
        // Fields with decimals step by a tenth, whole number fields by one.
        n->SetIncrement(decimals > 0 ? 0.1 : 1);
        n->SetFontSize(12);
        add(window, n, id, frame);
    };
    number("TimelineCurrentFrame", {x, 0, 44, 16}, 0, nullptr, 1, 16000);
    // The minimum is above zero, so clamping keeps a typed 0 from becoming a frame rate of zero.
    number("TimelineFPS", {x + 48, 0, 62, 16}, 2, u" fps", 0.01, 120);
    number("TimelineElapsedTime", {x + 114, 0, 44, 16}, 1, u"s", 0, 16000);
    // The scroll bars (placed by the control).
    add(root, std::make_shared<TimelineScrollBar>(), "HorzScrollBar", {0, 0, 100, 15});
    add(root, std::make_shared<TimelineScrollBar>(), "VertScrollBar", {0, 0, 15, 100});
    return nodes;
}

} // namespace tarvel
