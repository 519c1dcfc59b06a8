// Reads a keyframe theme (see Theme.h) from XML:
//
//   <ColorThemes version="2">
//     <Color number="247" name="pasteboard">
//       <Key brightness="0" rgba="#2B2B2BFF"/>
//       <Key brightness="1" rgba="#D9D9D9FF"/>
//     </Color>
//   </ColorThemes>
//
// "rgba" is "#RRGGBB" or "#RRGGBBAA"; "name" is for readers only. All or
// nothing: malformed XML, a document type declaration, another root, a
// colour number given twice, a colour without keys, a brightness outside
// 0 to 1 or not rising, or a bad "rgba" leaves the theme as it was, puts
// the reason (with the line) in `error` and answers false.
#pragma once

#include <string>
#include <string_view>

namespace nubraui::ui {

bool ParseKeyframeTheme(std::string_view xml, std::string* error = nullptr);

} // namespace nubraui::ui
