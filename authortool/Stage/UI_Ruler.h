// The rulers of a stage tab: a ruler along the top and one down the left of
// the stage view, and the corner square where they meet. A ruler measures
// the document in its ruler units, follows the view's zoom and scrolling,
// marks what is being dragged with thin red lines, and is where new guides
// are dragged out from.
//
// Units: ruler positions are pixels along the ruler with ruler position 0
// at the document's 0; the origin is the ruler position at the ruler's
// leading (left or top) edge; scales are 16.16 pixels per twip.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "nubraui/ui/SubView.h"
#include "orrin/Messaging.h"

class CSketchView;
class UI_RulerView;
struct StageviewSizeOrPosChangedMessage;
struct UnlinkSketchViewMessage;
struct UpdateRulerTrackingMessage;

enum RulerOrientation : int {
    kRulerHorizontal = 0,   // along the top
    kRulerVertical = 1,     // down the left
    kRulerCorner = 2,       // the square where they meet
};

namespace ksadocmodel::messaging {
struct TransactionEndMessage;
}

class UI_Ruler : public nubraui::ui::UI_SubView,
                 private orrin::messaging::Listener<const UpdateRulerTrackingMessage&>,
                 private orrin::messaging::Listener<const StageviewSizeOrPosChangedMessage&>,
                 private orrin::messaging::Listener<const UnlinkSketchViewMessage&>,
                 private orrin::messaging::Listener<const ksadocmodel::messaging::TransactionEndMessage&>
{
public:
    // No tracking mark.
    static constexpr int32_t kNoMark = std::numeric_limits<int32_t>::min();
    static constexpr float kThickness = 16;

    UI_Ruler(UI_RulerView* view, int orientation);
    ~UI_Ruler() override;

    // New measuring parameters: only a moved origin, or a new scale, unit
    // or division, repaints.
    void Set(float origin, int32_t scale, int32_t twipsPerUnit, bool decimal);
    // Takes the parameters from the stage view.
    void UpdateRulerOrigin();
    // Back to the defaults (all but the orientation, the host and the view).
    void Reset();

    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    // Lines through the points, `width` pixels wide; a point that repeats
    // the previous one is skipped.
    void DrawPolygon(nubraui::drawbot::Drawbot& drawbot, float width, const std::vector<nubraui::ui::PointF>& points);
    // A red tracking line across the ruler at a ruler position.
    void DrawTrack(nubraui::drawbot::Drawbot& drawbot, float position, bool vertical);
    // Follows the host's rectangle: the ruler's length and its thickness.
    void SizeFromHost(const nubraui::ui::RectF& rect);
    // A primary press on a ruler begins dragging a guide out of it.
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;

    int GetOrientation() const { return m_orientation; }
    float GetOrigin() const { return m_origin; }
    int32_t GetScale() const { return m_scale; }
    int32_t GetTwipsPerUnit() const { return m_twipsPerUnit; }
    bool IsDecimal() const { return m_decimal; }
    int32_t GetTrackingMark(int index) const { return m_marks[index ? 1 : 0]; }
    CSketchView* GetStageView() const { return m_view; }
    UI_RulerView* GetRulerView() const { return m_rulerView; }

private:
    void ListenToMessage(const UpdateRulerTrackingMessage& message) override;
    void ListenToMessage(const StageviewSizeOrPosChangedMessage& message) override;
    // The stage view going away leaves the ruler measuring nothing.
    void ListenToMessage(const UnlinkSketchViewMessage& message) override;
    // An edit, undo or redo may change the document's unit while the view
    // stands still (Document Settings undone): the ticks follow it.
    void ListenToMessage(const ksadocmodel::messaging::TransactionEndMessage& message) override;
    void FollowDocumentUnit();

    int32_t m_twipsPerUnit = 1440;
    int32_t m_scale = 0x10000;
    bool m_decimal = false;
    int m_orientation;
    int32_t m_marks[2] = {kNoMark, kNoMark};
    float m_origin = 0;
    float m_thickness = kThickness;
    UI_RulerView* m_rulerView;
    CSketchView* m_view;
};

// The host of one ruler: a scroll view whose content is the ruler.
class UI_RulerView : public nubraui::ui::UI_SubView
{
public:
    UI_RulerView(CSketchView* view, int orientation);
    ~UI_RulerView() override;

    void CreateRuler();
    void UI_SizeChanged() override;
    void UpdateRulerOrigin();
    void Reset();

    int GetOrientation() const { return m_orientation; }
    CSketchView* GetStageView() const { return m_view; }
    UI_Ruler* GetRuler() const { return m_ruler.get(); }
    nubraui::ui::UI_ScrollView* GetScrollView() const { return m_scroll.get(); }

private:
    int m_orientation;
    CSketchView* m_view;
    std::unique_ptr<UI_Ruler> m_ruler;
    std::unique_ptr<nubraui::ui::UI_ScrollView> m_scroll;
};

// The three rulers of a stage tab and whether they show: the tab lays them
// out, "View.Rulers" toggles them.
class StageRulers
{
public:
    explicit StageRulers(CSketchView* view);
    ~StageRulers();
    StageRulers(const StageRulers&) = delete;
    StageRulers& operator=(const StageRulers&) = delete;

    UI_RulerView* GetRulerView(int orientation) const;
    bool AreShown() const { return m_shown; }
    // Showing brings the origins up to date; hiding resets the rulers. A
    // request for the state they are in changes nothing (false).
    bool ShowRulers(bool show);
    // Shows hidden rulers and hides shown ones.
    void ToggleRulers() { ShowRulers(!m_shown); }
    // The tab's scroll view moved: shown rulers follow.
    void ScrollChanged();

private:
    std::unique_ptr<UI_RulerView> m_views[3];
    bool m_shown = false;
};
