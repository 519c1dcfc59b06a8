// Reads filter elements from arbitrary XML through the format library's
// reader table into filters, as the document's reader does. Every filter
// read must write again as the same kinds, and an object must take the list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Geometry/GraphicEffectList.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/tests/EffectOwner.h"
#include "ObjectStore/tests/XKSFilterEventReader.h"
#include "XKS/XKSReaderInterface.h"
#include "wadrel/WadrelEventIO.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_ObjectStore_xks_filter_fuzzer)(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        ObjectStoreClassInit();
        return true;
    }();
    (void)registered;

    {
        xkstest::XKSFilterEventReader reader;
        wadrel::events::ParseXml(reinterpret_cast<const char*>(data), size, wadr::GetZXKS_READER_Interface(), &reader,
                                 "fuzz.xml");
        EffectOwner owner;
        xkstest::XKSFilterEventReader again;
        const CObList& read = reader.filters.Pending();
        for (POSITION pos = read.GetHeadPosition(); pos;) {
            if (!owner.WriteXKSGraphicEffect(&again, static_cast<CGraphicEffect*>(read.GetNext(pos))))
                std::abort();
        }
        if (again.refused != 0 || KindsOf(&again.filters.Pending()) != KindsOf(&read))
            std::abort();
        reader.filters.HandTo(&owner);
        if (KindsOf(owner.GetFilters()) != KindsOf(&again.filters.Pending()))
            std::abort();
    }
    if (!CPicObj::IsLostListEmpty())
        std::abort();
    return 0;
}
