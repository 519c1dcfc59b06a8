#include "ColorManagement/standin/ColorManager.h"

#include "ColorManagement/ColorList.h"

namespace {

constexpr nubraui::drawbot::ColorRGBA kBlack{0, 0, 0, 1};
constexpr nubraui::drawbot::ColorRGBA kWhite{1, 1, 1, 1};

bool SameColour(const nubraui::drawbot::ColorRGBA& a, const nubraui::drawbot::ColorRGBA& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

} // namespace

ColorManager::ColorManager()
{
    m_fill.colour = kWhite;
    m_stroke.colour = kBlack;
}

bool ColorManager::GetFillColor(TarvelColorDef& colour) const
{
    colour = TarvelColorDef(m_fill.colour, true);
    return m_fill.none;
}

bool ColorManager::GetStrokeColor(TarvelColorDef& colour) const
{
    colour = TarvelColorDef(m_stroke.colour, true);
    return m_stroke.none;
}

void ColorManager::Set(Paint& paint, bool none, const nubraui::drawbot::ColorRGBA& colour, bool fill, bool quiet)
{
    // The colour a live change left is still announced once when it is
    // chosen for good, so that listeners can close the live change.
    const bool settles = !m_live && paint.liveSeen;
    if (paint.none == none && SameColour(paint.colour, colour) && !settles)
        return;
    paint.liveSeen = m_live && !quiet;
    paint.none = none;
    paint.colour = colour;
    if (quiet)
        return;
    if (fill)
        m_fillBroadcaster.BroadcastMessage(FillChangedMessage{none});
    else
        m_strokeBroadcaster.BroadcastMessage(StrokeColorChangedMessage{none});
}

void ColorManager::SetFillColor(bool none, const TarvelColorDef& colour, bool quiet)
{
    Set(m_fill, none, colour.ToColorRGBA(), true, quiet);
}

void ColorManager::SetStrokeColor(bool none, const TarvelColorDef& colour, bool quiet)
{
    Set(m_stroke, none, colour.ToColorRGBA(), false, quiet);
}

void ColorManager::SetNoneFill(bool none)
{
    Set(m_fill, none, m_fill.colour, true, false);
}

void ColorManager::SetNoneStroke(bool none)
{
    Set(m_stroke, none, m_stroke.colour, false, false);
}

void ColorManager::BlackWhiteStrokeFill()
{
    Set(m_stroke, false, kBlack, false, false);
    Set(m_fill, false, kWhite, true, false);
}

void ColorManager::SwapStrokeAndFill()
{
    const Paint fill = m_fill;
    const Paint stroke = m_stroke;
    m_swapping = true;
    struct Restore {
        bool& flag;
        ~Restore() { flag = false; }
    } restore{m_swapping};
    Set(m_fill, stroke.none, stroke.colour, true, false);
    Set(m_stroke, fill.none, fill.colour, false, false);
}

int ColorManager::AddColorToList(CColorList* list, const SHAPE_FILL& fill)
{
    if (!list)
        return -1;
    SHAPE_FILL copy = fill;
    if (list->FindColor(&copy))
        return -1;
    return list->AddColor(&copy);
}

ColorManager& theColorManager()
{
    static ColorManager manager;
    return manager;
}

void ColorManager::SetStrokeWidth(int16_t width)
{
    if (width == m_strokeWidth)
        return;
    m_strokeWidth = width;
    m_strokeBroadcaster.BroadcastMessage(StrokeColorChangedMessage{m_stroke.none});
}
