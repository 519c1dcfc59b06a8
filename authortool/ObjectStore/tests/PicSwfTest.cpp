// Compiled clip instances: their item link, bounds, drawing, transforms and
// undo, both stored forms, movie export and export sharing, the live stage,
// and the item's operations over its instances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "ActionsPanel/UIAction.h"
#include "Components/tests/ParameterFixtures.h"
#include "ObjectStore/MediaDocument.h"
#include "Geometry/Path.h"
#include "Components/ComponentDefinition.h"
#include "Components/SwcCache.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/MotionTransform.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicObjCloner.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/SwfPage.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "Renderer/Draw.h"
#include "RecordBytes.h"
#include "TestDocument.h"
#include "XKSRecorder.h"

namespace picswftest {

using parameterfixtures::MakeParameter;

// Takes the parameter by const reference so that a temporary from MakeParameter can be passed on
// by address, which is the form Push accepts. The address is good only until the calling statement
// ends, so nothing here may hold on to it.
void AddMakeParameter(CUserProps& list, const NameValueInfo& parameter)
{
    list.Push(&parameter);
}

// Records the outline paths and the handles an instance draws.
class SwfDraw : public CDraw
{
public:
    // Keeps a summary of the call and not the path itself. A missing line is stored as colour 0,
    // which no opaque colour can equal, so a test for 0xFF000000 also proves that a line was
    // passed. A fill counts by being non-null, whatever its colour.
    void DrawPath(PATH* path, SHAPE_LINE* line, SHAPE_FILL* fill) override
    {
        SRECT r;
        PathBounds(path, &r);
        paths.push_back({r, line ? line->fill.color.all : 0u, fill != nullptr});
    }
    // The kind is stored undecoded, because the tab label test finds the index packed in its upper
    // bits.
    void DrawHandle(SPOINT* point, int kind, SRGB*) override { handles.emplace_back(*point, kind); }
    void DrawHighlightRect(const SRECT* rect, bool, int) override { highlights.push_back(*rect); }
    struct Path
    {
        SRECT bounds;
        uint32_t lineColour;
        bool filled;
    };
    std::vector<Path> paths;
    std::vector<std::pair<SPOINT, int>> handles;
    std::vector<SRECT> highlights;
};

// Records the placements and transforms of a movie export.
class SwfBuilder : public IMovieBuilder
{
public:
    // The layer and clip calls have fixed or empty answers, as the export of a single instance is
    // judged by its placement, its matrix and its colour alone.
    int FrameNum() const override { return 0; }
    int CreateNewLayerID(CPicLayer*) override { return 0; }
    void RestoreLayerID(int) override {}
    void DefineClip() override {}
    void BeginClip() override {}
    void EndClip() override {}
    MATRIX Mat() const override { return m_mat; }
    void SetMat(const MATRIX& m) override { m_mat = m; }
    // Multiplies into a separate matrix and then assigns it, so that m_mat is not overwritten
    // while it is still an input of the product. The caller is expected to bring the old value
    // back through Mat and SetMat.
    void Concat(const MATRIX* m) override
    {
        MATRIX out;
        MatrixConcat(m, &m_mat, &out);
        m_mat = out;
    }
    // Counted, not combined: the movie test needs to know whether a colour was sent at all, and
    // compares the count with 1 or 0.
    void Concat(const ColorTransform*) override { ++colourConcats; }
    // Notes the object with the matrix in force at this moment, since the exporter may restore
    // m_mat straight afterwards. A null name becomes "-", which keeps "no name passed" apart from
    // an empty string that was passed.
    void DrawObject(CKestoObject* object, int, const CString* name) override
    {
        placed.push_back({object, name ? *name : CString(u"-"), m_mat});
    }
    struct Placed
    {
        CKestoObject* object;
        CString name;
        MATRIX matrix;
    };
    // Starts as the identity, so a placed matrix equals what the instance itself contributed: with
    // tx 100 on the instance, the record shows 100.
    MATRIX m_mat{fixed1, 0, 0, fixed1, 0, 0};
    int colourConcats = 0;
    std::vector<Placed> placed;
};

// The calls of the compiled clip element.
class SwfRecorder : public xkstest::XKSRecorder
{
public:
    // Puts the path, the attributes, the unique id and the visibility on one line, so that a test
    // can compare the whole opening call as one string. An invisible instance has no trailing
    // word.
    wadr::QELTErrorPtr startDOMCompiledClipInstance(wadr::CStr path, const wadr::CXKAccessAttribGroup&,
                                                    const wadr::CXKElementAttrs& a, int uniqueId, wadr::CKSBlendMode,
                                                    bool visible) override
    {
        return Log(std::string("startDOMCompiledClipInstance ") + path + " " + xkstest::XKSAttrs(a) + " " +
                   std::to_string(uniqueId) + (visible ? " visible" : ""));
    }
    wadr::QELTErrorPtr endDOMCompiledClipInstance() override { return Log("endDOMCompiledClipInstance"); }
    wadr::QELTErrorPtr appendCDATASection(wadr::CStr text, int) override
    {
        return Log(std::string("cdata ") + text);
    }
    // The parameters run alpha, red, blue, green, both for the multipliers and for the offsets,
    // not in the usual red, green, blue order. The log keeps that order: after the tint come
    // brightness, tint multiplier, four multipliers and four offsets, so alpha at one half reads
    // "0,0,0 0 0 0.5 1 1 1 0 0 0 0".
    wadr::QELTErrorPtr addColor(const wadr::CKSColor& tint, const wadr::CKSReal& brightness,
                                const wadr::CKSReal& tintMultiplier, const wadr::CKSReal& am, const wadr::CKSReal& rm,
                                const wadr::CKSReal& bm, const wadr::CKSReal& gm, const wadr::CKSReal& ao,
                                const wadr::CKSReal& ro, const wadr::CKSReal& bo, const wadr::CKSReal& go) override
    {
        std::string s = "addColor " + std::to_string(tint.m_red) + "," + std::to_string(tint.m_green) + "," +
                        std::to_string(tint.m_blue);
        for (const wadr::CKSReal* r : {&brightness, &tintMultiplier, &am, &rm, &bm, &gm, &ao, &ro, &bo, &go})
            s += " " + xkstest::XKSNumber(r->toDouble());
        return Log(s);
    }
    wadr::QELTErrorPtr addMatteColor(const wadr::CKSColor& c, const wadr::CKSReal& alpha) override
    {
        return Log("addMatteColor " + std::to_string(c.m_red) + "," + std::to_string(c.m_green) + "," +
                   std::to_string(c.m_blue) + " " + xkstest::XKSNumber(alpha.toDouble()));
    }
};

// A paste that maps source items to target items.
class SwfPaste : public CClipContext
{
public:
    // Installs itself as the global paste context for as long as it lives. The destructor sets the
    // global to null and does not bring back an earlier context, so two of these must not be alive
    // at once.
    SwfPaste() { theClipContext = this; }
    ~SwfPaste() override { theClipContext = nullptr; }
    // An item that is missing from the map yields null, which is how the paste test plays an item
    // that has no counterpart in the target document.
    CMediaElem* ReadMedia(CMediaElem* media) override
    {
        auto it = targets.find(media);
        return it == targets.end() ? nullptr : it->second;
    }
    std::map<CMediaElem*, CMediaElem*> targets;
};

// A recording stage player with a parent display that instances load into.
struct LiveStage {
    // The context holds the addresses of two sibling members, so a LiveStage has to stay where it
    // was built: a copy would still point into the original.
    LiveStage()
    {
        context.player = &player;
        context.parentDisplay = &parent;
    }
    // The declaration order matters. The parent display is built from the player's address and
    // from an atom the player hands out, so the player must be constructed first; it is also
    // destroyed last.
    RecordingStagePlayer player;
    StageDisplayObject parent{&player, player.Atom("parent"), nullptr};
    DrawContext context;
};

// Gives each test a document with one compiled clip item, number 1, and one instance of it on the
// keyframe. Tests that delete the instance set the pointer to null afterwards.
class PicSwfTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, ahead of any object being created, stored or
    // loaded.
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    void SetUp() override
    {
        item = MakeItem(u"Clip", 1);
        instance = item->MakeInstance();
        ASSERT_NE(instance, nullptr);
        // Adding the instance to the keyframe makes it count as used and gives its edits a place
        // in the document's undo. Tests that need an instance outside any frame make their own.
        t.keyframe->AddChild(instance);
    }
    // Runs while the document member is still alive, as the fixture's members are destroyed only
    // after TearDown returns.
    void TearDown() override { ForgetMediaDocument(&t.doc); }

