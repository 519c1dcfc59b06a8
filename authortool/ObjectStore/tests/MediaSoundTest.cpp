// Sound items: records by document version, content, info text, frame
// length, the element's values, keyframes that play them, preview and undo;
// the sound object of the tree and the publish profiles' audio record.
#include "ObjectStore/MediaSound.h"

#include <gtest/gtest.h>

#include <lame/lame.h>

#include <cmath>
#include <cstring>

#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicSoundCreator.h"
#include "ObjectStore/MediaVideo.h"
#include "ObjectStore/ClipContext.h"
#include "Utility/MasterHandlers.h"
#include "playerengine/AuthorSound.h"
#include "RecordBytes.h"
#include "TestDocument.h"
#include "XKS/WadrelClient.h"
#include "XKSRecorder.h"

namespace mediasoundtest {

using recordtest::Bytes;

// Shares one document per test. TearDown drops the document's media state while the document is
// still alive, since members are destroyed after it.
class MediaSoundTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ObjectStoreClassInit();
        wadr::CWadrel::InitClient();
    }
    void TearDown() override { ForgetMediaDocument(&doc); }

    CSketchDoc doc;
};

// A 16-bit stereo 44 kHz sound of `samples` samples with its buffer.
void MakePcm(CMediaSound& item, uint32_t samples)
{
    // Format and count come first because SizeBytes() is worked out from them. In 0x0F the low bit
    // means stereo, the next 16 bit, and the two above hold the rate code 3 for 44 kHz; 100
    // samples take 100 * 2 * 2 = 400 bytes.
    item.sound.format = 0x0F;
    item.sound.nSamples = samples;
    item.sound.samples = CSampleBuffer::Create(item.sound.SizeBytes());
    item.sound.dataLen = static_cast<uint32_t>(item.sound.SizeBytes());
    // The pattern depends on the index alone, so two sounds of the same length get identical
    // bytes. The Equal test relies on that.
    for (size_t i = 0; i < item.sound.samples->Size(); ++i)
        item.sound.Data()[i] = static_cast<uint8_t>(i * 7);
}

TEST_F(MediaSoundTest, RecordSchemasFollowTheSaveVersion)
{
    // Pairs a save version with the schema byte and compression value it must produce. Version 0
    // and the high version 130 both get the newest schema, 10.
    struct Case
    {
        int version;
        uint8_t schema;
        int16_t compressionWritten;
    };
    // Schema 7 knows no Speech: it writes the document's settings (-1).
    const Case cases[] = {{5, 7, -1}, {6, 8, 18}, {7, 9, 18}, {8, 10, 18}, {130, 10, 18}, {0, 10, 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CMediaSound item;
        item.streamName = u"M 1";
        item.SetLabel(u"beep");
        item.sound.format = 0x0E;
        item.sound.nSamples = 300;
        // Format 0x0E is 16 bit mono, so 300 samples take 600 bytes.
        item.sound.dataLen = 600;
        item.exportCompression = CMediaSound::kSpeech;
        item.exportOptions = 10;
        item.useImportedMP3Quality = true;
        item.reservedText = u"kept";
        item.reservedValue = 77;
        Bytes bytes = recordtest::Store(c.version, [&](CArchive& ar) { item.Serialize(ar); });
        // A second item with the same stream name and label stores just the base class part,
        // through the qualified call. Its length marks where the sound's own bytes begin, so a
        // differing name or label would shift every offset checked below.
        CMediaSound base;
        base.streamName = u"M 1";
        base.SetLabel(u"beep");
        const Bytes baseBytes = recordtest::Store(c.version, [&](CArchive& ar) { base.CMediaElem::Serialize(ar); });
        ASSERT_GT(bytes.size(), baseBytes.size());
        const Bytes own(bytes.begin() + static_cast<long>(baseBytes.size()), bytes.end());
        EXPECT_EQ(own[0], c.schema);
        int16_t compression = 0;
        // The 16-bit compression value sits at offset 9 of the sound's own part. Copying it avoids
        // a read from an odd address.
        std::memcpy(&compression, own.data() + 9, 2);
        EXPECT_EQ(compression, c.compressionWritten);

        CMediaSound back;
        ASSERT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }), 0);
        EXPECT_EQ(back.sound.format, 0x0E);
        EXPECT_EQ(back.sound.nSamples, 300u);
        EXPECT_EQ(back.sound.dataLen, 600u);
        EXPECT_EQ(back.exportOptions, 10);
        EXPECT_EQ(back.exportCompression, c.compressionWritten);
        EXPECT_TRUE(back.useImportedMP3Quality);
        // The two reserved fields joined the record one schema at a time. Loading schema 7 or 8
        // leaves both at their defaults, and schema 9 brings back the text but not the value.
        EXPECT_EQ(back.reservedText, c.schema >= 9 ? CString(u"kept") : CString());
        EXPECT_EQ(back.reservedValue, c.schema >= 10 ? 77 : 0);
    }
}

