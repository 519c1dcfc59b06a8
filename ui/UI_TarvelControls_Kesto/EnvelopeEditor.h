// The sound envelope editor: the sound placed on a frame as two waveforms
// (left channel above, right channel below) with the volume envelope of
// each drawn over it as a polyline with square handles, the in and out
// points as lines with grip markers on the time ruler between the two
// channels, the parts outside them shaded, and a horizontal scroll bar.
//
// The editor draws what its SndEnvelopeModel holds and turns gestures into
// model changes: a press on a channel takes or adds a point, a press on a
// marker takes the marker; the drag itself runs in an EnvelopeCapture. A
// point dragged more than 20 px out of its area is removed on release
// (never the only one); a double click on the ruler resets the in and out
// points. The model is borrowed: its owner deletes it after the editor.
#pragma once

#include <cstdint>
#include <memory>

#include "Sound/SndEnvelopeModel.h"
#include "nubraui/controls/Controls.h"

namespace nubraui::controls {
class UI_ScrollBar;
}

namespace tarvel {

class EnvelopeEditor : public nubraui::controls::UI_InteractiveControlView {
public:
    enum DragState : int32_t { kDragInside = 0, kDragOutside = 1, kDragLeaving = 2, kDragReentering = 3 };
    // The cursor over a shown marker and elsewhere.
    static constexpr int kMarkerCursor = 15;
    static constexpr int kNormalCursor = 0;
    // The scroll bar's range.
    static constexpr int kScrollRange = 32767;

    EnvelopeEditor() = default;
    ~EnvelopeEditor() override;
    EnvelopeEditor(const EnvelopeEditor&) = delete;
    EnvelopeEditor& operator=(const EnvelopeEditor&) = delete;

    // Borrows the model (null does nothing) and builds the scroll bar.
    void SetSndEnvelopeModel(SndEnvelopeModel* model);
    SndEnvelopeModel* GetSndEnvelopeModel() const { return m_model; }

    void ZoomUp();
    void ZoomDown();
    bool CanZoomUp() const { return m_model && m_model->CanZoomUp(); }
    bool CanZoomDown() const { return m_model && m_model->CanZoomDown(); }
    // The ruler in frames (true) or seconds.
    void SetFrameDisplay(bool frames);

    // The capture's drag steps (control coordinates) and its end.
    void DragToPoint(const nubraui::ui::PointF& point);
    void EndDrag();
    void FinishedUserChange() {}

    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    // The scroll bar is drawn and pressed here (it has no window of its
    // own that would take the presses on it).
    bool DrawsOwnChildren() const override { return true; }
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;
    bool UI_DoCursor(nubraui::ui::UI_Node* node, nubraui::ui::PointF point, uint8_t flags) override;

    // The scroll bar's change handler (interactive changes of the bar).
    void OnScrollBarChanged(nubraui::controls::UI_ControlChangedMessage* message);
    nubraui::controls::UI_ScrollBar* GetScrollBar() const { return m_scrollBar.get(); }
    // A drag of the scroll bar's thumb that began at the bar's value
    // `start`, now `dx` pixels from its press: the thumb follows the
    // pointer, kept on the track.
    void DragScrollThumb(double start, float dx);

    bool IsDragging() const { return m_isDragging; }
    int GetDragState() const { return m_dragState; }
    int GetRemovedIndex() const { return m_removedIndex; }
    bool IsInMarkerShown() const { return m_inMarkerShown; }
    bool IsOutMarkerShown() const { return m_outMarkerShown; }
    float GetInLineX() const { return m_inLineX; }
    float GetOutLineX() const { return m_outLineX; }

private:
    void InitHorizScrollbar();
    void UpdateScrollBar();
    int64_t LoopedLength() const;

    void DrawEnvelope(nubraui::drawbot::Drawbot& d, bool first, const ::RectT<float>& channel,
                      const ::RectT<float>& area, const int* levels);
    void DrawSoundAndMarkers(nubraui::drawbot::Drawbot& d, bool first, const ::RectT<float>& channel,
                             const ::RectT<float>& area);
    void DrawLineByIndex(nubraui::drawbot::Drawbot& d, int from, int to, const ::RectT<float>& area,
                         const int* levels) const;
    void DrawPoint(nubraui::drawbot::Drawbot& d, float x, float y, bool filled) const;
    void DrawTimeDisplay(nubraui::drawbot::Drawbot& d) const;
    void DrawSecondTimeDisplay(nubraui::drawbot::Drawbot& d, float left, float right) const;
    void DrawFrameTimeDisplay(nubraui::drawbot::Drawbot& d, float left, float right) const;
    void DrawLabelOrTick(nubraui::drawbot::Drawbot& d, float x, float left, float right, const char* label,
                         float tickTop) const;
    void DrawDragMark(nubraui::drawbot::Drawbot& d);
    // The scroll bar is drawn and pressed here: a track with its thumb.
    void DrawScrollBar(nubraui::drawbot::Drawbot& d) const;
    bool ThumbOfScrollBar(float& left, float& right) const;

    void DragEnvelopePoint(const nubraui::ui::PointF& point);
    void DragSoundMarker(const nubraui::ui::PointF& point, bool isIn);

    bool m_isDragging = false;
    bool m_inMarkerShown = false;
    bool m_outMarkerShown = false;
    int32_t m_dragState = kDragOutside;
    double m_lastScrollValue = 0;
    int m_removedIndex = -1;
    float m_inLineX = 0;
    float m_outLineX = 0;
    SndEnvelopeModel* m_model = nullptr;
    std::shared_ptr<nubraui::controls::UI_ScrollBar> m_scrollBar;
};

} // namespace tarvel
