/*
 * Builds a tree of views from a checked XML layout and collects the views that have an id.
 * UI_NodeBuilder::Build parses the text with libxml2 and gives the root element to a Builder,
 * which creates a view per element, applies its attributes and then calls itself for the child
 * elements. Trouble is raised as UI_NodeBuilderError, and the ids are copied to the caller's map
 * after the whole tree stands. Typed look-ups that fail leave their id in one shared string before
 * they throw.
 */
#include "nubraui/ui/NodeBuilder.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/PictureControls.h"
#include "nubraui/controls/Slider.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Theme.h"
#include "revozodod/Locale.h"
#include "revozodod/UTF.h"

namespace nubraui::controls {

void UI_Divider::UI_Draw(drawbot::Drawbot& drawbot)
{
    // The bar is drawn in the view's own coordinates, so the rectangle starts at 0, 0 and takes
    // just the size from the frame.
    const RectF frame = GetFrame();
    drawbot::ColorRGBA colour = ui::GetColor(ui::kRulerInk);
    colour.alpha = 0.35f;
    drawbot.FillRect({0, 0, frame.width, frame.height}, colour);
}

} // namespace nubraui::controls

namespace nubraui::ui {

using controls::UI_View;
using controls::UI_ViewP;

namespace {
// Function-local, so the string exists before its first use whatever the order of static
// initialisation. The whole process shares it, and a later failure overwrites the earlier id.
std::string& LastFailedID()
{
    static std::string id;
    return id;
}
} // namespace

const std::string& LastInvalidTypeConversionID()
{
    return LastFailedID();
}

void ThrowInvalidTypeConversion(const std::string& id)
{
    // The id is stored before the throw because the exception carries a fixed message without it.
    LastFailedID() = id;
    throw revozodod::Exception("$$$/revozodod/utility/Error/InvalidTypeConversion=Invalid type conversion.");
}

UI_ViewP GetNodeForID(const UI_ControlIdMap& ids, const std::string& id)
{
    auto it = ids.find(id);
    return it == ids.end() ? nullptr : it->second;
}

namespace {

constexpr size_t kMaxLayoutBytes = 1 << 20;
// Builder::Build calls itself per level, so this bounds the stack a layout can use.
constexpr int kMaxDepth = 64;
constexpr size_t kMaxElements = 10000;
// Largest magnitude Number accepts, for positions, sizes and the value attribute alike.
constexpr double kMaxCoordinate = 100000;

// Owns the parser context and the tree for one build and frees both when an exception leaves
// Build. The context has to outlive the parse because the error text is read from it.
struct XmlDoc {
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    xmlDocPtr doc = nullptr;
    ~XmlDoc()
    {
        if (doc)
            xmlFreeDoc(doc);
        if (context)
            xmlFreeParserCtxt(context);
    }
};

std::string NameOf(const xmlChar* name)
{
    return name ? reinterpret_cast<const char*>(name) : "";
}

// State of one build. The ids gather in a map of its own, so that an exception halfway leaves the
// caller's map alone. Source and factory are references and must outlive the builder.
struct Builder {
    const std::string& source;
    const UI_CustomControlFactory& factory;
    UI_ControlIdMap ids;
    size_t elements = 0;

    [[noreturn]] void Fail(const xmlNode* node, const std::string& what) const
    {
        // A line that is missing or not positive is reported as 1.
        const long line = node ? xmlGetLineNo(node) : 1;
        throw UI_NodeBuilderError(source + ": line " + std::to_string(line > 0 ? line : 1) + ": " + what);
    }

    // Null means that the name is none of the toolkit's; Build then asks the factory. As the
    // toolkit is asked first, a factory can't replace one of these classes.
    static UI_ViewP MakeToolkitView(const std::string& name)
    {
        using namespace controls;
        if (name == "UI_SubView")
            return std::make_shared<UI_LayoutSubView>();
        if (name == "UI_Divider")
            return std::make_shared<UI_Divider>();
        if (name == "UI_StaticText")
            return std::make_shared<UI_StaticText>();
        if (name == "UI_TextButton")
            return std::make_shared<UI_TextButton>();
        if (name == "UI_Checkbox")
            return std::make_shared<UI_Checkbox>();
        if (name == "UI_RadioButton")
            return std::make_shared<UI_RadioButton>();
        if (name == "UI_TextEdit")
            return std::make_shared<UI_TextEdit>();
        if (name == "UI_Popup")
            return std::make_shared<UI_Popup>();
        if (name == "UI_PictureButton")
            return std::make_shared<UI_PictureButton>();
        if (name == "UI_DisclosureTriangleButton")
            return std::make_shared<UI_DisclosureTriangleButton>();
        if (name == "UI_ProgressBar")
            return std::make_shared<UI_ProgressBar>();
        if (name == "UI_Slider")
            return std::make_shared<UI_Slider>();
        if (name == "UI_HotTextNumber")
            return std::make_shared<UI_HotTextNumber>();
        if (name == "UI_StaticImage")
            return std::make_shared<UI_StaticImage>();
        return nullptr;
    }

