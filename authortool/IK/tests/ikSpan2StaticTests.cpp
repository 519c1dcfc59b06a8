// Pose spans to plain keyframes: one layer's span (keyframes, matrices,
// transformation points, objects and frames past the stored poses), and a
// whole document (the message once, trashed symbols, armature records, the
// progress).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "IK/ikSpan2Static.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "Library/LibraryItem.h"
#include "Utility/MasterHandlers.h"

namespace {

MATRIX Translate(SCOORD x, SCOORD y)
{
    MATRIX m;
    MatrixIdentity(&m);
    m.tx = x;
    m.ty = y;
    return m;
}

// The factor goes into a and d in 16.16, so 2 becomes 131072. tx is set directly and is not scaled
// by the factor.
MATRIX Scale(double factor, SCOORD x)
{
    MATRIX m;
    MatrixIdentity(&m);
    m.a = m.d = static_cast<SFIXED>(factor * 65536);
    m.tx = x;
    return m;
}

MATRIX MatrixOf(CPicObj* object)
{
    MATRIX m;
    object->GetMatrix(&m);
    return m;
}

// The matrix is copied first, so the caller's const one is not what SetMatrix receives. The
// instance gets no symbol attached, because these tests read only its matrix and transformation
// point.
CPicSymbol* AddInstance(CPicFrame* frame, const MATRIX& placed, SPOINT centre)
{
    auto* instance = new CPicSymbol(false);
    frame->AddChild(instance, CPicObj::kLast);
    MATRIX m = placed;
    instance->SetMatrix(&m);
    instance->SetXformCenter(&centre);
    return instance;
}

// Makes two matrices comparable as one string, so a failed check prints the numbers. Scale(2,
// 1000) reads "131072 131072 1000 0". Only the four values that Scale and Translate set are
// included; b and c are not compared.
std::string Text(const MATRIX& m)
{
    return std::to_string(m.a) + " " + std::to_string(m.d) + " " + std::to_string(m.tx) + " " + std::to_string(m.ty);
}

// A pose layer: a plain keyframe at 0 for 5 frames, then a pose span at 5
// for 10 frames holding three instances; object 0 has a pose per frame,
// object 1 three poses, object 2 none.
struct PoseLayer {
    // The layer and its span belong to the document passed in, which must outlive this object.
    explicit PoseLayer(TimelineDocument& d)
    {
        layer = d.AddLayer({5, 10});
        layer->SetAnimationType(2);
        layer->GetNumFrames();
        span = layer->FindFrame(5);
        // Only the low byte of the key mode is replaced; the higher bits keep whatever the
        // keyframe already had.
        span->SetKeyMode((span->GetKeyMode() & ~0xFF) | CPicFrame::kPose);
        for (int j = 0; j < 3; ++j)
            AddInstance(span, Scale(2, 1000 * j), SPOINT{50 + j, 60 + j});
        // Poses are stored per object first and per frame second. Two lists for three objects
        // leave object 2 without any list, which is a different case from a list that is too
        // short.
        auto& poses = span->PoseMatrices();
        poses.resize(2);
        for (int k = 0; k < 10; ++k)
            poses[0].push_back(Translate(100 * k, 7));
        // Object 1 runs out of poses inside the span: frames 5 to 7 have poses 0 to 2, while
        // frames 8 to 14 have none.
        for (int k = 0; k < 3; ++k)
            poses[1].push_back(Translate(-10 * k, 0));
    }
    CPicLayer* layer;
    CPicFrame* span;
};

// Checks the conversion frame by frame against matrices computed here from the same placements and
// poses that PoseLayer stored.
TEST(IkSpan2Static, ASpanBecomesKeyframesHoldingEachPose)
{
    TimelineDocument d;
    PoseLayer pose(d);
    d.Begin(CDocumentPage::kTransNothing);
    ASSERT_TRUE(ikSpan2Static::ConvertIKLayerToStatic(pose.layer));
    d.End();

    EXPECT_EQ(pose.layer->GetAnimationType(), 0);
    // The plain keyframe keeps its five frames as one span, while the ten frames of the pose span
    // each become a keyframe of length one.
    EXPECT_EQ(Spans(pose.layer), "[0..4] [5..5] [6..6] [7..7] [8..8] [9..9] [10..10] [11..11] [12..12] [13..13] [14..14]");
    EXPECT_FALSE(pose.layer->FindFrame(0)->GetConvertedFromPose());
    for (int n = 5; n <= 14; ++n) {
        SCOPED_TRACE(n);
        CPicFrame* frame = pose.layer->FindFrame(n);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->FrameNum(), n);
        EXPECT_EQ(frame->GetKeyMode() & 0xFF, 0);
        EXPECT_TRUE(frame->GetConvertedFromPose());
        EXPECT_TRUE(frame->PoseMatrices().empty());
        // Poses count from the start of the span, so frame 5 has pose 0 and frame 14 has pose 9.
        const int k = n - 5;
        std::vector<CPicObj*> objects;
        for (CPicObj* o = frame->GetFirstChild(); o; o = o->GetNext())
            objects.push_back(o);
        ASSERT_EQ(objects.size(), 3u);
        for (int j = 0; j < 3; ++j) {
            SCOPED_TRACE(j);
            const MATRIX placed = Scale(2, 1000 * j);
            // An object with no pose for this frame must keep its original placement, so that is
            // the expectation unless a pose exists: object 1 from k = 3 on, and object 2
            // throughout.
            MATRIX expected = placed;
            if (j == 0 || (j == 1 && k < 3)) {
                const MATRIX posed = j == 0 ? Translate(100 * k, 7) : Translate(-10 * k, 0);
                // The order matters because the placement scales by 2: a move of 100 applied after
                // the scaling stays 100, but applied before it would become 200.
                MatrixConcat(&placed, &posed, &expected);
            }
            EXPECT_EQ(Text(MatrixOf(objects[j])), Text(expected));
            // The transformation point must be the one given to AddInstance, whatever pose was
            // applied to the object.
            SPOINT centre;
            objects[j]->GetXformCenter(&centre);
            EXPECT_EQ(centre.x, 50 + j);
            EXPECT_EQ(centre.y, 60 + j);
        }
    }
    // Object 0 at frame 7 carries pose 2 of object 0.
    const MATRIX placed = Scale(2, 0);
    // The pose is written out as fixed numbers here, so this check does not depend on the index
    // arithmetic of the loop above.
    const MATRIX second = Translate(200, 7);
    MATRIX expected;
    MatrixConcat(&placed, &second, &expected);
    EXPECT_EQ(Text(MatrixOf(pose.layer->FindFrame(7)->GetFirstChild())), Text(expected));
}

