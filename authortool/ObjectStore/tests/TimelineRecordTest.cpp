// The binary records of layers and keyframes: fields by schema, the
// conversions for older versions, older records, sounds and envelopes, and
// what damaged records do.
#include <gtest/gtest.h>

#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/MediaSound.h"
#include "TestDocument.h"
#include "ObjectStore/MorphHint.h"
#include "RecordBytes.h"
#include "mivrel/Collections.h"

using namespace recordtest;

namespace timeline_record_tests {

class TimelineRecordTest : public ::testing::Test
{
protected:
    void SetUp() override { ObjectStoreClassInit(); }
    void TearDown() override { CPicObj::FreeLostList(true); }

    // The bytes of the object's own record after its base record.
    template <class Base, class T>
    static Bytes OwnFields(T& object, int version)
    {
        const Bytes all = Store(version, [&](CArchive& ar) { object.Serialize(ar); });
        const Bytes base = Store(version, [&](CArchive& ar) { object.Base::Serialize(ar); });
        return Tail(all, base.size());
    }
    // The node record of a childless object for the current version.
    static Bytes NodeRecord() { return Hex("06 00 0000 00000080 00000080 00 00 00"); }
};

TEST_F(TimelineRecordTest, LayerFieldsAndColourByteOrder)
{
    CPicLayer layer;
    layer.SetName(CString(u"Ab"), false);
    layer.SetLayerColor(0xFFFF0000);
    const Bytes own = OwnFields<CPicObj>(layer, 130);
    // Schema 13, UTF-16 name, current/hidden/locked, height -1, colour
    // FF 00 00 FF, outline 0, multiplier 1, kind 0, no parent, open,
    // auto-named 0, animation type 0.
    EXPECT_EQ(AsHex(own), AsHex(Hex("0d ff feff 02 4100 6200 00 00 00 ffffffff ff0000ff 00000000 01000000 00 "
                                    "0000 01 00 00")));

    CPicLayer back;
    Bytes bytes = Store(130, [&](CArchive& ar) { layer.Serialize(ar); });
    ASSERT_EQ(Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }), 0);
    EXPECT_EQ(back.GetLayerColor(), 0xFFFF0000u);
    EXPECT_EQ(back.GetName(), CString(u"Ab"));
}

TEST_F(TimelineRecordTest, OldLayerSchemasAndNewerOnes)
{
    struct Case
    {
        const char* name;
        std::string fields;
        int cause;
        bool current, hidden, locked;
    } cases[] = {
        // Schema 3: multibyte name "L", old state 1 (locked), unused byte,
        // kind, parent, unused byte, mask flag.
        {"schema 3 locked", "03 01 4c 01 00 0000 00 00", 0, false, false, true},
        {"schema 3 hidden", "03 01 4c 00 00 0000 00 00", 0, false, true, false},
        {"schema 3 current", "03 01 4c 03 00 0000 00 00", 0, true, false, false},
        {"schema 14", "0e ff feff 00 00 00 00", 3, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPicLayer layer;
        Bytes bytes = NodeRecord();
        const Bytes fields = Hex(c.fields);
        bytes.insert(bytes.end(), fields.begin(), fields.end());
        EXPECT_EQ(Load(bytes, [&](CArchive& ar) { layer.Serialize(ar); }), c.cause);
        if (c.cause == 0) {
            EXPECT_EQ(layer.GetName(), CString(u"L"));
            EXPECT_EQ(layer.IsCurrent(), c.current);
            EXPECT_EQ(layer.IsHidden(), c.hidden);
            EXPECT_EQ(layer.IsLayerLocked(), c.locked);
        }
    }
}

TEST_F(TimelineRecordTest, SchemaTwelvePoseKindAndVersionSevenPoseLayer)
{
    // Schema 12 with kind 6 and a pose list of one entry.
    CPicLayer layer;
    Bytes bytes = NodeRecord();
    const Bytes fields = Hex("0c ff feff 00 00 00 00 ffffffff ff0000ff 00000000 01000000 06 0000 01 00 "
                             "01000000 07000000");
    bytes.insert(bytes.end(), fields.begin(), fields.end());
    ASSERT_EQ(Load(bytes, [&](CArchive& ar) { layer.Serialize(ar); }), 0);
    EXPECT_EQ(layer.GetLayerType(), CPicLayer::normalType);
    EXPECT_EQ(layer.GetAnimationType(), 2);
    EXPECT_EQ(layer.GetPoseList(), std::vector<int32_t>{7});

    // Saved for version 7 the pose layer is a plain layer of schema 11.
    const Bytes own = OwnFields<CPicObj>(layer, 7);
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own.front(), 11);
    EXPECT_EQ(own.size(), 1u + 4u + 3u + 4u + 4u + 4u + 4u + 1u + 2u + 2u);
}

