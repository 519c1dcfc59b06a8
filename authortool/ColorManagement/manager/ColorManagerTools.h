// What the colour manager asks of the drawing tools, which stand above it:
// what the active tool accepts of the colours, and the shape tool's
// settings for new rectangles and ovals, which an edit of the selected
// primitives changes in place. The tool framework implements it and
// installs it as the program starts (DrawingTools/ColorManagerToolsInstall.cpp,
// linked into every program that links the colour manager). Without it
// there is no active tool: it accepts every colour and has no settings.
#pragma once

#include <cstdint>

// The rectangle and oval settings a new shape of the shape tool takes (the
// tool keeps one set for the plain shapes, one for the primitives). A
// primitive's handle drag and an edit of the selected primitives write
// their new values back.
struct ShapeToolPrimitiveSettings {
    double ovalStartAngle = 0;
    double ovalEndAngle = 0;
    double ovalInnerRadius = 0;
    int32_t rectRadii[4]{};   // top left, bottom left, top right, bottom right
    bool ovalClosePath = true;
    bool rectRadiiLocked = true;
};

// What the active tool accepts: a none stroke, a none fill, and a fill
// taken from the selection as the current fill.
struct ActiveToolColours {
    bool noneStroke = true;
    bool noneFill = true;
    bool fillChangeOnSelection = true;
};

// The primitive a settings edit is of.
enum class ShapeToolPrimitive { kRectangle, kOval };

class ColorManagerTools
{
public:
    virtual ~ColorManagerTools() = default;

    // The active tool's answers; all true while no tool is active.
    virtual ActiveToolColours ActiveTool() = 0;
    // The shape tool's set a rectangle (oval) edit changes: the plain
    // shapes' while the tool draws plain rectangles (ovals), the
    // primitives' otherwise; null without a shape tool.
    virtual ShapeToolPrimitiveSettings* ShapeToolSettings(ShapeToolPrimitive primitive) = 0;
};

// The installed tools, or null.
ColorManagerTools* GetColorManagerTools();
void SetColorManagerTools(ColorManagerTools* tools);
