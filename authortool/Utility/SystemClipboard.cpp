/*
 * Passes the string's text straight to the nubraui clipboard and keeps no state.
 */
#include "Utility/SystemClipboard.h"

#include "mivrel/String.h"
#include "nubraui/clipboard/Clipboard.h"

namespace SketchUtilities {

void PutStringOnClipboard(const CString& text)
{
    nubraui::clipboard::PutText(text.Str());
}

} // namespace SketchUtilities
