// A row of the Motion Presets panel's trees: a preset file, a folder, or
// one of the two top rows ("Default Presets", the shipped presets, and
// "Custom Presets", the user's), which stand for the presets folders
// themselves. A row knows its display name, its name on disk (a top row:
// the folder's absolute path), its level, whether the user may change it,
// and answers its disk path, its name path (display names joined by "/")
// and names that do not clash with its children's.
//
// The filtered list of the panel holds flat copies of rows of the main
// tree; a copy keeps its source row, and its paths and its real parent are
// those of the source row.
#pragma once

#include <memory>

#include "mivrel/String.h"
#include "nubraui/controls/MultiColumnTree.h"

namespace tarvel {

class MotionPresetsTreeNode : public nubraui::controls::UI_MultiColumnTreeRow {
public:
    using Row = nubraui::controls::UI_MultiColumnTreeRow;

    // A detached row: no file name, level 0, sort code 0, read-only.
    MotionPresetsTreeNode(const CString& displayName, bool isFolder);
    ~MotionPresetsTreeNode() override = default;

    // The row a filtered copy stands for (null in the main tree).
    std::shared_ptr<Row> sourceRow;
    CString displayName;
    // A preset's file name with its extension, a folder's name on disk, a
    // top row's absolute folder path.
    CString fileName;
    int level = 0;
    // Orders the top rows: 1 Default Presets, 2 Custom Presets.
    int sortCode = 0;
    bool folder = false;
    bool readOnly = true;
    // Set while a folder scan compares the children with the disk.
    bool mark = false;

    CString GetDisplayName() const { return displayName; }
    int GetLevel() const { return level; }
    int GetSortCode() const { return sortCode; }
    bool GetMark() const { return mark; }
    bool IsFolder() const { return folder; }
    bool IsReadOnly() const { return readOnly; }
    // Neither read-only nor a top row: the user may rename, move or
    // delete it.
    bool IsDeletable() const { return !readOnly && level > 0; }

    // The first child whose file name (or display name) is exactly `name`.
    MotionPresetsTreeNode* FindChildByName(const CString& name) const;
    MotionPresetsTreeNode* FindChildByDisplayName(const CString& name) const;
    // The source row's parent for a copy, else the row's own; null at top.
    Row* GetParentRowReal() const;
    // The absolute path on disk.
    CString GetFullPath() const;
    // The display names from the top row down, joined by "/".
    CString GetNamePath() const;
    // The text of `key` with "@0" replaced by the first number from 1 whose
    // result no child shows, letter case ignored.
    bool GetUniqueName(const char* key, CString& name) const;
    // No child shows `name`, letter case ignored.
    bool NameIsUniqueAmongChildren(const CString& name) const;
    // When the file name is taken in `folderPath` on disk, the row is
    // renamed "<base> N<extension>" with the first free N from 1 (its
    // display name follows); the resulting file name. Nothing on disk
    // changes.
    CString MakeUniqueNameInPath(const CString& folderPath);
    // Opens or closes the row in its tree, with `recursive` every folder
    // below it first.
    void OpenRow(bool open, bool recursive);
    void RemoveChild(Row* row);
};

using MotionPresetsTreeNodeP = std::shared_ptr<MotionPresetsTreeNode>;

// Every row of the presets trees is a MotionPresetsTreeNode.
inline MotionPresetsTreeNode* GetMotionPresetsRowPtr(nubraui::controls::UI_MultiColumnTreeRow* row)
{
    return static_cast<MotionPresetsTreeNode*>(row);
}

// The display name and the file name are plain names of one entry of a
// folder: not empty, not "." or "..", no separator or control character.
bool IsPlainPresetName(const CString& name);

}  // namespace tarvel