// A page of layers stored and read back as an archive object.
CPicPage* RoundTrip(CPicPage& page, int version, int* cause)
{
    const Bytes bytes = Store(version, [&](CArchive& ar) { ar.WriteObject(&page); });
    CPicPage* back = nullptr;
    *cause = Load(bytes, [&](CArchive& ar) { ar >> back; });
    return back;
}

CPicLayer* AddLayer(CPicPage& page, const char16_t* name, int type = CPicLayer::normalType)
{
    auto* layer = new CPicLayer;
    layer->SetName(CString(name), false);
    page.AddChild(layer, CPicObj::kLast);
    layer->Create();
    if (type == CPicLayer::folderType)
        layer->SetFolder();
    else if (type == CPicLayer::guideType)
        layer->SetGuide(true);
    else if (type == CPicLayer::maskType)
        layer->SetClipper(true, false);
    return layer;
}

TEST_F(TimelineRecordTest, VersionFiveKeepsGuidesMasksAndFoldersApart)
{
    // Top row first: folder F over its child C, guide G over guided D,
    // mask M over masked K.
    CPicPage page;
    CPicLayer* k = AddLayer(page, u"K");
    CPicLayer* m = AddLayer(page, u"M", CPicLayer::maskType);
    CPicLayer* d = AddLayer(page, u"D");
    CPicLayer* g = AddLayer(page, u"G", CPicLayer::guideType);
    CPicLayer* c = AddLayer(page, u"C");
    CPicLayer* f = AddLayer(page, u"F", CPicLayer::folderType);
    k->AttachMask(m);
    d->AttachGuide(g);
    c->SetParentFolder(f);
    ASSERT_EQ(c->GetParentLayer(), f);

    for (int version : {5, 6, 7, 10, 130}) {
        SCOPED_TRACE(version);
        int cause = 0;
        CPicPage* back = RoundTrip(page, version, &cause);
        ASSERT_EQ(cause, 0);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->GetNumLayers(), 6);
        auto at = [&](int i) { return back->GetLayerFromIndex(i); };
        EXPECT_EQ(at(1)->GetName(), CString(u"C"));
        if (version == 5) {
            // No folders: the folder is a guide and its child stays apart.
            EXPECT_EQ(at(0)->GetLayerType(), CPicLayer::guideType);
        } else {
            EXPECT_EQ(at(0)->GetLayerType(), CPicLayer::folderType);
            EXPECT_EQ(at(1)->GetParentLayer(), at(0));
        }
        EXPECT_EQ(at(2)->GetLayerType(), CPicLayer::guideType);
        EXPECT_EQ(at(3)->GetParentLayer(), at(2));
        EXPECT_EQ(at(4)->GetLayerType(), CPicLayer::maskType);
        EXPECT_EQ(at(5)->GetParentLayer(), at(4));
        delete back;
    }
}

// The keyframe's own fields start with the schema, duration, key mode and
// acceleration; then the sound block.
TEST_F(TimelineRecordTest, KeyframeWithoutSoundWritesTheDefaults)
{
    CPicFrame frame;
    const Bytes own = OwnFields<CPicShape>(frame, 130);
    // 29, duration 1, key mode 0x2600, acceleration 0, id 0, count 0,
    // loops 1, sync 0, in 0, out 0x3FFFFFFF, zoom 0xFFFF.
    EXPECT_EQ(AsHex(Bytes(own.begin(), own.begin() + 24)),
              AsHex(Hex("1d 0100 0026 0000 0000 0000 0100 00 00000000 ffffff3f ffff")));

    CPicFrame back;
    const Bytes bytes = Store(130, [&](CArchive& ar) { frame.Serialize(ar); });
    ASSERT_EQ(Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }), 0);
    EXPECT_EQ(back.GetSoundData(), nullptr);
}

