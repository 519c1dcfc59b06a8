// Stand-in for the error-text table of the language front end: the texts
// of numbered errors and of named fields, read once from the error-text
// file ("ActionScriptErrors.xml"). The parser replaces this header.
#pragma once

#include "mivrel/String.h"

// The error-text file: XML whose start tags "error" and "field", at any
// depth, give a number ("id", 0 when absent) its text ("text"; an element
// without one is ignored). The first text of a number stays.
class AsMsgsInternal
{
public:
    // The file that the first look-up reads; an empty path clears it.
    static void SetErrorFilePath(const CString& path);
    // Reads the error-text file once per process (a failed read is not
    // repeated); `text`, when given, is read instead of the file.
    static void LoadMessages(const char16_t* text = nullptr);
    // The text of an error; for a number without one, "Unknown error ID #"
    // and the number in at least four digits, and false.
    static bool GetErrorMessage(int id, CString& text);
    static CString GetErrorMessage(int id);
    // The text of a field name; for a number without one, "Unknown field ID
    // #" and the number, and false.
    static bool GetFieldText(int id, CString& text);
    static CString GetFieldText(int id);
};
