/*
 * Copies shape hints, archives them and passes them to the document folder's writer.
 */
#include "ObjectStore/standin/MorphHintItem.h"

#include "ObjectStore/GeometryArchive.h"
#include "XKS/XKSHandler.h"
#include "mivrel/Archive.h"
#include "wadrel/QELTError.h"

IMPLEMENT_SERIAL(CMorphHintItem, CObject, 1)

CMorphHintItem::CMorphHintItem(const CMorphHintItem* other)
{
    // A null source leaves the defaults in place.
    if (other) {
        startPoint = other->startPoint;
        endPoint = other->endPoint;
        selected = other->selected;
    }
}

void CMorphHintItem::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    // Both branches must keep the same field order. `usable` and `selected` are not stored, so
    // reading leaves them unchanged.
    if (ar.IsStoring())
        ar << startPoint << endPoint << tag;
    else
        ar >> startPoint >> endPoint >> tag;
}

bool CMorphHintItem::WriteXKS(wadr::IXKSHandler* handler)
{
    wadr::CXKFixedPointPoint start;
    start.m_x = startPoint.x;
    start.m_y = startPoint.y;
    wadr::CXKFixedPointPoint end;
    end.m_x = endPoint.x;
    end.m_y = endPoint.y;
    xqelt::QELTError* result = handler->addMorphHint(start, end, static_cast<int>(tag));
    // PrintWriterResult answers true for a fatal error, hence the negation.
    return !xqelt::PrintWriterResult(result);
}
