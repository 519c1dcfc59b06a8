// A small owner of a graphic effect instance for the tests of filters,
// effects and classic tweens: an object with a rectangle of its own under a
// matrix, an effect instance with the capabilities it is given, and an
// undo item that restores the instance.
#pragma once

#include <memory>

#include "Geometry/GraphicEffectList.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicUpdate.h"
#include "History/Undo.h"
#include "mivrel/Collections.h"

class EffectOwner : public CPicObj, public GraphicEffectInstance
{
public:
    // A movie clip's capabilities by default.
    explicit EffectOwner(uint8_t capabilities = 0x7F, SRECT rect = SRECT{-200, 200, -100, 100})
        : CPicObj(false), GraphicEffectInstance(this), m_rect(rect)
    {
        m_effects = this;
        AddCapabilities(capabilities);
        MatrixIdentity(&m_matrix);
    }
    ~EffectOwner() override { m_effects = nullptr; }

    int GetMatrix(MATRIX* matrix) override
    {
        *matrix = m_matrix;
        return 1;
    }
    int SetMatrix(MATRIX* matrix) override
    {
        m_matrix = *matrix;
        return 1;
    }
    // The rectangle under the matrix.
    void GetBounds(CPicBounds* bounds, bool, bool) override
    {
        SRECT r;
        MatrixTransformRect(&m_matrix, &m_rect, &r);
        bounds->Add(&r, bounds->m_windowFirst, bounds->m_windowLast);
        if (bounds->m_includeCenters) {
            SPOINT c;
            GetCenter(&c);
            SRECT point{c.x, c.x, c.y, c.y};
            bounds->Add(&point, bounds->m_windowFirst, bounds->m_windowLast);
        }
    }
    // The centre of the rectangle under the matrix.
    void GetCenter(SPOINT* point) override
    {
        SPOINT local{(m_rect.xmin + m_rect.xmax) / 2, (m_rect.ymin + m_rect.ymax) / 2};
        MatrixTransformPoint(&m_matrix, &local, point);
    }
    bool IsPicSymbol() const override { return true; }
    bool IsTweenable() override { return true; }

    void SaveOwnerUndo() override;

    MATRIX m_matrix;
    SRECT m_rect;
    int m_undoSaves = 0;
};

class EffectOwnerUndoItem : public CUndoItem, public GraphicEffectInstanceUndoItem
{
public:
    explicit EffectOwnerUndoItem(EffectOwner* owner) : m_owner(owner)
    {
        owner->SaveUndoForGraphicEffectInstance(this);
    }
    void Apply() override
    {
        m_owner->SaveOwnerUndo();
        ApplyGraphicEffectInstanceUndoItem();
    }

private:
    EffectOwner* m_owner;
};

inline void EffectOwner::SaveOwnerUndo()
{
    ++m_undoSaves;
    if (CUndoTransaction::theUndo && !CUndoTransaction::m_undoDisabled)
        CUndoTransaction::theUndo->AddItem(new EffectOwnerUndoItem(this));
}

struct FilterListDeleter {
    void operator()(CObList* list) const { FreeGraphicEffectsList(list); }
};
using FilterList = std::unique_ptr<CObList, FilterListDeleter>;

// A list of new filters of the given kinds.
inline FilterList Filters(std::initializer_list<int> kinds)
{
    FilterList list(new CObList(10));
    for (int kind : kinds)
        list->AddTail(NewGraphicEffect(kind));
    return list;
}

inline std::vector<int> KindsOf(const CObList* list)
{
    std::vector<int> out;
    if (list)
        for (POSITION pos = list->GetHeadPosition(); pos;)
            out.push_back(static_cast<const CGraphicEffect*>(list->GetNext(pos))->GetEffectID());
    return out;
}

inline CDropShadowEffect* ShadowAt(const CObList* list, int index)
{
    CGraphicEffect* e = GetGraphicEffectAt(list, index);
    return e ? e->GetCDropShadowEffectPtr() : nullptr;
}
