// The undo item of a moved transformation point of the selection proxy:
// applying it moves the point back through the view, which records the
// reverse item, so undo and redo alternate. It holds its view weakly: the
// document's history outlives a closed view, and once the view is gone
// applying the item does nothing.
#pragma once

#include "SketchView/SketchView.h"
#include "History/Undo.h"

class CProxyUndoItem : public CUndoItem, private orrin::messaging::Listener<const UnlinkSketchViewMessage&>
{
public:
    CProxyUndoItem(CSketchView* view, const SPOINT& newCentre, const SPOINT& oldCentre);
    void Apply() override;
    CSketchView* GetView() const { return m_view; }

private:
    void ListenToMessage(const UnlinkSketchViewMessage& message) override;

    CSketchView* m_view;
    SPOINT m_newCentre;
    SPOINT m_oldCentre;
};
