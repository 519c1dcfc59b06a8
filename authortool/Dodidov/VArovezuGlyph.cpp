/*
 * Turns a character's outline into the path that the distance-field generator and the zone
 * detector read. GenerateADFPath loads the curves at a fixed size with FillInCurves, finds their
 * bounds, has GeneratePenCommands write them as pen commands with y turned over, and copies those
 * into a malloc block that the path's holder must free.
 */
#include "Dodidov/VArovezuGlyph.h"

#include "Geometry/Curve.h"
#include "ObjectStore/TextStyle.h"

#include <cstdlib>
#include <cstring>

void VArovezuGlyph::FillInCurves(const CTextStyle* style, unsigned charCode)
{
    if (style) {
        CTextStyle copy = *style;
        // 1024 points in twips. It must equal the emSize that GenerateADFPath reports, or the
        // outline and its em would disagree.
        copy.size = 20480;
        // The field and the zones are those of the font's outline whatever
        // the text's rendering: bitmap text would scale the outline by its
        // pixel size instead of the 2048 units to the em.
        copy.aliasText = 0;
        SetStyle(&copy);
        context.vertical = style->NeedsVerticalLayout();
    }
    GetOutline(uint16_t(charCode));
}

unsigned VArovezuGlyph::GeneratePenCommands(std::vector<CURVE>& list, std::vector<ADFPenCmd>& cmds, SRECT&)
{
    unsigned contours = 0;
    bool haveCurrent = false;
    SPOINT current{0, 0};
    for (const CURVE& c : list) {
        // A curve that does not start where the last one ended opens a new contour.
        if (!haveCurrent || c.anchor1 != current) {
            ADFPenCmd move;
            move.op = ADFPenCmd::kMoveTo;
            move.x = float(c.anchor1.x);
            move.y = float(-c.anchor1.y);
            cmds.push_back(move);
            ++contours;
            current = c.anchor1;
            haveCurrent = true;
        }
        // A curve that ends where it starts adds no command, though its move may already have
        // opened a contour.
        if (c.anchor2 == current)
            continue;
        ADFPenCmd cmd;
        cmd.op = c.isLine ? ADFPenCmd::kLineTo : ADFPenCmd::kCurveTo;
        cmd.x = float(c.anchor2.x);
        cmd.y = float(-c.anchor2.y);
        cmd.cx = float(c.control.x);
        cmd.cy = float(-c.control.y);
        cmds.push_back(cmd);
        current = c.anchor2;
    }
    return contours;
}

bool VArovezuGlyph::GenerateADFPath(ADFPath& path, CTextStyle* style, unsigned charCode)
{
    FillInCurves(style, charCode);
    SRECT bounds{0, 0, 0, 0};
    bool any = false;
    for (const CURVE& c : curves) {
        SRECT b;
        CurveTightBounds(&c, &b);
        if (!any) {
            bounds = b;
            any = true;
        } else {
            RectUnion(&bounds, &b, &bounds);
        }
    }
    std::vector<ADFPenCmd> cmds;
    const unsigned contours = GeneratePenCommands(curves, cmds, bounds);
    path.xMin = float(bounds.xmin);
    // Turning y over swaps the limits: ymin -300 and ymax 1200 become yMin -1200 and yMax 300.
    path.yMin = float(-bounds.ymax);
    path.xMax = float(bounds.xmax);
    path.yMax = float(-bounds.ymin);
    path.emSize = 20480;
    path.charCode = charCode;
    path.contourCount = contours;
    path.cmdCount = unsigned(cmds.size());
    path.zonePositions = path.zoneSizes = path.zoneFlags = 0;
    path.reserved = 0;
    // The path may be reused, so cmds must be null or a malloc block on entry.
    std::free(path.cmds);
    path.cmds = nullptr;
    // A glyph without curves, such as a space, is a success with null commands and no contours.
    if (cmds.empty())
        return true;
    path.cmds = static_cast<ADFPenCmd*>(std::malloc(cmds.size() * sizeof(ADFPenCmd)));
    if (!path.cmds) {
        path.cmdCount = path.contourCount = 0;
        return false;
    }
    std::memcpy(path.cmds, cmds.data(), cmds.size() * sizeof(ADFPenCmd));
    return true;
}
