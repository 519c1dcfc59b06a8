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
    // Every row, each folder followed by its contents (open or not), or the
    // selected rows only.
    virtual std::vector<uint64_t> Rows(bool selectedOnly) = 0;
    // False when no row has the id (any more).
    virtual bool Row(uint64_t id, RowInfo& info) = 0;
    virtual bool AddNewPreset(const CString& namePath) = 0;
    virtual bool DeleteItem(const CString& namePath, bool folders) = 0;
    virtual bool ExportPreset(const CString& localPath, const CString& namePath) = 0;
    virtual bool ImportPreset(const CString& localPath, const CString& namePath) = 0;
    virtual bool SelectItem(const CString& namePath, bool replace, bool select) = 0;
    virtual bool Rename(const CString& newName) = 0;
    virtual bool NewFolder(const CString& folderPath) = 0;
    virtual bool MoveToFolder(const CString& folderPath, const CString& itemPath) = 0;
    virtual bool OpenFolder(const CString& folderPath, bool expand, bool recurse) = 0;
    virtual int FindPresetIndex(const CString& namePath) = 0;
    virtual bool Apply(const CString& namePath) = 0;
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
