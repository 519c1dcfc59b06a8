// A preset file of arbitrary bytes read through the application's XML
// parser. Whatever filters it gives must write their preset lines, and
// those lines, read back, must give the same kinds in the same order.
#include "XML/FilterPresets.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "Geometry/GraphicEffectList.h"
#include "XMLParser/LibXML2ParseHandler.h"
#include "mivrel/Collections.h"
#include "testing/FuzzTarget.h"

namespace {

struct ListDeleter {
    void operator()(CObList* list) const { FreeGraphicEffectsList(list); }
};
using FilterList = std::unique_ptr<CObList, ListDeleter>;

FilterList Parse(const std::string& bytes)
{
    FilterList list(new CObList(10));
    auto parser = revozodod::xml::GetParser(std::make_unique<FilterPresetParserHandler>(list.get()));
    if (parser)
        parser->ParseBuffer(bytes);
    return list;
}

std::string Kinds(const CObList* list)
{
    std::string out;
    for (POSITION pos = list->GetHeadPosition(); pos;)
        out += static_cast<char>('0' + static_cast<CGraphicEffect*>(const_cast<CObject*>(list->GetNext(pos)))->GetEffectID());
    return out;
}

std::string Lines(const CObList* list)
{
    std::string out;
    for (POSITION pos = list->GetHeadPosition(); pos;)
        out += static_cast<CGraphicEffect*>(const_cast<CObject*>(list->GetNext(pos)))->GetPresetString().ToUtf8();
    return out;
}

} // namespace

KESTO_FUZZ_TARGET(kesto_XML_preset_fuzz)(const uint8_t* data, size_t size)
{
    static bool ready = (kestopro::InitParserFactory(), true);
    (void)ready;
    const FilterList first = Parse(std::string(reinterpret_cast<const char*>(data), size));
    const std::string lines = Lines(first.get());
    const FilterList second = Parse("<?xml version=\"1.0\"?>\n<kesto_preset version=\"1.0\">\n" + lines +
                                    "</kesto_preset>\n");
    if (Kinds(second.get()) != Kinds(first.get()))
        std::abort();
    return 0;
}
