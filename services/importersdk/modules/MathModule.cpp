// The math module: matrices through the player engine's, and 16.16
// conversions that saturate instead of overflowing.
#include <cmath>
#include <cstdint>

#include "services/importersdk/modules/Modules.h"

namespace importersdk {

namespace {

int32_t Signed32(uint32_t bits)
{
    return static_cast<int32_t>(bits);
}

class ZNXMathModuleDefinition final : public ZNXMathModule {
public:
    void SetIdentity(ZNXMatrix& m) override { m = ZNXMatrix{0x10000, 0, 0, 0x10000, 0, 0}; }
    void SetCenterPoint(ZNXMatrix& m, const ZNXPoint& p) override
    {
        m.tx = p.x;
        m.ty = p.y;
    }
    void SetSkewHoriz(ZNXMatrix& m, long angle) override
    {
        const SFIXED s = _FPSin(Low32(angle));
        const SFIXED k = _FPCos(Low32(angle));
        m = ZNXMatrix{0x10000, 0, -static_cast<long>(s), k, 0, 0};
    }
    void SetSkewVert(ZNXMatrix& m, long angle) override
    {
        const SFIXED s = _FPSin(Low32(angle));
        const SFIXED k = _FPCos(Low32(angle));
        m = ZNXMatrix{k, s, 0, 0x10000, 0, 0};
    }
    void Rotate(ZNXMatrix& m, long angle) override
    {
        MATRIX out;
        MatrixIdentity(&out);
        MatrixRotate(&out, Low32(angle));
        CopyMatrix(m, out);
    }
    void Scale(ZNXMatrix& m, long sx, long sy) override
    {
        MATRIX out;
        MatrixIdentity(&out);
        MatrixScale(&out, Low32(sx), Low32(sy));
        CopyMatrix(m, out);
    }
    void Invert(const ZNXMatrix& m, ZNXMatrix& out) override
    {
        MATRIX in, inverse;
        CopyMatrix(in, m);
        MatrixIdentity(&inverse);
        MatrixInvert(&in, &inverse);
        CopyMatrix(out, inverse);
    }
    void Map(ZNXMatrix& out, const ZNXRect& from, const ZNXRect& to) override
    {
        SRECT a, b;
        CopyRect(a, from);
        CopyRect(b, to);
        MATRIX m;
        MatrixIdentity(&m);
        MatrixMap(&a, &b, &m);
        CopyMatrix(out, m);
    }
    void FlipX(ZNXMatrix& m) override { m = ZNXMatrix{-0x10000, 0, 0, 0x10000, 0, 0}; }
    void FlipY(ZNXMatrix& m) override { m = ZNXMatrix{0x10000, 0, 0, -0x10000, 0, 0}; }
    void Concat(const ZNXMatrix& m1, const ZNXMatrix& m2, ZNXMatrix& out) override
    {
        MATRIX a, b, c;
        CopyMatrix(a, m1);
        CopyMatrix(b, m2);
        MatrixConcat(&a, &b, &c);
        CopyMatrix(out, c);
    }
    void TransformRect(const ZNXMatrix& m, const ZNXRect& r, ZNXRect& out) override
    {
        MATRIX a;
        CopyMatrix(a, m);
        SRECT in, result;
        CopyRect(in, r);
        MatrixTransformRect(&a, &in, &result);
        CopyRect(out, result);
    }
    void TransformPt(const ZNXMatrix& m, const ZNXPoint& p, ZNXPoint& out) override
    {
        MATRIX a;
        CopyMatrix(a, m);
        SPOINT in, result;
        CopyPoint(in, p);
        MatrixTransformPoint(&a, &in, &result);
        out = ZNXPoint{result.x, result.y};
    }
    long IntToZNXFixed(unsigned long v) override { return Signed32(static_cast<uint32_t>(v << 16)); }
    long FloatToZNXFixed(float f) override
    {
        const float p = f * 65536.0f;
        const double wide = p;
        if (std::isnan(wide))
            return INT32_MIN;
        if (wide >= 2147483648.0)
            return INT32_MAX;
        if (wide < -2147483648.0)
            return INT32_MIN;
        return static_cast<int32_t>(wide);
    }
    long DoubleToZNXFixed(double v) override
    {
        const double p = std::trunc(v * 65536.0);
        if (!(p >= -2147483648.0 && p <= 2147483647.0))
            return INT32_MIN;
        return static_cast<int32_t>(p);
    }
    long FixedMultiply(const long& a, const long& b) override
    {
        const int64_t product = static_cast<int64_t>(Low32(a)) * static_cast<int64_t>(Low32(b));
        // An arithmetic shift: ties go toward plus infinity.
        return Signed32(static_cast<uint32_t>(static_cast<uint64_t>((product + 0x8000) >> 16)));
    }
    long FixedDivide(const long& a, const long& b) override
    {
        const int32_t x = Low32(a);
        const int32_t y = Low32(b);
        const bool negative = ((static_cast<uint32_t>(x) ^ static_cast<uint32_t>(y)) & 0x80000000u) != 0;
        if (y == 0)
            return negative ? INT32_MIN : INT32_MAX;
        const uint64_t ax = x < 0 ? 0u - static_cast<uint64_t>(static_cast<int64_t>(x)) : static_cast<uint64_t>(x);
        const uint64_t ay = y < 0 ? 0u - static_cast<uint64_t>(static_cast<int64_t>(y)) : static_cast<uint64_t>(y);
        const uint64_t q = (ax * 131072u) / ay + 1;
        if (q >= (uint64_t{1} << 32))
            return negative ? INT32_MIN : INT32_MAX;
        const int64_t r = static_cast<int64_t>(q >> 1);
        if (r > INT32_MAX)
            return negative ? INT32_MIN : INT32_MAX;
        return negative ? -r : r;
    }
};

} // namespace

ZNXMathModule* MathModule()
{
    static ZNXMathModuleDefinition module;
    return &module;
}

} // namespace importersdk