    // A compiled clip item of the test document with a 100 x 50 px movie.
    CSwfPage* MakeItem(const char16_t* name, uint16_t number)
    {
        auto* page = new CSwfPage;
        page->Create(&t.doc, true);
        page->SetLabel(name);
        page->mediaNumber = number;
        // The rectangle is ordered xmin, xmax, ymin, ymax and measured in twips, 20 to the pixel:
        // 2000 by 1000 twips is 100 x 50 px. The bounds, hit and live stage tests all derive their
        // expected numbers from it.
        page->SetMovieRect(SRECT{0, 2000, 0, 1000});
        return page;
    }

    TestDocument t;
    CSwfPage* item = nullptr;
    CPicSwf* instance = nullptr;
};

TEST_F(PicSwfTest, ANewInstanceIsAttachedAndAnswersAsACompiledClip)
{
    EXPECT_EQ(instance->GetSwfPage(), item);
    EXPECT_EQ(item->GetInstances(), std::vector<CPicSwf*>{instance});
    EXPECT_EQ(instance->FindInLibrary(), item);
    EXPECT_EQ(instance->GetCapabilities(), 0x5f);
    EXPECT_TRUE(instance->IsPicSwf());
    EXPECT_TRUE(instance->IsTweenable());
    EXPECT_TRUE(instance->CanHaveInstanceName());
    EXPECT_TRUE(instance->IsActionContainerPicSwf());
    EXPECT_FALSE(instance->HasFilterInside());
    EXPECT_EQ(instance->stageType(), 4);
    EXPECT_EQ(instance->stageSymbolBehavior(), 0xFFFFFFFFu);
    // The state starts at 0 and is set as a side effect of GetPIID: 1 for an ordinary item, 2 once
    // the item is visible as a component. That is why GetPIID is called again below with its
    // result ignored.
    EXPECT_EQ(instance->GetPropertyInstance().GetComponentPIState(), 0);
    EXPECT_EQ(instance->GetPIID(), 6);
    EXPECT_EQ(instance->GetPropertyInstance().GetComponentPIState(), 1);
    item->m_visibleAsComponent = 1;
    instance->GetPIID();
    EXPECT_EQ(instance->GetPropertyInstance().GetComponentPIState(), 2);
    EXPECT_EQ(item->GetUsageForLibrary(), 1);

    // Detaching has to clear both ends of the link: the instance's item pointer and the item's
    // list, from which the usage count falls to 0.
    instance->Detach();
    EXPECT_EQ(instance->GetSwfPage(), nullptr);
    EXPECT_TRUE(item->GetInstances().empty());
    EXPECT_EQ(item->GetUsageForLibrary(), 0);
    // Attached again so that the deletion below starts from a filled list; after the detach above,
    // an empty list would prove nothing.
    instance->Attach(item);
    // Destroying an instance leaves its item's list.
    instance->Orphan();
    // The instance was taken out of its keyframe first, so the frame does not keep a pointer to a
    // deleted child.
    delete instance;
    EXPECT_TRUE(item->GetInstances().empty());
    instance = nullptr;
}

TEST_F(PicSwfTest, BoundsAddTheMovieRectangleInFourForms)
{
    instance->matrix.tx = 400;
    instance->matrix.ty = 200;
    // A scale of two, applied on top of the instance's own move. The left edge at 0 goes to 400
    // and then to 800, the right edge at 2000 to 2400 and then to 4800; vertically 200 and 1200
    // become 400 and 2400.
    MATRIX doubled{2 * fixed1, 0, 0, 2 * fixed1, 0, 0};
    struct Case
    {
        const char* form;
        SRECT want;
    };
    const Case cases[] = {{"bounds", {400, 2400, 200, 1200}},
                          {"accumulated", {800, 4800, 400, 2400}},
                          {"effect", {800, 4800, 400, 2400}},
                          {"perspective", {400, 2400, 200, 1200}},
                          {"raw", {0, 2000, 0, 1000}}};
    // The round with the item has to come first, because Detach is not reversed before the second
    // round. Without an item there is no movie rectangle, and each of the forms must then answer
    // an empty one.
    for (bool withItem : {true, false}) {
        if (!withItem)
            instance->Detach();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.form) + (withItem ? "" : " without item"));
            CPicBounds b;
            const std::string form = c.form;
            if (form == "bounds") {
                instance->GetBounds(&b, true, true);
            } else if (form == "accumulated") {
                // The accumulated matrix is passed in through the bounds object itself, while the
                // effect form takes it as an argument; both have to reach the same rectangle.
                b.m_matrix = doubled;
                instance->GetBounds(&b, true, true);
            } else if (form == "effect") {
                instance->GetEffectBounds(&b, &doubled);
            } else if (form == "perspective") {
                instance->GetPerspectiveBounds(&b, nullptr, nullptr);
            } else {
                // Raw bounds leave the instance's matrix out, so the move by 400 and 200 does not
                // show and the movie rectangle comes back as it is.
                instance->GetRawBounds(&b);
            }
            if (withItem) {
                EXPECT_EQ(b.m_rect.xmin, c.want.xmin);
                EXPECT_EQ(b.m_rect.xmax, c.want.xmax);
                EXPECT_EQ(b.m_rect.ymin, c.want.ymin);
                EXPECT_EQ(b.m_rect.ymax, c.want.ymax);
            } else {
                EXPECT_TRUE(RectIsEmpty(&b.m_rect));
            }
        }
    }
}

