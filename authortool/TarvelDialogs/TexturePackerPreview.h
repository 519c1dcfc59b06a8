// The sprite sheet preview of the Generate Sprite Sheet dialog. One control
// serves two views: the whole packed sheet (zoomed, over a checkerboard
// where the sheet is not opaque, with a count on every cell that several
// frames share), or the frames of one item played one after another, each
// cut out of the sheet and centred. Both scroll and zoom; a row along the
// bottom holds the zoom field and, in the animation view, the five playback
// buttons and the current frame's field.
//
// The wheel with Option zooms (from 10 to 2000 percent, the point under the
// mouse kept in place; the field takes 8 to 2000); with Option and Shift,
// while paused, it steps through the frames; alone it scrolls.
//
// The packer's change callback marks the lists of frames out of date; they
// are collected again at the next drawing, so every change starts the
// animation at its first frame. The callback goes when the control lets go
// of the packer (SetTexturePacker(nullptr), or the control's end).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "SpriteSheets/src/TexturePacker.h"
#include "nubraui/controls/Controls.h"

namespace nubraui::drawbot {
class BufferImage;
class Drawbot;
}

namespace tarvel {
class UI_HotTextNumber_Kesto;
class UI_PictureButton_Kesto;
struct UI_InteractiveControlChangedMessage;
}

namespace SpriteSheet {

class UI_TexturePacker_Preview : public nubraui::controls::UI_View {
public:
    using RectF = nubraui::ui::RectF;
    using PointF = nubraui::ui::PointF;

    // The thickness of the scroll bars and of the row of controls.
    static constexpr float kScrollBarSize = 15;
    // The margin around the frame in the animation view.
    static constexpr float kFrameMargin = 10;
    // The wheel zooms no further in than this, the field no further than
    // kMinFieldZoom.
    static constexpr uint64_t kMinWheelZoom = 10;
    static constexpr uint64_t kMinFieldZoom = 8;
    static constexpr uint64_t kMaxZoom = 2000;
    static constexpr double kFrameSeconds = 0.03;

    UI_TexturePacker_Preview();
    ~UI_TexturePacker_Preview() override;

    // The packer whose sheet is shown (not owned); its change callback is
    // registered, and the one of an earlier packer removed. Null lets go.
    void SetTexturePacker(TexturePacker* packer);
    TexturePacker* GetTexturePacker() const { return m_packer; }
    // The packer changed: the frame lists are collected again before the
    // next drawing.
    void TexturePackerChanged();
    // Builds the row and chooses the view; called once, after
    // SetTexturePacker.
    void PreviewSpriteSheet(bool sheetView);
    // The animation view plays the frames of this object (a row's GetItem;
    // null: the source of the sheet's first frame).
    void PreviewSprite(const void* item);
    void RefreshPreview();
    void Play();
    void Pause();

    // The handlers of the row (a null message counts as a press).
    void ZoomPercentChanged(const tarvel::UI_InteractiveControlChangedMessage* message);
    void FrameNumberChanged(const tarvel::UI_InteractiveControlChangedMessage* message);
    void RewindPressed(const nubraui::controls::UI_ControlChangedMessage* message);
    void BackPressed(const nubraui::controls::UI_ControlChangedMessage* message);
    void PlayPausePressed(const nubraui::controls::UI_ControlChangedMessage* message);
    void NextPressed(const nubraui::controls::UI_ControlChangedMessage* message);
    void ForwardPressed(const nubraui::controls::UI_ControlChangedMessage* message);

    // Sizes the content to the zoomed sheet or frame box.
    void UpdateSize(const RectF& rect);

