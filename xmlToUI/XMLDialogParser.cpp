/*
 * Turns the XML description of a dialog into layout items and a tree of layout nodes.
 * ReadDescriptionSource yields UTF-16 text, CheckDialogDescription parses it once without building
 * anything, and XMLDialogParser passes the dialog element to DialogInstanceParser, which does the
 * building. The building pass has no limits on depth or counts, so the check has to come first.
 * Each open element has a stack entry with its node, and EndElement hangs a finished node under
 * its parent. Radios and list entries work on the last item of the builder's list, so the order of
 * items matters.
 */
#include "xmlToUI/XMLDialogParser.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "Utility/CStringZ.h"
#include "revozodod/UTF.h"
#include "xmlToUI/RuntimeDialog.h"
#include "xmlToUI/XMLtoUI.h"

using xmlparser::Attributes;

namespace xmltoui {

namespace {

constexpr float kMaxPixels = CRuntimeDialog::kMaxPixels;
constexpr int kMaxRows = 1000;

bool Refuse(DescriptionRefusal& refusal, const char* key, int line = 0)
{
    CStringZ reason;
    reason.LoadString(key);
    refusal.refused = true;
    refusal.reason = reason;
    refusal.line = line;
    return false;
}

// Counts levels, elements and controls; stops the parse at the first limit.
struct LimitExceeded {
    // The key carries its default text after the equals sign; Refuse turns it into the reason once
    // the exception has been caught.
    const char* key;
    int line;
};

// Used for the checking pass only: it counts and ignores attributes and character data.
class CheckHandler : public GenericXMLParseHandler {
public:
    void StartElement(const std::u16string& name, const Attributes&) override
    {
        // The count goes up before the comparison, so a description exactly at the limit passes
        // and the next level throws. EndElement takes the level back, while the element and
        // control counts only grow.
        if (++m_depth > kMaxDescriptionDepth)
            throw LimitExceeded{"$$$/XMLToUI/Refused/Depth=elements nested more than 64 levels deep",
                                xmlparser::CurrentParseLine()};
        if (++m_elements > kMaxDescriptionElements)
            throw LimitExceeded{"$$$/XMLToUI/Refused/Elements=more than 20,000 elements",
                                xmlparser::CurrentParseLine()};
        // The name is tested first, so the control count rises only for control elements.
        if (IsControlElement(name) && ++m_controls > kMaxDescriptionControls)
            throw LimitExceeded{"$$$/XMLToUI/Refused/Controls=more than 2,000 controls", xmlparser::CurrentParseLine()};
    }
    void EndElement(const std::u16string&) override { --m_depth; }
    void Characters(const std::u16string&) override {}

private:
    int m_depth = 0;
    int m_elements = 0;
    int m_controls = 0;
};

// The line of a text position (1 is the first).
int LineOf(const std::u16string& text, size_t position)
{
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(position), u'\n'));
}

}  // namespace

// Decides what counts towards the control limit. It also names radio, radiogroup and separator,
// which kControls lacks because StartElement handles them in branches of their own; a new control
// element has to be added in both places.
bool IsControlElement(const std::u16string& name)
{
    static const char16_t* const kNames[] = {
        u"button",     u"checkbox",   u"label",      u"textbox",    u"listbox",    u"menulist",
        u"radiogroup", u"radio",      u"colorchip",  u"popupslider", u"kesto",     u"choosefile",
        u"targetlist", u"expression", u"expressionmenu", u"actiontext", u"statusbarpanel", u"separator",
    };
    return std::any_of(std::begin(kNames), std::end(kNames), [&](const char16_t* n) { return name == n; });
}

