// What the importer plug-in manager hands its file types to: one call per
// category of each type a loaded plug-in reads. The import dialog collects
// its plug-in rows through it.
#pragma once

#include "mivrel/String.h"

class AddFormatInterface {
public:
    virtual ~AddFormatInterface() = default;
    // `extensionText` such as "*.abc", `pattern` the file pattern ("*.abc",
    // possibly several separated by ";"), `description` the type's shown
    // name; `category` one of the plug-in interface's 0x10000001 to
    // 0x10000005.
    virtual void AddFormat(CString& extensionText, CString& pattern, CString& description, long category) = 0;
};
