// The drawing assistant: the user's five drawing-assistance levels (kept in
// the preferences, section "Application", keys "AssistantConnect", ...) and
// the pixel tolerances and recognition parameters derived from them, and
// the snapping distances of the document's grid and guide accuracy.
#pragma once

#include <cstdint>

class CSketchDoc;

struct ASSISTANT {
    uint16_t connect = 2;
    uint16_t curve = 2;
    uint16_t line = 2;
    uint16_t shape = 2;
    uint16_t tap = 2;
    int32_t draw = 6;          // connect distance of stroke ends, pixels
    int32_t drag = 10;         // snapping distance of drags, pixels
    int32_t angleSnap = 10;
    uint32_t curveParams = 0x0300FF00;
    uint32_t lineParams = 0x0A002010;
    uint32_t shapeParams = 0x14004010;
    int32_t hitMin = 2;
    int32_t hitMax = 4;
    int32_t hitHandle = 7;

    // Reads the levels (clamped to 0..3, default 2) and derives the values.
    void Init();
    void Update();
    // Writes the levels; a connect or tap level of 0 is stored as 1.
    void Save();
    // The snap distance of dragged points and transform handles, pixels.
    int32_t ConnectErr() const { return drag; }

    // Grid snapping distance for the document's grid snap accuracy (0 to 3,
    // another value counts as 1), pixels; 0 without a document.
    static int32_t GridErr(const CSketchDoc* doc);
    // Guide snapping distance for the guides snap accuracy (0 to 2).
    static int32_t GuidesErr(const CSketchDoc* doc);
};

extern ASSISTANT gAssistant;
