/*
 * Makes, dresses and draws the small controls that a layout places over the timeline.
 * InstantiateCustomControl turns a layout's class name into an object, and DressTimelineControls
 * later finds the built nodes by id and gives buttons a sign and picture, and number fields their
 * range and format. Dressing works only on nodes that already exist, so it has to come after the
 * layout is built. When a button is drawn, its picture wins, and the sign stored by the dressing
 * step is the fallback drawn with plain shapes.
 */
#include "TarvelPanels/TimelinePanel/TimelinePanelChildren.h"

#include <cmath>

#include "Timeline/PlaybackControl.h"
#include "Timeline/TrackControl.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/drawbot/Drawbot.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"

namespace tarvel {

using nubraui::drawbot::ColorRGBA;
using nubraui::drawbot::Drawbot;
using nubraui::drawbot::Path;
using nubraui::drawbot::Pen;
using nubraui::drawbot::RectT;

namespace {

// Outlines a box whose outer edge is exactly w by h. The half-unit inset centres the one-unit line
// inside the pixels: x = 6 and w = 9 put the side lines at 6.5 and 14.5, so the ink covers 6 to
// 15.
void Box(Drawbot& d, float x, float y, float w, float h, const ColorRGBA& c)
{
    d.StrokeRect({x + 0.5f, y + 0.5f, x + w - 0.5f, y + h - 0.5f}, c, 1);
}

} // namespace

// With a current picture the base class does all the drawing, and this returns before any state is
// saved. Otherwise the hover or press wash goes down first and the sign is drawn over it, around
// the middle of the frame in the button's own coordinates.
void TimelineButton::UI_Draw(Drawbot& d)
{
    if (GetCurrentPicture()) {
        UI_PictureButton_Kesto::UI_Draw(d);
        return;
    }
    const nubraui::controls::RectF f = GetFrame();
    // Pressed is tested before hover, so a button that is both gets only the stronger wash; the
    // two never add up.
    if (IsDown())
        d.FillRect({1, 1, f.width - 1, f.height - 1}, ColorRGBA{1, 1, 1, 0.22f});
    else if ((GetStateFlags() & nubraui::controls::kStateMouseOver) != 0)
        d.FillRect({1, 1, f.width - 1, f.height - 1}, ColorRGBA{1, 1, 1, 0.1f});
    const ColorRGBA ink = IsEnabled() ? ColorRGBA{0.85f, 0.85f, 0.85f, 1} : ColorRGBA{0.45f, 0.45f, 0.45f, 1};
    // Rounding down keeps the centre on whole units, so the signs' integer offsets stay on pixel
    // edges: a width of 17 gives 8, not 8.5.
    const float cx = std::floor(f.width * 0.5f), cy = std::floor(f.height * 0.5f);
    // Pairs with the RestoreState after the switch. A case must therefore leave with break; a
    // return would skip the restore and leave antialiasing changed for later drawing.
    d.SaveState();
    d.SetAntialias(true);
    // The play button that has been switched to its Pause picture.
    const Sign sign = m_sign == kPlay && GetImageBaseName() == "Pause" ? kPause : m_sign;
    switch (sign) {
    case kNoSign:
        break;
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
    // Both layer buttons share one sign, a box with a plus in it, so without pictures they look
    // alike.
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
        // The fainter square is drawn first so that the solid one covers their overlap. It takes
        // its own alpha, lower when disabled, instead of the common ink.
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
    case kPause:
        d.FillRect({cx - 4, cy - 4, cx - 1, cy + 4}, ink);
        d.FillRect({cx + 1, cy - 4, cx + 4, cy + 4}, ink);
        break;
    case kFirst:
    case kBack:
    case kPlay:
    case kNext:
    case kLast: {
        // A triangle pointing the way, with a bar at the end for the ends.
        const bool left = m_sign == kFirst || m_sign == kBack;
        // Mirrors the x offsets about cx, so one set of points serves both directions: the tip is
        // at cx + 3 for right and cx - 3 for left.
        const float dir = left ? -1.0f : 1.0f;
        Path arrow;
        arrow.MoveTo(cx - 3 * dir, cy - 4);
        arrow.LineTo(cx + 3 * dir, cy);
        arrow.LineTo(cx - 3 * dir, cy + 4);
        d.FillPath(arrow, ink);
        // The bar touches the tip on its outer side: cx + 3 to cx + 4.5 for kLast, cx - 4.5 to cx
        // - 3 for kFirst.
        if (m_sign == kFirst || m_sign == kLast)
            d.FillRect({cx + 3 * dir - (left ? 1.5f : 0), cy - 4, cx + 3 * dir + (left ? 0 : 1.5f), cy + 4}, ink);
        // The single-step signs have their bar behind the triangle, two units clear of its base:
        // cx - 6.5 to cx - 5 for kNext, cx + 5 to cx + 6.5 for kBack. kPlay gets neither bar.
        if (m_sign == kBack || m_sign == kNext)
            d.FillRect({cx - 5 * dir - (left ? 0 : 1.5f), cy - 4, cx - 5 * dir + (left ? 1.5f : 0), cy + 4}, ink);
        break;
    }
    }
    d.RestoreState();
}

// Names are compared exactly, and an unknown one yields null.
nubraui::controls::UI_ViewP InstantiateCustomControl(const std::u16string& className)
{
    if (className == u"TarvelTrackControl")
        return std::make_shared<TarvelTrackControl>();
    if (className == u"TimelineStatusWindow")
        return std::make_shared<TimelineStatusWindow>();
    if (className == u"KestoPicturePopup")
        return std::make_shared<KestoPicturePopup>();
    if (className == u"PlaybackControl")
        return std::make_shared<PlaybackControl>();
    // The layout's picture buttons become TimelineButton objects, which is what lets the cast in
    // DressTimelineControls succeed.
    if (className == u"UI_PictureButton_Kesto")
        return std::make_shared<TimelineButton>();
    return nullptr;
}

// A node that is missing or of another kind fails the cast and is skipped, so a layout may leave
// out any of these controls. The ids must match the layout's text.
void DressTimelineControls(const nubraui::ui::UI_ControlIdMap& ids)
{
    struct Dress {
        const char* id;
        TimelineButton::Sign sign;
        const char* icon;
        kestopro::IconSize size;
    };
    static constexpr Dress kButtons[] = {
        // The layer-state toggles over the layer column.
        {"TimelineLayerHidden", TimelineButton::kEye, "Visibility", kestopro::kIconSm},
        {"TimelineLayerLock", TimelineButton::kLock, "Lock", kestopro::kIconSm},
        {"TimelineLayerColor", TimelineButton::kOutline, "Outline", kestopro::kIconSm},
        // The layer buttons at the bottom of the layer column.
        {"TimelineNewLayer", TimelineButton::kNewLayer, "New", kestopro::kIconXs},
        {"TimelineAddMotionGuide", TimelineButton::kGuide, "tl_P_NewGuideLayer_Sm_N", kestopro::kIconNone},
        {"TimelineNewFolder", TimelineButton::kFolder, "Folder", kestopro::kIconXs},
        {"TimelineDelete", TimelineButton::kDelete, "Delete", kestopro::kIconXs},
        // The playback buttons, their icons wide (drawn signs without them).
        {"FirstButton", TimelineButton::kFirst, "FirstFrame", kestopro::kIconWide},
        {"BackButton", TimelineButton::kBack, "PreviousFrame", kestopro::kIconWide},
        {"PlayButton", TimelineButton::kPlay, "Play", kestopro::kIconWide},
        {"NextButton", TimelineButton::kNext, "NextFrame", kestopro::kIconWide},
        {"LastButton", TimelineButton::kLast, "LastFrame", kestopro::kIconWide},
        // The status bar's mode buttons and its marker menu.
        {"TimelineCenterFrame", TimelineButton::kCentre, "CenterFrame", kestopro::kIconXs},
        {"TimelineLoopControl", TimelineButton::kLoop, "Loop", kestopro::kIconWide},
        {"TimelineOnionSkin", TimelineButton::kOnion, "OnionSkin", kestopro::kIconXs},
        {"TimelineOnionOutline", TimelineButton::kOnionOutline, "OnionOutline", kestopro::kIconXs},
        {"TimelineOnionMultiple", TimelineButton::kMultiple, "OnionMultiple", kestopro::kIconXs},
        {"TimelineOnionModify", TimelineButton::kOnionModify, "OnionModify", kestopro::kIconXs},
    };
    for (const Dress& d : kButtons)
        if (auto button = std::dynamic_pointer_cast<TimelineButton>(nubraui::ui::GetNodeForID(ids, d.id))) {
            button->SetSign(d.sign);
            button->SetPictureButtonImage(d.icon, d.size);
        }
    struct Format {
        const char* id;
        int decimals;
        const char16_t* unit;
        double minimum, maximum;
    };
    static constexpr Format kNumbers[] = {
        {"TimelineCurrentFrame", 0, nullptr, 1, 16000},
        {"TimelineFPS", 2, u" fps", 0.01, 120},
        {"TimelineElapsedTime", 1, u"s", 0, 16000},
    };
    using nubraui::controls::UI_HotTextNumber;
    for (const Format& f : kNumbers)
        if (auto n = std::dynamic_pointer_cast<UI_HotTextNumber>(nubraui::ui::GetNodeForID(ids, f.id))) {
            // Clamping is on for all the fields; the unit flag is added only where a label exists,
            // so the frame number shows none.
            n->SetFormatFlags(UI_HotTextNumber::kFormatClampToRange | (f.unit ? UI_HotTextNumber::kFormatShowUnit : 0u));
            n->SetDecimalPlaces(f.decimals);
            if (f.unit)
                n->SetUnitLabel(f.unit);
            n->SetMinimum(f.minimum);
            n->SetMaximum(f.maximum);
            // The step depends only on whether decimals are shown, not on how many: the rate has
            // two places yet moves by 0.1, while the frame number moves by 1.
            n->SetIncrement(f.decimals > 0 ? 0.1 : 1);
            n->SetFontSize(12);
            // An ink that reads on the dark bar.
            n->SetInk(ColorRGBA{0.45f, 0.7f, 1.0f, 1});
        }
}

} // namespace tarvel
