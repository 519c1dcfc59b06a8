// Importer plug-ins: shared objects ("*.so") in the "Importers" folder of
// the configuration folders that read file formats the application has no
// importer of its own for. The manager loads them on the first import
// (only from those folders; each load and refusal is an Output line), tells
// the import dialog their file types, chooses the plug-in of a file (by its
// type code, its extension, or by asking each one) and runs a plug-in's
// import with the plug-ins' context set to where the content goes.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "services/importersdk/include/ExternalImporterInterface.h"
#include "services/importersdk/context/ImportContext.h"
#include "mivrel/String.h"

class AddFormatInterface;
class CDocumentPage;
class CPicShape;

namespace kestoprocore::ui {
class ProgressIndicator;
}

// One plug-in: its library, its importer interface and its file types.
class CExternalImporter : public ZNXPlugInInterfaceCallback {
public:
    CExternalImporter() = default;
    ~CExternalImporter() override;
    CExternalImporter(const CExternalImporter&) = delete;
    CExternalImporter& operator=(const CExternalImporter&) = delete;

    void InitializationComplete(ExternalInterfaceType type) override;

    // Loads the library and looks up its entries; false when it does not
    // load (reported) or has no importer interface entry.
    bool _LoadImp(const CString& libraryPath);
    // The interface's Initialize; 0 without an interface.
    char ZNXInitialize(ZNXMAC* moduleAccess);
    // False unless loaded; the plug-ins' context gets the active stage view
    // first.
    bool CanImport(const CString& path);
    // File type entry `index`: at most `count` codes (the caller's capacity)
    // are copied into `formatCodes`, `count` then says how many. False past
    // the last entry, when not loaded or without the entry point.
    bool GetTypeN(long index, CString& typeText, CString& extensionPattern, CString& description, long* formatCodes,
                  long& count);
    // One import into `target` (a frame or group) of `page`; `mode` is not
    // used. False when it failed (reported in the Output panel and a box) or
    // there is no target; `cancelled` when the plug-in was cancelled (true).
    bool Import(const CString& path, int mode, CPicShape* target, CDocumentPage* page, int highFlags,
                bool firstOfBatch, bool& cancelled);

    bool IsLoaded() const { return m_loaded; }
    const CString& GetPath() const { return m_path; }
    // An importer whose code lives in the program itself (tests): loaded,
    // with this interface and file type entry.
    void AttachInProcess(ZNXImporterInterface* importer, ZNXGetFileTypeSupportedProc fileTypes, const CString& name);

private:
    bool m_loaded = false;
    ZNXImporterInterface* m_interface = nullptr;
    ZNXGetFileTypeSupportedProc m_fileTypes = nullptr;
    void* m_library = nullptr;
    CString m_path;
};

class CExternalImportManager {
public:
    static CExternalImportManager* GetInstance();
    // Destroys the manager (shutting its plug-ins down) at application end;
    // the next GetInstance makes a fresh one.
    static void DeleteInstance();

    // True once initialised; the first call starts the libraries importers
    // need and loads the plug-ins.
    bool Init();
    // Every file type entry of every plug-in, once per format code.
    void GetDlgImportStrings(AddFormatInterface* sink);
    // The first plug-in with an entry whose extension pattern (after its two
    // first characters) or type text equals `text`, which is upper-cased in
    // place first.
    CExternalImporter* GetImporter(CString& text);
    // The same by the text of a four-character type code.
    CExternalImporter* GetImporter(long typeCode);
    // The first plug-in, in load order, that says it can import the file.
    CExternalImporter* GetImporterByTrying(const CString& path);
    // Loads, initialises and appends the plug-in at `libraryPath`, which must
    // lie in one of the configuration folders' Importers folders.
    bool AddExternalImporter(const CString& libraryPath, kestoprocore::ui::ProgressIndicator* progress);
    // Loads every plug-in of the Importers folders; true.
    bool LoadFromDisk();

    // Initialises and appends an importer made in the program (tests).
    bool AddInProcessImporter(std::unique_ptr<CExternalImporter> importer);
    void SetInterfaceType(int type) { m_interfaceType = type; }
    int GetInterfaceType() const { return m_interfaceType; }
    const std::vector<std::unique_ptr<CExternalImporter>>& GetImporters() const { return m_importers; }
    // The Importers folders searched, in order (they need not exist).
    static std::vector<CString> ImporterFolders();

private:
    CExternalImportManager() = default;
    ~CExternalImportManager();
    bool Append(std::unique_ptr<CExternalImporter> importer);

    int m_interfaceType = 0;
    bool m_initialised = false;
    std::vector<std::unique_ptr<CExternalImporter>> m_importers;
    ZNXMAC m_moduleAccess;

    static CExternalImportManager* s_extImportManager;
};

namespace externalimport {

// The active stage view as a plug-in import sees it: the view (null: none),
// its active layer and frame and the page it shows, and putting them back
// after the import (the layer, the frame, the page unless the view edits a
// symbol in place, then a scan for missing fonts). The application
// installs it; without one there is no view.
struct StageViewAccess {
    std::function<CSketchView*()> activeView;
    std::function<CPicLayer*(CSketchView*)> activeLayer;
    std::function<int(CSketchView*)> activeFrame;
    std::function<CDocumentPage*(CSketchView*)> page;
    std::function<void(CSketchView*, CPicLayer* layer, int frame, CDocumentPage* finalPage)> restore;
    std::function<void*()> drawSupplier;
    std::function<void*()> mainWindow;
};
void SetStageViewAccess(StageViewAccess access);

// Opens what lives while a plug-in's import runs (the closer of progress
// dialogs the plug-in leaves open); what it returns is let go when the
// plug-in returns. Null removes it.
void SetPlugInImportScope(std::function<std::shared_ptr<void>()> open);
// What that opens for one import (null without it).
std::shared_ptr<void> OpenPlugInImportScope();

} // namespace externalimport

namespace UImportFile {

// Offers the file to the importer plug-ins. Without a page only checks that
// a plug-in takes it. `stop` is set when a plug-in cancelled or failed after
// its own message, `plugInAccepted` when the plug-in chosen (by type code,
// extension or asking) started and said it can import the file. `canBeSequence` and `progress` are
// not used.
bool Import_ExternalFormatFile(const CString& path, int mode, CPicShape* target, CDocumentPage* page, int highFlags,
                               signed char* canBeSequence, kestoprocore::ui::ProgressIndicator* progress,
                               bool firstOfBatch, bool& stop, bool& plugInAccepted);

} // namespace UImportFile
