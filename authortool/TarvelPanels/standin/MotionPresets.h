// Stand-in for the Motion Presets panel (panel type 270) until it is built:
// its tree of rows over the two presets folders, "Default Presets" (the
// shipped presets, read-only) and "Custom Presets" (the user's), read from
// disk, with the operations the scripts' PresetPanel object calls. A preset
// is an ".xml" file of a motion tween; a folder is a folder on disk. Names
// are plain file names: a name path cannot leave the presets folders, and
// deleting works only under "Custom Presets", following no link. There is
// one panel for the process, opened by a script and shown nowhere.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "JavaScript/Interp/JSObjPresetPanel.h"
#include "mivrel/String.h"

class CSketchView;

namespace tarvel {

class MotionPresetsTreeNode {
public:
    uint64_t id = 0;
    CString name;
    bool folder = false;
    bool readOnly = false;
    bool open = false;
    bool selected = false;
    MotionPresetsTreeNode* parent = nullptr;
    std::vector<std::unique_ptr<MotionPresetsTreeNode>> children;
    std::filesystem::path file;  // the preset file or the folder

    bool IsReadOnly() const { return readOnly; }
    bool IsFolder() const { return folder; }
    int GetLevel() const;
    const CString& GetDisplayName() const { return name; }
    CString GetNamePath() const;
};

class MotionPresetsPanel : public JSObjPresetPanel::PanelHost {
public:
    // The open panel, or null; opening reads both folders.
    static MotionPresetsPanel* Find();
    static MotionPresetsPanel& Open();
    static void Close();
    // The folders (made when missing for the custom one); the stage view
    // presets come from and go to.
    struct Places {
        std::filesystem::path defaults;
        std::filesystem::path custom;
        std::function<CSketchView*()> activeView;
    };
    static void SetPlaces(Places places);

    // Reads the tree again from disk (the selection and open folders kept
    // by name path).
    void Rebuild();

    std::vector<uint64_t> Rows(bool selectedOnly) override;
    bool Row(uint64_t id, JSObjPresetPanel::RowInfo& info) override;
    bool AddNewPreset(const CString& namePath) override;
    bool DeleteItem(const CString& namePath, bool folders) override;
    bool ExportPreset(const CString& localPath, const CString& namePath) override;
    bool ImportPreset(const CString& localPath, const CString& namePath) override;
    bool SelectItem(const CString& namePath, bool replace, bool select) override;
    bool Rename(const CString& newName) override;
    bool NewFolder(const CString& folderPath) override;
    bool MoveToFolder(const CString& folderPath, const CString& itemPath) override;
    bool OpenFolder(const CString& folderPath, bool expand, bool recurse) override;
    int FindPresetIndex(const CString& namePath) override;
    bool Apply(const CString& namePath) override;

private:
    MotionPresetsPanel();
    void Walk(const std::function<void(MotionPresetsTreeNode&)>& visit);
    MotionPresetsTreeNode* FindPath(const CString& namePath);
    MotionPresetsTreeNode* SingleSelected();
    MotionPresetsTreeNode* Custom() { return m_roots.size() > 1 ? m_roots[1].get() : nullptr; }
    void SelectOnly(MotionPresetsTreeNode* node);
    std::unique_ptr<MotionPresetsTreeNode> MakeNode(const CString& name, bool folder, bool readOnly,
                                                    const std::filesystem::path& file);
    void ReadFolder(MotionPresetsTreeNode& node);

    std::vector<std::unique_ptr<MotionPresetsTreeNode>> m_roots;
};

}  // namespace tarvel
