// Feeds arbitrary bytes to both XML readers.
#include "Utility/XmlParsing.h"
#include "Utility/XmlReader.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Counts the elements open in this handler. An end with none open answers true, which marks the
// end of the element that brought the handler in.
class XmlFuzzNested : public AbstractSubParseHandler {
public:
    int depth = 0;
    std::size_t text = 0;
    AbstractSubParseHandler* StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override
    {
        (void)xmlparser::GetIntAttribute(attrs, u"n", 0);
        (void)xmlparser::GetBoolAttribute(attrs, u"b", false);
        // Name lengths 0, 3, 6 and so on open a further nested handler; "ab" (2) stays here and
        // raises the depth.
        if (name.size() % 3 == 0)
            return new XmlFuzzNested;
        ++depth;
        return this;
    }
    bool EndElement(const std::u16string&) override { return depth-- == 0; }
    void Characters(const std::u16string& t) override { text += t.size(); }
};

class XmlFuzzRoot : public GenericXMLParseHandler {
public:
    void StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override
    {
        // Set before the base class sees the element, and only when there is none, so a current
        // handler is not replaced.
        if (!GetCurrentHandler())
            SetCurrentHandler(new XmlFuzzNested);
        GenericXMLParseHandler::StartElement(name, attrs);
    }
};

}  // namespace

KESTO_FUZZ_TARGET(kesto_Utility_xml_fuzzer)(const std::uint8_t* data, std::size_t size)
{
    XmlFuzzRoot root;
    std::u16string error;
    xmlparser::ParseXMLBuffer(reinterpret_cast<const char*>(data), size, root, &error);

    // This reader takes zero-terminated text, so the copy supplies the end. A zero byte inside the
    // input ends the text here, while the call above gets the full size.
    std::string text(reinterpret_cast<const char*>(data), size);
    CXmlReader reader;
    if (reader.LoadXmlBuffer(text.c_str())) {
        if (CXmlNode* node = reader.GetRootNode()) {
            (void)node->GetContent();
            (void)node->GetChildNode(u"a", 0);
        }
        (void)reader.GetTotalElements(u"a");
        std::u16string formatted;
        reader.GetFormattedXml(formatted);
    }
    return 0;
}
