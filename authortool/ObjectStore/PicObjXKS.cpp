// The parts every stage element writes into the document folder: its matrix
// and its transformation point, and the check of the writer's answers.
#include "ObjectStore/PicObj.h"

#include <cmath>

#include "XKS/XKSHandler.h"
#include "wadrel/QELTError.h"

namespace {

constexpr int kXKSPropertyMatrix = 21;
constexpr int kXKSPropertyTransformationPoint = 43;

wadr::CXKSPropertyType PicObjXKSProperty(int kind)
{
    return static_cast<wadr::CXKSPropertyType>(kind);
}

// Checks one writer call and keeps its record as the answer.
struct PicObjXKSCalls
{
    xqelt::QELTError* last = nullptr;

    void operator()(xqelt::QELTError* result)
    {
        if (result == nullptr)
            return;
        last = result;
        CPicObj::CheckXKSResult(result);
    }
};

} // namespace

void CPicObj::CheckXKSResult(xqelt::QELTError* result)
{
    if (xqelt::PrintWriterResult(result))
        throw result;
}

xqelt::QELTError* CPicObj::WriteXKSMatrix(wadr::IXKSHandler* handler)
{
    MATRIX m;
    GetMatrix(&m);
    if (MatrixIsIdentity(&m))
        return nullptr;
    // The scale and skew are 16.16 numbers, the offsets twips; the folder
    // keeps pixels.
    wadr::CKSMatrix out;
    out.m_a = wadr::CKSReal(m.a / 65536.0);
    out.m_b = wadr::CKSReal(m.b / 65536.0);
    out.m_c = wadr::CKSReal(m.c / 65536.0);
    out.m_d = wadr::CKSReal(m.d / 65536.0);
    out.m_tx = wadr::CKSReal(m.tx / 20.0);
    out.m_ty = wadr::CKSReal(m.ty / 20.0);
    PicObjXKSCalls call;
    call(handler->startProperty(PicObjXKSProperty(kXKSPropertyMatrix)));
    call(handler->addMatrix(out));
    call(handler->endProperty(PicObjXKSProperty(kXKSPropertyMatrix)));
    return call.last;
}

xqelt::QELTError* CPicObj::WriteXKSTransformationPoint(wadr::IXKSHandler* handler)
{
    if (!HasCenter())
        return nullptr;
    SPOINT center;
    GetCenter(&center);
    MATRIX m;
    GetMatrix(&m);
    // The point is kept in the parent's space; the element holds it in its
    // own, so it goes back through the matrix unless that is singular.
    double x = center.x;
    double y = center.y;
    const __int128 det = static_cast<__int128>(m.a) * m.d - static_cast<__int128>(m.b) * m.c;
    if (det != 0) {
        const double a = m.a / 65536.0;
        const double b = m.b / 65536.0;
        const double c = m.c / 65536.0;
        const double d = m.d / 65536.0;
        const double dx = x - m.tx;
        const double dy = y - m.ty;
        const double div = a * d - b * c;
        x = (d * dx - c * dy) / div;
        y = (a * dy - b * dx) / div;
    }
    PicObjXKSCalls call;
    call(handler->startProperty(PicObjXKSProperty(kXKSPropertyTransformationPoint)));
    call(handler->addPoint(wadr::CKSReal(std::round(x) / 20.0), wadr::CKSReal(std::round(y) / 20.0)));
    call(handler->endProperty(PicObjXKSProperty(kXKSPropertyTransformationPoint)));
    return call.last;
}