TEST_F(MediaSoundTest, OldAndDamagedRecords)
{
    CMediaSound base;
    base.streamName = u"M 1";
    const Bytes head = recordtest::Store(6, [&](CArchive& ar) { base.CMediaElem::Serialize(ar); });
    // Puts hand-written sound bytes behind a valid base record, so a test spells out only the part
    // it is about.
    auto withHead = [&](const Bytes& own) {
        Bytes bytes = head;
        bytes.insert(bytes.end(), own.begin(), own.end());
        return bytes;
    };
    // Schema 3: format plus 4, no settings.
    CMediaSound three;
    // The bytes are schema 3, format 0x000A and count 0x00000010. Adding 4 moves the rate code up
    // one step: 10 + 4 = 14 = 0x0E, with 16 bit and mono unchanged.
    ASSERT_EQ(recordtest::Load(withHead(recordtest::Hex("03 0a 00 10 00 00 00")),
                               [&](CArchive& ar) { three.Serialize(ar); }),
              0);
    EXPECT_EQ(three.sound.format, 0x0E);
    EXPECT_EQ(three.sound.nSamples, 16u);
    EXPECT_EQ(three.exportOptions, -1);
    EXPECT_EQ(three.exportCompression, -1);
    // Schema 2 replaces the source path first.
    CMediaSound two;
    // After the schema byte comes a string of length 5, "a\b.w", whose backslash is read as a
    // slash. Then follow format 0, which becomes 4, and a count of 1.
    ASSERT_EQ(recordtest::Load(withHead(recordtest::Hex("02 05 61 5c 62 2e 77  00 00 01 00 00 00")),
                               [&](CArchive& ar) { two.Serialize(ar); }),
              0);
    EXPECT_EQ(two.GetSourcePath(), CString(u"a/b.w"));
    EXPECT_EQ(two.sound.format, 4);
    // A schema above 10 is refused with cause 3.
    CMediaSound future;
    // 0x0b is 11. The few bytes after it do not matter, because the schema byte decides the
    // refusal.
    EXPECT_EQ(recordtest::Load(withHead(recordtest::Hex("0b 00 00")), [&](CArchive& ar) { future.Serialize(ar); }),
              3);
}

