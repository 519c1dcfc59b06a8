// The interfaces through which the object tree draws, exports, hit-tests and
// snaps: the drawing context of the stage views, the movie builder of the
// SWF export, the hit-test probe and the snap record. Views and exporters
// implement the first two; the tree only calls them.
#pragma once

#include <cstdint>

#include "Geometry/ShapeDraw.h"
#include "Geometry/ShapeStyle.h"
#include "Renderer/Render.h"
#include "mivrel/String.h"
#include "playerengine/Geometry.h"

class CKestoObject;
class CPicButton;
class CPicFrame;
class CPicLayer;
class CPicObj;
class CPicShape;
class CPicSprite;
class CPicSymbol;
class CStagePlayer;
class ScriptExporter;
class ScriptExporterFactory;
struct PATH;
struct SHAPE;
struct SHAPE_CONTOUR;

// What a drawing context saves and restores around a nested transform.
struct CDrawState
{
    MATRIX viewMatrix;
    MATRIX geomMatrix;
    uint16_t drawFlags;
    uint8_t drawFlags2;
};

class CDraw
{
public:
    // Flags of a drawing context.
    static constexpr unsigned kCanClip = 0x2;      // clipping by a mask is supported
    static constexpr unsigned kWantsLayers = 0x4;  // layers are announced

    virtual ~CDraw() = default;
    virtual unsigned GetFlags() const { return 0; }
    // The frame being drawn.
    virtual int GetFrame() const { return 0; }
    virtual void DrawHighlightRect(const SRECT* rect, bool flag, int category) {}
    virtual void DrawHandle(const SPOINT& point, int kind) {}
    virtual void DefineClip() {}
    virtual void BeginClip() {}
    virtual void EndClip() {}
    virtual void BeginLayer(const CString& name) {}
    virtual void EndLayer() {}
    // A filled circle around (x, y), in pixels.
    virtual void FillCircle(double x, double y, double radius) {}

    // ----- What shapes and shape objects draw through.
    //
    // Units: twips in the space of the object being drawn; `viewMatrix`
    // maps them to the device, `geomMatrix` is the product of the geometry
    // transforms applied with ConcatGeom.

    // Drawing flags.
    static constexpr uint16_t kDrawFills = 0x2;            // fills and styled strokes (clear in outline view)
    static constexpr uint16_t kDrawChangedOnly = 0x8;      // only what the current edit changed
    static constexpr uint16_t kDrawStrokesBlack = 0x10;    // strokes in opaque black
    static constexpr uint16_t kDrawSelectedFillsOnly = 0x40;
    static constexpr uint16_t kHighlightSelectedStrokes = 0x800;
    static constexpr uint16_t kHighlightAllStrokes = 0x1000;
    // Second flags byte.
    static constexpr uint8_t kGroupOutput = 0x04;
    static constexpr uint8_t kDrawEverything = 0x20;       // regardless of the clip rectangle
    static constexpr uint8_t kNoSelectionMarks = 0x80;

    // The area that must be drawn, twips in the space of the object drawn.
    SRECT clipRect{-coordHuge, coordHuge, -coordHuge, coordHuge};
    uint16_t drawFlags = kDrawFills;
    uint8_t drawFlags2 = 0;
    // Passed to DrawShape by the shape objects.
    bool shapeDrawFlag = false;
    // Not drawn: the object being edited in place or the active text.
    CPicObj* excludedObject = nullptr;
    // The keyframe being edited; null for onion skins and in-betweens.
    CPicObj* editableFrame = nullptr;
    // The scan-line renderer, or null.
    CRender* renderer = nullptr;
    // Every edge is drawn with this style in outline view: one twip, round
    // caps and joins, miter limit 3.0, opaque black.
    SHAPE_LINE outlineStyle = DefaultOutlineStyle();
    MATRIX viewMatrix{fixed1, 0, 0, fixed1, 0, 0};
    MATRIX geomMatrix{fixed1, 0, 0, fixed1, 0, 0};

    static SHAPE_LINE DefaultOutlineStyle()
    {
        SHAPE_LINE line;
        ShapeEmptyLine(&line);
        line.thickness = 1;
        line.fill.color.all = 0xff000000u;
        return line;
    }