// Text given directly is passed on unchecked; its size and encoding are tested in
// CheckDialogDescription. A file is tested here as bytes, before any conversion. On a refusal the
// reason is in `refusal` and `text` is not to be used.
bool ReadDescriptionSource(const CString& source, bool sourceIsText, std::u16string& text, DescriptionRefusal& refusal)
{
    if (sourceIsText) {
        text = source.Str();
        return true;
    }
    const std::filesystem::path path(revozodod::utility::UTF16to8(source.Str()));
    std::error_code error;
    // Asking for a regular file keeps folders and devices out, since reading a device or a pipe
    // could block or never end.
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::is_regular_file(status))
        return Refuse(refusal, "$$$/XMLToUI/Refused/NoFile=the path names no regular file");
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > kMaxDescriptionBytes)
        return Refuse(refusal, "$$$/XMLToUI/Refused/Size=the description is larger than 1 MiB");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Refuse(refusal, "$$$/XMLToUI/Refused/Unreadable=the file cannot be read");
    std::string bytes;
    bytes.reserve(static_cast<size_t>(size));
    char buffer[65536];
    // The last read usually comes up short and sets the stream's fail state, so gcount has to be
    // tested as well or the tail would be lost. A file of 70,000 bytes gives 65,536, then 4,464
    // with a failed read, then 0, which ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<size_t>(in.gcount()));
        // The file can grow after its size was taken, so the limit is applied again to the bytes
        // really read.
        if (bytes.size() > kMaxDescriptionBytes)
            return Refuse(refusal, "$$$/XMLToUI/Refused/Size=the description is larger than 1 MiB");
    }
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // A byte order mark alone selects UTF-16; a file without one is taken as UTF-8. The length
    // tests come first so that a very short file is not read past its end.
    const bool littleEndian = bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE;
    const bool bigEndian = bytes.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF;
    if (littleEndian || bigEndian) {
        // UTF-16 units take two bytes each, so an odd length means a cut unit.
        if (bytes.size() % 2 != 0)
            return Refuse(refusal, "$$$/XMLToUI/Refused/Encoding=the text is not well-formed UTF-8 or UTF-16");
        text.clear();
        // Starts behind the two mark bytes. In little endian the bytes 41 00 give 0x41 | (0x00 <<
        // 8) = 0x0041, the letter A; in big endian the same letter is stored as 00 41. Surrogate
        // pairs are not examined until CheckDialogDescription.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text.push_back(static_cast<char16_t>(littleEndian ? byte(i) | (byte(i + 1) << 8) : (byte(i) << 8) | byte(i + 1)));
        return true;
    }
    size_t start = 0;
    // The UTF-8 mark is three bytes long and must not reach the parser as part of the text.
    if (bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF)
        start = 3;
    const std::string_view utf8(bytes.data() + start, bytes.size() - start);
    // Validity is tested before the conversion, so that bad bytes lead to a refusal and not to
    // altered text.
    if (!revozodod::utility::IsValidUTF8(utf8))
        return Refuse(refusal, "$$$/XMLToUI/Refused/Encoding=the text is not well-formed UTF-8 or UTF-16");
    text = revozodod::utility::UTF8to16(utf8);
    return true;
}

// The order counts: NUL and lone surrogates are ruled out before the text is converted to UTF-8,
// and the size is known before the parser starts.
bool CheckDialogDescription(const std::u16string& text, DescriptionRefusal& refusal)
{
    if (const size_t nul = text.find(u'\0'); nul != std::u16string::npos)
        return Refuse(refusal, "$$$/XMLToUI/Refused/Nul=the text holds a NUL character", LineOf(text, nul));
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A high surrogate directly followed by a low one is a valid pair, and the extra step
        // skips its second half. D83D DE00 passes, while DE00 alone, or D83D at the end of the
        // text, falls through to the refusal.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            ++i;
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF)
            return Refuse(refusal, "$$$/XMLToUI/Refused/Encoding=the text is not well-formed UTF-8 or UTF-16",
                          LineOf(text, i));
    }
    const std::string utf8 = revozodod::utility::UTF16to8(text);
    // Measured in UTF-8 whatever the source was. This can refuse a UTF-16 file that passed the
    // byte test: 400,000 characters of two bytes each make 800,000 bytes, but 1,200,000 if each
    // needs three bytes in UTF-8.
    if (utf8.size() > kMaxDescriptionBytes)
        return Refuse(refusal, "$$$/XMLToUI/Refused/Size=the description is larger than 1 MiB");
    // XML lets a text declare its own entities only in a document type, so this refusal leaves the
    // parser none to expand. The search covers the whole text, comments and character data
    // included.
    if (const size_t doctype = text.find(u"<!DOCTYPE"); doctype != std::u16string::npos)
        return Refuse(refusal, "$$$/XMLToUI/Refused/Doctype=the text declares a document type",
                      LineOf(text, doctype));
    CheckHandler check;
    std::u16string error;
    try {
        if (!xmlparser::ParseXMLText(text, check, &error)) {
            refusal.refused = true;
            CStringZ reason;
            reason.ReplaceInString("$$$/XMLToUI/Refused/NotWellFormed=the text is not well-formed XML: @0",
                                   CString(error));
            refusal.reason = reason;
            refusal.line = 0;
            // The parser's message ends with the line.
            const size_t at = error.rfind(u"(line ");
            if (at != std::u16string::npos)
                refusal.line = std::atoi(revozodod::utility::UTF16to8(error.substr(at + 6)).c_str());
            return false;
        }
    } catch (const LimitExceeded& limit) {
        return Refuse(refusal, limit.key, limit.line);
    }
    return true;
}

}  // namespace xmltoui