// A keyframe of the oldest form (schema 4) holds one old action record: a
// go-to-and-play of frame 5 reads as the statement's source text.
TEST_F(TimelineRecordTest, AnOldestKeyframeActionReadsAsItsScript)
{
    CPicFrame frame;
    const Bytes base = Store(130, [&](CArchive& ar) { frame.CPicShape::Serialize(ar); });
    CPicAction go;
    go.m_type = 10;
    go.m_frameNumber = 5;
    const Bytes action = Store(0, [&](CArchive& ar) { go.Serialize(ar); });
    Bytes bytes = base;
    const Bytes head = Hex("04 0100 0000 0000");
    bytes.insert(bytes.end(), head.begin(), head.end());
    bytes.insert(bytes.end(), action.begin(), action.end());
    CPicFrame back;
    ASSERT_EQ(Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }), 0);
    EXPECT_EQ(back.Actions().GetActionText(), CString(u"gotoAndPlay(5);\n"));
}

TEST_F(TimelineRecordTest, KeyframeSchemasByVersionAndNewerOnes)
{
    const std::pair<int, int> table[] = {{5, 21}, {6, 22}, {7, 23}, {8, 24}, {9, 26}, {10, 29}, {130, 29}};
    for (auto [version, schema] : table) {
        SCOPED_TRACE(version);
        CPicFrame frame;
        EXPECT_EQ(OwnFields<CPicShape>(frame, version).front(), schema);
    }
    CPicFrame frame;
    Bytes bytes = Store(130, [&](CArchive& ar) { frame.Serialize(ar); });
    const Bytes own = OwnFields<CPicShape>(frame, 130);
    bytes[bytes.size() - own.size()] = 30;
    CPicFrame back;
    EXPECT_EQ(Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }), 3);
}

TEST_F(TimelineRecordTest, KeyframeSoundEnvelopeEaseAndHintsComeBack)
{
    CSketchDoc doc;
    CMediaSound& sound = AddTestSound(doc, 12);

    CPicFrame frame;
    frame.SetKeyMode(CPicFrame::kClassicTween | 0x200);
    frame.SetSound(&sound);
    SoundEnvelope envelope;
    envelope.nPoints = 2;
    envelope.points[0] = {10, 20, 30};
    envelope.points[1] = {40, 50, 60};
    frame.SetSoundEnvelope(envelope);
    frame.SetSoundLoops(CSoundFrameData::kLoopForever);
    frame.SetSoundSyncMode(CSoundFrameData::kStream);
    frame.SetSoundZoomLevel(-1);
    frame.SetLabel(CString(u"here"), CPicFrame::kLabelComment);
    frame.Actions().SetActionText(CString(u"stop();"));
    CustomEase curve;
    curve.AppendPoint(EasePointOf(0, 0, 0, 0, 0.25, 0.1));
    curve.AppendPoint(EasePointOf(0.75, 0.9, 1, 1, 1, 1));
    frame.SetCustomEase(2, curve);
    auto* hint = new CMorphHintItem;
    hint->startPoint = {100, 200};
    hint->endPoint = {-5, 7};
    hint->tag = 3;
    frame.AddHint(hint);

    const Bytes bytes = Store(130, [&](CArchive& ar) { frame.Serialize(ar); }, &doc);
    CPicFrame back;
    ASSERT_EQ(Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }, &doc), 0);
    EXPECT_EQ(back.GetSound(), &sound);
    EXPECT_EQ(sound.useCount, 2);
    ASSERT_NE(back.GetSoundEnvelope(), nullptr);
    EXPECT_EQ(back.GetSoundEnvelope()->nPoints, 2);
    EXPECT_EQ(back.GetSoundEnvelope()->points[1], (SoundEnvelopePoint{40, 50, 60}));
    EXPECT_EQ(back.GetSoundLoops(), CSoundFrameData::kLoopForever);
    EXPECT_EQ(back.GetSoundSyncMode(), CSoundFrameData::kStream);
    EXPECT_EQ(back.GetSoundZoomLevel(), 65535);
    EXPECT_EQ(back.GetLabel(), CString(u"here"));
    EXPECT_EQ(back.GetLabelType(), CPicFrame::kLabelComment);
    EXPECT_EQ(back.Actions().GetActionText(), CString(u"stop();"));
    EXPECT_TRUE(back.HasCustomEase());
    ASSERT_NE(back.GetCustomEase(2), nullptr);
    EXPECT_EQ(*back.GetCustomEase(2), curve);
    ASSERT_NE(back.GetHints(), nullptr);
    ASSERT_EQ(back.GetHints()->GetCount(), 1);
    auto* readHint = static_cast<CMorphHintItem*>(back.GetHints()->GetHead());
    EXPECT_EQ(readHint->endPoint.x, -5);
    EXPECT_EQ(readHint->tag, 3u);

    // Without the document's sound the settings are consumed, not kept.
    CPicFrame orphan;
    ASSERT_EQ(Load(bytes, [&](CArchive& ar) { orphan.Serialize(ar); }), 0);
    EXPECT_FALSE(orphan.HasSound());
    EXPECT_EQ(orphan.GetLabel(), CString(u"here"));
}