TEST(IkSpan2Static, OnlyPoseLayersAreConverted)
{
    TimelineDocument d;
    CPicLayer* normal = d.AddLayer({3});
    CPicLayer* empty = d.AddLayer({3});
    // The layer gets the pose type but keeps an ordinary keyframe, so the conversion has only the
    // layer type to change and the span list stays as it was.
    empty->SetAnimationType(2);
    EXPECT_FALSE(ikSpan2Static::ConvertIKLayerToStatic(nullptr));
    EXPECT_FALSE(ikSpan2Static::ConvertIKLayerToStatic(normal));
    // A pose layer without spans still counts.
    EXPECT_TRUE(ikSpan2Static::ConvertIKLayerToStatic(empty));
    EXPECT_EQ(empty->GetAnimationType(), 0);
    EXPECT_EQ(Spans(empty), "[0..2]");
}

TEST(IkSpan2Static, ArmatureRecordsHoldTheTagPastTheirFirstCharacter)
{
    // The position of the tag decides: in "xDozadeTree" it starts at index 1, the lowest that
    // counts, and in "DozadeTree and more" at index 0, which does not. "Dozade Tree" shows that
    // the tag must be unbroken.
    struct Case {
        const char16_t* text;
        bool record;
    } cases[] = {{u"<x>DozadeTree</x>", true}, {u"xDozadeTree", true}, {u"DozadeTree and more", false},
                 {u"Dozade Tree", false}, {u"", false}};
    EXPECT_FALSE(ikSpan2Static::PersistentDataContainsIK(nullptr));
    for (const Case& c : cases) {
        CPersistentData data;
        // An integer item comes before the text, so the search has to get past an item that holds
        // no text.
        data.AddDataItem(new CIntegerPersistentData(CString(u"n"), 1));
        data.AddDataItem(new CStringPersistentData(CString(u"s"), CString(c.text)));
        EXPECT_EQ(ikSpan2Static::PersistentDataContainsIK(&data), c.record) << CString(c.text).ToUtf8();
    }
}

