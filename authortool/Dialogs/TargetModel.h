// The targets a script can address (Insert Target Path and the target
// list of XML dialogs): the target records of a document, the tree items
// that show them, the path text in relative or absolute form, and the
// tree's icons.
//
// The records come from the document: every scene's movie clips, buttons,
// text fields, videos, screens and compiled clips, and inside each movie
// clip the targets of its symbol's timeline. Scenes and symbols not in
// memory are read in and held while the model lives. An unnamed instance shows as
// "  (" + its symbol's library name + ")" and stands in paths as "##" and a
// number of its own; a path through one asks for its name first and writes
// it into the document (one undoable step). The "##" numbers count from 1
// in each model, one per object. Without a document
// the model holds the root record only; callers (and tests) may add
// records under it (an added record without a name shows as "##").
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Dialogs/DialogModel.h"
#include "Dialogs/ItemTreeNode.h"
#include "mivrel/String.h"

class CActionContainer;
class CDocumentPageHold;
class CSketchDoc;
class CSketchView;
class CPicObj;

namespace tarvel::controls {
class ItemTree;
}

namespace tarvel::model {

class CTargetRec {
public:
    // Kinds of instance a record stands for: the root counts as a movie
    // clip, text fields are the other targets, compiled clips include
    // component instances. The kind is the icon of a row whose object
    // gives none.
    enum Kind { kMovieClip = 0, kRoot = 0, kButton = 1, kText = 2, kVideo = 3, kScreen = 4, kCompiledClip = 5 };

    CTargetRec(CString name, Kind kind, CPicObj* object = nullptr)
        : m_name(std::move(name)), m_kind(kind), m_object(object)
    {
    }
    // The instance name; "##" for an instance without one.
    const CString& GetName() const { return m_name; }
    // A name given to the record's instance while the dialog runs.
    void SetName(const CString& name) { m_name = name; }
    bool IsNamed() const;
    Kind GetKind() const { return m_kind; }
    // The stage object the record stands for (not owned); null for the root
    // and for records added without one.
    CPicObj* GetObject() const { return m_object; }
    // The record's part of a path: the instance name, or for an unnamed
    // object its placeholder ("##" and a number unique to the object).
    std::u16string GetPathComponent() const;
    void SetPlaceholder(std::u16string placeholder) { m_placeholder = std::move(placeholder); }
    // The record adds the child and owns it; returns it. The order number
    // tells screens apart in sorting (a smaller one sorts first).
    CTargetRec* AddChild(const CString& name, Kind kind, CPicObj* object = nullptr, int order = 0);
    int GetOrder() const { return m_order; }
    // Sorts the children by name ignoring case (two screens by their order
    // numbers), then each child's children.
    void Sort();
    size_t GetChildCount() const { return m_children.size(); }
    const std::vector<std::unique_ptr<CTargetRec>>& GetChildren() const { return m_children; }

    static constexpr char16_t kUnnamed[] = u"##";

private:
    CString m_name;
    Kind m_kind;
    CPicObj* m_object;
    int m_order = 0;
    std::u16string m_placeholder;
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

class TellTargetIlskDialogModel : public DialogModel {
public:
    static constexpr float kInitialTreeWidth = 180.0f;
    enum Mode { kRelative = 0, kAbsolute = 1 };

    // Keeps a reference to `path` and writes every path it builds there.
    // Works on the document's stage view (the active view when it shows the
    // document): the calling object and the script context come from it.
    TellTargetIlskDialogModel(CString& path, CSketchDoc* document);
    // The same on a given view (null: none), for callers that have one.
    TellTargetIlskDialogModel(CString& path, CSketchDoc* document, CSketchView* view);

    // What the Actions panel shows the script of in a view (a frame, or an
    // object), or null: no panel, or it shows nothing of that view. The
    // application installs it (the panel lives above the dialogs).
    using ScriptedObjectSource = std::function<CPicObj*(CSketchView*)>;
    static void SetScriptedObjectSource(ScriptedObjectSource source);

    // The object whose script is written: the Actions panel's (a frame of a
    // symbol's timeline stands for the symbol's first instance), else the
    // one object selected on the stage; none without a view.
    CPicObj* GetCurrentObject() const;
    // The one selected object of the view (the last one met), the number of
    // selected objects and whether a drawing has selected parts.
    CPicObj* GetXFormObj(int* count, bool* shapeSelected) const;
    // The script context cannot take a path: a button's own timeline, a
    // calling object that holds no script, several objects or parts
    // selected, text being edited.
    bool InvalidSelection() const;
    // The script holder of the context: the calling object's, or the active
    // layer's frame at the active frame; none when the context holds none.
    CActionContainer* GetCurrentActionContainer() const;
    // The path text (the caller's string).
    const CString& GetPath() const { return m_path; }
    void SetPath(const CString& path) { m_path = path; }
    CPicObj* GetCallingObject() const { return m_callingObject; }
    ~TellTargetIlskDialogModel() override;
    // The result string already holds the answer.
    bool ValidateAndApply() override { return true; }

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

