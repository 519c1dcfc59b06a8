/*
 * Checks the two ways a CPicSymbol is saved and restored: the binary archive record and the XKS
 * element calls. The record tests store a symbol at a chosen version, find its own bytes from the
 * length of the base object record, and load them into a fresh instance, with the library page
 * looked up through the document handed to Store and Load. The XKS tests run WriteXKS into a
 * recorder that turns callbacks into log strings, and pass element values straight to ReadXKS. A
 * paste context installed through a shared pointer changes the record while it lives. A disabled
 * test writes seed files for a fuzz target.
 */
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/PicSymbol.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Geometry/tests/ShapeXKSCollector.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/tests/RecordBytes.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/standin/XKSUtilities.h"

using recordtest::Bytes;
using namespace symboltest;

namespace {

// The length of the object record every node writes first.
size_t ObjectPart(int version)
{
    // A default object is stored at the same version and its byte count is taken as the offset of
    // the symbol's schema byte. This holds as long as the base part has the same length for a
    // default object and a filled-in symbol; SchemaByVersionAndTheStringForm checks the byte found
    // there.
    CPicObj o(false);
    return recordtest::Store(version, [&](CArchive& ar) { o.Serialize(ar); }).size();
}

Bytes StoreSymbol(CPicSymbol& s, int version, CSketchDoc* doc = nullptr)
{
    return recordtest::Store(version, [&](CArchive& ar) { s.Serialize(ar); }, doc);
}

// A symbol instance with every field away from its default.
void FillIn(CPicSymbol& s)
{
    // Scales y by two and moves by (300, -40), so a swapped or dropped matrix field would not pass
    // for the identity.
    MATRIX m{fixed1, 0, 0, 2 * fixed1, 300, -40};
    s.SetMatrix(&m);
    s.SetFrameOffset(3);
    s.SetSymMode(CPicSymbol::kPlayOnce);
    ColorTransformExtended c;
    SetColorMatrixForAlpha(50, &c);
    s.SetColorEffect(c);
    s.SetDoubleClickEdit(true);
    Matrix3D m3;
    m3.rotateAxis(0, 0.25f);
    s.SetMatrix3DImpl(m3, false);
    s.Set3DRotationAngle(10, 20, 30);
    // The XKS test relies on this x of 1: the writer reports it divided by 20, as 0.05.
    s.SetCenter3D(SPOINT3D{1, 2, 3}, false);
    s.SetSymbolModes({{1, 2}, {3, 4}});
    s.SetBitmapMode(1);
    s.Set32BitsFlag(false);
    SRGB matte;
    matte.all = 0xFFFF0000u;
    s.SetMatteColor(matte);
    s.SetVisible(false);
}

// Installs itself as the current clip context for as long as it is in scope. The destructor sets
// the pointer to null rather than back to an earlier value, so two of these must not be nested.
class PasteContext : public CClipContext
{
public:
    PasteContext() { theClipContext = this; }
    ~PasteContext() override { theClipContext = nullptr; }
    CMediaElem* GetItem(CMediaElem*) override { return nullptr; }
    CMediaElem* ReadMedia(CMediaElem*) override { return nullptr; }
};

TEST(PicSymbolRecord, SchemaByVersionAndTheStringForm)
{
    SymbolDocument d;
    CDocumentPage* page = d.AddSymbol(7, {3});
    // Pairs of archive version and the schema byte expected for it. Neighbouring versions can
    // share a schema, as 8 and 9 do with 19, so the checks below branch on the schema wherever the
    // field is the symbol's own.
    const std::pair<int, int> cases[] = {{5, 8}, {6, 10}, {7, 14}, {8, 19}, {9, 19}, {10, 22}, {11, 22},
                                         {115, 23}, {130, 23}};
    for (auto [version, schema] : cases) {
        SCOPED_TRACE(version);
        CPicSymbol s(false);
        s.Attach(page);
        // The page has three frames, 0 to 2, yet the first frame of 3 set here survives, because
        // this instance sits in no keyframe and is therefore not clamped.
        FillIn(s);
        const Bytes bytes = StoreSymbol(s, version, &d.doc);
        const size_t at = ObjectPart(version);
        ASSERT_GT(bytes.size(), at + 40);
        EXPECT_EQ(bytes[at], schema);
        // Matrix (24 bytes), first frame, loop mode, colour effect record
        // (25 bytes), then the reserved empty string: multibyte below 13 is
        // one length byte, the UTF-16 form starts with FF FE FF.
        const size_t reserved = at + 1 + 24 + 4 + 25;
        if (schema < 13)
            EXPECT_EQ(bytes[reserved], 0);
        else
            EXPECT_EQ(recordtest::AsHex(Bytes(bytes.begin() + reserved, bytes.begin() + reserved + 4)),
                      "ff fe ff 00");

        CPicSymbol back(false);
        // The same document is passed again because the record holds the page's id, not the page;
        // without it the lookup behind GetLibraryPage would have nothing to search.
        EXPECT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }, &d.doc), 0);
        EXPECT_EQ(back.GetLibraryPage(), page);
        EXPECT_EQ(back.GetFrameOffset(), 3);
        EXPECT_EQ(back.GetSymMode(), CPicSymbol::kPlayOnce);
        EXPECT_TRUE(back.GetColorEffect() == s.GetColorEffect());
        // The flag joins the record at schema 14, so version 6 (schema 10) loses it and version 7
        // (schema 14) keeps it.
        EXPECT_EQ(back.GetDoubleClickEdit(), schema >= 14);
        // Below schema 22 the 3D fields keep their constructed values.
        EXPECT_EQ(back.GetMatrix3DImpl().isIdentity(), schema < 22);
        EXPECT_EQ(back.HasCenter3D(), schema >= 22);
        double x = -1, y = -1, z = -1;
        back.Get3DRotationAngle(x, y, z);
        EXPECT_EQ(x, schema >= 22 ? 10 : 0);
        EXPECT_EQ(back.GetSymbolModes().size(), schema >= 22 ? 2u : 0u);
        // Caching also travels in the object record from version 8 on.
        EXPECT_EQ(back.GetBitmapMode(), version >= 8 ? 1 : 0);
        // FillIn hides the symbol, but the flag is stored from schema 23 on. Version 11 writes
        // schema 22, so its copy comes back visible; version 115 writes 23 and its copy stays
        // hidden.
        EXPECT_EQ(back.GetVisible(), schema < 23);
        // Both instances are locals while the page lives on into the next case, so they leave its
        // instance list before going out of scope.
        back.Detach();
        s.Detach();
    }
}