TEST_F(PicSwfTest, DrawingOutlinesTheBoundsInBlackWithSelectionAndTabLabel)
{
    instance->matrix.tx = 400;
    {
        SwfDraw draw;
        // Neither selected nor given an editable frame, the instance draws its outline and no
        // highlight. The outline is the movie rectangle moved by 400: from 400 to 2400.
        instance->Draw(&draw);
        ASSERT_EQ(draw.paths.size(), 1u);
        EXPECT_EQ(draw.paths[0].lineColour, 0xFF000000u);
        EXPECT_FALSE(draw.paths[0].filled);
        EXPECT_EQ(draw.paths[0].bounds.xmin, 400);
        EXPECT_EQ(draw.paths[0].bounds.xmax, 2400);
        EXPECT_TRUE(draw.highlights.empty());
    }
    struct Case
    {
        const char* what;
        bool skipped;
        bool changedOnly;
        bool withItem;
    };
    const Case cases[] = {{"skipped object", true, false, true},
                          {"changed objects only", false, true, true},
                          {"no item", false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A separate instance that is on no frame, made anew for each case, so that one reason for
        // not drawing cannot hide another.
        CPicSwf other;
        if (c.withItem)
            other.Attach(item);
        SwfDraw draw;
        draw.excludedObject = c.skipped ? &other : nullptr;
        draw.drawMarkedOnly = c.changedOnly;
        other.Draw(&draw);
        EXPECT_TRUE(draw.paths.empty());
    }
    // Selected in the frame being edited: the highlight follows.
    instance->SetSelected(true);
    {
        SwfDraw draw;
        // The highlight is tied to the frame being edited, so the draw object has to name the
        // instance's own keyframe. The highlight starts at 400, like the outline.
        draw.editableFrame = t.keyframe;
        instance->Draw(&draw);
        ASSERT_EQ(draw.highlights.size(), 1u);
        EXPECT_EQ(draw.highlights[0].xmin, 400);
    }
    // The tab label: mode bit 1 and a relative index.
    instance->SetAccessibiltyInfoDirect(false, CString(), CString(), CString(), CString(u"3"), false, false);
    SwfDraw labels;
    instance->DrawTabIndexLabel(&labels, 2);
    ASSERT_EQ(labels.handles.size(), 1u);
    // The index travels in the upper half of the handle's kind: 3 shifted up by 16 bits, with 0x90
    // below it, gives 0x30090. The index was set as the text "3", so it is converted to a number
    // on the way.
    EXPECT_EQ(labels.handles[0].second, 0x90 | (3 << 16));
    SwfDraw off;
    instance->DrawTabIndexLabel(&off, 0);
    EXPECT_TRUE(off.handles.empty());
}

TEST_F(PicSwfTest, InvalidationGrowsByAThousandTwipsAndHitsFollowTheBounds)
{
    SRECT r{0, 100, 0, 100};
    instance->InvalidateAdjustBounds(r);
    // Both sides grow by the same margin: 0 becomes -1000 and 100 becomes 1100.
    EXPECT_EQ(r.xmin, -1000);
    EXPECT_EQ(r.ymax, 1100);
    instance->CalcUpdateSelf();
    instance->Invalidate(CPicObj::kInvalidateSelf);
    // Emptied so that the area read below comes from the second CalcUpdateSelf alone. It is the
    // movie rectangle grown by the margin: 0 to 2000 across becomes -1000 to 3000, and the lower
    // edge at 1000 becomes 2000.
    instance->GetUpdate().Clear();
    instance->CalcUpdateSelf();
    const SRECT& area = instance->GetUpdate().GetBounds();
    EXPECT_EQ(area.xmin, -1000);
    EXPECT_EQ(area.xmax, 3000);
    EXPECT_EQ(area.ymax, 2000);

    struct Case
    {
        SPOINT point;
        int tolerance;
        bool hit;
    };
    // The movie ends at x 2000, so a point at 2050 lies 50 twips outside: missed with a tolerance
    // of 0, hit with one of 60.
    const Case cases[] = {{{1000, 500}, 0, true}, {{2050, 500}, 0, false}, {{2050, 500}, 60, true}};
    for (const Case& c : cases) {
        CPicHitTest probe;
        probe.point = c.point;
        probe.tolerance = c.tolerance;
        EXPECT_EQ(instance->HitTest(&probe), c.hit) << c.point.x << " " << c.tolerance;
    }
}

TEST_F(PicSwfTest, ATransformIsOneUndoableStepQueuedForTheLiveStage)
{
    RecordingStagePlayerManager& stage = RecordStage(t.doc);
    // Building the fixture may already have queued entries for the instance; clearing them makes
    // the count of 2 below stand for the two transforms of this test.
    stage.m_transformed.clear();
    // Named before the undo step opens, so this is the name that undo has to bring back.
    instance->SetPIInstanceName(CString(u"before"));
    MATRIX move{fixed1, 0, 0, fixed1, 300, -200};
    // Two moves with a rename between them share one step. The undo must therefore restore the
    // matrix and the name together: two moves of 300 and -200 give 600 and -400, and a single undo
    // returns both to 0.
    t.Begin();
    instance->Transform(&move);
    instance->SetName(CString(u"moved"));
    instance->Transform(&move);
    t.End();
    EXPECT_EQ(instance->matrix.tx, 600);
    EXPECT_EQ(instance->matrix.ty, -400);
    EXPECT_EQ(std::count(stage.m_transformed.begin(), stage.m_transformed.end(), instance), 2);
    t.Undo();
    EXPECT_EQ(instance->matrix.tx, 0);
    EXPECT_EQ(instance->matrix.ty, 0);
    EXPECT_EQ(instance->GetInstanceName(), CString(u"before"));
    t.Redo();
    EXPECT_EQ(instance->matrix.tx, 600);
    EXPECT_EQ(instance->GetInstanceName(), CString(u"moved"));
    // Before the instance matrix: the scale does not move the placement.
    MATRIX before{fixed1 * 2, 0, 0, fixed1, 0, 0};
    // Applied ahead of the instance's own matrix, the scale changes a from 1 to 2 and leaves tx at
    // 600. Applied after it, as Transform does, the same scale would have moved tx to 1200.
    instance->PreTransform(&before);
    EXPECT_EQ(instance->matrix.a, 2 * fixed1);
    EXPECT_EQ(instance->matrix.tx, 600);
}

TEST_F(PicSwfTest, BinaryRecordsBySaveVersion)
{
    using namespace recordtest;
    instance->SetPIInstanceName(CString(u"clip1"));
    instance->matrix.tx = 140;
    SPOINT centre{10, 20};
    instance->SetCenter(&centre);
    const CString script(u"onClipEvent (load) {\n\tstop();\n}");
    instance->Actions().SetActionText(script, true);
    struct Case
    {
        int version;
        int schema;
        bool stored;
        bool centreKept;
    };
    // Version 6 does not store the instance at all. Version 7 writes schema 6, which drops the
    // centre point; version 8 and version 10 write schema 7, which keeps it.
    const Case cases[] = {{6, 0, false, true}, {7, 6, true, false}, {8, 7, true, true}, {10, 7, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        t.doc.SetKsaVersionForSaveAs(c.version);
        CMemFile scratch;
        CArchive probe(&scratch, CArchive::store);
        // AllowSerialize gets nothing but the archive, so the archive needs the document whose
        // save version was set just above.
        probe.SetDocument(&t.doc);
        EXPECT_EQ(instance->AllowSerialize(probe), c.stored);
        probe.Close();
        if (!c.stored)
            continue;
        // Storing the base class part alone gives its length, and so the position where the
        // instance's own part begins: the byte at base.size() in the full record is its schema
        // number.
        const Bytes base = Store(c.version, [&](CArchive& ar) { instance->CPicObj::Serialize(ar); }, &t.doc);
        const Bytes all = Store(c.version, [&](CArchive& ar) { instance->Serialize(ar); }, &t.doc);
        ASSERT_GT(all.size(), base.size());
        EXPECT_EQ(all[base.size()], c.schema);
        CPicSwf back;
        ASSERT_EQ(Load(all, [&](CArchive& ar) { back.Serialize(ar); }, &t.doc), 0);
        // The record names its item by number, and the load looks that number up in the document,
        // so the new instance is bound to the very same item object.
        EXPECT_EQ(back.GetSwfPage(), item);
        EXPECT_EQ(back.matrix.tx, 140);
        EXPECT_EQ(back.GetInstanceName(), CString(u"clip1"));
        EXPECT_EQ(back.HasCenter(), c.centreKept);
        EXPECT_EQ(back.Actions().GetActionText(), script) << "the instance's script comes back";
        // A record cut short fails with an archive exception, never a crash.
        for (size_t cut : {base.size() + 1, all.size() - 1}) {
            // One cut falls directly behind the schema byte, the other takes away just the last
            // byte, so both an early and a late read run out of data. A fresh instance is used for
            // each cut.
            CPicSwf truncated;
            EXPECT_NE(Load(Bytes(all.begin(), all.begin() + static_cast<long>(cut)),
                           [&](CArchive& ar) { truncated.Serialize(ar); }, &t.doc),
                      0)
                << cut;
        }
        // A newer schema is refused with cause 3.
        Bytes newer = all;
        // The highest schema written here is 7, so 8 stands for a record from a newer program. The
        // rest of the record is unchanged, which leaves the schema number as the sole reason for
        // refusing it.
        newer[base.size()] = 8;
        CPicSwf refused;
        EXPECT_EQ(Load(newer, [&](CArchive& ar) { refused.Serialize(ar); }, &t.doc), 3);
    }
    // An item number that names no compiled clip leaves the instance unbound.
    const Bytes all = Store(10, [&](CArchive& ar) { instance->Serialize(ar); }, &t.doc);
    // The record above was stored with item number 1. Renumbering the item afterwards leaves that
    // number without an owner, and the load must still succeed, with a null item.
    item->mediaNumber = 9;
    CPicSwf unbound;
    ASSERT_EQ(Load(all, [&](CArchive& ar) { unbound.Serialize(ar); }, &t.doc), 0);
    EXPECT_EQ(unbound.GetSwfPage(), nullptr);
}

TEST_F(PicSwfTest, TheDocumentFolderElement)
{
    // Without an item nothing is written.
    {
        CPicSwf loose;
        SwfRecorder recorder;
        loose.WriteXKS(&recorder, nullptr, 0);
        EXPECT_TRUE(recorder.calls.empty());
    }
    instance->SetPIInstanceName(CString(u"clip1"));
    // The text has 36 characters, the one length that the reading side accepts.
    instance->SetUID("0123456789abcdef0123456789abcdef0123");
    instance->GetPropertyInstance().m_uniqueId = 77;
    instance->GetPropertyInstance().SetInstanceText("<bind/>");
    // The value holds a carriage return and a line feed on purpose: the expected parameter text
    // further down contains the line feed alone.
    AddMakeParameter(instance->GetUserProps(), MakeParameter(u"label", u"Label", u"one\r\ntwo"));
    instance->SetActionText(CString(u"stop();"), false);
    instance->matrix.tx = 200;
    SwfRecorder recorder;
    instance->WriteXKS(&recorder, nullptr, 0);
    // These calls must open the trace in this order. The matrix is written in pixels, so a tx of
    // 200 twips appears as 10.
    const xkstest::Trace want = {
        "startDOMCompiledClipInstance Clip {name=\"clip1\" ---- id=0123456789abcdef0123456789abcdef0123} 77 visible",
        "startProperty 21",
        "addMatrix 1 0 0 1 10 0",
        "endProperty 21",
    };
    ASSERT_GE(recorder.calls.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(recorder.calls[i], want[i]);
    // Gives the position of the first matching call, or the length of the trace when there is
    // none. The order checks compare such positions, and the check on "startProperty 6" uses the
    // length to show that the call is absent.
    auto at = [&](const std::string& call) {
        return std::find(recorder.calls.begin(), recorder.calls.end(), call) - recorder.calls.begin();
    };
    // The checks form a chain: the script, then property 8 with the instance text, then property
    // 27 with the parameter list.
    EXPECT_LT(at("cdata stop();"), at("startProperty 8"));
    EXPECT_LT(at("startProperty 8"), at("cdata <bind/>"));
    EXPECT_LT(at("cdata <bind/>"), at("startProperty 27"));
    // The uuid is read from the stored parameter, since it is not known in advance; all other
    // parts of the text are fixed.
    const std::string parameters = "cdata    <property id=\"label\">\n      <Inspectable name=\"Label\" "
                                   "variable=\"label\" category=\"\" verbose=\"0\" defaultValue=\"one\ntwo\" "
                                   "type=\"String\" uuid=\"" +
                                   instance->GetUserProps()[0].m_uuid.ToText().ToUtf8() + "\"/>\n   </property>\n";
    EXPECT_LT(at("startProperty 27"), at(parameters)) << "the parameter list as properties XML";
    EXPECT_EQ(recorder.calls.back(), "endDOMCompiledClipInstance");
    EXPECT_EQ(at("startProperty 6"), static_cast<long>(recorder.calls.size()));

    // The colour call by colour mode: each writes only its own values.
    struct Case
    {
        int mode;
        const char* call;
    };
    const Case cases[] = {
        {ColorTransformExtended::kAlpha, "addColor 0,0,0 0 0 0.5 1 1 1 0 0 0 0"},
        {ColorTransformExtended::kBrightness, "addColor 0,0,0 0.4 0 1 1 1 1 0 0 0 0"},
        {ColorTransformExtended::kTint, "addColor 255,0,0 0 0.3 1 1 1 1 0 0 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // A fresh effect for each case replaces the last one on the instance, so values of an
        // earlier mode cannot leak into the next call. Percentages become fractions: alpha 50
        // gives 0.5, brightness 40 gives 0.4, tint 30 gives 0.3.
        ColorTransformExtended effect;
        if (c.mode == ColorTransformExtended::kAlpha)
            SetColorMatrixForAlpha(50, &effect);
        else if (c.mode == ColorTransformExtended::kBrightness)
            SetColorMatrixForBrightness(40, &effect);
        else
            SetColorMatrixForTint(30, 255, 0, 0, &effect);
        instance->SetColorEffect(effect);
        SwfRecorder colours;
        instance->WriteXKS(&colours, nullptr, 0);
        EXPECT_NE(std::find(colours.calls.begin(), colours.calls.end(), c.call), colours.calls.end());
    }
    // A matte colour is written when the instance does not render in 32 bits.
    SRGB matte;
    // Clears all channels through the combined value before two of them are set, as the colour is
    // declared without an initial value. Alpha 255 is written as 1.
    matte.all = 0;
    matte.rgb.red = 10;
    matte.rgb.alpha = 255;
    instance->SetMatteColor(matte);
    instance->Set32BitsFlag(false);
    SwfRecorder matteRecorder;
    instance->WriteXKS(&matteRecorder, nullptr, 0);
    // The matte colour is the last thing inside the element, so it sits just before the closing
    // call.
    EXPECT_EQ(matteRecorder.calls[matteRecorder.calls.size() - 2], "addMatteColor 10,0,0 1");
}

TEST_F(PicSwfTest, ReadingTakesAConnectionTextOfExactly36Characters)
{
    const std::string uid36(36, 'a');
    struct Case
    {
        std::string guid;
        bool taken;
    };
    // Lengths one below and one above the limit, and the empty text, are ignored without an error:
    // the identifier stays empty.
    const Case cases[] = {{uid36, true}, {std::string(35, 'b'), false}, {std::string(37, 'c'), false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guid.size());
        CPicSwf read;
        read.Attach(item);
        wadr::CXKAccessAttribGroup access;
        read.ReadXKS("name", true, &access, true, false, true, c.guid.c_str(), 12, 0, false);
        EXPECT_EQ(std::string(read.GetUID()), c.taken ? c.guid : std::string());
        // The name, the flags and the unique id must be taken in all four cases, so a refused
        // connection text does not stop the rest of the attributes.
        EXPECT_EQ(read.GetInstanceName(), CString(u"name"));
        EXPECT_TRUE(read.IsLocked());
        EXPECT_TRUE(read.IsSelected());
        EXPECT_TRUE(read.GetCacheAsBitmap());
        EXPECT_FALSE(read.GetVisible());
        EXPECT_EQ(read.GetPropertyInstance().m_uniqueId, 12u);
    }
}

TEST_F(PicSwfTest, MoviesPlaceTheInstanceWithItsMatrixNameAndColour)
{
    instance->matrix.tx = 100;
    struct Case
    {
        const char* name;
        bool colour;
    };
    // The plain case comes first, because the colour effect set in the second one stays on the
    // instance.
    for (const Case& c : {Case{"", false}, Case{"clip", true}}) {
        SCOPED_TRACE(c.name);
        instance->SetPIInstanceName(CString::FromUtf8(c.name));
        if (c.colour) {
            ColorTransformExtended effect;
            SetColorMatrixForAlpha(50, &effect);
            instance->SetColorEffect(effect);
        }
        SwfBuilder builder;
        instance->DrawMovie(&builder);
        ASSERT_EQ(builder.placed.size(), 1u);
        EXPECT_EQ(builder.placed[0].object, instance);
        // An instance without a name passes null and not an empty string, which the builder
        // records as "-".
        EXPECT_EQ(builder.placed[0].name, *c.name ? CString::FromUtf8(c.name) : CString(u"-"));
        EXPECT_EQ(builder.placed[0].matrix.tx, 100);
        EXPECT_EQ(builder.colourConcats, c.colour ? 1 : 0);
        // The placement carried tx 100, yet the builder's matrix is back at 0 afterwards: the
        // instance has to restore what it concatenated, or objects placed later would be moved
        // too.
        EXPECT_EQ(builder.m_mat.tx, 0);
    }
}

TEST_F(PicSwfTest, ExportSharing)
{
    CSwfPage* other = MakeItem(u"Other", 2);
    CPicSwf same;
    same.Attach(item);
    CPicSwf elsewhere;
    elsewhere.Attach(other);
    EXPECT_TRUE(CPicSwf::PagesEqualForExport(nullptr, instance, &same));
    EXPECT_FALSE(CPicSwf::PagesEqualForExport(nullptr, instance, &elsewhere));
    CPicSwf none;
    // Two instances without an item are not equal, even when both are the same object: there is no
    // movie they could share.
    EXPECT_FALSE(CPicSwf::PagesEqualForExport(nullptr, &none, &none));
    // Detached instances lie on no page; without scene-sensitive actions
    // they share across pages.
    EXPECT_TRUE(CPicSwf::EqualForExport(nullptr, instance, &same));
    // From here on, one instance is given a difference that must prevent sharing, and the other
    // then receives the same value, which must allow it again. Both the instance parameters and
    // the user parameters are covered, and the script last.
    AddMakeParameter(same.GetPropertyInstance().m_instanceProps, MakeParameter(u"v", u"v", u"1"));
    EXPECT_FALSE(CPicSwf::EqualForExport(nullptr, instance, &same));
    AddMakeParameter(instance->GetPropertyInstance().m_instanceProps, MakeParameter(u"v", u"v", u"1"));
    EXPECT_TRUE(CPicSwf::EqualForExport(nullptr, instance, &same)) << "equal values, identifiers aside";
    instance->GetPropertyInstance().m_instanceProps[0].m_variable = CString(u"w");
    EXPECT_FALSE(CPicSwf::EqualForExport(nullptr, instance, &same)) << "another variable, another script";
    instance->GetPropertyInstance().m_instanceProps[0].m_variable = CString(u"v");
    AddMakeParameter(same.GetUserProps(), MakeParameter(u"x", u"x", u"2"));
    EXPECT_FALSE(CPicSwf::EqualForExport(nullptr, instance, &same)) << "a second parameter counts too";
    AddMakeParameter(instance->GetUserProps(), MakeParameter(u"x", u"x", u"2"));
    EXPECT_TRUE(CPicSwf::EqualForExport(nullptr, instance, &same));
    same.SetActionText(CString(u"stop();"), false);
    EXPECT_FALSE(CPicSwf::EqualForExport(nullptr, instance, &same));

    // Scene-sensitive gotos: next and previous scene, a frame number or
    // label without a scene.
    struct Case
    {
        int kind;
        const char16_t* scene;
        bool sensitive;
    };
    // Kinds 0 and 1 depend on the current scene only while no scene is named; with "Scene 2" they
    // do not. Kinds 5 and 6 depend on it here without a name, and kinds 2, 3 and 4 do not.
    const Case cases[] = {{0, u"", true},  {1, u"", true},  {0, u"Scene 2", false}, {1, u"Scene 2", false},
                          {2, u"", false}, {3, u"", false}, {4, u"", false},        {5, u"", true},
                          {6, u"", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        UIActionList list;
        // A harmless action stands first, so the search must go on past it to find the goto.
        list.Add(new UIActionStop);
        auto* go = new UIActionGoto;
        go->m_frameType = c.kind;
        go->m_scene.m_value = CString(c.scene);
        list.Add(go);
        EXPECT_EQ(CActionContainer::HasSceneSensitiveGoto(list), c.sensitive);
    }
    UIActionList plain;
    plain.Add(new UIActionPlay);
    EXPECT_FALSE(CActionContainer::HasSceneSensitiveGoto(plain));
}

TEST_F(PicSwfTest, TheLiveStageRunsTheLivePreviewAtTheItemsSize)
{
    LiveStage stage;
    RecordingStagePlayer& player = stage.player;
    DrawContext& context = stage.context;
    StageDisplayObject* display = instance->CreateDisplayObject(&context);
    ASSERT_NE(display, nullptr);
    ASSERT_FALSE(player.m_asObjects.empty());
    EXPECT_EQ(player.m_asObjects.back().className, "kesto.display.Sprite");
    EXPECT_TRUE(player.m_memory.m_made.back().selectable);
    const std::int64_t atom = display->Atom();
    // Whether the preview movie is loaded: the later of a load and an unload.
    auto loaded = [&] {
        // Walks the calls from the newest to the oldest and stops at the first load or unload, so
        // the answer reflects the present state and not whether a load ever happened.
        const auto& calls = player.CallsOn(atom);
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->name == "loadInstance" || it->name == "unloadInstance")
                return it->name == "loadInstance";
        }
        return false;
    };
    // Looks the last load up afresh each time, so the checks below read the arguments of the most
    // recent load and not those of an earlier one.
    auto load = [&] { return player.LastCall(atom, "loadInstance"); };
    auto hasLog = [&](const std::string& line) {
        return std::find(player.m_log.begin(), player.m_log.end(), line) != player.m_log.end();
    };

    // Without a live-preview movie the size is unknown.
    instance->LoadDisplayObject(display, &context);
    EXPECT_TRUE(loaded());
    ASSERT_NE(load(), nullptr);
    EXPECT_EQ(player.AtomToInt(load()->arguments[0]), player.m_memory.GetStagePlayerIDForPicObj(instance));
    // This is the value sent while the size is unknown. Once there is a preview movie, the same
    // argument holds the item's width in pixels, 100.
    EXPECT_EQ(player.Numbers(load())[3], -0.05);
    EXPECT_EQ(player.Text(load()->arguments[6]), "string ");
    EXPECT_EQ(player.Text(load()->arguments[5]).rfind("rectangle ", 0), 0u) << "its own bounds instead";

    // Each parameter goes as its identifier and its value's XML, after the
    // definition brought the instance's list in line (the first load left
    // the list's flag clear, so only locked parameters are synchronised).
    item->m_parametersLocked = 1;
    // The definition knows "maximum" alone. Bringing the instance's list in line removes "gone"
    // but keeps the instance's own value, so 50 is sent and not the definition's 100.
    AddMakeParameter(item->m_userProps, MakeParameter(u"maximum", u"Maximum", u"100", ValueInfo::kValueTypeNumber));
    AddMakeParameter(instance->GetUserProps(), MakeParameter(u"maximum", u"Maximum", u"50", ValueInfo::kValueTypeNumber));
    AddMakeParameter(instance->GetUserProps(), MakeParameter(u"gone", u"Gone", u"x"));
    instance->LoadDisplayObject(display, &context);
    // Seven fixed arguments are followed by two for each parameter, its identifier and its XML, so
    // a single remaining parameter makes nine.
    ASSERT_EQ(load()->arguments.size(), 9u);
    EXPECT_EQ(player.Text(load()->arguments[7]), "string maximum");
    EXPECT_EQ(player.Text(load()->arguments[8]), "string <number>50</number>");
    EXPECT_EQ(instance->GetUserProps().GetCount(), 1);

    // With a preview movie present, the load sends the item's size, 2000 by 1000 twips as 100 and
    // 50, and a key that is no longer empty. The bytes need not be a playable movie, as the player
    // only records.
    item->m_linkedLivePreviewMovie.SetSwfBytes(std::vector<uint8_t>{1, 2, 3});
    instance->SetBlendMode(3);
    ColorTransformExtended effect;
    SetColorMatrixForAlpha(50, &effect);
    instance->SetColorEffect(effect);
    instance->matrix.tx = 60;
    instance->LoadDisplayObject(display, &context);
    EXPECT_EQ(player.Numbers(load())[3], 100);
    EXPECT_EQ(player.Numbers(load())[4], 50);
    EXPECT_NE(player.Text(load()->arguments[6]), "string ");
    EXPECT_EQ(player.Text(load()->arguments[5]), "null") << "a size given";
    // The stage numbers blend modes from 0 (normal).
    EXPECT_EQ(player.Numbers(player.LastCall(atom, "ApplyBlendMode")), std::vector<double>{2});
    EXPECT_TRUE(hasLog("ApplyColorTransform " + std::to_string(atom)));
    EXPECT_EQ(player.DisplayOf(display).transform.tx, 60);

    // Outline drawing: normal blend, no caching, the outline colour.
    display->SetFlags(0x0008);
    context.outlineColor = 0xFF0000FFu;
    instance->UpdateDisplayObject(display, &context);
    // The instance still has blend mode 3; outline drawing overrides it for the display and sends
    // 0.
    EXPECT_EQ(player.Numbers(player.LastCall(atom, "ApplyBlendMode")), std::vector<double>{0});
    EXPECT_TRUE(hasLog("ApplyOutlineColor " + std::to_string(atom) + " 0xff0000ff"));

    instance->UnloadDisplayObject();
    EXPECT_FALSE(loaded());
    // UpdateSelf has to load the preview again after the unload, so that the detach below starts
    // from a loaded display and its unload can be seen.
    EXPECT_TRUE(instance->UpdateSelf(&player));
    EXPECT_TRUE(loaded());
    instance->Detach();
    EXPECT_FALSE(loaded());
}

TEST_F(PicSwfTest, ReplacingTheVideoPlaybackItemRewritesItsParameters)
{
    // One list serves as the starting point and as the reference: it is assigned to each placed
    // instance and later compared with what the replacement and the undo leave behind.
    const CUserProps parameters = [] {
        CUserProps values;
        AddMakeParameter(values, MakeParameter(u"contentPath", u"contentPath", u"a.flv"));
        AddMakeParameter(values, MakeParameter(u"skin", u"skin", u"Steel"));
        AddMakeParameter(values, MakeParameter(u"volume", u"volume", u"50", ValueInfo::kValueTypeNumber));
        return values;
    }();
    struct Case
    {
        const char16_t* name;
        int fromVersion;
        int toVersion;
        bool rewritten;
    };
    // The rewrite needs both the item name and a step from version 2 to 3. The second case has the
    // name without the step, the third the step without the name.
    const Case cases[] = {{u"VUDUvavaror", 2, 3, true}, {u"VUDUvavaror", 3, 3, false}, {u"Player", 2, 3, false}};
    // Counts on through all cases, so no two items in the document share a number.
    uint16_t number = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fromVersion) + " " + CString(c.name).ToUtf8());
        CSwfPage* from = MakeItem(c.name, number++);
        CSwfPage* to = MakeItem(c.name, number++);
        from->SetActionScriptVersion(c.fromVersion);
        to->SetActionScriptVersion(c.toVersion);
        // Definitions that list no parameters and leave their instances'
        // lists alone, so the instance keeps the values given it here.
        from->m_parametersLocked = 0;
        to->m_parametersLocked = 0;
        CPicSwf* placed = from->MakeInstance();
        t.keyframe->AddChild(placed);
        placed->GetPropertyInstance().m_instanceProps = parameters;
        const int steps = t.UndoCount();
        from->ReplaceInstances(to);
        EXPECT_EQ(placed->GetSwfPage(), to);
        EXPECT_TRUE(from->GetInstances().empty());
        EXPECT_EQ(to->GetInstances(), std::vector<CPicSwf*>{placed});
        EXPECT_EQ(t.UndoCount(), steps + 1);
        const CUserProps& values = placed->GetPropertyInstance().m_instanceProps;
        ASSERT_EQ(values.GetCount(), 3);
        if (c.rewritten) {
            // In the rewritten list contentPath becomes source with its value kept, skin loses its
            // value, and volume goes from a percentage to a fraction, 50 to 0.5. The number of
            // parameters stays at three.
            EXPECT_EQ(values[0].GetVariableOrName(), CString(u"source"));
            EXPECT_EQ(values[0].m_name, CString(u"source"));
            EXPECT_EQ(values[0].m_value.GetValue(), CString(u"a.flv"));
            EXPECT_TRUE(values[1].m_value.GetValue().IsEmpty());
            EXPECT_EQ(values[2].m_value.GetValue(), CString(u"0.5"));
            EXPECT_EQ(values.m_changeVersion, parameters.m_changeVersion + 1);
        } else {
            EXPECT_TRUE(values.IsEqual(parameters, 1));
        }
        // The single undo step must bring back both the old item and the old parameters, including
        // the variable name that was rewritten.
        t.Undo();
        EXPECT_EQ(placed->GetSwfPage(), from);
        EXPECT_TRUE(placed->GetPropertyInstance().m_instanceProps.IsEqual(parameters, 1));
        EXPECT_EQ(placed->GetPropertyInstance().m_instanceProps[0].m_variable, CString(u"contentPath"));
    }
    // Another kind of item replaces nothing.
    item->ReplaceInstances(nullptr);
    EXPECT_EQ(instance->GetSwfPage(), item);
}