TEST_F(TimelineRecordTest, SurplusEnvelopePointsAreConsumedAndDropped)
{
    CSketchDoc doc;
    CMediaSound& sound = AddTestSound(doc, 4);
    CPicFrame frame;
    frame.SetSound(&sound);
    frame.SetLabel(CString(u"after"), CPicFrame::kLabelName);
    Bytes bytes = Store(130, [&](CArchive& ar) { frame.Serialize(ar); }, &doc);
    const size_t own = OwnFields<CPicShape>(frame, 130).size();
    // Nine points in place of none: the count word follows the sound id.
    const size_t countAt = bytes.size() - own + 1 + 2 + 2 + 2 + 2;
    bytes[countAt] = 9;
    Bytes points;
    for (int i = 0; i < 9; ++i) {
        const Bytes p = Hex("00000000 0100 0200");
        points.insert(points.end(), p.begin(), p.end());
        points[points.size() - 8] = static_cast<uint8_t>(i);
    }
    bytes.insert(bytes.begin() + static_cast<long>(countAt + 2), points.begin(), points.end());

    CPicFrame back;
    ASSERT_EQ(Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }, &doc), 0);
    ASSERT_TRUE(back.HasSound());
    EXPECT_EQ(back.GetSoundEnvelope()->nPoints, 8);
    EXPECT_EQ(back.GetSoundEnvelope()->points[7].mark44, 7u);
    EXPECT_EQ(back.GetLabel(), CString(u"after"));
}

TEST_F(TimelineRecordTest, KeyframesWithoutFramesAreDroppedOnceTheLayerIsRead)
{
    CPicLayer layer;
    layer.Create()->SetDuration(3);
    CPicFrame* empty = layer.Create();
    layer.Create()->SetDuration(2);
    empty->SetDuration(0);
    const Bytes bytes = Store(130, [&](CArchive& ar) { layer.Serialize(ar); });
    CPicLayer back;
    ASSERT_EQ(Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }), 0);
    int count = 0;
    for (CPicObj* c = back.GetFirstChild(); c; c = c->GetNext())
        ++count;
    EXPECT_EQ(count, 2);
    EXPECT_EQ(back.GetNumFrames(), 5);
}

TEST_F(TimelineRecordTest, HintListsMustHoldOnlyHintsReadWithThem)
{
    // A hint list whose element is the keyframe itself (a reference back).
    CPicFrame frame;
    frame.AddHint(new CMorphHintItem);
    Bytes good = Store(130, [&](CArchive& ar) { ar.WriteObject(&frame); });
    CPicFrame* back = nullptr;
    ASSERT_EQ(Load(good, [&](CArchive& ar) { ar >> back; }), 0);
    delete back;

    // The element's class tag replaced by a reference to object 1 (the
    // keyframe): the read fails and frees what it made.
    const std::string name = "CMorphHintItem";
    auto at = std::search(good.begin(), good.end(), name.begin(), name.end());
    ASSERT_NE(at, good.end());
    // Back over the class tag, schema and name length to the element's tag.
    while (at != good.begin() && !(at[0] == 0xff && at[1] == 0xff))
        --at;
    Bytes bad(good.begin(), at);
    const Bytes ref = Hex("0100");
    bad.insert(bad.end(), ref.begin(), ref.end());
    back = nullptr;
    EXPECT_NE(Load(bad, [&](CArchive& ar) { ar >> back; }), 0);
    EXPECT_EQ(back, nullptr);
}

} // namespace timeline_record_tests
