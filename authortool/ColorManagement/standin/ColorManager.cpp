/*
 * Keeps the current fill and stroke paints and the current stroke record, and broadcasts their
 * changes. The colour setters, the no-colour switches, the black and white reset and the swap go
 * through Set, which drops calls that change nothing and copies a stroke paint into the record.
 * The stroke setters write the record directly and announce the change themselves. State is stored
 * before its message is sent, so a listener that reads the manager back sees the new values.
 */
#include "ColorManagement/standin/ColorManager.h"

#include <cstring>

#include "Geometry/ShapeMerge.h"
#include "ColorManagement/ColorList.h"

namespace {

constexpr nubraui::drawbot::ColorRGBA kBlack{0, 0, 0, 1};
constexpr nubraui::drawbot::ColorRGBA kWhite{1, 1, 1, 1};

} // namespace

ColorManager::ColorManager()
{
    m_fill.colour = TarvelColorDef(kWhite, true);
    m_stroke.colour = TarvelColorDef(kBlack, true);
    // The record is emptied before its width and paint are set, or both would be lost. The paint
    // is taken from m_stroke, which must already be black.
    ShapeEmptyLine(&m_strokeLine);
    m_strokeLine.thickness = 20;
    m_strokeLine.fill = WholeFill(m_stroke);
}

SHAPE_FILL ColorManager::WholeFill(const Paint& paint)
{
    SHAPE_FILL fill = *paint.colour.GetShapeFill();
    fill.matrix = paint.matrix;
    return fill;
}

bool ColorManager::GetFillColor(TarvelColorDef& colour) const
{
    // Only the base part is assigned, and the matrix is put back after it. The colour is filled in
    // even when the result is true for no colour.
    static_cast<CColorDef&>(colour) = m_fill.colour;
    colour.SetMatrix(m_fill.matrix);
    return m_fill.none;
}

bool ColorManager::GetStrokeColor(TarvelColorDef& colour) const
{
    static_cast<CColorDef&>(colour) = m_stroke.colour;
    colour.SetMatrix(m_stroke.matrix);
    return m_stroke.none;
}

// Example: a live change to red sends a message and sets liveSeen. The same red set again with
// live off changes nothing, but settles lets it through once and clears the flag. A third
// identical call returns early.
void ColorManager::Set(Paint& paint, bool none, const CColorDef& colour, const MATRIX& matrix, bool fill,
                       bool quiet)
{
    // The colour a live change left is still announced once when it is
    // chosen for good, so that listeners can close the live change.
    const bool settles = !m_live && paint.liveSeen;
    SHAPE_FILL given = *colour.GetShapeFill();
    given.matrix = matrix;
    const SHAPE_FILL kept = WholeFill(paint);
    if (paint.none == none && ShapeFillEqual(&kept, &given) && !settles)
        return;
    // A quiet live change is not marked, since no listener heard it and none has to be told that
    // it ended.
    paint.liveSeen = m_live && !quiet;
    paint.none = none;
    paint.colour = colour;
    paint.matrix = matrix;
    // With no colour chosen, the record keeps its last paint.
    if (&paint == &m_stroke && !none)
        m_strokeLine.fill = WholeFill(m_stroke);
    if (quiet)
        return;
    if (fill)
        m_fillBroadcaster.BroadcastMessage(FillChangedMessage{none});
    else
        m_strokeBroadcaster.BroadcastMessage(StrokeColorChangedMessage{none});
}

void ColorManager::SetFillColor(bool none, const TarvelColorDef& colour, bool quiet)
{
    Set(m_fill, none, colour, colour.GetMatrix(), true, quiet);
}

void ColorManager::SetStrokeColor(bool none, const TarvelColorDef& colour, bool quiet)
{
    Set(m_stroke, none, colour, colour.GetMatrix(), false, quiet);
}

void ColorManager::SetNoneFill(bool none)
{
    // Set takes the colour by reference and assigns it to this same paint, so it is given a copy.
    const Paint kept = m_fill;
    Set(m_fill, none, kept.colour, m_fill.matrix, true, false);
}

void ColorManager::SetNoneStroke(bool none)
{
    const Paint kept = m_stroke;
    Set(m_stroke, none, kept.colour, m_stroke.matrix, false, false);
}

void ColorManager::BlackWhiteStrokeFill()
{
    const TarvelColorDef black(kBlack, true), white(kWhite, true);
    Set(m_stroke, false, black, black.GetMatrix(), false, false);
    Set(m_fill, false, white, white.GetMatrix(), true, false);
}

void ColorManager::SwapStrokeAndFill()
{
    // Both paints are copied before the first Set, which overwrites the fill that the second one
    // needs.
    const Paint fill = m_fill;
    const Paint stroke = m_stroke;
    m_swapping = true;
    // The flag drops when the function is left, even by an exception from a listener, and stays up
    // through both messages.
    struct Restore {
        bool& flag;
        ~Restore() { flag = false; }
    } restore{m_swapping};
    Set(m_fill, stroke.none, stroke.colour, stroke.matrix, true, false);
    Set(m_stroke, fill.none, fill.colour, fill.matrix, false, false);
}

