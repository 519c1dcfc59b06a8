// The shape tween's data: segments and curves, style tables and their
// interpolation, and the stored forms.
#include "ObjectStore/MorphShape.h"

#include <algorithm>
#include <unordered_set>

#include "ObjectStore/DocumentModel.h"
#include "Geometry/Curve.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeRecords.h"
#include "ObjectStore/GeometryArchive.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/MorphHint.h"
#include "XKS/XKSConversions.h"
#include "XKS/XKSHandler.h"
#include "ksadocmodel/src/Visitor.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "wadrel/QELTError.h"

// Stores a shape tween as segments of paired curves plus two style tables, blends styles and
// matrices at a 16.16 ratio, and moves the tween to and from its stored forms. Segments name their
// fills and lines by index; AddFillStyle and AddLineStyle hand those indexes out and hold a
// reference on a new style's media until ClearStyles releases it. An archive read runs from
// CPicMorphShape through CMorphSegment to CMorphCurve, with one per-thread TweenRead tracking
// which objects were made and which list owns them. The record order is fixed: matrices, reserved
// values, segments, hints, then fills and lines, so indexes are read before the tables they point
// into. WriteXKS walks the same data through a handler and writes no style tables.
IMPLEMENT_SERIAL(CMorphCurve, CObject, 1)
IMPLEMENT_SERIAL(CMorphSegment, CObject, 1)
IMPLEMENT_SERIAL(CPicMorphShape, CKestoObject, 1)

namespace {

// Property numbers of the morph shape element.
constexpr int kPropertyStartMatrix = 30;
constexpr int kPropertyEndMatrix = 11;
constexpr int kPropertySegments = 25;
constexpr int kPropertyHints = 24;

// While a tween is read: the objects the archive makes. An object list may
// only take objects made for it, each once (a reference back to another
// object would give one object two owners).
struct TweenRead
{
    // Objects the archive reported through NoteCreated during this read.
    std::unordered_set<const CObject*> created;
    // Objects a list already took; a second claim on the same object is refused.
    std::unordered_set<const CObject*> claimed;
    // The hook that was installed before this read, put back when it ends; null when no other read
    // is listening.
    CArchive::CreatedObjectHook previous = nullptr;
    void* previousContext = nullptr;
};
// Reached through a thread variable because segments are read by the archive, which calls their
// Serialize with no way to pass the record along. Null outside a tween read, and ReadList then
// skips its ownership checks.
thread_local TweenRead* t_read = nullptr;

// Passes each object on to the earlier hook as well, so an enclosing read still learns of objects
// made while this one has replaced its hook.
void NoteCreated(CObject* object, void* context)
{
    auto* read = static_cast<TweenRead*>(context);
    read->created.insert(object);
    if (read->previous)
        read->previous(object, read->previousContext);
}

// Reads an object list of `cls` into `list` (null entries dropped). Every
// object must be new to this read; shared hints are copied instead.
void ReadList(CArchive& ar, CObList& list, const CRuntimeClass* cls, bool copyShared)
{
    const size_t count = ar.ReadCount();
    for (size_t i = 0; i < count; ++i) {
        CObject* object = ar.ReadObject(cls);
        if (!object)
            continue;
        TweenRead* read = t_read;
        // insert answers false in second for an object already claimed, so the test fails both for
        // objects from before this read and for one listed twice. For example, if two segments
        // refer to the same curve, the second reference throws; otherwise both destructors would
        // delete it.
        if (read && (!read->created.count(object) || !read->claimed.insert(object).second)) {
            if (!copyShared)
                AfxThrowArchiveException(CArchiveException::badClass, nullptr);
            // The reference stays with its first owner and this list gets its own hint, which it
            // can delete. The copy takes points and selection, while its tag starts at 0.
            object = new CMorphHintItem(static_cast<CMorphHintItem*>(object));
        }
        list.AddTail(object);
    }
}

// Writes the count first, since ReadList reads exactly that many objects.
void WriteList(CArchive& ar, const CObList& list)
{
    ar.WriteCount(static_cast<size_t>(list.GetCount()));
    for (POSITION pos = list.GetHeadPosition(); pos;)
        ar.WriteObject(list.GetNext(pos));
}

void ArchivePoint(CArchive& ar, SPOINT& p)
{
    if (ar.IsStoring())
        ar << p.x << p.y;
    else
        ar >> p.x >> p.y;
}

void ArchiveMatrix(CArchive& ar, MATRIX& m)
{
    if (ar.IsStoring())
        ar << m.a << m.b << m.c << m.d << m.tx << m.ty;
    else
        ar >> m.a >> m.b >> m.c >> m.d >> m.tx >> m.ty;
}

// Rounds to nearest: from 0 to 255 at 0x8000 the product is 8355840, and adding 0x8000 before the
// shift gives 128. For ratios from 0 to 0x10000 the product stays well inside 32 bits.
uint8_t Lerp8(uint8_t a, uint8_t b, int ratio)
{
    const int32_t d = static_cast<int32_t>(b) - a;
    return static_cast<uint8_t>(a + ((d * ratio + 0x8000) >> 16));
}

// Two 16-bit values can differ by 65535, and that times 0x10000 no longer fits 32 bits, hence the
// 64-bit product.
int16_t Lerp16(int16_t a, int16_t b, int ratio)
{
    const int32_t d = static_cast<int32_t>(b) - a;
    return static_cast<int16_t>(a + ((static_cast<int64_t>(d) * ratio + 0x8000) >> 16));
}

bool IsGradient(uint8_t kind)
{
    return kind == SHAPE_FILL::fillLinearGradient || kind == SHAPE_FILL::fillRadialGradient;
}

bool IsBitmap(uint8_t kind)
{
    return (kind & SHAPE_FILL::fillBitmapBit) != 0;
}

SRGB LerpColour(SRGB a, SRGB b, int ratio)
{
    SRGB out;
    Interpolate(&a, &b, ratio, &out);
    return out;
}

// Copying a fill record copies the media pointer without counting it. Each record kept in a table
// therefore needs one HoldFill, matched by one ReleaseFill.
void HoldFill(const SHAPE_FILL& fill)
{
    if (fill.media)
        ShapeMediaAddRef(fill.media);
}

void ReleaseFill(const SHAPE_FILL& fill)
{
    if (fill.media)
        ShapeMediaRelease(fill.media);
}

// The flag latches: once a call has failed, later calls sharing the flag also answer 1. Callers
// chain these with ||, so the handler calls after a failure are not made.
int PrintAndCheck(xqelt::QELTError* result, bool& failed)
{
    if (xqelt::PrintWriterResult(result))
        failed = true;
    return failed ? 1 : 0;
}

} // namespace