TEST(PicSymbolRecord, MatteColourIsStoredRedGreenBlueAlpha)
{
    CPicSymbol s(false);
    FillIn(s);
    const Bytes bytes = StoreSymbol(s, 130);
    ASSERT_GE(bytes.size(), 8u);
    // ... matte colour, visible (i32 0).
    EXPECT_EQ(recordtest::AsHex(Bytes(bytes.end() - 8, bytes.end())), "ff 00 00 ff 00 00 00 00");
    CPicSymbol back(false);
    EXPECT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }), 0);
    EXPECT_EQ(back.GetMatteColor().all, 0xFFFF0000u);
    EXPECT_FALSE(back.Get32BitsFlag());
}

TEST(PicSymbolRecord, PasteContextWritesAndReadsNoLibraryReference)
{
    SymbolDocument d;
    CDocumentPage* page = d.AddSymbol(7, {3});
    CPicSymbol s(false);
    s.Attach(page);
    // Stored before the context exists, as the reference length for the comparison inside the
    // block.
    const Bytes plain = StoreSymbol(s, 130, &d.doc);
    Bytes pasted;
    {
        // The context has to cover the load as well as the store: the pasted record lacks the
        // library id, and reader and writer must agree on that or the fields after it would be
        // read from the wrong place.
        PasteContext paste;
        pasted = StoreSymbol(s, 130, &d.doc);
        // The difference is the 32-bit library id.
        EXPECT_EQ(plain.size(), pasted.size() + 4);
        CPicSymbol back(false);
        EXPECT_EQ(recordtest::Load(pasted, [&](CArchive& ar) { back.Serialize(ar); }, &d.doc), 0);
        // Null although the document passed in does hold symbol 7, so the reference is really
        // absent and not merely unresolved.
        EXPECT_EQ(back.GetLibraryPage(), nullptr);
    }
    s.Detach();
}

