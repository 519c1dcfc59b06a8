// "ZNXMathModule" 6.0: matrices and 16.16 fixed-point numbers. Angles are
// degrees in 16.16 (90 degrees is 0x5A0000).
#pragma once

#include "ZNXTypes.h"

class ZNXMathModule {
public:
    virtual void SetIdentity(ZNXMatrix& m) = 0;
    // tx and ty only.
    virtual void SetCenterPoint(ZNXMatrix& m, const ZNXPoint& p) = 0;
    virtual void SetSkewHoriz(ZNXMatrix& m, long angle) = 0;
    virtual void SetSkewVert(ZNXMatrix& m, long angle) = 0;
    virtual void Rotate(ZNXMatrix& m, long angle) = 0;
    virtual void Scale(ZNXMatrix& m, long sx, long sy) = 0;
    virtual void Invert(const ZNXMatrix& m, ZNXMatrix& out) = 0;
    // The matrix that maps `from` onto `to`.
    virtual void Map(ZNXMatrix& out, const ZNXRect& from, const ZNXRect& to) = 0;
    virtual void FlipX(ZNXMatrix& m) = 0;
    virtual void FlipY(ZNXMatrix& m) = 0;
    // m1 first, then m2.
    virtual void Concat(const ZNXMatrix& m1, const ZNXMatrix& m2, ZNXMatrix& out) = 0;
    virtual void TransformRect(const ZNXMatrix& m, const ZNXRect& r, ZNXRect& out) = 0;
    virtual void TransformPt(const ZNXMatrix& m, const ZNXPoint& p, ZNXPoint& out) = 0;
    virtual long IntToZNXFixed(unsigned long v) = 0;
    virtual long FloatToZNXFixed(float f) = 0;
    virtual long DoubleToZNXFixed(double v) = 0;
    virtual long FixedMultiply(const long& a, const long& b) = 0;
    virtual long FixedDivide(const long& a, const long& b) = 0;
    virtual ~ZNXMathModule() = default;
};
