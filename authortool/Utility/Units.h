// Measurement units of the rulers and number fields.
//
// Unit codes: 0 inches, 1 decimal inches, 2 points, 3 centimetres,
// 4 millimetres, 5 pixels. Distances are in twips (1/20 point).
#pragma once

#include "mivrel/String.h"

// Twips per unit: 1440, 1440, 20, 570, 57, 20. Other codes count as inches.
int UnitFactor(int unit);

// The unit's abbreviation: the text before the first ";" of its localised
// name list (a double quote for inches and other codes, "pt", "cm", "mm", "px").
void GetUnitString(int unit, CString& text);

// twips / UnitFactor(units) with two decimals, trailing "0"s and then a
// trailing "." or "," removed, a blank and the abbreviation.
void FormatUnitString(int units, int twips, CString& out);

// Reads a distance: the leading run of "+-0123456789., " is the number; what
// follows, trailing blanks removed, must be one of the names of a unit's list
// (the number is then in that unit), or nothing (the number is in `units`).
// False for an empty text, no number or an unknown unit.
bool GetDistanceWithUnits(int units, const CString& text, double& twips);

// True when minimum <= value <= maximum (twips). Otherwise shows "Please
// enter a number between @0 and @1." (the bounds in `unit`, two decimals,
// one for millimetres; @1 followed by a blank and the abbreviation) and
// answers false.
bool DDV_MinMaxUnit(int value, int minimum, int maximum, int unit, bool showMessage, bool unused);

// save: parses `text` (GetDistanceWithUnits); on failure shows "This is not
// a valid measurement." and answers false; else stores the distance limited
// to +-2,000,000,000 and truncated toward zero. Not save: formats `value`
// into `text`.
bool DDX_UnitString(CString& text, int units, int& value, bool save, bool validate);
