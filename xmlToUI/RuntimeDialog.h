// One modal dialog built at run time from an XML description: the
// description is read into a layout tree and items (LayoutTree.h), laid out
// (RuntimeDialogLayout.cpp), turned into one dialog item per control, and,
// when run, shown in its window (CMainDialogBox, XMLtoUI.h) with one toolkit
// control per item. While it runs every control stores its value under its
// id in the caller's control map, which the caller reads afterwards.
//
// Scripts of the description ("script" elements while it is read, each
// control's "oncreate" before the window shows, the controls' event
// scripts) run in one script scope of the dialog's own, for no document.
// They reach the dialog through XMLtoUI, which keeps the open dialogs.
//
// With no one to answer (no screen and no test driver, or an unattended
// run), a dialog that no script ended is cancelled, never accepted, and the
// Output panel says so.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mivrel/String.h"
#include "xmlToUI/ControlItemElement.h"
#include "xmlToUI/LayoutTree.h"

class CSketchDoc;
class JsksDoc;
class CMainDialogBox;
class CRuntimeDialogItem;
class CRadioButtonGroup;

namespace nubraui::controls {
class UI_View;
}


struct DialogTextSize {
    float width = 0;
    float height = 0;
};

class CRuntimeDialog {
public:
    // Run results.
    static constexpr int kAccepted = 1;
    static constexpr int kCancelled = 2;
    static constexpr int kNoControls = 3;
    // The largest width or height in pixels a description gives a control,
    // and that its measured texts and rows make it.
    static constexpr float kMaxPixels = 10000;

    // `parentWindow` is the platform handle of the window the dialog shows
    // over (null: the front's choice); `doc` may be null.
    CRuntimeDialog(const CString& source, std::map<CString, CString>& controlMap, void* parentWindow, CSketchDoc* doc,
                   bool sourceIsText);
    ~CRuntimeDialog();
    CRuntimeDialog(const CRuntimeDialog&) = delete;
    CRuntimeDialog& operator=(const CRuntimeDialog&) = delete;

    // 1 accepted, 2 cancelled, 0 another response, 3 when not one control
    // could be made (nothing is shown then).
    int RunModal() { return OnInitDialog(); }
    int OnInitDialog();

    // Values.
    bool UpdateControlMap(const CString& id, const CString& value);
    void UpdateWindowControl(const CString& id, const CString& value);
    bool HasRequiredData(const LayoutItem& item) const;
    bool ControlItemIsLiteral(const CString& id) const;

    // Control access by id; nothing (false, null) before the window exists
    // or for an id no dialog item has.
    nubraui::controls::UI_View* GetDlgItem(const CString& id, DLGITEMCLASS& itemClass) const;
    bool GetControlItemEnabledByControlStringID(const CString& id) const;
    void SetControlItemEnabledByControlStringID(const CString& id, bool enabled);
    bool GetControlItemVisibleByControlStringID(const CString& id) const;
    void SetControlItemVisibleByControlStringID(const CString& id, bool visible);
    void GetControlItemElementByControlStringID(const CString& id, CControlItemElement* element) const;
    void SetControlItemElementByControlStringID(const CString& id, const CControlItemElement* element);
    void SetControlItemElementsByControlStringID(const CString& id, const std::vector<CControlItemElement*>& elements);
    // Ends a running dialog: 1 accepted, any other code cancelled. False
    // without a window.
    bool EndDialog(unsigned code);
    // A required control without a value: its message, and false.
    bool ExecuteOnOKValidation();

    // Runs a script in the dialog's scope (made on first use).
    void ExecuteJS(const char16_t* script);
    // A text's size on one line in the dialogs' font.
    DialogTextSize GetTextSize(const CString& text) const;
    // Lines the text takes wrapped to `width`, at least 1.
    void GetNumberOfLines(const CString& text, float width, unsigned& lines) const;

    // Radio groups, in the order made (the window's node tree owns them):
    // the first whose pending labels hold `label` (letter case ignored),
    // which then gives the label up; null when none has it.
    CRadioButtonGroup* GetRadioButtonGroupByLabel(const CString& label);
    void AddRadioGroup(CRadioButtonGroup* group) { m_radioGroups.push_back(group); }

