// The mouse captures of the curve editor and the envelope editor: from the
// press on the editor until the toolkit ends the capture, every drag step
// goes to the editor as a point and the whole drag is one interactive
// change of the editor control.
#pragma once

#include <memory>

#include "nubraui/ui/Input.h"

namespace tarvel {
class BezierCurveEditor;
class EnvelopeEditor;
}

namespace tarvel {

class BezierCurveCapture : public nubraui::ui::InputCapture {
public:
    BezierCurveCapture(nubraui::ui::UI_Node* editor, const nubraui::ui::MouseEvent& press)
        : InputCapture(editor, press)
    {
    }
    ~BezierCurveCapture() override = default;

    void Begin() override;
    void End() override;
    bool DoKeyboardEvent(const nubraui::ui::KeyboardEvent&) override { return false; }
    bool DoCursor(nubraui::ui::PointF point, uint8_t flags) override;
    bool DoMouseEvent(const nubraui::ui::MouseEvent& event) override;
    // The capture's node as the curve editor; another node throws.
    std::shared_ptr<BezierCurveEditor> GetBezierCurveEditor() const;
};

class EnvelopeCapture : public nubraui::ui::InputCapture {
public:
    EnvelopeCapture(nubraui::ui::UI_Node* editor, const nubraui::ui::MouseEvent& press)
        : InputCapture(editor, press)
    {
    }
    ~EnvelopeCapture() override = default;

    void Begin() override;
    void End() override;
    bool DoKeyboardEvent(const nubraui::ui::KeyboardEvent&) override { return false; }
    bool DoCursor(nubraui::ui::PointF point, uint8_t flags) override;
    bool DoMouseEvent(const nubraui::ui::MouseEvent& event) override;
    // The capture's node as the envelope editor; null when it is gone or
    // of another kind.
    std::shared_ptr<EnvelopeEditor> GetEnvelopeEditor() const;
};

// The cursors the curve capture shows over a point and over a handle.
inline constexpr unsigned kCurvePointCursor = 14430;
inline constexpr unsigned kCurveHandleCursor = 14431;

} // namespace tarvel
