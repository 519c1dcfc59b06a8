// The targets a script can address (Insert Target Path and the target
// list of XML dialogs): the target records of a document, the tree items
// that show them, the path text in relative or absolute form, and the
// tree's icons.
//
// The records come from the document: every scene's movie clips, buttons,
// text fields, videos, screens and compiled clips, and inside each movie
// clip the targets of its symbol's timeline. An unnamed instance shows as
// "  (" + its symbol's library name + ")" and stands in paths as "##" and a
// number of its own; building a path names no instance. Without a document
// the model holds the root record only; callers (and tests) may add
// records under it (an added record without a name shows as "##").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Dialogs/ItemTreeNode.h"
#include "mivrel/String.h"

class CSketchDoc;
class CPicObj;

namespace tarvel::model {

class CTargetRec {
public:
    // Kinds of instance a record stands for (the icon follows the kind).
    enum Kind { kRoot, kMovieClip, kButton, kScreen, kText, kVideo, kComponent, kCompiledClip };

    CTargetRec(CString name, Kind kind, CPicObj* object = nullptr)
        : m_name(std::move(name)), m_kind(kind), m_object(object)
    {
    }
    // The instance name; "##" for an instance without one.
    const CString& GetName() const { return m_name; }
    bool IsNamed() const;
    Kind GetKind() const { return m_kind; }
    // The stage object the record stands for (not owned); null for the root
    // and for records added without one.
    CPicObj* GetObject() const { return m_object; }
    // The record's part of a path: the instance name, or for an unnamed
    // object "##" and a number unique to the object.
    std::u16string GetPathComponent() const;
    // The record adds the child and owns it; returns it.
    CTargetRec* AddChild(const CString& name, Kind kind, CPicObj* object = nullptr);
    // Sorts the children by name ignoring case (screens among themselves in
    // the order they were found), then each child's children.
    void Sort();
    size_t GetChildCount() const { return m_children.size(); }
    const std::vector<std::unique_ptr<CTargetRec>>& GetChildren() const { return m_children; }

    static constexpr char16_t kUnnamed[] = u"##";

private:
    CString m_name;
    Kind m_kind;
    CPicObj* m_object;
    int m_order = 0;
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
    // The object whose script is written (the base of relative paths); none
    // by default: a frame script of the scene.
    void SetCallingObject(CPicObj* object) { m_callingObject = object; }
    // The calling object's path in the tree, its components joined with "."
    // and a trailing "."; empty without a calling object in the tree.
    CString GetPathForCallingObj();

    // The path text of an item in a mode, relative to the calling path last
    // computed.
    CString PathFor(const TargetItem* item, int mode) const;

private:
    CString& m_path;
    CSketchDoc* m_document;
    CTargetRec m_root;
    std::vector<TargetItem*> m_items;
    std::vector<std::u16string> m_objectKinds;
    CString m_callingPath;
    CPicObj* m_callingObject = nullptr;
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
    // The small icon of the row's kind (decoded once); null for a row
    // without a target item or an icon that cannot be read.
    nubraui::drawbot::BufferImageP GetPngForTreeItem(controls::ItemTreeNode* item, unsigned column) override;

private:
    controls::ItemTree* m_tree;
    std::vector<std::u16string> m_iconNames;
};

} // namespace tarvel::dialogs
