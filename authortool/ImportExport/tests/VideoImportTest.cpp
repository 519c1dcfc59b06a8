// The video import: the dispatcher's checks, deployment methods from the
// answers and URLs, unique names, and the embedding of FLV clips through
// the wizard's answers and without a user interface.
#include "ImportExport/VideoImport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "Components/ValueInfo.h"
#include "ObjectStore/DocumentPage.h"
#include "playerengine/Bitmap.h"
#include "ImportExport/FileType.h"
#include "ImportExport/tests/FlvMetadataFixture.h"
#include "ImportExport/tests/ImportTestSupport.h"
#include "VideoPlayers/tests/VideoFixtures.h"
#include "ImportExport/FLVLoadDim.h"
#include "ObjectStore/GorvikFile.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/MediaVideoStream.h"
#include "History/Undo.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicFrameAutoExpand.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicVideoStream.h"
#include "ObjectStore/WizardDataCollection.h"
#include "Publish/PubFormatsProperties.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/MasterHandlers.h"
#include "mp4/tests/Mp4Boxes.h"

namespace {

using importtest::ImportDocument;
using importtest::ScratchPath;
using importtest::WriteScratchFile;
using Video = CMediaVideoStream;
using Set = CVideoImport::SetStr;

CString K(const char16_t* key)
{
    return CString(key);
}

// An FLV file of `frames` H.263 frames of 64 by 48 at 12 per second, with
// raw 8-bit mono audio at 11 kHz when `audio`; `video` false leaves only the
// audio.
CString WriteFlv(const std::string& name, int frames, bool video, bool audio)
{
    // The packets are encoded once, on the first call, and shared by every later clip. There are
    // 24 of them, the first 12 red and the rest blue, and the loop below takes them modulo 24, so
    // a clip of 30 frames would end with the first 6 packets again.
    static const std::vector<videotest::Packet> packets =
        videotest::H263Packets(64, 48, 24, 12, [](int i) { return i < 12 ? 0xE02020u : 0x2020E0u; });
    const std::string path = ScratchPath(name);
    GorvikFile file;
    EXPECT_TRUE(file.Open(CString::FromUtf8(path).GetString(), true));
    // At 12 video frames a second, one frame lasts 11025 / 12 = 918.75 samples, rounded up to 919,
    // so the sound covers the whole clip. The value 0x80 is the middle of unsigned 8-bit audio,
    // which is silence.
    const std::vector<uint8_t> samples(919, 0x80);
    for (int i = 0; i < frames; ++i) {
        // Multiplying before dividing keeps the truncation below one millisecond for each frame
        // instead of letting it add up: the times run 0, 83, 166, 250, and frame 23 of a 24-frame
        // clip stands at 1916.
        const int time = i * 1000 / 12;
        if (video) {
            const auto& p = packets[static_cast<size_t>(i) % packets.size()];
            // The frame type follows the flag of the packet itself, since only the encoder's
            // output tells which packets can be decoded without an earlier one.
            file.WriteVideoMessage(time, GorvikFile::kCodecSpark, p.key ? GorvikFile::kKeyFrame : GorvikFile::kInterFrame,
                                   p.data.data(), static_cast<int>(p.data.size()));
        }
        if (audio)
            file.WriteAudioMessage(time, 0x04, samples.data(), static_cast<int>(samples.size())); // raw, 11 kHz, 8-bit, mono
    }
    // The file has to be closed before the path is returned, because callers hand it straight to
    // an import that opens it for reading.
    file.Close();
    return CString::FromUtf8(path);
}

// Answers of an embedding of one clip.
CWizardDataCollection EmbedAnswers(const char* clipName, int audioTrack, int importInto, bool place = true)
{
    // The answer for expandTimeline is left out on purpose of none of the callers here setting it
    // through an argument: an import with these answers takes the default, which grows the span to
    // the placed video. A test that wants the other behaviour adds the answer itself.
    CWizardDataCollection answers;
    answers.ReplaceNumber(K(Set::deployMethod), CVideoImport::kDeployEmbed);
    answers.ReplaceNumber(K(Set::audioTrack), audioTrack);
    answers.ReplaceNumber(K(Set::importInto), importInto);
    answers.ReplaceNumber(K(Set::placeOnStage), place ? 1 : 0);
    // The clip's name does not sit beside the other answers but in a collection of its own, stored
    // under clipItem. It is filled before it is stored, so the stored one holds the name.
    CWizardDataCollection clip;
    clip.ReplaceString(K(Set::clipName), clipName);
    answers.ReplaceCollection(K(Set::clipItem), clip);
    return answers;
}

std::vector<std::string> Names(const ImportDocument& d)
{
    // The labels keep the order of Media(), and several tests compare the whole vector, so they
    // check the number of items and their order as well as the names.
    std::vector<std::string> names;
    for (CMediaElem* item : d.Media())
        names.push_back(item->GetLabel().ToUtf8());
    return names;
}

class VideoImportTest : public ::testing::Test
{
protected:
    // The wizard procedure is set through a static function and so outlives a test. Clearing it
    // here keeps one test's answers, and the static variables its lambda reads, from serving the
    // next test.
    void TearDown() override { CVideoImport::SetWizardProc(nullptr); }
    // GoogleTest builds a new fixture object for each test, so every test starts from its own
    // document and names such as "Clip" are free again.
    ImportDocument d;
};

TEST_F(VideoImportTest, ChecksWithoutATargetOpenNoWizard)
{
    static int wizards = 0;
    CVideoImport::SetWizardProc([](CSketchDoc*, const CString&, bool, CWizardDataCollection&, CSedrinVideoImportEncoder&, CString&) {
        ++wizards;
        // A result of 0 stands for a cancelled wizard; the procedures further down return 1 to
        // have their answers carried out.
        return 0;
    });
    CString name;
    const CString flv = WriteFlv("a.flv", 2, true, false);
    // With a null target the call only tells whether the file can be imported. It answers from the
    // file, opens no wizard and has nowhere to place anything, which the count of 0 below
    // confirms.
    EXPECT_TRUE(UImportFile::Import_FLVFile(flv, 0, nullptr, name, true));
    // A QuickTime file counts only with H.264 video of a supported profile.
    const CString main = WriteScratchFile("main.mov", mp4test::AvcFile(77));
    const CString extended = WriteScratchFile("extended.mov", mp4test::AvcFile(88));
    EXPECT_TRUE(UImportFile::Import_FLVFile(main, 0, nullptr, name, true));
    EXPECT_FALSE(UImportFile::Import_FLVFile(extended, 0, nullptr, name, true));
    // Each of the two importers is handed the extension that belongs to the other, and both refuse
    // it.
    EXPECT_FALSE(UImportFile::Import_AVIFile(CString(u"/x/clip.mpg"), 0, nullptr));
    EXPECT_FALSE(UImportFile::Import_MPGFile(CString(u"/x/clip.avi"), 0, nullptr));
    EXPECT_EQ(wizards, 0);
    // With a target the wizard opens; a cancelled wizard still answers true.
    EXPECT_TRUE(UImportFile::Import_FLVFile(flv, 0, d.frame, name, true));
    // The count moves from 0 to exactly 1, so the checks above did not open the wizard and the
    // real import opened it once.
    EXPECT_EQ(wizards, 1);
    EXPECT_TRUE(d.Media().empty());
}

TEST_F(VideoImportTest, DeploymentMethodsFromUrlsAndAnswers)
{
    struct Case {
        const char16_t* url;
        int method;
    } cases[] = {
        {u"rtmp://host/app/clip.flv", 2},   {u"rtmpt://host/app/clip", 1}, {u"rtmps://host/a/b.MP4", 2},
        {u"http://host/clip.flv", 0},       {u"clip.flv", 0},              {u"rtmpte://h/a/s.h264", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVideoImport::DeployMethodFromURLEx(CString(c.url)), c.method) << CString(c.url).ToUtf8();

    // No collection at all and a collection without the answer come to the same result, 0.
    EXPECT_EQ(CVideoImport::DeployMethodFromCollectionEx(nullptr), 0);
    CWizardDataCollection answers;
    EXPECT_EQ(CVideoImport::DeployMethodFromCollectionEx(&answers), 0);
    answers.ReplaceNumber(K(Set::deployMethod), 4);
    EXPECT_EQ(CVideoImport::DeployMethodFromCollectionEx(&answers), 4);
    // A URL source decides whatever the method says.
    answers.ReplaceNumber(K(Set::selectSourceType), CVideoImport::kSourceTypeURL);
    answers.ReplaceString(K(Set::selectURLPath), "rtmp://host/app/clip.flv");
    // The method stored above is still 4, but with a URL as the source it is ignored: the rtmp
    // address with its .flv extension gives 2, as in the table.
    EXPECT_EQ(CVideoImport::DeployMethodFromCollectionEx(&answers), 2);
    // Defaults and truncation.
    answers.ReplaceNumber(K(Set::importInto), 1.9);
    // The number is cut, not rounded: 1.9 gives 1. On the next line the key was never stored, so
    // the caller's default of 2 comes back.
    EXPECT_EQ(CVideoImport::FindInt(&answers, Set::importInto, 0), 1);
    EXPECT_EQ(CVideoImport::FindInt(&answers, Set::audioTrack, 2), 2);
    EXPECT_TRUE(CVideoImport::FindBool(&answers, Set::expandTimeline, true));
    // A stored 0 is not the same as a missing answer: missing gives the default of true, while the
    // stored 0 gives false even though the default passed is still true.
    answers.ReplaceNumber(K(Set::expandTimeline), 0);
    EXPECT_FALSE(CVideoImport::FindBool(&answers, Set::expandTimeline, true));
}

// The skin's colour and alpha reach the component as typed when they are
// of its form, else as the defaults: a script's answers may hold anything.
TEST(VideoImportSkin, AColourOrAlphaNotOfTheComponentsFormBecomesTheDefault)
{
    // A colour must be "#" and exactly six hexadecimal digits, in either case; an alpha must be a
    // number from 0 to 1 with nothing after it. Accepted text is not rewritten, so "0.0" stays
    // "0.0" and "#00ff7F" keeps its mixed case. Seven digits, a missing "#", a "g", 1.5, -0.1,
    // "NaN", a trailing quote and empty text all fall back to the defaults.
    const struct {
        const char16_t* color;
        const char16_t* alpha;
        const char* colorUsed;
        const char* alphaUsed;
    } cases[] = {
        {u"#00ff7F", u"1", "#00ff7F", "1"},
        {u"#000000", u"0.0", "#000000", "0.0"},
        {u"000000", u"1.5", "#666666", "0.85"},
        {u"#00ff7g", u"-0.1", "#666666", "0.85"},
        {u"#0000000", u"", "#666666", "0.85"},
        {u"\"/><x a=\"", u"0.5\"", "#666666", "0.85"},
        {u"", u"NaN", "#666666", "0.85"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.color).ToUtf8() + " " + CString(c.alpha).ToUtf8());
        CWizardDataCollection answers;
        answers.ReplaceString(Set::componentSkinColor, c.color);
        answers.ReplaceString(Set::componentSkinAlpha, c.alpha);
        EXPECT_EQ(CVideoImport::SkinColorFromCollection(&answers).ToUtf8(), c.colorUsed);
        EXPECT_EQ(CVideoImport::SkinAlphaFromCollection(&answers).ToUtf8(), c.alphaUsed);
    }
    // A missing collection is treated like a missing answer and gives the default colour.
    EXPECT_EQ(CVideoImport::SkinColorFromCollection(nullptr).ToUtf8(), "#666666");
}

TEST_F(VideoImportTest, NamesAreMadeUniqueBySuffixes)
{
    auto* a = new CMediaSound;
    a->SetLabel(u"Clip");
    a->CreateSound(d.doc, nullptr);
    auto* b = new CMediaSound;
    b->SetLabel(u"Clip 1");
    b->CreateSound(d.doc, nullptr);
    CString name(u"Clip");
    CVideoImport::MakeSymbolNameUnique(*d.doc, nullptr, name);
    // The suffix is added to the last name tried and does not replace its number. "Clip" is taken,
    // so "Clip 1" is tried; that is taken too, so 2 is added to it and the result is "Clip 1 2",
    // not "Clip 2".
    EXPECT_EQ(name.ToUtf8(), "Clip 1 2");
    // A slash is replaced by a dash even when no item has the name, so the result can differ from
    // the input without any clash.
    CString slash(u"a/b");
    CVideoImport::MakeSymbolNameUnique(*d.doc, nullptr, slash);
    EXPECT_EQ(slash.ToUtf8(), "a-b");
}

TEST_F(VideoImportTest, SeparateAudioMakesTwoItemsAndASymbol)
{
    const CString path = WriteFlv("clip.flv", 24, true, true);
    CWizardDataCollection answers = EmbedAnswers("Clip", CVideoImport::kAudioSeparate, CVideoImport::kImportIntoMovieClip);
    ASSERT_TRUE(CVideoImport::DeployEmbeddedVideoFileEx(*d.doc, d.frame, path, &answers));
    // The two items are looked up by name with find, so this test does not depend on which of them
    // is created first.
    const std::vector<std::string> names = Names(d);
    EXPECT_NE(std::find(names.begin(), names.end(), "Clip Video"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Clip Audio"), names.end());
    ASSERT_EQ(d.Sounds().size(), 1u);
    EXPECT_GT(d.Sounds()[0]->sound.nSamples, 0u);
    CDocumentPage* symbol = d.doc->GetFirstSymbol();
    ASSERT_TRUE(symbol);
    // The symbol takes the plain clip name, while the two media items get " Video" and " Audio"
    // added to it.
    EXPECT_EQ(symbol->GetName().ToUtf8(), "Clip");
    EXPECT_EQ(symbol->GetSymbolType(), CDocumentPage::kMovieClip);
    // The instance of the symbol is placed, selected.
    CPicObj* placed = d.frame->GetFirstChild();
    ASSERT_TRUE(placed);
    EXPECT_TRUE(placed->IsSelected());
    // The object on the frame must be the instance of the symbol. A video stream here would mean
    // that the clip had been placed directly, as an import into the timeline does.
    EXPECT_FALSE(placed->IsPicVideoStream());
}

TEST_F(VideoImportTest, IntegratedAudioPlacesTheVideoObject)
{
    const CString path = WriteFlv("clip.flv", 24, true, true);
    CWizardDataCollection answers = EmbedAnswers("Clip", CVideoImport::kAudioIntegrated, CVideoImport::kImportIntoTimeline);
    ASSERT_TRUE(CVideoImport::DeployEmbeddedVideoFileEx(*d.doc, d.frame, path, &answers));
    // With the sound kept inside the video there is one item only, and it has the clip's name
    // without a suffix. The cast on the next line rests on this assertion.
    ASSERT_EQ(Names(d), std::vector<std::string>{"Clip"});
    auto* item = static_cast<Video*>(d.Media()[0]);
    // Only a lower bound is checked. The clip has 24 frames at 12 a second, and at the document's
    // 24 a second each one covers about two document frames, so the count comes out well above 24.
    EXPECT_GE(item->CountFrames(), 24); // placed by time stamp at the document's rate
    EXPECT_TRUE(item->Sound());
    ASSERT_TRUE(item->Poster());
    EXPECT_TRUE(item->HasImportSettings());
    CString clipName;
    // EmbedAnswers put the name into the nested clip collection, yet here it is found directly in
    // the item's settings under its key.
    EXPECT_TRUE(item->ImportSettings().FindString("clipname", clipName));
    EXPECT_EQ(clipName.ToUtf8(), "Clip");
    // The item knows the type of the file it came from.
    EXPECT_EQ(item->sourceFileType, kFileTypeFLV);
    EXPECT_EQ(item->sourceContentType, CFileType(path).contentType);
    CPicObj* placed = d.frame->GetFirstChild();
    ASSERT_TRUE(placed);
    ASSERT_TRUE(placed->IsPicVideoStream());
    EXPECT_TRUE(placed->IsSelected());
    EXPECT_EQ(static_cast<CPicVideoStream*>(placed)->MediaVideoStream(), item);
    // The poster is the first decoded frame: red.
    const uint32_t pixel = item->Poster()->GetRGBPixel(32, 24);
    EXPECT_GT((pixel >> 16) & 0xFF, 0xA0u);
    EXPECT_LT(pixel & 0xFF, 0x60u);

    // A second import of the same clip name gets a numbered name.
    CWizardDataCollection again = EmbedAnswers("Clip", CVideoImport::kAudioNone, CVideoImport::kImportIntoTimeline, false);
    ASSERT_TRUE(CVideoImport::DeployEmbeddedVideoFileEx(*d.doc, d.frame, path, &again));
    EXPECT_EQ(Names(d), (std::vector<std::string>{"Clip", "Clip 1"}));
    // The file does contain sound, so its absence comes from the answer kAudioNone and not from
    // the clip.
    EXPECT_FALSE(static_cast<Video*>(d.Media()[1])->Sound());
}

TEST_F(VideoImportTest, AudioOnlyBecomesASoundItem)
{
    const CString path = WriteFlv("voice.flv", 12, false, true);
    // The answers ask for integrated sound and for placing on the stage, but the file has no video
    // to carry either out. The result is a plain sound item with the " Audio" suffix and an empty
    // frame.
    CWizardDataCollection answers = EmbedAnswers("Voice", CVideoImport::kAudioIntegrated, CVideoImport::kImportIntoTimeline);
    ASSERT_TRUE(CVideoImport::DeployEmbeddedVideoFileEx(*d.doc, d.frame, path, &answers));
    EXPECT_EQ(Names(d), std::vector<std::string>{"Voice Audio"});
    EXPECT_EQ(d.frame->GetFirstChild(), nullptr);
}

TEST_F(VideoImportTest, TheWizardsAnswersAreCarriedOut)
{
    // The path is static so that the lambda can use it without a capture. It is assigned
    // separately, since an initializer would run only the first time.
    static CString flv;
    flv = WriteFlv("clip.flv", 24, true, false);
    // The procedure replaces the wizard: it fills in the answers, gives the path of the clip
    // through its last parameter and returns 1. ImportFile below gets an empty path, so the clip
    // can come only from here.
    CVideoImport::SetWizardProc([](CSketchDoc*, const CString&, bool, CWizardDataCollection& answers, CSedrinVideoImportEncoder&, CString& out) {
        answers = EmbedAnswers("clip", CVideoImport::kAudioNone, CVideoImport::kImportIntoTimeline);
        out = flv;
        return 1;
    });
    // Starting from true shows that ImportFile writes the flag itself on success and does not
    // merely leave it alone.
    bool cancelled = true;
    EXPECT_TRUE(CVideoImport::ImportFile(*d.doc, d.frame, CString(), true, &cancelled, true));
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(Names(d), std::vector<std::string>{"clip"});
    // A component deployment without a script host reports false and
    // changes nothing.
    CVideoImport::SetWizardProc([](CSketchDoc*, const CString&, bool, CWizardDataCollection& answers, CSedrinVideoImportEncoder&, CString& out) {
        answers.ReplaceNumber("deploymethod", CVideoImport::kDeployProgressive);
        out = flv;
        return 1;
    });
    EXPECT_FALSE(CVideoImport::ImportFile(*d.doc, d.frame, CString(), true, &cancelled, true));
    // The one item is the clip from the first import above; the refused deployment added no second
    // one.
    EXPECT_EQ(Names(d).size(), 1u);
}

// The stage view an import runs from, as the import sees it.
class StageForTest : public CVideoImport::ViewActions
{
public:
    // Only a reference is kept, so the document has to outlive the stage. The destination is
    // always the frame of that document, whatever target the import itself is given.
    explicit StageForTest(ImportDocument& d) : m_d(d) {}
    CPicShape* Destination() override { return m_d.frame; }
    CDocumentPage* Page() override { return m_d.scene; }
    void DeselectAll() override {}
    // The calls are counted so that a test can tell that a placed video was centred once.
    void CenterSelection() override { ++centred; }
    int centred = 0;

private:
    ImportDocument& m_d;
};

// An import into the library (its target a temporary holder page) places
// the embedded video on the stage it runs from when the wizard says so;
// without that answer, or without a stage, the stage stays empty.
TEST_F(VideoImportTest, AnImportIntoTheLibraryPlacesOnTheStageAsTheWizardSays)
{
    static CString flv;
    flv = WriteFlv("clip.flv", 24, true, false);
    // The lambda reads this when the wizard is called, not when it is installed, so each case
    // below can set it just before its import.
    static bool place = true;
    CVideoImport::SetWizardProc([](CSketchDoc*, const CString&, bool toStage, CWizardDataCollection& answers,
                                   CSedrinVideoImportEncoder&, CString& out) {
        // The target is on a temporary page and not on the stage, and the wizard is told so. The
        // answer to place the clip must then be honoured through the stage in scope.
        EXPECT_FALSE(toStage);
        answers = EmbedAnswers("clip", CVideoImport::kAudioNone, CVideoImport::kImportIntoTimeline, place);
        out = flv;
        return 1;
    });
    const struct {
        const char* what;
        bool place;
        bool stage;
        bool placed;
    } cases[] = {
        {"placed", true, true, true},
        {"not placed", false, true, false},
        {"no stage", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new document. With a shared one the second clip would be named "clip 1"
        // and the frame could still hold the object of an earlier case.
        ImportDocument into;
        auto* holder = new CDocumentPage(into.doc);
        holder->SetTemporary(true);
        holder->Create(into.doc, true);
        into.doc->AddSymbol(holder, nullptr, true);
        place = c.place;
        StageForTest stage(into);
        {
            // The scope makes the stage current for the import and ends with the inner block, so
            // the check after it can see that nothing is current any more. In the last case a null
            // stage is passed, and the video stays off the frame even though the wizard asked to
            // place it.
            const CVideoImport::StageScope scope(c.stage ? &stage : nullptr);
            EXPECT_TRUE(CVideoImport::ImportFile(CFileType(flv), holder->DefaultLayer(), flv));
        }
        EXPECT_EQ(CVideoImport::StageScope::Current(), nullptr);
        ASSERT_EQ(Names(into), std::vector<std::string>{"clip"});
        // The target given to the import was the holder's layer, but the placed object is looked
        // for on the main frame, since that is the destination the stage names.
        CPicObj* placed = into.frame->GetFirstChild();
        EXPECT_EQ(placed != nullptr, c.placed);
        if (c.placed) {
            ASSERT_TRUE(placed->IsPicVideoStream());
            EXPECT_TRUE(placed->IsSelected());
            EXPECT_EQ(into.frame->GetDuration(), static_cast<Video*>(into.Media().front())->CountFrames());
            EXPECT_EQ(stage.centred, 1);
        }
    }
}

// A progress whose cancel button is found pressed from the second look on.
class CancellingProgress : public kestoprocore::ui::ProgressIndicator
{
public:
    // The first look answers false and the second true, so the cancel arrives after work has begun
    // and the import has something to take back.
    bool CheckCancelButton() override { return ++checks >= 2; }
    int checks = 0;
};

class CancellingProgressFactory : public kestoprocore::ui::ProgressIndicatorFactory
{
public:
    std::shared_ptr<kestoprocore::ui::ProgressIndicator> CreateProgressIndicator(const std::u16string&,
                                                                                 unsigned) override
    {
        // Each indicator starts its own count at 0, so a cancel needs two looks at the same one.
        return std::make_shared<CancellingProgress>();
    }
};

// A cancel pressed while a clip's frames are read takes the whole import
// back (no item, symbol or object, and no undo step) and the import reports
// the cancel; the same import without it goes through.
TEST_F(VideoImportTest, ACancelWhileTheFramesAreReadTakesTheImportBack)
{
    static CString flv;
    flv = WriteFlv("clip.flv", 24, true, true);
    CVideoImport::SetWizardProc([](CSketchDoc*, const CString&, bool, CWizardDataCollection& answers, CSedrinVideoImportEncoder&, CString& out) {
        // These answers create the most to undo: two media items, a symbol and its placed
        // instance. The checks after the cancel go through all of them.
        answers = EmbedAnswers("Clip", CVideoImport::kAudioSeparate, CVideoImport::kImportIntoMovieClip);
        out = flv;
        return 1;
    });
    TransactionDescriptor before;
    // Whether the new document already has an undo step is not assumed. The state is recorded here
    // and compared afterwards, and the edit types are compared only if there was a step.
    const bool hadUndo = d.doc->GetNextUndoDescriptor(before);
    kestoprocore::ui::SetProgressIndicatorFactory(std::make_unique<CancellingProgressFactory>());
    bool cancelled = false;
    const bool imported = CVideoImport::ImportFile(*d.doc, d.frame, CString(), true, &cancelled, true);
    // The factory is global, so it is removed before anything is checked. The second import below
    // would otherwise be cancelled as well.
    kestoprocore::ui::SetProgressIndicatorFactory(nullptr);
    EXPECT_FALSE(imported);
    // The result is false both for a cancel and for a deployment that fails, so the flag is what
    // tells the two apart.
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(d.Media().empty());
    EXPECT_TRUE(d.Sounds().empty());
    EXPECT_EQ(d.doc->GetFirstSymbol(), nullptr);
    EXPECT_EQ(d.frame->GetFirstChild(), nullptr);
    TransactionDescriptor after;
    EXPECT_EQ(d.doc->GetNextUndoDescriptor(after), hadUndo);
    if (hadUndo) {
        EXPECT_EQ(after.GetEditType(), before.GetEditType());
    }

    // The flag still holds true from the cancelled run, so the import must set it back to false.
    // The two items also show that the first attempt left nothing that blocks a repeat.
    EXPECT_TRUE(CVideoImport::ImportFile(*d.doc, d.frame, CString(), true, &cancelled, true));
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(Names(d).size(), 2u);
}

TEST_F(VideoImportTest, MobileDeploymentRegistersTheFileAsADeviceVideo)
{
    static CString clip;
    const std::vector<uint8_t> bytes = mp4test::AvcFile(77);
    clip = WriteScratchFile("clip.3gp", bytes);
    CVideoImport::SetWizardProc([](CSketchDoc*, const CString&, bool, CWizardDataCollection& answers, CSedrinVideoImportEncoder&, CString& out) {
        answers.ReplaceNumber(K(Set::deployMethod), CVideoImport::kDeployMobileDevice);
        out = clip;
        return 1;
    });
    bool cancelled = true;
    ASSERT_TRUE(CVideoImport::ImportFile(*d.doc, d.frame, CString(), true, &cancelled, false));
    EXPECT_FALSE(cancelled);
    // The same file is registered a second time, now without the wizard. The name keeps its
    // extension, so the second item becomes "clip.3gp 1".
    ASSERT_TRUE(CVideoImport::DeployMobileVideoEx(*d.doc, clip));
    EXPECT_EQ(Names(d), (std::vector<std::string>{"clip.3gp", "clip.3gp 1"}));
    for (CMediaElem* item : d.Media()) {
        auto* video = dynamic_cast<Video*>(item);
        ASSERT_NE(video, nullptr);
        EXPECT_TRUE(video->GetIsBundledDeviceVideo());
        // Its bytes are new to either stored form.
        EXPECT_TRUE(video->contentModified);
        EXPECT_TRUE(video->xksContentModified);
        // The file is stored as it stands and not decoded into frames, so the count is 0 although
        // the file contains video.
        EXPECT_EQ(video->CountFrames(), 0);
        EXPECT_EQ(video->GetBundledDeviceVideoSrcPath(), clip);
        uint32_t size = 0;
        const uint8_t* data = video->GetBundledDeviceVideoData(size);
        // The size is asserted before the bytes are compared, because std::equal reads as many
        // bytes from the item as the source has.
        ASSERT_EQ(size, bytes.size());
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), data));
    }
    // Nothing is placed on the stage.
    EXPECT_EQ(d.frame->GetFirstChild(), nullptr);
    // One undo step each, named after the library import.
    TransactionDescriptor undo;
    ASSERT_TRUE(d.doc->GetNextUndoDescriptor(undo));
    EXPECT_EQ(undo.GetEditType(), 243);
    // A file that is not there adds nothing.
    EXPECT_FALSE(CVideoImport::DeployMobileVideoEx(*d.doc, CString::FromUtf8(ScratchPath("missing.3gp"))));
    EXPECT_EQ(Names(d).size(), 2u);
}

TEST_F(VideoImportTest, TheSpanGrowsToAPlacedVideoAsTheWizardSays)
{
    const CString path = WriteFlv("clip.flv", 24, true, false);
    ASSERT_EQ(d.frame->GetDuration(), 1);
    CWizardDataCollection keep = EmbedAnswers("Short", CVideoImport::kAudioNone, CVideoImport::kImportIntoTimeline);
    // The answer must be stored as 0 to keep the span; leaving it out, as the second set of
    // answers does, lets the span grow.
    keep.ReplaceNumber(K(Set::expandTimeline), 0);
    ASSERT_TRUE(CVideoImport::DeployEmbeddedVideoFileEx(*d.doc, d.frame, path, &keep));
    EXPECT_EQ(d.frame->GetDuration(), 1);
    CWizardDataCollection grow = EmbedAnswers("Long", CVideoImport::kAudioNone, CVideoImport::kImportIntoTimeline);
    ASSERT_TRUE(CVideoImport::DeployEmbeddedVideoFileEx(*d.doc, d.frame, path, &grow));
    // The newest item is last in the list, so this is "Long" and not "Short", which the first
    // import added.
    auto* item = static_cast<Video*>(d.Media().back());
    EXPECT_EQ(d.frame->GetDuration(), item->CountFrames());
    EXPECT_GE(item->CountFrames(), 24);
    // The wizard's mode lasted only for its import.
    EXPECT_FALSE(picframe::CurrentAutoExpandMode().expand);
    EXPECT_FALSE(picframe::CurrentAutoExpandMode().never);
    // Undone, the span is as it was and stays so.
    d.doc->Undo();
    EXPECT_EQ(d.frame->GetDuration(), 1);
}

TEST_F(VideoImportTest, OtherwiseTheTimelineAsksInsideAnEdit)
{
    const CString path = WriteFlv("clip.flv", 24, true, false);
    // Placing is switched off, so the import only supplies a library item. The span is still 1
    // when the instances are added by hand below.
    CWizardDataCollection library = EmbedAnswers("Clip", CVideoImport::kAudioNone, CVideoImport::kImportIntoTimeline, false);
    ASSERT_TRUE(CVideoImport::DeployEmbeddedVideoFileEx(*d.doc, d.frame, path, &library));
    auto* item = static_cast<Video*>(d.Media().back());
    static int asked = 0;
    static bool answer = false;
    // The function that was set before is returned and put back at the end, since the question is
    // shared beyond this test.
    const auto previous = picframe::SetAddFramesQuestion([](int frames) {
        asked = frames;
        return answer;
    });
    // Outside an edit (a document being read, undo) nothing is asked.
    d.frame->AddChild(item->MakePicObj(), CPicObj::kLast);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(d.frame->GetDuration(), 1);
    // The refusal has to come first. Once the span has grown to the length of the video it stays
    // so, and a later "no" could not leave it at 1.
    for (bool yes : {false, true}) {
        answer = yes;
        TransactionBlock block(d.scene);
        block.BeginTransaction(256, TransactionDescriptor(273));
        d.frame->AddChild(item->MakePicObj(), CPicObj::kLast);
        block.EndTransaction();
        EXPECT_EQ(asked, item->CountFrames());
        EXPECT_EQ(d.frame->GetDuration(), yes ? item->CountFrames() : 1);
    }
    // Inside an edit of another document (a paste or a drop that reads its
    // objects into a scratch document first) nothing is asked.
    ImportDocument other;
    // The loop left the frame count here, so it is cleared to make a new question visible. The
    // answer is set to yes, so that a question asked by mistake would also show as a longer span.
    asked = 0;
    answer = true;
    {
        TransactionBlock block(d.scene);
        block.BeginTransaction(256, TransactionDescriptor(273));
        // The open edit belongs to the first document while the object goes into the second, so
        // what counts is an edit of the document that receives the object.
        other.frame->AddChild(item->MakePicObj(), CPicObj::kLast);
        block.EndTransaction();
    }
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(other.frame->GetDuration(), 1);
    picframe::SetAddFramesQuestion(previous);
}

// Answers every alert with one button and keeps its texts.
class AnsweringAlerts : public kestoprocore::alerts::AlertHandler
{
public:
    // The handler installs itself and remembers the one before it, which the destructor puts back,
    // so several of them must end in reverse order. Because m_previous is declared last, the text
    // lists and the answer are ready before the handler can be called.
    explicit AnsweringAlerts(int answer) : m_answer(answer), m_previous(kestoprocore::alerts::InstallMasterAlertHandler(this)) {}
    ~AnsweringAlerts() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
    std::vector<std::string> texts;
    std::vector<std::string> titles;
    std::vector<unsigned> flags;

protected:
    int ShowAlert(const std::u16string& text, const std::u16string& title, unsigned style) override
    {
        texts.push_back(CString(text).ToUtf8());
        titles.push_back(CString(title).ToUtf8());
        flags.push_back(style);
        return m_answer;
    }

private:
    int m_answer;
    kestoprocore::alerts::AlertHandler* m_previous;
};

TEST_F(VideoImportTest, TheQuestionNamesTheFramesAndOnlyYesGrows)
{
    struct Case {
        int answer;
        bool toOutput;
        bool grows;
        const char* text;
    };
    // Only a yes makes the call return true. An alert sent to the Output panel brings back no
    // answer, and that counts as a no.
    const Case cases[] = {
        {alertstyle::kAnswerYes, false, true, "Do you want"},
        {alertstyle::kAnswerNo, false, false, "Do you want"},
        {alertstyle::kNotShown, true, false, "not long enough."},
    };
    for (const Case& c : cases) {
        AnsweringAlerts alerts(c.answer);
        kestoprocore::alerts::SetAlertsToOutput(c.toOutput);
        EXPECT_EQ(CVideoImport::AddInstanceAlert(48), c.grows);
        // The switch is global and is set back before the assertions, since a failing ASSERT
        // leaves the function at once and would skip the reset.
        kestoprocore::alerts::SetAlertsToOutput(false);
        if (c.toOutput)
            continue; // the text went to the Output panel
        ASSERT_EQ(alerts.texts.size(), 1u);
        // The number passed in, 48, has to appear in the text itself.
        EXPECT_NE(alerts.texts[0].find("requires 48 frames"), std::string::npos);
        EXPECT_NE(alerts.texts[0].find(c.text), std::string::npos);
        EXPECT_EQ(alerts.titles[0], "Adding frames for media");
        EXPECT_EQ(alerts.flags[0], alertstyle::kYesNo | alertstyle::kIconWarning);
    }
}

TEST_F(VideoImportTest, AFileThatGivesNothingSaysSoAndChangesNothing)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* says;
    };
    const Case cases[] = {
        // Not FLV at all: the reading message; H.264 video, which is never
        // embedded as it stands: what it needs, encoding first.
        {"damaged.flv", {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}, "problems reading them"},
        {"clip.mp4", mp4test::AvcFile(77), "Encode it into FLV first: File > Import > Import to Library encodes it"},
        // An FLV file the reader takes nothing of: its own message only.
        {"empty.flv", {'F', 'L', 'V', 1, 5, 0, 0, 0, 9, 0, 0, 0, 0}, "unsupported audio codec"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new log for each case makes the count below apply to one file: exactly one alert, not
        // a general message followed by a specific one.
        importtest::AlertLog alerts;
        CWizardDataCollection answers = EmbedAnswers("Clip", CVideoImport::kAudioIntegrated, CVideoImport::kImportIntoTimeline);
        // The result is true although nothing was imported: the file has been dealt with and the
        // user has been told why. A caller therefore cannot take true to mean that an item exists.
        EXPECT_TRUE(CVideoImport::DeployEmbeddedVideoFileEx(*d.doc, d.frame, WriteScratchFile(c.name, c.bytes), &answers));
        ASSERT_EQ(alerts.alerts.size(), 1u);
        EXPECT_NE(alerts.alerts[0].text.find(c.says), std::string::npos) << alerts.alerts[0].text;
        EXPECT_TRUE(d.Media().empty());
        EXPECT_EQ(d.frame->GetFirstChild(), nullptr);
    }
}

