#include "nubraui/dialogs/QtFileDialogs.h"

#include "nubraui/controls/Dialog.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "nubraui/ui/SubView.h"

#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QAbstractItemView>
#include <QFileDialog>
#include <QAbstractButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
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

// While the name field shows its list of names, a click on one of the
// dialog's buttons (Open, Cancel) closes the list and presses the button:
// the list would take the click for itself, and a full path typed would
// need Open twice.
class ButtonsThroughNameList : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* list = qobject_cast<QWidget*>(watched);
        if (!list || event->type() != QEvent::MouseButtonPress)
            return false;
        auto* press = static_cast<QMouseEvent*>(event);
        if (list->rect().contains(press->position().toPoint()))
            return false;
        auto* dialog = qobject_cast<QWidget*>(parent());
        const QPoint global = press->globalPosition().toPoint();
        QWidget* under = dialog ? dialog->childAt(dialog->mapFromGlobal(global)) : nullptr;
        auto* button = qobject_cast<QAbstractButton*>(under);
        if (!button || !button->isEnabled() || press->button() != Qt::LeftButton)
            return false;
        list->hide();
        button->click();
        return true;
    }
};

// Return or Enter while the name list shows takes the name chosen in the
// list, if any, and then opens (or saves) as Return in the field does: a
// full path typed needs one Return, not one for the list and another.
class ReturnThroughNameList : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // The list completes the name first, then the dialog takes it.
        if (auto* dialog = qobject_cast<QFileDialog*>(parent()))
            QMetaObject::invokeMethod(
                dialog,
                [dialog] {
                    if (dialog->isVisible())
                        static_cast<QDialog*>(dialog)->accept();
                },
                Qt::QueuedConnection);
        return false;
    }
};

void LetButtonsThroughTheNameList(QFileDialog& dialog)
{
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (QCompleter* completer = name ? name->completer() : nullptr)
        if (QAbstractItemView* list = completer->popup()) {
            list->installEventFilter(new ButtonsThroughNameList(&dialog));
            list->installEventFilter(new ReturnThroughNameList(&dialog));
        }
}

FileDialogResult RunQtDialog(FileDialogKind kind, const FileDialogRequest& request)
{
    // Nobody would answer it in an unattended run.
    if (controls::UI_Dialog::IsUnattended())
        return {};
    QFileDialog dialog(ParentWindow(request), ToQ(request.title));
    // The toolkit's own dialog looks the same everywhere and can be driven
    // by tests on the offscreen platform.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    LetButtonsThroughTheNameList(dialog);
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
    if (controls::UI_Dialog::IsUnattended())
        return {};
    QFileDialog dialog(QApplication::activeWindow(), ToQ(request.title));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    LetButtonsThroughTheNameList(dialog);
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
