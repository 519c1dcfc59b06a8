// The text-flow writer: every handler call becomes one call of the
// library's text-flow writer table (interface 10), with the library's
// writer object first and the records spread into their argument blocks.
// It keeps no document state, checks no nesting and forwards each call at
// once; the library's answer is returned unchanged.
#pragma once

#include "XKS/VeldsparHandler.h"

#include <cstddef>

namespace wadr {

class ZVeldsparWriterHandler : public IVeldsparHandler {
public:
    ZVeldsparWriterHandler(xqelt::QELTAllocator* allocator, void* writer);
    // Both release the library's writer object (word 2).
    ~ZVeldsparWriterHandler() override;
    ZVeldsparWriterHandler(const ZVeldsparWriterHandler&) = delete;
    ZVeldsparWriterHandler& operator=(const ZVeldsparWriterHandler&) = delete;

    // Fetches and copies the table once per process: 0, the library's
    // status, or 6 when the table is shorter than 29 words.
    static int32_t initialize();

    QELTErrorPtr handleError(xqelt::QELTError_type type, const xqelt::QELTError& error) override;
    QELTErrorPtr preserveParser(const void* parser) override;
    QELTErrorPtr startTextFlow(const CTessalGroupAttributes& group, const CVeldsparTextFlowAttrs& flow,
                               const CVeldsparParagraphAttrs& paragraph, const CVeldsparTextLeafAttrs& leaf,
                               const CWDPrivAttrs* attrs) override;
    QELTErrorPtr endTextFlow() override;
    QELTErrorPtr start_div(const CVeldsparTextFlowAttrs& flow, const CVeldsparParagraphAttrs& paragraph,
                           const CVeldsparTextLeafAttrs& leaf, const CWDPrivAttrs* attrs) override;
    QELTErrorPtr end_div() override;
    // The paragraph flag always goes as 0.
    QELTErrorPtr start_p(const CVeldsparParagraphAttrs& paragraph, const CVeldsparTextLeafAttrs& leaf,
                         const CWDPrivAttrs* attrs, bool flag) override;
    QELTErrorPtr end_p(bool flag) override;
    QELTErrorPtr start_span(const CVeldsparTextLeafAttrs& leaf, const CWDPrivAttrs* attrs, bool flag) override;
    QELTErrorPtr end_span(bool flag) override;
    QELTErrorPtr start_a(const CVeldsparTextLeafAttrs& leaf, CStr href, CStr target,
                         const CWDPrivAttrs* attrs) override;
    QELTErrorPtr end_a() override;
    QELTErrorPtr start_tcy(const CVeldsparTextLeafAttrs& leaf, const CWDPrivAttrs* attrs) override;
    QELTErrorPtr end_tcy() override;
    QELTErrorPtr addTextLayoutFormat(const CVeldsparTextLeafAttrs& leaf, const CWDPrivAttrs* attrs) override;
    QELTErrorPtr start_linkNormalFormat(const CWDPrivAttrs* attrs) override;
    QELTErrorPtr end_linkNormalFormat() override;
    QELTErrorPtr start_linkHoverFormat(const CWDPrivAttrs* attrs) override;
    QELTErrorPtr end_linkHoverFormat() override;
    QELTErrorPtr start_linkActiveFormat(const CWDPrivAttrs* attrs) override;
    QELTErrorPtr end_linkActiveFormat() override;
    QELTErrorPtr add_br(const CWDPrivAttrs* attrs) override;
    QELTErrorPtr add_tab(const CWDPrivAttrs* attrs) override;
    QELTErrorPtr add_img(const CVeldsparTextLeafAttrs& leaf, CVeldsparNumberOrAuto widthKind,
                         const CVeldsparDoublePercentUnion& width, CVeldsparNumberOrAuto heightKind,
                         const CVeldsparDoublePercentUnion& height, CStr source, const CWDPrivAttrs* attrs) override;
    QELTErrorPtr appendText(CStr text) override;
    QELTErrorPtr appendCDATASection(CStr text) override;
    QELTErrorPtr startUnknownVeldsparTag(CStr tag, const CWDPrivAttrs* attrs) override;
    QELTErrorPtr endUnknownVeldsparTag(CStr tag) override;

    void* writer() const { return m_writer; }
    xqelt::QELTAllocator* allocator() const { return m_allocator; }
    bool shared() const { return m_shared; }

    static const WadrelWord* sAPI;
    static WadrelWord sInterface[29];
    static xqelt::QELTAllocator* sAllocator;

    // The operation's cells go to word `word` of the table.
    QELTErrorPtr call(int word, const wadrel::events::CArg* cells);

    // Made and freed by the class's own pair (the delete also lets go of the
    // table's allocator).
    static void* operator new(size_t size);
    static void operator delete(void* storage);

private:
    xqelt::QELTAllocator* m_allocator;
    void* m_writer;
    bool m_shared = false;
};

}  // namespace wadr