TEST_F(MediaSoundTest, ContentRoundTripsAndCountsBeyondTheStreamAreRefused)
{
    CMediaSound item;
    // 0x2F marks compressed data, so the stored length is dataLen, 5 bytes, and does not follow
    // from the 1152 samples. The cache sound 0x01 is 8 bit stereo: 3 samples * 2 channels = 6
    // bytes.
    item.sound.format = 0x2F;
    item.sound.nSamples = 1152;
    item.sound.dataLen = 5;
    item.sound.samples = CSampleBuffer::Create(5);
    std::memcpy(item.sound.Data(), "abcde", 5);
    item.cacheSound.format = 0x01;
    item.cacheSound.nSamples = 3;
    item.cacheSound.samples = CSampleBuffer::Create(6);
    std::memcpy(item.cacheSound.Data(), "uvwxyz", 6);
    const Bytes content = recordtest::Store(0, [&](CArchive& ar) { item.SerializeContent(ar); });
    // The order is the five sound bytes, one byte 01, then the six cache bytes. No lengths are
    // written.
    EXPECT_EQ(recordtest::AsHex(content), "61 62 63 64 65 01 75 76 77 78 79 7a");

    CMediaSound back;
    // Since the content carries no lengths, the formats, counts and dataLen must be in place
    // before loading, as the item's record would have set them.
    back.sound.format = 0x2F;
    back.sound.nSamples = 1152;
    back.sound.dataLen = 5;
    back.cacheSound.format = 0x01;
    back.cacheSound.nSamples = 3;
    ASSERT_EQ(recordtest::Load(content, [&](CArchive& ar) { back.SerializeContent(ar); }), 0);
    ASSERT_TRUE(back.Loaded());
    EXPECT_EQ(std::memcmp(back.cacheSound.Data(), "uvwxyz", 6), 0);
    // Loading the content does not count as a use of the item.
    EXPECT_EQ(back.useCount, 0);

    // A record that claims more samples than the content holds loads
    // nothing (and claims no memory for them).
    CMediaSound greedy;
    greedy.sound.format = 0x0F;
    // 0x10000000 samples of 4 bytes would be 1 GiB, against a content of 12 bytes.
    greedy.sound.nSamples = 0x10000000;
    EXPECT_NE(recordtest::Load(content, [&](CArchive& ar) { greedy.SerializeContent(ar); }), 0);
    EXPECT_FALSE(greedy.Loaded());
}

TEST_F(MediaSoundTest, InfoTextAndFrameLength)
{
    CMediaSound item;
    item.sound.format = 0x0F;
    item.sound.nSamples = 141125;   // 3.2 s, 564,500 bytes
    CString text;
    item.GetSourceFileFormat(text);
    EXPECT_EQ(text, CString(u"44 kHz Stereo 16 Bit 3.2 s 564.5 kB"));
    item.sound.format = 0x00;
    // One byte per sample at about 5512 samples per second gives 1.0 s and 5.5 kB, where a kB is
    // 1000 bytes.
    item.sound.nSamples = 5512;
    item.GetSourceFileFormat(text);
    EXPECT_EQ(text, CString(u"5 kHz Mono 8 Bit 1.0 s 5.5 kB"));

    // 1.99 s at 12 frames per second: 23 frames; 1 without a document.
    item.sound.format = 0x0F;
    // 87759 / 44100 * 12 is about 23.88, so a part of a frame is dropped and not rounded up.
    item.sound.nSamples = 87759;
    EXPECT_EQ(item.GetFrameLength(), 1);
    // The rate is 16.16 fixed point. It takes effect for the item once SetDocument connects the
    // two.
    doc.SetFrameRate(12 << 16);
    item.SetDocument(&doc);
    EXPECT_EQ(item.GetFrameLength(), 23);
}

TEST_F(MediaSoundTest, ReadXKSClampsOptionsAndCacheFormat)
{
    struct Case
    {
        int options, cacheFormat;
        int32_t storedOptions;
        uint16_t storedCache;
    };
    // Option 16 falls back to 0, while -5 becomes -1, the value for the document's settings. A
    // cache format of 16 becomes 0, and 7 and 9 pass unchanged.
    for (const Case& c : {Case{16, 0, 0, 0}, Case{-5, 16, -1, 0}, Case{7, 9, 7, 9}}) {
        CMediaSound item;
        wadr::CXKSDOMMediaItem record;
        ASSERT_TRUE(item.ReadXKS(record, "a.mp3", "M 1 1.dat", "", wadr::CXKSoundFormatType(47), 10, c.options, 8,
                                 20, true, wadr::CXKSoundFormatType(c.cacheFormat), 5, false, false));
        EXPECT_EQ(item.exportOptions, c.storedOptions);
        EXPECT_EQ(item.cacheSound.format, c.storedCache);
        EXPECT_EQ(item.sound.format, 0);   // above 15
        EXPECT_EQ(item.exportCompression, 8);
    }
    // A re-imported item keeps its format; options are still taken.
    CMediaSound kept;
    kept.sound.format = 0x2F;
    wadr::CXKSDOMMediaItem record;
    kept.ReadXKS(record, "", "", "", wadr::CXKSoundFormatType(3), 1, 2, 3, 4, false, wadr::CXKSoundFormatType(1), 5,
                 false, true);
    EXPECT_EQ(kept.sound.format, 0x2F);
    EXPECT_EQ(kept.exportOptions, 2);
    // Compression 3 was passed but -1 stays: the re-import takes the options and leaves the
    // compression alone.
    EXPECT_EQ(kept.exportCompression, -1);
}

