// The drawing assistant: the user's five assistance levels (0 to 3, kept in
// the preferences, section "Application", keys "AssistantConnect", ...) and
// the pixel tolerances and recognition words derived from them, read by the
// drawing tools and by everything that tests a click against a shape, and
// the snapping distances of the document's grid and guide accuracy.
// One global instance; the application loads the levels at start-up and the
// preferences page changes them, each time followed by Update().
#pragma once

#include <cstdint>

class CSketchDoc;

struct ASSISTANT {
    // Levels, named after their preference keys.
    uint16_t connect = 2;
    uint16_t curve = 2;
    uint16_t line = 2;
    uint16_t shape = 2;
    uint16_t tap = 2;
    // Derived values, pixels unless said otherwise.
    int32_t draw = 6;          // connect distance of stroke ends
    int32_t drag = 10;         // snapping distance of drags
    int32_t angleSnap = 10;    // angle snapping distance
    uint32_t curveParams = 0x0300FF00;
    uint32_t lineParams = 0x0A002010;
    uint32_t shapeParams = 0x14004010;
    int32_t hitMin = 2;        // the smaller click tolerance of points and edges
    int32_t hitMax = 4;        // the larger one
    int32_t hitHandle = 7;     // click tolerance of handles

    // Levels outside 0 to 3 are brought into it; then every derived value
    // is set from the level tables.
    void Update();
    // The snap distance of dragged points and transform handles, pixels.
    int32_t ConnectErr() const { return drag; }

    // The preference and document parts live above the document
    // (DrawingAssistant/Assistant.cpp), which links the preferences and the
    // document.
    // Reads the levels (clamped to 0..3, default 2) and derives the values.
    void Init();
    // Writes the levels; a connect or tap level of 0 is stored as 1.
    void Save();
    // Grid snapping distance for the document's grid snap accuracy (0 to 3,
    // another value counts as 1), pixels; 0 without a document.
    static int32_t GridErr(const CSketchDoc* doc);
    // Guide snapping distance for the guides snap accuracy (0 to 2).
    static int32_t GuidesErr(const CSketchDoc* doc);
};

extern ASSISTANT gAssistant;
