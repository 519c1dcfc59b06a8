// Format data from bytes: into a property map, the map into a classic
// style, and every entry handed to the rich text model as a change (with
// nothing selected: the defaults and the text tool follow it).
#include <cstddef>
#include <cstdint>
#include <string>

#include "ObjectStore/TextStyle.h"
#include "TarvelPanels/TarvelPITextVeldspar.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(fuzz_veldspar_format)(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    tarvel::PropertyMap map;
    tarvel::PITextVeldsparModel::ApplyFormatDataToPropertyMap(tarvel::ToCString(bytes), map);
    CTextStyle style;
    (void)tarvel::GetTextStyleFromProperties(map, style);
    static tarvel::PITextVeldsparModel model;
    for (const auto& [name, entry] : map)
        model.SetPropertyValueFromUI(name, entry.value, 1);
    return 0;
}
