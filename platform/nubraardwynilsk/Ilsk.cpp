/*
 * Turns an XML layout text into a tree of LayoutNode objects with their views, then refreshes,
 * sizes and places it. ParseIlskScript reads the text, has LayoutBuilder make the nodes, and lists
 * the new root with the engine. Evaluate copies sheet cells into visibility and control values and
 * ends with Layout, which measures from the leaves up and sets frames from the top down. In the
 * other direction a bound control writes its cell, updates the sheet and calls RunRootBehavior,
 * which evaluates the listed roots again. The engine keeps plain pointers to roots, so an owner
 * must call Release before destroying one.
 */
#include "nubraardwynilsk/Ilsk.h"

#include "revozodod/Errors.h"
#include "revozodod/UTF.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>

namespace nubraardwynilsk {

using corvane::any_regular_t;
using corvane::name_t;
using corvane::parse_error;
using namespace nubraui::controls;

// kControl covers the built-in leaf elements, whose attributes are checked strictly. kCustom is
// the fallback for an element name Build does not know; a factory may supply its view.
enum class NodeKind { kColumn, kRow, kGroup, kTabs, kStack, kControl, kCustom };
// One set of values serves both axes: start is left or top, end is right or bottom. In a row, a
// horizontal kFill marks the child that takes the spare width.
enum class Align { kStart, kCenter, kEnd, kFill };

// One element of the layout with its placement data. The node tree runs parallel to the view tree:
// nodes own their children, while views are shared with their parent views and with the root's
// name table.
struct LayoutNode {
    NodeKind kind = NodeKind::kColumn;
    std::string element;
    int line = 0;
    UI_ViewP view;
    // Set when the application's factory built the element. The node is then measured through the
    // adapter instead of through the view.
    ClientWidgetAdapterP adapter;
    std::vector<std::unique_ptr<LayoutNode>> children;
    // Cell that decides `shown`, stored without the leading '!'; empty means the element has no
    // such condition.
    std::string visibleCell;
    bool visibleNegated = false;
    std::string bindCell;
    float spacing = 8;
    float margin = 0;
    // For width and height, 0 means not given. A built-in control takes a given value exactly,
    // while containers and adapter controls treat it as a minimum.
    float width = 0;
    float height = 0;
    Align horizontal = Align::kStart;
    Align vertical = Align::kStart;
    // Heading of a group. It is a child of the view but not listed in `children`, so measuring and
    // placing handle it separately.
    std::shared_ptr<UI_StaticText> title;
    std::u16string tabLabel;
    // Result of the `visible` cell, written by Evaluate. It is separate from the view's own
    // visibility, which application code can change as well.
    bool shown = true;
    // Inside a container marked `collapse="true"`: a node the code hides
    // takes no room either, nor a container all of whose nodes are hidden.
    bool collapseHidden = false;
    bool present = true;  // shown and, when collapsing, not hidden by the code
    // Outer size from the last measuring pass, margin included. Placing relies on it, so a node
    // has to be measured before its parent places it.
    SizeF size;
};

namespace {

constexpr float kGroupMargin = 10;
constexpr float kDialogMargin = 12;
// Room between a tab bar and the page under it.
constexpr float kTabPageGap = 8;

// ----- Measuring and placing

SizeF MeasureContent(LayoutNode& node);

bool IsContainer(const LayoutNode& node)
{
    // Stacks and tab groups are left out: they reserve room for their pages even when these are
    // hidden, so they do not collapse with them.
    return node.kind == NodeKind::kColumn || node.kind == NodeKind::kRow || node.kind == NodeKind::kGroup;
}

// Decides whether a node takes part in the layout and measures it if so. A node whose cell hides
// it gives up its room everywhere; one hidden through its view does so just under `collapse`, and
// otherwise leaves a gap.
SizeF Measure(LayoutNode& node)
{
    node.present = node.shown && !(node.collapseHidden && !node.view->IsVisible());
    node.size = node.present ? MeasureContent(node) : SizeF{};
    // This test has to follow MeasureContent, which refreshes the children's `present` flags. A
    // container without any children keeps its margin and minimum size, since there is nothing in
    // it that could have been hidden.
    if (node.present && node.collapseHidden && IsContainer(node) && !node.children.empty() &&
        std::none_of(node.children.begin(), node.children.end(), [](const auto& child) { return child->present; })) {
        node.present = false;
        node.size = SizeF{};
    }
    return node.size;
}

float TitleHeight(const LayoutNode& node)
{
    // The 4 is the gap between the heading and the first child. Measuring and placing both call
    // this, so the two stay in step.
    return node.title ? node.title->GetPreferredSize().height + 4 : 0;
}

// Measures the shown children laid one after another along `length`: their
// lengths and the spacing between them add up, the broadest sets `breadth`.
SizeF MeasureStack(LayoutNode& node, float SizeF::*length, float SizeF::*breadth)
{
    // Example: shown children of length 20, 20 and 30 with spacing 8 give 70 + 2 * 8 = 86. The
    // member pointers let columns pass height as the length and rows pass width.
    SizeF size;
    int count = 0;
    for (auto& child : node.children) {
        const SizeF c = Measure(*child);
        // An absent child is skipped before it is counted, so it adds no spacing either.
        if (!child->present)
            continue;
        size.*breadth = std::max(size.*breadth, c.*breadth);
        size.*length += c.*length;
        ++count;
    }
    if (count > 1)
        size.*length += node.spacing * static_cast<float>(count - 1);
    return size;
}

// Computes a node's outer size without asking whether the node itself is shown; Measure does that.
// Hidden pages can therefore still be measured, and the root gets a size whatever its own state.
SizeF MeasureContent(LayoutNode& node)
{
    SizeF size;
    switch (node.kind) {
    case NodeKind::kControl:
    case NodeKind::kCustom: {
        // The wrap width has to be set before the preferred size is asked for, because the height
        // of wrapped text depends on it.
        if (auto* text = dynamic_cast<UI_StaticText*>(node.view.get()); text && node.width > 0)
            text->SetWrapWidth(node.width);
        if (node.adapter) {
            // The application's control measures itself; the layout's size
            // is the least it gets.
            size = node.adapter->GetPreferredSize();
            size.width = std::max(size.width, node.width);
            size.height = std::max(size.height, node.height);
            return size;
        }
        size = node.view->GetPreferredSize();
        if (node.width > 0)
            size.width = node.width;
        if (node.height > 0)
            size.height = node.height;
        return size;
    }
    case NodeKind::kColumn:
    case NodeKind::kGroup: {
        size = MeasureStack(node, &SizeF::height, &SizeF::width);
        if (node.title) {
            // The heading can widen the group but does not wrap. Its height is added on top of the
            // stacked children.
            size.width = std::max(size.width, node.title->GetPreferredSize().width);
            size.height += TitleHeight(node);
        }
        break;
    }
    case NodeKind::kRow:
        size = MeasureStack(node, &SizeF::width, &SizeF::height);
        break;
    case NodeKind::kStack:
        // Every page keeps its room, so the window does not jump between pages.
        for (auto& child : node.children) {
            // Measure is called for its effect on `present`. It skips the content of a hidden
            // page, so MeasureContent then runs on the page regardless. Pages of 200 x 100 and 150
            // x 180 make the stack 200 x 180, whichever of them is shown.
            Measure(*child);
            const SizeF c = MeasureContent(*child);
            child->size = child->shown ? c : SizeF{};
            size.width = std::max(size.width, c.width);
            size.height = std::max(size.height, c.height);
        }
        break;
    case NodeKind::kTabs: {
        for (auto& child : node.children) {
            // Pages go straight to MeasureContent, so a page that is not visible at the moment
            // still counts towards the size.
            const SizeF c = MeasureContent(*child);
            child->size = c;
            size.width = std::max(size.width, c.width);
            size.height = std::max(size.height, c.height);
        }
        // The tab bar's own preferred width may exceed that of the widest page. The bar and the
        // gap under it come on top of the tallest page, and PlaceChildren takes the same two
        // amounts off again.
        size.width = std::max(size.width, node.view->GetPreferredSize().width);
        size.height += UI_TabContainer::kTabBarHeight + kTabPageGap;
        break;
    }
    }
    // Leaf nodes have returned by now, so this holds for containers. Margins are added before the
    // minimum is applied: content of 180 with margin 10 becomes 200, which a width of 250 raises
    // to 250 and a width of 150 leaves alone.
    size.width += 2 * node.margin;
    size.height += 2 * node.margin;
    size.width = std::max(size.width, node.width);
    size.height = std::max(size.height, node.height);
    return size;
}

void Place(LayoutNode& node, const RectF& frame);

// Returns the offset of an item within `available` and writes the extent it gets to `size`.
// Centring 31 in 100 gives floor(34.5) = 34, so items start on whole units when the offset is
// rounded down. If the item is larger than the room, centre and end give a negative offset.
float AlignIn(Align align, float available, float wanted, float* size)
{
    switch (align) {
    case Align::kFill: *size = available; return 0;
    case Align::kCenter: *size = wanted; return std::floor((available - wanted) / 2);
    case Align::kEnd: *size = wanted; return available - wanted;
    case Align::kStart: break;
    }
    *size = wanted;
    return 0;
}

// Hands out the node's frame to its children, using the sizes left by the last measuring pass.
// Coordinates start at the node's own top left corner, not at that of the window.
void PlaceChildren(LayoutNode& node, float width, float height)
{
    const float m = node.margin;
    switch (node.kind) {
    case NodeKind::kControl:
    case NodeKind::kCustom:
        return;
    case NodeKind::kColumn:
    case NodeKind::kGroup: {
        float y = m;
        if (node.title) {
            const SizeF t = node.title->GetPreferredSize();
            // The heading spans the full inner width, or its own preferred width if that is
            // larger.
            node.title->SetFrame({m, m, std::max(t.width, width - 2 * m), t.height});
            y += TitleHeight(node);
        }
        for (auto& child : node.children) {
            if (!child->present)
                continue;
            float w = 0;
            // A column aligns its children horizontally and stacks them at their measured heights.
            // Spare height stays empty at the bottom, and the children's `vertical` setting has no
            // effect here.
            const float x = m + AlignIn(child->horizontal, width - 2 * m, child->size.width, &w);
            Place(*child, {x, y, w, child->size.height});
            y += child->size.height + node.spacing;
        }
        return;
    }
    case NodeKind::kRow: {
        float used = 0;
        int count = 0;
        LayoutNode* filler = nullptr;
        for (auto& child : node.children) {
            if (!child->present)
                continue;
            used += child->size.width;
            ++count;
            // The first present child with a horizontal kFill gets all the spare width. Further
            // ones keep their measured width, so the row is never shared out among several.
            if (!filler && child->horizontal == Align::kFill)
                filler = child.get();
        }
        if (count > 1)
            used += node.spacing * static_cast<float>(count - 1);
        // Example: width 300, margin 10, spacing 8 and children of 60 and 80 use 148 of 280,
        // leaving 132. If the first one fills, it becomes 192 wide, the second starts at 210 and
        // ends at 290, right at the margin. A row that is too narrow has no extra, and its
        // children run past the edge.
        const float extra = std::max(0.0f, width - 2 * m - used);
        float x = m;
        for (auto& child : node.children) {
            if (!child->present)
                continue;
            float w = child->size.width + (child.get() == filler ? extra : 0);
            float h = 0;
            const float y = m + AlignIn(child->vertical, height - 2 * m, child->size.height, &h);
            Place(*child, {x, y, w, h});
            x += w + node.spacing;
        }
        return;
    }
    case NodeKind::kStack:
        // All pages get the same frame, hidden ones too, so showing another page needs no new
        // placement.
        for (auto& child : node.children)
            Place(*child, {m, m, width - 2 * m, height - 2 * m});
        return;
    case NodeKind::kTabs:
        // A page begins a little below the tab bar, its first row clear of
        // the bar's edge.
        for (auto& child : node.children)
            Place(*child, {m, m + UI_TabContainer::kTabBarHeight + kTabPageGap, width - 2 * m,
                           height - 2 * m - UI_TabContainer::kTabBarHeight - kTabPageGap});
        return;
    }
}

void Place(LayoutNode& node, const RectF& frame)
{
    // The frame is set before the children are placed, and they are given its width and height
    // alone, since their positions are relative to this view.
    node.view->SetFrame(frame);
    PlaceChildren(node, frame.width, frame.height);
}

// Visits a node before its children, in document order. Group headings are not nodes and are not
// visited.
void ForEach(LayoutNode& node, const std::function<void(LayoutNode&)>& visit)
{
    visit(node);
    for (auto& child : node.children)
        ForEach(*child, visit);
}

// ----- Attributes

struct Attributes {
    std::map<std::string, std::string> values;
    // Keys the builder has asked for, present or not. CheckUsed reports whatever remains in
    // `values` as unknown, so an attribute has to be read even where its value has no effect.
    std::set<std::string> used;

