// Previews of fills and bitmaps on the toolkit's drawing surfaces (swatch,
// colour and library controls), and toolkit images made from bit buffers
// and bitmaps. Drawn offscreen through a CDrawBits and copied to the
// surface through the Qt-free drawbot interface.
//
// Units: surface pixels.
#pragma once

#include <memory>

#include "Geometry/Path.h"
#include "Geometry/ShapeStyle.h"
#include "nubraui/drawbot/Drawbot.h"
#include "playerengine/BitBuffer.h"

class CDrawBits;
struct SBitmap;

namespace tarvel {

using nubraui::drawbot::BufferImageP;
using nubraui::drawbot::Drawbot;
using RectF = nubraui::drawbot::RectT<float>;

// The preview cache of one control: bits of the control's size and a
// context over them (null when the bits could not be made).
class CSpecialFillData
{
public:
    CSpecialFillData(int width, int height);
    ~CSpecialFillData();
    CSpecialFillData(const CSpecialFillData&) = delete;
    CSpecialFillData& operator=(const CSpecialFillData&) = delete;

    CBitBuffer bits;
    CDrawBits* draw = nullptr;
    SRECT rect{};
    PATH rectPath;
    SRGB background{{0xff, 0xff, 0xff, 0xff}};
    int cover = 0;
};

// A solid or gradient fill over a white background with a light grey grid
// (so transparency shows), or a bitmap fill's bitmap; other fills draw
// nothing, and nothing is drawn without data.
void DrawFancyFill(Drawbot* drawbot, const RectF& rect, const SHAPE_FILL& fill, CSpecialFillData* data);
// The same over a rectangle in the surface's points (a control's own
// units): rendered in the surface's pixels, the rectangle scaled by its
// scale factor.
void DrawFancyFillInPoints(Drawbot& drawbot, const RectF& rect, const SHAPE_FILL& fill);
// The bitmap fitted into the rectangle (covering it when `cover`) over the
// background; false without a bitmap or pixels.
bool DrawBitmap(Drawbot* drawbot, const RectF& rect, SBitmap* bitmap, SRGB background, int cover, bool smooth);

// Images through the application's draw supplier (null without one, or
// without pixels).
BufferImageP NewImageFromCBitBuffer(CBitBuffer& bits);
BufferImageP NewImageFromSBitmap(SBitmap* bitmap, SRGB background, int cover, bool smooth, const RectF& rect,
                                 bool grey);

} // namespace tarvel
