/*
 * Resets in-between records to identity, frees their filter lists with them, and sizes the arrays
 * before Get looks a record up by frame and array.
 */
#include "ObjectStore/BetweenInfo.h"

#include "Geometry/GraphicEffectList.h"
#include "mivrel/Collections.h"

CBetweenInfo::CBetweenInfo()
{
    ResetMatrices();
    m_boundsWithCenter = SRECT{0, 0, 0, 0};
    m_bounds = SRECT{0, 0, 0, 0};
}

CBetweenInfo::~CBetweenInfo() = default;

void CBetweenInfo::FilterListDeleter::operator()(CObList* list) const
{
    FreeGraphicEffectsList(list);
}

void CBetweenInfo::ResetMatrices()
{
    MatrixIdentity(&m_matrix);
    m_colorTransform.Clear();
    m_matrix3D.init(1.0f);
}

void CBetweenInfo::SetFilters(CObList* list)
{
    // Takes ownership of the list; the one held before goes through FreeGraphicEffectsList. Null
    // just clears it.
    m_filters.reset(list);
}

void CBetweenInfoCollection::AllocateBetweenArrays(size_t frames, size_t arrays)
{
    resize(arrays);
    for (CBetweenFrameArray& array : *this)
        array.AllocateBetweenData(frames);
}

CBetweenInfo* CBetweenInfoCollection::Get(size_t frame, size_t array)
{
    if (array >= size() || frame >= (*this)[array].size())
        return nullptr;
    return &(*this)[array][frame];
}
