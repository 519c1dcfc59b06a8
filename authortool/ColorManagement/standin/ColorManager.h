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

class CColorList;
struct SHAPE_FILL;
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
// A document's swatches grew: its solid colours, or its gradients when
// `gradientList`.
struct ColorListChangedMessage {
    bool gradientList = false;
};

class CSketchView;

// The default stroke record: all zero, then round cap and join, miter
// limit 3.0, 40 twips, opaque black.
void InitLine(SHAPE_LINE* line);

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

    // Adds a solid colour or a gradient to a colour list unless the list
    // holds it: its new index, or -1 when nothing was added.
    int AddColorToList(CColorList* list, const SHAPE_FILL& fill);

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
    // Sent by whoever adds to a document's swatch lists, so that what shows
    // them draws them again.
    orrin::messaging::Broadcaster<const ColorListChangedMessage&>& GetColorListBroadcaster()
    {
        return m_colorListBroadcaster;
    }
    // The current stroke is the solid hairline (1 twip).
    bool IsHairline() const;

    // The stroke of a style with its preset pattern: InitLine, then the
    // style number and its parameters (dashed 120/120 twips, dotted 60,
    // ragged, stipple and hatched their own); -1 is the solid hairline
    // (style 0, 1 twip). Another number is kept as it stands.
    static void InitStrokeStyle(int style, SHAPE_LINE& out);

    // Once set, the next document view activation leaves the current
    // colours as they are instead of taking the document's (a script that
    // set the tools' stroke before any view was active). Taking the flag
    // clears it.
    void SetSkipNextColorReload() { m_skipNextReload = true; }
    bool TakeSkipNextColorReload()
    {
        const bool skip = m_skipNextReload;
        m_skipNextReload = false;
        return skip;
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
    bool m_skipNextReload = false;
    orrin::messaging::Broadcaster<const FillChangedMessage&> m_fillBroadcaster;
    orrin::messaging::Broadcaster<const StrokeColorChangedMessage&> m_strokeBroadcaster;
    orrin::messaging::Broadcaster<const StrokeSizeChangedMessage&> m_strokeSizeBroadcaster;
    orrin::messaging::Broadcaster<const StrokeStyleChangedMessage&> m_strokeStyleBroadcaster;
    orrin::messaging::Broadcaster<const StrokePatternChangedMessage&> m_strokePatternBroadcaster;
    orrin::messaging::Broadcaster<const StrokeParameterChangedMessage&> m_strokeParameterBroadcaster;
    orrin::messaging::Broadcaster<const ColorListChangedMessage&> m_colorListBroadcaster;
};

// The application's colour manager.
ColorManager& theColorManager();
