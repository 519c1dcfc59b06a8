#include "nubraui/dialogs/FileDialogs.h"

#include <algorithm>

#include <utility>

namespace nubraui::dialogs {

namespace {

FileDialogBackend& Backend()
{
    static FileDialogBackend backend;
    return backend;
}

int ClampedIndex(const FileDialogRequest& request, int index)
{
    if (request.filters.empty() || index < 0)
        return 0;
    const int last = static_cast<int>(request.filters.size()) - 1;
    return index > last ? last : index;
}

// A file or folder dialog is up: it is modal, and another asked for
// meanwhile (a command queued before it showed, a second press of its key)
// opens nothing.
bool s_dialogUp = false;

class DialogUp {
public:
    DialogUp() { s_dialogUp = true; }
    ~DialogUp() { s_dialogUp = false; }
    DialogUp(const DialogUp&) = delete;
    DialogUp& operator=(const DialogUp&) = delete;
};

FileDialogResult Run(FileDialogKind kind, const FileDialogRequest& request)
{
    FileDialogBackend& backend = Backend();
    if (!backend || s_dialogUp)
        return {};
    const DialogUp up;
    FileDialogRequest clamped = request;
    clamped.filterIndex = ClampedIndex(request, request.filterIndex);
    FileDialogResult result = backend(kind, clamped);
    if (!result.chosen || result.paths.empty())
        return {};
    result.filterIndex = ClampedIndex(request, result.filterIndex);
    return result;
}

} // namespace

FileDialogBackend SetFileDialogBackend(FileDialogBackend backend)
{
    return std::exchange(Backend(), std::move(backend));
}

FileDialogResult OS_FileSaveAsDialog(const FileDialogRequest& request)
{
    FileDialogResult result = Run(FileDialogKind::kSaveAs, request);
    if (!result.chosen)
        return result;
    result.paths.resize(1);
    std::u16string& path = result.paths[0];
    if (!request.filters.empty()) {
        const size_t divider = path.rfind(u'/');
        const std::u16string name = divider == std::u16string::npos ? path : path.substr(divider + 1);
        // Letters A to Z in either case: "PIC.JPG" ends in ".jpg".
        auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
        auto endsWith = [&](const std::u16string& suffix) {
            if (suffix.size() <= 1 || name.size() <= suffix.size())
                return false;
            for (size_t i = 0; i < suffix.size(); ++i)
                if (lower(name[name.size() - suffix.size() + i]) != lower(suffix[i]))
                    return false;
            return true;
        };
        // Any of a filter's extensions ("jpg;jpeg").
        auto offers = [&](const std::u16string& extensions) {
            size_t start = 0;
            for (;;) {
                const size_t end = extensions.find(u';', start);
                const std::u16string one = extensions.substr(start, end == std::u16string::npos ? end : end - start);
                if (one != u"*" && endsWith(u"." + one))
                    return true;
                if (end == std::u16string::npos)
                    return false;
                start = end + 1;
            }
        };
        const size_t chosen = std::min(static_cast<size_t>(std::max(result.filterIndex, 0)), request.filters.size() - 1);
        // A typed extension of one of the offered types chooses that type;
        // the selected type keeps its place when it has that extension too
        // (two types may share one).
        if (offers(request.filters[chosen].extension))
            return result;
        for (size_t i = 0; i < request.filters.size(); ++i)
            if (offers(request.filters[i].extension)) {
                result.filterIndex = static_cast<int>(i);
                return result;
            }
        // A filter of every file ("*") or of several types adds nothing.
        const std::u16string& extension = request.filters[chosen].extension;
        if (!extension.empty() && extension.find_first_of(u"*;") == std::u16string::npos) {
            path += u"." + extension;
            result.extensionAdded = true;
        }
    }
    return result;
}

FileDialogResult OS_FileOpenDialog(const FileDialogRequest& request)
{
    return Run(FileDialogKind::kOpen, request);
}

std::u16string FilterText(const FileFilter& filter)
{
    // The toolkit reads a description's own patterns separated by blanks:
    // "(*.flv;*.f4v)" and "(*.aif,*.aiff)" would each be one pattern that no
    // file matches.
    const size_t own = filter.description.rfind(u"(*");
    if (own != std::u16string::npos) {
        std::u16string text = filter.description;
        const size_t end = std::min(text.find(u')', own), text.size());
        for (size_t i = own; i < end; ++i)
            if (text[i] == u';' || text[i] == u',')
                text[i] = u' ';
        return text;
    }
    std::u16string patterns;
    size_t start = 0;
    while (start <= filter.extension.size()) {
        size_t end = filter.extension.find(u';', start);
        if (end == std::u16string::npos)
            end = filter.extension.size();
        const std::u16string extension = filter.extension.substr(start, end - start);
        if (!extension.empty() || patterns.empty()) {
            if (!patterns.empty())
                patterns += u' ';
            patterns += extension == u"*" ? u"*" : u"*." + extension;
        }
        start = end + 1;
    }
    return filter.description + u" (" + patterns + u")";
}

namespace {

FolderChooserBackend& ChooserBackend()
{
    static FolderChooserBackend backend;
    return backend;
}

} // namespace

FolderChooserBackend SetFolderChooserBackend(FolderChooserBackend backend)
{
    return std::exchange(ChooserBackend(), std::move(backend));
}

int OS_FolderChooserDialog::RunModal()
{
    m_result = {};
    const FolderChooserBackend& backend = ChooserBackend();
    if (!backend || s_dialogUp)
        return 0;
    FolderChooserResult result;
    {
        const DialogUp up;
        result = backend(m_request);
    }
    while (result.path.size() > 1 && result.path.back() == u'/')
        result.path.pop_back();
    if (!result.chosen || result.path.empty())
        return 0;
    m_result = std::move(result);
    return 1;
}

} // namespace nubraui::dialogs
