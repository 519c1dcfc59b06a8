// The examples made through the text tool and its Properties sections.
#pragma once

class CSketchDoc;

namespace kestoexamples {

// An input text made by a click of the text tool and typing, with the
// settings chosen in the tool's sections beforehand.
void BuildTextTool(CSketchDoc& doc);

} // namespace kestoexamples
