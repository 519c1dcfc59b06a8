// Reads arbitrary bytes as a text flow through the client's reader entries
// into the text-flow writer, which reads every record it is given. A flow
// that was read and written whole must read again, as the same text.
#include "XKS/VeldsparReaderInterface.h"
#include "XKS/VeldsparWriterHandler.h"
#include "testing/FuzzTarget.h"
#include "wadrel/WadrelVeldspar.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

namespace vs = wadrel::veldspar;

// Reads `text` into a new writer; the written text, or false.
bool ReadAndWrite(const char* data, size_t size, std::string& written)
{
    void* object = vs::NewWriter();
    auto* writer = new wadr::ZVeldsparWriterHandler(nullptr, object);
    const bool ok = vs::Parse(data, size, wadr::GetZVeldspar_READER_Interface(), writer) == nullptr &&
                    vs::WriterComplete(object);
    size_t length = 0;
    const char* text = vs::WriterText(object, &length);
    written.assign(text, length);
    delete writer;
    return ok;
}

}  // namespace

KESTO_FUZZ_TARGET(kesto_XKS_veldspar_fuzzer)(const uint8_t* data, size_t size)
{
    if (wadr::ZVeldsparWriterHandler::initialize() != 0) {
        std::abort();
    }
    std::string once;
    if (!ReadAndWrite(reinterpret_cast<const char*>(data), size, once)) {
        return 0;
    }
    std::string twice;
    if (!ReadAndWrite(once.data(), once.size(), twice) || twice != once) {
        std::abort();
    }
    return 0;
}