TEST_F(VideoImportTest, TheVideosFactsComeFromTheFileItselfOnly)
{
    const CString flv = WriteFlv("facts.flv", 24, true, false);
    tarvel::CuePointsModel model;
    model.SetWantDimensions(true);
    model.SetContentPath(flv.Str().c_str());
    // The result is 1 when the file could be read and 0 when it could not. In the second case the
    // fields keep their initial state, such as the width of -1 checked below.
    EXPECT_EQ(tarvel::dialogs::DoFLVLoadDimDialog(model), 1);
    EXPECT_EQ(model.m_width, 64);
    EXPECT_EQ(model.m_height, 48);
    EXPECT_FALSE(model.m_duration.IsEmpty());
    EXPECT_FALSE(model.m_videoFrameRate.IsEmpty());
    // A stream, and files that name other files: nothing is read.
    const std::string listed = "file '" + flv.ToUtf8() + "'\n";
    // The two lists are first written empty just to get their paths, then filled through streams.
    // Each stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the lists are opened.
    const CString others[] = {CString(), WriteScratchFile("list.ffconcat", {}),
                              WriteScratchFile("list.m3u8", {})};
    // Both lists name the clip that was read without trouble above, so a result of 0 shows that
    // the reader does not follow them to it.
    std::ofstream(others[1].ToUtf8()) << "ffconcat version 1.0\n" << listed;
    std::ofstream(others[2].ToUtf8()) << "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\n" << flv.ToUtf8() << "\n#EXT-X-ENDLIST\n";
    for (const CString& path : others) {
        SCOPED_TRACE(path.ToUtf8());
        tarvel::CuePointsModel none;
        none.SetWantDimensions(true);
        none.SetContentPath(path.Str().c_str());
        EXPECT_EQ(tarvel::dialogs::DoFLVLoadDimDialog(none), 0);
        EXPECT_EQ(none.m_width, -1);
        EXPECT_TRUE(none.m_videoFrameRate.IsEmpty());
    }
}