int32_t MorphLerp(int32_t a, int32_t b, int32_t ratio)
{
    // Subtracting as unsigned lets far-apart coordinates wrap instead of overflowing a signed int,
    // which would be undefined. With a = 100, b = 201 and ratio 0x4000 the step is 25, giving 125.
    const int32_t d = static_cast<int32_t>(static_cast<uint32_t>(b) - static_cast<uint32_t>(a));
    return static_cast<int32_t>(static_cast<uint32_t>(a) +
                                static_cast<uint32_t>((static_cast<int64_t>(d) * ratio + 0x8000) >> 16));
}

SPOINT MorphLerp(const SPOINT& a, const SPOINT& b, int32_t ratio)
{
    return SPOINT{MorphLerp(a.x, b.x, ratio), MorphLerp(a.y, b.y, ratio)};
}

// The pair of fill kinds picks the rule; a pair without a rule holds the start fill for the whole
// tween. The output must be a separate record from both inputs, because it is overwritten before
// they are read. It takes no media reference, so it is good only while the source fills keep
// theirs.
void Interpolate(const SHAPE_FILL* a, const SHAPE_FILL* b, int ratio, SHAPE_FILL* out)
{
    *out = *a;
    const uint8_t ka = a->style, kb = b->style;
    if (ka == SHAPE_FILL::fillSolid && kb == SHAPE_FILL::fillSolid) {
        out->color = LerpColour(a->color, b->color, ratio);
    } else if (ka == SHAPE_FILL::fillSolid && IsGradient(kb)) {
        // The solid colour grows into the gradient.
        *out = *b;
        // The count comes from the record and may exceed the arrays, so it is capped at
        // maxGradient here and in the branches below.
        const int n = std::min<int>(b->gradCount, SHAPE_FILL::maxGradient);
        for (int i = 0; i < n; ++i)
            out->colorArray[i] = LerpColour(a->color, b->colorArray[i], ratio);
    } else if (IsBitmap(ka) && IsBitmap(kb) && a->bits == b->bits && a->media == b->media) {
        // Bitmap fills blend only when both show the same picture; then just the placement moves.
        // Different pictures fall through and keep the start fill.
        Interpolate(&a->matrix, &b->matrix, ratio, &out->matrix);
    } else if (IsGradient(ka) && IsGradient(kb)) {
        // The kind stays that of the start fill, so a linear gradient paired with a radial one
        // stays linear throughout.
        out->color = LerpColour(a->color, b->color, ratio);
        Interpolate(&a->matrix, &b->matrix, ratio, &out->matrix);
        out->focalPoint = Lerp16(a->focalPoint, b->focalPoint, ratio);
        const int na = std::min<int>(a->gradCount, SHAPE_FILL::maxGradient);
        const int nb = std::min<int>(b->gradCount, SHAPE_FILL::maxGradient);
        // The shorter gradient repeats its last stop. With 2 stops against 4, stop 3 of the result
        // blends stop 1 of the first with stop 3 of the second.
        const int n = std::max(na, nb);
        out->gradCount = static_cast<uint8_t>(n);
        for (int i = 0; i < n; ++i) {
            // The inner max keeps the index at 0 for a gradient with no stops, where count - 1
            // would be -1.
            const int ia = std::min(i, std::max(na - 1, 0)), ib = std::min(i, std::max(nb - 1, 0));
            out->colorArray[i] = LerpColour(a->colorArray[ia], b->colorArray[ib], ratio);
            out->posArray[i] = Lerp8(a->posArray[ia], b->posArray[ib], ratio);
        }
    } else if (IsGradient(ka) && kb == SHAPE_FILL::fillSolid) {
        // Each stop fades towards the solid colour while positions and matrix stay those of the
        // start gradient.
        const int n = std::min<int>(a->gradCount, SHAPE_FILL::maxGradient);
        for (int i = 0; i < n; ++i)
            out->colorArray[i] = LerpColour(a->colorArray[i], b->color, ratio);
    }
    // Anything else keeps the start fill.
}

