#include "ksadocmodel/src/DeferClose.h"

namespace ksadocmodel {

namespace {

std::unique_ptr<DeferCloseFactory>& TheDeferCloseFactory()
{
    static std::unique_ptr<DeferCloseFactory> installed;
    return installed;
}

} // namespace

void SetDeferCloseFactory(std::unique_ptr<DeferCloseFactory>& factory)
{
    auto& installed = TheDeferCloseFactory();
    if (factory.get() == installed.get()) {
        // The installed factory handed in again: keep it, and leave the
        // caller's pointer empty without deleting it a second time.
        static_cast<void>(factory.release());
        return;
    }
    installed = std::move(factory);
}

std::unique_ptr<DeferClose> GetDeferClose(CSketchDoc* doc)
{
    if (DeferCloseFactory* factory = TheDeferCloseFactory().get())
        if (auto guard = factory->CreateDeferClose(doc))
            return guard;
    return std::make_unique<DeferClose>();
}

} // namespace ksadocmodel
