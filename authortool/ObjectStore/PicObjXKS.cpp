// The parts every stage element writes into the document folder: its matrix
// and its transformation point, and the check of the writer's answers.
#include "ObjectStore/PicObj.h"

#include <algorithm>
#include <cmath>

#include "ObjectStore/DocumentModel.h"
#include "XKS/XKSConversions.h"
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

bool CPicObj::GetXKSMatrix(wadr::CKSMatrix& out)
{
    MATRIX m;
    GetMatrix(&m);
    // The scale and skew are 16.16 numbers, the offsets twips; the folder
    // keeps pixels. The owner document gives back the decimals it read.
    CDocumentModel* doc = OwnerModel();
    if (!doc)
        doc = CDocumentModel::GetActiveModelForXKS();
    ConvertMATRIXtoXKSMatrix(m, out, doc ? doc->GetXKSFixedDoubleCache() : nullptr);
    return !MatrixIsIdentity(&m);
}

xqelt::QELTError* CPicObj::WriteXKSMatrix(wadr::IXKSHandler* handler)
{
    wadr::CKSMatrix out;
    if (!GetXKSMatrix(out))
        return nullptr;
    PicObjXKSCalls call;
    call(handler->startProperty(PicObjXKSProperty(kXKSPropertyMatrix)));
    call(handler->addMatrix(out));
    call(handler->endProperty(PicObjXKSProperty(kXKSPropertyMatrix)));
    return call.last;
}

namespace {

int32_t RoundedFixed(double value, double scale)
{
    const double v = value * scale;
    if (!std::isfinite(v))
        return 0;
    const double r = v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5);
    return static_cast<int32_t>(std::clamp(r, -2147483648.0, 2147483647.0));
}

bool SameMatrix(const MATRIX& a, const MATRIX& b)
{
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

} // namespace

bool CPicObj::ReadXKSMatrix(const wadr::CKSMatrix& in)
{
    // The document being read remembers the decimal of each 16.16 number,
    // so that a save writes it back unchanged.
    CDocumentModel* doc = CDocumentModel::GetActiveModelForXKS();
    if (!doc)
        doc = OwnerModel();
    MATRIX m;
    ConvertXKSMatrixtoMATRIX(in, m, doc ? doc->GetXKSFixedDoubleCache() : nullptr);
    return SetMatrix(&m) != 0;
}

bool CPicObj::ReadXKSTransformationPoint(const wadr::CKSReal& xIn, const wadr::CKSReal& yIn)
{
    if (!m_xksTransformPoint)
        m_xksTransformPoint = std::make_unique<XKSTransformPoint>();
    XKSTransformPoint& cache = *m_xksTransformPoint;
    cache.x = xIn.toDouble();
    cache.y = yIn.toDouble();
    MATRIX m;
    GetMatrix(&m);
    cache.matrix = m;
    const float a = static_cast<float>(m.a / 65536.0);
    const float b = static_cast<float>(m.b / 65536.0);
    const float c = static_cast<float>(m.c / 65536.0);
    const float d = static_cast<float>(m.d / 65536.0);
    const double px = a * cache.x + c * cache.y + m.tx / 20.0;
    const double py = d * cache.y + b * cache.x + m.ty / 20.0;
    const SPOINT point{RoundedFixed(px, 20.0), RoundedFixed(py, 20.0)};
    if (point.x != m_center.x || point.y != m_center.y) {
        SaveUndo(0);
        Invalidate(kInvalidateSelf);
        m_center = point;
    }
    cache.point = point;
    return true;
}

void CPicObj::WriteXKSFlags(wadr::CXKElementAttrs& attrs) const
{
    attrs.m_locked = (m_stateBits & kLocked) != 0;
    attrs.m_selected = (m_stateBits & kSelected) != 0;
    attrs.m_secondLock = (m_stateBits & kSecondaryLock) != 0;
}

void CPicObj::ReadXKSFlags(const wadr::CXKElementAttrs& attrs)
{
    m_stateBits = static_cast<uint8_t>(m_stateBits & ~(kLocked | kSelected | kSecondaryLock));
    if (attrs.m_locked)
        m_stateBits |= kLocked;
    if (attrs.m_selected)
        m_stateBits |= kSelected;
    if (attrs.m_secondLock)
        m_stateBits |= kSecondaryLock;
}

xqelt::QELTError* CPicObj::WriteXKSTransformationPoint(wadr::IXKSHandler* handler)
{
    if (!HasCenter())
        return nullptr;
    SPOINT center;
    GetCenter(&center);
    MATRIX m;
    GetMatrix(&m);
    double x = center.x;
    double y = center.y;
    if (m_xksTransformPoint && m_xksTransformPoint->point.x == center.x && m_xksTransformPoint->point.y == center.y &&
        SameMatrix(m_xksTransformPoint->matrix, m)) {
        // Unchanged since it was read: the numbers read go back.
        PicObjXKSCalls call;
        call(handler->startProperty(PicObjXKSProperty(kXKSPropertyTransformationPoint)));
        call(handler->addPoint(wadr::CKSReal(m_xksTransformPoint->x), wadr::CKSReal(m_xksTransformPoint->y)));
        call(handler->endProperty(PicObjXKSProperty(kXKSPropertyTransformationPoint)));
        return call.last;
    }
    // The point is kept in the parent's space; the element holds it in its
    // own, so it goes back through the matrix unless that is singular.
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
