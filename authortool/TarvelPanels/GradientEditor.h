// The gradient editor: a bar previewing a gradient fill, with one marker
// per colour stop under it. A click on the bar adds a stop of the colour
// there, a drag moves the stop pressed (re-sorting the stops as it passes
// others), dragging a stop below the bar and letting go removes it, a
// click with Control removes the stop clicked, and opening a marker edits
// its colour in the swatch popup. A gradient keeps between 2 and 15 stops.
// Every change the user makes reaches the installed callback, and the
// colour manager's hidden editor takes the values; loading a gradient
// (SetGradient) calls nothing.
//
// Units: pixels of the control.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Geometry/ShapeStyle.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/ui/Input.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"

namespace tarvel {

// A stop's marker: a swatch of the stop's colour under a small arrow
// (black while its stop is selected, white otherwise). Its popup offers
// solid colours only.
class GradientBulb : public KestoColorSwatchButton {
public:
    GradientBulb();
    bool IsSelected() const { return m_selected; }
    void SetSelected(bool selected);

    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    // Presses go to the editor; a release is taken here.
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;
    // The marker less its top 5 pixels (the arrow's).
    nubraui::controls::RectF GetSwatchRect() const override;

private:
    bool m_selected = false;
};
using GradientBulbP = std::shared_ptr<GradientBulb>;

class GradientEditor : public nubraui::controls::UI_View {
public:
    static constexpr int kMaxStops = SHAPE_FILL::maxGradient;
    static constexpr float kMarkerWidth = 9.0f;
    static constexpr float kMarkerHeight = 13.0f;
    static constexpr int kCursorSelect = 119;
    static constexpr int kCursorSelectAdd = 15283;
    using ChangedFunction = std::shared_ptr<std::function<void()>>;

    GradientEditor();
    ~GradientEditor() override;

    void SetGradient(const SHAPE_FILL* fill);
    void GetGradient(SHAPE_FILL* fill) const;
    SRGB GetCurrentBulbColor() const;
    void SetCurrentBulbColor(SRGB color, bool unused = false);
    void InstallGradientChangedFunction(const ChangedFunction& function) { m_changed = function; }
    void SetForColorPanel(bool forColorPanel);
    bool IsForColorPanel() const { return m_forColorPanel; }
    // Takes every value of the other editor (its markers made again here).
    void SyncValues(const GradientEditor& other);

    // The index of the new stop, -1 when the gradient is full.
    int AddControl(int ratio, SRGB color);
    // False below 3 stops or for an index outside them.
    bool DeleteControl(int index);
    void MoveControl(int index, int ratio);
    void SetActiveIndex(int index);
    int GetActiveIndex() const { return m_selected; }
    // The marker under a point: its index, the point's distance across from
    // the marker's centre, kind 1 (or 2 for a stop found under a fixed one).
    bool HitTest(nubraui::controls::PointF point, int* index, int* offset, int* kind) const;
    SRGB CalcColorFromPt(nubraui::controls::PointF point) const;
    // The ratio of a pointer position across the bar (0 to 255).
    int RatioFromX(float x) const;
    nubraui::controls::RectF MarkerRect(int ratio) const;
    void ShowActiveBulbPopup(nubraui::controls::PointF point);
    // A stop at this ratio cannot be dragged and yields to a stop under it.
    void SetFixedRatio(int ratio, bool fixed);

    int GetStopCount() const { return m_count; }
    int GetStopRatio(int index) const { return m_ratios.at(index); }
    SRGB GetStopColor(int index) const { return m_colors.at(index); }
    const std::vector<GradientBulbP>& GetBulbs() const { return m_bulbs; }
    int GetStopOffBar() const { return m_offBar; }
    nubraui::controls::RectF GetBarRect() const { return {m_barLeft, m_barTop, m_barWidth, m_barHeight}; }