TEST_F(MediaSoundTest, FindSoundEqualAndKeyframes)
{
    CMediaSound& a = AddTestSound(doc, 3);
    a.SetLabel(u"Kick");
    MakePcm(a, 100);
    CMediaSound& b = AddTestSound(doc, 4);
    b.SetLabel(u"kick");
    MakePcm(b, 100);
    EXPECT_EQ(CMediaSound::FindSound(&doc, 3), &a);
    // The typed zero selects the overload by media number; a bare 0 could also convert to a null
    // name pointer.
    EXPECT_EQ(CMediaSound::FindSound(&doc, uint16_t{0}), nullptr);
    // By name, ignoring case: the first of the (name-sorted) media list;
    // an item in the trash is passed over.
    CMediaSound* firstKick = CMediaSound::FindSound(&doc, u"KICK");
    // The labels differ in case alone, so either item may sort first. The test accepts both orders
    // and names the other one the second match.
    ASSERT_TRUE(firstKick == &a || firstKick == &b);
    CMediaSound* secondKick = firstKick == &a ? &b : &a;
    EXPECT_EQ(CMediaSound::FindSound(nullptr, uint16_t{3}), nullptr);
    firstKick->SetParentIDDirect(kTrashFolderID);
    // The lookup by number passes over the trash as well, not just the lookup by name.
    EXPECT_EQ(CMediaSound::FindSound(&doc, firstKick->mediaNumber), nullptr);
    EXPECT_EQ(CMediaSound::FindSound(&doc, u"kick"), secondKick);
    // Takes the item out of the trash again for the steps below.
    firstKick->SetParentIDDirect(kNoParentID);

    // Equal: same name, format, count and samples.
    EXPECT_FALSE(a.Equal(&b));   // the names differ in case
    b.SetLabel(u"Kick");
    EXPECT_TRUE(a.Equal(&b));
    // One changed bit in 400 bytes is enough to make the sounds differ.
    b.sound.Data()[10] ^= 1;
    EXPECT_FALSE(a.Equal(&b));

    // Keyframes of a scene that play the item.
    auto* scene = new CDocumentPage(&doc);
    // The page gets its owner and content before the document takes the scene. The test hands
    // these objects over and deletes none of them.
    auto* root = new CPicPage;
    root->SetOwner(scene);
    scene->SetContent(root);
    doc.AddPage(scene, nullptr);
    auto* layer = new CPicLayer;
    root->AddChild(layer);
    CPicFrame* first = layer->Create();
    CPicFrame* second = layer->Create();
    first->SetSound(&a);
    second->SetSound(&a);
    EXPECT_EQ(a.GetUsageForLibrary(), 2);
    EXPECT_EQ(b.GetUsageForLibrary(), 0);
    // The count is taken as a baseline so that the checks measure the change: two keyframes add 2
    // on replacement and give 2 back on deletion.
    const int uses = b.useCount;
    a.ReplaceInstances(&b);
    EXPECT_EQ(first->GetSound(), &b);
    EXPECT_EQ(b.GetUsageForLibrary(), 2);
    EXPECT_EQ(b.useCount, uses + 2);
    b.DeleteInstances(false);
    EXPECT_FALSE(first->HasSound());
    EXPECT_EQ(b.useCount, uses);

    // An item going away leaves its keyframes.
    second->SetSound(&a);
    a.UpdateObj(root, CMediaElem::kUpdateGone);
    EXPECT_FALSE(second->HasSound());
}

// Records the messages shown.
class ShownMessages : public kestoprocore::alerts::AlertHandler
{
public:
    // Takes the place of the current alert handler for the life of this object. The destructor
    // puts the previous one back, so the messages are captured for one scope.
    ShownMessages() { m_previous = kestoprocore::alerts::InstallMasterAlertHandler(this); }
    ~ShownMessages() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
    std::vector<std::u16string> texts;

protected:
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        // The text is kept and 0 returned as the answer, so no dialog holds up the test.
        texts.push_back(text);
        return 0;
    }