void Interpolate(const SHAPE_LINE* a, const SHAPE_LINE* b, int ratio, SHAPE_LINE* out)
{
    *out = *a;
    // Starts from a copy of the first line, so caps, joins and other fields do not blend; only the
    // fill and thickness do.
    Interpolate(&a->fill, &b->fill, ratio, &out->fill);
    out->thickness = Lerp16(a->thickness, b->thickness, ratio);
}

int32_t MorphRatio(int acceleration, int duration, int offset)
{
    // Mixes a quadratic and a linear course, d * f * f + (1 - d) * f, in 16.16 with 64-bit
    // products. For acceleration 50 at frame 5 of 10, d and f are both 0x8000; the terms are
    // 0x2000 and 0x4000, so the ratio is 0x6000, or 0.375 instead of 0.5.
    const int64_t d = FixedDiv(acceleration, 100);
    const int64_t f = FixedDiv(offset, duration);
    auto mul = [](int64_t x, int64_t y) { return (x * y + 0x8000) >> 16; };
    const int64_t ratio = mul(d, mul(f, f)) + mul(0x10000 - d, f);
    // The offset is not limited to the span, so the result can leave 0 to 0x10000; the clamp only
    // keeps the narrowing to 32 bits from wrapping.
    return static_cast<int32_t>(std::clamp<int64_t>(ratio, INT32_MIN, INT32_MAX));
}

