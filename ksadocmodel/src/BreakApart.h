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

// One symbol to create from broken-apart content. The meaning of the four
// numbers, the object list and the flag is agreed between the break-apart
// operations that report symbols and the command that reads the list.
struct BreakApartSymbolInfo
{
    CPicObj* object = nullptr;
    Matrix3D matrix3D{};
    int64_t values[4] = {0, 0, 0, 0};
    CObList* objects = nullptr;
    bool flag = false;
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