namespace {

std::u16string Text(const Attributes& attrs, const char16_t* name)
{
    return xmlparser::GetStringAttribute(attrs, name, std::u16string());
}

bool Flag(const Attributes& attrs, const char16_t* name)
{
    return xmlparser::GetBoolAttribute(attrs, name, false);
}

int Integer(const Attributes& attrs, const char16_t* name, int def)
{
    return xmlparser::GetIntAttribute(attrs, name, def);
}

// A size in pixels, within 0 to 10,000.
float Pixels(const Attributes& attrs, const char16_t* name)
{
    const double value = xmlparser::GetDoubleAttribute(attrs, name, 0);
    // The fraction is dropped before the clamp: 12.9 becomes 12, -5 becomes 0 and 20,000 becomes
    // 10,000.
    return static_cast<float>(std::clamp(std::trunc(value), 0.0, static_cast<double>(xmltoui::kMaxPixels)));
}

bool Has(const Attributes& attrs, const char16_t* name)
{
    return attrs.find(name) != attrs.end();
}

struct ControlElement {
    const char16_t* name;
    DLGITEMCLASS itemClass;
    // Names the attribute whose value becomes the item's text, so a button shows its "label" while
    // a textbox starts with its "value".
    const char16_t* textFrom;
    // When false, a "required" attribute on the element is ignored.
    bool required;
};

// The control elements of step 4: class, where the item text comes from,
// whether "required" counts.
constexpr ControlElement kControls[] = {
    {u"button", BUTTON, u"label", false},
    {u"checkbox", CHECKBOX, u"label", false},
    {u"label", STATIC, u"value", false},
    {u"textbox", EDIT, u"value", true},
    {u"listbox", LISTBOX, u"id", true},
    {u"menulist", COMBOBOX, u"id", true},
    {u"colorchip", COLORCHIP, u"color", true},
    {u"popupslider", POPUPSLIDER, u"id", true},
    {u"kesto", KESTOMOVIE, u"src", false},
    {u"choosefile", CHOOSEFILE, u"value", true},
    {u"targetlist", TARGETLIST, u"id", true},
    {u"expression", EXPRESSION, u"value", true},
    {u"expressionmenu", EXPRESSIONMENU, u"value", true},
    {u"actiontext", ACTIONTEXT, u"value", true},
    {u"statusbarpanel", STATUSBARPANEL, u"value", false},
};

// Null for names outside the table, radio, radiogroup and separator among them.
const ControlElement* FindControl(const std::u16string& name)
{
    for (const ControlElement& control : kControls)
        if (name == control.name)
            return &control;
    return nullptr;
}

// "visible" hides only when it is exactly "true" (the description format's
// own rule).
bool VisibleRule(const Attributes& attrs)
{
    return Text(attrs, u"visible") != u"true";
}

}  // namespace

