/*
 * Fills the layout tree and the item list of a dialog described in XML. BuildNodeList checks the
 * source text, then lets an XMLDialogParser that holds this builder and the root read it; items
 * gather in m_items and go to the caller's list once the parse is done. InitControl ties the two
 * structures together by writing one control id into both a new item and its cell. The row of
 * standard buttons comes last, because accept, cancel and help are looked at only after parsing.
 */
#include "xmlToUI/LayoutTree.h"

#include <algorithm>

#include "Utility/CStringZ.h"
#include "xmlToUI/XMLDialogParser.h"

// BUTTON, GROUPBOXFRAME and RADIOGROUP have no case of their own and all get the name BUTTON; a
// SEPARATOR is recorded as STATIC.
const char16_t* ItemClassName(DLGITEMCLASS itemClass)
{
    switch (itemClass) {
    case EDIT: return u"EDIT";
    case STATIC:
    case SEPARATOR: return u"STATIC";
    case LISTBOX: return u"LISTBOX";
    case SCROLL: return u"SCROLL";
    case COMBOBOX: return u"COMBOBOX";
    case CHECKBOX: return u"CHECKBOX";
    case COLORCHIP: return u"COLORCHIP";
    case RADIO: return u"RADIO";
    case TARGETLIST: return u"TARGETLIST";
    case KESTOMOVIE: return u"KESTOMOVIE";
    case POPUPSLIDER: return u"POPUPSLIDER";
    case CHOOSEFILE: return u"CHOOSEFILE";
    case STATUSBARPANEL: return u"STATUSBARPANEL";
    case EXPRESSION: return u"EXPRESSION";
    case EXPRESSIONMENU: return u"EXPRESSIONMENU";
    case ACTIONTEXT: return u"ACTIONTEXT";
    default: return u"BUTTON";
    }
}

void LayoutNode::InitBox(unsigned boxKind, bool isGroupBox, const CString& boxCaption)
{
    kind = boxKind;
    groupBox = isGroupBox;
    caption = boxCaption;
    x = y = width = height = 0;
}

size_t LayoutNode::InitControl(std::vector<LayoutItem>& items, const CString& id, const CString& requiredName,
                               const CString& text, DLGITEMCLASS itemClass, unsigned controlId, unsigned flags,
                               bool isVisible, float fixedW, float fixedH, int align, const CString& extraText,
                               const CString& minValue, const CString& maxValue, const CString& valueType,
                               const CString& value, const CString& pathType, int flexValue)
{
    items.emplace_back();
    const size_t index = items.size() - 1;
    LayoutItem& item = items[index];
    item.itemClass = itemClass;
    item.controlId = controlId;
    item.id = id;
    item.requiredName = requiredName;
    item.extraText = extraText;
    item.pathType = pathType;
    item.text = text;
    item.verticalSeparator = (flags & controlflags::kVerticalSeparator) != 0;
    item.isDefaultButton = (flags & controlflags::kDefaultButton) != 0;
    item.isCancelButton = (flags & controlflags::kCancelButton) != 0;
    item.required = (flags & controlflags::kRequired) != 0;
    // The value behind a radio label is its extra text, or the label itself when there is none:
    // "Red" without extra text maps to "Red".
    const CString& entryValue = extraText.IsEmpty() ? text : extraText;
    if (flags & controlflags::kRadioHead) {
        item.radioHeadMarker = 0x20000;
        item.itemLabels.push_back(text);
        item.itemValues[text] = entryValue;
    } else if (itemClass == RADIO) {
        // A later radio joins the nearest head before it. The index is decremented before use, so
        // the search starts at the item just before this one and does nothing when index is 0. If
        // two radios of a group share a label, itemLabels holds it twice but itemValues keeps only
        // the last value.
        for (size_t i = index; i-- > 0;) {
            LayoutItem& head = items[i];
            if (head.itemClass == RADIO && head.radioHeadMarker == 0x20000) {
                head.itemLabels.push_back(text);
                head.itemValues[text] = entryValue;
                break;
            }
        }
    }
    // A size of 0 means not fixed. The cell's own width and height start at 0 either way; only the
    // item records the fixed size.
    if (fixedW != 0) {
        item.hasFixedWidth = true;
        item.width = fixedW;
        item.fixedWidth = fixedW;
    }
    if (fixedH != 0) {
        item.hasFixedHeight = true;
        item.height = fixedH;
    }
    item.rows = 1;
    item.textAlign = align;
    item.minValue = minValue;
    item.maxValue = maxValue;
    item.value = value;
    item.valueType = valueType;
    item.flex = flexValue;
    item.visible = isVisible;

    // The id stands in place of a box kind, so it must lie outside 1024 to 32767 or IsBox would
    // take this cell for a box.
    kind = controlId;
    x = y = width = height = 0;
    textAlign = align;
    visible = isVisible;
    flex = flexValue;
    return index;
}