    bool Has(const std::string& key) const { return values.count(key) != 0; }
    std::string Get(const std::string& key, const std::string& fallback = {})
    {
        used.insert(key);
        auto it = values.find(key);
        return it == values.end() ? fallback : it->second;
    }
};

} // namespace

// Builds the nodes of one layout text.
struct LayoutBuilder {
    // The engine, the root and the source name are held by reference, so a builder is good for one
    // parse and must not outlive it.
    UI_Ilsk& engine;
    UI_NUBRAIlskRoot& root;
    const std::string& source;
    // Counts elements over the whole recursion, so the limit applies to the layout as a whole and
    // not to one branch. The outer <layout> is not counted.
    size_t elements = 0;
    int editCount = 0;

    [[noreturn]] void Fail(int line, const std::string& what) const { throw parse_error(source, line, what); }

    // Reads a size from 0 to 100000. An absent attribute gives the fallback, but a present one
    // must be a number to its last character: "12px" stops at 'p' and fails, as do an empty text,
    // a negative number, "inf" and "nan".
    float Number(Attributes& a, const std::string& key, float fallback, int line)
    {
        if (!a.Has(key)) {
            a.used.insert(key);
            return fallback;
        }
        const std::string text = a.Get(key);
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0' || !std::isfinite(value) || value < 0 || value > 100000)
            Fail(line, "attribute '" + key + "' is no size: '" + text + "'");
        return static_cast<float>(value);
    }
    // Accepts exactly "true" or "false"; an absent attribute counts as false.
    bool Bool(Attributes& a, const std::string& key, int line)
    {
        const std::string text = a.Get(key, "false");
        if (text != "true" && text != "false")
            Fail(line, "attribute '" + key + "' is neither true nor false: '" + text + "'");
        return text == "true";
    }
    Align AlignOf(Attributes& a, const std::string& key, int line)
    {
        const std::string text = a.Get(key, "start");
        // Both axes share this table, so "top" and "left" mean the same start value whichever
        // attribute they are given in. An absent attribute is start as well.
        static const std::map<std::string, Align> names = {
            {"start", Align::kStart}, {"left", Align::kStart}, {"top", Align::kStart},
            {"center", Align::kCenter}, {"end", Align::kEnd}, {"right", Align::kEnd},
            {"bottom", Align::kEnd}, {"fill", Align::kFill}};
        auto it = names.find(text);
        if (it == names.end())
            Fail(line, "unknown value '" + text + "' of attribute '" + key + "'");
        return it->second;
    }

