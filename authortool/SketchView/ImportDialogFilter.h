// The rows of the import dialog: the importer plug-ins' file types, the
// sound and image formats the application reads itself, everything it can
// open, and all files; the colour panel's bitmap fill offers image formats
// alone.
#pragma once

#include <vector>

#include "ImportExport/AddFormatInterface.h"
#include "mivrel/String.h"
#include "nubraui/dialogs/FileDialogs.h"

// Collects the plug-ins' file types by category. Category 0x10000001 makes
// the dialog's rows ("Some Format (*.abc)|*.abc|", one after the other, in
// member 8); 0x10000002, 0x10000004 and 0x10000005 gather extension texts
// (members 1 to 3) and file patterns (members 5 to 7).
class BuildImportDialogFilter : public AddFormatInterface {
public:
    BuildImportDialogFilter();
    ~BuildImportDialogFilter() override;

    // A type without extension text or description is ignored.
    void AddFormat(CString& extensionText, CString& pattern, CString& description, long category) override;
    void AddFormattedFormat(const CString& entry, const CString& extensionText, long category);
    void AddWindowsFormat(const CString& pattern, long category);

    // Member 1 to 12.
    const CString& GetMember(int number) const { return m_members[number - 1]; }
    // The composed rows the dialog reads (member 8).
    const CString& GetDialogEntries() const { return m_members[7]; }

private:
    CString m_members[12];
};

// The dialog's rows in order. Without `imagesOnly`: the plug-in rows (when
// the plug-ins load), the eleven fixed sound and image rows, "All Openable
// Formats" (taking the plug-ins' extensions too) and "All Files (*.*)".
// With it, one "All Image Formats" row.
std::vector<nubraui::dialogs::FileFilter> BuildImportDialogRows(bool imagesOnly);

// Splits composed rows ("label|*.abc|label|*.d;*.e|") into (label,
// extensions) rows, the first "*." of each pattern dropped; appends ";" and
// each row's extensions to `extensions`.
void SplitImportDialogEntries(const CString& entries, std::vector<nubraui::dialogs::FileFilter>& rows,
                              CString& extensions);