TEST(PicSymbolRecord, UnmatchedPageIdLeavesTheInstanceUnattached)
{
    SymbolDocument d;
    CDocumentPage* page = d.AddSymbol(7, {3});
    CPicSymbol s(false);
    s.Attach(page);
    const Bytes bytes = StoreSymbol(s, 130, &d.doc);
    s.Detach();
    CSketchDoc other;
    CPicSymbol back(false);
    // The record names symbol 7, and this second document has no symbols. The load still reports
    // 0: an id that finds no page is not an archive error.
    EXPECT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }, &other), 0);
    EXPECT_EQ(back.GetLibraryPage(), nullptr);
}

TEST(PicSymbolRecord, PageReaderDropsInstancesWithoutSymbol)
{
    ObjectStoreClassInit();
    SymbolDocument d;
    CDocumentPage* page = d.AddSymbol(7, {1});
    CPicObj holder(false);
    auto* kept = new CPicSymbol(false);
    holder.AddChild(kept);
    kept->Attach(page);
    // Never attached, so its record refers to no symbol. It is the child expected to be missing
    // after the load.
    auto* lost = new CPicSymbol(false);
    holder.AddChild(lost);
    const Bytes bytes = recordtest::Store(130, [&](CArchive& ar) { holder.Serialize(ar); }, &d.doc);
    CPicObj back(false);
    EXPECT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }, &d.doc), 0);
    // Stops the test before the lines below dereference the child. First and last child being the
    // same object then proves that exactly one was kept.
    ASSERT_NE(back.GetFirstChild(), nullptr);
    EXPECT_EQ(back.GetFirstChild(), back.GetLastChild());
    EXPECT_EQ(static_cast<CPicSymbol*>(back.GetFirstChild())->GetLibraryPage(), page);
    CPicObj::FreeLostList(false);
}

TEST(PicSymbolRecord, RefusedAndOlderForms)
{
    CPicSymbol s(false);
    FillIn(s);
    Bytes bytes = StoreSymbol(s, 130);
    const size_t at = ObjectPart(130);
    // A newer schema.
    Bytes newer = bytes;
    // One above 23, the schema written for version 130. The reader has to refuse it rather than
    // read the fields it knows.
    newer[at] = 24;
    CPicSymbol a(false);
    EXPECT_EQ(recordtest::Load(newer, [&](CArchive& ar) { a.Serialize(ar); }), 3);
    // A filter list, which only the graphic effects record reads.
    CPicSymbol b(false);
    FillIn(b);
    // Version 8 writes schema 19, whose record ends with a filter byte, a blend mode byte and a
    // 16-bit effect word. The filter byte is therefore fourth from the end: in a record of 100
    // bytes it is at index 96, the blend mode at 97 and the effect word at 98 and 99.
    const Bytes withFilters = StoreSymbol(b, 8);
    const size_t filters = withFilters.size() - 1 - 2 - 1;  // before blend mode and effect word
    Bytes flagged = withFilters;
    flagged[filters] = 1;
    CPicSymbol c(false);
    EXPECT_EQ(recordtest::Load(flagged, [&](CArchive& ar) { c.Serialize(ar); }), 3);
    // Truncated records end in the archive exception, never in a crash.
    for (size_t n = at; n < bytes.size(); n += 7) {
        // The first cut leaves the object part whole and removes the symbol's schema byte; later
        // cuts add seven bytes at a time and always stay short of the full length. A fresh
        // instance per cut keeps one failed load from affecting the next.
        CPicSymbol t(false);
        EXPECT_NE(recordtest::Load(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(n)),
                                   [&](CArchive& ar) { t.Serialize(ar); }),
                  0);
    }
}