    // A text attribute: its key localised, then its variables resolved in
    // one pass; a variable's text is taken as it stands.
    std::u16string Text(Attributes& a, const std::string& key)
    {
        std::u16string pattern = revozodod::utility::UTF8to16(a.Get(key));
        LocalizeString(pattern);
        std::u16string out;
        size_t i = 0;
        while (i < pattern.size()) {
            // Example: in "Hi ${who}!" the '$' is at 3 and the brace closes at 8, so the name is
            // "who" and copying goes on at 9 with '!'. The replacement goes straight to `out` and
            // is not scanned again, so a "${" inside a variable's text stays as it is.
            if (pattern[i] == u'$' && i + 1 < pattern.size() && pattern[i + 1] == u'{') {
                const size_t close = pattern.find(u'}', i + 2);
                if (close != std::u16string::npos) {
                    const std::u16string name16 = pattern.substr(i + 2, close - i - 2);
                    const bool plain = !name16.empty() && std::all_of(name16.begin(), name16.end(), [](char16_t c) {
                        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                               c == u'_';
                    });
                    // A name with other characters, an empty name or a missing closing brace is no
                    // variable. The '$' is then copied like any other character.
                    if (plain) {
                        any_regular_t value;
                        if (engine.m_variables)
                            value = engine.m_variables(name_t(revozodod::utility::UTF16to8(name16)), root.m_sheet.get());
                        out += revozodod::utility::UTF8to16(value.to_string());
                        i = close + 1;
                        continue;
                    }
                }
            }
            out += pattern[i++];
        }
        return out;
    }

    // Gives an attribute's text the type it looks like: "true" becomes a boolean, "12" the number
    // 12, and "12px" or an empty text stays a string. Infinite values and NaN stay strings too.
    static any_regular_t Typed(const std::string& text)
    {
        if (text == "true")
            return true;
        if (text == "false")
            return false;
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (!text.empty() && *end == '\0' && std::isfinite(value))
            return value;
        return text;
    }

    Attributes Read(xmlNode* element)
    {
        Attributes a;
        for (xmlAttr* attr = element->properties; attr; attr = attr->next) {
            // libxml2 allocates this string for the caller, so it is copied and then freed with
            // xmlFree. An attribute without content may yield null, which is stored as an empty
            // text.
            xmlChar* value = xmlNodeListGetString(element->doc, attr->children, 1);
            a.values[reinterpret_cast<const char*>(attr->name)] = value ? reinterpret_cast<const char*>(value) : "";
            xmlFree(value);
        }
        return a;
    }

    bool collapsing = false;  // inside a container marked `collapse`

