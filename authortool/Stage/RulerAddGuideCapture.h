// The capture that drags a new guide out of a ruler: from the press on the
// ruler to the release it moves a guide with the pointer (once the pointer
// has left four pixels around the press), then adds a guide where it was
// let go to the view's page as one undoable step, showing the document's
// guides if they were hidden. A cancelled drag (Escape, or the ruler or the
// view going away) adds nothing.
//
// Pointer positions are the ruler's: the ruler's thickness is taken off
// along the guide's axis, which puts them on the stage view's device
// pixels next to the ruler.
#pragma once

#include <cstdint>
#include <memory>

#include "nubraui/ui/Input.h"
#include "orrin/Messaging.h"
#include "playerengine/Geometry.h"

class CDraw;
class CGuideLine;
class CSketchView;
class DragGuideGesture;
struct UnlinkSketchViewMessage;

class RulerAddGuideCapture : public nubraui::ui::InputCapture,
                             private orrin::messaging::Listener<const UnlinkSketchViewMessage&>
{
public:
    static constexpr float kRulerThickness = 16;

    RulerAddGuideCapture(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event, CSketchView* view,
                         std::unique_ptr<CGuideLine> guide);
    ~RulerAddGuideCapture() override;

    void Begin() override {}
    void End() override;
    bool DoKeyboardEvent(const nubraui::ui::KeyboardEvent&) override { return false; }
    bool DoCursor(nubraui::ui::PointF position, uint8_t modifiers) override;
    bool DoMouseEvent(const nubraui::ui::MouseEvent& event) override;
    // The guide being dragged, for the view's redraw.
    void Draw(CDraw* draw);
    // Adds a guide of the dragged guide's direction through `point`
    // (twips) to the view's page.
    void AddNewGuide(SPOINT point);

    CSketchView* GetView() const { return m_view; }
    const CGuideLine* GetGuide() const { return m_guide.get(); }
    bool IsDragging() const { return m_dragging; }
    SPOINT GetStartPoint() const { return m_start; }
    SPOINT GetLastPoint() const { return m_last; }
    // A ruler pointer position in document twips.
    SPOINT ToDocument(nubraui::ui::PointF position) const;

private:
    void ListenToMessage(const UnlinkSketchViewMessage& message) override;
    void TakeModifiers(uint8_t modifiers);

    CSketchView* m_view;
    std::unique_ptr<CGuideLine> m_guide;
    std::unique_ptr<DragGuideGesture> m_gesture;
    SPOINT m_start{0, 0};
    SPOINT m_last{0, 0};
    signed char m_option = 0;
    signed char m_shift = 0;
    signed char m_control = 0;
    bool m_dragging = false;
};

// The view's guide drag: a new capture replaces one still recorded for the
// view and runs through the node manager; End forgets it.
void BeginRulerAddGuideCapture(CSketchView* view, nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event,
                               std::unique_ptr<CGuideLine> guide);
void EndRulerAddGuideCapture(CSketchView* view);
// The guide drag recorded for the view, or null.
RulerAddGuideCapture* GetRulerAddGuideCapture(CSketchView* view);
// Draws the view's guide drag, if any (the view's node calls it when it
// draws its content).
void DrawRulerAddGuideCapture(CSketchView* view, CDraw* draw);
