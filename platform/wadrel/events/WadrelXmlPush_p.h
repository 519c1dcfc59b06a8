// Inside the library: feeding libxml2's push parser.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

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

// The first error of a parse at error level or worse: its code (-1 when
// libxml2 gives none), line and message without trailing blanks.
struct ParserError {
    int code = 0;
    int line = 0;
    std::string message;

    // Keeps `error` when it is the first that counts; true when it was kept.
    bool Take(const xmlError* error)
    {
        if (error == nullptr || error->level < XML_ERR_ERROR || code != 0)
            return false;
        code = error->code != 0 ? error->code : -1;
        line = error->line;
        message = error->message != nullptr ? error->message : "malformed XML";
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        return true;
    }
};

}  // namespace wadrel::events