    void CheckUsed(const Attributes& a, const std::string& element, int line)
    {
        // Has to run after all attributes of the element have been read, or a valid one would be
        // reported as unknown. A misspelt attribute thus stops the parse instead of being ignored.
        for (const auto& [key, value] : a.values) {
            if (!a.used.count(key))
                Fail(line, "element <" + element + "> takes no attribute '" + key + "'");
        }
    }

    // Makes the node for one element, its view and everything below it. Placement attributes are
    // read first, then containers recurse through BuildChildren and leaves go to BuildLeaf;
    // unknown attributes and the name are dealt with last, when the view exists.
    std::unique_ptr<LayoutNode> Build(xmlNode* element, int depth)
    {
        const int line = static_cast<int>(xmlGetLineNo(element));
        // Both limits are checked before anything is built for the element, which bounds the
        // recursion and the number of views. <layout> itself is depth 1, so its direct children
        // arrive with depth 2.
        if (depth > kMaxLayoutDepth)
            Fail(line, "elements nest deeper than " + std::to_string(kMaxLayoutDepth));
        if (++elements > kMaxLayoutElements)
            Fail(line, "more than " + std::to_string(kMaxLayoutElements) + " elements");
        auto node = std::make_unique<LayoutNode>();
        node->element = reinterpret_cast<const char*>(element->name);
        node->line = line;
        Attributes a = Read(element);
        const std::string name = a.Get("name");
        const std::string& e = node->element;

        bool container = true;
        if (e == "column" || e == "panel") {
            node->kind = NodeKind::kColumn;
        } else if (e == "row") {
            node->kind = NodeKind::kRow;
        } else if (e == "group") {
            node->kind = NodeKind::kGroup;
            node->margin = kGroupMargin;
        } else if (e == "stack") {
            node->kind = NodeKind::kStack;
        } else if (e == "tab_group") {
            node->kind = NodeKind::kTabs;
        } else if (e == "button" || e == "checkbox" || e == "radio" || e == "static_text" || e == "edit_text" ||
                   e == "disclosure" || e == "popup") {
            node->kind = NodeKind::kControl;
            container = false;
        } else {
            node->kind = NodeKind::kCustom;
            container = false;
        }

        // Placement, shared by every element.
        const std::string visible = a.Get("visible");
        if (!visible.empty()) {
            // Example: visible="!busy" stores the cell "busy" with the negation set. A lone "!"
            // leaves no cell name and fails.
            node->visibleNegated = visible[0] == '!';
            node->visibleCell = node->visibleNegated ? visible.substr(1) : visible;
            if (node->visibleCell.empty())
                Fail(line, "attribute 'visible' names no cell");
        }
        node->width = Number(a, "width", 0, line);
        node->height = Number(a, "height", 0, line);
        node->horizontal = AlignOf(a, "horizontal", line);
        node->vertical = AlignOf(a, "vertical", line);
        const bool focus = Bool(a, "focus", line);
        // Marked on a container, or inherited from one.
        node->collapseHidden = collapsing || (container && Bool(a, "collapse", line));

        if (container) {
            node->spacing = Number(a, "spacing", node->spacing, line);
            node->margin = Number(a, "margin", node->margin, line);
            node->view = node->kind == NodeKind::kTabs ? std::make_shared<UI_TabContainer>() : std::make_shared<UI_View>();
            // The title is read for each container, but shown only by a group, as a heading, or by
            // a tab group, as the label of a <panel> page.
            const std::u16string title = Text(a, "title");
            if (node->kind == NodeKind::kGroup && !title.empty()) {
                node->title = std::make_shared<UI_StaticText>(title);
                node->view->AppendChild(node->title);
            }
            if (e == "panel")
                node->tabLabel = title;
            // The flag holds for the children being built and is put back afterwards, so a
            // collapsing container does not affect its later siblings.
            const bool outer = collapsing;
            collapsing = node->collapseHidden;
            BuildChildren(element, *node, depth);
            collapsing = outer;
            if (node->kind == NodeKind::kTabs) {
                auto tabs = std::static_pointer_cast<UI_TabContainer>(node->view);
                for (auto& child : node->children) {
                    // Panels carry the label the tab needs. The label was set while the child was
                    // built, so it is ready here. The error gives the child's line, not that of
                    // the group.
                    if (child->element != "panel")
                        Fail(child->line, "a <tab_group> holds only <panel> elements");
                    tabs->AddTab(child->tabLabel, child->view);
                }
            } else {
                for (auto& child : node->children)
                    node->view->AppendChild(child->view);
            }
        } else {
            BuildLeaf(element, *node, a, name, line);
        }
        // A custom element may carry attributes unknown here, since all of them are passed to the
        // factory as parameters.
        if (node->kind != NodeKind::kCustom)
            CheckUsed(a, e, line);
        if (!name.empty()) {
            // A view from the application may already have an ID, which is kept. The name is
            // entered in m_nodes either way, so lookup by name does not depend on the ID.
            if (node->view->GetNodeID().empty())
                node->view->SetNodeID(name);
            // Names are unique within one root; separate roots may use the same name.
            if (!root.m_nodes.emplace(name, node->view).second)
                Fail(line, "node name '" + name + "' is given twice");
        }
        // Children are built before their container gets here, so a focused child takes precedence
        // over a focused container around it.
        if (focus && !root.m_initialFocus)
            root.m_initialFocus = node->view;
        return node;
    }