private:
    AlertHandler* m_previous = nullptr;
};

TEST_F(MediaSoundTest, KeyframeChannelsCarryTheSettingsAndStreamsEndWithTheSpan)
{
    CMediaSound& item = AddTestSound(doc, 5);
    // 100000 samples last about 54 frames, far more than the ten-frame span, so it is the span and
    // not the sound's end that cuts the stream.
    MakePcm(item, 100000);
    // The exact length would be 44100 / 24 = 1837.5 samples. With 1840, ten frames end at 18400
    // and not at 18375.
    doc.SetFrameRate(24 << 16);  // a frame lasts 1840 samples at 44 kHz (as the document rounds it)
    auto* scene = new CDocumentPage(&doc);
    auto* root = new CPicPage;
    root->SetOwner(scene);
    scene->SetContent(root);
    doc.AddPage(scene, nullptr);
    auto* layer = new CPicLayer;
    root->AddChild(layer);
    CPicFrame* frame = layer->Create();
    frame->SetDuration(10);
    EXPECT_EQ(frame->CreateSound(), nullptr);  // no sound yet

    frame->SetSound(&item);
    struct Case
    {
        const char* name;
        int sync;
        int32_t in, out;
        int32_t wantOut;
        int wantFlags;
    };
    // For a stream the end is the smaller of the out point and the in point plus the span: 1000 +
    // 10 * 1840 = 19400, while 9000 lies below 18400 and stays. Events and starts keep their out
    // point however short the span is.
    for (const Case& c : {Case{"event keeps its out point", 0, 0, 0x3FFFFFFF, 0x3FFFFFFF, 0},
                          Case{"start", 1, 0, 50000, 50000, 1},
                          Case{"stream ends with ten frames", 3, 0, 0x3FFFFFFF, 18400, 0},
                          Case{"stream from its in point", 3, 1000, 0x3FFFFFFF, 19400, 0},
                          Case{"stream shorter than its span", 3, 0, 9000, 9000, 0}}) {
        SCOPED_TRACE(c.name);
        frame->SetSoundSyncMode(c.sync);
        frame->SetSoundInPoint44(c.in);
        frame->SetSoundOutPoint44(c.out);
        frame->SetSoundLoops(3);
        CAuthorSoundChannel* channel = frame->CreateSound();
        ASSERT_NE(channel, nullptr);
        // The caller holds the sole reference, so the Release() at the end of the loop body gives
        // the channel up before the next case.
        EXPECT_EQ(channel->RefCount(), 1);
        EXPECT_TRUE(channel->SoundCompare(&item.sound));
        EXPECT_EQ(channel->inPoint44, c.in);
        EXPECT_EQ(channel->outPoint44, c.wantOut);
        EXPECT_EQ(channel->loops, 3);
        EXPECT_EQ(channel->syncFlags, c.wantFlags);
        EXPECT_EQ(channel->envelope.nPoints, frame->GetSoundEnvelope()->nPoints);
        channel->Release();
    }

    // An item whose samples are not in memory gives no channel.
    CMediaSound& empty = AddTestSound(doc, 6);
    // AddTestSound leaves the buffer empty until MakePcm fills it, so this item is found but has
    // nothing to play.
    CPicFrame* other = layer->Create();
    other->SetSound(&empty);
    EXPECT_EQ(other->CreateSound(), nullptr);

    // A motion tween span refuses a sound and says so.
    ShownMessages shown;
    CPicFrame* motion = layer->Create();
    // The low byte of the key mode holds the kind of span. It is replaced and the other default
    // bits are kept.
    motion->SetKeyMode((CPicFrame::kDefaultKeyMode & ~0xFF) | CPicFrame::kMotionSpan);
    ASSERT_TRUE(motion->IsMotionObject());
    motion->SetSound(&item);
    EXPECT_FALSE(motion->HasSound());
    // Stops the test unless exactly one message came, which also makes the index below valid.
    ASSERT_EQ(shown.texts.size(), 1u);
    EXPECT_EQ(shown.texts[0], u"Motion Object spans do not support sounds.");
}

