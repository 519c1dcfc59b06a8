/*
 * Moves matrices, points and rectangles to and from an archive, passing each field through one
 * shared pair of helpers. Nothing in the stream tells the fields apart, so the writer and reader
 * of a type must visit them in the same order.
 */
#include "ObjectStore/GeometryArchive.h"

#include "mivrel/Archive.h"

namespace {

// The cast keeps the bit pattern, so -1 is written as 0xFFFFFFFF and LoadField's cast turns it
// back into -1.
void StoreField(CArchive& ar, int32_t value)
{
    ar << static_cast<uint32_t>(value);
}

void LoadField(CArchive& ar, int32_t& value)
{
    uint32_t raw = 0;
    ar >> raw;
    value = static_cast<int32_t>(raw);
}

} // namespace

CArchive& operator<<(CArchive& ar, const MATRIX& matrix)
{
    StoreField(ar, matrix.a);
    StoreField(ar, matrix.b);
    StoreField(ar, matrix.c);
    StoreField(ar, matrix.d);
    StoreField(ar, matrix.tx);
    StoreField(ar, matrix.ty);
    return ar;
}

CArchive& operator>>(CArchive& ar, MATRIX& matrix)
{
    LoadField(ar, matrix.a);
    LoadField(ar, matrix.b);
    LoadField(ar, matrix.c);
    LoadField(ar, matrix.d);
    LoadField(ar, matrix.tx);
    LoadField(ar, matrix.ty);
    return ar;
}

CArchive& operator<<(CArchive& ar, const SPOINT& point)
{
    StoreField(ar, point.x);
    StoreField(ar, point.y);
    return ar;
}

CArchive& operator>>(CArchive& ar, SPOINT& point)
{
    LoadField(ar, point.x);
    LoadField(ar, point.y);
    return ar;
}

// Both x bounds go before both y bounds; the reader below relies on this order.
CArchive& operator<<(CArchive& ar, const SRECT& rect)
{
    StoreField(ar, rect.xmin);
    StoreField(ar, rect.xmax);
    StoreField(ar, rect.ymin);
    StoreField(ar, rect.ymax);
    return ar;
}

CArchive& operator>>(CArchive& ar, SRECT& rect)
{
    LoadField(ar, rect.xmin);
    LoadField(ar, rect.xmax);
    LoadField(ar, rect.ymin);
    LoadField(ar, rect.ymax);
    return ar;
}
