// The break-apart manager: when stage objects are broken apart as one
// operation, the pieces, the symbols to re-create and the script-backed
// objects to render are handed to a manager (supplied by the stage editing
// command) instead of being selected by the objects themselves.
#pragma once

#include <cstdint>

#include "playerengine/Geometry.h"

class CObList;
class CPicASObj;
class CPicObj;

namespace ksadocmodel {

// One symbol to create from broken-apart content: an object whose 3D
// placement, colour effect, filters or blend mode a plain break-apart would
// lose becomes a movie clip carrying them.
struct BreakApartSymbolInfo
{
    BreakApartSymbolInfo() { colorTransform.Clear(); }

    CPicObj* object = nullptr;
    Matrix3D matrix3D{};
    ColorTransform colorTransform;
    // The reporter's filter list (may be null); the manager keeps a copy of
    // its filters, not the list.
    const CObList* filters = nullptr;
    // The blend mode code (1 normal).
    uint8_t blendMode = 1;
};

class IBreakApartManager
{
public:
    // Records a symbol to be created; the manager keeps a copy of the record.
    virtual void AddToSymbolList(const BreakApartSymbolInfo& info) = 0;
    // Records a piece to be selected when the operation ends.
    virtual void AddToSelectionList(CPicObj* piece) = 0;
    // Asks for a script-backed object to be rendered by the live stage before
    // it is broken apart.
    virtual void ForceRenderCPicASObj(CPicASObj* object) = 0;

    // Without a manager the piece is selected; with one, it is deselected and
    // handed to the manager's selection list. (Defined with the object tree.)
    static void Select(IBreakApartManager* manager, CPicObj* piece);

protected:
    ~IBreakApartManager() = default;
};

} // namespace ksadocmodel
