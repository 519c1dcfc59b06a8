// The interfaces through which the object tree draws, exports, hit-tests and
// snaps: the drawing context of the stage views (the renderer's CDraw), the
// movie builder of the SWF export, the hit-test probe and the snap record.
// Exporters implement the movie builder; the tree only calls them.
#pragma once

#include <cstdint>

#include "Renderer/ShapeDraw.h"
#include "Geometry/ShapeStyle.h"
#include "Renderer/Draw.h"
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
class IStagePlayer;
class ScriptExporter;
class ScriptExporterFactory;
struct PATH;
struct SHAPE;
struct SHAPE_CONTOUR;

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
    // The timeline's exporter of the factory's kind takes the placement just
    // built; `flags` are set on its record.
    virtual void AddScriptExporterForLastObject(ScriptExporterFactory* factory, ScriptExporter** exporter,
                                                int flags = 0) {}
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
    IStagePlayer* stagePlayer = nullptr;
    // When given, receive the colour under the point (0xAARRGGBB) and a
    // flag that a colour was found.
    uint32_t* colour = nullptr;
    bool* colourFound = nullptr;
};

// Pixel snapping: the point of the objects nearest to a reference point
// (a vertex or corner, else a point on an edge or rectangle side), found by
// the objects' Snap. Containers save, concatenate and restore the matrix
// around their children; shapes and bitmaps test themselves through it.
struct SnapRecord
{
    static constexpr SCOORD kUnset = static_cast<SCOORD>(0x80000000u);

    SPOINT referencePoint{kUnset, kUnset};
    SPOINT snappedPoint{kUnset, kUnset};
    int32_t bestDistance = kUnset;
    int32_t maxDistance = 0;
    bool found = false;
    int32_t strokeWidth = 0;
    int32_t frame = 0;
    int32_t rank = 15;
    bool vertical = false;
    bool horizontal = false;
    bool oblique = false;
    bool keyframeContent = false;
    // Object space to the reference point's space.
    MATRIX matrix{fixed1, 0, 0, fixed1, 0, 0};
    void* reserved = nullptr;

    // The matrix becomes m followed by it.
    void Concat(const MATRIX* m);
    void Save(MATRIX* out) const { *out = matrix; }
    void Restore(const MATRIX* saved) { matrix = *saved; }
    // The shape's anchors, then points on its straight edges.
    void SnapToShape(SHAPE* shape);
    // The rectangle's corners, then points on its sides.
    void SnapToRect(const SRECT* rect);
};