    // Builds the child elements in document order. Blank text between elements is skipped, as are
    // comments; other text would silently vanish from the window, so it is an error.
    void BuildChildren(xmlNode* element, LayoutNode& node, int depth)
    {
        for (xmlNode* child = element->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE) {
                node.children.push_back(Build(child, depth + 1));
            } else if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
                const char* text = reinterpret_cast<const char*>(child->content);
                if (text && std::any_of(text, text + std::strlen(text), [](char c) {
                        return c != ' ' && c != '\t' && c != '\n' && c != '\r';
                    }))
                    Fail(static_cast<int>(xmlGetLineNo(child)), "text outside an attribute");
            } else if (child->type == XML_ENTITY_REF_NODE) {
                Fail(static_cast<int>(xmlGetLineNo(child)), "layouts take no entities");
            }
        }
    }

    // Just records the cell; the handler is attached at the end of BuildLeaf, once the view
    // exists. An element that calls this must have a view derived from UI_InteractiveControlView,
    // as the cast there is used directly.
    void BindValue(LayoutNode& node, Attributes& a)
    {
        node.bindCell = a.Get("bind");
    }

    // Sets node.view for any leaf, built-in or custom. Build relies on it being non-null when it
    // returns.
    void BuildLeaf(xmlNode* element, LayoutNode& node, Attributes& a, const std::string& name, int line)
    {
        for (xmlNode* child = element->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE && node.kind == NodeKind::kControl)
                Fail(static_cast<int>(xmlGetLineNo(child)), "<" + node.element + "> holds no elements");
        }
        const std::string& e = node.element;
        // Shadows the member with a pointer so that the handlers can capture it by value. The
        // builder is gone by the time a handler runs, so capturing `this` would leave them
        // dangling.
        UI_Ilsk* engine = &this->engine;
        if (e == "button") {
            auto button = std::make_shared<UI_TextButton>(Text(a, "text"));
            button->SetDefaultButton(Bool(a, "default", line));
            button->SetCancelButton(Bool(a, "cancel", line));
            const std::string action = a.Get("action");
            const any_regular_t value = Typed(a.Get("value"));
            // The value is fixed when the layout is built: value="3" sends the number 3 with each
            // press. A button without an action gets no handler.
            if (!action.empty())
                button->SetLayoutHandler([engine, action, value](UI_ControlChangedMessage*) { engine->Fire(action, value); });
            node.view = button;
        } else if (e == "checkbox") {
            node.view = std::make_shared<UI_Checkbox>(Text(a, "text"));
            BindValue(node, a);
        } else if (e == "radio") {
            node.view = std::make_shared<UI_RadioButton>(Text(a, "text"));
            BindValue(node, a);
        } else if (e == "disclosure") {
            node.view = std::make_shared<UI_DisclosureTriangleButton>(Text(a, "text"));
            BindValue(node, a);
        } else if (e == "static_text") {
            auto text = std::make_shared<UI_StaticText>(Text(a, "text"));
            text->SetMultiLine(Bool(a, "multiline", line));
            node.view = text;
        } else if (e == "edit_text") {
            unsigned flags = 0;
            if (Bool(a, "multiline", line))
                flags |= UI_TextEdit::kMultiLine;
            if (Bool(a, "password", line))
                flags |= UI_TextEdit::kPassword;
            if (Bool(a, "readonly", line))
                flags |= UI_TextEdit::kReadOnly;
            auto edit = std::make_shared<UI_TextEdit>(flags);
            edit->SetCharacters(static_cast<int>(Number(a, "characters", 20, line)));
            edit->SetText(Text(a, "text"));
            // Puts an empty selection at the start of the initial text.
            edit->SetSelection(0, 0);
            node.view = edit;
            BindValue(node, a);
            if (++editCount == 1 && !root.m_initialFocus)
                root.m_initialFocus = edit;
        } else if (e == "popup") {
            auto popup = std::make_shared<UI_Popup>();
            std::u16string items = Text(a, "items");
            size_t start = 0;
            // Example: "One|Two" adds "One" from 0 to 3, then "Two" from 4 to 7, and ends as 8 is
            // past the size. The test is `<=` so that a trailing bar still adds a final empty
            // item. An empty text adds none.
            while (!items.empty() && start <= items.size()) {
                size_t bar = items.find(u'|', start);
                if (bar == std::u16string::npos)
                    bar = items.size();
                popup->AddItem(items.substr(start, bar - start));
                start = bar + 1;
            }
            node.view = popup;
            BindValue(node, a);
        } else {
            // An element of the application's: its factory builds it, or
            // the engine's own stands in.
            corvane::dictionary_t parameters;
            // The factory sees every attribute, including name, width and the others already read
            // for placement, each typed by its look.
            for (const auto& [key, value] : a.values)
                parameters[name_t(key)] = Typed(value);
            const WidgetNode widget{e, name, line};
            if (engine->m_factory)
                node.adapter = engine->m_factory(name_t(e), parameters, widget, FactoryToken{engine});
            if (node.adapter)
                node.view = node.adapter->GetView();
            if (!node.view) {
                node.adapter.reset();
                node.view = e == "subview" ? std::make_shared<UI_IlskMultiSubViewContainer>() : std::make_shared<UI_View>();
            }
            // The root keeps its own reference to the adapter besides the one in the node.
            if (node.adapter)
                root.m_adapters.push_back(node.adapter);
        }
        if (!node.bindCell.empty()) {
            auto* control = dynamic_cast<UI_InteractiveControlView*>(node.view.get());
            UI_NUBRAIlskRoot* owner = &root;
            const std::string cell = node.bindCell;
            control->SetLayoutHandler([engine, owner, cell](UI_ControlChangedMessage* message) {
                // The sheet is looked up when the control changes, not when it is built. The
                // root's first sheet is written if there is one, else the second.
                corvane::sheet_t* sheet = owner->m_sheet ? owner->m_sheet.get() : owner->m_second.get();
                if (!sheet)
                    return;
                // The cell's type follows the control: an edit field stores UTF-8 text, a popup
                // its number, and the remaining controls a boolean.
                if (auto* edit = dynamic_cast<UI_TextEdit*>(message->control))
                    sheet->set(name_t(cell), revozodod::utility::UTF16to8(edit->GetText()));
                else if (dynamic_cast<UI_Popup*>(message->control))
                    sheet->set(name_t(cell), message->value);
                else
                    sheet->set(name_t(cell), message->value != 0);
                // The sheet has to be updated before the roots are evaluated, or they would show
                // cells computed from the old value.
                sheet->update();
                engine->RunRootBehavior();
            });
        }
    }
};

// ----- The root

UI_NUBRAIlskRoot::~UI_NUBRAIlskRoot()
{
    // Controls a dialog still holds must not call into a layout that is gone.
    if (m_tree) {
        // Views are shared and can outlive the root, while the handlers hold plain pointers to the
        // root and the engine.
        ForEach(*m_tree, [](LayoutNode& node) {
            if (auto* control = dynamic_cast<UI_InteractiveControlView*>(node.view.get()))
                control->SetLayoutHandler(nullptr);
        });
    }
}