    // Fills (when fills are drawn) then strokes of a shape.
    virtual void DrawShape(SHAPE* shape, bool showSelection)
    {
        if (drawFlags & kDrawFills)
            ShapeDrawFill(shape, this);
        ShapeDrawLines(shape, this);
    }
    // The area of the contour's loop less its child loops, with the fill.
    virtual void DrawContourFill(SHAPE_CONTOUR* contour, SHAPE_FILL* fill) {}
    // A path in twips with an optional stroke and fill (null: none).
    virtual void DrawPath(PATH* path, SHAPE_LINE* line, SHAPE_FILL* fill) {}
    // The pattern fills (kinds 0x20 to 0x23).
    virtual void DrawFancyFill(PATH* path, SHAPE_CONTOUR* contour, SHAPE_FILL* fill) {}
    virtual void DrawHandle(SPOINT* point, int style, SRGB* colour) {}
    // A bitmap over its frame rectangle (contexts with a renderer paint it
    // through CRender::DrawBitmap); `smoothing` 0 smooths, 2 takes the
    // nearest pixel.
    virtual void DrawBitmap(SBitmap* bitmap, int smoothing) {}
    // The transform becomes m followed by the current one.
    virtual void Concat(const MATRIX* m) { MatrixConcat(m, &viewMatrix, &viewMatrix); }
    // The same for geometry only (stroke widths keep their scale); the
    // identity is ignored.
    virtual void ConcatGeom(const MATRIX* m)
    {
        if (MatrixIsIdentity(m))
            return;
        MatrixConcat(m, &viewMatrix, &viewMatrix);
        MatrixConcat(m, &geomMatrix, &geomMatrix);
    }
    virtual void DoGroup(bool begin) {}
    // True when a blend layer was opened.
    virtual bool BeginBlendLayer(uint8_t mode) { return false; }
    virtual void EndBlendLayer() {}
    virtual void Save(CDrawState* state)
    {
        state->viewMatrix = viewMatrix;
        state->geomMatrix = geomMatrix;
        state->drawFlags = drawFlags;
        state->drawFlags2 = drawFlags2;
    }
    virtual void Restore(CDrawState* state)
    {
        viewMatrix = state->viewMatrix;
        geomMatrix = state->geomMatrix;
        drawFlags = state->drawFlags;
        drawFlags2 = state->drawFlags2;
    }

    // ----- What symbol instances draw through.
    //
    // The frame the timelines below draw (GetFrame answers it).
    virtual void SetFrame(int frame) {}
    // Colour effects are applied (stage views and exports); with
    // showInvisible, instances hidden by their colour effect are drawn
    // anyway.
    bool appliesColorEffects = false;
    bool showInvisible = false;
    // No selection decoration around instances.
    bool suppressDecoration = false;
    // Only objects marked for the current edit are drawn (object bit 0x10).
    bool drawMarkedOnly = false;
    // The colour transform applied to what is drawn.
    ColorTransform colorTransform{0, 256, 0, 256, 0, 256, 0, 256, 0};
    // The colour transform becomes `inner` followed by the current one.
    virtual void ConcatColor(const ColorTransform& inner) { colorTransform.Concat(inner); }
    // Bitmaps of cached instances may be drawn for this object.
    virtual bool ShouldDrawBitmap(CPicObj* object) { return renderer != nullptr; }
};

// The SWF export's view of one timeline being turned into a movie: objects
// concatenate their transforms onto it, open and close masks, and hand it
// every object that becomes a placement (DrawObject). The operations after
// EndClip answer as a builder that records nothing would.
class IMovieBuilder
{
public:
    virtual ~IMovieBuilder() = default;
    // The frame of the page being drawn.
    virtual int FrameNum() const = 0;
    // Returns the current layer id and makes a new one from the layer and it.
    virtual int CreateNewLayerID(CPicLayer* layer) = 0;
    virtual void RestoreLayerID(int id) = 0;
    // A mask: DefineClip, the mask's content, BeginClip, the masked content,
    // EndClip.
    virtual void DefineClip() = 0;
    virtual void BeginClip() = 0;
    virtual void EndClip() = 0;

