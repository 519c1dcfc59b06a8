// The brush, the paint bucket and the eraser. One BRUSH object serves the
// brush and the paint bucket (paint mode 6); the eraser is a BRUSH whose
// strokes erase and whose bucket mode is the faucet. The tool keeps the nib
// definition, the paint mode, the fill it paints with, live drawing and the
// stroke smoothness, builds the nib cursor and owns the drag in progress
// (BrushStrokeGesture.h, PaintBucketGesture.h).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "DrawingTools/Tool.h"
#include "Geometry/Region.h"
#include "Geometry/ShapeStyle.h"

class CSketchView;
class DragGesture;
namespace nubraui::drawbot {
class Drawbot;
}

// A nib definition: shape (0 oval, 1 rectangle, 2 slanted line), pen
// options and size. `width`, `height` and `slant` are screen pixels before
// the 16.16 `size` scale.
struct CNibDef {
    int32_t shape = 0;
    bool usePressure = false;
    bool useTilt = false;
    int32_t size = 0x4000;
    int32_t width = 16;
    int32_t height = 16;
    int32_t slant = 0;
    double tiltAngle = 0;
};

// Builds the nib at a 16.16 scale (1.0: screen pixels; 4.0: the stroke's
// quarter-pixel region). 0 or memFullErr.
int CreateNib(NIB* nib, const CNibDef& def, int32_t scale);
// The brush-shape index of a nib definition (0 for any shape not in the table).
int BRUSH_NibTypeToIndex(const CNibDef& def);

// A nib cursor image: 32 x 32 pixels 0xAARRGGBB, row by row, hot spot in
// the middle.
struct NibCursorImage {
    static constexpr int kSize = 32;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * kSize + x]; }
};

// The spans of a region as pixels: every yDivisor-th row from the first
// (dirty) row, each span from offset + left / xDivisor to offset + right /
// xDivisor. With dirtyOnly only the spans added since the last drawing. The
// drawn spans lose their dirty mark and the region's dirty rectangle joins
// its drawn rectangle.
using RegionSpanSink = void (*)(void* context, int x0, int x1, int y);
void RegionVisitSpans(REGION* region, int xDivisor, int yDivisor, SPOINT offset, bool dirtyOnly,
                      RegionSpanSink sink, void* context);
// The same spans stroked as one-pixel lines in a colour (0xAARRGGBB).
void RegionDraw(nubraui::drawbot::Drawbot* drawbot, REGION* region, uint32_t colour, int xDivisor, int yDivisor,
                SPOINT offset, bool dirtyOnly);

class BRUSH : public KestoTOOL
{
public:
    // Tool properties.
    enum : unsigned {
        kPropLockFill = 684,
        kPropPressure = 32834,
        kPropTilt = 32835,
        kPropGapSize = 32838,
        kPropSize = 32840,
        kPropPaintMode = 32841,
        kPropShape = 32842,
    };
    // Cursors.
    enum : unsigned {
        kCursorNoDest = 32643,
        kCursorBucket = 1205,
        kCursorLockFill = 32648,
        kCursorPressureBrush = 15428,
        kCursorNib = 32700,   // the nib image of the current definition
    };
    // Paint modes; 6 is the paint bucket (the eraser's faucet).
    enum : int { kPaintNormal = 0, kPaintFills = 1, kEraseLines = 2, kPaintBehind = 3, kPaintInside = 4,
                 kPaintSelection = 5, kPaintBucket = 6 };
    // Tool indices of the tools panel.
    static constexpr int kBrushToolIndex = 9;
    static constexpr int kBucketToolIndex = 13;

    BRUSH();
    ~BRUSH() override;