// Runs the dialog modally and returns when it ends. A root of kind "subview" has no dialog, so
// nothing happens for it.
void UI_NUBRAIlskRoot::Show()
{
    if (!m_dialog)
        return;
    bool focusInside = false;
    // Walks from the focused view up through its parents. If the application has already put the
    // focus somewhere in this dialog, it stays there.
    for (nubraui::ui::UI_SubView* view = nubraui::ui::UI_SubView::UI_GetKeyboardFocus(); view; view = view->UI_GetParent())
        focusInside = focusInside || view == m_dialog.get();
    if (!focusInside)
        SetInitialFocus();
    m_dialog->RunModal();
}

UI_ViewP UI_NUBRAIlskRoot::GetContainer() const
{
    return m_tree ? m_tree->view : nullptr;
}

void UI_NUBRAIlskRoot::SetInitialFocus()
{
    if (UI_ViewP node = GetNodeWithInitialFocus())
        node->UI_GainKeyboardFocus(3);
}

UI_ViewP UI_NUBRAIlskRoot::GetNodeWithInitialFocus() const
{
    return m_initialFocus;
}

// Measures afresh instead of returning a stored size, so it also updates the sizes and `present`
// flags in the nodes. It places nothing and leaves out the minimum given to ILSKAdjust.
SizeF UI_NUBRAIlskRoot::GetPreferredSize() const
{
    return m_tree ? MeasureContent(*m_tree) : SizeF{};
}

// Takes the given size as a lower bound that later layouts keep to; negative values count as 0.
// Content that needs more room still gets it.
void UI_NUBRAIlskRoot::ILSKAdjust(int, int width, int height, bool)
{
    m_minWidth = static_cast<float>(std::max(0, width));
    m_minHeight = static_cast<float>(std::max(0, height));
    Layout();
}

// Measures, raises the result to the minimum size and places the tree. It has to run after
// anything that changes visibility, texts or sizes; Evaluate ends with it for that reason.
void UI_NUBRAIlskRoot::Layout()
{
    if (!m_tree)
        return;
    const SizeF wanted = MeasureContent(*m_tree);
    m_tree->size = {std::max(wanted.width, m_minWidth), std::max(wanted.height, m_minHeight)};
    Place(*m_tree, {0, 0, m_tree->size.width, m_tree->size.height});
    if (m_dialog) {
        const auto rect = m_dialog->GetStructureRect();
        // The top left corner stays where it is. The size is rounded up, so a content width of
        // 300.2 makes the rectangle 301 wide and nothing is cut off.
        m_dialog->SetStructureRect({rect.left, rect.top, rect.left + static_cast<int>(std::ceil(m_tree->size.width)),
                                    rect.top + static_cast<int>(std::ceil(m_tree->size.height))});
    }
}

// ----- The engine object

UI_Ilsk::UI_Ilsk(const nubraui::drawbot::DrawSupplier* drawSupplier, nubraui::ui::UI_Node* parent)
    : m_drawSupplier(drawSupplier), m_parent(parent)
{
}

UI_Ilsk::~UI_Ilsk() = default;

namespace {

// Frees the parser context and the document on all ways out of ParseIlskScript, including the many
// that throw. The context may be null if memory ran out, which the user of this type has to check.
struct XmlDocument {
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    xmlDocPtr doc = nullptr;
    ~XmlDocument()
    {
        if (doc)
            xmlFreeDoc(doc);
        if (context)
            xmlFreeParserCtxt(context);
    }
};

std::string ReadLayoutText(std::istream& in, const std::string& source)
{
    std::string text;
    char buffer[8192];
    // The last block usually makes read() fail although it delivered bytes, hence the test of
    // gcount(). With 10000 bytes the first read gives 8192, the second fails but leaves 1808, and
    // the third leaves 0 and ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(in.gcount()));
        // Checked after each block, so an endless stream is given up soon after the limit instead
        // of filling memory.
        if (text.size() > corvane::kMaxSourceBytes)
            throw parse_error(source, 1, "the layout is larger than " + std::to_string(corvane::kMaxSourceBytes) + " bytes");
    }
    // Zero bytes at the end, such as a terminator stored with the text, are dropped before the XML
    // parser sees them.
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    int badLine = 0;
    if (!corvane::IsValidUtf8(text, &badLine))
        throw parse_error(source, badLine, "the layout is not UTF-8");
    return text;
}

} // namespace

