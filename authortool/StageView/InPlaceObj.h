// One level of in-place editing: a group or a symbol instance opened where
// it stands, on the page around it. The view keeps the levels innermost
// first. Each level watches its object and the page the object lies on
// through links that empty themselves when either is destroyed, remembers
// the view's active frame when it was entered, and for an instance inside a
// motion tween span the matrix it had before it took its in-between state.
#pragma once

#include <memory>

#include "MFCInfrastructure/ObserverLink.h"
#include "playerengine/Geometry.h"

class CPicObj;
class CPicPage;
class CPicShape;
class CPicSymbol;
class CSketchView;

class CInPlaceObj
{
public:
    // Links for the view (which hears when the watched objects go).
    CInPlaceObj(CSketchView* view, CPicPage* parentPage, CPicObj* object, int frame);
    virtual ~CInPlaceObj();
    CInPlaceObj(const CInPlaceObj&) = delete;
    CInPlaceObj& operator=(const CInPlaceObj&) = delete;

    // The watched object and page; null once destroyed.
    CPicObj* GetObject() const { return m_objectLink ? m_objectLink->Get() : nullptr; }
    CPicPage* GetParentPage() const;
    CPicSymbol* GetSymbolInstance() const;
    CPicShape* GetShapeInstance() const;
    // The edit bar's kind of an instance: graphic 2, button 3, movie clip 4,
    // anything else 0 (groups are 5).
    static int GetSymInstanceType(CPicSymbol* instance);
    // The matrix of the watched object in its page at the level's frame:
    // between the keyframes of a classic tween, where the tween shows it
    // (identity without an object).
    MATRIX GetInstanceMatrix() const;

    int frame = 0;
    // The instance's matrix before the level gave it its in-between state
    // (an instance inside a motion tween span shows its matrix at the
    // current frame while it is edited); `betweenState` while it has it.
    MATRIX savedMatrix{fixed1, 0, 0, fixed1, 0, 0};
    bool betweenState = false;

private:
    std::unique_ptr<CObserverLink> m_objectLink;
    std::unique_ptr<CObserverLink> m_pageLink;
};
