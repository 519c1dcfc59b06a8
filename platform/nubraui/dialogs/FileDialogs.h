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
#include <utility>
#include <string>
#include <vector>

namespace nubraui::ui {
class UI_Node;
}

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
    // The window the dialog opens over (the dialog window that asks for
    // the file); null: the application's active window.
    const ui::UI_Node* parent = nullptr;
};

struct FileDialogResult {
    // False when the dialog was cancelled.
    bool chosen = false;
    // Full paths of the chosen files (one for Save As).
    std::vector<std::u16string> paths;
    // The filter selected when the dialog closed.
    int filterIndex = 0;
    // Save As: the chosen type's extension was added to the name given, so
    // a replace question the dialog asked was about another name.
    bool extensionAdded = false;
};

enum class FileDialogKind { kSaveAs, kOpen };

using FileDialogBackend = std::function<FileDialogResult(FileDialogKind, const FileDialogRequest&)>;

// Installs the backend (empty: none) and answers the one it replaces.
FileDialogBackend SetFileDialogBackend(FileDialogBackend backend);

// Shows the Save As dialog. A chosen name that ends in the extension of one
// of the filters is kept, and that filter becomes the chosen one; any other
// name gets the selected filter's extension added.
FileDialogResult OS_FileSaveAsDialog(const FileDialogRequest& request);
// Shows the Open dialog for existing files.
FileDialogResult OS_FileOpenDialog(const FileDialogRequest& request);
// One file or folder dialog is up at a time: asked for while one is up,
// another shows nothing and answers as if cancelled.

// The filter text the toolkit shows: the description, with " (*.ext)"
// added when the description has no pattern of its own. An extension list
// separated by ";" gives one pattern each ("jpg;jpeg": "(*.jpg *.jpeg)");
// the extension "*" matches every file. A description's own patterns are
// separated by blanks, as the toolkit reads them ("(*.flv;*.f4v)" is shown
// as "(*.flv *.f4v)").
std::u16string FilterText(const FileFilter& filter);

// ----- The folder chooser: one existing folder.
struct FolderChooserRequest {
    std::u16string title;
    // The text shown above the folders; empty for none.
    std::u16string message;
    // The folder shown first; empty or missing leaves the choice to the toolkit.
    std::u16string initialFolder;
    // Bit 4: the user may make a new folder in the dialog.
    unsigned options = 0;
};

struct FolderChooserResult {
    // False when the dialog was cancelled.
    bool chosen = false;
    // The chosen folder's full path, without a trailing "/".
    std::u16string path;
};

using FolderChooserBackend = std::function<FolderChooserResult(const FolderChooserRequest&)>;

// Installs the backend (empty: none, every chooser is cancelled) and answers
// the one it replaces.
FolderChooserBackend SetFolderChooserBackend(FolderChooserBackend backend);

// The folder chooser dialog: set up, then run modally.
class OS_FolderChooserDialog {
public:
    explicit OS_FolderChooserDialog(unsigned options = 0) { m_request.options = options; }
    void SetTitle(std::u16string title) { m_request.title = std::move(title); }
    void SetMessage(std::u16string message) { m_request.message = std::move(message); }
    void SetInitialFolder(std::u16string folder) { m_request.initialFolder = std::move(folder); }
    const FolderChooserRequest& GetRequest() const { return m_request; }
    // 1 when a folder was chosen, 0 when cancelled.
    int RunModal();
    // The chosen folder (empty until RunModal answered 1).
    const std::u16string& GetFolderPath() const { return m_result.path; }

private:
    FolderChooserRequest m_request;
    FolderChooserResult m_result;
};

} // namespace nubraui::dialogs
