// Plain text on the system clipboard.
#pragma once

class CString;

namespace SketchUtilities {

// Puts the text on the system clipboard as plain text (replacing what it
// held).
void PutStringOnClipboard(const CString& text);

} // namespace SketchUtilities

using SketchUtilities::PutStringOnClipboard;