// The movie of the document is published to `swf`.
void PublishTo(CSketchDoc& doc, const std::string& swf)
{
    // The profile is added before it is made current by the same name.
    doc.AddProfile(CString(u"Default"));
    doc.SetCurrentProfileName(CString(u"Default"));
    CPubFormatsProperties formats;
    formats.Init(&doc);
    // The settings are loaded before they are changed and saved afterwards; loading later could
    // overwrite the changes. Both default-name switches are turned off so that the given path is
    // used in place of a derived name.
    formats.Load();
    formats.defaultNames = false;
    formats.defaultName[CPubFormatsProperties::kSwf] = false;
    formats.fileName[CPubFormatsProperties::kSwf] = CString::FromUtf8(swf);
    formats.Save();
}

TEST_F(VideoImportTest, ComponentContentPathIsRelativeToThePublishedMovie)
{
    PublishTo(*d.doc, "/a/b/m.swf");
    struct Case {
        const char* path;
        const char* url;
        const char* content;
    };
    // A file in or below the folder of the movie becomes relative to it: with "/a/b/m.swf",
    // "/a/b/media/c.flv" gives "media/c.flv". Other paths stay absolute. Whole folder names are
    // compared, so "/a/bc" is not inside "/a/b", and case matters, so "/A/B" is not either. When a
    // URL is given it is used unchanged, even if there is also a path.
    const Case cases[] = {
        {"/a/b/media/c.flv", "", "media/c.flv"},
        {"/a/b/c.flv", "", "c.flv"},
        {"/a/c/clip.flv", "", "/a/c/clip.flv"},
        {"/A/B/c.flv", "", "/A/B/c.flv"},
        {"/a/bc/d.flv", "", "/a/bc/d.flv"},
        {"", "rtmp://h/app/c.flv", "rtmp://h/app/c.flv"},
        {"/a/b/c.flv", "http://h/c.flv", "http://h/c.flv"},
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVideoImport::ComponentContentPath(*d.doc, CString::FromUtf8(c.path), CString::FromUtf8(c.url)).ToUtf8(),
                  c.content)
            << c.path << " " << c.url;
}

