// Component records from untrusted bytes. The first byte picks the record:
//   0  a component definition (written again for every version and read back)
//   1  a component instance record
//   2  a component file record
//   3  the component file cache record
//   4  a definition's description, cut after its package
// Whatever was read is also turned into the text live previews are sent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Components/PropertyInstance.h"
#include "Components/UserProps.h"
#include "Components/SwcCache.h"
#include "Components/ComponentDefinition.h"
#include "ObjectStore/tests/RecordBytes.h"
#include "mivrel/Exceptions.h"
#include "testing/FuzzTarget.h"

namespace {

void Transfer(CUserProps& list)
{
    (void)list.GetUpdateInvokeXML();
    for (int i = 0; i < list.GetCount(); ++i)
        (void)list[i].GetExternalInterfaceXML(true);
}

void DefinitionForms(CPropertySymbol& definition)
{
    Transfer(definition.m_userProps);
    for (const int version : {6, 7, 8, 9, 11, 130, 0}) {
        recordtest::Bytes bytes;
        try {
            bytes = recordtest::Store(version, [&](CArchive& ar) { definition.Serialize(ar); });
        } catch (const CArchiveException&) {
            continue;
        }
        CPropertySymbol back;
        if (recordtest::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }) != 0)
            std::abort();
    }
    // An instance following the definition.
    CPropertyInstance instance(static_cast<CPicSymbol*>(nullptr));
    instance.m_definition = &definition;
    instance.SynchronizeParameters();
    if (instance.m_instanceProps.GetCount() != definition.m_userProps.GetCount())
        std::abort();
    Transfer(instance.m_instanceProps);
}

}  // namespace

KESTO_FUZZ_TARGET(kesto_Components_fuzz_component_records)(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t form = data[0] % 5;
    const recordtest::Bytes rest(data + 1, data + size);
    switch (form) {
    case 0: {
        CPropertySymbol definition;
        if (recordtest::Load(rest, [&](CArchive& ar) { definition.Serialize(ar); }) == 0)
            DefinitionForms(definition);
        break;
    }
    case 1: {
        CPropertyInstance instance(static_cast<CPicSymbol*>(nullptr));
        if (recordtest::Load(rest, [&](CArchive& ar) { instance.Serialize(ar); }) == 0) {
            const recordtest::Bytes again = recordtest::Store(130, [&](CArchive& ar) { instance.Serialize(ar); });
            CPropertyInstance back(static_cast<CPicSymbol*>(nullptr));
            if (recordtest::Load(again, [&](CArchive& ar) { back.Serialize(ar); }) != 0 ||
                back.m_uniqueId != instance.m_uniqueId)
                std::abort();
        }
        break;
    }
    case 2: {
        CSwc swc;
        (void)recordtest::Load(rest, [&](CArchive& ar) { swc.Serialize(ar); });
        break;
    }
    case 3: {
        CSwcCache cache;
        (void)recordtest::Load(rest, [&](CArchive& ar) { cache.Serialize(ar); });
        break;
    }
    default: {
        CString text = CString::FromUtf8(std::string(rest.begin(), rest.end()));
        const int before = text.GetLength();
        CleanupComponentPropertiesXML(text);
        if (text.GetLength() > before)
            std::abort();
        break;
    }
    }
    return 0;
}
