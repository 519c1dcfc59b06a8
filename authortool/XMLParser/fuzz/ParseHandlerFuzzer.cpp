// Parses arbitrary bytes as an XML document with a client that checks the
// events pair up: every element end matches its start and every prefix
// mapping ends after its element.
#include "XMLParser/LibXML2ParseHandler.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class Checker : public revozodod::xml::AbstractParseHandler {
public:
    void StartElementWithNamespace(const std::u16string& q, const std::u16string&, const std::u16string&,
                                   const revozodod::xml::AttributeList&) override
    {
        stack.push_back(q);
    }
    void EndElementWithNamespace(const std::u16string& q, const std::u16string&, const std::u16string&) override
    {
        if (stack.empty() || stack.back() != q)
            std::abort();
        stack.pop_back();
    }
    void StartPrefixMapping(const std::u16string&, const std::u16string&) override { ++mappings; }
    void EndPrefixMapping(const std::u16string&) override
    {
        if (mappings-- <= 0)
            std::abort();
    }
    std::vector<std::u16string> stack;
    long mappings = 0;
};

}  // namespace

KESTO_FUZZ_TARGET(kesto_XMLParser_fuzzer)(const std::uint8_t* data, std::size_t size)
{
    auto checker = std::make_unique<Checker>();
    Checker* c = checker.get();
    revozodod::xml::LibXML2ParseHandler parser(std::move(checker));
    int result = parser.ParseBuffer(std::string(reinterpret_cast<const char*>(data), size));
    if (result == revozodod::xml::kParseOK && (!c->stack.empty() || c->mappings != 0))
        std::abort();
    return 0;
}