class ComponentDeploymentTest : public VideoImportTest
{
protected:
    // Each call is kept with its own copy of the strings and arguments, so a test can examine it
    // after the import has returned.
    struct Call {
        std::string script;
        std::string function;
        std::vector<CVideoImport::ScriptValue> arguments;
    };
    void SetUp() override
    {
        const CString folder =
            SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig, true) + CString(u"JavaScript");
        std::filesystem::create_directories(folder.ToUtf8());
        // The script files only have to be present. Their contents do not matter here, because the
        // procedure set below receives the call and nothing runs the script.
        for (const char* name : {"/DeployVideo.jsks", "/DeployVideoPreview.jsks"})
            std::ofstream(folder.ToUtf8() + name) << "function f() {}\n";
        // The lambda holds a pointer to the fixture, so it must not stay installed after the test;
        // TearDown removes it. It reads `succeed` at each call, which lets a test switch to
        // failure halfway through.
        CVideoImport::SetComponentScriptProc(
            [this](const CString& script, const char16_t* function, const std::vector<CVideoImport::ScriptValue>& args) {
                calls.push_back({script.ToUtf8(), CString(function).ToUtf8(), args});
                return succeed;
            });
    }
    void TearDown() override
    {
        CVideoImport::SetComponentScriptProc(nullptr);
        // The base version still has to run, as it is the one that clears the wizard procedure.
        VideoImportTest::TearDown();
    }
    // std::get throws when the value holds another type, so reading an argument this way also
    // checks that it was passed as a string.
    static std::string Text(const CVideoImport::ScriptValue& v) { return std::get<CString>(v).ToUtf8(); }
    std::vector<Call> calls;
    bool succeed = true;
};

