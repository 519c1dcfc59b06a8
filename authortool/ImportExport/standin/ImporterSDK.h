// The least of the importer SDK that the plug-in host needs until the SDK
// itself exists: the plug-ins' application context (what an import is for,
// only stored and handed back), the module access record, the table of
// library ids handed to plug-ins, and the flag that an import runs.
#pragma once

#include <cstdint>
#include <vector>

class CDocumentPage;
class CMediaBits;
class CPicFrame;
class CPicLayer;
class CPicShape;
class CSketchView;

// Set while a plug-in's import runs.
extern bool g_bImporting;

// The importer SDK's module access record handed to a plug-in's Initialize.
class ZNXMAC {
public:
    ZNXMAC() = default;
    ~ZNXMAC() = default;
};

// The context of importer plug-ins: where their content goes.
class ZNXKestoApplication {
public:
    static ZNXKestoApplication* GetInstance();

    void SetGroup(CPicShape* group) { m_group = group; }
    CPicShape* GetGroup() const { return m_group; }
    void SetIsImportToGroup(bool toGroup) { m_importToGroup = toGroup; }
    bool GetIsImportToGroup() const { return m_importToGroup; }
    void SetFrame(CPicFrame* frame) { m_frame = frame; }
    CPicFrame* GetFrame() const { return m_frame; }
    void SetDocPage(CDocumentPage* page) { m_docPage = page; }
    CDocumentPage* GetDocPage() const { return m_docPage; }
    void SetFinalDocPage(CDocumentPage* page) { m_finalDocPage = page; }
    CDocumentPage* GetFinalDocPage() const { return m_finalDocPage; }
    void SetLayer(CPicLayer* layer) { m_layer = layer; }
    CPicLayer* GetLayer() const { return m_layer; }
    void SetView(CSketchView* view) { m_view = view; }
    CSketchView* GetView() const { return m_view; }
    void SetAppDrawSupplier(void* supplier) { m_drawSupplier = supplier; }
    void* GetAppDrawSupplier() const { return m_drawSupplier; }
    void SetMainTopLevelWindow(void* window) { m_mainWindow = window; }
    void* GetMainTopLevelWindow() const { return m_mainWindow; }
    void SetIsImportToLibrary(bool toLibrary) { m_importToLibrary = toLibrary; }
    bool GetIsImportToLibrary() const { return m_importToLibrary; }
    void SetMediaBits(CMediaBits* item) { m_mediaBits = item; }
    CMediaBits* GetMediaBits() const { return m_mediaBits; }
    void SetIsUpdatingMediaBits(bool updating) { m_updatingMediaBits = updating; }
    bool GetIsUpdatingMediaBits() const { return m_updatingMediaBits; }
    // Whether imports may show their own messages and dialogs.
    bool GetShowUI() const { return m_showUI; }
    void SetShowUI(bool show) { m_showUI = show; }

private:
    CPicShape* m_group = nullptr;
    bool m_importToGroup = false;
    CPicFrame* m_frame = nullptr;
    CDocumentPage* m_docPage = nullptr;
    CDocumentPage* m_finalDocPage = nullptr;
    CPicLayer* m_layer = nullptr;
    CSketchView* m_view = nullptr;
    void* m_drawSupplier = nullptr;
    void* m_mainWindow = nullptr;
    bool m_importToLibrary = false;
    CMediaBits* m_mediaBits = nullptr;
    bool m_updatingMediaBits = false;
    bool m_showUI = true;
};

// The library item ids handed to plug-ins during an import.
std::vector<std::uint32_t>& ZNXLibraryIDs();
// Forgets them (after each plug-in import).
void ZNXCleanupLibraryIDs();
