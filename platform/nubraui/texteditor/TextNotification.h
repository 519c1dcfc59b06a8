// The code editor component's record of one event (see TextEditor.h), in
// a header of its own and without dependencies, so that the document's
// script containers can take it without the toolkit.
#pragma once

#include <string>

namespace nubratexteditor {

// The component's record of one event.
struct UI_TextNotification {
    // Codes of the events.
    enum Code : int {
        kCharAdded = 1,           // a character was typed: character
        kSavePointReached = 2,
        kSavePointLeft = 3,
        kUpdateUI = 7,            // the caret or the selection moved, or the text changed
        kModified = 8,            // the text, a style or a marker changed: position, length, flags
        kMarginClick = 10,        // position, margin, modifiers; line and marker present filled in
        kCompletionChanged = 21,  // the completion list's choice: position (row), text, accept
        kCompletionEnded = 24,    // the list closed: character (0 when cancelled)
        kCharDeleted = 25,        // the user deleted text: position, length
    };
    // Modification flags (kModified).
    enum ModFlags : unsigned {
        kInsertText = 0x1,
        kDeleteText = 0x2,
        kChangeStyle = 0x4,
        kPerformedUser = 0x10,
        kPerformedUndo = 0x20,
        kPerformedRedo = 0x40,
        kChangeMarker = 0x200,
    };

    int code = 0;
    int position = -1;
    int character = 0;
    std::string text;
    int length = 0;
    bool accept = false;
    unsigned modificationFlags = 0;
    // Bit n: marker n changed (a marker change the node made).
    unsigned changedMarkers = 0;
    int linesAdded = 0;
    int margin = -1;
    int modifiers = 0;
    // Filled on a margin click.
    int line = -1;
    bool markerPresent = false;
};

} // namespace nubratexteditor
