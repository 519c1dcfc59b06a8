// The archive form of the player engine's geometry in binary records: every
// field a 32-bit integer, little-endian, in the order of the type's fields,
// with no length or tag. Values are stored as held (two's complement; the
// 0x80000000 markers of unset points and empty rectangles kept).
//   MATRIX  24 bytes  a, b, c, d (16.16), tx, ty (twips)
//   SPOINT   8 bytes  x, y
//   SRECT   16 bytes  xmin, xmax, ymin, ymax
#pragma once

#include "playerengine/Geometry.h"

class CArchive;

CArchive& operator<<(CArchive& ar, const MATRIX& matrix);
CArchive& operator>>(CArchive& ar, MATRIX& matrix);
CArchive& operator<<(CArchive& ar, const SPOINT& point);
CArchive& operator>>(CArchive& ar, SPOINT& point);
CArchive& operator<<(CArchive& ar, const SRECT& rect);
CArchive& operator>>(CArchive& ar, SRECT& rect);