    // Reads the whole text as a number or fails: "12px" stops at the p and is refused, as are an
    // empty text, infinity and NaN. With size set, a negative number fails too.
    double Number(const xmlNode* node, const std::string& key, const std::string& text, bool size) const
    {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0' || !std::isfinite(value) || std::fabs(value) > kMaxCoordinate ||
            (size && value < 0))
            Fail(node, "attribute '" + key + "' is no " + (size ? "size" : "number") + ": '" + text + "'");
        return value;
    }

    bool Bool(const xmlNode* node, const std::string& key, const std::string& text) const
    {
        if (text != "true" && text != "false")
            Fail(node, "attribute '" + key + "' is neither true nor false: '" + text + "'");
        return text == "true";
    }

    // A text that starts with "$$$/" is a localisation key with its default and goes to the
    // localizer; other text is converted from UTF-8 as it stands.
    static std::u16string Text(const std::string& text)
    {
        if (text.rfind("$$$/", 0) == 0)
            return revozodod::config::Localizer::Get().GetLocalizedString(text.c_str());
        return revozodod::utility::UTF8to16(text);
    }

    // Makes the view for one element, then its subtree, depth first. The depth is 1 for the root,
    // and the element count runs over the whole tree, not per level.
    UI_ViewP Build(xmlNode* element, int depth)
    {
        if (depth > kMaxDepth)
            Fail(element, "elements nest deeper than " + std::to_string(kMaxDepth));
        // Counted before the test, so element 10000 still passes and 10001 fails.
        if (++elements > kMaxElements)
            Fail(element, "more than " + std::to_string(kMaxElements) + " elements");
        const std::string name = NameOf(element->name);
        // The name read above is the local part without its prefix, so a namespaced element could
        // otherwise pass for a toolkit class.
        if (element->ns)
            Fail(element, "<" + name + "> has a namespace");
        UI_ViewP view = MakeToolkitView(name);
        if (!view && factory)
            view = factory(revozodod::utility::UTF8to16(name));
        if (!view)
            Fail(element, "unknown control class '" + name + "'");

        RectF frame;
        // Attributes take effect in the order they are written, except the four frame values,
        // which are gathered here and set together after the loop.
        for (xmlAttr* attr = element->properties; attr; attr = attr->next) {
            const std::string key = NameOf(attr->name);
            // The result is a fresh allocation that must be freed, and may be null for an empty
            // attribute; NameOf turns null into an empty text.
            xmlChar* raw = xmlNodeListGetString(element->doc, attr->children, 1);
            const std::string value = NameOf(raw);
            xmlFree(raw);
            if (key == "id") {
                if (value.empty())
                    Fail(element, "an empty id");
                if (ids.count(value))
                    Fail(element, "the id '" + value + "' is given twice");
                view->SetNodeID(value);
                // The map shares ownership of the view, so a named view lives as long as a map
                // still holds it, even without the tree.
                ids[value] = view;
            } else if (key == "x") {
                frame.x = static_cast<float>(Number(element, key, value, false));
            } else if (key == "y") {
                frame.y = static_cast<float>(Number(element, key, value, false));
            } else if (key == "width") {
                frame.width = static_cast<float>(Number(element, key, value, true));
            } else if (key == "height") {
                frame.height = static_cast<float>(Number(element, key, value, true));
            } else if (key == "visible") {
                view->SetVisible(Bool(element, key, value));
            } else if (key == "enabled") {
                view->SetEnabled(Bool(element, key, value));
            } else if (key == "text") {
                auto* control = dynamic_cast<controls::UI_ControlView*>(view.get());
                if (!control)
                    Fail(element, "<" + name + "> takes no text");
                // Calling through the UI_TextEdit pointer picks the SetText which that class
                // declares, if it has one of its own.
                if (auto* edit = dynamic_cast<controls::UI_TextEdit*>(control))
                    edit->SetText(Text(value));
                else
                    control->SetText(Text(value));
            } else if (key == "value") {
                auto* control = dynamic_cast<controls::UI_InteractiveControlView*>(view.get());
                if (!control)
                    Fail(element, "<" + name + "> takes no value");
                control->SetValue(Number(element, key, value, false));
            } else if (key == "items") {
                auto* popup = dynamic_cast<controls::UI_Popup*>(view.get());
                if (!popup)
                    Fail(element, "<" + name + "> takes no items");
                // Splits at each bar and keeps empty parts. "A|B" has size 3: the first round
                // takes 0 to 1 and sets start to 2, the second takes "B" and sets start to 4,
                // which ends the loop. "A|" adds "A" and an empty item, and an empty value adds
                // one empty item.
                size_t start = 0;
                while (start <= value.size()) {
                    const size_t bar = value.find('|', start);
                    const size_t stop = bar == std::string::npos ? value.size() : bar;
                    popup->AddItem(Text(value.substr(start, stop - start)));
                    start = stop + 1;
                }
            } else if (key == "image") {
                auto* button = dynamic_cast<controls::UI_PictureButton*>(view.get());
                if (!button)
                    Fail(element, "<" + name + "> takes no image");
                button->SetImageBaseName(value);
            } else {
                Fail(element, "<" + name + "> takes no attribute '" + key + "'");
            }
        }
        view->SetFrame(frame);

        for (xmlNode* child = element->children; child; child = child->next) {
            switch (child->type) {
            case XML_ELEMENT_NODE:
                // The child comes back with its own attributes and children already in place. If
                // it fails, the exception drops the views built so far.
                view->AppendChild(Build(child, depth + 1));
                break;
            case XML_TEXT_NODE: {
                // Indentation between elements arrives as text nodes, since the parser is not told
                // to drop blanks; just text with something other than white space is refused.
                const std::string text = NameOf(child->content);
                if (text.find_first_not_of(" \t\r\n") != std::string::npos)
                    Fail(child, "text outside an attribute");
                break;
            }
            case XML_COMMENT_NODE:
                break;
            case XML_ENTITY_REF_NODE:
            case XML_ENTITY_NODE:
                Fail(child, "layouts take no entities");
            // Reached for CDATA sections and processing instructions, for example.
            default:
                Fail(child, "layouts take elements and attributes only");
            }
        }
        return view;
    }
};

} // namespace