    // Markers again from the stops.
    void ResetSwatchBulbs();
    // The fill's gradient takes the stops; then the colour manager, the
    // callback and a redraw.
    void ConvertPointsToGradient();
    void BulbChanged(GradientBulb* bulb);
    // The end of a press (after a drag, or a click in the Color panel).
    void LButtonUp(nubraui::controls::PointF point);
    // One drag step.
    void MouseMove(nubraui::controls::PointF point);

    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;
    bool UI_DoCursor(nubraui::ui::UI_Node* node, nubraui::ui::PointF point, uint8_t modifiers) override;
    void UI_SizeChanged() override;
    bool DrawsOwnChildren() const override { return true; }

    class GradientEditorInputCapture : public nubraui::ui::InputCapture {
    public:
        GradientEditorInputCapture(GradientEditor* editor, const nubraui::ui::MouseEvent& press);
        bool DoMouseEvent(const nubraui::ui::MouseEvent& event) override;
        // A drag that ends without its release (the capture taken away)
        // lets the next edit start an undoable change of its own too.
        void End() override;
        bool HasMoved() const { return m_moved; }

    private:
        GradientEditor* m_editor;
        float m_x;
        float m_y;
        bool m_moved = false;
    };

    // A marker's colour popup is open (its colour dialog counts with it).
    bool IsStopColorBeingEdited() const;
    bool IsStopPopupOpening() const { return m_stopPopupOpen; }
    bool IsDragAllowed() const { return m_dragAllowed; }

private:
    void Layout();
    void LoadStops();
    void NotifyChanged();
    // The fill takes the stops as they stand (no callback).
    void StoreStops();
    bool BelowBand(float y, float margin) const { return y > m_bandTop + m_bandHeight + margin; }

    SHAPE_FILL m_fill{};
    ChangedFunction m_changed;
    int m_count = 2;
    std::array<int, kMaxStops> m_ratios{};
    std::array<SRGB, kMaxStops> m_colors{};
    std::array<int, 256> m_fixed{};
    SRGB m_spare{};
    int m_selected = -2;
    SRGB m_current{};
    float m_bandLeft = 0, m_bandTop = 0, m_bandWidth = 0, m_bandHeight = 0;
    int m_offBar = -1;
    float m_barLeft = 0, m_barTop = 0, m_barWidth = 0, m_barHeight = 0;
    bool m_dragAllowed = true;
    // A drag step runs: its first change alone may start a new undoable
    // change of the host.
    bool m_inDragStep = false;
    bool m_stopPopupOpen = false;
    bool m_forColorPanel = false;
    std::vector<GradientBulbP> m_bulbs;
};
using GradientEditorP = std::shared_ptr<GradientEditor>;

// The swatch button's popup for a gradient: a gradient editor on the
// popup's background; every edit goes back to the button. A press outside
// it (other than in a stop's colour popup) and its deactivation hide it,
// unless a stop's colour is being chosen; hiding gives the button the
// gradient once more and closes the popup.
class GradientEditorPopup : public KestoSwatchPopup {
public:
    explicit GradientEditorPopup(nubraui::ui::UI_Node* owner);
    ~GradientEditorPopup() override;
    int GetDesiredWidth() override { return 269; }
    void UI_Show(bool show) override;
    // Every press of the application while the popup is shown; a press on
    // the popup's own button hides it and goes no further.
    bool UI_DoPreMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;
    void UI_ActivationChanged(int state) override;
    // The screen closed the window: its deactivation.
    void ClosedByScreen() override;
    void SetInitialColor(const TarvelColorDef& color, bool unknown) override;
    TarvelColorDef GetCurrentColor() const override;
    // Type 0 fixes the stop at ratio 0 (and frees 128), any other type the
    // one at 128 (and frees 0).
    void SetGradientType(int type);
    void UI_SizeChanged() override;
    GradientEditor& GetEditor() const { return *m_editor; }

private:
    std::shared_ptr<nubraui::controls::UI_View> m_container;
    std::shared_ptr<nubraui::controls::UI_View> m_background;
    std::shared_ptr<GradientEditor> m_editor;
};

// The colour manager makes and syncs its hidden editor through these.
void InstallGradientEditorHooks();
// Swatch buttons that edit gradients open a GradientEditorPopup.
void InstallGradientEditorPopup();

}  // namespace tarvel
