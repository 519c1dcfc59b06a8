/*
 * Creates, copies and frees envelope records, each owning a shape that is initialised on
 * construction and freed on destruction.
 */
#include "ObjectStore/PicEnvelope.h"

#include <algorithm>

#include "Geometry/ShapeMerge.h"

PicEnvelope::PicEnvelope(bool twentyFive) : mode(twentyFive ? kTwentyFivePoints : 0)
{
    ShapeInit(&shape, nullptr);
}

PicEnvelope::~PicEnvelope()
{
    ShapeFree(&shape);
}

PicEnvelope* PicEnvelope::Copy() const
{
    auto* copy = new PicEnvelope(HasTwentyFivePoints());
    // The constructor sets only bit 0, so the whole mode byte is copied to keep the other bits.
    copy->mode = mode;
    std::copy_n(proxyPoints, ProxyPointCount(), copy->proxyPoints);
    // Merging reads the source's edges without changing them.
    ShapeMerge(const_cast<SHAPE*>(&shape), &copy->shape, 3);
    return copy;
}