UI_NUBRAIlskRoot* UI_Ilsk::ParseIlskScript(std::istream& in, corvane::sheet_ptr sheet, corvane::sheet_ptr second,
                                           const std::string& sourceName)
{
    const std::string text = ReadLayoutText(in, sourceName);
    XmlDocument xml;
    if (!xml.context)
        throw parse_error(sourceName, 1, "out of memory");
    // No network, no entity substitution, no document type loading.
    xml.doc = xmlCtxtReadMemory(xml.context, text.data(), static_cast<int>(text.size()), sourceName.c_str(), "UTF-8",
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!xml.doc) {
        const xmlError* error = xmlCtxtGetLastError(xml.context);
        std::string message = error && error->message ? error->message : "not well-formed XML";
        // libxml2 ends its messages with a line break, which does not belong in the exception's
        // text.
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        throw parse_error(sourceName, error ? error->line : 1, message);
    }
    // Refuses any DOCTYPE, and with it any entity a layout could declare for itself.
    if (xml.doc->intSubset || xml.doc->extSubset)
        throw parse_error(sourceName, 1, "layouts take no document type");
    xmlNode* top = xmlDocGetRootElement(xml.doc);
    if (!top || std::string(reinterpret_cast<const char*>(top->name)) != "layout")
        throw parse_error(sourceName, top ? static_cast<int>(xmlGetLineNo(top)) : 1, "the outermost element is not <layout>");

    // Owned here until the final release(), so an exception from the builder destroys the
    // half-built root.
    std::unique_ptr<UI_NUBRAIlskRoot> root(new UI_NUBRAIlskRoot);
    root->m_sheet = sheet;
    root->m_second = second;
    LayoutBuilder builder{*this, *root, sourceName};
    const int line = static_cast<int>(xmlGetLineNo(top));
    Attributes a = builder.Read(top);
    root->m_name = a.Get("name");
    // A dialog gets a UI_Dialog around its content and a default margin of 12. A subview has
    // neither, as its view is inserted into a container through GetContainer.
    const std::string kind = a.Get("kind", "dialog");
    if (kind != "dialog" && kind != "subview")
        builder.Fail(line, "unknown value '" + kind + "' of attribute 'kind'");
    auto tree = std::make_unique<LayoutNode>();
    tree->element = "layout";
    tree->line = line;
    tree->margin = builder.Number(a, "margin", kind == "dialog" ? kDialogMargin : 0, line);
    tree->spacing = builder.Number(a, "spacing", 8, line);
    tree->width = builder.Number(a, "width", 0, line);
    tree->height = builder.Number(a, "height", 0, line);
    const std::u16string title = builder.Text(a, "title");
    // The outer element is checked like any other, so all its attributes, the title included, have
    // to be read above this line even though just a dialog shows a title.
    builder.CheckUsed(a, "layout", line);
    tree->view = std::make_shared<UI_View>();
    builder.BuildChildren(top, *tree, 1);
    for (auto& child : tree->children)
        tree->view->AppendChild(child->view);
    root->m_tree = std::move(tree);
    if (kind == "dialog") {
        root->m_dialog = std::make_shared<UI_Dialog>();
        root->m_dialog->UI_SetTitle(title);
        root->m_dialog->SetContent(root->m_tree->view);
    }

    // The root is listed before it is evaluated, so GetUINodePtr can already find its nodes while
    // Initialize runs.
    m_roots.push_back(root.get());
    try {
        // The first pass gives the controls their values and a layout before Initialize. The
        // second carries over whatever Initialize changed in the cells and lays out again.
        Evaluate(*root);
        Initialize();
        Evaluate(*root);
    } catch (...) {
        // Takes the pointer off the list before the unique_ptr destroys the root during unwinding.
        Release(root.get());
        throw;
    }
    // The caller now owns the root, while the engine still lists it. Release has to be called
    // before the root is deleted.
    return root.release();
}

UI_ViewP UI_Ilsk::GetUINodePtr(const std::string& name) const
{
    // Searches the newest root first, so when several roots use the same name, the one parsed last
    // is found. An unknown name gives null.
    for (auto it = m_roots.rbegin(); it != m_roots.rend(); ++it) {
        auto found = (*it)->m_nodes.find(name);
        if (found != (*it)->m_nodes.end())
            return found->second;
    }
    return nullptr;
}

void UI_Ilsk::RunRootBehavior()
{
    // Setting a value in Evaluate may set off a control's handler, which calls back here. The flag
    // ends such a nested call at once instead of letting it recurse.
    if (m_evaluating)
        return;
    m_evaluating = true;
    // A copy is walked, so a change to m_roots during the loop does not invalidate the iteration.
    const std::vector<UI_NUBRAIlskRoot*> roots = m_roots;
    for (UI_NUBRAIlskRoot* root : roots)
        Evaluate(*root);
    m_evaluating = false;
}

void UI_Ilsk::Evaluate(UI_NUBRAIlskRoot& root)
{
    auto lookup = [&root](const std::string& cell, any_regular_t* value) {
        // The first sheet hides a cell of the same name in the second. `value` is left untouched
        // when neither has the cell.
        for (const corvane::sheet_ptr& sheet : {root.m_sheet, root.m_second}) {
            if (sheet && sheet->has(name_t(cell))) {
                *value = sheet->get(name_t(cell));
                return true;
            }
        }
        return false;
    };
    ForEach(*root.m_tree, [&](LayoutNode& node) {
        any_regular_t value;
        if (!node.visibleCell.empty()) {
            // Example: for visible="!busy" a true cell gives true != true, so the element is
            // hidden. If no sheet has the cell, the element stays shown, negated or not.
            node.shown = lookup(node.visibleCell, &value) ? (value.truthy() != node.visibleNegated) : true;
            node.view->SetVisible(node.shown);
        }
        if (!node.bindCell.empty() && lookup(node.bindCell, &value)) {
            if (auto* edit = dynamic_cast<UI_TextEdit*>(node.view.get())) {
                const std::u16string text = revozodod::utility::UTF8to16(value.to_string());
                // A change in a bound field comes back here through its own handler. Comparing
                // first avoids setting text that the field already holds while the user is typing
                // in it.
                if (edit->GetText() != text)
                    edit->SetText(text);
            } else if (auto* control = dynamic_cast<UI_InteractiveControlView*>(node.view.get())) {
                // Numbers pass through unchanged, such as a popup's value; anything else becomes 1
                // or 0 by its truth.
                control->SetValue(value.is_number() ? value.to_number() : (value.truthy() ? 1 : 0));
            }
        }
    });
    root.Layout();
}

void UI_Ilsk::Fire(const std::string& action, const any_regular_t& value)
{
    if (m_actions) {
        // The handler is called through a copy, so an action that installs another handler does
        // not replace the one still running.
        ActionHandler handler = m_actions;
        handler(name_t(action), value);
    }
}

// Just takes the root off the list; the owner still has to destroy it. A root that is not listed
// changes nothing.
void UI_Ilsk::Release(const UI_NUBRAIlskRoot* root)
{
    m_roots.erase(std::remove(m_roots.begin(), m_roots.end(), root), m_roots.end());
}

// ----- The sub-view container

UI_IlskMultiSubViewContainer::UI_IlskMultiSubViewContainer() : m_engine(nullptr, nullptr) {}

UI_IlskMultiSubViewContainer::~UI_IlskMultiSubViewContainer()
{
    // The body runs before the members are destroyed, so the roots are still alive when their
    // pointers leave the engine's list.
    for (auto& [name, root] : m_subViews)
        m_engine.Release(root.get());
}

