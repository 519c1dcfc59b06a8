// "ZNXUtilsModule" 6.0: the Output panel, a preference store of the
// plug-in's own (section "Importers\<section>", one name without path
// separators), guides, the importer folder, text encoding conversions, the
// stage view's rectangle, the hidden-layer export setting, redrawing and
// the application's language. Copies into a caller's buffer stop at its
// count and end with a terminator unless stated.
#pragma once

#include "ZNXTypes.h"

class ZNXUtilsModule {
public:
    virtual int OutputWindowClear() = 0;
    // The line and a line break.
    virtual int OutputWindowAddLineUC(const char16_t* line) = 0;
    virtual int OutputWindowAddLine(const char* line) = 0;
    // 0 for a key never written. A section that is not one plain name
    // (empty, ".", "..", a "/" or "\") answers 9.
    virtual int KestoPreferenceGetInt32UC(const char16_t* section, const char16_t* key, unsigned long& value) = 0;
    virtual int KestoPreferenceGetInt32(const char* section, const char* key, unsigned long& value) = 0;
    // At most count - 1 units and a terminator; nothing for count 0.
    virtual int KestoPreferenceGetStringUC(const char16_t* section, const char16_t* key, char16_t* buffer,
                                           unsigned long count) = 0;
    // At most size bytes, the terminator included, in the system encoding.
    virtual int KestoPreferenceGetString(const char* section, const char* key, char* buffer, unsigned long size) = 0;
    // 15 when the store refuses the value.
    virtual int KestoPreferenceSetInt32UC(const char16_t* section, const char16_t* key, unsigned long value) = 0;
    virtual int KestoPreferenceSetInt32(const char* section, const char* key, unsigned long value) = 0;
    virtual int KestoPreferenceSetStringUC(const char16_t* section, const char16_t* key, const char16_t* value) = 0;
    virtual int KestoPreferenceSetString(const char* section, const char* key, const char* value) = 0;
    // Do nothing: the application shows no import preferences for plug-ins.
    virtual int LaunchKestoPSDFileImportPrefDialog() = 0;
    virtual int LaunchKestoAIFileImportPrefDialog() = 0;
    // A guide at `position` twips on the page (any page handle); the
    // document's guides are shown.
    virtual int AddGuide(void* page, unsigned long position, bool vertical) = 0;
    // At most size - 1 bytes and a terminator (code page 0xFFFF: the
    // system's).
    virtual int ConvertUnicodeToMultiByte(const char16_t* source, char* buffer, unsigned long size,
                                          unsigned long codePage) = 0;
    // At most count units, no terminator; `written` is the number of units.
    virtual int ConvertMultiByteToUnicode(char* source, unsigned long size, char16_t* buffer, unsigned long count,
                                          unsigned long codePage, unsigned long& written) = 0;
    // The user's "Importers" folder, or the application's when the user has
    // none.
    virtual int GetImportDirectory(char* buffer, unsigned long size) = 0;
    virtual int GetImportDirectoryUC(char16_t* buffer, unsigned long count) = 0;
    // No address look-up is offered: the procedure becomes null, 4.
    virtual int GetVuddGetAddressProc(void* (*&procedure)(const char*, const char*, const char*)) = 0;
    // 4 without a stage view.
    virtual int GetCurrentViewRect(ZNXRect& out) = 0;
    // Whether publishing takes hidden layers; 4 without a document.
    virtual int SetDoExportHiddenLayersFlag(bool exportHidden) = 0;
    virtual int Invalidate(void* object) = 0;
    // The interface language code ("en_US"), at most 32 bytes with its
    // terminator.
    virtual int GetApplicationLongISOLang(char* buffer) = 0;
    virtual ~ZNXUtilsModule() = default;
};
