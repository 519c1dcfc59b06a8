// Reading an XML dialog description: the outer handler (XMLDialogParser)
// hands every element from the first "dialog" start tag on to a
// DialogInstanceParser, which makes the boxes, cells and items of the
// layout tree, fills the control map and runs "script" elements through the
// dialog being built.
//
// Descriptions come from extensions and downloads; before any handler runs
// the whole text is checked (CheckDialogDescription): well-formed UTF-8 or
// UTF-16, no document type declaration (so no entities but the predefined
// ones and character references), at most 1 MiB, 64 levels, 20,000
// elements and 2,000 controls.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Utility/XmlParsing.h"
#include "xmlToUI/LayoutTree.h"

namespace xmltoui {
constexpr size_t kMaxDescriptionBytes = 1u << 20;
constexpr int kMaxDescriptionDepth = 64;
constexpr int kMaxDescriptionElements = 20000;
constexpr int kMaxDescriptionControls = 2000;

// The description's text: a text as it is, a path's file decoded (UTF-16
// with its byte-order mark, else UTF-8). False, with the reason, for a path
// that is no regular file of at most 1 MiB or bytes that are neither.
bool ReadDescriptionSource(const CString& source, bool sourceIsText, std::u16string& text,
                           DescriptionRefusal& refusal);
// The checks above; false with the reason and line.
bool CheckDialogDescription(const std::u16string& text, DescriptionRefusal& refusal);
// Whether an element name makes a control item.
bool IsControlElement(const std::u16string& name);
}  // namespace xmltoui

class DialogInstanceParser : public AbstractSubParseHandler {
public:
    DialogInstanceParser(CNodeListBuilder* builder, const xmlparser::Attributes* attributes, LayoutNode* root);
    ~DialogInstanceParser() override;

    void SetUpElementMap();
    AbstractSubParseHandler* StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override;
    bool EndElement(const std::u16string& name) override;
    void Characters(const std::u16string& text) override;
    void FillOutControlMap(std::map<CString, CString>& controlMap, const std::u16string& name,
                           const xmlparser::Attributes& attrs);

private:
    LayoutNode* NewNode();
    void StartRadio(const xmlparser::Attributes& attrs);
    void StartControl(const std::u16string& name, const xmlparser::Attributes& attrs);
    void SetItemAttributes(LayoutItem& item, const xmlparser::Attributes& attrs);
    float SpaceWidth() const;

    CNodeListBuilder* m_builder;
    LayoutNode* m_currentBox;
    std::unique_ptr<std::u16string> m_script;
    std::vector<std::pair<CString, LayoutNode*>> m_elementStack;
    std::vector<CString> m_controlElements;
    // Nodes made and not yet attached to a parent (those of elements still
    // open when the document ends go with the parser).
    std::map<LayoutNode*, std::unique_ptr<LayoutNode>> m_unattached;
};

class XMLDialogParser : public GenericXMLParseHandler {
public:
    XMLDialogParser(CNodeListBuilder* builder, LayoutNode* root);
    void StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override;

private:
    CNodeListBuilder* m_builder;
    LayoutNode* m_root;
};
