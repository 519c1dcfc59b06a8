/*
 * Keeps one maker in a function-local static, constructed on first use, and makes target lists
 * through it; Make gives null while none is installed.
 */
#include "xmlToUI/TargetList.h"

namespace {
TargetListView::Maker& InstalledMaker()
{
    static TargetListView::Maker maker;
    return maker;
}
}  // namespace

TargetListView::Maker TargetListView::SetMaker(Maker maker)
{
    Maker previous = std::move(InstalledMaker());
    InstalledMaker() = std::move(maker);
    return previous;
}

std::shared_ptr<TargetListView> TargetListView::Make(CRuntimeDialogItem* item)
{
    const Maker& maker = InstalledMaker();
    return maker ? maker(item) : nullptr;
}
