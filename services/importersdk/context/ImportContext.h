// What the application's import code and importer plug-ins share, below
// the modules themselves: the import context (where the current import
// goes), the flag that a plug-in's import runs, the module descriptors and
// lists that module access reads, and the library item records handed out
// during one import.
#pragma once

#include "mivrel/Collections.h"
#include "mivrel/Object.h"
#include "mivrel/String.h"
#include "services/importersdk/include/ZNXTypes.h"

class CDocumentPage;
class CMediaBits;
class CPicFrame;
class CPicLayer;
class CPicShape;
class CSketchView;

// Set while a plug-in's import runs: module edits then open no undo steps
// of their own and become part of the import's.
extern bool g_bImporting;

// The target of the current import, left here by the import code before it
// calls a plug-in; one for the process.
class ZNXKestoApplication {
public:
    static ZNXKestoApplication* GetInstance();

    void SetLayer(CPicLayer* layer) { m_layer = layer; }
    CPicLayer* GetLayer() const { return m_layer; }
    void SetFrame(CPicFrame* frame) { m_frame = frame; }
    CPicFrame* GetFrame() const { return m_frame; }
    void SetGroup(CPicShape* group) { m_group = group; }
    CPicShape* GetGroup() const { return m_group; }
    void SetDocPage(CDocumentPage* page) { m_docPage = page; }
    CDocumentPage* GetDocPage() const { return m_docPage; }
    void SetFinalDocPage(CDocumentPage* page) { m_finalDocPage = page; }
    CDocumentPage* GetFinalDocPage() const { return m_finalDocPage; }
    void SetView(CSketchView* view) { m_view = view; }
    CSketchView* GetView() const { return m_view; }
    void SetAppDrawSupplier(const void* supplier) { m_drawSupplier = supplier; }
    const void* GetAppDrawSupplier() const { return m_drawSupplier; }
    void SetMainTopLevelWindow(void* window) { m_mainWindow = window; }
    void* GetMainTopLevelWindow() const { return m_mainWindow; }
    void SetIsImportToLibrary(bool toLibrary) { m_importToLibrary = toLibrary; }
    bool GetIsImportToLibrary() const { return (m_importToLibrary & 1) != 0; }
    void SetIsImportToGroup(bool toGroup) { m_importToGroup = toGroup; }
    bool GetIsImportToGroup() const { return (m_importToGroup & 1) != 0; }
    void SetMediaBits(CMediaBits* item) { m_mediaBits = item; }
    CMediaBits* GetMediaBits() const { return m_mediaBits; }
    void SetIsUpdatingMediaBits(bool updating) { m_updatingMediaBits = updating; }
    bool GetIsUpdatingMediaBits() const { return (m_updatingMediaBits & 1) != 0; }
    // Whether plug-ins, modules and the import commands may show dialogs.
    void SetShowUI(bool show) { m_showUI = show; }
    bool GetShowUI() const { return (m_showUI & 1) != 0; }

private:
    CPicLayer* m_layer = nullptr;
    CPicFrame* m_frame = nullptr;
    CPicShape* m_group = nullptr;
    CDocumentPage* m_docPage = nullptr;
    CDocumentPage* m_finalDocPage = nullptr;
    CSketchView* m_view = nullptr;
    const void* m_drawSupplier = nullptr;
    void* m_mainWindow = nullptr;
    unsigned char m_importToLibrary = 0;
    unsigned char m_importToGroup = 0;
    CMediaBits* m_mediaBits = nullptr;
    unsigned char m_updatingMediaBits = 0;
    unsigned char m_showUI = 1;
};

// A module as plug-ins find it: its name, its version (0x60000 is 6.0) and
// the module object (null until the module is installed).
class ZNXModuleInfoDescriptor : public CObject {
public:
    ZNXModuleInfoDescriptor(const char* name, unsigned long version, const void* module);
    CString name;
    unsigned long long version;
    const void* module;
};

// A list of module descriptors; each module access object makes its own
// copy of the version 6.0 list on its first acquisition.
class ZNXModuleList : public CObList {
    DECLARE_DYNCREATE(ZNXModuleList)
public:
    ZNXModuleList() : CObList(10) {}
    ~ZNXModuleList() override = default;
    // 0 and the module of the first descriptor of exactly that name whose
    // major version equals the one asked for and whose minor version is not
    // lower; 1 otherwise (`*module` untouched). A descriptor whose module is
    // not installed matches nothing.
    int GetModuleInstance(void** module, const CString& name, unsigned long version) const;
};

// The thirteen descriptors of version 6.0, head first: graphics, scene,
// dialog, library, text, math, item instance, utils, movie, bitmap, layer,
// frame, shape.
ZNXModuleList& ZNXModuleList_v6_0();
// The descriptor of that name in the version 6.0 list (null: none); the
// modules give it their object when they are installed.
ZNXModuleInfoDescriptor* ZNXFindDescriptor_v6_0(const char* name);

// Library item records handed out during the current import.
CObArray& ZNXLibraryIDs();
// Deletes them; run after each plug-in import returns.
void ZNXCleanupLibraryIDs();

// UTF-8 from a plug-in as UTF-16, up to its zero byte; bytes that are no
// UTF-8 become U+FFFD. Null gives the empty text.
CString ConvertImporterToCString(const char* utf8);