TEST(PicSymbolRecord, OldestSchemasAndTheTimelineEffect)
{
    // The records below are a stored object part followed by a symbol part put together by hand,
    // which reaches layouts that the version table above does not produce, such as schema 4.
    CPicObj o(false);
    Bytes record = recordtest::Store(130, [&](CArchive& ar) { o.Serialize(ar); });
    // Schema 4: matrix, first frame 2, loop 1, older colour transform with
    // kind, percentage and colour, then the library id.
    const Bytes own = recordtest::Hex(
        "04"
        "00000100 00000000 00000000 00000100 0a000000 14000000"
        "0200 0100"
        "0001 0000 0001 0000 8000 0000"
        "0300 3200 ff000080"
        "09000000");
    Bytes bytes = record;
    bytes.insert(bytes.end(), own.begin(), own.end());
    CPicSymbol s(false);
    // Values are little-endian: 0200 is first frame 2, 8000 is 128 and arrives as ba, 0300 is kind
    // 3 and 3200 is 50 percent. No document is passed, so library id 9 stays unresolved and the
    // load still succeeds.
    EXPECT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { s.Serialize(ar); }), 0);
    EXPECT_EQ(s.GetFrameOffset(), 2);
    EXPECT_EQ(s.GetSymMode(), 1);
    EXPECT_EQ(s.GetColorEffect().aa, 256);
    EXPECT_EQ(s.GetColorEffect().ba, 128);
    EXPECT_EQ(s.GetColorEffect().m_kind, 3);
    EXPECT_EQ(s.GetColorEffect().m_percent, 50);

    // Schema 19 with a timeline effect record of every parameter type.
    CString t(u"x");
    // The archive is opened at version 130 while the schema byte says 19, so the reader must
    // follow the byte in the data. The order of the writes below is the record layout and cannot
    // be changed freely.
    const Bytes effect = recordtest::Store(130, [&](CArchive& ar) {
        ar << uint8_t{19};
        MATRIX m{fixed1, 0, 0, fixed1, 0, 0};
        ar << m.a << m.b << m.c << m.d << m.tx << m.ty;
        ar << uint16_t{0} << uint16_t{0};
        ColorTransformExtended c;
        c.Serialize(ar);
        // Holds "x" here instead of the usual empty string, so the reader has to skip it by its
        // stored length and not by a fixed size.
        ar << t;                  // reserved
        ar << uint32_t{5};        // library id
        ar << uint8_t{1};         // timeline effect
        for (int i = 0; i < 6; ++i)
            ar << t;
        // Must match the number of passes of the loop below. Were they to differ, the fields after
        // the parameters would be read from the wrong offset.
        ar << int32_t{7};
        for (int type = 0; type < 7; ++type) {
            // The type decides the shape of the value that follows: a 32-bit integer for 0, 3 and
            // 4, a double for 1 and 6, a string for 2, and for 5 a count of 2 with two strings and
            // one more integer. Five common fields then close each parameter.
            ar << t << int32_t{type};
            if (type == 0 || type == 4)
                ar << int32_t{1};
            else if (type == 1 || type == 6)
                ar << 1.5;
            else if (type == 2)
                ar << t;
            else if (type == 3)
                ar << uint32_t{2};
            else if (type == 5)
                ar << int32_t{2} << t << t << int32_t{0};
            ar << int32_t{0} << int32_t{0} << int32_t{0} << t << int32_t{0};
        }
        ar << uint8_t{0};         // persistent data
        ar << uint8_t{1};         // double-click edit
        // Has to stay 0, since a set filter byte makes the load fail, as RefusedAndOlderForms
        // shows.
        ar << uint8_t{0};         // filters
        ar << uint8_t{3};         // blend mode
        ar << uint16_t{0x1234};   // effect word
    });
    bytes = record;
    bytes.insert(bytes.end(), effect.begin(), effect.end());
    CPicSymbol e(false);
    EXPECT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { e.Serialize(ar); }), 0);
    // These three fields lie behind the whole effect record. If any parameter were read with the
    // wrong length they would come out shifted, so their values vouch for the parsing before them.
    EXPECT_TRUE(e.GetDoubleClickEdit());
    EXPECT_EQ(e.GetBlendMode(), 3);
    EXPECT_EQ(e.GetEffectWord(), 0x1234);
    // A parameter count beyond the data ends at the end of the data.
    Bytes cut(bytes.begin(), bytes.begin() + static_cast<long>(record.size() + 60));
    CPicSymbol f(false);
    EXPECT_NE(recordtest::Load(cut, [&](CArchive& ar) { f.Serialize(ar); }), 0);
}

