// The layout tree of an XML-described dialog: a tree of LayoutNode (boxes,
// spacers, grids, grid rows and one cell per control) and a flat list of
// LayoutItem (what each control is), tied by the control id that a cell
// holds in place of a box kind. CNodeListBuilder reads a description into
// both (XMLDialogParser.h does the reading) and appends the row of standard
// buttons that the "dialog" element asks for.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "mivrel/String.h"

class CRuntimeDialog;

// The item classes and the elements that make them.
enum DLGITEMCLASS : unsigned {
    BUTTON = 128,
    EDIT = 129,
    STATIC = 130,
    LISTBOX = 131,
    SCROLL = 132,
    COMBOBOX = 133,
    CHECKBOX = 134,
    COLORCHIP = 135,
    RADIO = 136,
    GROUPBOXFRAME = 138,
    TARGETLIST = 139,
    KESTOMOVIE = 140,
    POPUPSLIDER = 141,
    RADIOGROUP = 142,
    SEPARATOR = 143,
    CHOOSEFILE = 144,
    STATUSBARPANEL = 145,
    EXPRESSION = 146,
    EXPRESSIONMENU = 147,
    ACTIONTEXT = 148,
};

// The name a dialog item records for its class.
const char16_t* ItemClassName(DLGITEMCLASS itemClass);

namespace layoutkind {
constexpr unsigned kHBox = 1024;
constexpr unsigned kVBox = 1025;
constexpr unsigned kSpacer = 1026;
constexpr unsigned kGrid = 1029;
constexpr unsigned kGridRow = 1033;
// Kinds from 1024 to 32767 are boxes; any other value is a control id.
inline bool IsBox(unsigned kind) { return kind >= 1024 && kind < 32768; }
// Parsed controls take ids from here on.
constexpr unsigned kFirstControlId = 32768;
// The standard buttons.
constexpr unsigned kOkId = 1;
constexpr unsigned kCancelId = 2;
constexpr unsigned kHelpId = 9;
}  // namespace layoutkind

// InitControl's flag bits.
namespace controlflags {
constexpr unsigned kDefaultButton = 1;
constexpr unsigned kCancelButton = 2;
constexpr unsigned kRequired = 4;
constexpr unsigned kRadioHead = 8;
constexpr unsigned kVerticalSeparator = 16;
}  // namespace controlflags

struct LayoutItem {
    DLGITEMCLASS itemClass = BUTTON;
    unsigned controlId = 0;
    CString id;
    CString requiredName;
    CString extraText;
    CString text;
    float x = 0, y = 0, width = 0, height = 0;
    unsigned radioHeadMarker = 0;
    bool hasFixedWidth = false;
    bool hasFixedHeight = false;
    int tabIndex = 0;
    bool multiline = false;
    bool isDefaultButton = false;
    bool isCancelButton = false;
    bool required = false;
    bool verticalSeparator = false;
    bool openDialog = true;
    bool notLiteral = false;
    std::vector<CString> itemLabels;
    std::map<CString, CString> itemValues;
    int rows = 1;
    CString selected;
    CString checked;
    CString onchange;
    CString oncommand;
    CString minValue, maxValue, value, valueType;
    CString pathType;
    // Size hints the layout fills per class.
    float defaultHeight = 0;
    float minWidth = 0;
    float fixedWidth = 0;
    float unusedHint = 0;
    float textExtraWidth = 0;
    int maxLength = 0;
    bool literal = false;
    CString statusText;
    bool autoHide = true;
    bool wordWrap = false;
    bool showLineNumbers = false;
    bool showEscapeKeys = false;
    bool findMatchCase = false;
    int flex = 0;
    bool editable = false;
    CString oncreate, onsetfocus, prompt, format;
    bool visible = true;
    std::vector<int> flexListForRow;
    int textAlign = 0;

    void SetFlexListForRow(std::vector<int> list) { flexListForRow = std::move(list); }
};

class LayoutNode {
public:
    LayoutNode() = default;
    LayoutNode(const LayoutNode&) = delete;
    LayoutNode& operator=(const LayoutNode&) = delete;

    void InitBox(unsigned kind, bool groupBox, const CString& caption);
    // Appends one item to `items`, fills it and this cell; the item's index.
    size_t InitControl(std::vector<LayoutItem>& items, const CString& id, const CString& requiredName,
                       const CString& text, DLGITEMCLASS itemClass, unsigned controlId, unsigned flags, bool visible,
                       float width, float height, int textAlign, const CString& extraText, const CString& minValue,
                       const CString& maxValue, const CString& valueType, const CString& value,
                       const CString& pathType, int flex);
    // Takes ownership.
    void AddChild(LayoutNode* child);
    void AddChild(std::unique_ptr<LayoutNode> child) { m_children.push_back(std::move(child)); }
    size_t GetChildCount() const { return m_children.size(); }
    LayoutNode* GetChild(size_t index) const { return m_children[index].get(); }

    // The larger of width and minimum width, and the height; 0 when hidden.
    float GetWidth() const;
    float GetHeight() const;

    unsigned kind = 0;
    bool groupBox = false;
    CString caption;
    // The group frame's item; kNoFrameItem until the layout makes one.
    static constexpr unsigned kNoFrameItem = 0xFFFFFFFFu;
    unsigned frameItemIndex = kNoFrameItem;
    float x = 0, y = 0, width = 0, height = 0;
    int columnCount = 0;
    int textAlign = 0;
    bool visible = true;
    int flex = 0;
    float minWidth = 0;

private:
    std::vector<std::unique_ptr<LayoutNode>> m_children;
};

struct RuntimeDialogInfo {
    CString id;
    CString title;
    int64_t width = 0;
    int64_t height = 0;
    LayoutNode* root = nullptr;
};

// Why a description was refused, and where.
struct DescriptionRefusal {
    bool refused = false;
    CString reason;
    int line = 0;
};

class CNodeListBuilder {
public:
    // `dialog` may be null (then no script runs and spaces measure 0).
    CNodeListBuilder(CRuntimeDialog* dialog, RuntimeDialogInfo& info);

    // Reads the description into the tree and `items`; the root (owned by
    // the caller). A text is never opened as a file; a path must name a
    // regular file of at most 1 MiB. A description that fails its check
    // (DescriptionCheck.h) builds nothing: the root has no children.
    LayoutNode* BuildNodeList(std::vector<LayoutItem>& items, const CString& source, bool sourceIsText);
    void InitSystemButton(LayoutNode* row, std::vector<LayoutItem>& items, const CString& label);
    unsigned getUniqueControlID() { return m_nextControlId++; }

    CRuntimeDialog* GetDialog() const { return m_dialog; }
    RuntimeDialogInfo& GetInfo() { return m_info; }
    std::vector<LayoutItem>& GetItems() { return m_items; }
    std::map<CString, CString>& GetControlMap() { return m_controlMap; }
    const DescriptionRefusal& GetRefusal() const { return m_refusal; }
    LayoutNode* GetRoot() const { return m_root; }

    bool accept = false;
    bool cancel = false;
    bool help = false;

private:
    CRuntimeDialog* m_dialog;
    unsigned m_nextControlId = layoutkind::kFirstControlId;
    LayoutNode* m_root = nullptr;
    RuntimeDialogInfo& m_info;
    std::vector<LayoutItem> m_items;
    std::map<CString, CString> m_controlMap;
    DescriptionRefusal m_refusal;
};