int ColorManager::AddColorToList(CColorList* list, const SHAPE_FILL& fill)
{
    // A null list and a colour already in the list both give -1.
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
    // An equal width is silent here, and the no-colour state is left alone, unlike in the overload
    // that takes a line.
    if (width == m_strokeLine.thickness)
        return;
    m_strokeLine.thickness = width;
    m_strokeBroadcaster.BroadcastMessage(StrokeColorChangedMessage{m_stroke.none});
}

void ColorManager::SetStrokeStyle(const SHAPE_LINE& line, signed char fromSelection, bool force)
{
    // A stroke in the no-colour state passes even with an equal record, because clearing that
    // state is itself a change.
    if (!force && !m_stroke.none && ShapeLineEqual(&line, &m_strokeLine))
        return;
    m_stroke.none = false;
    m_strokeLine = line;
    m_strokeStyleBroadcaster.BroadcastMessage(StrokeStyleChangedMessage{fromSelection != 0});
}

void ColorManager::SetStrokeWidth(const SHAPE_LINE& line, signed char fromSelection, bool commit, bool noRefresh)
{
    m_stroke.none = false;
    m_strokeLine.thickness = line.thickness;
    m_strokeSizeBroadcaster.BroadcastMessage(StrokeSizeChangedMessage{fromSelection != 0, commit, noRefresh});
}

void ColorManager::SetStrokePattern(const SHAPE_LINE& line, signed char fromSelection)
{
    m_stroke.none = false;
    m_strokeLine.style = line.style;
    m_strokeLine.param1 = line.param1;
    m_strokeLine.param2 = line.param2;
    m_strokeLine.param3 = line.param3;
    m_strokeLine.param4 = line.param4;
    m_strokeLine.param5 = line.param5;
    m_strokeLine.param6 = line.param6;
    // Example: a current width of 1 with a line of 40 becomes 40, and 60 with a line of 1 becomes
    // 1, but 60 with a line of 40 stays 60.
    if (line.thickness == 1 || m_strokeLine.thickness == 1) {
        m_strokeLine.thickness = line.thickness;
        m_strokeSizeBroadcaster.BroadcastMessage(StrokeSizeChangedMessage{fromSelection != 0, true, false});
    }
    m_strokePatternBroadcaster.BroadcastMessage(StrokePatternChangedMessage{fromSelection != 0});
}

void ColorManager::SetStrokeParameters(const SHAPE_LINE& line, int parameter, signed char fromSelection)
{
    m_stroke.none = false;
    switch (parameter) {
    case 0: m_strokeLine.strokeHinting = line.strokeHinting; break;
    case 1: m_strokeLine.scaleType = line.scaleType; break;
    case 2: m_strokeLine.capType = line.capType; break;
    case 3: m_strokeLine.joinType = line.joinType; break;
    case 4: m_strokeLine.miterLimit = line.miterLimit; break;
    // An unknown number changes no field, yet the stroke still gets its colour back and the
    // message is sent.
    default: break;
    }
    m_strokeParameterBroadcaster.BroadcastMessage(StrokeParameterChangedMessage{fromSelection != 0, parameter});
}

bool ColorManager::GetShapeSelectedStroke(SHAPE* shape, SHAPE_LINE* line, bool wholeShape) const
{
    // The leading :: picks the free function; without it the name would find this member.
    return shape && line && ::GetShapeSelectedStroke(shape, line, wholeShape);
}

bool ColorManager::GetShapeSelectedFill(SHAPE* shape, SHAPE_FILL* fill, bool wholeShape) const
{
    return shape && fill && ::GetShapeSelectedFill(shape, fill, wholeShape);
}

void InitLine(SHAPE_LINE* line)
{
    std::memset(line, 0, sizeof *line);
    line->capType = 1;
    line->joinType = 1;
    // The limit is in 1/256 units: 0x300 is 768, which is 3.0.
    line->miterLimit = 0x300;
    line->thickness = 40;
    line->fill.color.rgb.alpha = 0xFF;
}

bool ColorManager::IsHairline() const
{
    return m_strokeLine.style == SHAPE_LINE::lineSolid && m_strokeLine.thickness == 1;
}


void ColorManager::InitStrokeStyle(int style, SHAPE_LINE& out)
{
    // Starting from InitLine leaves at zero each parameter that a style does not set below.
    InitLine(&out);
    // The hairline returns before the cast, which would turn -1 into 255.
    if (style == -1) {
        out.style = SHAPE_LINE::lineSolid;
        out.thickness = 1;
        return;
    }
    out.style = static_cast<uint8_t>(style);
    switch (style) {
    case SHAPE_LINE::lineDashed:
        out.param1 = 120;
        out.param2 = 120;
        break;
    case SHAPE_LINE::lineDotted:
        out.param1 = 60;
        break;
    case SHAPE_LINE::lineRagged:
        out.lineFlags |= SHAPE_LINE::breakAtCorners;
        out.param1 = 1;
        out.param2 = 1;
        out.param3 = 1;
        break;
    case SHAPE_LINE::lineStipple:
        out.param1 = 1;
        out.param2 = 2;
        out.param3 = 2;
        break;
    case SHAPE_LINE::lineHatched:
        out.param2 = 3;
        break;
    default:
        break;
    }
}
