#include "XKS/XKSReaderInterface.h"

#include "XKS/XKSHandler.h"
#include "XKS/events/XKSEventCells_p.h"
#include "XKS/events/XKSFlatOps_p.h"

#include <array>

namespace wadr {

using detail::CellReader;
using detail::ConvOf;
using wadrel::events::CArg;
using xqelt::QELTError;

QELTError kXKSUnknownQELTError;

namespace {

using ReaderDispatch = QELTError* (*)(IXKSHandler*, const CArg*);

QELTError* ReadNothing(IXKSHandler*, const CArg*)
{
    return nullptr;
}

void ReadElement(const CellReader& c, CXKElementAttrs& e, int name, int locked, int selected, int secondLock,
                 int cache, int uniqueId, int value)
{
    e.m_name = c.text(name);
    e.m_locked = c.flag(locked);
    e.m_selected = c.flag(selected);
    e.m_secondLock = c.flag(secondLock);
    e.m_cacheAsBitmap = c.flag(cache);
    e.m_uniqueId = c.text(uniqueId);
    e.m_value = c.integer(value);
}

template <class D>
void ReadDocument(const CellReader& c, D& d, CXKAccessAttribGroup& access)
{
    d.m_backgroundColor = c.colour(1);
    d.m_width = c.real(4);
    d.m_height = c.real(5);
    d.m_frameRate = c.real(6);
    d.m_currentTimeline = c.integer(7);
    // C parameter 8 is not read.
    d.m_xksVersion = c.text(9);
    d.m_applicationName = c.text(10);
    d.m_platform = c.text(11);
    d.m_creatorInfo = c.text(12);
    d.m_majorVersion = c.integer(13);
    d.m_minorVersion = c.integer(14);
    d.m_buildNumber = c.integer(15);
    const CArg* in = c.cells + 15;
    detail::VisitDocumentTail(d, [&](auto& v) { ConvOf<decltype(v)>::read(in, v); });
    c.record(82, access);
}

QELTError* ReadDocument1(IXKSHandler* h, const CArg* cells)
{
    CellReader c{cells};
    CXKDocumentAttributes d;
    CXKAccessAttribGroup a;
    ReadDocument(c, d, a);
    return h->startDOMDocument(d, a);
}

QELTError* ReadDocument2(IXKSHandler* h, const CArg* cells)
{
    CellReader c{cells};
    CXKDocumentAttributes2 d;
    CXKAccessAttribGroup a;
    ReadDocument(c, d, a);
    d.m_laterFlag1 = c.flag(90);
    d.m_laterFlag2 = c.flag(91);
    d.m_laterValue = c.integer(92);
    d.m_laterFlag3 = c.flag(93);
    d.m_laterFlag4 = c.flag(94);
    return h->startDOMDocument2(d, a);
}

// Symbol and component instances; the later forms have three flags at 20 to
// 22 and everything after them moves up by three.
template <int N>
QELTError* ReadInstance(IXKSHandler* h, const CArg* cells)
{
    constexpr bool kLater = N == 211 || N == 213;
    constexpr int s = kLater ? 3 : 0;
    CellReader c{cells};
    CXKAccessAttribGroup a;
    c.record(20 + s, a);
    CXKElementAttrs e;
    ReadElement(c, e, 3, 2, 28 + s, 29 + s, 6, 30 + s, 31 + s);
    ConvOf<const CKSMatrix3D*>::Stored m;
    const CArg* in = cells + 6;
    ConvOf<const CKSMatrix3D*>::read(in, m);
    const CKSMatrix3D* m3d = ConvOf<const CKSMatrix3D*>::pass(m);
    const CKSReal r8 = c.real(8), r9 = c.real(9), r10 = c.real(10), r11 = c.real(11), r12 = c.real(12),
                  r13 = c.real(13);
    const auto type = CXKSymbolType(c.integer(4));
    const auto blend = CKSBlendMode(c.integer(5));
    const auto loop = CXKSymbolInstance_loop(c.integer(14));
    if constexpr (N == 53) {
        return h->startDOMSymbolInstance(c.text(1), a, e, type, blend, m3d, r8, r9, r10, r11, r12, r13, loop,
                                         c.uinteger(15), c.flag(16), c.flag(17), c.text(18), c.text(19));
    } else if constexpr (N == 211) {
        return h->startDOMSymbolInstance2(c.text(1), a, e, type, blend, m3d, r8, r9, r10, r11, r12, r13, loop,
                                          c.uinteger(15), c.flag(16), c.flag(17), c.text(18), c.text(19), c.flag(20),
                                          c.flag(21), c.flag(22));
    } else if constexpr (N == 51) {
        return h->startDOMComponentInstance(c.text(1), a, e, type, blend, m3d, r8, r9, r10, r11, r12, r13, loop,
                                            c.uinteger(15), c.flag(16), c.flag(17), c.text(18), c.text(19),
                                            c.integer(32));
    } else {
        return h->startDOMComponentInstance2(c.text(1), a, e, type, blend, m3d, r8, r9, r10, r11, r12, r13, loop,
                                             c.uinteger(15), c.flag(16), c.flag(17), c.text(18), c.text(19),
                                             c.integer(35), c.flag(20), c.flag(21), c.flag(22));
    }
}

QELTError* ReadCompiledClipInstance(IXKSHandler* h, const CArg* cells)
{
    CellReader c{cells};
    CXKAccessAttribGroup a;
    c.record(4, a);
    CXKElementAttrs e;
    ReadElement(c, e, 2, 3, 12, 13, 14, 15, 16);
    return h->startDOMCompiledClipInstance(c.text(1), a, e, c.integer(17), CKSBlendMode(c.integer(18)), c.flag(19));
}

QELTError* ReadOval(IXKSHandler* h, const CArg* cells)
{
    CellReader c{cells};
    CXKElementAttrs e;
    ReadElement(c, e, 5, 6, 11, 12, 13, 14, 15);
    return h->startDOMOvalObject(c.real(1), c.real(2), c.real(3), c.real(4), e, c.flag(7), c.real(8), c.real(9),
                                 c.real(10));
}

QELTError* ReadRectangle(IXKSHandler* h, const CArg* cells)
{
    CellReader c{cells};
    CXKElementAttrs e;
    ReadElement(c, e, 5, 6, 12, 13, 14, 15, 16);
    return h->startDOMRectangleObject(c.real(1), c.real(2), c.real(3), c.real(4), e, c.flag(7), c.real(8),
                                      c.real(9), c.real(10), c.real(11));
}

// Classic text: the plain events fix the record's last member to false, their
// partners read it from one more parameter.
template <int N>
QELTError* ReadText(IXKSHandler* h, const CArg* cells)
{
    constexpr bool kStatic = N == 105 || N == 200;
    constexpr bool kPartner = N >= 198;
    constexpr int accessAt = kStatic ? 14 : 18;
    constexpr int elementAt = kStatic ? 22 : 26;
    CellReader c{cells};
    CXKSDOMTextAbstract t;
    t.m_top = c.real(5);
    t.m_left = c.real(6);
    t.m_width = c.real(1);
    t.m_height = c.real(2);
    t.m_autoExpand = c.flag(7);
    t.m_fontRenderingMode = c.integer(8);
    t.m_antiAliasSharpness = c.real(9);
    t.m_antiAliasThickness = c.real(10);
    ReadElement(c, t.m_element, 3, 4, elementAt, elementAt + 1, elementAt + 2, elementAt + 3, elementAt + 4);
    t.m_stringId = c.text(11);
    t.m_flag = kPartner ? c.flag(elementAt + 5) : false;
    CXKAccessAttribGroup a;
    c.record(accessAt, a);
    if constexpr (kStatic) {
        return h->startDOMStaticText(t, a, CXKSDOMStaticTextOrientation(c.integer(12)), c.flag(13));
    } else if constexpr (N == 101 || N == 198) {
        return h->startDOMInputText(t, a, c.uinteger(12), c.flag(13), c.flag(14), c.text(15), c.flag(16),
                                    CXKSDynamicOrInputTextAttrsLineType(c.integer(17)));
    } else {
        return h->startDOMDynamicText(t, a, c.flag(12), c.flag(13), c.flag(14), c.text(15), c.flag(16),
                                      CXKSDynamicOrInputTextAttrsLineType(c.integer(17)));
    }
}

template <int N>
QELTError* ReadComponentItem(IXKSHandler* h, const CArg* cells)
{
    CellReader c{cells};
    CXKSDOMItem item;
    c.record(1, item);
    CXKItemPropsAtts props;
    c.record(28, props);
    const auto type = CXKSymbolType(c.integer(16));
    if constexpr (N == 35) {
        return h->startDOMComponentItem(item, props, type, c.real(17), c.real(18), c.real(19), c.real(20),
                                        c.uinteger(21), c.flag(22), c.uinteger(23), c.flag(24), c.flag(25),
                                        c.point(26));
    } else {
        return h->startDOMComponentItem2(item, props, type, c.real(17), c.real(18), c.real(19), c.real(20),
                                         c.uinteger(21), c.flag(22), c.uinteger(23), c.flag(24), c.flag(25),
                                         c.point(26), c.text(49));
    }
}

QELTError* ReadBitmapItem(IXKSHandler* h, const CArg* cells)
{
    CellReader c{cells};
    CXKSDOMMediaItem item;
    c.record(1, item);
    // The last flag arrives as an 8-bit value and is passed on unchanged.
    const bool last = uint8_t(cells[32].i) != 0;
    return h->startDOMBitmapItem(item, c.flag(21), c.flag(22), c.integer(23), c.flag(24),
                                 CXKCompressionType(c.integer(25)), CXKCompressionType(c.integer(26)), c.text(27),
                                 c.text(28), c.integer(29), c.integer(30), c.integer(31), c.integer(32), last);
}

QELTError* ReadFontItem(IXKSHandler* h, const CArg* cells)
{
    CellReader c{cells};
    CXKSDOMItem item;
    c.record(1, item);
    return h->startDOMFontItem(item, c.text(16), c.uinteger(17), c.flag(18), c.flag(19), c.flag(20), c.real(21),
                               c.uinteger(22), c.flag(23), c.flag(24), c.text(25), c.text(26), -1);
}

QELTError* ReadInclude(IXKSHandler* h, const CArg* cells)
{
    CellReader c{cells};
    return h->addInclude(c.text(1), 2, true, nullptr, 0);
}

QELTError* ReadLineEdge(IXKSHandler* h, const CArg* cells)
{
    CellReader c{cells};
    const int32_t bits = c.integer(4);
    return h->addLineEdge(CXKSCoord{c.integer(1)}, CXKSCoord{c.integer(2)}, c.flag(3), (bits & 1) != 0,
                          (bits & 2) != 0, (bits & 4) != 0);
}

QELTError* ReadQuadEdge(IXKSHandler* h, const CArg* cells)
{
    CellReader c{cells};
    const int32_t bits = c.integer(6);
    return h->addQuadEdge(CXKSCoord{c.integer(1)}, CXKSCoord{c.integer(2)}, CXKSCoord{c.integer(3)},
                          CXKSCoord{c.integer(4)}, c.flag(5), (bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0);
}

QELTError* ReadLinearGradient(IXKSHandler* h, const CArg* cells)
{
    CellReader c{cells};
    CKSGradient g;
    g.m_spreadMethod = CWDSpreadMethod(c.integer(1));
    g.m_interpolationMethod = CWDGradientInterpolationMethod(c.integer(2));
    g.m_focalPointRatio = CKSReal(0.0);
    return h->startLinearGradient(g);
}

QELTError* ReadBlurFilter(IXKSHandler* h, const CArg* cells)
{
    CellReader c{cells};
    CXKSFilterCommon f;
    f.m_blurX = c.real(1);
    f.m_blurY = c.real(2);
    f.m_quality = c.integer(3);
    f.m_knockout = false;
    f.m_strength = CKSReal(1.0);
    f.m_enabled = c.flag(4);
    return h->addBlurFilter(f);
}

QELTError* ReadPrototypeElement(IXKSHandler* h, const CArg* cells)
{
    CellReader c{cells};
    void* handle = const_cast<void*>(c.pointer(2));
    if (handle == nullptr) {
        return h->startPrototypeElement(c.text(1), nullptr, c.text(3), c.text(4));
    }
    // The record borrows the library's handle and never releases it.
    CWDPrivAttrs attrs(CWDPrivAttrs::Borrowed{}, CWDPrivAttrs::InitInterface() ? handle : nullptr);
    return h->startPrototypeElement(c.text(1), &attrs, c.text(3), c.text(4));
}

std::array<ReaderDispatch, 222> MakeDispatch()
{
    std::array<ReaderDispatch, 222> d{};
#define XKS_READ_FLAT(op, number) d[number] = &detail::ReadFlat<number, &IXKSHandler::op>;
    XKS_FLAT_OPS(XKS_READ_FLAT)
    XKS_READ_FLAT(handleError, 1)
    XKS_READ_FLAT(preserveParser, 2)
    XKS_READ_FLAT(addVideoDataHRefs, 138)
    XKS_READ_FLAT(addClassDefinition, 144)
    XKS_READ_FLAT(addMorphCurves, 158)
    XKS_READ_FLAT(addExternal, 191)
#undef XKS_READ_FLAT
    for (int n : {139, 145, 159, 192}) {
        d[size_t(n)] = &ReadNothing;  // the second step of an add event
    }
    d[18] = &ReadLineEdge;
    d[19] = &ReadQuadEdge;
    d[21] = &ReadDocument1;
    d[201] = &ReadDocument2;
    d[31] = &ReadBitmapItem;
    d[35] = &ReadComponentItem<35>;
    d[220] = &ReadComponentItem<220>;
    d[39] = &ReadFontItem;
    d[49] = &ReadCompiledClipInstance;
    d[51] = &ReadInstance<51>;
    d[53] = &ReadInstance<53>;
    d[211] = &ReadInstance<211>;
    d[213] = &ReadInstance<213>;
    d[59] = &ReadOval;
    d[61] = &ReadRectangle;
    d[72] = &ReadLinearGradient;
    d[79] = &ReadBlurFilter;
    d[98] = &ReadInclude;
    d[101] = &ReadText<101>;
    d[103] = &ReadText<103>;
    d[105] = &ReadText<105>;
    d[198] = &ReadText<198>;
    d[199] = &ReadText<199>;
    d[200] = &ReadText<200>;
    d[194] = &ReadPrototypeElement;
    return d;
}

const std::array<ReaderDispatch, 222> kDispatch = MakeDispatch();

struct ReaderSink {
    static QELTError* handle(void* client, int number, const CArg* cells)
    {
        try {
            return kDispatch[size_t(number)](static_cast<IXKSHandler*>(client), cells);
        } catch (QELTError* e) {
            return e;
        } catch (...) {
            kXKSUnknownQELTError.m_type = xqelt::kQELTErrorUnclassified;
            kXKSUnknownQELTError.m_number = 2;
            kXKSUnknownQELTError.m_severity = xqelt::kQELTSeverityError;
            return &kXKSUnknownQELTError;
        }
    }
};

}  // namespace

const WadrelWord* GetZXKS_READER_Interface()
{
    static const WadrelWord* table = [] {
        static WadrelWord words[222];
        wadrel::events::FillPackingTable<ReaderSink>(words);
        for (const ReaderDispatch& d : kDispatch) {
            (void)d;
        }
        return words;
    }();
    return table;
}

}  // namespace wadr
