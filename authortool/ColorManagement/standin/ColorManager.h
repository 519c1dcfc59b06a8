// The application's current fill and stroke colours until the colour swatch
// files take them over: each colour (a whole colour definition: solid,
// gradient with its matrix, or bitmap) with its no-colour state, the colour
// that colour choices go to (the target), the default black stroke and white
// fill, swapping, the flag raised while a colour changes live in an open
// swatch popup, the current stroke record, and the messages sent when the
// fill, the stroke colour or a stroke setting changes.
#pragma once

#include <cstdint>

#include "ColorManagement/TarvelColorDef.h"
#include "Geometry/ShapeStyle.h"
#include "nubraui/drawbot/ColorRGBA.h"
#include "orrin/Messaging.h"

struct FillChangedMessage {
    bool none = false;
};
struct SHAPE;

struct StrokeColorChangedMessage {
    bool none = false;
};
// A setting of the current stroke changed: its width, its whole record,
// its pattern, or one parameter (0 hinting, 1 scale mode, 2 cap, 3 join,
// 4 miter limit). `fromSelection` set: the change came from the selection
// and is not handed back to it. A width change that is not `commit` is a
// live preview, redrawn unless `noRefresh`.
struct StrokeSizeChangedMessage {
    bool fromSelection = false;
    bool commit = true;
    bool noRefresh = false;
};
struct StrokeStyleChangedMessage {
    bool fromSelection = false;
};
struct StrokePatternChangedMessage {
    bool fromSelection = false;
};
struct StrokeParameterChangedMessage {
    bool fromSelection = false;
    int parameter = 0;
};

class ColorManager {
public:
    ColorManager();

    // The whole colour definition (a gradient with its matrix); true when
    // it is in the no-colour state (the colour is still the one kept).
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
    int16_t GetStrokeWidth() const { return m_strokeLine.thickness; }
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

    orrin::messaging::Broadcaster<const FillChangedMessage&>& GetFillBroadcaster() { return m_fillBroadcaster; }
    orrin::messaging::Broadcaster<const StrokeColorChangedMessage&>& GetStrokeBroadcaster()
    {
        return m_strokeBroadcaster;
    }

    // The current stroke as the tools draw it and as an unstroked edge
    // takes it: style, width, pattern, parameters and paint (the stroke
    // colour, unless a whole record was set since).
    SHAPE_LINE GetStrokeStyle() const { return m_strokeLine; }
    // Each takes its part of the record, leaves the stroke's no-colour
    // state and announces the change. SetStrokeStyle takes the whole record
    // (its paint too; the stroke colour stays) and is quiet when nothing
    // differs unless forced. SetStrokeWidth takes the width and always
    // announces. SetStrokePattern takes the kind and its parameters, and the
    // width too when either width is the hairline's 1 twip (announced as a
    // committed width change). SetStrokeParameters takes one field (0
    // hinting, 1 scale mode, 2 cap, 3 join, 4 miter limit; others none).
    void SetStrokeStyle(const SHAPE_LINE& line, signed char fromSelection, bool force);
    void SetStrokeWidth(const SHAPE_LINE& line, signed char fromSelection, bool commit, bool noRefresh);
    void SetStrokePattern(const SHAPE_LINE& line, signed char fromSelection);
    void SetStrokeParameters(const SHAPE_LINE& line, int parameter, signed char fromSelection);
    // The stroke and fill of a shape's selected parts, or of the whole
    // shape: true with the first one found.
    bool GetShapeSelectedStroke(SHAPE* shape, SHAPE_LINE* line, bool wholeShape) const;
    bool GetShapeSelectedFill(SHAPE* shape, SHAPE_FILL* fill, bool wholeShape) const;

    orrin::messaging::Broadcaster<const StrokeSizeChangedMessage&>& GetStrokeSizeBroadcaster()
    {
        return m_strokeSizeBroadcaster;
    }
    orrin::messaging::Broadcaster<const StrokeStyleChangedMessage&>& GetStrokeStyleBroadcaster()
    {
        return m_strokeStyleBroadcaster;
    }
    orrin::messaging::Broadcaster<const StrokePatternChangedMessage&>& GetStrokePatternBroadcaster()
    {
        return m_strokePatternBroadcaster;
    }
    orrin::messaging::Broadcaster<const StrokeParameterChangedMessage&>& GetStrokeParameterBroadcaster()
    {
        return m_strokeParameterBroadcaster;
    }

private:
    enum class Target { Fill, Stroke };
    struct Paint {
        // A colour definition drops its matrix when copied: the manager
        // keeps it beside.
        CColorDef colour;
        MATRIX matrix{0x10000, 0, 0, 0x10000, 0, 0};
        bool none = false;
        // The last change was announced as live.
        bool liveSeen = false;
    };
    void Set(Paint& paint, bool none, const CColorDef& colour, const MATRIX& matrix, bool fill, bool quiet);
    static SHAPE_FILL WholeFill(const Paint& paint);

    Paint m_fill;
    Paint m_stroke;
    Target m_target = Target::Fill;
    bool m_live = false;
    // The current stroke (one black pixel, round caps and joins at first).
    SHAPE_LINE m_strokeLine{};
    bool m_swapping = false;
    bool m_applyToSelection = true;
    bool m_focalMarker = false;
    orrin::messaging::Broadcaster<const FillChangedMessage&> m_fillBroadcaster;
    orrin::messaging::Broadcaster<const StrokeColorChangedMessage&> m_strokeBroadcaster;
    orrin::messaging::Broadcaster<const StrokeSizeChangedMessage&> m_strokeSizeBroadcaster;
    orrin::messaging::Broadcaster<const StrokeStyleChangedMessage&> m_strokeStyleBroadcaster;
    orrin::messaging::Broadcaster<const StrokePatternChangedMessage&> m_strokePatternBroadcaster;
    orrin::messaging::Broadcaster<const StrokeParameterChangedMessage&> m_strokeParameterBroadcaster;
};

// The application's colour manager.
ColorManager& theColorManager();