    // Kinds of object that are targets (bits of the detail flags).
    enum DetailFlag : uint64_t {
        kDetailMovieClip = 1, kDetailButton = 2, kDetailScreen = 8, kDetailVideo = 16, kDetailText = 32,
        kDetailComponent = 64
    };
    static constexpr const char16_t* kDefaultDetailLevel = u"button, screen, movieclip, text, video, component";
    // The kinds listed by a comma-separated text ("button", "screen",
    // "movieclip" or "movie clip", "video", "text", "component"); other
    // words match objects by their class word.
    void SetDisplayDetailLevel(const CString& level);
    const CString& GetDisplayDetailLevel() const { return m_detailLevel; }
    uint64_t GetDetailFlags() const { return m_detailFlags; }
    // Whether the object is a target: while the tree is built (`forTree`)
    // a movie clip stays as the holder of other targets.
    bool CanDisplayObj(CPicObj* object, bool forTree) const;
    // The lower-case class word of an object ("movie clip", "button",
    // "screen", "graphic", "compiled clip", "frame", a component's class,
    // "selection").
    static std::u16string GetObjectClass(CPicObj* object);

    // Makes the item the selected one and builds its path in the mode; an
    // unnamed instance on the way is named first (the user is asked).
    // False when the user declined to name the chosen instance: the path
    // text is then empty.
    bool UpdateSelectedItem(TargetItem* item);
    // Builds the selected item's path (asking for missing names as above).
    // With `warn`, an absolute path through an instance without a name
    // shows the warning and answers false (the path text is left as it was).
    bool UpdateTargetPath(bool warn);
    // Asks the user for an instance name for the object (false: declined,
    // or no view to name it in).
    bool GetInstanceName(CPicObj* object, CString& name);
    // The user is asked through this in place of the rename question and
    // the name dialog (tests; empty: those two).
    using NamePrompt = std::function<bool(const CString& prompt, CString& name)>;
    static void SetNamePrompt(NamePrompt prompt);
    // Sets the calling object (the base of relative paths) in place of the
    // one found at construction.
    void SetCallingObject(CPicObj* object) { m_callingObject = object; }
    // The calling object's path in the tree, its components joined with "."
    // and a trailing "."; empty without a calling object in the tree.
    CString GetPathForCallingObj();

    // The path text of an item in a mode, relative to the calling path last
    // computed.
    CString PathFor(const TargetItem* item, int mode) const;
    // The placeholder of an unnamed object: "##" and its number in this
    // model (the same object keeps its number).
    std::u16string InstanceObjToName(CPicObj* object);

    // The detail level and the records of the document (called by the
    // constructors).
    void Initialize() override;

private:
    // Names the unnamed instances from the item up to the root that the
    // calling path does not hold; false when the item's own was declined.
    bool NameInstancesOnPath(TargetItem* item);

    CString& m_path;
    CActionContainer* m_actionContainer = nullptr;
    // The scenes and symbols the records were found in, held in memory
    // while the records point into them (let go after the records).
    std::vector<std::unique_ptr<CDocumentPageHold>> m_heldPages;
    CTargetRec m_root;
    std::vector<TargetItem*> m_items;
    CString m_callingPath;
    CPicObj* m_callingObject = nullptr;
    CString m_detailLevel;
    uint64_t m_detailFlags = 0;
    std::vector<std::u16string> m_detailItems;
    std::map<CPicObj*, int> m_placeholders;
};

// The steps of showing a model's records in a target tree, shared by the
// Insert Target Path dialog and the target list of XML dialogs.
// Adds the record's row (its item goes to the model) and its children's,
// widening the model's column to (depth + 1) * 20 + 10 + the label.
void PopulateTargetTree(TellTargetIlskDialogModel& model, controls::ItemTree& tree, CTargetRec* record,
                        TargetItem* parent, int depth);
// Closes every row below the root that has rows under it.
void CloseTargetRowsWithChildren(TellTargetIlskDialogModel& model, controls::ItemTree& tree);
// Whether each item's row is open, in item order.
void GetTargetOpenRowStatus(TellTargetIlskDialogModel& model, controls::ItemTree& tree, std::vector<bool>& open);
// The rows again for the same items (new labels), open as recorded in the
// model's open rows, sorted; `select` then selects the selected item's row.
void ReSetupTargetTree(TellTargetIlskDialogModel& model, controls::ItemTree& tree,
                       const std::function<void(controls::ItemTreeNode*)>& select);

} // namespace tarvel::model

namespace tarvel::dialogs {

// The target tree's controller: passes the tree's notifications to the
// container and answers each row's icon from a table of 52 icon names.
class TargetTreeController : public controls::ItemTreeController {
public:
    static constexpr int kIconSlots = 52;
    TargetTreeController(controls::ItemTreeContainer* container, controls::ItemTree* tree);
    // Fills the table (screens, clips, buttons, videos, text fields,
    // compiled clips and the components' own icons).
    void InitializePngIcon();
    const std::vector<std::u16string>& GetIconNames() const { return m_iconNames; }
    // The table slot of a row: by its object's kind (a component by its
    // definition's icon), else the record's kind.
    static int IconSlotFor(const model::CTargetRec& record);
    // The small icon of the row's slot (decoded once); null for a row
    // without a target item, an empty slot or an icon that cannot be read.
    nubraui::drawbot::BufferImageP GetPngForTreeItem(controls::ItemTreeNode* item, unsigned column) override;

private:
    controls::ItemTree* m_tree;
    std::vector<std::u16string> m_iconNames = std::vector<std::u16string>(kIconSlots);
};

} // namespace tarvel::dialogs
