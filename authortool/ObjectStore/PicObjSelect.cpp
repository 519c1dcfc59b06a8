// Hit testing, lasso comparison, snapping, drawing walks and the highlight
// of tree nodes.
#include "ObjectStore/PicObj.h"

#include "ObjectStore/DrawContext.h"
#include "ObjectStore/PicLayer.h"
#include "Preferences/KSPreferences.h"
#include "Utility/Colors.h"

namespace {

uint32_t ToArgb(const SRGB& c)
{
    return c.all;
}

} // namespace

// Carries the probe's point and both of its tolerances through the inverse of m, so that a test
// made in an object's outer space can go on in its inner one. A matrix without an inverse leaves
// the probe exactly as it was.
void CPicHitTest::InverseTransform(const MATRIX* m)
{
    MATRIX inverse;
    if (!MatrixInvert(m, &inverse))
        return;
    SPOINT mapped;
    MatrixTransformPoint(&inverse, &point, &mapped);
    point = mapped;
    tolerance = MatrixTransformThickness(&inverse, tolerance);
    tolerance2 = MatrixTransformThickness(&inverse, tolerance2);
}

bool CPicObj::HitTest(CPicHitTest* probe)
{
    // Children are asked last to first, the reverse of the order in Draw, so the one drawn on top
    // answers before those it covers.
    for (CPicObj* child = m_lastChild; child; child = child->m_prev)
        if (child->HitTest(probe))
            return true;
    return false;
}

bool CPicObj::ContactSensitiveSelection()
{
    return kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"Contact Sensitive Selection", 1) != 0;
}

// Folds the children's answers into one: 0 is passed over, equal answers are kept, and 3 or two
// different answers end the walk with 3. Answers 0, 1, 1 give 1, while 1 followed by 2 gives 3.
int CPicObj::PathCompare(PATH* path, int frame, bool flag)
{
    const bool contact = ContactSensitiveSelection();
    int result = 0;
    for (CPicObj* child = m_lastChild; child; child = child->m_prev) {
        const int answer = child->PathCompare(path, frame, flag);
        if (answer == 0)
            continue;
        if (answer == 3) {
            const CPicLayer* layer = child->GetCPicLayerPtr();
            // With contact sensitive selection on, a clipped layer or a guide layer that answers 3
            // is passed over and has no part in the result.
            if (contact && layer && (layer->ClippedBy() || layer->GetLayerType() == CPicLayer::guideType))
                continue;
            return 3;
        }
        if (result == 0)
            result = answer;
        else if (result != answer)
            return 3;
    }
    return result;
}

void CPicObj::Snap(SnapRecord* record)
{
    for (CPicObj* child = m_firstChild; child; child = child->m_next)
        child->Snap(record);
}

void CPicObj::Draw(CDraw* draw)
{
    for (CPicObj* child = m_firstChild; child; child = child->m_next)
        child->Draw(draw);
}

void CPicObj::DrawMovie(IMovieBuilder* builder)
{
    for (CPicObj* child = m_firstChild; child; child = child->m_next)
        child->DrawMovie(builder);
}

bool CPicObj::IsFloaterGroup() const
{
    if (!IsPicShape() || IsFloater())
        return false;
    // A shape without children passes too, since the loop finds nothing that speaks against it.
    for (CPicObj* child = m_firstChild; child; child = child->m_next)
        if (!child->IsPicShape() || !child->IsFloater())
            return false;
    return true;
}

bool CPicObj::GetMultiPicObj() const
{
    return (m_objectBits & 1) ? IsFloaterGroup() : false;
}

int CPicObj::GetHiliteCategory() const
{
    // Asked before the general test of the object bits, which bit 0 would also satisfy: bit 0 on a
    // floater group gives 1, on anything else 3.
    if ((m_objectBits & 1) && IsFloaterGroup())
        return 1;
    if (m_objectBits != 0)
        return 3;
    if (IsPicShape() && !IsFloater())
        return 2;
    if (IsPicSymbol())
        return 4;
    return 0;
}

uint32_t CPicObj::GetHiliteColor() const
{
    CDrawSelectionBits::s_objectType = GetHiliteCategory();
    return ToArgb(CDrawSelectionBits::GetDefaultHiliteColor());
}

void CPicObj::DrawHighlightRect(CDraw* draw, SRECT* rect, bool flag)
{
    const int category = GetHiliteCategory();
    CDrawSelectionBits::s_objectType = category;
    draw->DrawHighlightRect(rect, flag, category);
}

void CPicObj::DrawCenterPoint(CDraw* draw)
{
    if (!HasCenter())
        ResetCenter();
    // Asked a second time because ResetCenter may leave the object without a centre; nothing is
    // drawn then.
    if (!HasCenter())
        return;
    SPOINT center;
    GetCenter(&center);
    draw->DrawHandle(center, 134);
}

void CPicObj::DrawRegPoint(CDraw* draw)
{
    MATRIX m;
    MatrixIdentity(&m);
    GetMatrix(&m);
    draw->DrawHandle(SPOINT{m.tx, m.ty}, 4);
}

// When not active, neither the matrix nor the mode is touched. Otherwise the matrix is written and
// the mode goes back to 0.
void CPicObj::GetSnapTransform(bool active, SPOINT*, int* mode, CPicBounds* source, MATRIX* out)
{
    if (!active)
        return;
    CPicBounds own;
    GetBounds(&own, true, true);
    const SRECT b = own.m_rect;
    const SRECT s = source->m_rect;
    // The source is stretched along x to this object's height, keeps its own height, and is
    // mirrored, turned a quarter and moved to this object's corner. A source 40 by 10 beside an
    // object 100 high becomes 100 by 10, then stands 10 wide and 100 high. The order matters,
    // since the flip and the turn both work about the origin.
    if (*mode == 1) {
        const SRECT to{0, b.ymax - b.ymin, 0, s.ymax - s.ymin};
        MatrixMap(&s, &to, out);
        MATRIX flip;
        MatrixIdentity(&flip);
        flip.d = -fixed1;
        MatrixConcat(out, &flip, out);
        MATRIX rotate;
        MatrixIdentity(&rotate);
        MatrixRotate(&rotate, 90 * fixed1);
        MatrixConcat(out, &rotate, out);
        MATRIX move;
        MatrixIdentity(&move);
        move.tx = b.xmin;
        move.ty = b.ymin;
        MatrixConcat(out, &move, out);
    } else {
        // Here the source keeps its size, and only its minimum corner moves onto this object's.
        const SRECT to{b.xmin, b.xmin + (s.xmax - s.xmin), b.ymin, b.ymin + (s.ymax - s.ymin)};
        MatrixMap(&s, &to, out);
    }
    *mode = 0;
}
