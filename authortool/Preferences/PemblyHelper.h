// Opt-in usage reports: the program's four logging calls, turned into events
// and data groups of the usage-report library. Nothing is logged without the
// library's log handle; whether the user agreed is the library's business.
#pragma once

#include "mivrel/String.h"

struct PemblyLogSession;

class PemblyHelper {
public:
    // Starts the library once (a failed attempt is not repeated) and logs the
    // start-up event; whether a log handle exists.
    static bool InitializePembly();
    static void TerminatePembly();

    // All texts zero-terminated; the sub-category and the suffix may be null.
    // One event, named name + " " + suffix when the suffix is not empty.
    static void LogPemblyEvent(const char16_t* category, const char16_t* subCategory, const char16_t* name,
                               const char16_t* suffix);
    // One event and a data group holding key = value in decimal.
    static void LogPemblyInteger(const char16_t* category, const char16_t* subCategory, const char16_t* name,
                                 const char16_t* key, int value, const char16_t* suffix);
    // One event and a data group of the publish options; nothing when no
    // format is published.
    static void LogPemblyPublish(const char16_t* category, const char16_t* subCategory, const char16_t* name,
                                 bool swf, const CString& playerName, bool html, bool gif, bool png, bool jpeg);
    // One event and a data group of a sprite sheet's options.
    static void LogPemblySpriteSheetPublish(const char16_t* category, const char16_t* subCategory,
                                            const char16_t* name, const CString& layoutFormat,
                                            const CString& imageExtension, int colorDepth, bool alpha,
                                            unsigned imageSize, const CString& packingAlgorithm, unsigned sheetWidth,
                                            unsigned sheetHeight, bool autosized, unsigned frameCount,
                                            unsigned symbolCount);

    // Tests log into a session of their own (null: back to none); the library
    // is then not started.
    static void UseLogSession(PemblyLogSession* session);
};
