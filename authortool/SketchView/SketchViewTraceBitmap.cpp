// Trace Bitmap: a bitmap object on the stage becomes vector shapes, one
// solid fill per colour region, in the bitmap's place and stacking order.
#include "SketchView/SketchView.h"

#include <array>
#include <memory>

#include "Geometry/BitmapTracer.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicShape.h"
#include "Preferences/KSPreferences.h"
#include "Utility/MasterHandlers.h"

namespace {

// Turns a bitmap object into a vector shape as one undoable step. The settings choose entries from
// small tables, the tracer writes its result into a scratch shape outside the document, and the
// document is touched only after the trace has succeeded and was not cancelled. A refusal, failure
// or cancel up to that point therefore leaves the stage as it was. TracebitmapFromPreferences
// feeds the same path from stored settings.
constexpr int kEditTraceBitmap = 37;
constexpr unsigned kTraceProgressOptions = 23;
constexpr int kTraceProgressRange = 128;

constexpr std::array<const char16_t*, 6> kCurveFitNames{u"pixels", u"very tight", u"tight", u"normal", u"smooth",
                                                        u"very smooth"};
constexpr std::array<const char16_t*, 3> kCornerNames{u"many corners", u"normal", u"few corners"};

// Words 1 and 4 of the smoothing settings by curve fit; word 2 by corner
// threshold.
constexpr std::array<std::array<uint32_t, 2>, 6> kCurveFitWords{{{0x0060FF00u, 0x1E00FF00u},
                                                                 {0x0060FF00u, 0x1E00FF00u},
                                                                 {0x0080FF00u, 0x1E00FF00u},
                                                                 {0x0100FF00u, 0x5A00FF00u},
                                                                 {0x0200FF00u, 0x6400FF00u},
                                                                 {0x0400FF00u, 0x7800FF00u}}};
constexpr std::array<int32_t, 3> kNoiseTable{0x0200FF00, 0x0380FF00, 0x0600FF00};

// The tracer's progress (0 to 99) on an indicator of range 0 to 128.
class TraceIndicatorProgress : public TraceProgress
{
public:
    explicit TraceIndicatorProgress(std::shared_ptr<kestoprocore::ui::ProgressIndicator> indicator)
        : m_indicator(std::move(indicator))
    {
    }
    // Scales with integer division so that the last position fills the indicator: 0 gives 0, 50
    // gives 64 and 99 gives 128.
    void SetPosition(int position) override { m_indicator->SetPos(position * kTraceProgressRange / 99); }
    bool Cancelled() override { return m_indicator->CheckCancelButton(); }

private:
    std::shared_ptr<kestoprocore::ui::ProgressIndicator> m_indicator;
};

// Frees a scratch shape however the trace ends.
struct ScratchShape {
    SHAPE shape;
    ScratchShape() { ShapeInit(&shape, nullptr); }
    ~ScratchShape() { ShapeFree(&shape); }
    // Copying is ruled out because two copies would free the same shape data.
    ScratchShape(const ScratchShape&) = delete;
    ScratchShape& operator=(const ScratchShape&) = delete;
};

} // namespace

PATH_SMOOTH_INFO CSketchView::TraceSmoothingFor(int curveFit, int cornerThreshold)
{
    // Settings outside the tables give back the zeroed structure and are not reported as an error;
    // Tracebitmap checks the ranges itself beforehand.
    PATH_SMOOTH_INFO info{};
    if (curveFit < 0 || curveFit >= int(kCurveFitWords.size()) || cornerThreshold < 0 ||
        cornerThreshold >= int(kNoiseTable.size()))
        return info;
    info.lineError = 0;
    info.curveError = kCurveFitWords[size_t(curveFit)][0];
    info.cornerScale = kNoiseTable[size_t(cornerThreshold)];
    info.cornerAngle = 0x001E0000;
    info.curveSpan = kCurveFitWords[size_t(curveFit)][1];
    info.maxGap = 0;
    return info;
}