TEST(PicSymbolRecord, PersistentDataTravels)
{
    CPicSymbol s(false);
    s.AddPersistentDataItem(new CIntegerPersistentData(CString(u"n"), 42));
    const Bytes bytes = StoreSymbol(s, 130);
    // Loaded without a document, as the data item is in the symbol's record itself and needs no
    // lookup.
    CPicSymbol back(false);
    EXPECT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }), 0);
    ASSERT_NE(back.GetPersistentData(), nullptr);
}

// ---------------------------------------------------------------------------
// Document folder

class InstanceRecorder : public wadr::shapetest::NullHandler
{
public:
    wadr::QELTErrorPtr startDOMSymbolInstance(const char* name, const wadr::CXKAccessAttribGroup&,
                                              const wadr::CXKElementAttrs& e, wadr::CXKSymbolType type,
                                              wadr::CKSBlendMode, const wadr::CKSMatrix3D* m3d, const wadr::CKSReal&,
                                              const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal& cx,
                                              const wadr::CKSReal&, const wadr::CKSReal&,
                                              wadr::CXKSymbolInstance_loop loop, unsigned first, bool, bool dbl,
                                              const char* a, const char* b) override
    {
        // Builds one line per element. The optional parts appear only when set, and null mode
        // strings are spelled "null" so that they differ from empty ones.
        log.push_back(std::string("start ") + name + " type " + std::to_string(int{type}) + " loop " +
                      std::to_string(int{loop}) + " first " + std::to_string(first) + (m3d ? " 3d" : "") +
                      " cx " + std::to_string(cx.toDouble()) + (dbl ? " dbl" : "") + " [" + (a ? a : "null") +
                      "|" + (b ? b : "null") + "]" + (e.m_uniqueId ? std::string(" id ") + e.m_uniqueId : ""));
        return nullptr;
    }
    wadr::QELTErrorPtr startDOMSymbolInstance2(const char* name, const wadr::CXKAccessAttribGroup& g,
                                               const wadr::CXKElementAttrs& e, wadr::CXKSymbolType type,
                                               wadr::CKSBlendMode blend, const wadr::CKSMatrix3D* m3d,
                                               const wadr::CKSReal& rx, const wadr::CKSReal& ry,
                                               const wadr::CKSReal& rz, const wadr::CKSReal& cx,
                                               const wadr::CKSReal& cy, const wadr::CKSReal& cz,
                                               wadr::CXKSymbolInstance_loop loop, unsigned first, bool menu, bool dbl,
                                               const char* a, const char* b, bool exportBitmap, bool bits32,
                                               bool visible) override
    {
        // The shorter callback pushes the common text first, and the extra flags are then appended
        // to that same entry. The call has to come before log.back(), and one element still gives
        // one log line.
        startDOMSymbolInstance(name, g, e, type, blend, m3d, rx, ry, rz, cx, cy, cz, loop, first, menu, dbl, a, b);
        log.back() += std::string(" later") + (exportBitmap ? " export" : "") + (bits32 ? " 32" : "") +
                      (visible ? " visible" : "");
        return nullptr;
    }
    // The two end calls log different words, so a test can see that the element was closed by the
    // partner of the call that opened it.
    wadr::QELTErrorPtr endDOMSymbolInstance() override { return Log("end"); }
    wadr::QELTErrorPtr endDOMSymbolInstance2() override { return Log("end2"); }
    wadr::QELTErrorPtr startProperty(wadr::CXKSPropertyType p) override
    {
        return Log("property " + std::to_string(int{p}));
    }
    wadr::QELTErrorPtr addColor(const wadr::CKSColor&, const wadr::CKSReal& brightness, const wadr::CKSReal&,
                                const wadr::CKSReal& am, const wadr::CKSReal&, const wadr::CKSReal&,
                                const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal&,
                                const wadr::CKSReal&, const wadr::CKSReal&) override
    {
        // Logs two of the values it receives. A test that needs another colour component has to
        // add it here and to the expected strings.
        return Log("color alpha " + std::to_string(am.toDouble()) + " brightness " +
                   std::to_string(brightness.toDouble()));
    }
    wadr::QELTErrorPtr addMatteColor(const wadr::CKSColor& c, const wadr::CKSReal& alpha) override
    {
        return Log("matte " + std::to_string(c.m_red) + " " + std::to_string(alpha.toDouble()));
    }
    wadr::QELTErrorPtr Log(std::string s)
    {
        log.push_back(std::move(s));
        return nullptr;
    }
    std::vector<std::string> log;
};