DialogInstanceParser::DialogInstanceParser(CNodeListBuilder* builder, const Attributes*, LayoutNode* root)
    : m_builder(builder), m_currentBox(root)
{
    SetUpElementMap();
}

DialogInstanceParser::~DialogInstanceParser() = default;

// Names the elements that get an entry in the control map. The list is only searched for
// membership, so a repeated name changes nothing.
void DialogInstanceParser::SetUpElementMap()
{
    m_controlElements.clear();
    for (const char16_t* name : {u"checkbox", u"listbox", u"button", u"menulist", u"radiogroup", u"popupslider",
                                 u"textbox", u"kesto", u"colorchip", u"choosefile", u"property", u"popupslider",
                                 u"targetlist"})
        m_controlElements.emplace_back(name);
}

// The first element with an id wins: a later one with the same id leaves the entry alone. Only
// textbox and property start with their "value"; the others start empty, and an element without an
// id gets no entry.
void DialogInstanceParser::FillOutControlMap(std::map<CString, CString>& controlMap, const std::u16string& name,
                                             const Attributes& attrs)
{
    const CString element(name);
    if (std::find(m_controlElements.begin(), m_controlElements.end(), element) == m_controlElements.end())
        return;
    const CString id(Text(attrs, u"id"));
    if (id.IsEmpty() || controlMap.count(id))
        return;
    controlMap[id] = (name == u"textbox" || name == u"property") ? CString(Text(attrs, u"value")) : CString();
}

// The new node is owned by m_unattached, keyed by its address, until EndElement moves it under its
// parent. The raw pointer stays valid across that move, so the stack can hold it.
LayoutNode* DialogInstanceParser::NewNode()
{
    auto node = std::make_unique<LayoutNode>();
    LayoutNode* raw = node.get();
    m_unattached[raw] = std::move(node);
    return raw;
}

// Without a dialog there is no font to measure and the result is 0, which also makes a width
// computed from "size" 0.
float DialogInstanceParser::SpaceWidth() const
{
    CRuntimeDialog* dialog = m_builder->GetDialog();
    return dialog ? dialog->GetTextSize(CString(u" ")).width : 0.0f;
}

void DialogInstanceParser::SetItemAttributes(LayoutItem& item, const Attributes& attrs)
{
    item.tabIndex = Integer(attrs, u"tabindex", 0);
    item.oncommand = Text(attrs, u"oncommand");
    item.onchange = Text(attrs, u"onchange");
    item.oncreate = Text(attrs, u"oncreate");
    item.onsetfocus = Text(attrs, u"onsetfocus");
    item.statusText = Text(attrs, u"statustext");
    item.flex = Integer(attrs, u"flex", 0);
    // At least one row and at most kMaxRows: 0 becomes 1 and 5,000 becomes 1,000.
    item.rows = std::clamp(Integer(attrs, u"rows", 1), 1, xmltoui::kMaxRows);
    item.editable = Flag(attrs, u"editable");
    item.autoHide = Flag(attrs, u"autohide");
    // Without the attribute maxLength keeps its default, so an absent limit is not turned into a
    // limit of 0. A negative number becomes 0.
    if (!Text(attrs, u"maxlength").empty())
        item.maxLength = std::max(0, Integer(attrs, u"maxlength", 0));
    item.multiline = Flag(attrs, u"multiline");
    item.literal = Flag(attrs, u"literal");
    item.notLiteral = !item.literal;
    item.prompt = Text(attrs, u"prompt");
    item.wordWrap = Flag(attrs, u"wordwrap");
    item.showLineNumbers = Flag(attrs, u"showlinenumbers");
    item.showEscapeKeys = Flag(attrs, u"showescapekeys");
    item.findMatchCase = Flag(attrs, u"findmatchcase");
    item.pathType = Text(attrs, u"pathtype");
    item.format = Text(attrs, u"format");
    // Anything but exactly "save" opens, a missing "type" included.
    item.openDialog = Text(attrs, u"type") != u"save";
    item.checked = Text(attrs, u"checked");
}

