// Reads arbitrary bytes through the client's reader table into a handler
// that reads every value it is given.
#include "XKS/XKSReaderInterface.h"
#include "XKS/tests/events/XKSHandlerLog.h"
#include "wadrel/WadrelEventIO.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    wadr::testing::LogHandler handler;
    wadrel::events::ParseXml(reinterpret_cast<const char*>(data), size, wadr::GetZXKS_READER_Interface(), &handler,
                             "fuzz.xml");
    return 0;
}
