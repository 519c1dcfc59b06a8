// The envelope editor's model: its geometry and zoom table, the record's
// levels in pixels and back, points added, hit and removed through mouse
// positions, in and out points, markers and the preset effects.
#include "Sound/SndEnvelopeModel.h"

#include <gtest/gtest.h>

#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocStage.h"
#include "ImportExport/tests/ImportTestSupport.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/PicFrame.h"
#include "playerengine/AuthorSound.h"

namespace {

// A 44.1 kHz sound of `samples` frames (no samples needed here).
CAuthorSound Sound44(uint32_t samples)
{
    CAuthorSound sound;
    // Rate code 3 stands in bits 2 and 3 and means 44,100 Hz. The stereo flag is left out, so the
    // sound is mono.
    sound.format = static_cast<uint16_t>(soundformat::k16Bit | 3 << 2);
    sound.nSamples = samples;
    return sound;
}

// A model of a 600 by 320 view with a sound set.
struct Fixture {
    // The model holds the address of the sound member, so a Fixture must not be copied or moved.
    // Declaring the sound first also makes it outlive the model on destruction.
    explicit Fixture(uint32_t samples = 441000) : sound(Sound44(samples)), model({0, 0, 600, 320})
    {
        model.SetSound(&sound, nullptr);
        model.SetInOut(0, static_cast<int>(samples));
    }
    CAuthorSound sound;
    SndEnvelopeModel model;
};

TEST(SndEnvelopeModel, GeometryAndZoomTable)
{
    Fixture f;
    const SndEnvelopeModel& m = f.model;
    // The panes leave 7.5 pixels free on the left and the right: 600 - 15 = 585 pixels of width,
    // the divisor of the zoom table below.
    EXPECT_FLOAT_EQ(7.5f, m.envelope1Rect.x);
    EXPECT_FLOAT_EQ(8.5f, m.envelope1Rect.y);
    EXPECT_FLOAT_EQ(585.0f, m.envelope1Rect.w);
    EXPECT_FLOAT_EQ(131.0f, m.envelope1Rect.h);
    EXPECT_FLOAT_EQ(173.5f, m.envelope2Rect.y);
    EXPECT_FLOAT_EQ(144.0f, m.rulerArea.y);
    // Level 2 fits one second into a pane, 44,100 / 585 = 75 samples a pixel after truncation;
    // level 8 fits 120 seconds, 9,046 samples a pixel.
    EXPECT_EQ(44100 / 585, m.samplesPerPixel[2]);
    EXPECT_EQ(5292000 / 585, m.samplesPerPixel[8]);
    EXPECT_EQ(2, m.GetZoomLevel());
    // The width uses the truncated 75, so ten seconds take 441,000 / 75 = 5,880 pixels and not
    // 5,850.
    EXPECT_EQ(441000 / (44100 / 585), m.CalcSoundWidth());

    SndEnvelopeModel narrow({0, 0, 15, 320});
    CAuthorSound sound = Sound44(1000);
    narrow.SetSound(&sound, nullptr);
    EXPECT_EQ(0, narrow.samplesPerPixel[0]) << "a view under 16 pixels has no zoom table";
    // With zero samples per pixel the conversions have to give 0 instead of dividing by it.
    EXPECT_EQ(0, narrow.CalcXPosition(5000));
    EXPECT_EQ(0, narrow.CalcDuration44(10));
    EXPECT_EQ(0, narrow.CalcSoundWidth());
}

TEST(SndEnvelopeModel, ZoomStaysWithinItsLevels)
{
    Fixture f;
    // Zooming up lowers the level: two steps lead from the default 2 to 0, and eight steps down
    // then reach the last level, 8.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(f.model.ZoomUp());
    EXPECT_FALSE(f.model.ZoomUp());
    EXPECT_FALSE(f.model.CanZoomUp());
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(f.model.ZoomDown());
    EXPECT_FALSE(f.model.ZoomDown());
    EXPECT_FALSE(f.model.CanZoomDown());
}

TEST(SndEnvelopeModel, LevelsGoToPixelsAndBackRoundingHalfUp)
{
    Fixture f;
    SoundEnvelope envelope;
    // A full level of 32,768 is the pane's 131 pixels, so 16,384 becomes 65.5 pixels before
    // rounding.
    envelope.Append({1000, 16384, 32768});
    envelope.Append({5000, 0, 100});
    f.model.SetEnvelope(envelope);
    ASSERT_EQ(2, f.model.pointCount);
    EXPECT_EQ(66, f.model.levels1[0]) << "65.5 pixels round up";
    EXPECT_EQ(131, f.model.levels2[0]);
    EXPECT_EQ(1000, f.model.marks[0]);
    SoundEnvelope back;
    f.model.GetEnvelope(&back);
    ASSERT_EQ(2, back.nPoints);
    // The trip through pixels loses precision: 66 x 32,768 / 131 is 16,509, not the 16,384 put in.
    // One pixel is worth about 250 units; only the marks come back exactly.
    EXPECT_EQ(16509, back.points[0].level0);
    EXPECT_EQ(32768, back.points[0].level1);
    EXPECT_EQ(5000u, back.points[1].mark44);

    // An empty record, or no sound: one full point at the in point.
    SndEnvelopeModel bare({0, 0, 600, 320});
    bare.SetEnvelope(SoundEnvelope{});
    EXPECT_EQ(1, bare.pointCount);
    EXPECT_EQ(131, bare.levels1[0]);
    bare.GetEnvelope(&back);
    EXPECT_EQ(0, back.nPoints) << "without a sound the record stays empty";
}

TEST(SndEnvelopeModel, PointsAddedBetweenNeighboursTakeTheOtherChannelsLine)
{
    Fixture f;
    SndEnvelopeModel& m = f.model;
    // AddEnvelopePoint is called directly here, so the test itself has to say which channel is
    // edited and which one is interpolated.
    m.activeLevels = m.levels1;
    m.otherLevels = m.levels2;
    m.activeRect = m.envelope1Rect;
    m.otherRect = m.envelope2Rect;
    // At the usual 75 samples a pixel, mark 2,000 would truncate to pixel 26, which is 1,950; at
    // 100 it is pixel 20 and returns as 2,000.
    m.samplesPerPixel[2] = 100;  // whole pixels fall on whole hundreds
    m.pointCount = 2;
    m.marks[0] = 1000;
    m.marks[1] = 3000;
    m.levels1[0] = m.levels2[0] = 100;
    m.levels1[1] = m.levels2[1] = 20;
    PointT<float> p{static_cast<float>(2000 / m.samplesPerPixel[2]), 50};
    ASSERT_EQ(1, m.AddEnvelopePoint(1, p));
    EXPECT_EQ(3, m.pointCount);
    EXPECT_EQ(2000, m.marks[1]);
    EXPECT_EQ(50, m.levels1[1]);
    // The other channel takes the line between its neighbours at the new mark: halfway from 1,000
    // to 3,000, so 100 + (20 - 100) / 2 = 60. The edited channel takes the mouse's 50.
    EXPECT_EQ(60, m.levels2[1]);
    EXPECT_EQ(3000, m.marks[2]);

    // Neighbours at one mark: the left one's level, no division by zero.
    m.marks[0] = m.marks[2] = 2000;
    m.levels2[0] = 77;
    PointT<float> same{static_cast<float>(2000 / m.samplesPerPixel[2]), 10};
    ASSERT_EQ(1, m.AddEnvelopePoint(1, same));
    EXPECT_EQ(77, m.levels2[1]);

    while (m.pointCount < 8)
        m.AddEnvelopePoint(m.pointCount, p);
    // Eight points is the limit. A refused insertion returns -1, while a successful one returns
    // the index of the new point.
    EXPECT_EQ(-1, m.AddEnvelopePoint(3, p)) << "a ninth point";
    EXPECT_EQ(-1, m.AddEnvelopePoint(8, p));
    // With eight points the valid indexes are 0 to 7, so 8 is refused and the count stays as it
    // was.
    EXPECT_EQ(-1, m.RemoveEnvelopePoint(8));
    EXPECT_EQ(0, m.RemoveEnvelopePoint(0));
    EXPECT_EQ(7, m.pointCount);
}

TEST(SndEnvelopeModel, MouseDownsHitHandlesAddPointsOrPickMarkers)
{
    Fixture f;
    SndEnvelopeModel& m = f.model;
    // An empty record leaves one full point at the in point, which here is the left edge of the
    // pane.
    m.SetEnvelope(SoundEnvelope{});
    // In the first pane, far right of the only point: a new point.
    EXPECT_TRUE(m.ValidatePoint({300, 60}));
    EXPECT_EQ(SndEnvelopeModel::kChannel1, m.hitMode);
    EXPECT_EQ(1, m.selectedPoint);
    EXPECT_EQ(2, m.pointCount);
    // There is no right neighbour to interpolate towards, so the full level of the first point,
    // 131 pixels, is carried on.
    EXPECT_EQ(131, m.levels2[1]) << "the other channel keeps its last level";
    // The same place again hits the new handle.
    EXPECT_TRUE(m.ValidatePoint({300, 60}));
    EXPECT_EQ(1, m.selectedPoint);
    EXPECT_EQ(2, m.pointCount);
    // The second pane edits the second channel.
    EXPECT_TRUE(m.ValidatePoint({150, 250}));
    EXPECT_EQ(SndEnvelopeModel::kChannel2, m.hitMode);
    // Position 150 lies between the points at the left edge and at 300, so the new point becomes
    // index 1 and the earlier one moves to 2.
    EXPECT_EQ(1, m.selectedPoint);
    EXPECT_EQ(3, m.pointCount);
    // The markers lie in the ruler; elsewhere nothing is hit.
    EXPECT_TRUE(m.ValidatePoint({5, 150}));
    EXPECT_EQ(SndEnvelopeModel::kInMarker, m.hitMode);
    EXPECT_FLOAT_EQ(2.0f, m.markerGrabOffset);
    EXPECT_FALSE(m.ValidatePoint({598, 315}));
    // A miss returns false but keeps the previous hit mode, so the mode means something only after
    // a true result.
    EXPECT_EQ(SndEnvelopeModel::kInMarker, m.hitMode);

    // With eight points a mouse down in empty space picks the nearest one.
    while (m.pointCount < 8)
        m.ValidatePoint({static_cast<float>(400 + m.pointCount * 20), 60});
    ASSERT_EQ(8, m.pointCount);
    EXPECT_TRUE(m.ValidatePoint({590, 20}));
    EXPECT_EQ(8, m.pointCount);
    // The last point added, at 540, is the nearest to 590 and has the highest index.
    EXPECT_EQ(7, m.selectedPoint);
}

TEST(SndEnvelopeModel, InAndOutPointsFollowTheSound)
{
    Fixture f(44100);
    SndEnvelopeModel& m = f.model;
    EXPECT_EQ(44100, m.GetTrueSoundOut());
    CAuthorSound shorter = Sound44(22050);
    m.SetSound(&shorter, nullptr);
    EXPECT_EQ(22050, m.GetTrueSoundOut()) << "an out point at the old end moves to the new end";
    m.SetLoops(3);
    // 50,000 is past one play of 22,050 samples but inside three plays, 66,150, so it stands as
    // the out point.
    m.SetInOut(100, 50000);
    EXPECT_EQ(50000, m.GetTrueSoundOut());
    RectT<float> marker;
    m.CalcSoundMarkerRect(70000, marker);
    // The marker is 4 pixels wide and centred on its mark, hence the 2 taken off after the pane's
    // left edge of 7.5.
    EXPECT_FLOAT_EQ(static_cast<float>(m.CalcXPosition(22050)) + 7.5f - 2, marker.x)
        << "beyond the looped length: drawn at the end of one play";
    EXPECT_FLOAT_EQ(4.0f, marker.w);
    EXPECT_FLOAT_EQ(21.0f, marker.h);
    m.ResetInOut();
    EXPECT_EQ(0, m.GetSoundIn());
    // Resetting returns the out point to the end of a single play, although three loops are still
    // set.
    EXPECT_EQ(22050, m.GetTrueSoundOut());
}

TEST(SndEnvelopeModel, PresetEffectsRoundTrip)
{
    Fixture f(100000);
    for (int effect = 0; effect <= 6; ++effect) {
        SoundEnvelope envelope;
        f.model.GetEnvelopeFromEffect(effect, &envelope);
        EXPECT_EQ(effect, f.model.GetEffectFromEnvelope(envelope)) << effect;
    }
    SoundEnvelope fadeOut;
    f.model.GetEnvelopeFromEffect(SndEnvelopeModel::kFadeOut, &fadeOut);
    // The fade out takes the last quarter of the play: it starts at 100,000 x 3 / 4.
    EXPECT_EQ(75000u, fadeOut.points[0].mark44);
    fadeOut.points[1].level1 = 5;
    // Presets are matched exactly. One level off by 5 already gives 7, the result for an envelope
    // that is none of the presets.
    EXPECT_EQ(7, f.model.GetEffectFromEnvelope(fadeOut));
    SoundEnvelope three;
    three.nPoints = 3;
    EXPECT_EQ(7, f.model.GetEffectFromEnvelope(three));

    SndEnvelopeModel bare({0, 0, 600, 320});
    // The missing sound is tested before the points are, so even an envelope that matches no
    // preset gives 0.
    EXPECT_EQ(0, bare.GetEffectFromEnvelope(fadeOut)) << "no sound";
}

TEST(SndEnvelopeModel, EveryStandardEnvelopeNamesItsEffect)
{
    const int64_t out = 4000;
    Fixture f(8000);
    // The out point is half the sound's length, which shows that the preset marks are measured
    // against the out point: a quarter of 4,000 is 1,000, and three quarters are 3,000.
    f.model.soundOut = static_cast<int>(out);
    struct Case {
        std::vector<SoundEnvelopePoint> points;
        int effect;
    };
    // Each point is its mark followed by the levels of the first and the second channel. The rows
    // giving 7 miss a preset by one value, such as mark 999 for 1,000, or have the wrong number of
    // points.
    const Case cases[] = {
        {{{0, 32768, 32768}}, 0},
        {{{0, 32768, 0}}, 1},
        {{{0, 0, 32768}}, 2},
        {{{0, 32768, 0}, {4000, 0, 32768}}, 3},
        {{{0, 0, 32768}, {4000, 32768, 0}}, 4},
        {{{0, 0, 0}, {1000, 32768, 32768}}, 5},
        {{{3000, 32768, 32768}, {4000, 0, 0}}, 6},
        {{{3000, 32768, 32768}, {4000, 0, 5}}, 7},
        {{{0, 100, 32768}}, 7},
        {{{0, 0, 0}, {999, 32768, 32768}}, 7},
        {{{0, 1, 1}, {10, 1, 1}, {20, 1, 1}}, 7},
        {{}, 7},
    };
    for (const Case& c : cases) {
        SoundEnvelope envelope;
        for (const auto& p : c.points)
            envelope.Append(p);
        SCOPED_TRACE(c.effect);
        EXPECT_EQ(f.model.GetEffectFromEnvelope(envelope), c.effect);
    }
    SoundEnvelope left;
    left.Append({0, 32768, 0});
    SndEnvelopeModel bare({0, 0, 600, 320});
    // The same envelope would be effect 1 on a model that has a sound.
    EXPECT_EQ(bare.GetEffectFromEnvelope(left), 0) << "no sound";
}

TEST(SndEnvelopeModel, InitTakesTheFramesSoundSettingsAndTheDocumentsRate)
{
    importtest::ImportDocument document;
    // The stage's rate is 16.16 fixed point, and Init passes it on unchanged.
    StageOf(*document.doc).SetFrameRate(24 << 16);
    auto* item = new CMediaSound;
    item->Create(document.doc, true);
    item->sound = Sound44(441000);
    CPicFrame* frame = document.frame;
    frame->SetSound(item);
    frame->SetSoundInPoint44(1000);
    frame->SetSoundOutPoint44(50000);
    frame->SetSoundZoomLevel(5);
    // Mode 3 is the one mode Init turns into syncSound; mode 0 below gives false.
    frame->SetSoundSyncMode(3);
    SoundEnvelope envelope;
    envelope.Append({0, 32768, 0});
    envelope.Append({44100, 0, 32768});
    frame->SetSoundEnvelope(envelope);

    SndEnvelopeModel model({0, 0, 600, 320});
    model.Init(frame, document.doc, 2, 1);
    // The addresses are compared because the model has to refer to the item's own sounds, not to
    // copies.
    EXPECT_EQ(model.sound, &item->sound);
    EXPECT_EQ(model.drawSound, &item->cacheSound);
    EXPECT_EQ(model.loops, 2);
    EXPECT_EQ(model.GetSoundIn(), 1000);
    EXPECT_EQ(model.GetTrueSoundOut(), 50000);
    EXPECT_EQ(model.GetZoomLevel(), 5);
    EXPECT_EQ(model.pointCount, 2);
    SoundEnvelope back;
    model.GetEnvelope(&back);
    EXPECT_EQ(back.Count(), 2);
    // The marks pass through Init and back without going through pixels, so they are exact.
    EXPECT_EQ(back.points[1].mark44, 44100u);
    EXPECT_EQ(model.frameNumber, 0);
    EXPECT_EQ(model.frameRate, 24 << 16);
    EXPECT_TRUE(model.syncSound);
    EXPECT_EQ(model.numFrames, frame->GetDuration());
    EXPECT_TRUE(model.frameDisplay);

    // A stored zoom level out of range is the default; an out point past
    // the sound is its end; without a document the rate is 12 a second.
    frame->SetSoundZoomLevel(9);
    frame->SetSoundOutPoint44(CSoundFrameData::kWholeSound);
    frame->SetSoundSyncMode(0);
    SndEnvelopeModel other({0, 0, 600, 320});
    other.Init(frame, nullptr, 1, 0);
    EXPECT_EQ(other.GetZoomLevel(), 2);
    EXPECT_EQ(other.GetTrueSoundOut(), 441000);
    EXPECT_EQ(other.frameRate, 0xC0000);
    EXPECT_FALSE(other.syncSound);
    EXPECT_FALSE(other.frameDisplay);
    frame->SetSound(nullptr);

    // A null frame leaves the model as it was.
    SndEnvelopeModel untouched({0, 0, 600, 320});
    untouched.Init(nullptr, document.doc, 3, 1);
    // The 3 passed as the loop count must not arrive: Init returns before it stores anything.
    EXPECT_EQ(untouched.loops, 0);
    EXPECT_EQ(untouched.sound, nullptr);
}

} // namespace