TEST_F(ComponentDeploymentTest, TheScriptGetsTheVideosFactsInOneImportStep)
{
    static CString flv;
    // The folder has to exist before the clip is written into it. With the movie published to
    // "pub/m.swf", the clip in "pub/media" reaches the script as "media/clip.flv".
    std::filesystem::create_directories(ScratchPath("pub/media"));
    PublishTo(*d.doc, ScratchPath("pub/m.swf"));
    flv = WriteFlv("pub/media/clip.flv", 24, true, false);
    CVideoImport::SetWizardProc([](CSketchDoc*, const CString&, bool, CWizardDataCollection& answers, CSedrinVideoImportEncoder&, CString& out) {
        answers.ReplaceNumber(K(Set::deployMethod), CVideoImport::kDeployProgressive);
        answers.ReplaceString(K(Set::componentSkinURL), "Skin.swf");
        answers.ReplaceString(K(Set::componentSkinColor), "#333333");
        answers.ReplaceString(K(Set::componentSkinAlpha), "0.5");
        out = flv;
        return 1;
    });
    // From the Import Video command: the preview script.
    ASSERT_TRUE(CVideoImport::ImportFile(*d.doc, d.frame, CString(), true, nullptr, true));
    ASSERT_EQ(calls.size(), 1u);
    const Call& call = calls[0];
    EXPECT_TRUE(call.script.ends_with("/JavaScript/DeployVideoPreview.jsks")) << call.script;
    EXPECT_EQ(call.function, "deployVideoAsProgressiveDownload");
    // The count is asserted first because the lines below index up to argument 10.
    ASSERT_EQ(call.arguments.size(), 11u);
    EXPECT_EQ(Text(call.arguments[0]), "media/clip.flv");
    EXPECT_EQ(std::get<int>(call.arguments[1]), 64);
    EXPECT_EQ(std::get<int>(call.arguments[2]), 48);
    EXPECT_EQ(std::get<int>(call.arguments[3]), d.doc->GetPlayerVersion());
    EXPECT_EQ(std::get<int>(call.arguments[4]), d.doc->GetASVersion());
    EXPECT_EQ(Text(call.arguments[5]), "Skin.swf");
    EXPECT_EQ(Text(call.arguments[6]), "#333333");
    EXPECT_EQ(Text(call.arguments[7]), "0.5");
    EXPECT_EQ(Text(call.arguments[8]), "");
    // The last of the 24 frames starts at 23 / 12 = 1.917 seconds. The tolerance of 0.1 also
    // admits 2.0, the length when that frame's own duration is counted.
    EXPECT_NEAR(std::get<double>(call.arguments[9]), 23.0 / 12, 0.1);
    EXPECT_NEAR(std::get<double>(call.arguments[10]), 12, 0.5);
    TransactionDescriptor undo;
    ASSERT_TRUE(d.doc->GetNextUndoDescriptor(undo));
    EXPECT_EQ(undo.GetEditType(), 273);

    // Through File > Import: the other script; a failing function is false.
    succeed = false;
    // This overload answers true even though the script function reports failure; the overload
    // used three lines further down passes the failure on as false.
    EXPECT_TRUE(CVideoImport::ImportFile(CFileType(flv), d.frame, flv));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[1].script.ends_with("/JavaScript/DeployVideo.jsks"));
    EXPECT_FALSE(CVideoImport::ImportFile(*d.doc, d.frame, CString(), true, nullptr, false));
    // Nothing was embedded.
    EXPECT_TRUE(d.Media().empty());
}

