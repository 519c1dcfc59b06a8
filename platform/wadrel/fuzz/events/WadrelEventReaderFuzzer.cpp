// Reads arbitrary bytes as an event file; every event is recorded with deep
// copies of its values, so that every pointer the reader hands out is read.
#include "tests/events/EventRecorder.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>

KESTO_FUZZ_TARGET(wadrel_events_fuzzer)(const uint8_t* data, size_t size)
{
    wadrel::events::testing::Recorder recorder;
    wadrel::events::ParseXml(reinterpret_cast<const char*>(data), size, wadrel::events::testing::RecorderTable(),
                             &recorder, "fuzz.xml");
    return 0;
}
