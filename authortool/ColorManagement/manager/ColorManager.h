// The application's current fill and stroke: the fill colour, the stroke
// colour and the whole stroke record, a none state for each, and the focus
// that decides whether a chosen colour goes to the fill or to the stroke.
// The manager never edits a document itself: every setter stores the value,
// announces it through one of its broadcasters and then writes the
// preference ("Colors"). The stage view applies an announced change to its
// selection unless the message says it came from the selection.
//
// Also here: what the selection of a stage view has of fill and stroke, the
// settings of selected rectangle and oval primitives, additions to the
// active document's swatch lists and the hidden gradient editor whose values
// every gradient editor shares.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "ColorManagement/ColorDef.h"
#include "ColorManagement/TarvelColorDef.h"
#include "Geometry/ShapeStyle.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "orrin/Messaging.h"

class CColorList;
class CSketchDoc;
class CSketchView;
struct SHAPE;

namespace kestopro {
class DocumentViewActivationChangedMessage;
}

namespace tarvel {
class GradientEditor;
}

// The nine change messages. `fromSelection`: the value was taken from the
// selection and is not applied back to it.
struct FillChangedMessage {
    bool fromSelection = false;
};
struct StrokeColorChangedMessage {
    bool fromSelection = false;
};
// `commit` asks the stage view for one undoable step; `noRefresh` asks it
// to skip its own redraw.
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
// `parameter`: 0 stroke hinting, 1 scale type, 2 cap type, 3 join type,
// 4 miter limit.
struct StrokeParameterChangedMessage {
    bool fromSelection = false;
    int parameter = 0;
};
struct ColorSetFocusChangedMessage {
    int focus = 0;
};
// A document swatch list grew: the solid colours, or the gradients.
struct ColorListChangedMessage {
    bool gradientList = false;
};
struct MediaListChangedMessage {};

// The default line: all zero, round caps and joins, miter limit 3.0,
// opaque black, 40 twips.
void InitLine(SHAPE_LINE* line);