TEST_F(PicSwfTest, DeletingInstancesClearsThemFromTheirFrames)
{
    // An instance outside any frame: the deletion works on instances placed in frames, so this one
    // has to keep its item in both rounds.
    CPicSwf* loose = item->MakeInstance();
    for (bool undoable : {true, false}) {
        SCOPED_TRACE(undoable);
        // After the first round the undo has put the instance back. The check ensures that the
        // second round starts from a placed instance too, without adding it twice.
        if (!instance->GetParent())
            t.keyframe->AddChild(instance);
        const int steps = t.UndoCount();
        item->DeleteInstances(undoable);
        EXPECT_EQ(instance->GetParent(), nullptr);
        EXPECT_EQ(t.UndoCount(), steps + (undoable ? 1 : 0));
        EXPECT_EQ(loose->GetSwfPage(), item);
        if (undoable) {
            t.Undo();
            EXPECT_EQ(instance->GetParent(), t.keyframe);
            EXPECT_EQ(item->GetUsageForLibrary(), 1);
        }
    }
    // No frame holds this instance, so the test deletes it itself.
    delete loose;
    // The second round could not be undone, so the instance is lost to the document. The pointer
    // is dropped before the lost objects are freed and must not be used after that.
    instance = nullptr;
    CPicObj::FreeLostList(true);
}