// Looks at the frame's own edges and its direct children. Children that are neither symbols nor
// shapes neither help nor prevent the tween.
bool CanShapeTween(CPicFrame* frame)
{
    if (!frame || frame->IsFrameEmpty())
        return false;
    bool shapes = frame->HasShapeEdges();
    int symbols = 0;
    CPicObj* lastSymbol = nullptr;
    for (CPicObj* child = frame->GetLastChild(); child; child = child->GetPrev()) {
        if (child->IsPicSymbol()) {
            ++symbols;
            lastSymbol = child;
            continue;
        }
        if (!child->IsPicShape())
            continue;
        // A child shape counts only when it holds edges, and then only as a floater or when it has
        // object bits or a multi-object.
        const bool edges = static_cast<CPicShape*>(child)->HasShapeEdges();
        if (!shapes && child->IsFloater() && edges)
            shapes = true;
        else if ((child->GetObjectBits() != 0 || child->GetMultiPicObj()) && edges)
            shapes = true;
    }
    if (!shapes)
        return false;
    // With exactly one symbol found, lastSymbol is that symbol, so the floater test is made on the
    // right child and never on null. Shapes plus one floating symbol pass; shapes plus two
    // floating symbols do not.
    return symbols == 0 || (symbols == 1 && lastSymbol->IsFloater());
}

// ---------------------------------------------------------------------------
// Curves and segments

bool CMorphCurve::ReadXKS(const SPOINT& cs, const SPOINT& as, const SPOINT& ce, const SPOINT& ae, bool line)
{
    controlStart = cs;
    anchorStart = as;
    controlEnd = ce;
    anchorEnd = ae;
    isLine = line ? 1 : 0;
    return true;
}

void CMorphCurve::Serialize(CArchive& ar)
{
    ArchivePoint(ar, controlStart);
    ArchivePoint(ar, anchorStart);
    ArchivePoint(ar, controlEnd);
    ArchivePoint(ar, anchorEnd);
    if (ar.IsStoring()) {
        ar << isLine;
    } else {
        // Read into a local so that any nonzero stored value becomes 1.
        int32_t line = 0;
        ar >> line;
        isLine = line != 0 ? 1 : 0;
    }
}

CMorphSegment::CMorphSegment() = default;

CMorphSegment::~CMorphSegment()
{
    for (POSITION pos = curves.GetHeadPosition(); pos;)
        delete static_cast<CMorphCurve*>(curves.GetNext(pos));
    curves.RemoveAll();
}

// A curve keeps only its control point and far anchor; its near anchor is the previous curve's far
// anchor, or the segment origin for the first. Pairs must therefore be added in chain order, each
// starting where the last one ended. The segment owns the new curve.
void CMorphSegment::AddCurve(const CURVE* start, const CURVE* end)
{
    auto* curve = new CMorphCurve;
    curve->controlStart = start->control;
    curve->anchorStart = start->anchor2;
    curve->controlEnd = end->control;
    curve->anchorEnd = end->anchor2;
    // A straight edge paired with a curved one has to bend on the way, so the pair counts as a
    // line only if both sides are straight.
    curve->isLine = start->isLine && end->isLine ? 1 : 0;
    if (curves.IsEmpty()) {
        originStart = start->anchor1;
        originEnd = end->anchor1;
    }
    curves.AddTail(curve);
}

bool CMorphSegment::ReadXKS(const SPOINT& os, const SPOINT& oe, int ls, int le, int fs, int fe)
{
    originStart = os;
    originEnd = oe;
    lineIndexStart = ls;
    lineIndexEnd = le;
    fillIndexStart = fs;
    fillIndexEnd = fe;
    return true;
}

void CMorphSegment::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << lineIndexStart << lineIndexEnd << fillIndexStart << fillIndexEnd;
        ArchivePoint(ar, originStart);
        ArchivePoint(ar, originEnd);
        WriteList(ar, curves);
    } else {
        // The indexes are taken as stored, because the style tables come later in the tween's
        // record. The range tests in GetFillStyle, GetLineStyle and GetNextFill deal with values
        // that fit no table entry.
        ar >> lineIndexStart >> lineIndexEnd >> fillIndexStart >> fillIndexEnd;
        ArchivePoint(ar, originStart);
        ArchivePoint(ar, originEnd);
        // The enabled flag is not part of the record, so it is set again here.
        fillEnabled = true;
        ReadList(ar, curves, RUNTIME_CLASS(CMorphCurve), false);
    }
}