TEST_F(MediaSoundTest, PreviewPlaysOnTheMixAndStops)
{
    CMediaSound item;
    item.DoPlay();   // nothing loaded: nothing plays
    EXPECT_FALSE(item.IsPlaying());
    EXPECT_EQ(CMediaSound::s_PreviewSoundChannel, nullptr);
    // A minute of sound, so that the preview cannot run out by itself before the checks.
    MakePcm(item, 44100 * 60);
    item.DoPlay();
    EXPECT_TRUE(item.IsPlaying());
    CMediaSound other;
    MakePcm(other, 10);
    EXPECT_FALSE(other.IsPlaying());
    // The preview channel is static and shared by all items, so a stop must first see whether the
    // channel plays this item.
    other.DoStopPlay();   // not this one's: nothing changes
    EXPECT_TRUE(item.IsPlaying());
    item.DoStopPlay();
    EXPECT_FALSE(item.IsPlaying());
    EXPECT_EQ(CMediaSound::s_PreviewSoundChannel, nullptr);
}

TEST_F(MediaSoundTest, ExportSettingsUndo)
{
    TestDocument t;
    CMediaSound item;
    item.exportCompression = 6;
    item.exportOptions = 3;
    t.Begin();
    // The undo record has to be saved before the fields change, inside the Begin and End pair. One
    // record covers the three settings together.
    item.SaveUndo();
    item.exportCompression = 18;
    item.exportOptions = 14;
    item.useImportedMP3Quality = true;
    t.End();
    t.Undo();
    EXPECT_EQ(item.exportCompression, 6);
    EXPECT_EQ(item.exportOptions, 3);
    EXPECT_FALSE(item.useImportedMP3Quality);
    t.Redo();
    // Redo brings back the changed values, so undoing must keep them as well as restoring the old
    // ones.
    EXPECT_EQ(item.exportCompression, 18);
    EXPECT_TRUE(item.useImportedMP3Quality);
}

// Half a second of a tone, mono 22 kHz, as MP3 by LAME.
std::vector<uint8_t> ToneMp3()
{
    // Makes 22050 / 2 = 11025 samples of a 300 Hz sine with a peak of 15000, a little under half
    // of the 16-bit range.
    constexpr int kRate = 22050;
    std::vector<int16_t> pcm(kRate / 2);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(15000.0 * std::sin(2 * M_PI * 300.0 * double(i) / kRate)));
    lame_t lame = lame_init();
    lame_set_in_samplerate(lame, kRate);
    // The output rate is fixed to the input rate, since LAME may otherwise choose a lower one for
    // a small bit rate, and the sound would no longer match the 22 kHz format set by the test.
    lame_set_out_samplerate(lame, kRate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 32);
    // Without the tag frame the stream begins with audio and not with an information frame.
    lame_set_bWriteVbrTag(lame, 0);
    // The settings above must be made before this call, which applies them.
    lame_init_params(lame);
    // 22050 bytes cover LAME's worst case of 1.25 * samples + 7200, here about 20981.
    std::vector<uint8_t> mp3(kRate);
    int size = lame_encode_buffer(lame, pcm.data(), pcm.data(), static_cast<int>(pcm.size()), mp3.data(),
                                  static_cast<int>(mp3.size()));
    // The encoder holds back samples until a frame is full. The flush writes the rest behind the
    // bytes already there, with the remaining room as its limit.
    size += lame_encode_flush(lame, mp3.data() + size, static_cast<int>(mp3.size()) - size);
    lame_close(lame);
    // LAME reports errors as negative numbers. A negative total becomes an empty vector, which the
    // cache test checks for first.
    mp3.resize(static_cast<size_t>(std::max(size, 0)));
    return mp3;
}

