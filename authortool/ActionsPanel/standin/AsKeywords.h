// Stand-in for the keyword, built-in function and movie-clip property tables
// of the script language front end, holding the entries the stored statement
// lists render. The language front end replaces this header's content;
// callers keep including it.
#pragma once

#include "mivrel/String.h"

class AsKeywords
{
public:
    static AsKeywords& GetInstance();
    // The source text of a built-in function or a keyword; empty for an id
    // without an entry.
    void GetFunction(int id, CString& text) const;
    void GetKeyword(int id, CString& text) const;
    // True, with its id, when the text is a keyword (exact match).
    bool LookupKeyword(const CString& text, int& id) const;
};

class AsKeyboard
{
public:
    static AsKeyboard& GetInstance();
    // The name of a key code ("<Left>" for 1, ...); the character itself
    // for other codes above 31; empty otherwise.
    CString GetKeyString(int code) const;
};

class AsProperties
{
public:
    static AsProperties& GetInstance();
    // The property name for ids 0 to 21; empty otherwise.
    CString GetPropertyVariable(int id) const;
};

// The script formatter's lock count: while it runs, string literals of
// statements are rendered without escaping.
class AscAutoFormat
{
public:
    static bool InAutoFormat() { return s_lockCount > 0; }
    explicit AscAutoFormat() { ++s_lockCount; }
    ~AscAutoFormat() { --s_lockCount; }
    AscAutoFormat(const AscAutoFormat&) = delete;
    AscAutoFormat& operator=(const AscAutoFormat&) = delete;

private:
    static inline int s_lockCount = 0;
};
