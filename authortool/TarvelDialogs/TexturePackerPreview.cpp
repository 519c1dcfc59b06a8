/*
 * Draws either the whole packed sprite sheet or the frames of one item as an animation, with its
 * own scroll bars and a row of controls along the bottom. PreviewSpriteSheet picks the mode and
 * builds the row. A change in the packer just sets m_dirty and asks for a redraw; the next drawing
 * calls RefreshPreview, which collects the frames again. Zoom changes go through ApplyZoom to
 * UpdateSize, which works out the content size and lets ScrollTo bring the scroll position back
 * into range. Playback, the buttons and the frame field share m_currentFrame, counted from 0.
 */
#include "TarvelDialogs/TexturePackerPreview.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Utility/CStringZ.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Theme.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"

namespace SpriteSheet {

using nubraui::drawbot::BufferImage;
using nubraui::drawbot::ColorRGBA;
using nubraui::drawbot::Drawbot;
using nubraui::drawbot::RectT;
using tarvel::UI_HotTextNumber_Kesto;
using tarvel::UI_InteractiveControlChangedMessage;
using tarvel::UI_PictureButton_Kesto;
namespace ui = nubraui::ui;
namespace controls = nubraui::controls;

namespace {

std::u16string Text(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return CString(text).Str();
}

// The field's font: 9 points.
constexpr float kFieldFontSize = 12;
constexpr float kLabelFontSize = 9;
constexpr float kMessageFontSize = 20;
constexpr float kToolTipWidth = 400;

// Premultiplied ARGB words.
uint32_t Over(uint32_t src, uint32_t dst)
{
    // Source over destination, channel by channel, with 127 added so the division rounds to
    // nearest. 0x80800000 over 0xFF0000FF has inverse 127, so red stays 128, blue becomes 127 and
    // alpha 128 + 127 = 255, which gives 0xFF80007F. The later cap at 255 keeps a channel larger
    // than its alpha from spilling into the next byte.
    const uint32_t inverse = 255 - (src >> 24);
    if (inverse == 0)
        return src;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t c = ((src >> shift) & 0xFF) + (((dst >> shift) & 0xFF) * inverse + 127) / 255;
        out |= std::min<uint32_t>(c, 255) << shift;
    }
    return out;
}

// Scales the colour channels by alpha, as Over expects: 0x80FF0000 becomes 0x80800000.
uint32_t Premultiplied(uint32_t argb)
{
    const uint32_t a = argb >> 24;
    uint32_t out = a << 24;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((((argb >> shift) & 0xFF) * a + 127) / 255) << shift;
    return out;
}

// The channels are clamped before they are packed, so a value above 1 cannot run into the
// neighbouring byte.
uint32_t Word(const ColorRGBA& c)
{
    const auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return Premultiplied(byte(c.alpha) << 24 | byte(c.red) << 16 | byte(c.green) << 8 | byte(c.blue));
}

// Steps by RowBytes, not by width times 4, since rows may be padded. There is no range check, so
// callers must bring x and y inside the image first.
uint32_t PixelOf(const BufferImage& image, int x, int y)
{
    const auto* row = reinterpret_cast<const uint32_t*>(image.Data() + static_cast<size_t>(y) * image.RowBytes());
    return row[x];
}

// Draws the visible part of the content pixel by pixel at the surface's
// density: `shade(vx, vy, cx, cy, pixel)` gets each pixel's centre in view
// and in content coordinates and the pixel, filled with `fill` before.
template <class Shade>
void RenderVisible(Drawbot& drawbot, const ui::RectF& visible, ui::PointF scroll, uint32_t fill, Shade shade)
{
    // The density is rounded to a whole number of at least 1: 1.25 gives 1 and 1.5 gives 2. At 2 a
    // visible area of 100 by 50 is rendered as 200 by 100 pixels.
    const int scale = std::max(1, static_cast<int>(std::lround(drawbot.GetScaleFactor())));
    const int vw = static_cast<int>(visible.width) * scale, vh = static_cast<int>(visible.height) * scale;
    if (vw <= 0 || vh <= 0)
        return;
    std::vector<uint32_t> pixels(static_cast<size_t>(vw) * static_cast<size_t>(vh), fill);
    for (int py = 0; py < vh; ++py) {
        // Half a pixel is added to sample at the centre: at scale 2 the first row lies at 0.25 and
        // the second at 0.75.
        const float vy = (static_cast<float>(py) + 0.5f) / static_cast<float>(scale);
        for (int px = 0; px < vw; ++px) {
            const float vx = (static_cast<float>(px) + 0.5f) / static_cast<float>(scale);
            shade(vx, vy, vx + scroll.x, vy + scroll.y, pixels[static_cast<size_t>(py) * vw + px]);
        }
    }
    drawbot.DrawPixels(reinterpret_cast<const uint8_t*>(pixels.data()), vw, vh, vw * 4, {0, 0, vw, vh}, 0, 0);
}

RectT<float> Edges(const ui::RectF& r)
{
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

// The width a number field asks for to show its value, with a little room
// on both sides.
float FieldWidth(const UI_HotTextNumber_Kesto& field)
{
    return std::ceil(field.MeasureInOwnFont(field.GetDisplayText()).width) + 6;
}

// A null message counts as a press, so the button handlers can also be called directly; messages
// of other kinds are ignored.
bool Pressed(const controls::UI_ControlChangedMessage* message)
{
    return !message || message->kind == controls::kChangeValue;
}

} // namespace

UI_TexturePacker_Preview::UI_TexturePacker_Preview()
{
    m_timerID = ui::UI_NodeManager::Get(true)->GetUniqueTimerID();
    Init();
}

// Takes the callback back from the packer. It captures this, so a later change would otherwise
// call into a destroyed view. The packer must still exist at this point, or have been replaced by
// null before.
UI_TexturePacker_Preview::~UI_TexturePacker_Preview()
{
    SetTexturePacker(nullptr);
}

void UI_TexturePacker_Preview::Init()
{
    m_scroll = {0, 0};
    UpdateSize(UI_GetLocalRectF());
    UI_Invalidate();
    // The bytes alone are fetched here; decoding needs a draw supplier and waits for Checkerboard.
    if (const kestopro::ResourceManager* resources = kestopro::GetAppResourceManager())
        resources->GetBinary("CheckerBoard", "png", m_checkerboardBytes);
}

// The old callback is removed from the old packer before m_packer is overwritten. The shared
// pointer is kept because removal is done with the same pointer that was added.
void UI_TexturePacker_Preview::SetTexturePacker(TexturePacker* packer)
{
    if (m_packer && m_callback)
        m_packer->RemoveChangedCallback(m_callback);
    m_callback.reset();
    m_packer = packer;
    if (!packer)
        return;
    m_callback = std::make_shared<std::function<void()>>([this] { TexturePackerChanged(); });
    packer->AddChangedCallback(m_callback);
}

// Collecting is left to the next drawing, so several changes between two drawings cost one
// collection.
void UI_TexturePacker_Preview::TexturePackerChanged()
{
    m_dirty = true;
    Redraw();
}

bool UI_TexturePacker_Preview::Showing() const
{
    return UI_IsShown() && IsVisibleInTree();
}

// The row is built by the first call alone, so that call decides which controls exist. Later calls
// set the mode flag and, for the sheet, stop the timer, but add no controls.
void UI_TexturePacker_Preview::PreviewSpriteSheet(bool sheetView)
{
    m_sheetView = sheetView;
    if (sheetView)
        UI_RemoveTimer(m_timerID);
    if (m_rowBuilt)
        return;
    m_rowBuilt = true;
    m_zoomField = std::make_shared<UI_HotTextNumber_Kesto>();
    m_zoomField->SetFormatFlags(controls::UI_HotTextNumber::kFormatClampToRange |
                                controls::UI_HotTextNumber::kFormatShowUnit);
    m_zoomField->SetMinimum(static_cast<double>(kMinFieldZoom));
    m_zoomField->SetMaximum(static_cast<double>(kMaxZoom));
    m_zoomField->SetFontSize(kFieldFontSize);
    m_zoomField->SetUnitLabel(Text("$$$/Dialog/SpriteSheet/StaticText/PercentSign=%"));
    // The field is measured while it shows its largest value, then set to 100, so the row need not
    // move when the zoom grows. The frame field below is measured at 9999 for the same reason.
    m_zoomField->SetNumber(static_cast<double>(kMaxZoom));
    const float zoomWidth = FieldWidth(*m_zoomField) + 3;
    m_zoomField->SetNumber(100);
    m_zoomField->SetToolTip(Text("$$$/Dialog/SpriteSheet/Zoom/tooltip=Zoom"), kToolTipWidth);
    m_zoomField->NotifyWhenChangedInteractively(
        [this](const UI_InteractiveControlChangedMessage& message) { ZoomPercentChanged(&message); });
    m_zoomField->SetFrame({0, 0, zoomWidth, kScrollBarSize});
    m_row.push_back(m_zoomField);
    if (!sheetView) {
        const struct {
            const char* icon;
            const char* tip;
            void (UI_TexturePacker_Preview::*handler)(const controls::UI_ControlChangedMessage*);
        } buttons[] = {
            {"FirstFrame", "$$$/VCRPanel/first/tooltip=Go to first frame", &UI_TexturePacker_Preview::RewindPressed},
            {"PreviousFrame", "$$$/VCRPanel/back/tooltip=Step back one frame", &UI_TexturePacker_Preview::BackPressed},
            {"Pause", "$$$/VCRPanel/pause/tooltip=Pause", &UI_TexturePacker_Preview::PlayPausePressed},
            {"NextFrame", "$$$/VCRPanel/next/tooltip=Step forward one frame", &UI_TexturePacker_Preview::NextPressed},
            {"LastFrame", "$$$/VCRPanel/last/tooltip=Go to last frame", &UI_TexturePacker_Preview::ForwardPressed},
        };
        for (const auto& b : buttons) {
            auto button = std::make_shared<UI_PictureButton_Kesto>();
            button->SetPictureButtonImage(b.icon, kestopro::kIconSm);
            button->SetToolTip(Text(b.tip), kToolTipWidth);
            button->SetChangeFocusOnClick(false);
            button->NotifyWhenChanged(
                [this, handler = b.handler](controls::UI_ControlChangedMessage* message) { (this->*handler)(message); });
            button->SetFrame({0, 0, kScrollBarSize, kScrollBarSize});
            // This button is kept because its icon and tip change with m_playing; SetPlayPauseLook
            // corrects the Pause look from the table once the row is complete.
            if (b.handler == &UI_TexturePacker_Preview::PlayPausePressed)
                m_playPause = button;
            m_row.push_back(button);
        }
        m_frameField = std::make_shared<UI_HotTextNumber_Kesto>();
        m_frameField->SetFormatFlags(controls::UI_HotTextNumber::kFormatClampToRange);
        m_frameField->SetMinimum(1);
        m_frameField->SetMaximum(9999);
        m_frameField->SetFontSize(kFieldFontSize);
        m_frameField->SetUnitLabel({});
        m_frameField->SetNumber(9999);
        const float frameWidth = FieldWidth(*m_frameField);
        m_frameField->SetToolTip(Text("$$$/TimelinePanel/CurrentFrame/tooltip=Current Frame"), kToolTipWidth);
        m_frameField->NotifyWhenChangedInteractively(
            [this](const UI_InteractiveControlChangedMessage& message) { FrameNumberChanged(&message); });
        m_frameField->SetFrame({0, 0, frameWidth, kScrollBarSize});
        m_frameField->SetNumber(0);
        m_row.push_back(m_frameField);
        SetPlayPauseLook();
    }
    for (const auto& control : m_row)
        AppendChild(control);
    PlaceRow();
    UpdateSize(UI_GetLocalRectF());
}

// Lays the controls out from left to right with their own widths. The total, m_rowWidth, is also
// where the track of the horizontal scroll bar begins, so drawing and hit testing depend on it.
void UI_TexturePacker_Preview::PlaceRow()
{
    const RectF local = UI_GetLocalRectF();
    float x = 0;
    const float y = std::max(0.0f, local.height - kScrollBarSize);
    for (const auto& control : m_row) {
        RectF frame = control->GetFrame();
        // The fields reach 2 pixels above the row.
        const bool field = control == m_zoomField || control == m_frameField;
        control->SetFrame({x, field ? y - 2 : y, frame.width, field ? kScrollBarSize + 2 : kScrollBarSize});
        x += frame.width;
    }
    m_rowWidth = x;
}

// Room for both bars is taken off whether or not they are needed, so the area does not change when
// the content starts to overflow. A control smaller than the bars gets a size of 0, not a negative
// one.
UI_TexturePacker_Preview::RectF UI_TexturePacker_Preview::GetVisibleRect() const
{
    const RectF local = UI_GetLocalRectF();
    return {0, 0, std::max(0.0f, local.width - kScrollBarSize), std::max(0.0f, local.height - kScrollBarSize)};
}

void UI_TexturePacker_Preview::SheetSize(float& width, float& height)
{
    width = height = 0;
    if (!m_packer)
        return;
    // With autosize the size is known after packing, so an outdated sheet is packed first. The
    // returned sheet is not used here; the call is made for the width and height it settles.
    if (m_packer->GetAutosize() && m_packer->IsOutOfDate())
        m_packer->GetPackedSpriteSheet();
    width = static_cast<float>(m_packer->GetSheetWidth());
    height = static_cast<float>(m_packer->GetSheetHeight());
}

// The content is at least as large as the visible area, which lets DrawAnimation centre a small
// frame in it. The rectangle passed in is ignored. ScrollTo is called with the old position
// because the new content may be smaller and that position out of range.
void UI_TexturePacker_Preview::UpdateSize(const RectF&)
{
    const RectF visible = GetVisibleRect();
    float neededWidth = 0, neededHeight = 0;
    if (m_sheetView) {
        SheetSize(neededWidth, neededHeight);
        neededWidth *= m_zoomFactor;
        neededHeight *= m_zoomFactor;
    } else {
        neededWidth = static_cast<float>(m_frameBoxWidth) * m_zoomFactor + 2 * kFrameMargin;
        neededHeight = static_cast<float>(m_frameBoxHeight) * m_zoomFactor + 2 * kFrameMargin;
    }
    m_contentRect = {visible.x, visible.y, std::max(visible.width, neededWidth),
                     std::max(visible.height, neededHeight)};
    ScrollTo(m_scroll);
    Redraw();
}

void UI_TexturePacker_Preview::ScrollTo(PointF position)
{
    const RectF visible = GetVisibleRect();
    // With content 500 wide and 200 visible, x may run from 0 to 300. Content that fits has the
    // range 0 to 0, so the scroll returns to the origin.
    m_scroll = {std::clamp(position.x, 0.0f, std::max(0.0f, m_contentRect.width - visible.width)),
                std::clamp(position.y, 0.0f, std::max(0.0f, m_contentRect.height - visible.height))};
    Redraw();
}

void UI_TexturePacker_Preview::UI_SizeChanged()
{
    PlaceRow();
    UpdateSize(UI_GetLocalRectF());
}

void UI_TexturePacker_Preview::PreviewSprite(const void* item)
{
    if (!m_packer)
        return;
    // The item is remembered before the visibility test, so a hidden preview can collect its
    // frames once it is drawn. RefreshPreview hands the same pointer to the packer again, so it
    // must stay valid until another item replaces it.
    m_item = item;
    if (!Showing()) {
        m_dirty = true;
        return;
    }
    m_packer->CollectVisualFrameInfo(item, m_frameBoxWidth, m_frameBoxHeight, m_visualFrames);
    if (m_frameField) {
        // The maximum is kept at 1 or more, so an item without frames does not turn the range
        // upside down.
        m_frameField->SetMaximum(static_cast<double>(std::max<size_t>(1, m_visualFrames.size())));
        m_frameField->SetNumber(1);
    }
    m_currentFrame = 0;
    EnableRow(!m_visualFrames.empty());
    UpdateSize(UI_GetLocalRectF());
}

void UI_TexturePacker_Preview::EnableRow(bool enable)
{
    for (const auto& control : m_row)
        control->SetEnabled(enable);
}

void UI_TexturePacker_Preview::RefreshPreview()
{
    if (!Showing()) {
        m_dirty = true;
        return;
    }
    // Cleared before the work, because UpdateSize asks for another drawing, which would otherwise
    // collect the frames once more. A hidden view returns earlier with the flag set.
    m_dirty = false;
    if (!m_sheetView) {
        PreviewSprite(m_item);
        return;
    }
    if (m_packer)
        m_packer->CollectStackedFrameInfo(&m_stackedFrames);
    else
        m_stackedFrames.clear();
    UpdateSize(UI_GetLocalRectF());
}

// ----- Playback.

void UI_TexturePacker_Preview::SetPlayPauseLook()
{
    if (!m_playPause)
        return;
    m_playPause->SetPictureButtonImage(m_playing ? "Pause" : "Play", kestopro::kIconSm);
    m_playPause->SetToolTip(
        Text(m_playing ? "$$$/VCRPanel/pause/tooltip=Pause" : "$$$/VCRPanel/play/tooltip=Play"), kToolTipWidth);
}

// Does nothing for the sheet or when already playing, so the timer is not installed twice from
// here.
void UI_TexturePacker_Preview::Play()
{
    if (m_sheetView || m_playing)
        return;
    m_playing = true;
    UI_InstallTimer(kFrameSeconds, m_timerID);
    SetPlayPauseLook();
}

void UI_TexturePacker_Preview::Pause()
{
    if (m_sheetView || !m_playing)
        return;
    m_playing = false;
    UI_RemoveTimer(m_timerID);
    SetPlayPauseLook();
}

bool UI_TexturePacker_Preview::UI_DoTimerNotify(int id)
{
    if (id != m_timerID)
        return UI_View::UI_DoTimerNotify(id);
    // A hidden preview stops its timer; its next drawing starts it again.
    if (!Showing()) {
        // m_playing is left true, which is how DrawAnimation knows to install the timer again.
        UI_RemoveTimer(m_timerID);
        return true;
    }
    if (m_playing && !m_visualFrames.empty()) {
        // The remainder wraps the index: with 5 frames, 4 is followed by 0.
        m_currentFrame = (m_currentFrame + 1) % m_visualFrames.size();
        ShowFrameNumber();
        Redraw();
    }
    return true;
}

void UI_TexturePacker_Preview::ShowFrameNumber()
{
    if (m_frameField)
        m_frameField->SetNumber(static_cast<double>(m_currentFrame + 1));
}

void UI_TexturePacker_Preview::StepFrame(bool forward)
{
    const size_t n = m_visualFrames.size();
    if (n == 0)
        return;
    // Wraps at both ends: with 5 frames forward from 4 gives 0 and back from 0 gives 4. An index
    // left beyond a shorter list goes to the first frame when stepping forward and to the last
    // when stepping back.
    m_currentFrame = forward ? (m_currentFrame + 1 >= n ? 0 : m_currentFrame + 1)
                             : (m_currentFrame == 0 || m_currentFrame > n ? n - 1 : m_currentFrame - 1);
    ShowFrameNumber();
    Redraw();
}

void UI_TexturePacker_Preview::MoveBy(const controls::UI_ControlChangedMessage* message, Move move)
{
    if (!Pressed(message))
        return;
    // Playback stops before the move, so the timer does not carry the chosen frame on. It stops
    // even when there are no frames to move through.
    Pause();
    const size_t n = m_visualFrames.size();
    if (m_sheetView || n == 0)
        return;
    switch (move) {
    case kToFirst:
        m_currentFrame = 0;
        break;
    case kToLast:
        m_currentFrame = n - 1;
        break;
    case kBack:
    case kNext:
        // StepFrame shows the number and redraws by itself, hence the return instead of a break.
        StepFrame(move == kNext);
        return;
    }
    ShowFrameNumber();
    Redraw();
}

void UI_TexturePacker_Preview::RewindPressed(const controls::UI_ControlChangedMessage* message)
{
    MoveBy(message, kToFirst);
}

void UI_TexturePacker_Preview::BackPressed(const controls::UI_ControlChangedMessage* message)
{
    MoveBy(message, kBack);
}

void UI_TexturePacker_Preview::NextPressed(const controls::UI_ControlChangedMessage* message)
{
    MoveBy(message, kNext);
}

void UI_TexturePacker_Preview::ForwardPressed(const controls::UI_ControlChangedMessage* message)
{
    MoveBy(message, kToLast);
}

void UI_TexturePacker_Preview::PlayPausePressed(const controls::UI_ControlChangedMessage* message)
{
    if (!Pressed(message))
        return;
    if (m_playing)
        Pause();
    else
        Play();
}

// ----- The fields.

namespace {

// A field's change the preview follows: the end of an edit or a scrub, a
// scrub's steps, and a change given up (the field is back at its value).
bool FieldChangeCounts(const UI_InteractiveControlChangedMessage* message, const UI_HotTextNumber_Kesto* field)
{
    // While a number is being typed in place its intermediate values are passed over, so typing
    // 150 does not zoom to 1 and 15 on the way.
    if (!message || !field)
        return false;
    const int kind = message->GetChangeMessage();
    return kind == UI_HotTextNumber_Kesto::kPhaseEnd || kind == UI_HotTextNumber_Kesto::kPhaseCancel ||
           (kind == UI_HotTextNumber_Kesto::kPhaseContinue && !field->IsEditingInPlace());
}

} // namespace

// Both forms are kept: 150 is stored as the percentage the wheel calculates with, and as the
// factor 1.5 the drawing multiplies by.
void UI_TexturePacker_Preview::ApplyZoom(uint64_t percent)
{
    m_zoomPercent = percent;
    m_zoomFactor = static_cast<float>(percent) / 100.0f;
    UpdateSize(UI_GetLocalRectF());
}

void UI_TexturePacker_Preview::ZoomPercentChanged(const UI_InteractiveControlChangedMessage* message)
{
    if (!Showing() || !FieldChangeCounts(message, m_zoomField.get()))
        return;
    const double value = std::clamp(m_zoomField->GetNumber(), static_cast<double>(kMinFieldZoom),
                                    static_cast<double>(kMaxZoom));
    // The cast drops the fraction, so 33.9 zooms to 33.
    ApplyZoom(static_cast<uint64_t>(value));
}

void UI_TexturePacker_Preview::FrameNumberChanged(const UI_InteractiveControlChangedMessage* message)
{
    // Pausing comes before the other tests, because a running timer would write its own frame
    // number into the field during the edit.
    if (message && message->GetChangeMessage() == UI_HotTextNumber_Kesto::kPhaseBegin)
        Pause();
    if (!Showing() || !FieldChangeCounts(message, m_frameField.get()) || m_visualFrames.empty())
        return;
    const double value = std::clamp(m_frameField->GetNumber(), 1.0, static_cast<double>(m_visualFrames.size()));
    // The field counts from 1 and the clamp keeps the value at 1 or more, so the subtraction
    // cannot wrap below zero. A value of 2.7 is cut to 2 and selects index 1.
    m_currentFrame = static_cast<size_t>(value) - 1;
    Redraw();
}

// ----- The mouse.

int UI_TexturePacker_Preview::ScrollBarAt(PointF point) const
{
    // Answers 1 for the bar at the bottom, 2 for the one at the right and 0 for neither. The
    // bottom bar starts after the control row, so clicks on the row reach its controls; the corner
    // where the bars would meet belongs to neither.
    const RectF local = UI_GetLocalRectF();
    const RectF visible = GetVisibleRect();
    if (point.y >= visible.height && point.x >= m_rowWidth && point.x < visible.width)
        return 1;
    if (point.x >= visible.width && point.y < visible.height && point.y >= 0 && point.x < local.width)
        return 2;
    return 0;
}

// Centres the visible area on the point of the track under the mouse. With content 1000 high and
// 200 visible, the middle of the track gives 500 - 100 = 400. Near the ends the result lies out of
// range, and ScrollTo clamps it.
void UI_TexturePacker_Preview::DragScrollBar(int bar, PointF point)
{
    const RectF visible = GetVisibleRect();
    if (bar == 1) {
        const float track = visible.width - m_rowWidth;
        if (track <= 0 || m_contentRect.width <= 0)
            return;
        const float share = std::clamp((point.x - m_rowWidth) / track, 0.0f, 1.0f);
        ScrollTo({share * m_contentRect.width - visible.width / 2, m_scroll.y});
    } else if (bar == 2) {
        if (visible.height <= 0 || m_contentRect.height <= 0)
            return;
        const float share = std::clamp(point.y / visible.height, 0.0f, 1.0f);
        ScrollTo({m_scroll.x, share * m_contentRect.height - visible.height / 2});
    }
}

bool UI_TexturePacker_Preview::UI_DoMouseEvent(ui::UI_Node* node, const ui::MouseEvent& event)
{
    if (node && node != this)
        return false;
    const PointF at = event.GetPosition();
    if (event.GetAction() != ui::MouseEvent::kWheel) {
        if (event.GetAction() == ui::MouseEvent::kPress && event.GetButton() == 1) {
            // A press on a bar claims the mouse until the release, so the drag goes on when the
            // pointer leaves the bar, and the controls in the row see none of it.
            m_draggedBar = ScrollBarAt(at);
            if (m_draggedBar) {
                DragScrollBar(m_draggedBar, at);
                return true;
            }
            return DispatchMouseToChild(event);
        }
        if (m_draggedBar) {
            if (event.GetAction() == ui::MouseEvent::kMove)
                DragScrollBar(m_draggedBar, at);
            else if (event.GetAction() == ui::MouseEvent::kRelease)
                m_draggedBar = 0;
            return true;
        }
        return DispatchMouseToChild(event);
    }
    if (!m_sheetView && m_visualFrames.empty())
        return false;
    const uint8_t modifiers = event.GetModifiers();
    // Wheel notches (a notch is 120).
    const double steps = static_cast<double>(event.GetWheelDelta()) / 120.0;
    const uint8_t stepFrames = ui::kModOption | ui::kModShift;
    // Option with Shift steps through frames while playback is stopped. During playback the same
    // keys fall through to the zoom below, since Option is among them. The masked bit does not
    // affect the match.
    if (!m_playing && (modifiers & ~uint8_t{0x08}) == stepFrames) {
        StepFrame(event.GetWheelDelta() >= 0);
        return true;
    }
    if ((modifiers & ui::kModOption) != 0) {
        // The content point under the mouse, per percent of zoom.
        const PointF content{at.x + m_scroll.x, at.y + m_scroll.y};
        const double old = static_cast<double>(m_zoomPercent);
        const PointF perPercent{static_cast<float>(content.x / old), static_cast<float>(content.y / old)};
        double z = old;
        // One notch changes the zoom by a tenth, cut to a whole percent: 100 goes up to 110, and
        // 110 goes down to 99, so the two directions do not undo each other exactly. At or below
        // the smallest wheel zoom a notch outwards is skipped.
        if (z > static_cast<double>(kMinWheelZoom) || steps > 0)
            z += std::trunc(steps * z / 10.0);
        // The limits are compared as doubles before the cast. Twelve notches down from 100 give z
        // = -20, which ends at kMinWheelZoom instead of being cast to an unsigned number.
        uint64_t zoom = kMinWheelZoom;
        if (z >= static_cast<double>(kMaxZoom))
            zoom = kMaxZoom;
        else if (z > static_cast<double>(kMinWheelZoom))
            zoom = static_cast<uint64_t>(z);
        if (m_zoomField)
            m_zoomField->SetNumber(static_cast<double>(zoom));
        ApplyZoom(zoom);
        const double now = static_cast<double>(zoom);
        // Puts the content point back under the mouse. At 100 percent with the mouse at 50 and the
        // scroll at 150, the point is 200, or 2 per percent; at 110 it lies at 220, so the scroll
        // becomes 170. ApplyZoom has to come first, because ScrollTo clamps against the content
        // size it updates.
        ScrollTo({static_cast<float>(perPercent.x * now - at.x), static_cast<float>(perPercent.y * now - at.y)});
        return true;
    }
    // Other modifier combinations are left unhandled for whoever else wants the event.
    if (modifiers != 0 && modifiers != ui::kModShift)
        return false;
    // The plain wheel scrolls (Shift or a sideways wheel: across).
    const float step = static_cast<float>(steps * 18.0);
    if (event.IsHorizontalWheel() || modifiers == ui::kModShift)
        ScrollTo({m_scroll.x - step, m_scroll.y});
    else
        ScrollTo({m_scroll.x, m_scroll.y - step});
    return true;
}

// ----- Drawing.

uint32_t UI_TexturePacker_Preview::Background() const
{
    // An ARGB word; without a packer it is 0, fully transparent, so the drawing code asks for the
    // checkerboard.
    return m_packer ? m_packer->GetImageBackground() : 0;
}

std::shared_ptr<BufferImage> UI_TexturePacker_Preview::Checkerboard(Drawbot& drawbot)
{
    // The tried flag is set once a supplier is there, so bytes that do not decode are not decoded
    // again at each drawing, while a missing supplier leaves the attempt for later.
    if (!m_checkerboardTried && !m_checkerboardBytes.empty()) {
        if (nubraui::drawbot::DrawSupplier* supplier = drawbot.GetSupplier()) {
            m_checkerboardTried = true;
            m_checkerboard = supplier->DecodeImage(m_checkerboardBytes.data(), m_checkerboardBytes.size());
        }
    }
    // An image without area is dropped, because callers take remainders by its width and height.
    if (m_checkerboard && (m_checkerboard->Width() <= 0 || m_checkerboard->Height() <= 0))
        m_checkerboard.reset();
    return m_checkerboard;
}

namespace {

// The words of a text gathered into lines no wider than `width` (a word
// wider than that on a line of its own).
std::vector<std::u16string> WrapAtSpaces(const std::u16string& text, float width, Drawbot& drawbot, float size)
{
    // Adds words to a line while they fit. With room for five equal characters "aa bb cc" becomes
    // "aa bb" and "cc". Runs of spaces count as one, because empty words are skipped.
    std::vector<std::u16string> lines;
    std::u16string line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(u' ', start);
        if (end == std::u16string::npos)
            end = text.size();
        if (end > start) {
            const std::u16string word = text.substr(start, end - start);
            std::u16string longer = line.empty() ? word : line + u' ' + word;
            if (!line.empty() && drawbot.TextWidth(longer.c_str(), size) > width) {
                lines.push_back(std::move(line));
                longer = word;
            }
            line = std::move(longer);
        }
        start = end + 1;
    }
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

} // namespace

void UI_TexturePacker_Preview::DrawMessage(Drawbot& drawbot, Message message)
{
    // The message and the rectangles of its lines are kept as a record of what was drawn. A view
    // too narrow for text still records the message, but no lines.
    m_message = message;
    m_messageLines.clear();
    const std::u16string text =
        Text(message == kLowMemoryMessage
                 ? "$$$/IDS_NO_PREVIEW_BECAUSE_LOW_MEMORY=Cannot preview the selected items due to low memory."
                 : "$$$/IDS_SELECTED_SYMBOL_NOT_IN_SPRITESHEET=Selected symbol is not in the sprite sheet");
    const RectF visible = GetVisibleRect();
    constexpr float kInset = 4;
    const float room = visible.width - 2 * kInset;
    if (room <= 0)
        return;
    const auto metrics = drawbot.GetFontMetrics(kMessageFontSize);
    const float lineHeight = metrics.ascent + metrics.descent + 2;
    const std::vector<std::u16string> lines = WrapAtSpaces(text, room, drawbot, kMessageFontSize);
    // The lines centred one under the other, the block in the middle.
    float top = std::max(0.0f, (visible.height - lineHeight * static_cast<float>(lines.size())) / 2);
    for (const std::u16string& line : lines) {
        const float width = std::min(room, drawbot.TextWidth(line.c_str(), kMessageFontSize));
        const float x = kInset + (room - width) / 2;
        drawbot.DrawTextInWidth(line.c_str(), x, top + metrics.ascent, kMessageFontSize, ColorRGBA{0, 0, 0, 1}, room);
        m_messageLines.push_back({line, {x, top, width, lineHeight}});
        top += lineHeight;
    }
}

void UI_TexturePacker_Preview::DrawSheet(Drawbot& drawbot)
{
    m_drawnLabels.clear();
    // Done before the image and the cells are used, so the count labels belong to the current
    // sheet.
    if (m_dirty)
        RefreshPreview();
    std::shared_ptr<BufferImage> image =
        m_packer ? m_packer->GetDrawbotSpriteSheet(drawbot.GetSupplier()) : nullptr;
    if (!image || image->Width() <= 0 || image->Height() <= 0) {
        DrawMessage(drawbot, kLowMemoryMessage);
        return;
    }
    float sheetW = 0, sheetH = 0;
    SheetSize(sheetW, sheetH);
    const float z = m_zoomFactor;
    const RectF visible = GetVisibleRect();
    const RectF local = UI_GetLocalRectF();
    // An opaque background hides whatever lies beneath, so the checkerboard is not fetched at all.
    const bool opaque = (Background() >> 24) == 0xFF;
    std::shared_ptr<BufferImage> checker = opaque ? nullptr : Checkerboard(drawbot);
    // The checkerboard moves with a sheet smaller than the control, and
    // stays put under a larger one.
    const bool checkerUnderSheetOnly = local.width > sheetW * z || local.height > sheetH * z;
    const uint32_t outside = Word(ui::GetColor(ui::kPasteboardColor));
    const float zoomedW = sheetW * z, zoomedH = sheetH * z;
    RenderVisible(drawbot, visible, m_scroll, outside, [&](float vx, float vy, float cx, float cy, uint32_t& out) {
        const bool onSheet = cx < zoomedW && cy < zoomedH;
        if (checker && (onSheet || !checkerUnderSheetOnly)) {
            const float tx = checkerUnderSheetOnly ? cx : vx, ty = checkerUnderSheetOnly ? cy : vy;
            out = PixelOf(*checker, static_cast<int>(tx) % checker->Width(), static_cast<int>(ty) % checker->Height());
        }
        if (!onSheet)
            return;
        // Goes back from zoomed content to the nearest sheet pixel: at zoom 2 a point at 7.5 reads
        // column 3. The upper limit catches a quotient that lands on the image's edge.
        const int sx = std::min(image->Width() - 1, static_cast<int>(cx / z));
        const int sy = std::min(image->Height() - 1, static_cast<int>(cy / z));
        out = Over(PixelOf(*image, sx, sy), out);
    });
    if (m_stackedFrames.empty())
        return;
    drawbot.SaveState();
    drawbot.ClipToRect(Edges(visible));
    const ColorRGBA ink{0.1f, 0.1f, 0.1f, 1.0f}, face{0.9f, 0.9f, 0.9f, 1.0f};
    const auto metrics = drawbot.GetFontMetrics(kLabelFontSize);
    const float s = metrics.ascent + metrics.descent + 4;
    for (const auto& cell : m_stackedFrames) {
        // Cells of 20 units or less after zooming get no label: one 30 wide at 50 percent measures
        // 15 and is skipped.
        if (cell.width * z <= 20 || cell.height * z <= 20)
            continue;
        const float x = cell.x * z - m_scroll.x, y = cell.y * z - m_scroll.y;
        // The square further in is drawn first and the nearer one over it, so the label looks like
        // a small stack.
        for (float offset : {5.0f, 2.0f}) {
            const RectT<float> square{x + offset, y + offset, x + offset + s, y + offset + s};
            drawbot.FillRect(square, face);
            drawbot.StrokeRect(square, ink, 1);
        }
        const std::u16string text = CString::FromUtf8(std::to_string(cell.count)).Str();
        const float t = drawbot.TextWidth(text.c_str(), kLabelFontSize);
        // A number too wide for the square is left out, but the square stays and the label is
        // still recorded.
        if (t < s)
            drawbot.DrawText(text.c_str(), x + 2 + (s - t) / 2, y + 2 + s - 3, kLabelFontSize, ink);
        m_drawnLabels.push_back({{x + 2, y + 2, s, s}, cell.count});
    }
    drawbot.RestoreState();
}

void UI_TexturePacker_Preview::DrawAnimation(Drawbot& drawbot)
{
    if (m_dirty)
        RefreshPreview();
    // Playing starts once the view is on screen.
    if (m_playing && UI_GetTimerInterval(m_timerID) < 0 && Showing())
        UI_InstallTimer(kFrameSeconds, m_timerID);
    const size_t n = m_visualFrames.size();
    // Also covers an empty list, where index 0 is not below 0; that case alone shows the message.
    if (m_currentFrame >= n) {
        if (n == 0)
            DrawMessage(drawbot, kNotInSheetMessage);
        return;
    }
    std::shared_ptr<BufferImage> image =
        m_packer ? m_packer->GetDrawbotSpriteSheet(drawbot.GetSupplier()) : nullptr;
    if (!image || image->Width() <= 0 || image->Height() <= 0) {
        DrawMessage(drawbot, kLowMemoryMessage);
        return;
    }
    const TexturePacker::visualFrame& f = m_visualFrames[m_currentFrame];
    const uint32_t background = Background();
    const uint32_t alpha = background >> 24;
    std::shared_ptr<BufferImage> checker = alpha == 255 ? nullptr : Checkerboard(drawbot);
    const float z = m_zoomFactor;
    const float cw = m_contentRect.width, ch = m_contentRect.height;
    // The frame box is centred and moved to a whole unit: 300 of content and a box of 101 at zoom
    // 1 give 99.5, cut to 99.
    const float dx = std::floor((cw - static_cast<float>(m_frameBoxWidth) * z) / 2);
    const float dy = std::floor((ch - static_cast<float>(m_frameBoxHeight) * z) / 2);
    const auto map = [&](float x, float y) { return PointF{std::floor(x * z + dx), std::floor(y * z + dy)}; };
    const PointF p0 = map(f.x0, f.y0), p1 = map(f.x1, f.y1), p2 = map(f.x2, f.y2);
    // The destination of the packed rectangle: p0 + u (p1 - p0) + v (p2 - p0).
    const double ax = p1.x - p0.x, ay = p1.y - p0.y, bx = p2.x - p0.x, by = p2.y - p0.y;
    // Zero when the mapped corners lie on one line, as when a tiny zoom collapses the frame. The
    // shading then skips the image, which also avoids dividing by zero.
    const double det = ax * by - ay * bx;
    // The frame's rectangle, which a tint leaves alone.
    RectF frameRect{p0.x, p0.y, p1.x - p0.x, p2.y - p0.y};
    // A frame packed turned has p1 straight above or below p0, so the sides swap roles. Corners p0
    // (10, 30), p1 (10, 10) and p2 (30, 30) give a rectangle at (10, 10) of 20 by 20.
    if (p1.x == p0.x || p2.y == p0.y)
        frameRect = {p0.x, p1.y, p2.x - p0.x, p0.y - p1.y};
    const RectF visible = GetVisibleRect();
    const uint32_t fill = alpha == 255 ? Premultiplied(background) : Word(ui::GetColor(ui::kPasteboardColor));
    const uint32_t tint = Premultiplied(background);
    RenderVisible(drawbot, visible, m_scroll, fill, [&](float vx, float vy, float cx, float cy, uint32_t& out) {
        // Sampled by view coordinates, so the pattern stays still while the frame scrolls over it.
        if (checker)
            out = PixelOf(*checker, static_cast<int>(vx) % checker->Width(), static_cast<int>(vy) % checker->Height());
        if (det != 0) {
            const double rx = cx - p0.x, ry = cy - p0.y;
            // Solves for the position inside the packed rectangle, which handles upright and
            // turned frames alike. With p0 (10, 10), p1 (50, 10) and p2 (10, 30) det is 800, and
            // the point (30, 20) gives u = v = 0.5. Values from 0 up to but not including 1 are
            // inside, so the far edges are left out.
            const double u = (rx * by - ry * bx) / det, v = (ax * ry - ay * rx) / det;
            if (u >= 0 && u < 1 && v >= 0 && v < 1) {
                const int sx = std::clamp(static_cast<int>(f.packedX + u * f.packedWidth), 0, image->Width() - 1);
                const int sy = std::clamp(static_cast<int>(f.packedY + v * f.packedHeight), 0, image->Height() - 1);
                out = Over(PixelOf(*image, sx, sy), out);
            }
        }
        // A partly transparent background tints what surrounds the frame. Opaque ones are already
        // in the fill, and fully transparent ones have nothing to add.
        if (alpha > 0 && alpha < 255) {
            const bool inFrame = cx >= frameRect.x && cy >= frameRect.y && cx < frameRect.x + frameRect.width &&
                                 cy < frameRect.y + frameRect.height;
            if (!inFrame)
                out = Over(tint, out);
        }
    });
}

void UI_TexturePacker_Preview::DrawScrollBars(Drawbot& drawbot)
{
    const RectF local = UI_GetLocalRectF();
    const RectF visible = GetVisibleRect();
    const ColorRGBA track = ui::GetColor(ui::kPlacardBackground);
    ColorRGBA thumb = ui::GetColor(ui::kGridLineColor);
    thumb.alpha = 1;
    drawbot.FillRect({0, visible.height, local.width, local.height}, track);
    drawbot.FillRect({visible.width, 0, local.width, visible.height}, track);
    // The thumb appears when the content overflows. With 200 visible of 800, a row 100 wide and a
    // scroll of 400, the span is 100, so the thumb starts at 100 + 50 = 150 and is 25 long. The
    // minimum of 8 keeps it easy to grab on very large content.
    if (m_contentRect.width > visible.width) {
        const float span = visible.width - m_rowWidth;
        const float start = m_rowWidth + span * m_scroll.x / m_contentRect.width;
        const float length = std::max(8.0f, span * visible.width / m_contentRect.width);
        drawbot.FillRoundRect({start, visible.height + 4, std::min(visible.width, start + length), local.height - 4},
                              3, thumb);
    }
    if (m_contentRect.height > visible.height) {
        const float start = visible.height * m_scroll.y / m_contentRect.height;
        const float length = std::max(8.0f, visible.height * visible.height / m_contentRect.height);
        drawbot.FillRoundRect({visible.width + 4, start, local.width - 4, std::min(visible.height, start + length)},
                              3, thumb);
    }
}

// The content is clipped to the visible area by the inner state, which is restored before the bars
// are drawn. The bars come before the children because the bottom track fills the full width and
// would otherwise cover the control row. The border goes last, over everything.
void UI_TexturePacker_Preview::UI_Draw(Drawbot& drawbot)
{
    const RectF local = UI_GetLocalRectF();
    drawbot.SaveState();
    drawbot.ClipToRect(Edges(local));
    drawbot.SaveState();
    drawbot.ClipToRect(Edges(GetVisibleRect()));
    m_message = kNoMessage;
    m_messageLines.clear();
    if (m_sheetView)
        DrawSheet(drawbot);
    else
        DrawAnimation(drawbot);
    drawbot.RestoreState();
    DrawScrollBars(drawbot);
    DrawChildren(drawbot);
    drawbot.StrokeRect(Edges(local), ui::GetColor(ui::kGridLineColor), 1);
    drawbot.RestoreState();
}

} // namespace SpriteSheet
