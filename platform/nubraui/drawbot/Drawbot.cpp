#include "nubraui/drawbot/Drawbot.h"

#include <cmath>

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

void Drawbot::StrokeEllipse(const RectT<float>& bounds, const ColorRGBA& color, float width)
{
    constexpr int kSegments = 48;
    const double cx = (bounds.left + bounds.right) / 2.0, cy = (bounds.top + bounds.bottom) / 2.0;
    const double rx = (bounds.right - bounds.left) / 2.0, ry = (bounds.bottom - bounds.top) / 2.0;
    double px = cx + rx, py = cy;
    for (int i = 1; i <= kSegments; ++i) {
        const double turn = 2 * 3.14159265358979323846 * i / kSegments;
        const double x = cx + rx * std::cos(turn), y = cy + ry * std::sin(turn);
        StrokeLine(static_cast<float>(px), static_cast<float>(py), static_cast<float>(x), static_cast<float>(y), color,
                   width);
        px = x;
        py = y;
    }
}

} // namespace nubraui::drawbot
