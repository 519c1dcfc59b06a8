// What the Document's saving, testing and exporting methods need of the
// application shell, installed at start-up. An unset entry does nothing:
// no movie window is told its source, no file dialog shows (as if it was
// cancelled).
#pragma once

#include <functional>

#include "mivrel/String.h"

class CSketchDoc;

namespace JSObjDocument {

struct FileServices {
    // Tells the active document, when it is a movie window that a test
    // just opened, which application asked for the test.
    std::function<void(const CString& application)> setSourceAppOfActiveMovie;
    // The save dialog of a movie export with the keys of its title,
    // extension and file type, starting from `path`; true on OK with the
    // chosen file in `path`.
    std::function<bool(CString& path, const char* titleKey, const char* extensionKey, const char* fileTypeKey)>
        browseForExportFile;
    // The Compiler Errors panel: emptied, and whether it lists errors
    // (warnings not counted).
    std::function<void()> clearCompilerErrors;
    std::function<bool()> compilerErrorsExist;
};
// Tests and the installer: the SWF file the document's current publish
// profile names, with its name completed.
CString PublishedMoviePath(CSketchDoc* doc);
void SetFileServices(FileServices services);
const FileServices& GetFileServices();

}  // namespace JSObjDocument
