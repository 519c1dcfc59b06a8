// The selection step of the break-apart interface, which needs the object tree.
#include "ksadocmodel/src/BreakApart.h"

#include "ObjectStore/PicObj.h"

namespace ksadocmodel {

void IBreakApartManager::Select(IBreakApartManager* manager, CPicObj* piece)
{
    if (!piece)
        return;
    if (!manager) {
        piece->Select(true, false);
        return;
    }
    piece->Select(false, false);
    manager->AddToSelectionList(piece);
}

} // namespace ksadocmodel
