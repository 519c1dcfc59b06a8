// The ticks and labels of a stage ruler: the tick tables of fractional
// units (sixty-fourths) and decimal ones (hundredths), the choice of a table
// row for the zoom, and the ticks of a span of the ruler.
//
// Units: ruler positions are pixels, with ruler position 0 at the
// document's 0; a sub-unit is a sixty-fourth (fractional) or a hundredth
// (decimal) of a ruler unit; scales are 16.16 pixels per twip (3277 is
// 100 %).
#pragma once

#include <cstdint>
#include <vector>

namespace rulerticks {

// One row of a tick table: a tick every `step` sub-units; the pattern
// starts at a multiple of `period` units and repeats every `count` ticks
// (count × step = period × sub-units per unit). A pattern byte's bit 0 asks
// for a label; the byte shifted right by one is the tick's height code.
struct Row {
    uint16_t period;
    uint16_t step;
    uint32_t count;
    const uint8_t* pattern;
};

// Sub-units per unit: 100 decimal, 64 fractional.
int32_t SubUnits(bool decimal);
// The table's rows, smallest step first.
const std::vector<Row>& Table(bool decimal);

// numerator ÷ j with j a 16.16 value, rounded half away from zero; a
// quotient beyond the 32-bit range, or j = 0, gives the largest 32-bit
// value of the quotient's sign.
int32_t RoundedQuotient(int64_t numerator, int32_t j);
// Pixels per sub-unit (16.16): twips per unit × scale ÷ sub-units.
int32_t PixelsPerSubUnit(int32_t twipsPerUnit, int32_t scale, bool decimal);
// The first row whose step is at least `minStep` sub-units; the last row
// when none is.
const Row& ChooseRow(bool decimal, int32_t minStep);

struct Tick {
    int32_t subUnit = 0;   // document position in sub-units
    int32_t position = 0;  // ruler pixels
    int32_t length = 0;    // pixels, up from the edge next to the stage
    bool label = false;
    int32_t labelValue = 0;   // whole units, negative left of or above the origin
};

// The ticks of ruler positions `start` to `end` (pixels), 16 pixels of
// margin at both ends, spaced at least about three pixels apart, for a
// ruler `thickness` pixels wide. None when the scale gives no size.
std::vector<Tick> Ticks(int32_t twipsPerUnit, int32_t scale, bool decimal, float start, float end,
                        float thickness = 16);

// The ruler position of a document position in twips.
int32_t TwipsToRuler(int32_t twips, int32_t scale);

} // namespace rulerticks
