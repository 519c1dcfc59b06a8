// The application's current fill and stroke colours until the colour swatch
// files take them over: each colour with its no-colour state, the colour
// that colour choices go to (the target), the default black stroke and white
// fill, swapping, the flag raised while a colour changes live in an open
// swatch popup, and the two messages sent when the fill or stroke changes.
#pragma once

#include <cstdint>

#include "ColorManagement/TarvelColorDef.h"

class CColorList;
struct SHAPE_FILL;
#include "nubraui/drawbot/ColorRGBA.h"
#include "orrin/Messaging.h"

struct FillChangedMessage {
    bool none = false;
};
struct StrokeColorChangedMessage {
    bool none = false;
};

class ColorManager {
public:
    ColorManager();

    // The colour; true when it is in the no-colour state (the colour is
    // still the one kept).
    bool GetFillColor(TarvelColorDef& colour) const;
    bool GetStrokeColor(TarvelColorDef& colour) const;
    // Sets the colour and its no-colour state; sends the message when
    // either changed.
    void SetFillColor(bool none, const TarvelColorDef& colour, bool quiet = false);
    void SetStrokeColor(bool none, const TarvelColorDef& colour, bool quiet = false);
    void SetNoneFill(bool none);
    void SetNoneStroke(bool none);

    void SetFillFocus() { m_target = Target::Fill; }
    void SetStrokeFocus() { m_target = Target::Stroke; }
    bool TargetIsFill() const { return m_target == Target::Fill; }
    bool TargetIsStroke() const { return m_target == Target::Stroke; }

    // Black stroke, white fill, both with colour.
    void BlackWhiteStrokeFill();
    void SwapStrokeAndFill();

    // The stroke's width in twips (one pixel at first); a change is sent
    // as a stroke change.
    int16_t GetStrokeWidth() const { return m_strokeWidth; }
    void SetStrokeWidth(int16_t width);

    bool IsLiveColorChange() const { return m_live; }
    void SetLiveColorChange(bool live) { m_live = live; }
    // Set while SwapStrokeAndFill sends its messages.
    bool IsSwapping() const { return m_swapping; }
    // Cleared while a tool's activation updates the colours, so that those
    // updates leave the selection alone.
    bool ApplyToSelection() const { return m_applyToSelection; }
    void SetApplyToSelection(bool apply) { m_applyToSelection = apply; }
    // Colours handed on keep each shape's own gradient focal point.
    bool FocalMarker() const { return m_focalMarker; }
    void SetFocalMarker(bool marker) { m_focalMarker = marker; }

    // Adds a solid colour or a gradient to a colour list unless the list
    // holds it: its new index, or -1 when nothing was added.
    int AddColorToList(CColorList* list, const SHAPE_FILL& fill);

    orrin::messaging::Broadcaster<const FillChangedMessage&>& GetFillBroadcaster() { return m_fillBroadcaster; }
    orrin::messaging::Broadcaster<const StrokeColorChangedMessage&>& GetStrokeBroadcaster()
    {
        return m_strokeBroadcaster;
    }

private:
    enum class Target { Fill, Stroke };
    struct Paint {
        nubraui::drawbot::ColorRGBA colour;
        bool none = false;
        // The last change was announced as live.
        bool liveSeen = false;
    };
    void Set(Paint& paint, bool none, const nubraui::drawbot::ColorRGBA& colour, bool fill, bool quiet);

    Paint m_fill;
    Paint m_stroke;
    Target m_target = Target::Fill;
    bool m_live = false;
    int16_t m_strokeWidth = 20;
    bool m_swapping = false;
    bool m_applyToSelection = true;
    bool m_focalMarker = false;
    orrin::messaging::Broadcaster<const FillChangedMessage&> m_fillBroadcaster;
    orrin::messaging::Broadcaster<const StrokeColorChangedMessage&> m_strokeBroadcaster;
};

// The application's colour manager.
ColorManager& theColorManager();
