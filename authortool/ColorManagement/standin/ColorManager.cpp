#include "ColorManagement/standin/ColorManager.h"

#include <algorithm>
#include <cstring>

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
    InitLine(&m_line);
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

// ---------------------------------------------------------------------------
// The current stroke record

void InitLine(SHAPE_LINE* line)
{
    std::memset(line, 0, sizeof *line);
    line->capType = 1;
    line->joinType = 1;
    line->miterLimit = 0x300;
    line->thickness = 40;
    line->fill.color.rgb.alpha = 0xFF;
}

SHAPE_LINE ColorManager::GetStrokeLine() const
{
    SHAPE_LINE line = m_line;
    line.thickness = m_strokeWidth;
    line.fill = *TarvelColorDef(m_stroke.colour, true).GetShapeFill();
    return line;
}

bool ColorManager::IsHairline() const { return m_line.style == SHAPE_LINE::lineSolid && m_strokeWidth == 1; }

void ColorManager::SetStrokeWidth(const SHAPE_LINE& line, bool noApply, bool final, bool ending)
{
    m_strokeWidth = std::max<int16_t>(line.thickness, 1);
    m_stroke.none = false;
    m_sizeBroadcaster.BroadcastMessage(StrokeSizeChangedMessage{noApply, final, ending});
}

void ColorManager::SetStrokePattern(const SHAPE_LINE& line, bool noApply)
{
    m_line.style = line.style;
    m_line.lineFlags = line.lineFlags;
    m_line.param1 = line.param1;
    m_line.param2 = line.param2;
    m_line.param3 = line.param3;
    m_line.param4 = line.param4;
    m_line.param5 = line.param5;
    m_line.param6 = line.param6;
    m_stroke.none = false;
    if ((line.thickness == 1 || m_strokeWidth == 1) && line.thickness > 0 && line.thickness != m_strokeWidth) {
        m_strokeWidth = line.thickness;
        m_sizeBroadcaster.BroadcastMessage(StrokeSizeChangedMessage{noApply, true, true});
    }
    m_patternBroadcaster.BroadcastMessage(StrokePatternChangedMessage{noApply});
}

void ColorManager::SetStrokeParameters(const SHAPE_LINE& line, int which, bool noApply)
{
    switch (which) {
    case 0: m_line.strokeHinting = line.strokeHinting; break;
    case 1: m_line.scaleType = line.scaleType; break;
    case 2: m_line.capType = line.capType; break;
    case 3: m_line.joinType = line.joinType; break;
    case 4: m_line.miterLimit = line.miterLimit; break;
    default: return;
    }
    m_stroke.none = false;
    m_parameterBroadcaster.BroadcastMessage(StrokeParameterChangedMessage{noApply, which});
}