namespace {

// Builds the sub-view of a container from the layout `layoutName`, its own
// sheet holding the one cell given; null with `error` set when the layout
// is missing or cannot be read.
std::unique_ptr<UI_NUBRAIlskRoot> BuildSubView(UI_Ilsk& engine, const LayoutLoader& loader,
                                               const std::string& layoutName, const name_t& cell,
                                               const any_regular_t& value, corvane::sheet_ptr& sheet,
                                               std::string& error)
{
    // An empty loader is treated like a loader that finds nothing: both end in the same error.
    std::optional<std::string> text = loader ? loader(layoutName) : std::nullopt;
    if (!text) {
        error = layoutName + ": no such layout";
        return nullptr;
    }
    sheet = std::make_shared<corvane::sheet_t>();
    // The cell is set and the sheet updated before parsing, so the first evaluation inside
    // ParseIlskScript already sees the value. An empty cell name leaves the sheet empty.
    if (!cell.empty()) {
        sheet->set(cell, value);
        sheet->update();
    }
    std::istringstream in(*text);
    try {
        return std::unique_ptr<UI_NUBRAIlskRoot>(engine.ParseIlskScript(in, sheet, nullptr, layoutName));
    } catch (const std::exception& failure) {
        // A bad layout is turned into a message here, so the containers report it through
        // m_lastError and a false result rather than by throwing.
        error = failure.what();
        return nullptr;
    }
}

} // namespace

// Adds a layout as a further page, hidden until ActivateSubView picks it. Each name can be
// inserted once; a second attempt fails and leaves the existing page as it was.
bool UI_IlskMultiSubViewContainer::InsertSubView(const LayoutLoader& loader, const std::string& layoutName,
                                                 const name_t& cell, const any_regular_t& value)
{
    m_lastError.clear();
    if (m_subViews.count(layoutName)) {
        m_lastError = layoutName + ": the sub-view exists already";
        return false;
    }
    corvane::sheet_ptr sheet;
    std::unique_ptr<UI_NUBRAIlskRoot> root = BuildSubView(m_engine, loader, layoutName, cell, value, sheet, m_lastError);
    if (!root)
        return false;
    const SizeF size = root->GetPreferredSize();
    // Width and height grow separately to fit the largest page: 200 x 100 and 150 x 180 need 200 x
    // 180.
    m_neededWidth = std::max(m_neededWidth, size.width);
    m_neededHeight = std::max(m_neededHeight, size.height);
    UI_ViewP view = root->GetContainer();
    view->SetVisible(false);
    AppendChild(view);
    m_sheets[layoutName] = sheet;
    m_subViews[layoutName] = std::move(root);
    return true;
}

bool UI_IlskMultiSubViewContainer::ActivateSubView(const std::string& layoutName)
{
    // An unknown name changes nothing, so the page shown before stays. Otherwise the loop shows
    // exactly the named page and hides the rest.
    if (!m_subViews.count(layoutName))
        return false;
    for (auto& [name, root] : m_subViews)
        root->GetContainer()->SetVisible(name == layoutName);
    m_active = layoutName;
    return true;
}

UI_NUBRAIlskRoot* UI_IlskMultiSubViewContainer::GetSubView(const std::string& layoutName) const
{
    // The container keeps ownership of the root it returns; an unknown name gives null.
    auto it = m_subViews.find(layoutName);
    return it == m_subViews.end() ? nullptr : it->second.get();
}

UI_IlskSubViewContainer::UI_IlskSubViewContainer() : m_engine(nullptr, nullptr) {}

UI_IlskSubViewContainer::~UI_IlskSubViewContainer()
{
    // As long as a sub-view is held, the engine lists it, so it is taken off before the member
    // destroys it.
    if (m_subView)
        m_engine.Release(m_subView.get());
}

bool UI_IlskSubViewContainer::SetSubView(const LayoutLoader& loader, const std::string& layoutName,
                                         const name_t& cell, const any_regular_t& value)
{
    m_lastError.clear();
    corvane::sheet_ptr sheet;
    // The new sub-view is built completely before the old one is touched. If that fails, the
    // container goes on showing what it had.
    std::unique_ptr<UI_NUBRAIlskRoot> root = BuildSubView(m_engine, loader, layoutName, cell, value, sheet, m_lastError);
    if (!root)
        return false;
    if (m_subView) {
        RemoveChild(m_subView->GetContainer().get());
        // Must come before the assignment to m_subView below, which destroys the old root.
        m_engine.Release(m_subView.get());
    }
    // Replaces the needed size instead of taking the larger one, since this container holds a
    // single sub-view at a time.
    m_needed = root->GetPreferredSize();
    AppendChild(root->GetContainer());
    m_subView = std::move(root);
    m_sheet = std::move(sheet);
    m_name = layoutName;
    return true;
}

// ----- Texts

namespace {

Localizer& TheLocalizer()
{
    // Created on first use, so it is ready even for code that runs during the initialisation of
    // other globals.
    static Localizer localizer;
    return localizer;
}

} // namespace

// An empty localizer brings back the built-in handling in LocalizeString.
void SetLocalizer(Localizer localizer)
{
    TheLocalizer() = std::move(localizer);
}

void LocalizeString(std::u16string& text)
{
    // The text must start with the prefix; one that merely contains it further on is left
    // unchanged.
    if (text.rfind(u"$$$/", 0) != 0)
        return;
    if (TheLocalizer()) {
        // The localizer receives the whole text, key and default included, and its result is taken
        // as it is.
        text = TheLocalizer()(text);
        return;
    }
    // Without a localizer the default after the first '=' is used: "$$$/dlg/ok=OK" becomes "OK".
    // Later equals signs belong to the text, and a key without a default becomes empty.
    const size_t equals = text.find(u'=');
    text = equals == std::u16string::npos ? std::u16string() : text.substr(equals + 1);
}

void ThrowInvalidTypeConversion()
{
    // The message is in the key=default form that LocalizeString understands; it is not localised
    // here.
    throw revozodod::Exception("$$$/revozodod/utility/Error/InvalidTypeConversion=Invalid type conversion.");
}

} // namespace nubraardwynilsk
