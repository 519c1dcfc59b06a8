// The writer of the second vocabulary: every operation becomes one call of
// the library's second writer table (interface 14), its values converted as
// the element writer converts them. The handler keeps no document state.
#pragma once

#include "XKS/JSXHandler.h"
#include "XKS/XKSWriterHandler.h"

namespace wadr {

class ZJSXWriterHandler : public IJSXHandler {
public:
    ZJSXWriterHandler(xqelt::QELTAllocator* allocator, void* writer);
    ~ZJSXWriterHandler() override;
    // Frees the storage, then clears the allocator slot the destructor set.
    static void operator delete(void* storage);
    ZJSXWriterHandler(const ZJSXWriterHandler&) = delete;
    ZJSXWriterHandler& operator=(const ZJSXWriterHandler&) = delete;

    // Fetches and copies the table once per process: 0, the library's
    // status, or 6 when the table is shorter than 208 words.
    static int32_t initialize();

#define JSX_WRITER_DECLARE(op, params, hasDefault) QELTErrorPtr op params override;
    JSX_HANDLER_OPS(JSX_WRITER_DECLARE)
#undef JSX_WRITER_DECLARE

    void* writer() const { return m_writer; }
    xqelt::QELTAllocator* allocator() const { return m_allocator; }
    // Always false: a writer of this vocabulary is never shared.
    bool shared() const { return m_shared; }
    xqelt::QELTError& error() { return m_error; }

    static const WadrelWord* sAPI;
    static WadrelWord sInterface[208];
    static xqelt::QELTAllocator* sAllocator;

    // Inside the writer: the converter's calls arrive here by event number.
    xqelt::QELTError* forward(int event, const wadrel::events::CArg* cells);
    ZXKSWriterHandler& converter() { return m_convert; }
    // Cells that follow the converted ones in the next call.
    void setExtra(const wadrel::events::CArg* cells, int count);

private:
    xqelt::QELTAllocator* m_allocator;
    void* m_writer;
    bool m_shared = false;
    xqelt::QELTError m_error;
    ZXKSWriterHandler m_convert;
    wadrel::events::CArg m_extra[2];
    int m_extraCount = 0;
};

}  // namespace wadr