class CColorManager : public orrin::messaging::Listener<const ksadocmodel::messaging::DocumentMediaListChangedMessage&>,
                      public orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&> {
public:
    CColorManager();
    ~CColorManager() override;
    CColorManager(const CColorManager&) = delete;
    CColorManager& operator=(const CColorManager&) = delete;

    // ----- Current fill and stroke
    void SetFillColor(signed char none, const CColorDef& color, signed char fromSelection);
    void SetStrokeColor(signed char none, const CColorDef& color, signed char fromSelection);
    // The colour of the focus target.
    void SetColor(const CColorDef& color);
    // Copy the colour (its matrix included); the answer is the none flag.
    bool GetFillColor(CColorDef* out) const;
    bool GetStrokeColor(CColorDef* out) const;
    void SetNoneFill(bool none);
    void SetNoneStroke(bool none);

    void SetStrokeStyle(const SHAPE_LINE& line, signed char fromSelection, bool force);
    void SetStrokeWidth(const SHAPE_LINE& line, signed char fromSelection, bool commit, bool noRefresh);
    void SetStrokePattern(const SHAPE_LINE& line, signed char fromSelection);
    void SetStrokeParameters(const SHAPE_LINE& line, int parameter, signed char fromSelection);

    void SetFillFocus();
    void SetStrokeFocus();
    bool TargetIsFill() const { return m_focus == 0; }
    bool TargetIsStroke() const { return m_focus == 1; }

    // Both colours in one undo step on the active view's page (edit type
    // 173 with useSwapEditType). Nothing without an active view.
    void SetStrokeAndFillColor(signed char useSwapEditType, signed char noneStroke, const CColorDef& stroke,
                               signed char noneFill, const CColorDef& fill);
    // White fill and black stroke in one step; nothing without an active view.
    void BlackWhiteStrokeFill();
    // A none state the current tool does not accept is turned off.
    void UpdateStateColorControls();

    // Reads "Colors" into theColorManager and listens to the document
    // model's media list changes (the application registers it for view
    // activations).
    static void InitializeSettings();
    static void InitStrokeStyle(int style, SHAPE_LINE& out);

    // Saves parts of the current state and puts them back when it goes:
    // bit 0 the fill, bit 1 the stroke colour, bit 2 the stroke record.
    class AutoRestoreSettings {
    public:
        AutoRestoreSettings(CColorManager* manager, unsigned int mask);
        ~AutoRestoreSettings();
        AutoRestoreSettings(const AutoRestoreSettings&) = delete;
        AutoRestoreSettings& operator=(const AutoRestoreSettings&) = delete;

    private:
        CColorManager* m_manager;
        unsigned int m_mask;
        CColorDef m_fill;
        CColorDef m_stroke;
        SHAPE_LINE m_line{};
        bool m_noneFill = false;
        bool m_noneStroke = false;
    };

    // ----- The selection of a stage view
    bool GetSelectedFill(CSketchView* view, SHAPE_FILL& out, int& count);
    bool GetSelectedStroke(CSketchView* view, SHAPE_LINE& out, int& count);
    // The first one found, without the count.
    bool GetSelectedFill(CSketchView* view, SHAPE_FILL& out);
    bool GetSelectedStroke(CSketchView* view, SHAPE_LINE& out);
    bool GetShapeSelectedFill(SHAPE* shape, SHAPE_FILL& out, bool whole);
    bool GetShapeSelectedStroke(SHAPE* shape, SHAPE_LINE& out, bool whole);
    bool GetSelectedFillColor(CSketchView* view, CColorDef& out, bool& uniform);
    bool GetShapeSelectedFillColor(SHAPE* shape, CColorDef& out, bool& uniform, bool whole);
    bool GetSelectedStrokeColor(CSketchView* view, CColorDef& out);
    bool GetShapeSelectedStrokeColor(SHAPE* shape, CColorDef& out, bool whole);
    bool GetSelectedStrokeThickness(CSketchView* view, int16_t& thickness, bool& uniform);
    bool GetShapeSelectedStrokeThickness(SHAPE* shape, int16_t& thickness, bool& uniform, bool whole);
    // The six pattern parameters of a stroke record, in record order.
    struct LINE_DATA {
        int16_t param[6] = {};
    };
    bool GetSelectedStrokeStyle(CSketchView* view, int& style, LINE_DATA& data, bool& uniform);
    bool GetShapeSelectedStrokeStyle(SHAPE* shape, int& style, LINE_DATA& data, bool& uniform, bool whole);
    // Each flag the caller set is cleared when that field differs over the
    // selected strokes.
    bool GetSelectedStrokeParameters(CSketchView* view, bool& hinting, bool& miter, bool& scale, bool& cap,
                                     bool& join);
    bool GetShapeSelectedStrokeParameters(SHAPE* shape, const SHAPE_LINE& reference, bool& hinting, bool& miter,
                                          bool& scale, bool& cap, bool& join, bool whole);
    // The current fill and stroke take the active view's selection.
    void UpdateDocumentColors();
    // Fill and stroke trade places in one undo step of the active view's
    // page (of the given view's page: a script's document).
    void SwapStrokeAndFill();
    void SwapStrokeAndFill(CSketchView* view);

    // All the queries above in one walk, for the property inspector's shape
    // section, which shows them together.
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

    // ----- Selected rectangle and oval primitives. Radii in pixels.
    // which: 1 lock, 2 to 5 a radius (top left, bottom left, top right,
    // bottom right), other all; 6 start angle, 7 end angle, 8 close path,
    // 9 inner radius, other all.
    bool GetSelectedRectangle(CSketchView* view, bool& lock, double& topLeft, double& bottomLeft, double& topRight,
                              double& bottomRight, bool& sameTopLeft, bool& sameBottomLeft, bool& sameTopRight,
                              bool& sameBottomRight);
    bool GetSelectedOval(CSketchView* view, bool& closePath, double& startAngle, double& endAngle,
                         double& innerRadius, bool& sameClosePath, bool& sameStartAngle, bool& sameEndAngle,
                         bool& sameInnerRadius);
    void SetSelectedRectangle(CSketchView* view, bool lock, double topLeft, double bottomLeft, double topRight,
                              double bottomRight, unsigned char which, bool commit, bool noRefresh);
    void SetTempSelectedRectangle(CSketchView* view, bool lock, double topLeft, double bottomLeft, double topRight,
                                  double bottomRight, unsigned char which, bool calcUpdate);
    void SetSelectedOval(CSketchView* view, bool closePath, double startAngle, double endAngle, double innerRadius,
                         unsigned char which, bool commit, bool noRefresh);
    void SetTempSelectedOval(CSketchView* view, bool closePath, double startAngle, double endAngle,
                             double innerRadius, unsigned char which, bool removeEmpty, bool calcUpdate);

    // ----- Swatch lists of the active document
    void AddColorToList(const SHAPE_FILL& fill);
    void AddCurrentlySelectedColorToList();
    void AddSetToColorsVector(CColorList* set);
    void BroadcastMessageMediaListChanged();
    // The hidden gradient editor takes the editor's values; a new editor
    // starts from them.
    void SyncGradEditorValues(tarvel::GradientEditor* editor);
    std::shared_ptr<tarvel::GradientEditor> CreateGradEditor();
    // How the manager makes and syncs gradient editors (the colour panel's
    // library installs it; without it no hidden editor is kept).
    struct GradientEditorHooks {
        std::function<std::shared_ptr<tarvel::GradientEditor>()> create;
        std::function<void(tarvel::GradientEditor& to, tarvel::GradientEditor& from)> sync;
    };
    static void SetGradientEditorHooks(GradientEditorHooks hooks);

    // The active document panel shows a movie (no colours follow it); the
    // application installs the question.
    static void SetActiveDocumentIsMovieQuery(std::function<bool()> query);

    void ListenToMessage(const ksadocmodel::messaging::DocumentMediaListChangedMessage& message) override;
    void ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message) override;

    // ----- State, read and written by the view, the panels and scripts.
    int m_focus = 0;
    CColorDef m_fillColor;
    SHAPE_LINE m_strokeLine{};
    bool m_noneStroke = false;
    bool m_noneFill = false;
    bool m_swapping = false;
    CColorDef m_strokeColor;
    bool m_keepFocalPoint = false;
    bool m_applyToSelection = true;
    bool m_liveColorChange = false;
    bool m_skipActivationUpdate = false;
    orrin::messaging::Broadcaster<const FillChangedMessage&> m_fillChangedBroadcaster;
    orrin::messaging::Broadcaster<const StrokeColorChangedMessage&> m_strokeColorChangedBroadcaster;
    orrin::messaging::Broadcaster<const StrokeSizeChangedMessage&> m_strokeSizeChangedBroadcaster;
    orrin::messaging::Broadcaster<const StrokeStyleChangedMessage&> m_strokeStyleChangedBroadcaster;
    orrin::messaging::Broadcaster<const StrokePatternChangedMessage&> m_strokePatternChangedBroadcaster;
    orrin::messaging::Broadcaster<const StrokeParameterChangedMessage&> m_strokeParameterChangedBroadcaster;
    orrin::messaging::Broadcaster<const ColorSetFocusChangedMessage&> m_focusChangedBroadcaster;
    orrin::messaging::Broadcaster<const ColorListChangedMessage&> m_colorListChangedBroadcaster;
    orrin::messaging::Broadcaster<const MediaListChangedMessage&> m_mediaListChangedBroadcaster;
    std::shared_ptr<tarvel::GradientEditor> m_gradientEditor;

private:
    void WriteStrokeNone() const;
    void StoreStrokeLineFromSelection(const SHAPE_LINE& line);
};

extern CColorManager theColorManager;
