// Inside the library: feeding libxml2's push parser.
#pragma once

#include <algorithm>
#include <cstddef>

#include <libxml/parser.h>

namespace wadrel::events {

// Feeds the push parser the bytes in pieces of 1 MiB (it takes an int
// length), the last piece marked as the end, until the bytes are used up or
// `stop()` says the handlers have seen enough. Answers whether the parser
// found the text well formed; the context stays the caller's to free.
template <class Stop>
bool PushInChunks(xmlParserCtxtPtr ctxt, const char* data, size_t size, Stop stop)
{
    constexpr size_t kChunk = 1 << 20;
    size_t offset = 0;
    do {
        const size_t n = std::min(kChunk, size - offset);
        const bool last = offset + n == size;
        xmlParseChunk(ctxt, data + offset, int(n), last ? 1 : 0);
        offset += n;
    } while (offset < size && !stop());
    return ctxt->wellFormed != 0;
}

}  // namespace wadrel::events
