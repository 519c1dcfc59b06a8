#pragma once
// The text form of one sampled value, as the keyframed properties list samples:
// numbers in decimal (doubles in the shortest form that reads back exactly),
// booleans as 1 or 0, a Bezier point as its anchor value. Colours and gradients
// have no text form here and give an empty text.

#include "AnimationCore/src/datatypes/ColorTypes.h"
#include "AnimationCore/src/datatypes/CubicBezierPoint.h"
#include "AnimationCore/src/xml/XmlValueText.h"

namespace AnimationCore::Properties {

inline Utilities::UTF16String PropertyValueText(int v) { return XML::FormatInt64(v); }
inline Utilities::UTF16String PropertyValueText(unsigned int v) { return XML::FormatUInt64(v); }
inline Utilities::UTF16String PropertyValueText(double v) { return XML::FormatDouble(v); }
inline Utilities::UTF16String PropertyValueText(float v) { return XML::FormatDouble(static_cast<double>(v)); }
inline Utilities::UTF16String PropertyValueText(bool v) { return v ? u"1" : u"0"; }
inline Utilities::UTF16String PropertyValueText(const DataTypes::BasicRGBAColor&) { return {}; }
inline Utilities::UTF16String PropertyValueText(const DataTypes::BasicColorGradient&) { return {}; }
inline Utilities::UTF16String PropertyValueText(const DataTypes::CubicBezierPoint& v)
{
    return XML::FormatDouble(v.anchor.value);
}

} // namespace AnimationCore::Properties
