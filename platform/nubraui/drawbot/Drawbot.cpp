#include "nubraui/drawbot/Drawbot.h"

namespace nubraui::drawbot {

namespace {
DrawSupplier* g_supplier = nullptr;
}

DrawSupplier* GetDrawSupplier()
{
    return g_supplier;
}

void SetDrawSupplier(DrawSupplier* supplier)
{
    g_supplier = supplier;
}

} // namespace nubraui::drawbot