// The cue points of the video's metadata tag reach the deployment script
// as the parameter text of the component.
TEST_F(ComponentDeploymentTest, TheVideosCuePointsGoToTheScript)
{
    const CString flv = WriteScratchFile("cues.flv", flvtest::FlvWithMetadata(flvtest::MetadataBody()));
    // The skin and URL arguments are left empty, so the content comes from the file and its
    // metadata alone.
    ASSERT_TRUE(CVideoImport::DeployVideoComponentEx(CVideoImport::kDeployFunctions[0], *d.doc, d.frame, flv,
                                                     CString(), CString(), CString(), CString(), true));
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].arguments.size(), 11u);
    // The text is a flat list of names and values separated by commas, so a comma inside a value
    // is written as "&#44;" and an ampersand as "&amp;". The number after "p" counts the
    // parameters that follow: "p,2" is followed by two pairs, lang and title, and "p,0" by none.
    EXPECT_EQ(Text(calls[0].arguments[8]),
              "t,1063,n,chapter&#44; one,t,1,d,0,p,2,lang,en,title,Intro &amp; more,t,2500,n,cue,t,0,d,0,p,0");
}

TEST_F(ComponentDeploymentTest, AStreamKeepsTheDefaultFacts)
{
    CVideoImport::SetWizardProc([](CSketchDoc*, const CString&, bool, CWizardDataCollection& answers, CSedrinVideoImportEncoder&, CString& out) {
        // No deployment method is stored. The rtmp address alone selects the function, and the
        // path given through `out` is ignored.
        answers.ReplaceNumber(K(Set::selectSourceType), CVideoImport::kSourceTypeURL);
        answers.ReplaceString(K(Set::selectURLPath), "rtmp://h/app/clip.flv");
        out = CString(u"/not/used.flv");
        return 1;
    });
    ASSERT_TRUE(CVideoImport::ImportFile(*d.doc, d.frame, CString(), true, nullptr, true));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].function, "deployVideoAsKestoCom");
    EXPECT_EQ(Text(calls[0].arguments[0]), "rtmp://h/app/clip.flv");
    // A stream is not opened to measure it, so the script gets fixed values: 320 by 240, a
    // duration of 0 and 30 frames a second. They are constants and not measurements, so the
    // numbers are compared exactly.
    EXPECT_EQ(std::get<int>(calls[0].arguments[1]), 320);
    EXPECT_EQ(std::get<int>(calls[0].arguments[2]), 240);
    EXPECT_EQ(std::get<double>(calls[0].arguments[9]), 0.0);
    EXPECT_EQ(std::get<double>(calls[0].arguments[10]), 30.0);
    // Without a script host no deployment script opens.
    CVideoImport::SetComponentScriptProc(nullptr);
    EXPECT_FALSE(CVideoImport::ImportFile(*d.doc, d.frame, CString(), true, nullptr, true));
    // A local answer without a file deploys nothing.
    EXPECT_FALSE(CVideoImport::DeployVideoComponentEx(CVideoImport::kDeployFunctions[0], *d.doc, d.frame, CString(),
                                                      CString(), CString(), CString(), CString(), true));
}

