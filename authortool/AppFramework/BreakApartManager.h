// Breaks the stage view's selected objects apart as one operation: the
// objects are collected first, each breaks itself apart reporting its
// pieces here, and the pieces are selected only when all are done.
#pragma once

#include <set>
#include <vector>

#include "AppFramework/SketchView.h"
#include "ksadocmodel/src/BreakApart.h"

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

    CSketchView* m_view;
    CPicObj* m_edited = nullptr;
    std::vector<CPicObj*> m_objects;
    std::set<CPicObj*> m_seen;
    std::vector<ksadocmodel::BreakApartSymbolInfo> m_symbols;
    std::vector<CPicObj*> m_reselect;
};