// A radiogroup first leaves an item of its own at the end of the list. The first radio removes
// that item and takes over its id, tab index and commands, and each further radio copies tab index
// and commands from the radio before it. For a group "g" with three radios the list ends with
// three radio items, of which the first has the id "g" and the head flag.
void DialogInstanceParser::StartRadio(const Attributes& attrs)
{
    std::vector<LayoutItem>& items = m_builder->GetItems();
    const unsigned controlId = m_builder->getUniqueControlID();
    if (items.empty()) {
        // The entry is pushed even without a node of its own, because EndElement pops one for each
        // closing tag.
        m_elementStack.emplace_back(u"radio", m_currentBox);
        return;
    }
    bool head = false;
    int tabIndex = 0;
    CString oncommand, onchange;
    CString id(Text(attrs, u"id"));
    LayoutItem& last = items.back();
    if (last.itemClass == RADIOGROUP) {
        head = true;
        // The values are copied out before pop_back, which destroys the item that `last` refers
        // to.
        tabIndex = last.tabIndex;
        oncommand = last.oncommand;
        onchange = last.onchange;
        id = last.id;
        items.pop_back();
    } else if (last.itemClass == RADIO) {
        tabIndex = last.tabIndex;
        oncommand = last.oncommand;
        onchange = last.onchange;
    }
    LayoutNode* node = NewNode();
    const CString label(Text(attrs, u"label"));
    const size_t index = node->InitControl(items, id, CString(Text(attrs, u"requiredname")), label, RADIO, controlId,
                                           head ? controlflags::kRadioHead : 0, VisibleRule(attrs), 0, 0, 0,
                                           CString(Text(attrs, u"value")), CString(), CString(), CString(), CString(),
                                           CString(), 0);
    // Fetched by index after InitControl, since a reference taken earlier would dangle if the
    // vector had grown.
    LayoutItem& item = items[index];
    item.tabIndex = tabIndex;
    item.statusText = Text(attrs, u"statustext");
    if (Flag(attrs, u"selected"))
        item.selected = label;
    item.oncommand = oncommand;
    item.onchange = onchange;
    m_elementStack.emplace_back(u"radio", node);
}

// Expects radiogroup or a name from kControls, which StartElement ensures; `control` is null for
// radiogroup, so only the other branch may use it.
void DialogInstanceParser::StartControl(const std::u16string& name, const Attributes& attrs)
{
    std::vector<LayoutItem>& items = m_builder->GetItems();
    const ControlElement* control = FindControl(name);
    LayoutNode* node = NewNode();
    const bool visible = VisibleRule(attrs);
    size_t index = 0;
    if (name == u"radiogroup") {
        // A group passes its box kind where the other controls pass a fresh control id, and its
        // node is then set up as a box that can take the radios.
        const unsigned boxKind = Text(attrs, u"orientation") == u"horizontal" ? layoutkind::kHBox : layoutkind::kVBox;
        const CString label(Text(attrs, u"label"));
        index = node->InitControl(items, CString(Text(attrs, u"id")), CString(Text(attrs, u"requiredname")), label,
                                  RADIOGROUP, boxKind, 0, visible, 0, 0, 0, CString(), CString(), CString(), CString(),
                                  CString(), CString(), 0);
        node->InitBox(boxKind, Flag(attrs, u"groupbox"), label);
    } else {
        float width = Pixels(attrs, u"width");
        // An explicit width wins, and "size" counts only when the width is 0. For textbox and
        // choosefile it is a number of characters, each two spaces wide: size 20 with a space of 4
        // pixels gives 20 * 2 * 4 = 160. For the expression fields and actiontext it is already in
        // pixels, and other controls ignore it.
        if (width == 0 && Has(attrs, u"size")) {
            const float size = Pixels(attrs, u"size");
            if (name == u"textbox" || name == u"choosefile")
                width = std::min(xmltoui::kMaxPixels, size * 2 * SpaceWidth());
            else if (name == u"expression" || name == u"expressionmenu" || name == u"actiontext")
                width = size;
        }
        const float height = (name == u"kesto" || name == u"targetlist") ? Pixels(attrs, u"height") : 0.0f;
        int align = 0;
        if (name == u"label") {
            const std::u16string alignment = Text(attrs, u"align");
            align = alignment == u"center" ? 1 : alignment == u"right" ? 2 : 0;
        }
        const unsigned flags = control->required && Flag(attrs, u"required") ? controlflags::kRequired : 0;
        index = node->InitControl(items, CString(Text(attrs, u"id")), CString(Text(attrs, u"requiredname")),
                                  CString(Text(attrs, control->textFrom)), control->itemClass,
                                  m_builder->getUniqueControlID(), flags, visible, width, height, align,
                                  name == u"targetlist" ? CString(Text(attrs, u"class")) : CString(),
                                  CString(Text(attrs, u"minvalue")), CString(Text(attrs, u"maxvalue")),
                                  CString(Text(attrs, u"valuetype")), CString(Text(attrs, u"value")),
                                  CString(Text(attrs, u"pathtype")), Integer(attrs, u"flex", 0));
    }
    SetItemAttributes(items[index], attrs);
    node->flex = items[index].flex;
    m_elementStack.emplace_back(CString(name), node);
}