    void Activate(signed char activate, signed char a, signed char b, int toolIndex) override;
    void Tap(CSketchView* view, SPOINT point, signed char option, signed char shift, signed char command) override;
    void DragStarted(CSketchView* view, SPOINT start, SPOINT current, signed char option, signed char shift,
                     signed char command) override;
    void DragUpdate(CSketchView* view, SPOINT current, SPOINT previous, SPOINT start, signed char option,
                    signed char shift, signed char command) override;
    void DragFinished(CSketchView* view, SPOINT last, SPOINT start, signed char option, signed char shift,
                      signed char command) override;
    void DragAborted(CSketchView* view, SPOINT last, SPOINT start, signed char option, signed char shift,
                     signed char command) override;
    bool DragSetCursor(CSketchView* view, SPOINT point, signed char option, signed char shift,
                       signed char command) override;
    bool DragInProgress(CSketchView*) override { return gesture != nullptr; }
    void DragPressure(double pressure, double angle) override;
    void DecreaseStrokeSize() override;
    void IncreaseStrokeSize() override;
    bool SetCursor(CSketchView* view, SPOINT* point) override;
    int GetToolProperty(unsigned int property) override;
    void SetToolProperty(unsigned int property, int value) override;
    void SetColor(SRGB colour, signed char) override;
    void GetColor(SHAPE_FILL* out) override;
    void SetSpecialColor(SHAPE_FILL* fill, signed char) override;
    bool IsNoneValidFillColor() override { return false; }
    bool AllowFillChangeOnSelection() override { return paintMode != kPaintSelection; }
    void Draw(CDraw* draw) override;
    void Draw(nubraui::drawbot::Drawbot* drawbot) override;

    virtual bool GetErase() const { return false; }
    // The colour manager's current fill, gradient or bitmap placement
    // included.
    void LoadFill();

    void SetPaintStyle(int mode);
    int GetMode() const { return paintMode; }
    void SetFill(const SHAPE_FILL& value) { fill = value; }
    bool UseLiveDrawing() const { return liveDrawing; }
    void SetUseLiveDrawing(bool on);
    // The stroke smoothing, held to 0 to 100 ("Stroke"/"Brush Smoothness").
    int64_t GetSmoothness() const { return smoothness; }
    void SetSmoothness(int64_t value);
    void InvalBrushCursor() { cursor.reset(); }
    // Caches and shows a nib cursor (nothing is shown for null).
    void SetCursor(std::unique_ptr<NibCursorImage> image);
    const NibCursorImage* CachedCursor() const { return cursor.get(); }
    // The nib at a 16.16 scale, white over black, centred in 32 x 32 pixels.
    static std::unique_ptr<NibCursorImage> MakeCursor(const CNibDef& def, int32_t scale);
    // The idle cursor: no destination, bucket (lock fill), pressure, or the nib.
    void SetBrushCursor(CSketchView* view, SPOINT point, unsigned bucketCursor, unsigned pressureCursor);
    DragGesture* GetGesture() const { return gesture.get(); }

    // The brush-size index of `size` (4 for a size outside the table) and
    // the size of an index (0x18000 outside 0 to 8).
    static int SizeIndex(int32_t size);
    static int32_t SizeOfIndex(int index);
    // The tools panel's paint-mode index and the paint mode.
    static int PaintModeIndex(int mode);
    static int PaintModeOfIndex(int index);

    SHAPE_FILL fill{};
    int paintMode = kPaintNormal;
    int brushMode = kPaintNormal;
    CNibDef nibDef;
    int gapSize = 0;
    bool lockFill = false;

protected:
    // Whether the view can take artwork: a destination shape outside a
    // motion tween span.
    static bool HasDestination(CSketchView* view);

    std::unique_ptr<DragGesture> gesture;
    std::unique_ptr<NibCursorImage> cursor;
    bool liveDrawing = false;
    int64_t smoothness = 50;
    bool consoleRegistered = false;
    struct FillFollower;
    std::unique_ptr<FillFollower> fillFollower;
};

// The eraser; made with true for a tablet pen's eraser end, which follows
// the pen pressure. Paint mode 6 is the faucet.
class Eraser : public BRUSH
{
public:
    enum : unsigned { kPropFaucet = 32948, kPropEraserShape = 32949, kPropEraserMode = 32950 };
    enum : unsigned { kCursorBucketErase = 32635, kCursorPressureEraser = 15429 };

    explicit Eraser(bool usePressure);
    bool GetErase() const override { return true; }
    void DecreaseStrokeSize() override;
    void IncreaseStrokeSize() override;
    bool SetCursor(CSketchView* view, SPOINT* point) override;
    // Erases everything in the unlocked visible layers as one step.
    void OnToolDblClk() override;
    int GetToolProperty(unsigned int property) override;
    void SetToolProperty(unsigned int property, int value) override;
    void SetColor(SRGB, signed char) override {}
    void SetSpecialColor(SHAPE_FILL*, signed char) override {}
    void GetColor(SHAPE_FILL* out) override;
    bool AllowFillChangeOnSelection() override { return true; }

    // The eraser-shape index of the nib and the nib of an index.
    int ShapeIndex() const;
    void SetShapeIndex(int index);
    static int EraserModeIndex(int mode);
    static int EraserModeOfIndex(int index);
};
