/*
 * Sends text-flow events to the library through one function table shared by all writer objects.
 * initialize must have succeeded before an event is sent, since call reads sAPI without testing
 * it. An event method spreads its arguments into cells on its own stack, with a RealStore beside
 * them where records are involved, and hands them to call with the table word. Cells point into
 * that store, so both must live until call returns. handleError and preserveParser stand apart and
 * reach no table word.
 */
#include "XKS/VeldsparWriterHandler.h"

#include <new>

namespace wadr {

using wadrel::events::CArg;
using xqelt::QELTError;
namespace blocks = veldsparblocks;
namespace vs = wadrel::veldspar;

// Null until initialize has succeeded, then the address of sInterface; it doubles as the mark that
// the table is loaded.
const WadrelWord* ZVeldsparWriterHandler::sAPI = nullptr;
WadrelWord ZVeldsparWriterHandler::sInterface[29] = {};
xqelt::QELTAllocator* ZVeldsparWriterHandler::sAllocator = nullptr;

namespace {

// A missing attribute set goes out as a null handle, so events without private attributes need no
// special case.
CArg VsHandle(const CWDPrivAttrs* attrs)
{
    CArg a;
    a.p = attrs != nullptr ? attrs->handle() : nullptr;
    return a;
}
CArg VsInt(int64_t v)
{
    CArg a;
    a.i = int64_t(int32_t(v));
    return a;
}
CArg VsText(CStr text)
{
    CArg a;
    a.p = text;
    return a;
}

}  // namespace

ZVeldsparWriterHandler::ZVeldsparWriterHandler(xqelt::QELTAllocator* allocator, void* writer)
    : m_allocator(allocator), m_writer(writer)
{
}

ZVeldsparWriterHandler::~ZVeldsparWriterHandler()
{
    if (sAPI != nullptr) {
        CArg cells[1];
        // The answer is dropped because a destructor cannot return it.
        call(2, cells);
    }
    // In a delete expression this runs just before operator delete, which finds sAllocator set and
    // clears it.
    sAllocator = m_allocator;
}

void* ZVeldsparWriterHandler::operator new(size_t size)
{
    // The object's storage comes from the global heap; m_allocator is not asked for it.
    return ::operator new(size);
}

void ZVeldsparWriterHandler::operator delete(void* storage)
{
    ::operator delete(storage);
    if (sAllocator != nullptr) {
        sAllocator = nullptr;
    }
}

int32_t ZVeldsparWriterHandler::initialize()
{
    // Later calls return at once. After a failure sAPI is still null, so the next call tries
    // again.
    if (sAPI != nullptr) {
        return 0;
    }
    const WadrelWord* table = nullptr;
    if (const int32_t status = Wadrel_GetAPI(wadrel::kAPIVeldsparWriter, &table); status != 0) {
        return status;
    }
    // Word 0 holds the table's length, not a function. It is tested before the copy so that the
    // loop cannot read past a short table; a longer one is accepted and its extra words are
    // ignored.
    if (reinterpret_cast<uintptr_t>(table[0]) < uintptr_t(vs::kTableLength)) {
        return wadrel::kStatusTableTooShort;
    }
    for (int i = 0; i < vs::kTableLength; ++i) {
        sInterface[i] = table[i];
    }
    // Set after the copy, so sAPI does not point at a partly filled table.
    sAPI = sInterface;
    return 0;
}

// The word number selects both the invoker and the function, so it must belong to the cell layout
// the caller built; the compiler cannot check that pairing. Events without arguments pass null
// cells.
QELTErrorPtr ZVeldsparWriterHandler::call(int word, const CArg* cells)
{
    return vs::InvokerFor(word)(sAPI[word], m_writer, cells);
}

QELTErrorPtr ZVeldsparWriterHandler::handleError(xqelt::QELTError_type, const xqelt::QELTError&)
{
    return nullptr;
}

// Not forwarded: word 2, the number of this event on the reader side, releases the writer object
// in this table.
QELTErrorPtr ZVeldsparWriterHandler::preserveParser(const void*)
{
    return nullptr;
}

QELTErrorPtr ZVeldsparWriterHandler::startTextFlow(const CTessalGroupAttributes& group,
                                                   const CVeldsparTextFlowAttrs& flow,
                                                   const CVeldsparParagraphAttrs& paragraph,
                                                   const CVeldsparTextLeafAttrs& leaf, const CWDPrivAttrs* attrs)
{
    // Four blocks and the handle make 12 + 19 + 13 + 36 + 1 = 81 cells. Flatten does not advance
    // the pointer, so at moves by each block's constant and ends on cell 80. One store serves all
    // four blocks, which gives their 25 numbers separate slots.
    CArg c[blocks::kGroupCells + blocks::kFlowCells + blocks::kParagraphCells + blocks::kLeafCells + 1];
    blocks::RealStore reals;
    CArg* at = c;
    blocks::Flatten(group, at, reals);
    at += blocks::kGroupCells;
    blocks::Flatten(flow, at, reals);
    at += blocks::kFlowCells;
    blocks::Flatten(paragraph, at, reals);
    at += blocks::kParagraphCells;
    blocks::Flatten(leaf, at, reals);
    at += blocks::kLeafCells;
    *at = VsHandle(attrs);
    return call(3, c);
}

QELTErrorPtr ZVeldsparWriterHandler::endTextFlow()
{
    return call(4, nullptr);
}

QELTErrorPtr ZVeldsparWriterHandler::start_div(const CVeldsparTextFlowAttrs& flow,
                                               const CVeldsparParagraphAttrs& paragraph,
                                               const CVeldsparTextLeafAttrs& leaf, const CWDPrivAttrs* attrs)
{
    CArg c[blocks::kFlowCells + blocks::kParagraphCells + blocks::kLeafCells + 1];
    blocks::RealStore reals;
    blocks::Flatten(flow, c, reals);
    blocks::Flatten(paragraph, c + blocks::kFlowCells, reals);
    blocks::Flatten(leaf, c + blocks::kFlowCells + blocks::kParagraphCells, reals);
    c[blocks::kFlowCells + blocks::kParagraphCells + blocks::kLeafCells] = VsHandle(attrs);
    return call(5, c);
}

QELTErrorPtr ZVeldsparWriterHandler::end_div()
{
    return call(6, nullptr);
}

QELTErrorPtr ZVeldsparWriterHandler::start_p(const CVeldsparParagraphAttrs& paragraph,
                                             const CVeldsparTextLeafAttrs& leaf, const CWDPrivAttrs* attrs, bool)
{
    CArg c[blocks::kParagraphCells + blocks::kLeafCells + 2];
    blocks::RealStore reals;
    blocks::Flatten(paragraph, c, reals);
    blocks::Flatten(leaf, c + blocks::kParagraphCells, reals);
    c[blocks::kParagraphCells + blocks::kLeafCells] = VsHandle(attrs);
    // The caller's flag is dropped here and in end_p, even when true, whereas start_span and
    // end_span forward theirs.
    c[blocks::kParagraphCells + blocks::kLeafCells + 1] = VsInt(0);
    return call(7, c);
}

QELTErrorPtr ZVeldsparWriterHandler::end_p(bool)
{
    const CArg c[1] = {VsInt(0)};
    return call(8, c);
}

QELTErrorPtr ZVeldsparWriterHandler::start_span(const CVeldsparTextLeafAttrs& leaf, const CWDPrivAttrs* attrs,
                                                bool flag)
{
    CArg c[blocks::kLeafCells + 2];
    blocks::RealStore reals;
    blocks::Flatten(leaf, c, reals);
    c[blocks::kLeafCells] = VsHandle(attrs);
    c[blocks::kLeafCells + 1] = VsInt(flag ? 1 : 0);
    return call(9, c);
}

QELTErrorPtr ZVeldsparWriterHandler::end_span(bool flag)
{
    const CArg c[1] = {VsInt(flag ? 1 : 0)};
    return call(10, c);
}

QELTErrorPtr ZVeldsparWriterHandler::start_a(const CVeldsparTextLeafAttrs& leaf, CStr href, CStr target,
                                             const CWDPrivAttrs* attrs)
{
    CArg c[blocks::kLeafCells + 3];
    blocks::RealStore reals;
    blocks::Flatten(leaf, c, reals);
    // The two texts sit between the leaf block and the handle: href in cell 36, target in 37,
    // handle in 38.
    c[blocks::kLeafCells] = VsText(href);
    c[blocks::kLeafCells + 1] = VsText(target);
    c[blocks::kLeafCells + 2] = VsHandle(attrs);
    return call(11, c);
}

QELTErrorPtr ZVeldsparWriterHandler::end_a()
{
    return call(12, nullptr);
}

QELTErrorPtr ZVeldsparWriterHandler::start_tcy(const CVeldsparTextLeafAttrs& leaf, const CWDPrivAttrs* attrs)
{
    CArg c[blocks::kLeafCells + 1];
    blocks::RealStore reals;
    blocks::Flatten(leaf, c, reals);
    c[blocks::kLeafCells] = VsHandle(attrs);
    return call(13, c);
}

QELTErrorPtr ZVeldsparWriterHandler::end_tcy()
{
    return call(14, nullptr);
}

QELTErrorPtr ZVeldsparWriterHandler::addTextLayoutFormat(const CVeldsparTextLeafAttrs& leaf,
                                                         const CWDPrivAttrs* attrs)
{
    // Same cells as start_tcy; the word number alone tells the two events apart.
    CArg c[blocks::kLeafCells + 1];
    blocks::RealStore reals;
    blocks::Flatten(leaf, c, reals);
    c[blocks::kLeafCells] = VsHandle(attrs);
    return call(15, c);
}

// The three link formats, add_br and add_tab share this layout of a single cell with the handle.
QELTErrorPtr ZVeldsparWriterHandler::start_linkNormalFormat(const CWDPrivAttrs* attrs)
{
    const CArg c[1] = {VsHandle(attrs)};
    return call(16, c);
}

QELTErrorPtr ZVeldsparWriterHandler::end_linkNormalFormat()
{
    return call(17, nullptr);
}

QELTErrorPtr ZVeldsparWriterHandler::start_linkHoverFormat(const CWDPrivAttrs* attrs)
{
    const CArg c[1] = {VsHandle(attrs)};
    return call(18, c);
}

QELTErrorPtr ZVeldsparWriterHandler::end_linkHoverFormat()
{
    return call(19, nullptr);
}

QELTErrorPtr ZVeldsparWriterHandler::start_linkActiveFormat(const CWDPrivAttrs* attrs)
{
    const CArg c[1] = {VsHandle(attrs)};
    return call(20, c);
}

QELTErrorPtr ZVeldsparWriterHandler::end_linkActiveFormat()
{
    return call(21, nullptr);
}

QELTErrorPtr ZVeldsparWriterHandler::add_br(const CWDPrivAttrs* attrs)
{
    const CArg c[1] = {VsHandle(attrs)};
    return call(22, c);
}

QELTErrorPtr ZVeldsparWriterHandler::add_tab(const CWDPrivAttrs* attrs)
{
    const CArg c[1] = {VsHandle(attrs)};
    return call(23, c);
}

QELTErrorPtr ZVeldsparWriterHandler::add_img(const CVeldsparTextLeafAttrs& leaf, CVeldsparNumberOrAuto widthKind,
                                             const CVeldsparDoublePercentUnion& width,
                                             CVeldsparNumberOrAuto heightKind,
                                             const CVeldsparDoublePercentUnion& height, CStr source,
                                             const CWDPrivAttrs* attrs)
{
    // 36 leaf cells plus 8 for the image. Width fills at[1] and at[2], height at[4] and at[5], so
    // cells 36 to 43 have no gap. The store takes 7 + 2 = 9 numbers.
    CArg c[blocks::kLeafCells + 8];
    blocks::RealStore reals;
    blocks::Flatten(leaf, c, reals);
    CArg* at = c + blocks::kLeafCells;
    at[0] = VsInt(widthKind);
    // The number is sent whatever widthKind says; the two are not compared here, and height is
    // treated the same way.
    blocks::FlattenPercent(width, at + 1, reals);
    at[3] = VsInt(heightKind);
    blocks::FlattenPercent(height, at + 4, reals);
    at[6] = VsText(source);
    at[7] = VsHandle(attrs);
    return call(24, c);
}

QELTErrorPtr ZVeldsparWriterHandler::appendText(CStr text)
{
    // The pointer is passed on without copying or escaping at this level, so the text must stay
    // valid until call returns.
    const CArg c[1] = {VsText(text)};
    return call(25, c);
}

QELTErrorPtr ZVeldsparWriterHandler::appendCDATASection(CStr text)
{
    const CArg c[1] = {VsText(text)};
    return call(26, c);
}

QELTErrorPtr ZVeldsparWriterHandler::startUnknownVeldsparTag(CStr tag, const CWDPrivAttrs* attrs)
{
    const CArg c[2] = {VsText(tag), VsHandle(attrs)};
    return call(27, c);
}

// The caller has to name the tag again, because this class does not remember which one was opened.
QELTErrorPtr ZVeldsparWriterHandler::endUnknownVeldsparTag(CStr tag)
{
    const CArg c[1] = {VsText(tag)};
    return call(28, c);
}

}  // namespace wadr