TEST_F(VideoImportTest, EmbeddingWithoutAUserInterface)
{
    const CString path = WriteFlv("clip.flv", 24, true, true);
    CString name;
    // The name is an output: without a wizard to ask, it is made from the file name without its
    // extension.
    EXPECT_TRUE(CVideoImport::ImportFileForXKS(CFileType(path), d.frame, path, name));
    EXPECT_EQ(name.ToUtf8(), "clip");
    ASSERT_EQ(Names(d), std::vector<std::string>{"clip"});
    EXPECT_EQ(static_cast<Video*>(d.Media()[0])->sourceFileType, kFileTypeFLV);
    EXPECT_TRUE(static_cast<Video*>(d.Media()[0])->Sound());
    // The frame is passed as the target, yet this route only fills the library and places nothing.
    EXPECT_EQ(d.frame->GetFirstChild(), nullptr);
    // A damaged file changes nothing and is still answered.
    const CString damaged = WriteScratchFile("damaged.flv", {'F', 'L', 'V', 1, 5, 0, 0, 0, 9, 0xFF});
    CString none;
    EXPECT_TRUE(CVideoImport::ImportFileForXKS(CFileType(damaged), d.frame, damaged, none));
    // The true result says only that the file was handled; the empty name is what shows that no
    // item was made.
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(Names(d).size(), 1u);
    // An H.264 file is never embedded.
    const CString mp4 = WriteScratchFile("clip.mp4", mp4test::AvcFile(77));
    EXPECT_TRUE(CVideoImport::ImportFileForXKS(CFileType(mp4), d.frame, mp4, none));
    EXPECT_EQ(Names(d).size(), 1u);
}

} // namespace

