// The writer handler: every operation of the element vocabulary becomes one
// call of the library's writer table (interface 6), its values converted to
// the library's C form. The handler keeps no document state.
#pragma once

#include "XKS/XKSHandler.h"

namespace wadr {

class ZXKSWriterHandler : public IXKSHandler {
public:
    ZXKSWriterHandler(xqelt::QELTAllocator* allocator, void* writer, bool shared = false);
    // A converter: the same conversions, calling the words of `table` with
    // `first` as their first argument. It owns nothing and releases nothing.
    struct ConverterOf {};
    ZXKSWriterHandler(ConverterOf, const WadrelWord* table, void* first);
    ~ZXKSWriterHandler() override;
    ZXKSWriterHandler(const ZXKSWriterHandler&) = delete;
    ZXKSWriterHandler& operator=(const ZXKSWriterHandler&) = delete;

    // Fetches and copies the writer table once per process: 0, the
    // library's status, or 6 when the table is shorter than 222 words.
    static int32_t initialize();

#define XKS_WRITER_DECLARE(op, params, hasDefault) QELTErrorPtr op params override;
    XKS_HANDLER_OPS(XKS_WRITER_DECLARE)
#undef XKS_WRITER_DECLARE

    void* writer() const { return m_writer; }
    xqelt::QELTAllocator* allocator() const { return m_allocator; }
    bool shared() const { return m_shared; }
    xqelt::QELTError& error() { return m_error; }
    // The words this handler calls: the copied writer table, or a
    // converter's own.
    const WadrelWord* table() const { return m_converter ? m_table : sAPI; }

    static const WadrelWord* sAPI;
    static WadrelWord sInterface[222];
    static xqelt::QELTAllocator* sAllocator;

private:
    xqelt::QELTAllocator* m_allocator;
    void* m_writer;
    bool m_shared;
    xqelt::QELTError m_error;
    const WadrelWord* m_table;
    bool m_converter = false;
};

}  // namespace wadr
