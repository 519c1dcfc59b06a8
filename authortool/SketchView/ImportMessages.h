// What an import tells the user about the files it could not bring in.
#pragma once

#include <string>

enum class ImportFailure {
    kNoMemory,    // "...because there was not enough memory."
    kUnreadable,  // "...because there were problems reading them."
};

// One message box for files that were not imported, with `reason` added in
// brackets when one is known; `flags` and `force` as for DisplayMessageBox.
void ShowImportFailure(ImportFailure failure, unsigned flags, bool force, const std::u16string& reason = {});

// After a run of imports: the memory message when a file lacked memory, and
// the reading message when others failed, unless the run was cancelled or
// the application shows no interface.
void ShowImportMessages(int memoryFailures, int failures, bool cancelled);
