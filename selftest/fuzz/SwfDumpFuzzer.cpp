// Feeds arbitrary bytes to the SWF dumper as a movie, with every detail option
// on and then in brief mode, and checks that a dump that opened its root
// element is well-formed XML.
#include "selftest/swfdumplib/CInputScript.h"
#include "testing/FuzzTarget.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <libxml/parser.h>
#include <string>

namespace {

// An output stream that keeps the first 64 MB of the dump and drops the rest.
struct Capture {
    std::string text;
    bool overflowed = false;
};

ssize_t CaptureWrite(void* cookie, const char* buf, size_t size)
{
    auto* c = static_cast<Capture*>(cookie);
    if (c->text.size() + size > (64u << 20))
        c->overflowed = true;
    else
        c->text.append(buf, size);
    return static_cast<ssize_t>(size);
}

void SilentXmlError(void*, const char*, ...) {}

void DumpOnce(const uint8_t* data, size_t size, bool brief)
{
    Capture capture;
    cookie_io_functions_t io{};
    io.write = CaptureWrite;
    FILE* out = fopencookie(&capture, "w", io);
    if (!out) return;
    {
        swfdumplib::CInputScript script;
        script.optFullTagData = 1;
        script.optImageData = 1;
        script.optSoundData = 1;
        script.optOffsets = brief ? 0 : 1;
        script.optBrief = brief ? 1 : 0;
        script.optSuppressMetadata = brief;
        script.ParseMemory(data, size, out);
    }
    std::fclose(out);
    if (capture.overflowed || capture.text.find("<swfFile") == std::string::npos) return;
    xmlSetGenericErrorFunc(nullptr, SilentXmlError);
    xmlDocPtr doc = xmlReadMemory(capture.text.data(), static_cast<int>(capture.text.size()), "dump.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_HUGE);
    if (!doc) {
        std::fprintf(stderr, "dump is not well-formed XML:\n%s\n", capture.text.substr(0, 4096).c_str());
        std::abort();
    }
    xmlFreeDoc(doc);
}

} // namespace

KESTO_FUZZ_TARGET(swfdump_fuzzer)(const uint8_t* data, size_t size)
{
    DumpOnce(data, size, false);
    DumpOnce(data, size, true);
    return 0;
}
