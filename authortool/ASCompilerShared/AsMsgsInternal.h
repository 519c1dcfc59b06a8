// The message table of the compiler: the texts of numbered messages and of
// named fields, and the built-in object names, read once per process from
// the message file ("ActionScriptErrors.xml"); and the two identifier
// checks made beside it: a name that differs from a built-in object name
// only in letter case (AsCaseCheck), and names given twice in one
// declaration (AsUniqueCheck).
//
// The message file is XML whose start tags, at any depth, are read:
// "error" and "field" give a number ("id", decimal, 0 when absent or
// outside the int range) its text ("text"; without one the element adds
// nothing); "object" lists a built-in object name ("id"). The first entry
// of a number or name stays. Message texts may hold "%1" to "%3", which
// the compile context fills with the texts of a report.
//
// The tables are process-wide, filled by the first look-up of any kind and
// never changed afterwards (a failed read is not repeated). Main thread.
#pragma once

#include <set>

#include "mivrel/String.h"

class AsParse;

class AsMsgsInternal {
public:
    // The file that the first look-up reads; an empty path clears it. A
    // table read already is read again from a new path whose file is there.
    static void SetErrorFilePath(const CString& path);
    // Reads the message file once per process; `text`, when given, is read
    // instead of the file.
    static void LoadMessages(const char16_t* text = nullptr);
    // The text of a message; for a number without one, "Unknown error ID
    // #" and the number in at least four digits, and false.
    static bool GetErrorMessage(int id, CString& text);
    static CString GetErrorMessage(int id);
    // The text of a field name; for a number without one, "Unknown field
    // ID #" and the number, and false.
    static bool GetFieldText(int id, CString& text);
    static CString GetFieldText(int id);
    // True, with the built-in name as written, when `name` equals a
    // built-in object name but for letter case (a name written exactly
    // like the object is no conflict).
    static bool CheckIdentifierForConflict(const CString& name, CString& objectName);
};

// The case check of one parser: warns once per built-in name about an
// identifier written like it in another letter case.
class AsCaseCheck {
public:
    explicit AsCaseCheck(AsParse* parser) : m_parser(parser) {}

    // False after a warning (1195 in strict mode or above player 6, else
    // 1082); true otherwise, and always inside a class or interface
    // declaration.
    bool CheckIdentifier(const CString& name);

private:
    AsParse* m_parser;
    std::set<CString> m_warned;
};

// Names of one declaration, compared with or without regard to case.
class AsUniqueCheck {
public:
    explicit AsUniqueCheck(bool caseSensitive) : m_caseSensitive(caseSensitive) {}

    // True for a new name (which is added); false when it is there.
    bool Insert(const CString& name);

private:
    bool m_caseSensitive;
    std::set<CString> m_names;
};