TEST_F(MediaSoundTest, BuildCacheMakesAnEightBitCopyAt5kHz)
{
    const std::vector<uint8_t> mp3 = ToneMp3();
    ASSERT_FALSE(mp3.empty());
    CMediaSound item;
    // 0x20 is the compression part, 2 << 2 the rate code for 22 kHz and 2 the 16-bit flag,
    // together 0x2A. The stereo bit stays clear.
    item.sound.format = 0x20 | (2 << 2) | 2;   // MP3, 22 kHz, mono
    item.sound.nSamples = 22050 / 2;
    item.sound.dataLen = static_cast<uint32_t>(mp3.size());
    item.sound.samples = CSampleBuffer::Create(mp3.size());
    std::memcpy(item.sound.Data(), mp3.data(), mp3.size());
    item.BuildCache();
    EXPECT_EQ(item.cacheSound.format, 0);
    // 22 kHz to 5 kHz is a quarter of the samples: 11025 / 4 = 2756, rounded down. Format 0 is 5
    // kHz, mono and 8 bit, so that is also the size in bytes.
    EXPECT_EQ(item.cacheSound.nSamples, 22050u / 2 / 4);
    ASSERT_TRUE(item.cacheSound.samples);
    // The tone swings around the middle value 128.
    int low = 255, high = 0;
    // The first 200 samples, about 36 ms, are skipped because MP3 coding puts a stretch of near
    // silence before the sound.
    for (uint32_t i = 200; i < item.cacheSound.nSamples; ++i) {
        low = std::min<int>(low, item.cacheSound.Data()[i]);
        high = std::max<int>(high, item.cacheSound.Data()[i]);
    }
    // A peak of 15000 out of 32768 is about 59 steps in 8 bits, so the tone reaches roughly 69 and
    // 187. The limits 100 and 156 leave room for coding and resampling losses.
    EXPECT_LT(low, 100);
    EXPECT_GT(high, 156);

    // Uncompressed sounds get no copy.
    CMediaSound plain;
    MakePcm(plain, 10);
    plain.BuildCache();
    EXPECT_FALSE(plain.cacheSound.samples);
}

// ----- The sound object -------------------------------------------------------------

class SoundRecorder : public xkstest::XKSRecorder
{
public:
    // Logs the call in the list inherited from XKSRecorder and returns a null error pointer, which
    // means success. The order of the entries can then be compared as text.
    wadr::QELTErrorPtr addDOMSoundInstance(wadr::CStr name) override
    {
        calls.push_back(std::string("instance ") + name);
        return nullptr;
    }
    wadr::QELTErrorPtr startPrototypeElement(wadr::CStr name, const wadr::CWDPrivAttrs* attrs, wadr::CStr,
                                             wadr::CStr) override
    {
        // Missing attributes or a missing item name are logged as "-", so the recorder never
        // builds a string from a null pointer.
        const char* item = attrs ? attrs->getValue("libraryItemName") : nullptr;
        calls.push_back(std::string("prototype ") + name + " " + (item ? item : "-"));
        return nullptr;
    }
};

struct AnyPaste : CClipContext
{
    // A paste lasts as long as this object, through the global clip context. The destructor sets
    // the global to null and not to an earlier value, so these objects must not be nested.
    AnyPaste() { theClipContext = this; }
    ~AnyPaste() override { theClipContext = nullptr; }
    CMediaElem* GetItem(CMediaElem*) override { return nullptr; }
    // Returns the medium it was given, so a paste in these tests binds the original item and makes
    // no copy.
    CMediaElem* ReadMedia(CMediaElem* media) override { return media; }
};