TEST(PicSymbolXKS, GraphicLoopAndFirstFrame)
{
    SymbolDocument d;
    // The version chosen for saving selects the callbacks: 11 leads to the shorter start and end
    // pair, and 130 further down to the second pair.
    d.doc.SetKsaVersionForSaveAs(11);
    CPicSymbol* s = d.Place(d.AddSymbol(7, {10}));
    // Frame 4 lies within the symbol's ten frames. This instance is placed in a keyframe, so a
    // value beyond 9 would be clamped.
    s->SetFrameOffset(4);
    s->SetSymMode(CPicSymbol::kSingleFrame);
    InstanceRecorder w;
    s->WriteXKS(&w, nullptr, -1);
    ASSERT_GE(w.log.size(), 2u);
    EXPECT_EQ(w.log.front(), "start Symbol 7 type 1 loop 3 first 4 cx 0.000000 [null|null]");
    EXPECT_EQ(w.log.back(), "end");
    // Writing an instance also enters its library page in the document's dependency cache, beside
    // the output to the handler.
    EXPECT_NE(std::find(d.doc.GetSymDependCache().begin(), d.doc.GetSymDependCache().end(), d.symbols[0].get()),
              d.doc.GetSymDependCache().end());

    // Later documents use the longer element, with the matte colour when the
    // cached bitmap is opaque.
    d.doc.SetKsaVersionForSaveAs(130);
    FillIn(*s);
    ColorTransformExtended bright;
    SetColorMatrixForBrightness(40, &bright);
    // Replaces the alpha effect from FillIn, which is why the log shows alpha 1 and brightness 0.4
    // for the 40 set here.
    s->SetColorEffect(bright);
    s->SetUID("0123456789abcdef0123456789abcdef0123");
    w.log.clear();
    s->WriteXKS(&w, nullptr, -1);
    // The mode pairs {1,2} and {3,4} are written as two lists, the first members as "1,3" and the
    // second as "2,4". Play once is loop 2 and the centre's x of 1 becomes 0.05. Neither " 32" nor
    // " visible" follows "later", because FillIn cleared both flags.
    EXPECT_EQ(w.log, (std::vector<std::string>{
                         "start Symbol 7 type 1 loop 2 first 3 3d cx 0.050000 dbl [1,3|2,4] id "
                         "0123456789abcdef0123456789abcdef0123 later",
                         "property 21", "property 6", "color alpha 1.000000 brightness 0.400000",
                         "matte 255 1.000000", "end2"}));

    CPicSymbol detached(false);
    w.log.clear();
    detached.WriteXKS(&w, nullptr, -1);
    EXPECT_TRUE(w.log.empty());

    // Only graphics carry their loop and first frame.
    struct Clip : CPicSymbol
    {
        Clip() : CPicSymbol(false) {}
        // Enough to make the writer treat the instance as something other than a graphic: the type
        // becomes 2, and the loop mode and first frame set below are written as 0.
        int GetBehavior() const override { return 2; }
    };
    auto* clip = new Clip;
    d.key->AddChild(clip, CPicObj::kLast);
    clip->Attach(d.symbols[0].get());
    clip->SetFrameOffset(4);
    clip->SetSymMode(CPicSymbol::kSingleFrame);
    w.log.clear();
    clip->WriteXKS(&w, nullptr, -1);
    EXPECT_EQ(w.log.front(), "start Symbol 7 type 2 loop 0 first 0 cx 0.000000 [null|null] later 32 visible");
}