// Records the positions an indicator is given.
struct RecordingProgress : kestoprocore::ui::ProgressIndicator {
    explicit RecordingProgress(std::vector<int>* log) : m_log(log) {}
    void SetPosImpl(int position) override { m_log->push_back(position); }
    std::vector<int>* m_log;
};
// Gives each indicator the same log, so the positions of several indicators would follow one
// another in one list. The log is not owned and must outlive the factory.
struct RecordingFactory : kestoprocore::ui::ProgressIndicatorFactory {
    explicit RecordingFactory(std::vector<int>* log) : m_log(log) {}
    std::shared_ptr<kestoprocore::ui::ProgressIndicator> CreateProgressIndicator(const std::u16string&,
                                                                               unsigned) override
    {
        return std::make_shared<RecordingProgress>(m_log);
    }
    std::vector<int>* m_log;
};

// Sets up a document with two text items and redirects progress into `positions`. The factory is
// global state, so only one Document should exist at a time.
struct Document {
    Document()
    {
        kestoprocore::ui::SetProgressIndicatorFactory(std::make_unique<RecordingFactory>(&positions));
        auto* data = new CPersistentData;
        // The first item has the tag past its first character and counts as an armature record;
        // the second begins with the tag and must survive a removal.
        data->AddDataItem(new CStringPersistentData(CString(u"armature"), CString(u"<a>DozadeTree</a>")));
        data->AddDataItem(new CStringPersistentData(CString(u"kept"), CString(u"DozadeTree first")));
        doc.doc.SetPersistentData(data);
    }
    // The destructor body runs before the members are destroyed, so the global factory is gone
    // before the vector it writes to.
    ~Document() { kestoprocore::ui::SetProgressIndicatorFactory(nullptr); }
    CPicLayer* SceneLayer() { return doc.content->GetFirstChild()->GetCPicLayerPtr(); }
    CPicLayer* SymbolLayer(CDocumentPage* page) { return page->GetContent()->GetFirstChild()->GetCPicLayerPtr(); }
    bool Has(const char16_t* name) { return doc.doc.GetPersistentData()->GetDataItem(CString(name)) != nullptr; }

    std::vector<int> positions;
    RecordingAlerts alerts;
    symboltest::SymbolDocument doc;
};

TEST(IkSpan2Static, ADocumentWithPoseLayersIsToldOnceAndTrashedSymbolsStay)
{
    Document d;
    CDocumentPage* kept = d.doc.AddSymbol(1, {4});
    CDocumentPage* trashed = d.doc.AddSymbol(2, {4});
    CDocumentPage* plain = d.doc.AddSymbol(3, {4});
    // Moves the symbol to the trash by its parent ID alone; it remains one of the document's
    // pages, so the conversion has to skip it by that ID.
    trashed->SetParentIDDirect(kTrashFolderID);
    d.SceneLayer()->SetAnimationType(2);
    d.SymbolLayer(kept)->SetAnimationType(2);
    d.SymbolLayer(trashed)->SetAnimationType(2);

    ikSpan2Static::ChangeAllIKSpansToStatic(&d.doc.doc, true, false);

    EXPECT_EQ(d.SceneLayer()->GetAnimationType(), 0);
    EXPECT_EQ(d.SymbolLayer(kept)->GetAnimationType(), 0);
    EXPECT_EQ(d.SymbolLayer(trashed)->GetAnimationType(), 2);
    EXPECT_EQ(d.SymbolLayer(plain)->GetAnimationType(), 0);
    // Two layers were converted, yet only one message may appear.
    ASSERT_EQ(d.alerts.texts.size(), 1u);
    EXPECT_NE(d.alerts.texts[0].find(u"no longer supported in this version.  The animation spans"),
              std::u16string::npos);
    // Kept when not asked.
    EXPECT_TRUE(d.Has(u"armature"));
    // 1 scene and 2 symbols outside the trash: from 1, one step each, to 5.
    EXPECT_EQ(d.positions, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(IkSpan2Static, ArmatureRecordsGoWhenAskedAlsoWithoutPoseLayers)
{
    Document d;
    ikSpan2Static::ChangeAllIKSpansToStatic(&d.doc.doc, true, true);
    // Nothing was converted, so there is no message even though an alert is forced and records are
    // removed.
    EXPECT_TRUE(d.alerts.texts.empty());
    EXPECT_FALSE(d.Has(u"armature"));
    EXPECT_TRUE(d.Has(u"kept"));
    // With one scene and no symbols the last position is 3, two above the page count, just as
    // three pages end at 5 in the test before.
    EXPECT_EQ(d.positions.back(), 3);

    // There is nothing to check afterwards: the call on a null document only has to return.
    ikSpan2Static::ChangeAllIKSpansToStatic(nullptr, true, true);
}

} // namespace
