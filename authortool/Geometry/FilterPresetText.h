// The text forms of a filter preset file's filter lines, shared by the
// filters that write them and the preset reader.
//
// A line is a TAB, the empty element "<filter name="..." key="value" ...
// />" and an LF. Values are never escaped: none can hold a quotation mark,
// "<" or "&".
//   - decimal numbers: at least one integer digit and five fraction digits
//     ("4.00000"), locale-independent;
//   - integers: "%i";
//   - flags: "true" or "false";
//   - colours: "#" and two lower-case hexadecimal digits each of red,
//     green, blue and alpha ("#000000ff").
#pragma once

#include <string>

#include "mivrel/String.h"
#include "playerengine/Geometry.h"

std::string PresetDecimal(double value);
CString GetColorString(SRGB color);
// "high" for 3, "medium" for 2, "low" for anything else.
const char* PresetQualityName(int quality);
// Radians to degrees in single precision (pi = 3.1415927).
float PresetDegrees(float radians);

class PresetLine
{
public:
    explicit PresetLine(const char* kindName);
    void Flag(const char* key, bool on);
    void Number(const char* key, float value);
    void Integer(const char* key, int value);
    void Text(const char* key, const char* value);
    void Text(const char* key, const CString& value);
    void Color(const char* key, SRGB color);
    CString End();

private:
    std::string m_text;
};
