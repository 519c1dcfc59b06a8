/*
 * Draws and runs three pieces of the timeline's interface: a scroll bar with arrows and a
 * proportional thumb, a strip of playback and onion buttons with frame, rate and time fields, and
 * an inline text editor. The scroll bar takes both its picture and its hit zones from ThumbRect,
 * so the two agree. In the strip, InitControls has to run first to find the child nodes and hook
 * them up; SetDocPage then binds a view, the setters push state into the fields, and the user's
 * edits travel back to the view or the track control. Rates and times are kept in 16.16 fixed
 * point, and frames count from 0 but are shown from 1. The editor turns key events into whole new
 * strings and passes them on through the UI_User calls.
 */
#include "Timeline/TimelineChildren.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "SketchView/SketchView.h"
#include "ObjectStore/PicPage.h"
#include "Timeline/TimelineCaptures.h"
#include "Timeline/TrackControl.h"
#include "Utility/CStringZ.h"
#include "nubraui/drawbot/Drawbot.h"

namespace tarvel {

using nubraui::controls::RectF;
using nubraui::drawbot::ColorRGBA;
using nubraui::drawbot::Drawbot;
using nubraui::drawbot::RectT;
using nubraui::ui::MouseEvent;

namespace {

// RectF holds an origin and a size while RectT holds four edges, so a thumb at x 10 with width 20
// becomes left 10, right 30.
RectT<float> Edges(const RectF& r)
{
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

const ColorRGBA kTrack{0.22f, 0.22f, 0.22f, 1};
const ColorRGBA kThumb{0.45f, 0.45f, 0.45f, 1};
const ColorRGBA kArrow{0.75f, 0.75f, 0.75f, 1};

} // namespace

// ---------------------------------------------------------------------------
// TimelineScrollBar

bool TimelineScrollBar::IsVertical() const
{
    // The orientation follows from the shape alone; a square frame counts as horizontal.
    const RectF f = GetFrame();
    return f.height > f.width;
}

float TimelineScrollBar::Length() const
{
    const RectF f = GetFrame();
    return IsVertical() ? f.height : f.width;
}

float TimelineScrollBar::Thickness() const
{
    const RectF f = GetFrame();
    return IsVertical() ? f.width : f.height;
}

// The thumb in the bar's own coordinates, or an empty rectangle when there is nothing to scroll;
// callers test its size for that. In a 16 by 232 vertical bar with range 0 to 100, page 25 and
// value 30, the track is 232 - 32 = 200 and the thumb 200 * 25 / 100 = 50 long. The value can go
// up to 75, so the thumb starts at 16 + 150 * 30 / 75 = 76.
RectF TimelineScrollBar::ThumbRect() const
{
    const float arrow = Thickness();
    const float track = Length() - 2 * arrow;
    const double span = GetMaximum() - GetMinimum();
    if (!IsEnabled() || track <= 0 || span <= 0 || GetPageSize() >= span)
        return {};
    // Very long ranges would shrink the thumb to nothing, so it keeps at least 8 pixels. The
    // travel is therefore track minus size, not a plain share of the track.
    const float size = std::max(8.0f, static_cast<float>(track * GetPageSize() / span));
    const double top = std::max(1e-9, span - GetPageSize());
    const float at = arrow + static_cast<float>((track - size) * std::clamp((GetValue() - GetMinimum()) / top, 0.0, 1.0));
    if (IsVertical())
        return {1, at, Thickness() - 2, size};
    return {at, 1, size, Thickness() - 2};
}

void TimelineScrollBar::UI_Draw(Drawbot& d)
{
    const RectF f = GetFrame();
    d.FillRect({0, 0, f.width, f.height}, kTrack);
    // Each arrow sits in a square as long as the bar is thick, the same square ThumbRect leaves
    // free and a press tests for; the triangles are fractions of that side.
    const float a = Thickness();
    const ColorRGBA ink = IsEnabled() ? kArrow : ColorRGBA{0.4f, 0.4f, 0.4f, 1};
    nubraui::drawbot::Path first, second;
    if (IsVertical()) {
        first.MoveTo(a * 0.5f, a * 0.3f);
        first.LineTo(a * 0.75f, a * 0.65f);
        first.LineTo(a * 0.25f, a * 0.65f);
        const float b = f.height - a;
        second.MoveTo(a * 0.25f, b + a * 0.35f);
        second.LineTo(a * 0.75f, b + a * 0.35f);
        second.LineTo(a * 0.5f, b + a * 0.7f);
    } else {
        first.MoveTo(a * 0.3f, a * 0.5f);
        first.LineTo(a * 0.65f, a * 0.25f);
        first.LineTo(a * 0.65f, a * 0.75f);
        const float b = f.width - a;
        second.MoveTo(b + a * 0.35f, a * 0.25f);
        second.LineTo(b + a * 0.7f, a * 0.5f);
        second.LineTo(b + a * 0.35f, a * 0.75f);
    }
    d.FillPath(first, ink);
    d.FillPath(second, ink);
    const RectF thumb = ThumbRect();
    if (thumb.width > 0 && thumb.height > 0)
        d.FillRoundRect(Edges(thumb), 3, m_dragging ? kArrow : kThumb);
}

// Press, move and release form one drag, held together by m_dragging. A move or release without a
// drag is reported as unhandled.
bool TimelineScrollBar::UI_DoMouseEvent(nubraui::ui::UI_Node*, const MouseEvent& mouse)
{
    const float along = IsVertical() ? mouse.GetPosition().y : mouse.GetPosition().x;
    switch (mouse.GetAction()) {
    case MouseEvent::kPress: {
        if (!IsEnabled() || mouse.GetButton() != 1)
            return false;
        const float a = Thickness();
        const RectF thumb = ThumbRect();
        const float thumbStart = IsVertical() ? thumb.y : thumb.x;
        const float thumbSize = IsVertical() ? thumb.height : thumb.width;
        // The arrow squares are tested first, then the thumb, and what remains is the track on
        // either side of it. When all the content fits, the thumb is empty and a press on the
        // track does nothing, though the arrows still scroll.
        if (along < a)
            DoScroll(kLineUp);
        else if (along >= Length() - a)
            DoScroll(kLineDown);
        else if (thumbSize > 0 && along >= thumbStart && along < thumbStart + thumbSize) {
            // The drag remembers where it began and the value at that moment. Moves are measured
            // from there, not from the previous move, so rounding doesn't add up.
            m_dragging = true;
            m_dragStart = along;
            m_dragValue = GetValue();
        } else if (thumbSize > 0)
            DoScroll(along < thumbStart ? kPageUp : kPageDown);
        Redraw();
        return true;
    }
    case MouseEvent::kMove: {
        if (!m_dragging)
            return false;
        const RectF thumb = ThumbRect();
        // The inverse of ThumbRect: the pixels the thumb can travel stand for the values from the
        // minimum to the top. With a travel of 150 pixels and a top of 75, dragging 30 pixels from
        // value 30 gives 30 + 30 * 75 / 150 = 45.
        const float track = Length() - 2 * Thickness() - (IsVertical() ? thumb.height : thumb.width);
        if (track <= 0)
            return true;
        // The top must not fall below the minimum, as it would with a page larger than the range:
        // std::clamp is undefined when its bounds are reversed.
        const double top = std::max(GetMinimum(), GetMaximum() - GetPageSize());
        const double value =
            std::clamp(std::round(m_dragValue + (along - m_dragStart) * (top - GetMinimum()) / track), GetMinimum(), top);
        // Values are rounded to whole steps, so many small moves give the same value; only a real
        // change is reported.
        if (value != GetValue())
            UI_UserChangedValue(value, nubraui::controls::kChangeEditing);
        Redraw();
        return true;
    }
    case MouseEvent::kRelease:
        if (!m_dragging)
            return false;
        // Nothing is reported on release, since the moves have already passed on the value.
        m_dragging = false;
        Redraw();
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// TimelineStatusWindow

int32_t TimelineStatusWindow::ElapsedTime(int32_t frame, int32_t fps)
{
    // The dividend is the frame in 16.16, kept in 64 bits: frames from
    // 32768 on no longer fit 32.
    const int64_t dividend = static_cast<int64_t>(frame) * 65536;
    const bool negative = (dividend < 0) != (fps < 0);
    // A zero rate gives the largest value of the matching sign instead of dividing by zero; frame
    // 0 counts as positive.
    if (fps == 0)
        return negative ? INT32_MIN : INT32_MAX;
    const uint64_t n = static_cast<uint64_t>(std::llabs(dividend));
    const uint64_t d = static_cast<uint64_t>(std::llabs(static_cast<int64_t>(fps)));
    // Shifting by 17 instead of 16 leaves one extra bit in the quotient. Adding 1 and halving then
    // rounds to nearest: frame 1 at 24 fps gives 5461, and 5462 / 2 = 2731.
    const uint64_t q = (n << 17) / d;
    // From here on the halved result would reach 2^31 and no longer fit the signed return type, so
    // it saturates.
    if (q + 1 >= (uint64_t{1} << 32))
        return negative ? INT32_MIN : INT32_MAX;
    const int64_t result = static_cast<int64_t>((q + 1) >> 1);
    return static_cast<int32_t>(negative ? -result : result);
}

// Undoes ElapsedTime in two rounding steps: first to frames in 16.16, then to a whole frame.
// Rounding, not truncating, brings 2731 at 24 fps, which is 65544 in 16.16, back to frame 1; it
// also does so for times that fall slightly short of a frame. The product needs 64 bits.
int32_t TimelineStatusWindow::FrameOfElapsedTime(int32_t elapsed, int32_t fps)
{
    const int64_t frames16 = (static_cast<int64_t>(elapsed) * fps + 0x8000) >> 16;
    return static_cast<int32_t>((frames16 + 0x8000) >> 16);
}

// Controls that weren't found are null and are skipped, so a visitor can take a reference.
template <class Visit>
void TimelineStatusWindow::ForEachControl(Visit visit) const
{
    nubraui::controls::UI_View* const controls[] = {mCenterFrameButton,  mLoopButton,        mOnionSkinButton,
                                                    mOnionOutlineButton, mEditMultipleButton, mOnionModifyButton,
                                                    mCurrentFrameField,  mFPSField,           mElapsedTimeField};
    for (nubraui::controls::UI_View* control : controls)
        if (control)
            visit(*control);
}

void TimelineStatusWindow::UI_Draw(Drawbot& d)
{
    DrawChildren(d);
}

bool TimelineStatusWindow::UI_DoMouseEvent(nubraui::ui::UI_Node*, const MouseEvent& mouse)
{
    return DispatchMouseToChild(mouse);
}

void TimelineStatusWindow::InitControls(const TimelineNodes& nodes, TarvelTrackControl* control)
{
    // An id that isn't in the map and a node of another class both end as a null member, because
    // dynamic_cast passes null through. That is why each use of these members tests for null
    // first.
    auto find = [&](const char* id) -> nubraui::controls::UI_View* {
        const auto it = nodes.find(id);
        return it == nodes.end() ? nullptr : it->second;
    };
    mCenterFrameButton = dynamic_cast<nubraui::controls::UI_PictureButton*>(find("TimelineCenterFrame"));
    mLoopButton = dynamic_cast<nubraui::controls::UI_PictureButton*>(find("TimelineLoopControl"));
    mOnionSkinButton = dynamic_cast<nubraui::controls::UI_PictureButton*>(find("TimelineOnionSkin"));
    mOnionOutlineButton = dynamic_cast<nubraui::controls::UI_PictureButton*>(find("TimelineOnionOutline"));
    mEditMultipleButton = dynamic_cast<nubraui::controls::UI_PictureButton*>(find("TimelineOnionMultiple"));
    mOnionModifyButton = dynamic_cast<nubraui::controls::UI_PictureButton*>(find("TimelineOnionModify"));
    mCurrentFrameField = dynamic_cast<nubraui::controls::UI_HotTextNumber*>(find("TimelineCurrentFrame"));
    mFPSField = dynamic_cast<nubraui::controls::UI_HotTextNumber*>(find("TimelineFPS"));
    mElapsedTimeField = dynamic_cast<nubraui::controls::UI_HotTextNumber*>(find("TimelineElapsedTime"));
    // Starts unbound, with the fields unknown and the controls disabled, until a view is set.
    SetDocPage(nullptr, nullptr);
    ConnectControls(control);
}

void TimelineStatusWindow::ConnectControls(TarvelTrackControl* control)
{
    using Message = nubraui::controls::UI_ControlChangedMessage;
    mTrackControl = control;
    if (control) {
        // These five handlers hold the control pointer itself, so the control has to outlive them.
        // The handlers further down capture this object instead, and the menu's handler reads
        // mTrackControl only when it runs.
        if (mCenterFrameButton)
            mCenterFrameButton->NotifyWhenChanged([control](Message*) { control->CenterFrameChanged(); });
        if (mLoopButton)
            mLoopButton->NotifyWhenChanged([control](Message*) { control->LoopControlChanged(); });
        if (mOnionSkinButton)
            mOnionSkinButton->NotifyWhenChanged([control](Message*) { control->OnionSkinChanged(); });
        if (mOnionOutlineButton)
            mOnionOutlineButton->NotifyWhenChanged([control](Message*) { control->OnionOutlineChanged(); });
        if (mEditMultipleButton)
            mEditMultipleButton->NotifyWhenChanged([control](Message*) { control->EditMultipleChanged(); });
    }
    if (mOnionModifyButton)
        mOnionModifyButton->NotifyWhenChanged([this](Message*) {
            if (!mTrackControl)
                return;
            // The menu opens at the button's lower left corner, in root coordinates.
            const RectF f = mOnionModifyButton->GetRootFrame();
            // The menu's ids are the items' indices plus one (0: dismissed).
            const int id = mTrackControl->RunContextMenu(BuildOnionModifyMenu(), {f.x, f.y + f.height});
            if (id > 0)
                OnionModifyChanged(id - 1);
        });
    if (mCurrentFrameField)
        mCurrentFrameField->NotifyWhenChanged([this](Message* m) { CurrentFrameChanged(m); });
    if (mFPSField)
        mFPSField->NotifyWhenChanged([this](Message* m) { FPSChanged(m); });
    if (mElapsedTimeField)
        mElapsedTimeField->NotifyWhenChanged([this](Message* m) { EllapsedTimeChanged(m); });
}

void TimelineStatusWindow::SetDocPage(CDocumentPage* page, CSketchView* view)
{
    // Enabling changes only on the way between having a view and having none. Going from one view
    // to another leaves the controls as they are and just swaps the pointers.
    if (!view || !mView) {
        if (!view) {
            for (nubraui::controls::UI_HotTextNumber* field : {mCurrentFrameField, mFPSField, mElapsedTimeField})
                if (field)
                    field->SetValueUnknown();
        }
        ForEachControl([&](nubraui::controls::UI_View& c) { c.SetEnabled(view != nullptr); });
    }
    mPage = page;
    mView = view;
    Redraw();
}

// The time depends on both frame and rate, so both setters end here. The number is kept up to date
// even without a view, but the field is left alone then so that it goes on showing an unknown
// value.
void TimelineStatusWindow::ShowElapsedTime()
{
    mElapsedTime = ElapsedTime(mFrameNumber, mFPS);
    if (mElapsedTimeField && mView)
        mElapsedTimeField->SetNumber(static_cast<float>(mElapsedTime) * (1.0f / 65536));
    Redraw();
}

void TimelineStatusWindow::SetFrameNumber(int32_t frame, int32_t count)
{
    mFrameNumber = frame;
    if (mCurrentFrameField && mView) {
        const double shown = static_cast<double>(frame) + 1;
        // The maximum is set before the number and is never below it: frame 119 of a page counted
        // as 100 frames shows 120 with a maximum of 120.
        mCurrentFrameField->SetMaximum(std::max(shown, static_cast<double>(count)));
        mCurrentFrameField->SetNumber(shown);
    }
    ShowElapsedTime();
}

void TimelineStatusWindow::SetFPS(int32_t fps)
{
    mFPS = fps;
    if (mFPSField && mView)
        mFPSField->SetNumber(static_cast<float>(fps) * (1.0f / 65536));
    ShowElapsedTime();
}

void TimelineStatusWindow::SetPlayMode(int8_t mode)
{
    if (mode != mPlayMode)
        mPlayMode = mode;
}

void TimelineStatusWindow::SetOnionSkinState(int8_t on)
{
    if (mOnionSkinButton)
        mOnionSkinButton->SetDown(on != 0);
}

void TimelineStatusWindow::SetOnionOutlineState(int8_t on)
{
    if (mOnionOutlineButton)
        mOnionOutlineButton->SetDown(on != 0);
}

void TimelineStatusWindow::SetEditMultipleState(int8_t on)
{
    if (mEditMultipleButton)
        mEditMultipleButton->SetDown(on != 0);
}

void TimelineStatusWindow::SetLoopPlaybackState(bool on)
{
    if (mLoopButton)
        mLoopButton->SetDown(on);
}

// Each item holds its text, id, enabled flag and check mark; an empty item separates groups.
// Without a view the menu is empty.
TimelineMenu TimelineStatusWindow::BuildOnionModifyMenu() const
{
    TimelineMenu menu;
    if (!mView)
        return menu;
    auto text = [](const char* key) {
        CStringZ t;
        t.LoadString(key);
        return t.Str();
    };
    const bool loop = mView->GetLoopPlayback();
    const bool follow = mView->GetMarkersFollowPlayhead();
    menu.push_back({text("$$$/TimelineOnionModify/AlwaysShow=Always Show Markers"), 1, true,
                    mView->GetAlwaysShowMarkers()});
    menu.push_back({});
    // Anchoring is out of reach during loop playback, and its check mark is the opposite of
    // following the playhead. Centering is offered while looping or while the markers are
    // anchored.
    menu.push_back({text("$$$/TimelineOnionModify/Anchor=Anchor Markers"), 3, !loop, !follow});
    menu.push_back({text("$$$/TimelineOnionModify/Center=Center Markers on Current Frame"), 4, loop || !follow,
                    false});
    menu.push_back({});
    menu.push_back({text("$$$/TimelineOnionModify/Two=Marker Range 2"), 6, true, false});
    menu.push_back({text("$$$/TimelineOnionModify/Five=Marker Range 5"), 7, true, false});
    menu.push_back({text("$$$/TimelineOnionModify/All=Marker Range All"), 8, true, false});
    // Taking over the other range needs one to take.
    menu.push_back({});
    // The last item changes meaning with loop playback: while looping it fetches the onion range,
    // otherwise the loop range. A loop range of 0 to 0 counts as none and disables it. Its id 9
    // reaches case 8 in OnionModifyChanged, so id and case label must change together.
    menu.push_back({text(loop ? "$$$/IDS_EDIT_MULTI_FRAMES_RANGES=Get Edit Multiple Frames Range"
                              : "$$$/IDS_LOOP_PLAYBACK_RANGES=Get Loop Playback Range"),
                    9, loop || mView->GetLoopStartFrame() != 0 || mView->GetLoopEndFrame() != 0, false});
    return menu;
}

// The item is the menu id minus one, so the case labels are tied to the ids in
// BuildOnionModifyMenu. An unknown item returns before the redraw.
void TimelineStatusWindow::OnionModifyChanged(int item)
{
    if (!mView || !mTrackControl)
        return;
    switch (item) {
    case 0:
        mTrackControl->SetAlwaysShowMarkers(!mTrackControl->AlwaysShowMarkers());
        break;
    case 2:
        mView->OnOnionAnchorMarks();
        // The follow state is read after the view has handled the command, so the control gets the
        // resulting state and not the one the menu was built with.
        mTrackControl->MarkAbsolute(!mView->GetMarkersFollowPlayhead(), false);
        break;
    case 3: mView->OnLoopShiftMarkers(); break;
    case 5: mView->OnOnionShowThree(); break;
    case 6: mView->OnOnionShowFive(); break;
    case 7: mView->OnOnionShowAll(); break;
    case 8: mView->OnLoopOnionExchangeMarkers(mTrackControl->mAnchorBeforeLoop); break;
    default: return;
    }
    mTrackControl->Invalidate();
}

void TimelineStatusWindow::CurrentFrameChanged(nubraui::controls::UI_ControlChangedMessage* message)
{
    if (!mView || !message || !mCurrentFrameField)
        return;
    // A scrub moves the playhead at once; a typed number when committed.
    const bool editing = mCurrentFrameField->IsEditing();
    // IsEditing tells the two ways of input apart. Intermediate values while typing are ignored,
    // so typing 120 doesn't visit frames 1 and 12 on the way; a commit without typing is ignored
    // too. The field counts from 1: 12.7 truncates to 12 and selects frame 11.
    if ((message->kind == nubraui::controls::kChangeEditing && !editing) ||
        (message->kind == nubraui::controls::kChangeCommitted && editing))
        mView->SetActiveFrame(static_cast<int>(std::trunc(message->value)) - 1);
}

void TimelineStatusWindow::FPSChanged(nubraui::controls::UI_ControlChangedMessage* message)
{
    if (!mView || !message || message->kind != nubraui::controls::kChangeCommitted)
        return;
    // The typed rate becomes 16.16, so 12.5 is stored as 819200. A rate that isn't above zero is
    // refused and the field goes back to the last known one.
    const int32_t fps = static_cast<int32_t>(static_cast<float>(message->value) * 65536.0f);
    if (mTrackControl && fps > 0)
        mTrackControl->SetDocumentFPS(fps);
    else if (mFPSField)
        mFPSField->SetNumber(static_cast<float>(mFPS) * (1.0f / 65536));
}

void TimelineStatusWindow::EllapsedTimeChanged(nubraui::controls::UI_ControlChangedMessage* message)
{
    if (!mView || !message || message->kind != nubraui::controls::kChangeCommitted)
        return;
    mElapsedTime = static_cast<int32_t>(static_cast<float>(message->value) * 65536.0f);
    const int32_t frame = FrameOfElapsedTime(mElapsedTime, mFPS);
    mView->SetActiveFrame(frame);
    const int active = mView->ActiveFrame();
    // The view may stop short of the requested frame, for example when the time lies beyond the
    // end. Frame and time are then shown again from where the playhead really is, replacing the
    // typed time.
    if (active < frame)
        SetFrameNumber(active, active + 1);
}

// ---------------------------------------------------------------------------
// LayerTextEdit

LayerTextEdit::LayerTextEdit()
{
    SetCharacters(kMaximumCharacters);
    SetWantsKeyboardFocus(true);
}

// Text over the limit is refused whole, not cut off, so a key typed into a full field leaves text
// and caret unchanged.
void LayerTextEdit::Replace(std::u16string text, int caret)
{
    if (text.size() > static_cast<size_t>(kMaximumCharacters))
        return;
    UI_UserEditedText(std::move(text), caret);
    Redraw();
}

// Editing happens on two kinds of event: character events insert text, while presses handle the
// editing and movement keys. Returning false leaves the event to others.
bool LayerTextEdit::UI_DoKeyboardEvent(nubraui::ui::UI_Node*, const nubraui::ui::KeyboardEvent& key)
{
    using nubraui::ui::KeyboardEvent;
    if (key.GetAction() != KeyboardEvent::kPress && key.GetAction() != KeyboardEvent::kChar)
        return false;
    const uint8_t mods = key.GetModifiers();
    // Tab, alone or with Shift, is swallowed without any effect, so it can't put a character into
    // the name.
    if (key.GetKeyCode() == nubraui::ui::kKeyTab && (mods & ~nubraui::ui::kModShift) == 0)
        return true;
    const std::u16string& text = GetText();
    const int size = static_cast<int>(text.size());
    int start = std::clamp(GetSelectionStart(), 0, size);
    // A negative selection end means the end of the text: 0 to -1 in a seven-character name
    // selects all of it. After clamping and swapping, 0 <= start <= end <= size holds, which the
    // substr calls below need.
    int end = GetSelectionEnd() < 0 ? size : std::clamp(GetSelectionEnd(), 0, size);
    if (start > end)
        std::swap(start, end);
    if (key.GetAction() == KeyboardEvent::kChar) {
        const char16_t c = key.GetCharacter();
        // Control codes and characters typed with Command or Control aren't text; they are passed
        // on.
        if (!key.IsPrintable() || c < 0x20 || (mods & (nubraui::ui::kModCommand | nubraui::ui::kModControl)) != 0)
            return false;
        // The typed character replaces the selection, or is inserted at the caret when start
        // equals end.
        std::u16string next = text.substr(0, start) + c + text.substr(end);
        Replace(std::move(next), start + 1);
        return true;
    }
    switch (key.GetKeyCode()) {
    case nubraui::ui::kKeyReturn:
    case nubraui::ui::kKeyPadEnter:
        UI_UserCommitted();
        return true;
    case nubraui::ui::kKeyEscape:
        // The text isn't put back here; the cancelled kind tells the listener that the edit is to
        // be dropped.
        UI_UserChangedValue(GetValue(), nubraui::controls::kChangeCancelled);
        return true;
    case nubraui::ui::kKeyBackspace:
        // Without a selection the range first grows by one to the left, and the common removal
        // does the rest: "abc" with the caret at 2 becomes "ac" with the caret at 1. Forward
        // delete grows to the right instead and keeps the caret in place.
        if (start == end && start > 0)
            --start;
        Replace(text.substr(0, start) + text.substr(end), start);
        return true;
    case nubraui::ui::kKeyForwardDelete:
        if (start == end && end < size)
            ++end;
        Replace(text.substr(0, start) + text.substr(end), start);
        return true;
    case nubraui::ui::kKeyLeft:
        // With a selection, the arrow keys collapse it to its left or right edge; only a bare
        // caret moves by one, stopping at the ends of the text.
        SetSelection(start == end ? std::max(0, start - 1) : start, start == end ? std::max(0, start - 1) : start);
        Redraw();
        return true;
    case nubraui::ui::kKeyRight:
        SetSelection(start == end ? std::min(size, end + 1) : end, start == end ? std::min(size, end + 1) : end);
        Redraw();
        return true;
    case nubraui::ui::kKeyHome:
        SetSelection(0, 0);
        Redraw();
        return true;
    case nubraui::ui::kKeyEnd:
        SetSelection(size, size);
        Redraw();
        return true;
    default:
        // Printable keys type with their character event.
        return key.IsPrintable();
    }
}

void LayerTextEdit::UI_Draw(Drawbot& d)
{
    const RectF f = GetFrame();
    d.FillRect({0, 0, f.width, f.height}, ColorRGBA{1, 1, 1, 1});
    d.StrokeRect({0.5f, 0.5f, f.width - 0.5f, f.height - 0.5f}, ColorRGBA{0.2f, 0.45f, 0.85f, 1}, 1);
    const std::u16string& text = GetText();
    const int size = static_cast<int>(text.size());
    const int start = std::clamp(GetSelectionStart(), 0, size);
    const int end = GetSelectionEnd() < 0 ? size : std::clamp(GetSelectionEnd(), 0, size);
    const float points = nubraui::controls::TextPointsOfPixels(12);
    const nubraui::drawbot::FontMetrics m = d.GetFontMetrics(points);
    // Centers the line from ascent to descent: with height 18, ascent 11 and descent 3 the
    // baseline is at 13.
    const float baseline = std::floor((f.height + m.ascent - m.descent) * 0.5f);
    // The x position before character n, including the same 3 pixel margin the text is drawn with;
    // caret and highlight would drift off the glyphs if the two differed.
    auto advance = [&](int n) { return 3 + d.TextWidth(text.substr(0, static_cast<size_t>(n)).c_str(), points); };
    d.SaveState();
    d.ClipToRect({1, 1, f.width - 1, f.height - 1});
    // The highlight goes under the text, so it is filled first. Here start and end haven't been
    // put in order, hence the min and max.
    if (start != end)
        d.FillRect({advance(std::min(start, end)), 2, advance(std::max(start, end)), f.height - 2},
                   ColorRGBA{0.6f, 0.75f, 1, 1});
    d.DrawText(text.c_str(), 3, baseline, points, ColorRGBA{0, 0, 0, 1});
    if (start == end) {
        // The half pixel puts the one-pixel caret line in the middle of a pixel column, so it
        // stays sharp.
        const float x = std::floor(advance(end)) + 0.5f;
        d.StrokeLine(x, 3, x, f.height - 3, ColorRGBA{0, 0, 0, 1}, 1);
    }
    d.RestoreState();
}

} // namespace tarvel
