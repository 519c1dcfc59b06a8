// Parses arbitrary bytes as an XML document with a client that checks the
// events pair up: every element end matches its start and every prefix
// mapping ends after its element. The plain conversions and the file read
// in blocks give the same result (and the plain ones the same elements).
#include "XMLParser/LibXML2ParseHandler.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

class Checker : public revozodod::xml::AbstractParseHandler {
public:
    void StartElementWithNamespace(const std::u16string& q, const std::u16string&, const std::u16string&,
                                   const revozodod::xml::AttributeList&) override
    {
        stack.push_back(q);
        opened.push_back(q);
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
    std::vector<std::u16string> opened;
    long mappings = 0;
};

}  // namespace

KESTO_FUZZ_TARGET(kesto_XMLParser_fuzzer)(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // How the parse of `bytes` ends: by buffer (reusing or plain) or by file.
    auto parse = [&](int way, std::vector<std::u16string>* opened) {
        auto checker = std::make_unique<Checker>();
        Checker* c = checker.get();
        revozodod::xml::LibXML2ParseHandler parser(std::move(checker));
        parser.SetReusesConversions(way != 1);
        int result;
        if (way == 2) {
            static const std::string path = "/tmp/kesto-xmlparser-fuzz-" + std::to_string(::getpid()) + ".xml";
            std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
            result = parser.ParseDocument(std::u16string(path.begin(), path.end()));
        } else {
            result = parser.ParseBuffer(bytes);
        }
        if (result == revozodod::xml::kParseOK && (!c->stack.empty() || c->mappings != 0))
            std::abort();
        if (opened)
            *opened = c->opened;
        return result;
    };
    std::vector<std::u16string> reused, plain;
    const int result = parse(0, &reused);
    if (parse(1, &plain) != result || plain != reused || parse(2, nullptr) != result)
        std::abort();
    return 0;
}
