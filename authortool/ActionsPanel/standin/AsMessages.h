// Stand-in for the message table and editor scanner of the script language
// front end, holding what the stored statements use to check themselves: the
// texts of numbered messages and field names, read once from the message
// file ("ActionScriptErrors.xml"), and identifier and dotted-name checks.
// The language front end replaces this header's content; callers keep
// including it.
#pragma once

#include "mivrel/String.h"

// The message file: XML whose start tags "error" and "field", at any depth,
// give a number ("id", 0 when absent) its text ("text"; an element without
// one is ignored). The first text of a number stays.
class AsMsgsInternal
{
public:
    // The file that the first look-up reads; an empty path clears it.
    static void SetErrorFilePath(const CString& path);
    // Reads the message file once per process (a failed read is not
    // repeated); `text`, when given, is read instead of the file.
    static void LoadMessages(const char16_t* text = nullptr);
    // The text of a message; for a number without one, "Unknown error ID #"
    // and the number in at least four digits, and false.
    static bool GetErrorMessage(int id, CString& text);
    static CString GetErrorMessage(int id);
    // The text of a field name; for a number without one, "Unknown field ID
    // #" and the number, and false.
    static bool GetFieldText(int id, CString& text);
    static CString GetFieldText(int id);
};

// The message texts as the editor asks for them.
class CActionScriptMessage
{
public:
    static CString GetErrorMessage(int id) { return AsMsgsInternal::GetErrorMessage(id); }
    static CString GetFieldText(int id) { return AsMsgsInternal::GetFieldText(id); }
};

struct CActionScriptToken
{
    // 500 an identifier, 501 the end of the text, a keyword's id for a
    // reserved word, 502 a number or string literal, otherwise the code of a
    // single character.
    int type = 501;
    CString text;
};

// The editor's scanner over one text: blanks and line breaks between tokens
// are skipped.
class CActionScriptScan
{
public:
    static constexpr int kIdentifier = 500;
    static constexpr int kEnd = 501;
    static constexpr int kLiteral = 502;

    void PushStream(const char16_t* text);
    void GetToken(CActionScriptToken& token);

    // True when the text is one identifier and no reserved word.
    static bool IsValidIdentifier(const char16_t* text);
    // True when the text is an identifier followed by any number of
    // separators and identifiers, then its end; separators are the
    // characters of `separators` (".": a dotted name).
    static bool IsNameList(const CString& text, const char16_t* separators = u".");

private:
    CString m_text;
    int m_position = 0;
};
