// The platform's file dialogs: Save As (one file) and Open (one or more
// files), with file type filters, a starting filter, a suggested name and a
// starting folder.
//
// The interface is free of the toolkit: callers in the document layer build
// and test without it. The toolkit front installs the dialogs that show on
// screen (InstallQtFileDialogs, nubraui/dialogs/QtFileDialogs.h); tests
// install a scripted backend. Without a backend every dialog is cancelled.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace nubraui::dialogs {

struct FileFilter {
    // Shown text, such as "Kesto Document (*.ksa)".
    std::u16string description;
    // Without the dot: "ksa".
    std::u16string extension;
};

struct FileDialogRequest {
    std::u16string title;
    std::vector<FileFilter> filters;
    // The filter selected when the dialog opens (clamped to the list).
    int filterIndex = 0;
    // The name offered in a Save As dialog.
    std::u16string suggestedName;
    // The folder shown first; empty leaves the choice to the toolkit.
    std::u16string initialFolder;
};

struct FileDialogResult {
    // False when the dialog was cancelled.
    bool chosen = false;
    // Full paths of the chosen files (one for Save As).
    std::vector<std::u16string> paths;
    // The filter selected when the dialog closed.
    int filterIndex = 0;
};

enum class FileDialogKind { kSaveAs, kOpen };

using FileDialogBackend = std::function<FileDialogResult(FileDialogKind, const FileDialogRequest&)>;

// Installs the backend (empty: none) and answers the one it replaces.
FileDialogBackend SetFileDialogBackend(FileDialogBackend backend);

// Shows the Save As dialog. A chosen name without the selected filter's
// extension gets it added.
FileDialogResult OS_FileSaveAsDialog(const FileDialogRequest& request);
// Shows the Open dialog for existing files.
FileDialogResult OS_FileOpenDialog(const FileDialogRequest& request);

// The filter text the toolkit shows: the description, with " (*.ext)"
// added when the description has no pattern of its own.
std::u16string FilterText(const FileFilter& filter);

} // namespace nubraui::dialogs