    // The layout (RuntimeDialogLayout.cpp).
    void LayoutControls(LayoutNode* root);
    void SetDefaultItemSize(LayoutItem& item);
    void SetCustomItemSize(LayoutItem& item);
    void SyncLayoutNodeMinWidth(LayoutNode* node);
    void LayoutDialog(LayoutNode* node, bool flag);
    void GetBoxSize(LayoutNode* node, int64_t& height, int64_t& width, int64_t& spacing);
    void AddGroupBoxSpace(LayoutNode* node);
    void ExpandSpacers(LayoutNode* node, int childCount, unsigned kind);
    void CalculateControlPosition(LayoutNode* node, int64_t dx, int64_t dy);
    void LayoutGrid(LayoutNode* node, bool flag);
    void AdjustFlexValuesToLayout(LayoutNode* node);
    void LayoutChildrenToWidth(LayoutNode* node, int64_t width);

    void SetVerticalSpacing(int64_t spacing) { m_vSpacing = spacing; }
    void SetHorizontalSpacing(int64_t spacing) { m_hSpacing = spacing; }
    int64_t GetVerticalSpacing() const { return m_vSpacing; }
    int64_t GetHorizontalSpacing() const { return m_hSpacing; }

    std::vector<LayoutItem>& GetLayoutItems() { return m_layoutItems; }
    const RuntimeDialogInfo& GetInfo() const { return m_info; }
    LayoutNode* GetRoot() const { return m_info.root; }
    const std::vector<CRuntimeDialogItem*>& GetDialogItems() const { return m_dialogItems; }
    std::shared_ptr<CMainDialogBox> GetWindow() const { return m_window; }
    std::map<CString, CString>& GetControlMap() { return *m_controlMap; }
    const DescriptionRefusal& GetRefusal() const { return m_refusal; }
    CSketchDoc* GetDocument() const { return m_doc; }
    // The folder-relative paths of a description given as a path start here.
    const CString& GetSourcePath() const { return m_sourcePath; }

    // Ids of frame items and of items without a control id: taken from a
    // range no control reaches (never 1, 2, 9 or a parsed control's id).
    static unsigned TakeUniqueID();
    static unsigned nUniqueID;

    // Tests and the fuzzer record scripts instead of running them (empty:
    // the script host runs them). Answers the runner it replaces.
    using ScriptRunner = std::function<void(CRuntimeDialog& dialog, const std::u16string& script)>;
    static ScriptRunner SetScriptRunner(ScriptRunner runner);
    // How the script host runs a script in a dialog's scope, installed as
    // the host starts (none: the dialogs' scripts run nothing). Answers the
    // run it replaces.
    using ScopeRun = void (*)(JsksDoc* scope, const char16_t* script);
    static ScopeRun SetScopeRun(ScopeRun run);

private:
    void Initialize(std::map<CString, CString>& controlMap);
    void CreateDialogControls(std::map<CString, CString>& controlMap);
    // The item of a control cell: the last with its id, or null.
    LayoutItem* ItemOfNode(const LayoutNode& node);
    void IndexItems();
    CRuntimeDialogItem* DialogItemOfId(const CString& id) const;
    bool NoOneToAnswer() const;

    std::vector<LayoutItem> m_layoutItems;
    RuntimeDialogInfo m_info;
    void* m_parentWindow;
    CSketchDoc* m_doc;
    std::shared_ptr<CMainDialogBox> m_window;
    int m_dismiss = 2048;
    std::vector<CRuntimeDialogItem*> m_dialogItems;
    std::vector<CRadioButtonGroup*> m_radioGroups;
    std::unique_ptr<JsksDoc> m_scope;
    CString m_sourceText;
    CString m_sourcePath;
    bool m_sourceIsText;
    std::map<CString, CString>* m_controlMap;
    DescriptionRefusal m_refusal;
    std::map<unsigned, size_t> m_itemIndex;

    int64_t m_vSpacing = 10;
    int64_t m_hSpacing = 10;
    int64_t m_groupTop = 22;
    int64_t m_groupLeft = 8;
    int64_t m_groupBottom = 10;
    int64_t m_groupRight = 20;
    int64_t m_vMargin = 15;
    int64_t m_hMargin = 15;
};
