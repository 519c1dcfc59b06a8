// The application's current fill and stroke colours until the colour swatch
// files take them over: each colour with its no-colour state, the colour
// that colour choices go to (the target), the default black stroke and white
// fill, swapping, the flag raised while a colour changes live in an open
// swatch popup, and the two messages sent when the fill or stroke changes.
#pragma once

#include <cstdint>

#include "ColorManagement/TarvelColorDef.h"
#include "Geometry/ShapeStyle.h"
#include "nubraui/drawbot/ColorRGBA.h"
#include "orrin/Messaging.h"

struct FillChangedMessage {
    bool none = false;
};
struct StrokeColorChangedMessage {
    bool none = false;
};

// The current stroke record's messages; noApply set: the stage view leaves
// its selection alone.
struct StrokeSizeChangedMessage {
    bool noApply = false;
    // A final change is one undoable step; an ending one is not redrawn.
    bool final = false;
    bool ending = false;
};
struct StrokeStyleChangedMessage {
    bool noApply = false;
};
struct StrokePatternChangedMessage {
    bool noApply = false;
};
struct StrokeParameterChangedMessage {
    bool noApply = false;
    // 0 hinting, 1 scale type, 2 cap, 3 join, 4 miter limit.
    int which = 0;
};

class CSketchView;

// The default stroke record: all zero, then round cap and join, miter
// limit 3.0, 40 twips, opaque black.
void InitLine(SHAPE_LINE* line);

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

    orrin::messaging::Broadcaster<const FillChangedMessage&>& GetFillBroadcaster() { return m_fillBroadcaster; }
    orrin::messaging::Broadcaster<const StrokeColorChangedMessage&>& GetStrokeBroadcaster()
    {
        return m_strokeBroadcaster;
    }

    // ----- The current stroke record: the thickness is GetStrokeWidth, the
    // colour the stroke colour; kind, style parameters, hinting, scale,
    // cap, join and miter limit are kept here.
    SHAPE_LINE GetStrokeLine() const;
    bool IsHairline() const;
    // Takes the record's thickness (from 1 twip up) and announces it; the
    // stroke's no-colour state is cleared.
    void SetStrokeWidth(const SHAPE_LINE& line, bool noApply, bool final, bool ending);
    // Takes the record's kind and style parameters; the thickness too when
    // the new or the current one is the hairline's 1 twip.
    void SetStrokePattern(const SHAPE_LINE& line, bool noApply);
    // Takes one field of the record (StrokeParameterChangedMessage's which).
    void SetStrokeParameters(const SHAPE_LINE& line, int which, bool noApply);
    orrin::messaging::Broadcaster<const StrokeSizeChangedMessage&>& GetStrokeSizeBroadcaster() { return m_sizeBroadcaster; }
    orrin::messaging::Broadcaster<const StrokeStyleChangedMessage&>& GetStrokeStyleBroadcaster()
    {
        return m_styleBroadcaster;
    }
    orrin::messaging::Broadcaster<const StrokePatternChangedMessage&>& GetStrokePatternBroadcaster()
    {
        return m_patternBroadcaster;
    }
    orrin::messaging::Broadcaster<const StrokeParameterChangedMessage&>& GetStrokeParameterBroadcaster()
    {
        return m_parameterBroadcaster;
    }

    // ----- The paint of a stage view's selection: its drawing parts, and
    // every selected shape object, primitive and group whole. Defined with
    // the stage view (AppFramework), which this library sits below.
    // The first selected fill (stroke); false when there is none.
    bool GetSelectedFill(CSketchView* view, SHAPE_FILL* fill);
    bool GetSelectedStroke(CSketchView* view, SHAPE_LINE* line);
    // The first selected fill's colour; same cleared when the selected
    // fills differ. False when nothing with a fill is selected.
    bool GetSelectedFillColor(CSketchView* view, CColorDef* colour, bool* same);
    // True only when a stroke is selected and all selected strokes share
    // the colour.
    bool GetSelectedStrokeColor(CSketchView* view, CColorDef* colour);
    bool GetSelectedStrokeThickness(CSketchView* view, int16_t* thickness, bool* same);
    bool GetSelectedStrokeStyle(CSketchView* view, int* kind, bool* same);
    // Clears each flag whose field differs between the selected strokes.
    bool GetSelectedStrokeParameters(CSketchView* view, bool* hinting, bool* miter, bool* scale, bool* cap,
                                     bool* join);
    // All of the above from one walk over the selected strokes and one over
    // the selected fills: the first of each, and which of their values every
    // selected one shares.
    struct SelectionPaint {
        bool hasFill = false;
        bool sameFillColour = true;
        SHAPE_FILL fill{};
        bool hasStroke = false;
        bool sameStrokeColour = true;
        bool sameThickness = true;
        bool sameStyle = true;
        bool sameHinting = true;
        bool sameMiter = true;
        bool sameScale = true;
        bool sameCap = true;
        bool sameJoin = true;
        SHAPE_LINE stroke{};
    };
    SelectionPaint GetSelectedPaint(CSketchView* view);

    // ----- The primitive values of a stage view's selection (defined with
    // the stage view). The first selected object of the view's editable
    // frames decides: false unless it is a rectangle (an oval) primitive,
    // whose values are given; each further one clears the same flag of
    // every value that differs. Radii are pixels, twips / 20.
    bool GetSelectedRectangle(CSketchView* view, bool* lock, double* r1, double* r2, double* r3, double* r4,
                              bool* same1, bool* same2, bool* same3, bool* same4);
    bool GetSelectedOval(CSketchView* view, bool* close, double* start, double* end, double* inner, bool* sameClose,
                         bool* sameStart, bool* sameEnd, bool* sameInner);
    // Change codes: 1 the lock, 2 to 5 one radius (top left, bottom left,
    // top right, bottom right), any other all five. A permanent change is
    // one step that joins the page's last step of its kind and is kept in
    // the primitive tool's settings; another is applied unrecorded (and
    // redrawn unless noRedraw). Values that are no finite numbers change
    // nothing.
    void SetSelectedRectangle(CSketchView* view, bool lock, double r1, double r2, double r3, double r4, int change,
                              bool permanent, bool noRedraw);
    void SetTempSelectedRectangle(CSketchView* view, bool lock, double r1, double r2, double r3, double r4,
                                  int change);
    // Change codes: 6 start angle, 7 end angle, 8 close path, 9 inner
    // radius, any other all four. Permanent changes are steps of their own;
    // an open oval left with neither stroke nor fill is removed.
    void SetSelectedOval(CSketchView* view, bool close, double start, double end, double inner, int change,
                         bool permanent, bool noRedraw);
    void SetTempSelectedOval(CSketchView* view, bool close, double start, double end, double inner, int change,
                             bool permanent);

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
    SHAPE_LINE m_line{};
    orrin::messaging::Broadcaster<const StrokeSizeChangedMessage&> m_sizeBroadcaster;
    orrin::messaging::Broadcaster<const StrokeStyleChangedMessage&> m_styleBroadcaster;
    orrin::messaging::Broadcaster<const StrokePatternChangedMessage&> m_patternBroadcaster;
    orrin::messaging::Broadcaster<const StrokeParameterChangedMessage&> m_parameterBroadcaster;
};

// The application's colour manager.
ColorManager& theColorManager();