TEST_F(MediaSoundTest, TheSoundObjectsRecordElementAndBounds)
{
    CMediaSound& item = AddTestSound(doc, 0x1234);
    item.SetLabel(u"ping");
    CPicObj* made = item.MakePicObj();
    ASSERT_TRUE(made && made->IsPicSound());
    auto* object = static_cast<CPicSoundCreator*>(made);
    EXPECT_EQ(object->GetSound(), &item);
    // The object from MakePicObj already holds the sound, and that counts as one use.
    EXPECT_EQ(item.useCount, 1);

    // Outside a paste: schema 0 and the media number, no object record.
    const Bytes bytes = recordtest::Store(10, [&](CArchive& ar) { object->Serialize(ar); }, &doc);
    // The media number 0x1234 is stored low byte first as 34 12. Reading it back needs the
    // document, which is why both calls pass it, to turn the number into an item.
    EXPECT_EQ(recordtest::AsHex(bytes), "00 34 12");
    CPicSoundCreator back;
    ASSERT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }, &doc), 0);
    EXPECT_EQ(back.GetSound(), &item);
    EXPECT_EQ(item.useCount, 2);

    // Outside a paste the element writes nothing; within one, documents
    // without a newer writer get the prototype element.
    SoundRecorder recorder;
    EXPECT_TRUE(object->WriteXKSInstance(&recorder));
    EXPECT_TRUE(recorder.calls.empty());
    CPicSoundCreator unbound;
    // The call reports success although it binds nothing: outside a paste the element is passed
    // over and not treated as an error.
    EXPECT_TRUE(unbound.ReadXKS(&item));
    EXPECT_EQ(unbound.GetSound(), nullptr);
    {
        AnyPaste paste;
        EXPECT_TRUE(object->WriteXKSInstance(&recorder));
        EXPECT_TRUE(unbound.ReadXKS(&item));
        EXPECT_EQ(unbound.GetSound(), &item);
    }
    // The list holds no "instance" entry, so addDOMSoundInstance was not used. The end entry comes
    // from the base recorder.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"prototype DOMSoundInstance ping", "endPrototypeElement"}));

    // A fixed square, twice for the effect bounds without a matrix.
    CPicBounds bounds;
    object->GetEffectBounds(&bounds, nullptr);
    SRECT r = bounds.m_rect;
    EXPECT_EQ(r.xmin, -1024);
    EXPECT_EQ(r.xmax, 1024);
    EXPECT_EQ(r.ymax, 1024);
    // Three objects held the item: this one, the loaded copy and the one bound in the paste.
    // Deleting this one gives back its use and leaves 2.
    delete object;
    EXPECT_EQ(item.useCount, 2);
}

TEST_F(MediaSoundTest, LinkedVideoIsReadAndReportsItselfDeprecated)
{
    CMediaVideo video;
    video.streamName = u"M 2";
    Bytes bytes = recordtest::Store(10, [&](CArchive& ar) { video.Serialize(ar); });
    // The bytes 5A and 07 differ so that the check can tell them apart. Reading 7 next proves that
    // loading takes exactly one byte beyond what saving wrote; taking none would give 0x5A.
    bytes.push_back(0x5A);   // the byte read after the base record
    bytes.push_back(0x07);
    CMediaVideo back;
    ASSERT_EQ(recordtest::Load(bytes,
                               [&](CArchive& ar) {
                                   back.Serialize(ar);
                                   uint8_t next = 0;
                                   ar >> next;
                                   EXPECT_EQ(next, 7);
                               }),
              0);
    EXPECT_TRUE(back.IsDeprecatedObject());
    EXPECT_EQ(recordtest::AsHex(recordtest::Store(0, [&](CArchive& ar) { back.SerializeContent(ar); })), "01");
}

TEST(QTAudioSettingsTest, WritesZeroAndSkipsWhatItReads)
{
    // Writing gives a 32-bit length of zero and no data, whatever was read before.
    CQTAudioSettings settings;
    EXPECT_EQ(recordtest::AsHex(recordtest::Store(0, [&](CArchive& ar) { settings.Serialize(ar); })),
              "00 00 00 00");
    // The length 3 makes the reader skip aa bb cc, so the next byte is 07. The settings are
    // dropped, but the stream stays in step for what follows.
    EXPECT_EQ(recordtest::Load(recordtest::Hex("03 00 00 00 aa bb cc  07"),
                               [&](CArchive& ar) {
                                   settings.Serialize(ar);
                                   uint8_t next = 0;
                                   ar >> next;
                                   EXPECT_EQ(next, 7);
                               }),
              0);
    // Both lengths go beyond the data: ff ff ff ff with nothing behind it, and 9 with one byte
    // left. The load must report an error and not carry on from a wrong position.
    EXPECT_NE(recordtest::Load(recordtest::Hex("ff ff ff ff"), [&](CArchive& ar) { settings.Serialize(ar); }), 0);
    EXPECT_NE(recordtest::Load(recordtest::Hex("09 00 00 00 aa"), [&](CArchive& ar) { settings.Serialize(ar); }), 0);
}

}  // namespace mediasoundtest