UI_NodeBuilder::UI_NodeBuilder(std::string layout, std::string sourceName)
    : m_layout(std::move(layout)), m_source(std::move(sourceName))
{
    // Resources are handed over with a closing zero byte.
    while (!m_layout.empty() && m_layout.back() == '\0')
        m_layout.pop_back();
}

// Checks the text, parses it, builds the tree and then publishes the ids. The supplier is merely
// kept for GetDrawSupplier; building doesn't use it, and it is stored even when the build then
// fails.
UI_ViewP UI_NodeBuilder::Build(const drawbot::DrawSupplier* supplier, UI_ControlIdMap& ids,
                               const UI_CustomControlFactory& factory)
{
    m_supplier = supplier;
    if (m_layout.empty())
        throw UI_NodeBuilderError(m_source + ": the layout is empty");
    // This limit also guarantees that the size fits the int that the parser call takes.
    if (m_layout.size() > kMaxLayoutBytes)
        throw UI_NodeBuilderError(m_source + ": the layout is larger than " + std::to_string(kMaxLayoutBytes) +
                                  " bytes");
    XmlDoc xml;
    if (!xml.context)
        throw UI_NodeBuilderError(m_source + ": out of memory");
    // No network, no entity substitution, no document type loading.
    xml.doc = xmlCtxtReadMemory(xml.context, m_layout.data(), static_cast<int>(m_layout.size()), m_source.c_str(),
                                "UTF-8", XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!xml.doc) {
        // The error belongs to the context, so its text is copied into a string before the throw
        // lets XmlDoc free the context.
        const xmlError* error = xmlCtxtGetLastError(xml.context);
        std::string message = error && error->message ? error->message : "not well-formed XML";
        // libxml2 ends its messages with a line feed, which would break the one-line report.
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        throw UI_NodeBuilderError(m_source + ": line " + std::to_string(error && error->line > 0 ? error->line : 1) +
                                  ": " + message);
    }
    if (xml.doc->intSubset || xml.doc->extSubset)
        throw UI_NodeBuilderError(m_source + ": layouts take no document type");
    xmlNode* top = xmlDocGetRootElement(xml.doc);
    if (!top)
        throw UI_NodeBuilderError(m_source + ": no element");

    Builder builder{m_source, factory, {}};
    UI_ViewP root = builder.Build(top, 1);
    // Reached after a complete build only. An id already in either map is replaced, and m_ids
    // keeps the names of earlier builds by the same builder that were not replaced.
    for (const auto& [id, view] : builder.ids) {
        ids[id] = view;
        m_ids[id] = view;
    }
    return root;
}

} // namespace nubraui::ui