TEST_F(PicSwfTest, ACopyShowsTheSameItemWithTheSameSettings)
{
    instance->matrix.tx = 320;
    instance->SetName(CString(u"clip"));
    instance->SetActionText(CString(u"stop();"), false);
    AddMakeParameter(instance->GetPropertyInstance().m_instanceProps, MakeParameter(u"v", u"v", u"1"));
    AddMakeParameter(instance->GetUserProps(), MakeParameter(u"w", u"w", u"2"));
    instance->GetUserProps().m_listFlag = 1;
    instance->SetBlendMode(4);
    PicObjCloner cloner;
    CPicObj* made = cloner.Clone(instance);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->IsPicSwf());
    auto* copy = static_cast<CPicSwf*>(made);
    EXPECT_EQ(copy->GetSwfPage(), item);
    // The copy has attached itself to the item like any other instance. Deleting it at the end
    // takes it off the list again and leaves the original alone there.
    EXPECT_EQ(item->GetInstances().size(), 2u);
    EXPECT_EQ(copy->matrix.tx, 320);
    EXPECT_EQ(copy->GetInstanceName(), CString(u"clip"));
    EXPECT_EQ(copy->GetActionText(), CString(u"stop();"));
    EXPECT_TRUE(copy->GetPropertyInstance().m_instanceProps.IsEqual(instance->GetPropertyInstance().m_instanceProps, 1))
        << "the same parameters, identifiers included";
    EXPECT_TRUE(copy->GetUserProps().IsEqual(instance->GetUserProps(), 1));
    EXPECT_EQ(copy->GetUserProps().m_listFlag, 1) << "with their list flag";
    EXPECT_EQ(copy->GetBlendMode(), 4);
    EXPECT_TRUE(CPicSwf::EqualForExport(nullptr, instance, copy));
    delete copy;
    EXPECT_EQ(item->GetInstances(), std::vector<CPicSwf*>{instance});
}

