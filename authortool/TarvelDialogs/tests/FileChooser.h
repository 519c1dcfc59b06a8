// Test support of the media dialogs: a file dialog answered by the test.
#pragma once

#include <string>
#include <vector>

#include "nubraui/dialogs/FileDialogs.h"

namespace dialogtest {

// A file dialog that answers with `paths` (none: cancelled), counts its
// runs and keeps what it was asked.
struct FileChooser {
    std::vector<std::u16string> paths;
    int runs = 0;
    std::vector<nubraui::dialogs::FileDialogRequest> requests;
    nubraui::dialogs::FileDialogBackend previous;
    FileChooser()
    {
        previous = nubraui::dialogs::SetFileDialogBackend(
            [this](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest& request) {
                ++runs;
                requests.push_back(request);
                nubraui::dialogs::FileDialogResult result;
                result.chosen = !paths.empty();
                result.paths = paths;
                return result;
            });
    }
    ~FileChooser() { nubraui::dialogs::SetFileDialogBackend(previous); }
};

} // namespace dialogtest