TEST(PicSymbolXKS, ReadingAnElement)
{
    SymbolDocument d;
    CPicSymbol* s = d.Place(d.AddSymbol(7, {10}));
    wadr::CKSReal zero(0.0), x(0.05), rot(45.0);
    wadr::CKSMatrix3D m3d;
    // Indexes 0, 5, 10 and 15 are the diagonal, so this is a uniform scale by two and clearly not
    // the identity.
    for (int i = 0; i < 16; ++i)
        m3d.m_values[i] = (i % 5 == 0) ? 2.0 : 0.0;
    // Reverses the conversions of the writer: the x centre of 0.05 is stored as 1, loop 3 becomes
    // kSingleFrame, and the lists "1,2" and "3,4" are paired by position into {1,3} and {2,4}.
    s->ReadXKS(true, 3, true, &m3d, rot, zero, zero, x, zero, zero, nullptr, 3, 4, false, true, "1,2", "3,4", true,
               true, "0123456789abcdef0123456789abcdef0123");
    EXPECT_EQ(s->GetSymMode(), CPicSymbol::kSingleFrame);
    EXPECT_EQ(s->GetFrameOffset(), 4);
    EXPECT_EQ(s->GetStoredCenter3D().x, 1);
    EXPECT_EQ(s->GetStoredCenter3D().y, 0);
    EXPECT_EQ(s->GetMatrix3DImpl().m[0], 2.0f);
    EXPECT_EQ(s->GetSymbolModes(), (std::vector<CGraphicSymMode>{{1, 3}, {2, 4}}));
    EXPECT_STREQ(s->GetUID(), "0123456789abcdef0123456789abcdef0123");
    EXPECT_TRUE(s->IsSelected());
    EXPECT_TRUE(s->GetDoubleClickEdit());

    // The id passed here has 35 characters. One of any length but 36 tried in this test is ignored
    // and the earlier id stays. With no 3D matrix given, the centre from the first read is dropped
    // too.
    s->ReadXKS(false, 1, false, nullptr, zero, zero, zero, zero, zero, zero, nullptr, 2, 1, false, false, nullptr,
               nullptr, false, false, "0123456789abcdef0123456789abcdef012");
    EXPECT_FALSE(s->HasCenter3D());
    EXPECT_EQ(s->GetSymMode(), CPicSymbol::kPlayOnce);
    EXPECT_STREQ(s->GetUID(), "0123456789abcdef0123456789abcdef0123");
    // This id has 37 characters and is ignored as well. The first frame is the largest unsigned
    // value, which would be -1 as a signed integer; it ends at 9, the last of the ten frames.
    s->ReadXKS(false, 1, false, nullptr, zero, zero, zero, zero, zero, zero, nullptr, 1, 0xFFFFFFFFu, false, false,
               nullptr, nullptr, false, false, "0123456789abcdef0123456789abcdef01234");
    EXPECT_STREQ(s->GetUID(), "0123456789abcdef0123456789abcdef0123");
    // A first frame beyond the signed range never becomes negative.
    EXPECT_EQ(s->GetFrameOffset(), 9);
    EXPECT_EQ(s->GetSymMode(), CPicSymbol::kLoop);
}

TEST(PicSymbolXKS, ComponentElementsGiveMovieClipsTheirUniqueId)
{
    SymbolDocument d;
    const wadr::CKSReal zero(0.0);
    // Both instances get identical arguments, with 77 as the unique id, so a difference between
    // them comes from their behaviour alone.
    auto read = [&](CPicSymbol* s) {
        s->ReadXKSForComponent(false, 1, true, nullptr, zero, zero, zero, zero, zero, zero, nullptr, 3, 1, false,
                               false, nullptr, nullptr, true, false, "", 77);
    };
    CPicSymbol clip(false);
    clip.SetBehavior(2);
    read(&clip);
    EXPECT_EQ(clip.GetPropertyInstance().m_uniqueId, 77u);
    EXPECT_TRUE(clip.IsSelected());
    EXPECT_TRUE(clip.GetCacheAsBitmap());
    // A graphic instance reads the element's values and has no id to keep.
    CPicSymbol* graphic = d.Place(d.AddSymbol(7, {3}));
    read(graphic);
    EXPECT_EQ(graphic->GetSymMode(), CPicSymbol::kSingleFrame);
    EXPECT_EQ(graphic->GetFrameOffset(), 1);
    EXPECT_TRUE(graphic->IsSelected());
    EXPECT_EQ(graphic->GetPropertyInstance().m_uniqueId, 0u);
}

} // namespace

