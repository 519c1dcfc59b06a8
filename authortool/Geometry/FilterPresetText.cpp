/*
 * Builds one filter element as text: the constructor opens it, each typed adder turns its value
 * into characters and hands them to the plain Text method, and End closes the element. The pieces
 * gather in m_text as UTF-8 in call order, so attributes appear in the order the filters add them.
 */
#include "Geometry/FilterPresetText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

std::string PresetDecimal(double value)
{
    if (!std::isfinite(value))
        value = 0;
    // The largest double has 309 integer digits; with sign, point and five decimals that makes 316
    // characters, so 400 hold any finite value.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 5);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0.00000");
}

CString GetColorString(SRGB color)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x%02x", color.rgb.red, color.rgb.green, color.rgb.blue,
                  color.rgb.alpha);
    return CString(buffer);
}

const char* PresetQualityName(int quality)
{
    return quality == 3 ? "high" : quality == 2 ? "medium" : "low";
}

float PresetDegrees(float radians)
{
    return radians * 180.0f / 3.1415927f;
}

PresetLine::PresetLine(const char* kindName) : m_text("\t<filter name=\"")
{
    m_text += kindName;
    m_text += '"';
}

void PresetLine::Text(const char* key, const char* value)
{
    m_text += ' ';
    m_text += key;
    m_text += "=\"";
    m_text += value;
    m_text += '"';
}

void PresetLine::Text(const char* key, const CString& value)
{
    // The temporary UTF-8 string lives until the inner call returns, so its pointer stays valid.
    Text(key, value.ToUtf8().c_str());
}

void PresetLine::Flag(const char* key, bool on)
{
    Text(key, on ? "true" : "false");
}

void PresetLine::Number(const char* key, float value)
{
    Text(key, PresetDecimal(value).c_str());
}

void PresetLine::Integer(const char* key, int value)
{
    Text(key, std::to_string(value).c_str());
}

void PresetLine::Color(const char* key, SRGB color)
{
    Text(key, GetColorString(color));
}

CString PresetLine::End()
{
    return CString::FromUtf8(m_text + "/>\n");
}
