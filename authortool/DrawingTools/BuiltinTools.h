// The built-in tool classes as the tool framework knows them: their bases,
// flags, the operations they override, and the modes and marks other tools
// and the tool commands read. Until the drawing and selection tools do their
// work, each override records its call (`calls`), so that the framework's
// routing can be followed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DrawingTools/FreeXformTool.h"
#include "DrawingTools/GESTURE.h"
#include "DrawingTools/Tool.h"

// Records the calls of the operations a built-in tool overrides.
class ToolCallLog
{
public:
    std::vector<std::string> calls;
    void Record(std::string call) { calls.push_back(std::move(call)); }
};

// The overrides every built-in shell shares: activation, taps and the drag
// sequence, recorded.
template <class Base>
class RecordingToolShell : public Base, public ToolCallLog
{
public:
    void Activate(signed char activate, signed char a, signed char b, int toolIndex) override
    {
        Record(std::string(activate ? "activate " : "deactivate ") + std::to_string(toolIndex));
        Base::Activate(activate, a, b, toolIndex);
    }
    void Tap(CSketchView*, SPOINT p, signed char o, signed char s, signed char c) override
    {
        Record("tap " + Point(p) + Flags(o, s, c));
    }
    void DoubleTap(CSketchView*, SPOINT p, signed char o, signed char s, signed char c) override
    {
        Record("doubletap " + Point(p) + Flags(o, s, c));
    }
    void DragStarted(CSketchView*, SPOINT start, SPOINT last, signed char o, signed char s, signed char c) override
    {
        Record("started " + Point(start) + " " + Point(last) + Flags(o, s, c));
    }
    void DragUpdate(CSketchView*, SPOINT cur, SPOINT prev, SPOINT start, signed char o, signed char s,
                    signed char c) override
    {
        Record("update " + Point(cur) + " " + Point(prev) + " " + Point(start) + Flags(o, s, c));
    }
    void DragFinished(CSketchView*, SPOINT last, SPOINT start, signed char o, signed char s, signed char c) override
    {
        Record("finished " + Point(last) + " " + Point(start) + Flags(o, s, c));
    }
    void DragAborted(CSketchView*, SPOINT last, SPOINT start, signed char o, signed char s, signed char c) override
    {
        Record("aborted " + Point(last) + " " + Point(start) + Flags(o, s, c));
    }
    void DecreaseStrokeSize() override { Record("decrease stroke"); }
    void IncreaseStrokeSize() override { Record("increase stroke"); }

    static std::string Point(SPOINT p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    static std::string Flags(signed char o, signed char s, signed char c)
    {
        return std::string(" ") + char('0' + o) + char('0' + s) + char('0' + c);
    }
};

// Pencil and the shape tools: line, rectangle, oval, both primitives and the
// ink bottle. Its mode (property 33331): 0 to 2 the pencil modes, 3 ink
// bottle, 17 rectangle, 18 oval, 19 line, 20 oval primitive, 21 rectangle
// primitive.
class PENCIL : public RecordingToolShell<KestoTOOL>
{
public:
    static constexpr unsigned int kPropMode = 33331;
    void Activate(signed char activate, signed char a, signed char b, int toolIndex) override;
    int GetToolProperty(unsigned int property) override;
    void SetToolProperty(unsigned int property, int value) override;
    // Sets the mode and the last-used marks of the rectangle and oval.
    void SetMode(int mode);
    int GetMode() const { return mode; }

    // The rectangle and oval settings a new shape takes: one set for the
    // plain shapes, one for the primitives. A primitive's handle drag writes
    // its new values back.
    struct ShapeToolSettings {
        double ovalStartAngle = 0;
        double ovalEndAngle = 0;
        double ovalInnerRadius = 0;
        int32_t rectRadii[4]{};   // top left, bottom left, top right, bottom right
    };
    ShapeToolSettings plainSettings;
    ShapeToolSettings primitiveSettings;

    int mode = 0;
    int pencilMode = 1;
    bool plainRectangleLastUsed = true;
    bool plainOvalLastUsed = true;
};

// Brush and paint bucket (mode 6).
class BRUSH : public RecordingToolShell<KestoTOOL>
{
public:
    BRUSH() { dragStartsOnPress = true; }
    void Activate(signed char activate, signed char a, signed char b, int toolIndex) override;
    virtual bool GetErase() const { return false; }
    int GetMode() const { return mode; }
    int mode = 0;
};

// Eraser (and the tablet eraser end, made with 1); mode 6 the faucet.
class Eraser : public BRUSH
{
public:
    explicit Eraser(int tip) : isTip(tip != 0) {}
    bool GetErase() const override { return true; }
    void Activate(signed char activate, signed char a, signed char b, int toolIndex) override;
    void OnToolDblClk() override { Record("tool double click"); }
    bool isTip;
};

// Lasso and magic wand (property 33120 true while it acts as the wand).
class CLassoTool : public RecordingToolShell<KestoTOOL>
{
public:
    static constexpr unsigned int kPropMagicWand = 33120;
    void Activate(signed char activate, signed char a, signed char b, int toolIndex) override;
    int GetToolProperty(unsigned int property) override;
    void SetToolProperty(unsigned int property, int value) override;
    bool magicWand = false;
};

class CPolygonSelectTool : public RecordingToolShell<KestoTOOL>
{
public:
    CPolygonSelectTool() { tapOnPress = true; }
    void Activate(signed char activate, signed char a, signed char b, int toolIndex) override;
    // Ends a polygon selection in progress.
    void FinishSelection(CSketchView*, bool, bool, bool) { Record("finish selection"); }
    // Set when the polygon lasso is activated, cleared when the lasso is.
    static inline bool polygonLassoLastUsed = false;
};

class CBezierSelectTool : public RecordingToolShell<TOOL>
{
};

class CBezierPenTool : public RecordingToolShell<KestoTOOL>
{
};

class CTextTool : public RecordingToolShell<TOOL>
{
public:
    CTextTool() { endTextOnActivate = false; }
};

class CTextLinkContainersTool : public CTextTool
{
};

class CFillTransformTool : public RecordingToolShell<KestoTOOL>
{
public:
    int GetViewMode() override { return 3; }
};

class ThreeDTransform : public RecordingToolShell<KestoTOOL>
{
public:
    // The view's 3D translation handle mode.
    int GetViewMode() override { return 14; }
};

class ThreeDRotate : public RecordingToolShell<KestoTOOL>
{
public:
    // The view's 3D rotation handle mode.
    int GetViewMode() override { return 13; }
};

class CEyeDropperTool : public RecordingToolShell<TOOL>
{
};

class CHandTool : public RecordingToolShell<TOOL>
{
public:
    static constexpr unsigned int kHandCursor = 15027;
    CHandTool() { cursorID = kHandCursor; }
    void OnToolDblClk() override { Record("tool double click"); }
};

class CMagnifyTool : public RecordingToolShell<KestoTOOL>
{
};