namespace {

TEST_F(VideoImportTest, ScreenVideoFramesShowOnTheirInstances)
{
    const std::string path = ScratchPath("screen.flv");
    {
        GorvikFile file;
        ASSERT_TRUE(file.Open(CString::FromUtf8(path).GetString(), true));
        for (int i = 0; i < 12; ++i) {
            // One block covers the whole picture. Red falls by 20 with each frame while blue rises
            // by 20, so any pixel tells which frame is shown. At the last frame, i = 11, the
            // values are 35 and 220, both still within a byte.
            std::vector<uint8_t> packet = videotest::ScreenPacket(
                64, 48, 64, {videotest::BlockPixels(64, 48, static_cast<uint8_t>(255 - i * 20), 0, static_cast<uint8_t>(i * 20))});
            // The first byte has to agree with the key or inter frame type passed to
            // WriteVideoMessage below, so both depend on the same test of i.
            packet[0] = i == 0 ? 0x13 : 0x23; // screen video keeps its frame byte
            file.WriteVideoMessage(i * 1000 / 12, GorvikFile::kCodecScreen,
                                   i == 0 ? GorvikFile::kKeyFrame : GorvikFile::kInterFrame, packet.data(),
                                   static_cast<int>(packet.size()));
        }
        file.Close();
    }
    CWizardDataCollection answers = EmbedAnswers("screen", CVideoImport::kAudioNone, CVideoImport::kImportIntoTimeline);
    ASSERT_TRUE(CVideoImport::DeployEmbeddedVideoFileEx(*d.doc, d.frame, CString::FromUtf8(path), &answers));
    auto* item = static_cast<Video*>(d.Media().at(0));
    EXPECT_EQ(item->mediaType, Video::kScreenVideo);
    ASSERT_TRUE(item->Poster());
    // Screen video is lossless, so the colour can be compared exactly, unlike the H.263 poster
    // earlier. Frame 0 has red 255 and blue 0.
    EXPECT_EQ(item->Poster()->GetRGBPixel(10, 10), 0xFFFF0000u);
    auto* instance = static_cast<CPicVideoStream*>(d.frame->GetFirstChild());
    ASSERT_TRUE(instance);
    // Twelve frames a second fill every other frame at the document's 24.
    CVideoPlayers::CreateInstancePoster(instance, 18);
    ASSERT_TRUE(instance->GetBitmap());
    EXPECT_EQ(instance->GetBitmap()->GetRGBPixel(10, 10), 0xFF4B00B4u);
}

} // namespace
