// The interfaces through which the object tree draws, exports, hit-tests and
// snaps: the drawing context of the stage views, the movie builder of the
// SWF export, the hit-test probe and the snap record. Views and exporters
// implement the first two; the tree only calls them.
#pragma once

#include <cstdint>

#include "mivrel/String.h"
#include "playerengine/Geometry.h"

class CPicObj;
class CPicLayer;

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
};

class IMovieBuilder
{
public:
    virtual ~IMovieBuilder() = default;
    virtual int FrameNum() const = 0;
    virtual int CreateNewLayerID(CPicLayer* layer) = 0;
    virtual void RestoreLayerID(int id) = 0;
    virtual void DefineClip() = 0;
    virtual void BeginClip() = 0;
    virtual void EndClip() = 0;
};

// The probe of a hit test: a point and two tolerances in the space of the
// object asked, and the frame tested.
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
};

struct SnapRecord
{
    int32_t frame = 0;
};
