// Stand-in for the importer plug-ins: the manager that the import
// dispatcher readies before each import and asks about type codes. It
// loads no plug-in here, so it knows no type and imports nothing; the
// plug-in host replaces this header's content.
#pragma once

#include <cstdint>

#include "mivrel/String.h"

#include <functional>

class AddFormatInterface;
class CDocumentPage;
class CMediaBits;
class CPicShape;

namespace kestoprocore::ui {
class ProgressIndicator;
}

// What a plug-in importer would be; none exists here.
class CExternalImporter;

class CExternalImportManager {
public:
    static CExternalImportManager* GetInstance();
    // Readies the manager (the first call would load the plug-ins); true.
    bool Init();
    // The importer that reads files of the type code; none.
    CExternalImporter* GetImporter(uint32_t typeCode) const { return nullptr; }

    // Hands the file types of the loaded plug-ins to `formats`; none here
    // unless a test stands some in.
    void GetDlgImportStrings(AddFormatInterface* formats);
    using DialogFormatsDouble = std::function<void(AddFormatInterface*)>;
    void SetDialogFormatsDouble(DialogFormatsDouble formats) { m_dialogFormats = std::move(formats); }

    // How often Init ran (the first import readies it).
    int initCount = 0;

private:
    DialogFormatsDouble m_dialogFormats;
};

// The importer plug-ins' context: what an import is for. Only stored and
// handed back here.
class ZNXKestoApplication {
public:
    static ZNXKestoApplication* GetInstance();
    void SetMediaBits(CMediaBits* item) { m_mediaBits = item; }
    CMediaBits* GetMediaBits() const { return m_mediaBits; }
    void SetIsUpdatingMediaBits(bool updating) { m_updatingMediaBits = updating; }
    bool GetIsUpdatingMediaBits() const { return m_updatingMediaBits; }
    void SetIsImportToLibrary(bool toLibrary) { m_importToLibrary = toLibrary; }
    bool GetIsImportToLibrary() const { return m_importToLibrary; }
    // Whether imports may show their own messages and dialogs.
    bool GetShowUI() const { return m_showUI; }
    void SetShowUI(bool show) { m_showUI = show; }

private:
    CMediaBits* m_mediaBits = nullptr;
    bool m_updatingMediaBits = false;
    bool m_importToLibrary = false;
    bool m_showUI = true;
};

namespace UImportFile {

// Offers the file to the plug-in importers; none takes it here: false,
// with `stop` and `plugInAccepted` untouched.
bool Import_ExternalFormatFile(const CString& path, int mode, CPicShape* target, CDocumentPage* page, int passedFlags,
                               signed char* canBeSequence, kestoprocore::ui::ProgressIndicator* progress,
                               bool firstOfBatch, bool& stop, bool& plugInAccepted);

// Tests stand a plug-in importer in (empty: none); it answers what
// Import_ExternalFormatFile answers, and may raise exceptions.
using ExternalImporterDouble = std::function<bool(const CString& path, int mode, CPicShape* target, bool& stop,
                                                  bool& plugInAccepted)>;
void SetExternalImporterDouble(ExternalImporterDouble importer);

} // namespace UImportFile