    // The current transform and colour transform.
    virtual MATRIX Mat() const
    {
        MATRIX m;
        MatrixIdentity(&m);
        return m;
    }
    virtual ColorTransform CXform() const
    {
        ColorTransform c;
        c.Clear();
        return c;
    }
    virtual void SetMat(const MATRIX& matrix) {}
    virtual void SetCXform(const ColorTransform& cxform) {}
    // The movie's SWF and ActionScript versions.
    virtual int ContextVersion() const { return 0; }
    virtual int ContextActionScriptVersion() const { return 0; }
    // Objects drawn now are recorded aside (connection targets).
    virtual bool DrawingHiddenObject() const { return false; }
    // The object's own transform goes first, the builder's after it.
    virtual void Concat(const MATRIX* matrix) {}
    virtual void Concat(const ColorTransform* cxform) {}
    // Records a placement of the object with the current transforms; `name`
    // is the instance name (kept by the caller for the whole export) or null.
    virtual void DrawObject(CKestoObject* object, int ratio, const CString* name) {}
    // Substitutes made for objects during the export; the builder owns them.
    virtual CPicObj* FindTempObj(CPicObj* object) { return nullptr; }
    virtual void AddTempObj(CPicObj* object, CPicObj* temporary) {}
    virtual void SetFrameNum(int frame) {}
    virtual void AddFrameScript(CPicFrame* frame) {}
    // The clip instance whose body is being exported, when it is one.
    virtual CPicObj* GetExportAsBitmapOwnerClip() { return nullptr; }
    virtual void PushGraphicSymbol(CPicSymbol* symbol) {}
    virtual void PopGraphicSymbol() {}
    // True while a button's hit area is collected.
    virtual bool FlattenMovieClip() const { return false; }
    virtual bool DefineClipIsOpen() const { return false; }
    virtual void AddScriptExporterForLastObject(ScriptExporterFactory* factory, ScriptExporter** exporter) {}
    virtual void AddScriptExporterForDocument(ScriptExporterFactory* factory) {}
    // Warnings about what the target player cannot show.
    virtual void ShowWarningsIfNeeded(CPicShape* shape) {}
    virtual void ShowWarningsIfNeeded(CPicSprite* sprite) {}
    virtual void ShowWarningsIfNeeded(CPicButton* button) {}
};

// The probe of a hit test: a point and two tolerances (the tolerance and a
// smaller one) in the space of the object asked, and the frame tested.
class CPicHitTest
{
public:
    SPOINT point{0, 0};
    int32_t tolerance = 0;
    int32_t tolerance2 = 0;
    int32_t frame = 0;
    // Test every layer by itself, masks included, without masking.
    bool layersWithoutMasking = false;

    // Maps the probe into the space of a child placed by `m`.
    void InverseTransform(const MATRIX* m);

    // Shapes are drawn as outlines: stroke widths and fills away from the
    // edges do not count.
    bool outlinesOnly = false;
    // The handles of primitives count as hits.
    bool hitHandles = false;
    CStagePlayer* stagePlayer = nullptr;
    // When given, receive the colour under the point (0xAARRGGBB) and a
    // flag that a colour was found.
    uint32_t* colour = nullptr;
    bool* colourFound = nullptr;
};

// The snapping state of a drag: where the dragged point is (twips in the
// space of the page) and the best vertex found near it.
struct SnapRecord
{
    int32_t frame = 0;

    // Object space to page space: the matrices of the objects walked.
    MATRIX matrix{fixed1, 0, 0, fixed1, 0, 0};
    SPOINT point{0, 0};
    // How near a vertex must be, device pixels; twips in one pixel.
    int32_t snapDistance = 10;
    int32_t twipsPerPixel = 20;
    // The answer: whether a vertex was near enough, the nearest one (page
    // twips) and its distance in pixels.
    bool snapped = false;
    SPOINT snapPoint{0, 0};
    int32_t snapPixels = 0;

    // The matrix becomes m followed by it.
    void Concat(const MATRIX* m);
    // Tries the shape's vertices, carried through the matrix.
    void SnapToShape(SHAPE* shape);
};