// ---------------------------------------------------------------------------
// The tween

CPicMorphShape::CPicMorphShape() = default;

CPicMorphShape::~CPicMorphShape()
{
    for (POSITION pos = segments.GetHeadPosition(); pos;)
        delete static_cast<CMorphSegment*>(segments.GetNext(pos));
    segments.RemoveAll();
    for (POSITION pos = hints.GetHeadPosition(); pos;)
        delete static_cast<CMorphHintItem*>(hints.GetNext(pos));
    hints.RemoveAll();
    ClearStyles();
}

void CPicMorphShape::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCPicMorphShape(this);
}

void CPicMorphShape::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCPicMorphShape(this);
}

// Releases the media before emptying the tables, since the vectors would drop the records without
// giving back their references.
void CPicMorphShape::ClearStyles()
{
    for (const SHAPE_FILL& fill : m_fillStyles)
        ReleaseFill(fill);
    for (const SHAPE_LINE& line : m_lineStyles)
        ReleaseFill(line.fill);
    m_fillStyles.clear();
    m_lineStyles.clear();
}

MATRIX CPicMorphShape::MatrixAt(int ratio) const
{
    MATRIX m;
    Interpolate(&startMatrix, &endMatrix, ratio, &m);
    return m;
}

// Answers the index of an equal fill if there is one, else appends a copy. Entries are never moved
// or removed singly, so an index handed out stays valid until ClearStyles. The caller keeps its
// own media reference; a new entry adds another, a match adds none.
int CPicMorphShape::AddFillStyle(const SHAPE_FILL* fill)
{
    if (!fill)
        return -1;
    for (size_t i = 0; i < m_fillStyles.size(); ++i)
        if (ShapeFillEqual(&m_fillStyles[i], fill))
            return static_cast<int>(i);
    m_fillStyles.push_back(*fill);
    HoldFill(*fill);
    return static_cast<int>(m_fillStyles.size() - 1);
}

int CPicMorphShape::AddLineStyle(const SHAPE_LINE* line)
{
    if (!line)
        return -1;
    for (size_t i = 0; i < m_lineStyles.size(); ++i)
        if (ShapeLineEqual(&m_lineStyles[i], line))
            return static_cast<int>(i);
    m_lineStyles.push_back(*line);
    HoldFill(line->fill);
    return static_cast<int>(m_lineStyles.size() - 1);
}

// Hands out a plain copy without a media reference, so a caller that outlives the tween's table
// must take its own.
void CPicMorphShape::GetFillStyle(int index, SHAPE_FILL* out) const
{
    if (index >= 0 && index < FillStyleCount())
        *out = m_fillStyles[static_cast<size_t>(index)];
    else
        *out = SHAPE_FILL{};
}

void CPicMorphShape::GetLineStyle(int index, SHAPE_LINE* out) const
{
    if (index >= 0 && index < LineStyleCount()) {
        *out = m_lineStyles[static_cast<size_t>(index)];
        return;
    }
    *out = SHAPE_LINE{};
    // An all-zero record is not the default line, so the cap, join and miter limit are filled in.
    out->capType = 1;
    out->joinType = 1;
    out->miterLimit = 0x300;
}

// Works only while startShape and endShape are set, that is during creation; a side without its
// shape gets -1. Equal lines on both sides share one table entry and so give the same index.
void CPicMorphShape::SetLineIndexes(CMorphSegment* segment, int a, int b)
{
    if (!segment)
        return;
    auto index = [&](SHAPE* shape, int style) {
        if (!shape)
            return -1;
        SHAPE_LINE line{};
        ShapeGetLine(shape, static_cast<uint16_t>(style), &line);
        return AddLineStyle(&line);
    };
    segment->lineIndexStart = index(startShape, a);
    segment->lineIndexEnd = index(endShape, b);
}