TEST_F(PicSwfTest, APasteIntoAnotherDocumentBindsToItsItemAndCopiesThePackage)
{
    auto* package = new CSwc;
    package->SetHash(u"H1");
    package->SetBytes({1, 2, 3});
    package->SetDefinitions({CString(u"pkg.Clip")});
    t.doc.GetSwcCache()->AddSwcToCache(u"H1", package)->AddReference(item);
    item->SetSwcKey(u"H1");

    struct Case
    {
        const char* what;
        bool mapped;
        bool targetHasPackage;
    };
    const Case cases[] = {{"copied package", true, false}, {"existing package", true, true}, {"unmapped", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDocument target;
        auto* clip = new CSwfPage;
        clip->Create(&target.doc, true);
        clip->SetLabel(u"Clip");
        if (c.targetHasPackage) {
            auto* own = new CSwc;
            // This package has the same hash but no bytes, so the size tells the two outcomes
            // apart: 3 bytes mean the source package was copied, 0 mean the target's own record
            // was kept.
            own->SetHash(u"H1");
            target.doc.GetSwcCache()->AddSwcToCache(u"H1", own);
        }
        // Made from the source item, so the instance begins attached there. SwapMedia has to
        // release it, and the source item's list is checked for that below.
        CPicSwf* pasted = item->MakeInstance();
        {
            // Lives in its own block, so the global paste context is gone again before the results
            // are checked.
            SwfPaste paste;
            if (c.mapped)
                paste.targets[item] = clip;
            pasted->SwapMedia(&target.doc, false);
        }
        if (!c.mapped) {
            // Without a counterpart the instance ends up with no item, and does not keep pointing
            // into the source document.
            EXPECT_EQ(pasted->GetSwfPage(), nullptr);
        } else {
            EXPECT_EQ(pasted->GetSwfPage(), clip);
            EXPECT_EQ(clip->GetInstances(), std::vector<CPicSwf*>{pasted});
            EXPECT_EQ(clip->GetSwcKey(), CString(u"H1"));
            CSwc* record = target.doc.GetSwcCache()->GetSwcForHash(u"H1");
            ASSERT_NE(record, nullptr);
            EXPECT_TRUE(record->GetUsedForExport());
            EXPECT_EQ(record->GetBytes().size(), c.targetHasPackage ? 0u : 3u);
        }
        EXPECT_EQ(item->GetInstances(), std::vector<CPicSwf*>{instance});
        // Deleted while the target document and its item still exist, since deleting an instance
        // removes it from its item's list.
        delete pasted;
        ForgetMediaDocument(&target.doc);
    }
}

TEST_F(PicSwfTest, AnItemWhosePackageFailsToLoadMakesNoInstanceAndHasNoBounds)
{
    // No script compiler is installed: a pending load fails once.
    CSwfPage* pending = MakeItem(u"Pending", 5);
    pending->SetDeferredSwcLoadAS3(CString(u"/nowhere/components.swc"));
    // MakeInstance triggers the pending load, and when that fails it returns null and not an
    // instance of a half-loaded item.
    EXPECT_EQ(pending->MakeInstance(), nullptr);

    // This item already has an instance, so here it is the question for the bounds that meets the
    // failed load. The movie rectangle set by the fixture must not be used then.
    item->SetDeferredSwcLoadAS3(CString(u"/nowhere/components.swc"));
    CPicBounds bounds;
    instance->GetBounds(&bounds, true, true);
    EXPECT_TRUE(RectIsEmpty(&bounds.m_rect));
}

TEST_F(PicSwfTest, TheTargetOfAMotionTweenHandsTransformsToItsTween)
{
    struct Tween : MotionTransform
    {
        bool applying = false;
        bool IsApplyingMotionObjectTransform(CPicFrame*) override { return applying; }
        // Answering true tells the instance that the tween has dealt with the transform, so it
        // leaves its own matrix alone. The x offset is copied out, as the matrix belongs to the
        // caller.
        bool ApplyTransformToMotionObject(CPicFrame*, CPicObj* target, MATRIX* m, bool pre) override
        {
            handed.push_back({target, m->tx, pre});
            return true;
        }
        struct Handed
        {
            CPicObj* target;
            SCOORD tx;
            bool pre;
        };
        std::vector<Handed> handed;
    } tween;
    // The handler is a local object, so the earlier one is kept and put back at the end; otherwise
    // the global would point at a destroyed object.
    MotionTransform* previous = SetMotionTransform(&tween);
    auto* span = new CPicFrame;
    t.layer->AddChild(span);
    // Replaces the low eight bits of the default key mode with the motion span and keeps the
    // higher bits.
    span->SetKeyMode((CPicFrame::kDefaultKeyMode & ~0xFF) | CPicFrame::kMotionSpan);
    // The instance is still a child of the fixture's keyframe and has to leave it before the span
    // can take it.
    instance->Orphan();
    span->AddChild(instance);
    MATRIX move{fixed1, 0, 0, fixed1, 300, 0};
    instance->Transform(&move);
    instance->PreTransform(&move);
    ASSERT_EQ(tween.handed.size(), 2u);
    EXPECT_EQ(tween.handed[0].target, instance);
    EXPECT_FALSE(tween.handed[0].pre);
    EXPECT_TRUE(tween.handed[1].pre);
    // Both calls went to the tween, so the instance has not moved.
    EXPECT_EQ(instance->matrix.tx, 0);
    // While the tween applies a transform itself, the instance takes it.
    tween.applying = true;
    instance->Transform(&move);
    EXPECT_EQ(instance->matrix.tx, 300);
    EXPECT_EQ(tween.handed.size(), 2u);
    // An instance that bypasses its tween transforms itself.
    tween.applying = false;
    instance->SetObjectBits(0x01);
    instance->Transform(&move);
    instance->PreTransform(&move);
    // The tween left it at 300, and the two calls above add 300 each. PreTransform moves it by the
    // full amount as well, because the instance's matrix has no scale. The count of handed
    // transforms stays at 2.
    EXPECT_EQ(instance->matrix.tx, 900);
    EXPECT_EQ(tween.handed.size(), 2u);
    SetMotionTransform(previous);
}

TEST_F(PicSwfTest, InstancesOnTemporaryPagesNeitherCountNorMove)
{
    // The instance keeps its item and its place on the frame; the page's mark alone takes it out
    // of the count and out of the replacement, which therefore adds no undo step.
    t.docPage.SetTemporary(true);
    EXPECT_EQ(item->GetUsageForLibrary(), 0);
    CSwfPage* other = MakeItem(u"Other", 2);
    const int steps = t.UndoCount();
    item->ReplaceInstances(other);
    EXPECT_EQ(instance->GetSwfPage(), item);
    EXPECT_EQ(t.UndoCount(), steps);
    t.docPage.SetTemporary(false);
    EXPECT_EQ(item->GetUsageForLibrary(), 1);
}

TEST_F(PicSwfTest, TabOrderLabelsFollowTheRelativeTabIndex)
{
    RecordingStagePlayer player;
    DrawContext context;
    context.player = &player;
    StageDisplayObject* display = instance->CreateDisplayObject(&context);
    ASSERT_NE(display, nullptr);
    instance->SetAccessibiltyInfoDirect(false, CString(), CString(), CString(), CString(u"4"), false, false);
    std::vector<CPicObj*> seen;
    instance->stageUpdateTabOrderMode(seen);
    // Called twice with the same list: an instance that is already in it must not be entered
    // again.
    instance->stageUpdateTabOrderMode(seen);
    EXPECT_EQ(seen, std::vector<CPicObj*>{instance});
    // Mode bit 0 turns the labels off.
    struct Case
    {
        int mode;
        int index;
    };
    // Mode 2 shows the index 4. Mode 3 has bit 0 set as well and so gives 0, as does mode 1, where
    // that bit stands alone.
    for (const Case& c : {Case{1, 0}, Case{2, 4}, Case{3, 0}}) {
        SCOPED_TRACE(c.mode);
        t.doc.SetTabOrderMode(c.mode);
        EXPECT_EQ(instance->stageFrameType(), c.index);
        instance->TabOrderHasChanged();
        const std::vector<double> label = player.Numbers(player.LastCall(display->Atom(), "tabOrder"));
        ASSERT_EQ(label.size(), 3u);
        EXPECT_EQ(label[0], c.index);
    }
}

// The stage sizes a compiled clip's live preview by its raw bounds scaled
// as the instance's matrix scales, from their top-left corner; other
// objects' raw bounds are answered as they are.
// A component without a linked preview movie has it linked when the stage
// first loads an instance, from the component's own movie; a stage without
// a compiler, or whose compiler fails, shows the instance at no size.
TEST_F(PicSwfTest, TheLiveStageLinksAMissingLivePreviewOnce)
{
    // Stands in for the compiler and notes the movie it was given. The bytes are copied, because
    // the pointer is the caller's, and assign replaces the earlier copy, so a repeated call does
    // not make it longer.
    struct Linker : IComponentCompiler {
        bool GenerateClassXML(CSketchDoc*, const CString&, std::string&) override { return false; }
        bool LinkLivePreviewFromSwf(CSketchDoc*, const uint8_t* swf, size_t length,
                                    std::vector<uint8_t>& linked) override
        {
            from.assign(swf, swf + length);
            ++calls;
            if (fail)
                return false;
            // Differs from the component's own movie in the last byte, so a linked result cannot
            // be confused with its source.
            linked = {'F', 'W', 'S', 10, 'L'};
            return true;
        }
        std::vector<uint8_t> from;
        int calls = 0;
        bool fail = false;
    };
    struct Case {
        const char* name;
        bool compiler;
        bool fail;
        bool shown;
    };
    const Case cases[] = {{"linked", true, false, true}, {"no compiler", false, false, false},
                          {"the link fails", true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Linker linker;
        linker.fail = c.fail;
        IComponentCompiler* const previous = GetComponentCompiler();
        // The linker lives for one case only, so the former compiler is put back at the end of the
        // case.
        SetComponentCompiler(c.compiler ? &linker : nullptr);
        CSwfPage* component = MakeItem(u"Widget", 7);
        component->m_compiledClipMovie.SetSwfBytes(std::vector<uint8_t>{'F', 'W', 'S', 10, 'c'});
        CPicSwf* placed = component->MakeInstance();
        ASSERT_NE(placed, nullptr);
        t.keyframe->AddChild(placed);
        LiveStage stage;
        RecordingStagePlayer& player = stage.player;
        DrawContext& context = stage.context;
        StageDisplayObject* display = placed->CreateDisplayObject(&context);
        ASSERT_NE(display, nullptr);
        // The second load shows what is remembered: a linked movie is stored in the item and used
        // again, while a failed link leaves nothing behind and is tried anew.
        for (int load = 0; load < 2; ++load) {
            SCOPED_TRACE(load);
            placed->LoadDisplayObject(display, &context);
            const auto* call = player.LastCall(display->Atom(), "loadInstance");
            ASSERT_NE(call, nullptr);
            EXPECT_EQ(player.Numbers(call)[3], c.shown ? 100 : -0.05);
            EXPECT_EQ(player.Text(call->arguments[6]) != "string ", c.shown) << "the movie's key";
        }
        // One call when linking works, two when it fails on both loads, none without a compiler.
        EXPECT_EQ(linker.calls, c.compiler ? (c.shown ? 1 : 2) : 0) << "linked once, tried on each load";
        if (c.compiler)
            EXPECT_EQ(linker.from, (std::vector<uint8_t>{'F', 'W', 'S', 10, 'c'}));
        EXPECT_EQ(component->m_linkedLivePreviewMovie.PeekSwfLength() > 0, c.shown);
        SetComponentCompiler(previous);
    }
}

TEST_F(PicSwfTest, TheLivePreviewsRawStageBoundsAreScaledByTheMatrix)
{
    // Doubles the width, halves the height and moves the instance. Only the scale may show in the
    // result: 2000 by 1000 twips becomes 4000 by 500, while x and y stay at the raw corner and not
    // at 300 and 100.
    MATRIX m{2 * fixed1, 0, 0, fixed1 / 2, 300, 100};
    instance->SetMatrix(&m);
    CPicBounds raw;
    raw.m_windowFirst = raw.m_windowLast = 0;
    raw.m_includeCenters = false;
    instance->GetRawBounds(&raw);
    ASSERT_FALSE(RectIsEmpty(&raw.m_rect));
    long x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(instance->stageBounds(1, 0, 0, x, y, w, h));
    EXPECT_EQ(x, raw.m_rect.xmin);
    EXPECT_EQ(y, raw.m_rect.ymin);
    EXPECT_EQ(w, 2 * (raw.m_rect.xmax - raw.m_rect.xmin));
    EXPECT_EQ(h, (raw.m_rect.ymax - raw.m_rect.ymin) / 2);

    CPicObj plain;
    plain.SetMatrix(&m);
    ASSERT_TRUE(plain.stageBounds(1, 0, 0, x, y, w, h));
    EXPECT_EQ(w, 0) << "empty stays empty";
}

// Seeds of the record fuzz target: instances written as archive objects.
TEST_F(PicSwfTest, DISABLED_WriteFuzzSeeds)
{
    // The target directory comes from the environment and must exist, as nothing here creates it.
    // The test name's DISABLED_ prefix keeps it out of ordinary runs, because it writes files.
    const char* dir = std::getenv("KESTO_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    instance->SetName(CString(u"clip"));
    instance->SetActionText(CString(u"stop();"), false);
    instance->matrix.tx = 100;
    // Versions 7 and 8 lie on either side of the schema change from 6 to 7, so the seeds hold both
    // forms of the record.
    for (int version : {7, 8, 130}) {
        // WriteObject stores the instance as an archive object, with the class information that a
        // reader needs to create it, whereas the record test above calls Serialize directly.
        const recordtest::Bytes bytes =
            recordtest::Store(version, [&](CArchive& ar) { ar.WriteObject(instance); }, &t.doc);
        const std::string name = std::string(dir) + "/instance-v" + std::to_string(version);
        std::FILE* f = std::fopen(name.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

}  // namespace picswftest