namespace {

// Writes the seed corpus of the symbol record fuzz target into the folder
// named by KESTO_SEED_DIR (run by hand: --gtest_also_run_disabled_tests).
TEST(PicSymbolRecord, DISABLED_WriteFuzzSeeds)
{
    const char* dir = std::getenv("KESTO_SEED_DIR");
    // Ends the test when the variable is unset, before dir is used to build a path.
    ASSERT_NE(dir, nullptr);
    ObjectStoreClassInit();
    SymbolDocument d;
    // Added first so that it is symbols[0], which the innermost instance of the nested seed
    // attaches to.
    d.AddSymbol(1, {1});
    CDocumentPage* page = d.AddSymbol(2, {1, 2});
    // A seed is one mode byte followed by the raw data: 0 for an object written with WriteObject,
    // 1 for action records, 2 for a counted list of CPicAction and 3 for a single one. The
    // assertion returns from the lambda only, so a file that cannot be opened does not stop the
    // remaining seeds.
    auto save = [&](const std::string& name, uint8_t mode, const Bytes& bytes) {
        std::FILE* f = std::fopen((std::string(dir) + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputc(mode, f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };
    // These versions give schemas 8, 19, 22 and 23, so the seeds start from four different
    // layouts.
    for (int version : {5, 8, 10, 130}) {
        CPicSymbol s(false);
        s.Attach(page);
        FillIn(s);
        s.AddPersistentDataItem(new CIntegerPersistentData(CString(u"n"), 42));
        save("instance-v" + std::to_string(version), 0,
             recordtest::Store(version, [&](CArchive& ar) { ar.WriteObject(&s); }, &d.doc));
        s.Detach();
    }
    {
        CPicObj holder(false);
        auto* a = new CPicSymbol(false);
        holder.AddChild(a);
        a->Attach(page);
        // A symbol as the child of another symbol, for a tree three levels deep with the holder.
        auto* b = new CPicSymbol(false);
        a->AddChild(b);
        b->Attach(d.symbols[0].get());
        save("nested", 0, recordtest::Store(130, [&](CArchive& ar) { ar.WriteObject(&holder); }, &d.doc));
        b->Detach();
        a->Detach();
    }
    for (int version : {5, 6, 7, 130}) {
        CFrameActionContainer f;
        f.SetActionText(CString(u"gotoAndPlay(\"intro\");"), true);
        f.SetBreakpoint(nullptr, 1);
        f.SetBreakpoint(nullptr, 20);
        const Bytes one = recordtest::Store(version, [&](CArchive& ar) { f.SerializeActions(ar); });
        // The same record twice in a row, so that reading the second depends on the first having
        // been consumed to its exact end.
        Bytes two = one;
        two.insert(two.end(), one.begin(), one.end());
        save("actions-v" + std::to_string(version), 1, two);
    }
    CPicAction skip;
    CPicAction go;
    go.m_type = 8;
    go.m_waitFrames = 2;
    go.m_frameLabel = CString(u"end");
    go.m_data = {1, 2, 3, 4};
    // A little-endian count of 2, which has to match the number of actions appended by the loop
    // below: one at its defaults and one with its fields filled.
    Bytes list = recordtest::Hex("02000000");
    for (CPicAction* a : {&skip, &go}) {
        const Bytes r = recordtest::Store(0, [&](CArchive& ar) { a->Serialize(ar); });
        list.insert(list.end(), r.begin(), r.end());
    }
    save("pic-actions", 2, list);
    save("old-action", 3, recordtest::Store(0, [&](CArchive& ar) { go.Serialize(ar); }));
}

} // namespace