// Moves pos on even when it answers null, so null can mean a segment without a usable start fill
// as well as the end of the list. Loop on pos, not on the result. The pointer leads into the fill
// table and is no longer valid once AddFillStyle has grown it.
const SHAPE_FILL* CPicMorphShape::GetNextFill(POSITION& pos) const
{
    if (!pos)
        return nullptr;
    const auto* segment = static_cast<const CMorphSegment*>(segments.GetNext(pos));
    if (!segment || segment->fillIndexStart < 0 || segment->fillIndexStart >= FillStyleCount())
        return nullptr;
    return &m_fillStyles[static_cast<size_t>(segment->fillIndexStart)];
}

// ---------------------------------------------------------------------------
// Stored forms

void CPicMorphShape::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kSchema;
        ArchiveMatrix(ar, startMatrix);
        ArchiveMatrix(ar, endMatrix);
        ar << reservedA << reservedB;
        WriteList(ar, segments);
        WriteList(ar, hints);
        // A count is 16 bits: a table beyond it keeps its first 65535
        // records, so that the count always matches what follows (indexes
        // past them read as the default styles; the frame builds its tween
        // again anyway).
        const uint16_t fills = static_cast<uint16_t>(std::min<size_t>(m_fillStyles.size(), 0xFFFF));
        ar << fills;
        // The cap at 65535 also ends this loop: a 16-bit counter could never reach a larger count.
        for (uint16_t i = 0; i < fills; ++i)
            ShapeSaveFillStyle(&m_fillStyles[i], ar, 0);
        const uint16_t lines = static_cast<uint16_t>(std::min<size_t>(m_lineStyles.size(), 0xFFFF));
        ar << lines;
        for (uint16_t i = 0; i < lines; ++i) {
            SHAPE_LINE& line = m_lineStyles[i];
            // Colour and width go ahead of the compressed record and must be read back in this
            // order. The width is stored as its bit pattern, so a thickness of -1 is written as
            // 65535 and the cast on reading restores -1.
            ar << line.fill.color.all << static_cast<uint16_t>(line.thickness);
            ShapeSaveCompressedLineStyle(&line, ar);
        }
        return;
    }

    uint8_t schema = 0;
    ar >> schema;
    if (schema > kSchema)
        return;
    TweenRead read;
    read.previous = ar.GetCreatedObjectHook(&read.previousContext);
    TweenRead* const outer = t_read;
    ar.SetCreatedObjectHook(NoteCreated, &read);
    t_read = &read;
    // Restores the hook and the thread's record on return and on an exception alike. Without it
    // the archive would go on calling NoteCreated with a pointer to a local that no longer exists.
    struct Restore
    {
        CArchive& ar;
        TweenRead& read;
        TweenRead* outer;
        ~Restore()
        {
            ar.SetCreatedObjectHook(read.previous, read.previousContext);
            t_read = outer;
        }
    } restore{ar, read, outer};

    try {
        ArchiveMatrix(ar, startMatrix);
        ArchiveMatrix(ar, endMatrix);
        // Records below schema 2 do not hold these two values; reading them anyway would shift
        // everything after them.
        if (schema >= 2)
            ar >> reservedA >> reservedB;
        ReadList(ar, segments, RUNTIME_CLASS(CMorphSegment), false);
        ReadList(ar, hints, RUNTIME_CLASS(CMorphHintItem), true);
    } catch (...) {
        // The archive leaves what it made to the hook: what no list took
        // goes here (a segment takes its curves with it).
        if (!read.previous)
            for (const CObject* object : read.created)
                if (!read.claimed.count(object))
                    delete object;
        // Objects the lists took still belong to this tween and go with its destructor. When an
        // earlier hook exists nothing is deleted above, because that read was told of the same
        // objects and may free them itself.
        throw;
    }
    uint16_t fills = 0;
    ar >> fills;
    for (uint16_t i = 0; i < fills; ++i) {
        SHAPE_FILL fill{};
        ShapeRestoreFillStyle(&fill, ar, 0);
        AddFillStyle(&fill);
        // Drops the reference held by the local record; the table took its own in AddFillStyle if
        // the fill was new.
        ReleaseFill(fill);
    }
    uint16_t lines = 0;
    ar >> lines;
    for (uint16_t i = 0; i < lines; ++i) {
        SHAPE_LINE line{};
        uint16_t width = 0;
        ar >> line.fill.color.all >> width;
        line.thickness = static_cast<int16_t>(width);
        ShapeRestoreCompressedLineStyle(&line, ar);
        AddLineStyle(&line);
        ReleaseFill(line.fill);
    }
}

