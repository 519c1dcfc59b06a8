// Breaks the stage view's selected objects apart as one operation: the
// objects are collected first, each breaks itself apart reporting its
// pieces here, and the pieces are selected only when all are done.
#pragma once

#include <set>
#include <vector>

#include "SketchView/SketchView.h"
#include "Geometry/GraphicEffectList.h"
#include "ksadocmodel/src/BreakApart.h"

class IStagePlayer;

class BreakApartManager : public CViewParentIter, public ksadocmodel::IBreakApartManager
{
public:
    explicit BreakApartManager(CSketchView* view);
    ~BreakApartManager() override;

    // Collects, breaks apart, turns the reported objects into movie clips
    // and selects what came out.
    void DoBreakApartSequence();
    // The text whose editing the command ended, collected with the
    // selection.
    void SetEditedText(CPicObj* text) { m_edited = text; }

    void AddToSymbolList(const ksadocmodel::BreakApartSymbolInfo& info) override;
    void AddToSelectionList(CPicObj* piece) override;
    void ForceRenderCPicASObj(CPicASObj* object) override;

private:
    void CreateObjSet();
    void Insert(CPicObj* object);
    void CreateSymbols();

    // A reported symbol with its own copy of the reporter's filters (the
    // reporter may be gone when the symbols are made).
    struct SymbolRecord
    {
        ksadocmodel::BreakApartSymbolInfo info;
        OwnedGraphicEffectList filters;
    };

    CSketchView* m_view;
    CPicObj* m_edited = nullptr;
    std::vector<CPicObj*> m_objects;
    std::set<CPicObj*> m_seen;
    std::vector<SymbolRecord> m_symbols;
    std::vector<CPicObj*> m_reselect;
    // The live stage whose keep-all-rendered setting this manager switched
    // on, and the setting it had.
    IStagePlayer* m_changedPlayer = nullptr;
    bool m_savedKeepAllRendered = false;
};
