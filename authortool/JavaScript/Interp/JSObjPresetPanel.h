// The script classes "PresetPanel" and "PresetItem": the Motion Presets
// panel's rows and operations. A PresetPanel object holds nothing: each use
// looks the panel up (reading the application object's `presetPanel` opens
// it). A PresetItem refers to one row by its id, which the panel never
// hands out twice: an item whose row is gone reports the invalid object.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <jsapi.h>

#include "mivrel/String.h"

namespace JSObjPresetPanel {

constexpr int propsNum = 2;
constexpr int methodsNum = 14;
constexpr int itemPropsNum = 7;

struct RowInfo {
    bool isDefault = false;  // read-only: the shipped presets and their folders
    bool isFolder = false;
    int level = 0;  // 0 for a top-level row
    CString name;
    bool open = false;
    CString path;  // the display names from the top down joined by "/"
};

// The panel's operations; a name path names a row by its `path`.
class PanelHost {
public:
    virtual ~PanelHost() = default;
    // Appends the ids of every row, each folder followed by its contents
    // (open or not), or of the selected rows only; true.
    virtual bool JSGetAllRows(std::vector<uint64_t>& list, bool selectedOnly) = 0;
    // False when no row has the id (any more).
    virtual bool Row(uint64_t id, RowInfo& info) = 0;
    virtual bool JSAddNewPreset(const CString& namePath) = 0;
    virtual bool JSDeleteItem(const CString& namePath, bool folders) = 0;
    virtual bool JSExportPreset(const CString& localPath, const CString& namePath) = 0;
    virtual bool JSImportPreset(const CString& localPath, const CString& namePath) = 0;
    virtual bool JSSelectItem(const CString& namePath, bool replace, bool select) = 0;
    virtual bool JSRename(const CString& newName) = 0;
    virtual bool JSNewFolder(const CString& folderPath) = 0;
    virtual bool JSMoveToFolder(const CString& folderPath, const CString& itemPath) = 0;
    virtual bool JSOpenFolder(const CString& folderPath, bool expand, bool recurse) = 0;
    virtual int JSFindPresetIndex(const CString& namePath) = 0;
    virtual bool JSApply(const CString& namePath) = 0;
};

struct PanelServices {
    // The open panel, or null.
    std::function<PanelHost*()> findPanel;
    // Opens the panel (when none is open).
    std::function<void()> createPanel;
};
void SetPanelServices(PanelServices services);

// Registers both classes on the window (entered); false when the engine
// fails.
bool InitClasses(JSContext* cx, JS::HandleObject window);
// A new PresetPanel object for the window of `parent`, the panel opened
// first when none is; null when the engine fails.
JSObject* CreateInstance(JSContext* cx, JS::HandleObject parent);

}  // namespace JSObjPresetPanel