// Failures outside the segments and hints end the element at once with false. Failures inside a
// segment or a hint do not change the result.
bool CPicMorphShape::WriteXKS(wadr::IXKSHandler* handler, int blend, CDocumentModel* doc) const
{
    if (!handler)
        return false;
    bool failed = false;
    auto point = [](const SPOINT& p) {
        wadr::CXKFixedPointPoint out;
        out.m_x = p.x;
        out.m_y = p.y;
        return out;
    };
    // Blend values 0 to 2 pass through; anything else, negative values included, is written as 3.
    const int mapping = blend >= 0 && blend <= 2 ? blend : 3;
    if (PrintAndCheck(handler->startMorphShape(reservedB, static_cast<wadr::CXKMorphShapeMappingType>(mapping)), failed))
        return false;
    // Matrices are left out only when both are identity; if one differs, both are written.
    if (!MatrixIsIdentity(&startMatrix) || !MatrixIsIdentity(&endMatrix)) {
        const std::pair<int, const MATRIX*> matrices[2] = {{kPropertyStartMatrix, &startMatrix},
                                                           {kPropertyEndMatrix, &endMatrix}};
        for (const auto& [property, matrix] : matrices) {
            wadr::CKSMatrix out;
            ConvertMATRIXtoXKSMatrix(*matrix, out, doc ? doc->GetXKSFixedDoubleCache() : nullptr);
            if (PrintAndCheck(handler->startProperty(static_cast<wadr::CXKSPropertyType>(property)), failed) ||
                PrintAndCheck(handler->addMatrix(out), failed) ||
                PrintAndCheck(handler->endProperty(static_cast<wadr::CXKSPropertyType>(property)), failed))
                return false;
        }
    }
    if (PrintAndCheck(handler->startProperty(static_cast<wadr::CXKSPropertyType>(kPropertySegments)), failed))
        return false;
    for (POSITION pos = segments.GetHeadPosition(); pos;) {
        const auto* segment = static_cast<const CMorphSegment*>(segments.GetNext(pos));
        if (!segment)
            continue;
        // A segment or curve that fails is reported; the element goes on.
        bool segmentFailed = false;
        PrintAndCheck(handler->startMorphSegment(point(segment->originStart), point(segment->originEnd),
                                                 segment->lineIndexStart, segment->lineIndexEnd,
                                                 segment->fillIndexStart, segment->fillIndexEnd),
                      segmentFailed);
        for (POSITION c = segment->curves.GetHeadPosition(); c && !segmentFailed;) {
            const auto* curve = static_cast<const CMorphCurve*>(segment->curves.GetNext(c));
            if (curve)
                PrintAndCheck(handler->addMorphCurves(point(curve->controlStart), point(curve->anchorStart),
                                                      point(curve->controlEnd), point(curve->anchorEnd),
                                                      curve->isLine != 0),
                              segmentFailed);
        }
        // The segment is closed even after a failed start or curve, and the separate flag keeps
        // the outcome away from later steps.
        bool endFailed = false;
        PrintAndCheck(handler->endMorphSegment(), endFailed);
    }
    if (PrintAndCheck(handler->endProperty(static_cast<wadr::CXKSPropertyType>(kPropertySegments)), failed) ||
        PrintAndCheck(handler->startProperty(static_cast<wadr::CXKSPropertyType>(kPropertyHints)), failed))
        return false;
    for (POSITION pos = hints.GetHeadPosition(); pos;)
        if (auto* hint = static_cast<CMorphHintItem*>(hints.GetNext(pos)))
            hint->WriteXKS(handler);
    if (PrintAndCheck(handler->endProperty(static_cast<wadr::CXKSPropertyType>(kPropertyHints)), failed) ||
        PrintAndCheck(handler->endMorphShape(), failed))
        return false;
    return true;
}
