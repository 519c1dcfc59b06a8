/*
 * Turns the library's reader events into calls on an IVeldsparHandler. An event arrives at the
 * sink as a client pointer, a word number and a flat run of cells; the dispatcher picks the
 * handler method by word and rebuilds the attribute records with Fill. Those records live on the
 * dispatcher's stack, so a handler may use them only until it returns. The cell offsets are the
 * same ones the writer handler fills for words 3 to 28. Errors travel back as the returned
 * pointer, thrown ones included.
 */
#include "XKS/VeldsparReaderInterface.h"

namespace wadr {

using wadrel::events::CArg;
using xqelt::QELTError;
namespace blocks = veldsparblocks;
namespace vs = wadrel::veldspar;

xqelt::QELTError kVeldsparUnknownQELTError;

namespace {

// Compares the low 32 bits with exactly 1, so 2 or -1 reads as false.
bool VsIsOne(const CArg& a)
{
    return int32_t(a.i) == 1;
}
CStr VsTextOf(const CArg& a)
{
    return static_cast<CStr>(a.p);
}

// The private attributes of an entry around the library's handle; the
// library keeps the set.
class VeldsparPrivAttrsArg {
public:
    // The handle is used only after InitInterface has succeeded; otherwise the set is built around
    // null.
    explicit VeldsparPrivAttrsArg(const CArg& handle)
        : m_attrs(CWDPrivAttrs::Borrowed{}, CWDPrivAttrs::InitInterface() ? const_cast<void*>(handle.p) : nullptr)
    {
    }
    // Points into this object, so the wrapper must outlive the handler call. The pointer is
    // non-null even when the handle is null.
    const CWDPrivAttrs* get() const { return &m_attrs; }

private:
    CWDPrivAttrs m_attrs;
};

QELTError* DispatchVeldspar(IVeldsparHandler& h, int word, const CArg* c)
{
    using namespace blocks;
    switch (word) {
    case 1: {
        // handleError takes a reference, so a null error cell is replaced by this default record.
        static const QELTError kNone;
        const auto* error = static_cast<const QELTError*>(c[1].p);
        return h.handleError(xqelt::QELTError_type(c[0].i), error != nullptr ? *error : kNone);
    }
    case 2:
        return h.preserveParser(c[0].p);
    case 3: {
        CTessalGroupAttributes group;
        CVeldsparTextFlowAttrs flow;
        CVeldsparParagraphAttrs paragraph;
        CVeldsparTextLeafAttrs leaf;
        Fill(group, c);
        Fill(flow, c + kGroupCells);
        Fill(paragraph, c + kGroupCells + kFlowCells);
        Fill(leaf, c + kGroupCells + kFlowCells + kParagraphCells);
        // The handle follows the four blocks: 12 + 19 + 13 + 36 puts it in cell 80.
        const VeldsparPrivAttrsArg attrs(c[kGroupCells + kFlowCells + kParagraphCells + kLeafCells]);
        return h.startTextFlow(group, flow, paragraph, leaf, attrs.get());
    }
    case 4:
        return h.endTextFlow();
    case 5: {
        CVeldsparTextFlowAttrs flow;
        CVeldsparParagraphAttrs paragraph;
        CVeldsparTextLeafAttrs leaf;
        Fill(flow, c);
        Fill(paragraph, c + kFlowCells);
        Fill(leaf, c + kFlowCells + kParagraphCells);
        const VeldsparPrivAttrsArg attrs(c[kFlowCells + kParagraphCells + kLeafCells]);
        return h.start_div(flow, paragraph, leaf, attrs.get());
    }
    case 6:
        return h.end_div();
    case 7: {
        CVeldsparParagraphAttrs paragraph;
        CVeldsparTextLeafAttrs leaf;
        Fill(paragraph, c);
        Fill(leaf, c + kParagraphCells);
        const VeldsparPrivAttrsArg attrs(c[kParagraphCells + kLeafCells]);
        return h.start_p(paragraph, leaf, attrs.get(), VsIsOne(c[kParagraphCells + kLeafCells + 1]));
    }
    case 8:
        return h.end_p(VsIsOne(c[0]));
    case 9: {
        CVeldsparTextLeafAttrs leaf;
        Fill(leaf, c);
        const VeldsparPrivAttrsArg attrs(c[kLeafCells]);
        return h.start_span(leaf, attrs.get(), VsIsOne(c[kLeafCells + 1]));
    }
    case 10:
        return h.end_span(VsIsOne(c[0]));
    case 11: {
        CVeldsparTextLeafAttrs leaf;
        Fill(leaf, c);
        const VeldsparPrivAttrsArg attrs(c[kLeafCells + 2]);
        return h.start_a(leaf, VsTextOf(c[kLeafCells]), VsTextOf(c[kLeafCells + 1]), attrs.get());
    }
    case 12:
        return h.end_a();
    case 13:
    case 15: {
        CVeldsparTextLeafAttrs leaf;
        Fill(leaf, c);
        const VeldsparPrivAttrsArg attrs(c[kLeafCells]);
        return word == 13 ? h.start_tcy(leaf, attrs.get()) : h.addTextLayoutFormat(leaf, attrs.get());
    }
    case 14:
        return h.end_tcy();
    case 16: {
        const VeldsparPrivAttrsArg attrs(c[0]);
        return h.start_linkNormalFormat(attrs.get());
    }
    case 17:
        return h.end_linkNormalFormat();
    case 18: {
        const VeldsparPrivAttrsArg attrs(c[0]);
        return h.start_linkHoverFormat(attrs.get());
    }
    case 19:
        return h.end_linkHoverFormat();
    case 20: {
        const VeldsparPrivAttrsArg attrs(c[0]);
        return h.start_linkActiveFormat(attrs.get());
    }
    case 21:
        return h.end_linkActiveFormat();
    case 22: {
        const VeldsparPrivAttrsArg attrs(c[0]);
        return h.add_br(attrs.get());
    }
    case 23: {
        const VeldsparPrivAttrsArg attrs(c[0]);
        return h.add_tab(attrs.get());
    }
    case 24: {
        CVeldsparTextLeafAttrs leaf;
        Fill(leaf, c);
        // From cell 36 on come width kind, width (two cells), height kind, height (two cells),
        // source and handle, so at[7] is cell 43.
        const CArg* at = c + kLeafCells;
        const CVeldsparDoublePercentUnion width = FillPercent(at + 1);
        const CVeldsparDoublePercentUnion height = FillPercent(at + 4);
        const VeldsparPrivAttrsArg attrs(at[7]);
        return h.add_img(leaf, CVeldsparNumberOrAuto(int32_t(at[0].i)), width, CVeldsparNumberOrAuto(int32_t(at[3].i)),
                         height, VsTextOf(at[6]), attrs.get());
    }
    case 25:
        return h.appendText(VsTextOf(c[0]));
    case 26:
        return h.appendCDATASection(VsTextOf(c[0]));
    case 27: {
        // Here a null handle reaches the handler as a null pointer; the other events wrap it in an
        // object instead.
        if (c[1].p == nullptr)
            return h.startUnknownVeldsparTag(VsTextOf(c[0]), nullptr);
        const VeldsparPrivAttrsArg attrs(c[1]);
        return h.startUnknownVeldsparTag(VsTextOf(c[0]), attrs.get());
    }
    case 28:
        return h.endUnknownVeldsparTag(VsTextOf(c[0]));
    default:
        return nullptr;
    }
}

struct VeldsparReaderSink {
    static QELTError* handle(void* client, int word, const CArg* cells)
    {
        try {
            // A static_cast from void* adjusts nothing, so the client must have been stored as an
            // IVeldsparHandler*, not as a pointer to some derived type.
            return DispatchVeldspar(*static_cast<IVeldsparHandler*>(client), word, cells);
        } catch (QELTError* error) {
            // A thrown record pointer becomes the answer itself. An error thrown by value does not
            // match here and ends in the general case below.
            return error;
        } catch (...) {
            // Written again on each use, because this one record is shared by all calls and may
            // have been changed since.
            kVeldsparUnknownQELTError.set(xqelt::kQELTErrorUnclassified, 2, xqelt::kQELTSeverityError);
            return &kVeldsparUnknownQELTError;
        }
    }
};

}  // namespace

const WadrelWord* GetZVeldspar_READER_Interface()
{
    // The lambda runs once, on the first call. The words have static storage, so the returned
    // pointer stays valid and is the same each time.
    static const WadrelWord* table = [] {
        static WadrelWord words[vs::kTableLength];
        vs::FillPackingTable<VeldsparReaderSink>(words);
        return words;
    }();
    return table;
}

}  // namespace wadr