AbstractSubParseHandler* DialogInstanceParser::StartElement(const std::u16string& name, const Attributes& attrs)
{
    // With no builder nothing is pushed, and EndElement then finds an empty stack and does
    // nothing.
    if (!m_builder)
        return this;
    // Done before the branches, because property has an entry in the map but no control of its
    // own.
    FillOutControlMap(m_builder->GetControlMap(), name, attrs);
    std::vector<LayoutItem>& items = m_builder->GetItems();

    if (name == u"radio") {
        StartRadio(attrs);
        return this;
    }
    if (name == u"radiogroup" || FindControl(name)) {
        StartControl(name, attrs);
        return this;
    }
    LayoutNode* made = nullptr;
    if (name == u"dialog") {
        RuntimeDialogInfo& info = m_builder->GetInfo();
        info.id = Text(attrs, u"id");
        info.title = Text(attrs, u"title");
        const std::u16string buttons = Text(attrs, u"buttons");
        // A plain search for the words, so the separator between them does not matter:
        // "accept,cancel" sets accept and cancel and leaves help off.
        m_builder->accept = buttons.find(u"accept") != std::u16string::npos;
        m_builder->cancel = buttons.find(u"cancel") != std::u16string::npos;
        m_builder->help = buttons.find(u"help") != std::u16string::npos;
        if (CRuntimeDialog* dialog = m_builder->GetDialog()) {
            const auto spacing = [&](const char16_t* attr) {
                return static_cast<int64_t>(std::clamp(std::trunc(xmlparser::GetDoubleAttribute(attrs, attr, 10)),
                                                       0.0, static_cast<double>(xmltoui::kMaxPixels)));
            };
            // "nodespacing" sets both directions and makes the two single attributes count for
            // nothing.
            if (Has(attrs, u"nodespacing")) {
                dialog->SetVerticalSpacing(spacing(u"nodespacing"));
                dialog->SetHorizontalSpacing(spacing(u"nodespacing"));
            } else {
                if (Has(attrs, u"vnodespacing"))
                    dialog->SetVerticalSpacing(spacing(u"vnodespacing"));
                if (Has(attrs, u"hnodespacing"))
                    dialog->SetHorizontalSpacing(spacing(u"hnodespacing"));
            }
        }
    } else if (name == u"script") {
        // An existing m_script is the sign for Characters to collect text.
        if (!m_script)
            m_script = std::make_unique<std::u16string>();
    } else if (name == u"vbox" || name == u"hbox") {
        made = NewNode();
        made->InitBox(name == u"vbox" ? layoutkind::kVBox : layoutkind::kHBox, Flag(attrs, u"groupbox"), CString());
    } else if (name == u"spacer" || name == u"grid" || name == u"row") {
        made = NewNode();
        made->InitBox(name == u"spacer" ? layoutkind::kSpacer : name == u"grid" ? layoutkind::kGrid : layoutkind::kGridRow,
                      false, CString());
    } else if (name == u"separator") {
        made = NewNode();
        const unsigned flags = m_currentBox && m_currentBox->kind == layoutkind::kHBox ? controlflags::kVerticalSeparator : 0;
        made->InitControl(items, CString(), CString(), CString(), SEPARATOR, m_builder->getUniqueControlID(), flags, true,
                          0, 0, 0, CString(), CString(), CString(), CString(), CString(), CString(), 0);
    } else if (name == u"listitem" || name == u"menuitem") {
        // An entry belongs to the last item made, so it has to follow its list before any other
        // control; after an item of another class it is dropped.
        if (!items.empty()) {
            LayoutItem& last = items.back();
            const bool fits = name == u"listitem" ? last.itemClass == LISTBOX
                                                  : (last.itemClass == COMBOBOX || last.itemClass == EXPRESSIONMENU);
            if (fits) {
                const CString label(Text(attrs, u"label"));
                if (!label.IsEmpty()) {
                    const CString value(Text(attrs, u"value"));
                    last.itemLabels.push_back(label);
                    // An entry without a value stands for its own label: "Red" alone is stored as
                    // "Red" with the value "Red".
                    last.itemValues[label] = value.IsEmpty() ? label : value;
                }
                if (Flag(attrs, u"selected"))
                    last.selected = label;
            }
        }
    }
    // Elements that make no node repeat the current box, so every opening tag still has exactly
    // one entry to pop.
    m_elementStack.emplace_back(CString(name), made ? made : m_currentBox);
    return this;
}

