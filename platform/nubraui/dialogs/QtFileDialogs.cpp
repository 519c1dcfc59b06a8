#include "nubraui/dialogs/QtFileDialogs.h"

#include "nubraui/dialogs/FileDialogs.h"
#include "nubraui/ui/SubView.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStringList>

namespace nubraui::dialogs {

namespace {

QString ToQ(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The widget of the window a dialog opens over: that of the request's
// parent when it is on screen, else the active window.
QWidget* ParentWindow(const FileDialogRequest& request)
{
    if (const auto* view = dynamic_cast<const ui::UI_SubView*>(request.parent))
        if (const ui::SubViewPeer* peer = view->UI_GetPeer())
            if (void* window = peer->PeerPlatformWindow())
                return static_cast<QWidget*>(window);
    return QApplication::activeWindow();
}

FileDialogResult RunQtDialog(FileDialogKind kind, const FileDialogRequest& request)
{
    QFileDialog dialog(ParentWindow(request), ToQ(request.title));
    // The toolkit's own dialog looks the same everywhere and can be driven
    // by tests on the offscreen platform.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (kind == FileDialogKind::kSaveAs) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFiles);
    }
    QStringList filters;
    for (const FileFilter& filter : request.filters)
        filters << ToQ(FilterText(filter));
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters[request.filterIndex]);
    }
    if (kind == FileDialogKind::kSaveAs) {
        // The dialog adds the selected type's extension itself, so the
        // replace question it asks is about the file that will be written.
        // Several extensions, or every file, add none.
        auto suffixFor = [&request](int index) {
            if (index < 0 || index >= static_cast<int>(request.filters.size()))
                return QString();
            const std::u16string& extension = request.filters[static_cast<size_t>(index)].extension;
            return extension.find_first_of(u"*;") == std::u16string::npos ? ToQ(extension) : QString();
        };
        dialog.setDefaultSuffix(suffixFor(request.filterIndex));
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, &filters, suffixFor](const QString& filter) {
                             dialog.setDefaultSuffix(suffixFor(static_cast<int>(filters.indexOf(filter))));
                         });
    }
    if (!request.initialFolder.empty() && QDir(ToQ(request.initialFolder)).exists())
        dialog.setDirectory(ToQ(request.initialFolder));
    if (kind == FileDialogKind::kSaveAs && !request.suggestedName.empty())
        dialog.selectFile(ToQ(request.suggestedName));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    FileDialogResult result;
    for (const QString& path : dialog.selectedFiles())
        result.paths.push_back(QDir::cleanPath(path).toStdU16String());
    result.chosen = !result.paths.empty();
    const qsizetype index = filters.indexOf(dialog.selectedNameFilter());
    result.filterIndex = index < 0 ? request.filterIndex : static_cast<int>(index);
    return result;
}

FolderChooserResult RunQtFolderChooser(const FolderChooserRequest& request)
{
    QFileDialog dialog(QApplication::activeWindow(), ToQ(request.title));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::ReadOnly, (request.options & 4) == 0);
    if (!request.message.empty())
        dialog.setLabelText(QFileDialog::LookIn, ToQ(request.message));
    if (!request.initialFolder.empty() && QDir(ToQ(request.initialFolder)).exists())
        dialog.setDirectory(ToQ(request.initialFolder));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return {true, QDir::cleanPath(dialog.selectedFiles().front()).toStdU16String()};
}

} // namespace

void InstallQtFileDialogs()
{
    SetFileDialogBackend(RunQtDialog);
    SetFolderChooserBackend(RunQtFolderChooser);
}

} // namespace nubraui::dialogs