bool CSketchView::Tracebitmap(CPicObj* object, int colorThreshold, int curveFit, int minimumArea,
                              int cornerThreshold, bool optimise, bool showProgress)
{
    // The cast also refuses a null object. A parent is required because the traced shape is added
    // beside the bitmap.
    auto* bitmapObject = dynamic_cast<CPicBitmap*>(object);
    if (!m_page || !bitmapObject || !bitmapObject->GetParent())
        return false;
    // The settings index the tables: anything outside them is refused.
    if (curveFit < 0 || curveFit >= int(kCurveFitNames.size()) || cornerThreshold < 0 ||
        cornerThreshold >= int(kCornerNames.size()))
        return false;
    CMediaBits* item = bitmapObject->GetBits();
    if (!item || !item->bitmap.bits || item->bitmap.width <= 0 || item->bitmap.height <= 0)
        return false;

    SRECT pixels;
    RectSet(0, 0, item->bitmap.width, item->bitmap.height, &pixels);
    MATRIX toDocument;
    // Two steps in this order: the pixel rectangle is mapped onto the item's frame, then the
    // object's own matrix is applied, so that a moved, scaled or rotated bitmap is traced where it
    // stands.
    MatrixMap(&pixels, &item->bitmap.frame, &toDocument);
    MatrixConcat(&toDocument, &bitmapObject->matrix, &toDocument);

    ScratchShape scratch;
    std::shared_ptr<kestoprocore::ui::ProgressIndicator> indicator;
    if (showProgress) {
        indicator = kestoprocore::ui::GetProgressIndicator("$$$/IDS_TRACE_BITS=Tracing Bitmap", kTraceProgressOptions);
        indicator->SetRange(0, kTraceProgressRange);
    }
    const PATH_SMOOTH_INFO smoothing = TraceSmoothingFor(curveFit, cornerThreshold);
    {
        BRegionTracer tracer(&item->bitmap, &toDocument, &scratch.shape);
        tracer.colorThreshold = colorThreshold;
        tracer.minimumArea = minimumArea;
        tracer.secondFit = optimise;
        // Curve fit 0, "pixels", hands over no smoothing at all, so the first row of the table has
        // no effect on the trace.
        if (curveFit > 0)
            tracer.smoothInfo = &smoothing;
        if (indicator)
            tracer.progress = std::make_shared<TraceIndicatorProgress>(indicator);
        try {
            tracer.Build();
            if (!tracer.failed)
                tracer.Trace();
        } catch (CException* e) {
            // An exception caught by pointer belongs to the handler and is deleted here; the
            // handler below catches by reference and has nothing to free.
            delete e;
            return false;
        } catch (CException& e) {
            return false;
        }
        // Asks the indicator once more, so that a cancel pressed after the tracer's last check
        // still counts.
        if (tracer.failed || (indicator && indicator->CheckCancelButton()))
            return false;
    }
    ShapeSimplify(&scratch.shape);

    TransactionDescriptor descriptor(kEditTraceBitmap);
    // The recorded order differs from the parameters: colour threshold, minimum area, then the
    // names of curve fit and corners.
    descriptor.SetArguments(4, colorThreshold, minimumArea, kCurveFitNames[size_t(curveFit)],
                            kCornerNames[size_t(cornerThreshold)]);
    RunAsUndoStep(m_page, descriptor, [&] {
        CPicObj* parent = bitmapObject->GetParent();
        auto* traced = new CPicShape(true);
        traced->SetFloater(true);
        traced->Select(true, false);
        // The bitmap serves as the sibling that fixes the stacking place, so it must stay in its
        // parent until the new shape is in; that is why it is cleared last.
        parent->AddChild(traced, CPicObj::kAfterSibling, bitmapObject);
        ShapeMerge(&scratch.shape, &traced->shape, 3);
        bitmapObject->Clear();
    });
    InvalidateDocRect(nullptr, false, false);
    return true;
}

bool CSketchView::TracebitmapFromPreferences(CPicObj* bitmap)
{
    using kestoprocore::KSPreferences;
    // The defaults 3 and 1 both select the entry named "normal". A stored value outside the
    // tables, such as a smoothing of 6, makes Tracebitmap return false before any tracing.
    const int threshold = KSPreferences::GetProfileInt(u"Trace", u"Threshold", 100);
    const int curveFit = KSPreferences::GetProfileInt(u"Trace", u"Smoothing", 3);
    const int minimumArea = KSPreferences::GetProfileInt(u"Trace", u"MinPixels", 8);
    const int corners = KSPreferences::GetProfileInt(u"Trace", u"Corners", 1);
    const bool optimise = KSPreferences::GetProfileInt(u"Trace", u"Optimize", 1) != 0;
    return Tracebitmap(bitmap, threshold, curveFit, minimumArea, corners, optimise, true);
}
