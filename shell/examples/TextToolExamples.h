// The examples made through the text tool and its Properties sections.
#pragma once

class CSketchDoc;

namespace kestoexamples {

// An input text made by a click of the text tool and typing, with the
// settings chosen in the tool's sections beforehand.
void BuildTextTool(CSketchDoc& doc);
// A dynamic text named "score" in DejaVu Sans, 24 points, red, centred: a
// text the tool made, changed in the Properties panel's text sections
// while selected.
void BuildTextFields(CSketchDoc& doc);

} // namespace kestoexamples
