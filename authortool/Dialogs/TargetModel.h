// The targets a script can address (Insert Target Path and the target
// list of XML dialogs): the target records of a document, the tree items
// that show them, the path text in relative or absolute form, and the
// tree's icons.
//
// The records come from the document's timeline once the document can
// list its targetable instances; until then a model holds the root record
// only, with or without a document, and callers (and tests) may add
// records under it. A record without an instance name shows and paths as
// "##"; building a path names no instance.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Dialogs/ItemTreeNode.h"
#include "mivrel/String.h"

class CSketchDoc;

namespace tarvel::model {

class CTargetRec {
public:
    // Kinds of instance a record stands for (the icon follows the kind).
    enum Kind { kRoot, kMovieClip, kButton, kScreen, kText, kVideo, kComponent, kCompiledClip };

    CTargetRec(CString name, Kind kind) : m_name(std::move(name)), m_kind(kind) {}
    // The instance name; "##" for an instance without one.
    const CString& GetName() const { return m_name; }
    bool IsNamed() const { return !m_name.IsEmpty() && m_name.Str() != kUnnamed; }
    Kind GetKind() const { return m_kind; }
    // The record adds the child and owns it; returns it.
    CTargetRec* AddChild(const CString& name, Kind kind);
    size_t GetChildCount() const { return m_children.size(); }
    const std::vector<std::unique_ptr<CTargetRec>>& GetChildren() const { return m_children; }

    static constexpr char16_t kUnnamed[] = u"##";

private:
    CString m_name;
    Kind m_kind;
    std::vector<std::unique_ptr<CTargetRec>> m_children;
};

// A row of the target tree: its record and its parent item. Its own child
// list stays empty: the tree's rows follow the parents.
class TargetItem : public controls::ItemTreeNode {
public:
    TargetItem(TargetItem* parent, CTargetRec* record) : m_parentItem(parent), m_record(record) {}
    TargetItem* GetParentItem() const { return m_parentItem; }
    CTargetRec* GetRecord() const { return m_record; }
    std::u16string GetLabel(unsigned column) const override;

private:
    TargetItem* m_parentItem;
    CTargetRec* m_record;
};

class TellTargetIlskDialogModel {
public:
    static constexpr float kInitialTreeWidth = 180.0f;
    enum Mode { kRelative = 0, kAbsolute = 1 };

    // Keeps a reference to `path` and writes every path it builds there.
    TellTargetIlskDialogModel(CString& path, CSketchDoc* document);
    ~TellTargetIlskDialogModel();

    CTargetRec& GetRootRecord() { return m_root; }
    // The model owns the items and deletes them with itself or ClearItems.
    std::vector<TargetItem*>& GetItems() { return m_items; }
    TargetItem* AddItem(TargetItem* parent, CTargetRec* record);
    void ClearItems();

    TargetItem* m_selectedItem = nullptr;
    int m_mode = kRelative;
    float m_treeWidth = kInitialTreeWidth;
    bool m_needRebuild = false;
    std::vector<bool> m_openRows;
    const std::vector<std::u16string>& GetObjectKinds() const { return m_objectKinds; }

    // Makes the item the selected one and builds its path in the mode.
    void UpdateSelectedItem(TargetItem* item);
    // Builds the selected item's path. With `warn`, an absolute path
    // through an instance without a name shows the warning and answers
    // false (the path text is left as it was).
    bool UpdateTargetPath(bool warn);
    // The path of the object whose script is edited (the base of relative
    // paths), joined with ".": the root's, empty, until a document names one.
    CString GetPathForCallingObj();

    // The path text of an item in a mode.
    static CString PathFor(const TargetItem* item, int mode);

private:
    CString& m_path;
    CSketchDoc* m_document;
    CTargetRec m_root;
    std::vector<TargetItem*> m_items;
    std::vector<std::u16string> m_objectKinds;
    CString m_callingPath;
};

} // namespace tarvel::model

namespace tarvel::controls {
class ItemTree;
}

namespace tarvel::dialogs {

// The target tree's controller: passes the tree's notifications to the
// container and answers each row's icon by its record's kind.
class TargetTreeController : public controls::ItemTreeController {
public:
    TargetTreeController(controls::ItemTreeContainer* container, controls::ItemTree* tree);
    void InitializePngIcon();
    const std::vector<std::u16string>& GetIconNames() const { return m_iconNames; }
    // The icon name of a record's kind.
    static std::u16string IconNameFor(model::CTargetRec::Kind kind);
    // Null for a row without a target item or an icon that is not there.
    nubraui::drawbot::BufferImageP GetPngForTreeItem(controls::ItemTreeNode* item, unsigned column) override;

private:
    controls::ItemTree* m_tree;
    std::vector<std::u16string> m_iconNames;
};

} // namespace tarvel::dialogs
