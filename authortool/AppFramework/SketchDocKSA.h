// The part of a drawing document that only the binary document record
// carries: printer set-up blocks, stored options, the embedded settings
// block and the document's accessibility record. Kept apart from the
// document's own fields; the record reads and writes them as they are.
#pragma once

#include <cstdint>
#include <vector>

#include "Panels/AccessibleInfo.h"
#include "mivrel/String.h"

struct CSketchDocKSAState
{
    uint8_t printOptions[3] = {0, 0, 0};
    uint8_t printLayout = 0;
    int32_t printScale = 0x10000;
    std::vector<uint8_t> printerModeData;
    std::vector<uint8_t> printerNamesData;
    uint8_t printFrameOptions[3] = {0, 0, 0};
    int32_t printFrameOption = 0;
    uint8_t platformMarker = 1;
    // The embedded settings block (present when `hasSettingsBlock`).
    bool hasSettingsBlock = false;
    uint32_t settingsId1 = 0;
    uint16_t settingsId2 = 0;
    uint16_t settingsId3 = 0;
    uint8_t settingsId4[8] = {};
    CString settingsName;
    std::vector<uint8_t> settingsData;
    CAccessibleInfo accessibility;
};

class CDocumentPage;
class CSketchDoc;

// Holds every page of a document loaded for its lifetime (an operation that
// walks all pages loads each once): every scene, then every symbol. When a
// page cannot be loaded the pages held so far are given back, nothing stays
// held, and the document is marked so that the next guard loads nothing.
class StTempLoadAllPages
{
public:
    explicit StTempLoadAllPages(CSketchDoc* doc);
    ~StTempLoadAllPages();
    StTempLoadAllPages(const StTempLoadAllPages&) = delete;
    StTempLoadAllPages& operator=(const StTempLoadAllPages&) = delete;

    // True when every page is held.
    bool LoadAllPages();

    // The guard alive now, and whether it holds every page.
    static StTempLoadAllPages* s_TempAllPagesLoader;
    static bool s_AllLoaded;

private:
    bool Hold(CDocumentPage* first);
    void ReleaseHeld();

    CSketchDoc* m_doc;
    std::vector<CDocumentPage*> m_held;
};

