// Maps font families that the table of tuned cut-offs does not know to
// families it does ("Tahoma" to "Arial", "Garamond" to "Times", ...).
#pragma once

#include "mivrel/String.h"

#include <vector>

class DodidovFontMapper {
public:
    // The process-wide mapper, built on first use.
    static const DodidovFontMapper& Instance();

    // The replacement of a family, or the name itself. Empty names and names
    // ending in "*" are returned unchanged; names compare exactly.
    CString MapFontName(const char16_t* name) const;

    size_t GetCount() const { return m_entries.size(); }

private:
    struct Entry {
        char16_t name[255];
        char16_t replacement[255];
    };
    DodidovFontMapper() = default;
    static DodidovFontMapper* InitTable();
    static DodidovFontMapper* fInstance;

    std::vector<Entry> m_entries;  // sorted by name in code-unit order
};
