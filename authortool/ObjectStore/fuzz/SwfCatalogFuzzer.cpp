// Parses component package catalogs from untrusted bytes: the text of a
// package is the compiled clip item's catalog, read for its modification
// time, movie bounds and class definitions. Bad XML must be refused, never
// crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/SwfPage.h"
#include "XMLParser/LibXML2ParseHandler.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_ObjectStore_swf_catalog_fuzzer)(const uint8_t* data, size_t size)
{
    static const bool initialised = (ObjectStoreClassInit(), kestopro::InitParserFactory(), true);
    (void)initialised;
    CSwfPage item;
    item.m_xmlProps = CString::FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    item.InitFromAS3XML();
    return 0;
}