bool DialogInstanceParser::EndElement(const std::u16string& name)
{
    if (name == u"script" && m_script) {
        if (CRuntimeDialog* dialog = XMLtoUI::GetInstance()->GetCurrentDialog()) {
            // The text is moved out and m_script cleared before the script runs, so character data
            // that follows is not collected. The script runs at its closing tag, while the parse
            // goes on, and finds only the items made so far.
            const std::u16string script = std::move(*m_script);
            m_script.reset();
            dialog->ExecuteJS(script.c_str());
        }
    }
    // The outermost entry is never popped, so closing the dialog element leaves the root as the
    // current box.
    if (m_elementStack.size() >= 2) {
        m_currentBox = m_elementStack[m_elementStack.size() - 2].second;
        LayoutNode* top = m_elementStack.back().second;
        if (top != m_currentBox) {
            // An element without a node may repeat a box that is still open further down. For a
            // listitem in a listbox in an hbox, the listitem's entry can hold the hbox; without
            // this test the hbox would be moved into its own listbox.
            const bool lower = std::any_of(m_elementStack.begin(), m_elementStack.end() - 1,
                                           [&](const auto& entry) { return entry.second == top; });
            auto owned = m_unattached.find(top);
            if (!lower && owned != m_unattached.end() && m_currentBox) {
                m_currentBox->AddChild(std::move(owned->second));
                m_unattached.erase(owned);
            }
        }
        m_elementStack.pop_back();
        // After the pop the last entry is the element around the column, and the one below it is
        // the grid. With dialog, grid and one wrapping element open, index 3 - 2 = 1 is the grid.
        if (name == u"column" && m_elementStack.size() >= 2) {
            LayoutNode* grid = m_elementStack[m_elementStack.size() - 2].second;
            if (grid)
                ++grid->columnCount;
        }
    }
    return false;
}

void DialogInstanceParser::Characters(const std::u16string& text)
{
    // Appends because a parser may deliver one run of text in several pieces. Text outside a
    // script is dropped.
    if (m_script)
        *m_script += text;
}

XMLDialogParser::XMLDialogParser(CNodeListBuilder* builder, LayoutNode* root) : m_builder(builder), m_root(root) {}

void XMLDialogParser::StartElement(const std::u16string& name, const Attributes& attrs)
{
    // The handler is installed before the base class deals with the same element, since
    // DialogInstanceParser reads the dialog's own attributes.
    if (name == u"dialog")
        SetCurrentHandler(new DialogInstanceParser(m_builder, nullptr, m_root));
    GenericXMLParseHandler::StartElement(name, attrs);
}
