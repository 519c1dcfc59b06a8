// The compiler's message texts as the rest of the application asks for
// them: the texts of error ids and of named fields of the error-text file.
#pragma once

#include "mivrel/String.h"

class AsMsgs {
public:
    // False, with the fallback "Unknown error ID #" text, for an id without
    // a text.
    static bool GetErrorMessage(int id, CString& text);
    static CString GetErrorMessage(int id);
    static CString GetFieldText(int id);
};
