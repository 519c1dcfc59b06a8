// Inside the client: argument cells filled or read by position, for the
// operations whose values do not run in the order of their C parameters.
#pragma once

#include "XKS/events/XKSEventConv_p.h"

namespace wadr::detail {

// Cells filled in order on the caller's stack, with their real records.
struct CellWriter {
    CArg cells[128];
    RealRecord reals[64];
    CArg* out = cells;
    RealRecord* r = reals;

    template <class T>
    void put(const T& v)
    {
        ConvOf<T>::write(v, out, r);
    }
    void text(const char* t) { (out++)->p = t; }
    void flag(bool b) { (out++)->i = FlagOut(b); }
    void integer(int64_t v) { (out++)->i = v; }
    void pointer(const void* p) { (out++)->p = p; }
    int count() const { return int(out - cells); }
    template <int N>
    xqelt::QELTError* call(const WadrelWord* api, void* writer) const
    {
        return wadrel::events::Invoke<N>(api[N], writer, cells);
    }
};

// Cells read by their C parameter number, counted from 1.
struct CellReader {
    const CArg* cells;
    const char* text(int n) const { return static_cast<const char*>(cells[n - 1].p); }
    int32_t integer(int n) const { return int32_t(cells[n - 1].i); }
    uint32_t uinteger(int n) const { return uint32_t(cells[n - 1].i); }
    bool flag(int n) const { return FlagIn(cells[n - 1].i); }
    CKSReal real(int n) const { return RealIn(cells[n - 1]); }
    CKSColor colour(int n) const
    {
        return CKSColor(uint8_t(cells[n - 1].i), uint8_t(cells[n].i), uint8_t(cells[n + 1].i));
    }
    CXKFixedPointPoint point(int n) const { return CXKFixedPointPoint{integer(n), integer(n + 1)}; }
    const void* pointer(int n) const { return cells[n - 1].p; }
    // Fills a record that lists its fields from consecutive cells.
    template <class T>
    void record(int n, T& out) const
    {
        const CArg* in = cells + (n - 1);
        ConvOf<T>::read(in, out);
    }
};

}  // namespace wadr::detail

namespace wadr::detail {

// Fields 13 to 74 of the document record, in the order of their C
// parameters; the writer and the reader both walk them through this one list.
template <class D, class F>
void VisitDocumentTail(D& d, F&& f)
{
    f(d.m_gridSpacingX);
    f(d.m_gridSpacingY);
    f(d.m_gridColor);
    f(d.m_gridSnapAccuracy);
    f(d.m_gridSnapTo);
    f(d.m_guidesColor);
    f(d.m_guidesLocked);
    f(d.m_guidesSnapAccuracy);
    f(d.m_guidesSnapTo);
    f(d.m_guidesVisible);
    f(d.m_gridVisible);
    f(d.m_wrapperOption);
    f(d.m_snapToPixels);
    f(d.m_snapAlign);
    f(d.m_snapAlignBorder);
    f(d.m_snapAlignBorderSpacing);
    f(d.m_snapAlignHorizontalCenters);
    f(d.m_snapAlignHorizontalSpacing);
    f(d.m_snapAlignVerticalCenters);
    f(d.m_snapAlignVerticalSpacing);
    f(d.m_snapToObjects);
    for (auto& v : d.m_documentValues) {
        f(v);
    }
    f(d.m_reservedFlag1);
    f(d.m_reservedText1);
    f(d.m_keepFocalLength);
    f(d.m_viewAngle3D);
    f(d.m_vanishingPointX);
    f(d.m_vanishingPointY);
    f(d.m_previewFrame);
    for (auto& v : d.m_documentTexts) {
        f(v);
    }
    f(d.m_storedOption);
    f(d.m_rulerUnits);
    f(d.m_drawingMode);
    f(d.m_tabOrderMode);
    f(d.m_reservedFlag2);
    f(d.m_reservedValue1);
    for (auto& v : d.m_reservedTexts) {
        f(v);
    }
    f(d.m_reservedFlag3);
    f(d.m_reservedValue2);
    f(d.m_legacyLineSpacing);
    f(d.m_nextSceneNumber);
    f(d.m_reservedValue3);
    for (auto& v : d.m_reservedTexts2) {
        f(v);
    }
    for (auto& v : d.m_displayFlags) {
        f(v);
    }
    for (auto& v : d.m_playOptions) {
        f(v);
    }
}

}  // namespace wadr::detail