void LayoutNode::AddChild(LayoutNode* child)
{
    if (child)
        m_children.emplace_back(child);
}

float LayoutNode::GetWidth() const
{
    return visible ? std::max(width, minWidth) : 0.0f;
}

float LayoutNode::GetHeight() const
{
    return visible ? height : 0.0f;
}

CNodeListBuilder::CNodeListBuilder(CRuntimeDialog* dialog, RuntimeDialogInfo& info)
    : m_dialog(dialog), m_root(info.root), m_info(info)
{
}

namespace {

CString LoadText(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text;
}

const char* const kOkKey = "$$$/IDS_OK=OK";
const char* const kCancelKey = "$$$/IDS_CANCEL=Cancel";
const char* const kHelpKey = "$$$/IDS_HELP=Help";

}  // namespace

LayoutNode* CNodeListBuilder::BuildNodeList(std::vector<LayoutItem>& items, const CString& source, bool sourceIsText)
{
    auto* root = new LayoutNode;
    root->InitBox(layoutkind::kVBox, false, CString());
    m_root = root;
    // Parsing works on this copy, so a refused description leaves the caller's list as it was.
    m_items = items;
    m_refusal = {};

    std::u16string text;
    if (!xmltoui::ReadDescriptionSource(source, sourceIsText, text, m_refusal) ||
        !xmltoui::CheckDialogDescription(text, m_refusal))
        return root;
    {
        XMLDialogParser parser(this, root);
        xmlparser::ParseXMLText(text, parser);
    }
    // Must come before the button row: the assignment replaces the whole list, and buttons added
    // earlier would be lost.
    items = m_items;

    if (accept || cancel || help) {
        auto* row = new LayoutNode;
        row->InitBox(layoutkind::kHBox, false, CString());
        root->AddChild(row);
        // The spacer goes in ahead of the buttons, which follow in the fixed order Help, Cancel,
        // OK.
        auto* spacer = new LayoutNode;
        spacer->InitBox(layoutkind::kSpacer, false, CString());
        row->AddChild(spacer);
        if (help)
            InitSystemButton(row, items, LoadText(kHelpKey));
        if (cancel)
            InitSystemButton(row, items, LoadText(kCancelKey));
        if (accept)
            InitSystemButton(row, items, LoadText(kOkKey));
    }
    return root;
}

// Picks the id and flags by comparing the label with the loaded texts, OK first, so the label must
// be loaded from the same keys. Any other label makes a button with id 0 and no flags.
void CNodeListBuilder::InitSystemButton(LayoutNode* row, std::vector<LayoutItem>& items, const CString& label)
{
    unsigned controlId = 0;
    unsigned flags = 0;
    if (label == LoadText(kOkKey)) {
        controlId = layoutkind::kOkId;
        flags = controlflags::kDefaultButton;
    } else if (label == LoadText(kCancelKey)) {
        controlId = layoutkind::kCancelId;
        flags = controlflags::kCancelButton;
    } else if (label == LoadText(kHelpKey)) {
        controlId = layoutkind::kHelpId;
    }
    auto* node = new LayoutNode;
    const size_t index = node->InitControl(items, label, label, label, BUTTON, controlId, flags, true, 0, 0, 0,
                                           CString(), CString(), CString(), CString(), CString(), CString(), 0);
    // InitControl sets this flag only for a width other than 0, and 0 was passed, so it is set
    // here.
    items[index].hasFixedWidth = true;
    row->AddChild(node);
}
