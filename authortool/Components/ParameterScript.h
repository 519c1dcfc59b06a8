// The script a published movie runs to give a component instance its
// parameter values, and the script literals it is written with. No text of
// the document becomes code: names that are no script names write nothing,
// texts are written as escaped string literals unless they are numbers,
// booleans or string literals already.
#pragma once

#include <cstdint>
#include <functional>

#include "mivrel/String.h"

// What the published movie asks for and where it goes.
struct ParameterScriptTarget {
    // The player version of the movie and its script version (1 to 3).
    int playerVersion = 0;
    int actionScriptVersion = 1;
    // The folder of the movie being written, ending in '/'; video skins are
    // copied there.
    CString outputFolder;
    // The movie's warning that the player cannot set variables; null shows
    // none.
    std::function<void()> warnSetVariable;
    // Whether a text is a script identifier; null takes letters, digits, '_'
    // and '$' not starting with a digit.
    std::function<bool(const CString&)> isIdentifier;
    // An Output panel line; null writes to the trace host.
    std::function<void(const CString&)> outputLine;
};

// The text as a double-quoted script literal that reads back as it is.
CString PutInQuotes(const CString& text);
// The trimmed text as a literal: a string literal kept from player 6 on
// when it is one whole literal, a number without leading zeros and plus
// signs, true or false bare from player 6 on (not for a List's value),
// anything else quoted.
CString TryToPutInQuotes(const CString& text, int playerVersion, bool listValue);
// The file's modification time in seconds since 1970; raises the integer
// exception 1 when there is no such file.
uint64_t GetFileDate(const char16_t* path);