    // ----- State.
    bool IsSheetView() const { return m_sheetView; }
    bool IsPlaying() const { return m_playing; }
    bool IsDirty() const { return m_dirty; }
    uint64_t GetZoomPercent() const { return m_zoomPercent; }
    float GetZoomFactor() const { return m_zoomFactor; }
    size_t GetCurrentFrame() const { return m_currentFrame; }
    size_t GetFrameCount() const { return m_visualFrames.size(); }
    const std::vector<TexturePacker::stackedFrame>& GetStackedFrames() const { return m_stackedFrames; }
    int GetTimerID() const { return m_timerID; }
    tarvel::UI_HotTextNumber_Kesto* GetZoomField() const { return m_zoomField.get(); }
    tarvel::UI_HotTextNumber_Kesto* GetFrameField() const { return m_frameField.get(); }
    tarvel::UI_PictureButton_Kesto* GetPlayPauseButton() const { return m_playPause.get(); }
    // The row's controls in their order.
    const std::vector<nubraui::controls::UI_ViewP>& GetRowControls() const { return m_row; }
    // The scrolled area: its size, and the part in view.
    RectF GetContentRect() const { return m_contentRect; }
    RectF GetVisibleRect() const;
    PointF GetScrollPosition() const { return m_scroll; }
    // Kept within the content.
    void ScrollTo(PointF position);
    // The count labels drawn at the last drawing of the sheet view (their
    // fronts, in the control's coordinates), for the checks of the view.
    struct CountLabel {
        RectF square;
        int64_t count;
    };
    const std::vector<CountLabel>& GetDrawnLabels() const { return m_drawnLabels; }
    // The message shown in place of a picture at the last drawing.
    enum Message : int { kNoMessage = 0, kLowMemoryMessage = 1, kNotInSheetMessage = 2 };
    Message GetShownMessage() const { return m_message; }
    // Its lines as drawn (a message wider than the view is wrapped at its
    // spaces), each with its place in the control.
    struct MessageLine {
        std::u16string text;
        RectF place;
    };
    const std::vector<MessageLine>& GetShownMessageLines() const { return m_messageLines; }

    // ----- The toolkit's calls.
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;
    bool UI_DoTimerNotify(int id) override;
    void UI_SizeChanged() override;

private:
    bool Showing() const;
    void Init();
    void PlaceRow();
    void ShowFrameNumber();
    void StepFrame(bool forward);
    // A playback button: pauses, then moves the current frame.
    enum Move { kToFirst, kBack, kNext, kToLast };
    void MoveBy(const nubraui::controls::UI_ControlChangedMessage* message, Move move);
    void SetPlayPauseLook();
    void EnableRow(bool enable);
    void ApplyZoom(uint64_t percent);
    // The sheet's size after a pending repack of an automatic size.
    void SheetSize(float& width, float& height);
    uint32_t Background() const;
    std::shared_ptr<nubraui::drawbot::BufferImage> Checkerboard(nubraui::drawbot::Drawbot& drawbot);
    void DrawSheet(nubraui::drawbot::Drawbot& drawbot);
    void DrawAnimation(nubraui::drawbot::Drawbot& drawbot);
    void DrawMessage(nubraui::drawbot::Drawbot& drawbot, Message message);
    void DrawScrollBars(nubraui::drawbot::Drawbot& drawbot);
    // The scroll bar under a point (0 none, 1 horizontal, 2 vertical) and
    // the scroll that puts the thumb's middle there.
    int ScrollBarAt(PointF point) const;
    void DragScrollBar(int bar, PointF point);

    TexturePacker* m_packer = nullptr;
    std::shared_ptr<std::function<void()>> m_callback;
    int m_timerID = 0;
    std::vector<uint8_t> m_checkerboardBytes;
    std::shared_ptr<nubraui::drawbot::BufferImage> m_checkerboard;
    bool m_checkerboardTried = false;
    std::shared_ptr<tarvel::UI_HotTextNumber_Kesto> m_zoomField;
    std::shared_ptr<tarvel::UI_PictureButton_Kesto> m_playPause;
    std::shared_ptr<tarvel::UI_HotTextNumber_Kesto> m_frameField;
    std::vector<nubraui::controls::UI_ViewP> m_row;
    float m_rowWidth = 0;
    bool m_rowBuilt = false;
    bool m_sheetView = false;
    bool m_playing = true;
    uint64_t m_zoomPercent = 100;
    float m_zoomFactor = 1.0f;
    const void* m_item = nullptr;
    int32_t m_frameBoxWidth = 0;
    int32_t m_frameBoxHeight = 0;
    std::vector<TexturePacker::visualFrame> m_visualFrames;
    std::vector<TexturePacker::stackedFrame> m_stackedFrames;
    size_t m_currentFrame = 0;
    bool m_dirty = true;
    RectF m_contentRect;
    PointF m_scroll{0, 0};
    int m_draggedBar = 0;
    std::vector<CountLabel> m_drawnLabels;
    Message m_message = kNoMessage;
    std::vector<MessageLine> m_messageLines;
};

} // namespace SpriteSheet
