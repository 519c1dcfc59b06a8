// The selection written as a document of its own: only the selected
// objects and the lifted drawing parts go, in a package an independent
// reader accepts; the stage keeps its objects.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>
#include <string>

#include "SketchView/LaunchAndEditLibraryItem.h"
#include "SketchView/LaunchAndEditList.h"
#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "Library/LibraryController.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaSound.h"
#include "playerengine/AuthorSound.h"
#include "ImportExport/tests/PngFixtures.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/tests/JpegFixtures.h"
#include "SketchViewFixture.h"

namespace {

using namespace sketchviewtest;
namespace fs = std::filesystem;

std::string ExternalTestDir()
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    fs::path dir = fs::path(root ? root : fs::temp_directory_path().c_str()) / "launch-edit";
    fs::create_directories(dir);
    return dir.string();
}

// The named member of a package, read by the system's unzip.
std::string ExternalUnzipMember(const std::string& package, const char* member)
{
    std::string out;
    const std::string command = "unzip -p '" + package + "' " + member + " 2>/dev/null";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

int ExternalCount(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(SketchViewExternal, TheSelectionIsWrittenAsADocumentOfItsOwn)
{
    StageDocument d;
    CPicLayer* layer = d.AddLayer({3});
    layer->SetCurrent();
    CPicFrame* frame = layer->FindFrame(0);
    AddFilledRect(frame, SRECT{4000, 5000, 0, 1000}, kRed);
    AddFilledRect(frame, SRECT{6000, 7000, 0, 1000}, kRed);
    SPOINT inside{4500 << shapeUnitShift, 500 << shapeUnitShift};
    ShapeContourSelect(ShapeFindContour(&frame->shape, &inside), 1);
    auto* chosen = new CPicShape;
    frame->AddChild(chosen);
    AddFilledRect(chosen, SRECT{0, 1000, 0, 1000}, kRed);
    chosen->SetObjectBits(CPicShape::kDrawingObject);
    chosen->Select(true, true);
    auto* left = new CPicShape;
    frame->AddChild(left);
    AddFilledRect(left, SRECT{2000, 3000, 0, 1000}, kRed);
    left->SetObjectBits(CPicShape::kDrawingObject);
    TestSketchView view;
    view.SetPage(&d.scene);

    EXPECT_FALSE(view.WriteXKSForLaunchEdit(nullptr));
    EXPECT_FALSE(view.WriteXKSForLaunchEdit(u""));

    const std::string package = ExternalTestDir() + "/Selection.xks";
    fs::remove(package);
    ASSERT_TRUE(view.WriteXKSForLaunchEdit(CString::FromUtf8(package).Str().c_str()));
    ASSERT_TRUE(fs::exists(package));
    if (std::system("command -v unzip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no unzip";
    EXPECT_EQ(0, std::system(("unzip -tq '" + package + "' >/dev/null").c_str()));
    const std::string dom = ExternalUnzipMember(package, "DOMDocument.xml");
    ASSERT_FALSE(dom.empty());
    // The drawing object and the lifted square, in a keyframe three frames
    // long.
    EXPECT_EQ(2, ExternalCount(dom, "<DOMShape")) << dom.substr(0, 2000);
    EXPECT_NE(std::string::npos, dom.find("duration=\"3\"")) << dom.substr(0, 2000);
    // The stage keeps what it had, the lifted square under the drawing
    // objects, where the frame's own drawing lies.
    ASSERT_NE(nullptr, frame->GetFirstChild());
    EXPECT_TRUE(frame->GetFirstChild()->IsFloater());
    EXPECT_EQ(chosen, frame->GetFirstChild()->GetNext());
    EXPECT_EQ(left, chosen->GetNext());
    EXPECT_EQ(nullptr, left->GetNext());
    fs::remove(package);
}

} // namespace

namespace {

// An edited file whose changes and update answers the test scripts.
class ExternalFakeItem : public CLaunchAndEditItem
{
public:
    ExternalFakeItem(void* watched, bool changed, bool updates, int* updatesSeen, int* gone)
        : m_watched(watched), m_changed(changed), m_updates(updates), m_updatesSeen(updatesSeen), m_gone(gone)
    {
    }
    ~ExternalFakeItem() override { ++*m_gone; }
    CString GetFilePath() override { return CString(u"/tmp/edited.png"); }
    bool FileModified() override { return m_changed; }
    bool Update() override
    {
        ++*m_updatesSeen;
        return m_updates;
    }
    bool Equals(CLaunchAndEditItem* other) override { return other == this; }
    bool References(void* item) override { return item == m_watched; }

private:
    void* m_watched;
    bool m_changed;
    bool m_updates;
    int* m_updatesSeen;
    int* m_gone;
};

TEST(SketchViewExternal, TheEditListChecksItsFilesWhenTheApplicationComesBack)
{
    // The counters outlive the view, whose list counts its items going.
    int updates = 0, gone = 0;
    TestSketchView view;
    EXPECT_EQ(nullptr, view.GetExternalEditList());
    int a = 0, b = 0, c = 0, d = 0;
    // Changed and failing, changed and failing (must not be skipped),
    // changed and updating, unchanged.
    EXPECT_TRUE(view.AddToExternalEditList(new ExternalFakeItem(&a, true, false, &updates, &gone)));
    view.AddToExternalEditList(new ExternalFakeItem(&b, true, false, &updates, &gone));
    view.AddToExternalEditList(new ExternalFakeItem(&c, true, true, &updates, &gone));
    view.AddToExternalEditList(new ExternalFakeItem(&d, false, false, &updates, &gone));
    ASSERT_NE(nullptr, view.GetExternalEditList());
    view.AppActivated(false);
    EXPECT_EQ(0, updates);
    view.AppActivated(true);
    EXPECT_EQ(3, updates);
    EXPECT_EQ(2, gone);
    EXPECT_EQ(2u, view.GetExternalEditList()->GetCount());
    // One item per destroyed media item goes.
    view.GetExternalEditList()->DeleteItemReferencing(&d);
    EXPECT_EQ(3, gone);
    EXPECT_EQ(1u, view.GetExternalEditList()->GetCount());
}

} // namespace

namespace {

CMediaBits* ExternalBitmap(CSketchDoc& doc, const char16_t* name)
{
    auto* item = new CMediaBits;
    item->SetLabel(name);
    item->Create(&doc, false);
    MediaDocument::AddMedia(&doc, item, nullptr);
    if (CLibraryController* controller = doc.GetLibraryController())
        controller->Add(item);
    return item;
}

// Writes a PNG of `width` by 1 pixels of one colour, dated `fromNow`.
// The moment the files' times count from, taken once: two files written
// "a minute ago" a moment apart get the same time, also when a second
// turns between them.
fs::file_time_type ExternalNow()
{
    static const fs::file_time_type now = fs::file_time_type::clock::now();
    return now;
}

void ExternalPng(const fs::path& path, int32_t width, std::chrono::seconds fromNow)
{
    fs::create_directories(path.parent_path());
    std::vector<uint32_t> pixels(static_cast<size_t>(width), 0xff00ff00u);
    const std::vector<uint8_t> png = pngfixture::Encode(pixels.data(), width, 1, width * 4);
    ASSERT_FALSE(png.empty());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                static_cast<std::streamsize>(png.size()));
    fs::last_write_time(path, ExternalNow() + fromNow);
}

void ExternalTouch(const fs::path& path, std::chrono::seconds fromNow)
{
    fs::create_directories(path.parent_path());
    if (!fs::exists(path))
        std::ofstream(path) << "x";
    fs::last_write_time(path, ExternalNow() + fromNow);
}

int32_t ExternalWidth(CMediaBits* item)
{
    item->AddRef();
    const int32_t width = item->Loaded() ? item->bitmap.width : -1;
    item->Release();
    return width;
}

// A changed picture in the LIBRARY folder of a folder document is read back
// into its item once; a name leading out of the folder reads nothing; a file
// that is no image leaves the item as it was.
TEST(SketchViewExternal, ChangedLibraryFilesReloadOnceAndNeverFromOutsideTheFolder)
{
    const fs::path folder = fs::path(ExternalTestDir()) / "LiveDoc";
    fs::remove_all(folder);
    fs::create_directories(folder / "LIBRARY");
    StageDocument d;
    d.doc.SetPathName(CString::FromUtf8((folder / "LiveDoc.xks").string()).Str().c_str(), false);
    CMediaBits* inside = ExternalBitmap(d.doc, u"pic.png");
    CMediaBits* escaping = ExternalBitmap(d.doc, u"../outside.png");
    CMediaBits* broken = ExternalBitmap(d.doc, u"broken.png");
    const auto hourAgo = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch()).count() - 3600;
    std::vector<int32_t> widths;
    for (CMediaBits* item : {inside, escaping, broken}) {
        item->SetModTime(CTime(hourAgo), false);
        const CString& cached = item->GetCachedXksMediaFilename();
        ASSERT_FALSE(cached.IsEmpty());
        ExternalTouch(fs::path(cached.ToUtf8()), std::chrono::seconds(-3000));
        widths.push_back(ExternalWidth(item));
    }
    ExternalPng(folder / "LIBRARY" / "pic.png", 7, std::chrono::seconds(-60));
    ExternalPng(folder / "outside.png", 9, std::chrono::seconds(-60));
    ExternalTouch(folder / "LIBRARY" / "broken.png", std::chrono::seconds(-60));
    TestSketchView view;

    // Not a folder document: the LIBRARY folder is never looked at.
    d.doc.SetOpenedAsXKSFolder(false);
    view.UpdateExternallyModifiedLibraryMedia(&d.doc);
    EXPECT_EQ(ExternalWidth(inside), widths[0]);

    d.doc.SetOpenedAsXKSFolder(true);
    view.UpdateExternallyModifiedLibraryMedia(&d.doc);
    EXPECT_EQ(ExternalWidth(inside), 7);
    EXPECT_TRUE(inside->contentModified);
    EXPECT_EQ(ExternalWidth(escaping), widths[1]);
    EXPECT_EQ(ExternalWidth(broken), widths[2]);
    // Nothing changed since: the file is not read again.
    ExternalPng(folder / "LIBRARY" / "pic.png", 5, std::chrono::seconds(-60));
    view.UpdateExternallyModifiedLibraryMedia(&d.doc);
    EXPECT_EQ(ExternalWidth(inside), 7);
    // Saved again later: read again.
    ExternalPng(folder / "LIBRARY" / "pic.png", 5, std::chrono::seconds(5));
    view.UpdateExternallyModifiedLibraryMedia(&d.doc);
    EXPECT_EQ(ExternalWidth(inside), 5);
    fs::remove_all(folder);
}

} // namespace

namespace {

// A 16-bit WAV file written by the sound file library: `frames` frames of a
// ramp (each channel its own offset), dated `fromNow`.
void ExternalWav(const fs::path& path, int rate, int channels, int frames, std::chrono::seconds fromNow)
{
    fs::create_directories(path.parent_path());
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(nullptr, file) << sf_strerror(nullptr);
    std::vector<int16_t> samples;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<int16_t>(i * 10 + c * 1000));
    EXPECT_EQ(frames, sf_writef_short(file, samples.data(), frames));
    sf_close(file);
    fs::last_write_time(path, ExternalNow() + fromNow);
}

// The 16-bit samples of a WAV file at one of the movie rates, read by the
// sound file library, as the item's sound.
bool ReadWavInto(const fs::path& path, CAuthorSound& sound)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return false;
    const int index = soundformat::IndexOfRate(info.samplerate);
    const bool ok = index >= 0 && info.channels >= 1 && info.channels <= 2 && info.frames > 0;
    if (ok) {
        sound.Init();
        sound.format = static_cast<uint16_t>(soundformat::k16Bit | (info.channels == 2 ? soundformat::kStereo : 0) |
                                             index << 2);
        sound.nSamples = static_cast<uint32_t>(info.frames);
        sound.dataLen = static_cast<uint32_t>(info.frames * info.channels * 2);
        sound.samples = CSampleBuffer::Create(sound.dataLen);
        sf_readf_short(file, reinterpret_cast<short*>(sound.samples->Data()), info.frames);
    }
    sf_close(file);
    return ok;
}

CMediaSound* ExternalSound(CSketchDoc& doc, const char16_t* name, const fs::path& from)
{
    auto* item = new CMediaSound;
    item->SetLabel(name);
    item->Create(&doc, false);
    EXPECT_TRUE(ReadWavInto(from, item->sound));
    MediaDocument::AddMedia(&doc, item, nullptr);
    if (CLibraryController* controller = doc.GetLibraryController())
        controller->Add(item);
    return item;
}

// What a sound item holds: rate, channels, frames and its first samples.
struct ExternalSoundState {
    int rate = 0;
    bool stereo = false;
    uint32_t frames = 0;
    std::vector<int16_t> head;
    bool operator==(const ExternalSoundState&) const = default;
};

ExternalSoundState ExternalSoundOf(CMediaSound* item)
{
    item->AddRef();
    ExternalSoundState state{item->sound.Rate(), item->sound.Stereo(), item->sound.nSamples, {}};
    if (item->sound.samples) {
        const auto* samples = reinterpret_cast<const int16_t*>(item->sound.samples->Data());
        const size_t count = std::min<size_t>(6, item->sound.dataLen / 2);
        state.head.assign(samples, samples + count);
    }
    item->Release();
    return state;
}

// A sound item reads a changed sound file back, resampled to a movie rate
// like an imported one; a file that is missing, damaged or no sound, or an
// item holding MP3 data, keeps the item as it was.
TEST(SketchViewExternal, SoundItemsReloadFromSoundFilesOrStayAsTheyWere)
{
    const fs::path dir = fs::path(ExternalTestDir()) / "sounds";
    fs::remove_all(dir);
    ExternalWav(dir / "first.wav", 11025, 1, 50, std::chrono::seconds(0));
    ExternalWav(dir / "mono22.wav", 22050, 1, 100, std::chrono::seconds(0));
    ExternalWav(dir / "stereo48.wav", 48000, 2, 480, std::chrono::seconds(0));
    {
        // A real file cut off inside its header.
        std::ifstream in(dir / "mono22.wav", std::ios::binary);
        std::vector<char> bytes(30);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::ofstream(dir / "damaged.wav", std::ios::binary).write(bytes.data(), 30);
    }
    {
        // A whole header whose data claims far more than there is and holds
        // nothing.
        std::ifstream in(dir / "mono22.wav", std::ios::binary);
        std::vector<char> bytes(44);
        in.read(bytes.data(), 44);
        std::ofstream(dir / "empty-data.wav", std::ios::binary).write(bytes.data(), 44);
    }
    std::ofstream(dir / "notes.wav") << "no sound at all";
    struct Case {
        const char* file;
        bool mp3;
        bool reloads;
        ExternalSoundState after;  // when it reloads
    };
    const Case cases[] = {
        {"mono22.wav", false, true, {22050, false, 100, {0, 10, 20, 30, 40, 50}}},
        // Resampled linearly, the first frame lies 0.088 of an input frame
        // past the first input.
        {"stereo48.wav", false, true, {44100, true, 441, {1, 1001}}},
        {"damaged.wav", false, false, {}},
        {"empty-data.wav", false, false, {}},
        {"notes.wav", false, false, {}},
        {"missing.wav", false, false, {}},
        {"mono22.wav", true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.mp3 ? " into an MP3 sound" : ""));
        StageDocument d;
        CMediaSound* item = ExternalSound(d.doc, u"beep.wav", dir / "first.wav");
        if (c.mp3)
            item->sound.format = static_cast<uint16_t>(item->sound.format | soundformat::kMP3);
        item->contentModified = false;
        const ExternalSoundState before = ExternalSoundOf(item);
        ASSERT_EQ(50u, before.frames);
        TestSketchView view;
        const bool reloaded = view.ReloadLibraryMedia(item, CString::FromUtf8((dir / c.file).string()));
        EXPECT_EQ(c.reloads, reloaded);
        const ExternalSoundState now = ExternalSoundOf(item);
        if (!c.reloads) {
            EXPECT_EQ(before, now);
            continue;
        }
        EXPECT_TRUE(item->contentModified);
        EXPECT_EQ(c.after.rate, now.rate);
        EXPECT_EQ(c.after.stereo, now.stereo);
        EXPECT_EQ(c.after.frames, now.frames);
        ASSERT_GE(now.head.size(), c.after.head.size());
        EXPECT_EQ(c.after.head, std::vector<int16_t>(now.head.begin(), now.head.begin() + c.after.head.size()));
        // The item keeps its name and source.
        EXPECT_EQ(CString(u"beep.wav"), item->GetLabel());
    }
    fs::remove_all(dir);
}

// A changed sound file in the LIBRARY folder of a folder document is read
// back into its item when the view becomes active, once; a damaged one, or
// one named outside the folder, changes nothing.
TEST(SketchViewExternal, ChangedLibrarySoundsReloadOnceAtActivation)
{
    const fs::path folder = fs::path(ExternalTestDir()) / "SoundDoc";
    fs::remove_all(folder);
    fs::create_directories(folder / "LIBRARY");
    ExternalWav(folder / "first.wav", 11025, 1, 50, std::chrono::seconds(0));
    StageDocument d;
    d.doc.SetPathName(CString::FromUtf8((folder / "SoundDoc.xks").string()).Str().c_str(), false);
    d.doc.SetOpenedAsXKSFolder(true);
    CMediaSound* inside = ExternalSound(d.doc, u"beep.wav", folder / "first.wav");
    CMediaSound* escaping = ExternalSound(d.doc, u"../outside.wav", folder / "first.wav");
    CMediaSound* broken = ExternalSound(d.doc, u"broken.wav", folder / "first.wav");
    const auto hourAgo = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch()).count() - 3600;
    for (CMediaSound* item : {inside, escaping, broken}) {
        item->SetModTime(CTime(hourAgo), false);
        const CString& cached = item->GetCachedXksMediaFilename();
        ASSERT_FALSE(cached.IsEmpty());
        ExternalTouch(fs::path(cached.ToUtf8()), std::chrono::seconds(-3000));
        item->contentModified = false;
    }
    const ExternalSoundState first = ExternalSoundOf(inside);
    ExternalWav(folder / "LIBRARY" / "beep.wav", 22050, 2, 64, std::chrono::seconds(-60));
    ExternalWav(folder / "outside.wav", 22050, 2, 64, std::chrono::seconds(-60));
    ExternalTouch(folder / "LIBRARY" / "broken.wav", std::chrono::seconds(-60));
    TestSketchView view;

    view.UpdateExternallyModifiedLibraryMedia(&d.doc);
    EXPECT_EQ(64u, ExternalSoundOf(inside).frames);
    EXPECT_TRUE(ExternalSoundOf(inside).stereo);
    EXPECT_TRUE(inside->contentModified);
    EXPECT_FALSE(inside->updatingFromSource);
    EXPECT_EQ(first, ExternalSoundOf(escaping));
    EXPECT_FALSE(escaping->contentModified);
    EXPECT_EQ(first, ExternalSoundOf(broken));
    EXPECT_FALSE(broken->contentModified);
    // Written again with the same time: not read again.
    ExternalWav(folder / "LIBRARY" / "beep.wav", 22050, 1, 32, std::chrono::seconds(-60));
    view.UpdateExternallyModifiedLibraryMedia(&d.doc);
    EXPECT_EQ(64u, ExternalSoundOf(inside).frames);
    // Saved later: read again.
    ExternalWav(folder / "LIBRARY" / "beep.wav", 22050, 1, 32, std::chrono::seconds(5));
    view.UpdateExternallyModifiedLibraryMedia(&d.doc);
    EXPECT_EQ(32u, ExternalSoundOf(inside).frames);
    fs::remove_all(folder);
}

// A sound opened in another application is read back when the application
// comes to the front again after the file changed; a file left damaged ends
// the watch and keeps the sound as it was.
TEST(SketchViewExternal, AWatchedSoundReloadsWhenTheApplicationComesBack)
{
    struct Case {
        const char* name;
        bool damaged;
        uint32_t frames;
        size_t watched;
    } cases[] = {
        {"saved as a new sound", false, 80, 1},
        {"left damaged", true, 50, 0},
    };
    const fs::path dir = fs::path(ExternalTestDir()) / "watched";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        const fs::path file = dir / "voice.wav";
        ExternalWav(file, 11025, 1, 50, std::chrono::seconds(-600));
        StageDocument d;
        CMediaSound* item = ExternalSound(d.doc, u"voice.wav", file);
        item->InitSourceFileInfo(CString::FromUtf8(file.string()), false);
        TestSketchView view;
        ASSERT_TRUE(view.AddToExternalEditList(new CLaunchAndEditLibraryItem(&view, item)));
        if (c.damaged) {
            // Cut off inside its header.
            std::ofstream(file, std::ios::binary | std::ios::trunc) << "RIFF\x24\x01WAVEfmt ";
            fs::last_write_time(file, fs::file_time_type::clock::now());
        } else {
            ExternalWav(file, 22050, 1, 80, std::chrono::seconds(0));
        }
        view.AppActivated(true);
        EXPECT_EQ(c.frames, ExternalSoundOf(item).frames);
        EXPECT_EQ(c.watched, view.GetExternalEditList()->GetCount());
    }
    fs::remove_all(dir);
}

// Library > Update reads a sound again from its source: an item of a folder
// document does not copy the file into the document's folder while it reads
// (the copy there stays what it was), one of a package takes the copy of
// the file it read; the item is unmarked again afterwards, whether the read
// worked or not.
TEST(SketchViewExternal, ASoundReadAgainFromItsSourceLeavesAFolderDocumentsCopyAlone)
{
    for (const bool folderForm : {true, false}) {
        SCOPED_TRACE(folderForm ? "a document folder" : "a package");
        const fs::path folder = fs::path(ExternalTestDir()) / "CopyDoc";
        const fs::path outside = fs::path(ExternalTestDir()) / "copy-source";
        fs::remove_all(folder);
        fs::remove_all(outside);
        fs::create_directories(folder / "LIBRARY");
        const fs::path file = outside / "voice.wav";
        ExternalWav(file, 11025, 1, 50, std::chrono::seconds(-600));
        StageDocument d;
        const CString docPath = CString::FromUtf8((folder / "CopyDoc.xks").string());
        d.doc.SetPathName(docPath.Str().c_str(), false);
        d.doc.SetOpenedAsXKSFolder(folderForm);
        CMediaSound* item = ExternalSound(d.doc, u"voice.wav", file);
        item->SetFullPathName(CString::FromUtf8(file.string()).Str().c_str(), false);
        const CString copy = item->cachedSourceFile;
        ASSERT_FALSE(copy.IsEmpty()) << "the document keeps a copy of the source";
        const auto bytes = [](const CString& path) {
            std::ifstream in(path.ToUtf8(), std::ios::binary);
            return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        };
        const std::vector<char> copied = bytes(copy);
        ASSERT_FALSE(copied.empty());
        ExternalWav(file, 22050, 1, 80, std::chrono::seconds(0));
        const std::vector<char> changed = bytes(CString::FromUtf8(file.string()));
        EXPECT_TRUE(CSketchView::UpdateLibraryMediaFromSource(item, docPath));
        EXPECT_EQ(80u, ExternalSoundOf(item).frames);
        EXPECT_FALSE(item->updatingFromSource);
        EXPECT_EQ(item->cachedSourceFile, copy);
        if (folderForm)
            EXPECT_TRUE(bytes(copy) == copied) << "the copy is not replaced while the sound is read again";
        else
            EXPECT_TRUE(bytes(copy) == changed) << "the copy is the file read";
        fs::remove(file);
        EXPECT_FALSE(CSketchView::UpdateLibraryMediaFromSource(item, docPath));
        EXPECT_FALSE(item->updatingFromSource);
        fs::remove_all(folder);
        fs::remove_all(outside);
    }
}

// A bitmap item reads a changed JPEG or GIF file back as well as a PNG one:
// a JPEG keeps its JPEG data, a GIF its first image; a damaged file of
// either kind leaves the item as it was.
TEST(SketchViewExternal, BitmapItemsReloadFromJpegAndGifFilesOrStayAsTheyWere)
{
    const fs::path dir = fs::path(ExternalTestDir()) / "ImageReload";
    fs::remove_all(dir);
    fs::create_directories(dir);
    jpegfixture::Options wide;
    wide.width = 12;
    wide.height = 3;
    const std::vector<uint8_t> jpeg = jpegfixture::Make(wide);
    // One red pixel.
    const std::vector<uint8_t> gif{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0,
                                   0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool reloads;
        int32_t width;
        bool keepsJpeg;
    };
    const Case cases[] = {
        {"a JPEG", jpeg, true, 12, true},
        {"a GIF", gif, true, 1, false},
        {"a cut JPEG", {jpeg.begin(), jpeg.begin() + 20}, false, 4, false},
        {"a cut GIF", {gif.begin(), gif.begin() + 24}, false, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StageDocument d;
        CMediaBits* item = ExternalBitmap(d.doc, u"pic");
        ExternalPng(dir / "start.png", 4, std::chrono::seconds(-60));
        ASSERT_TRUE(TestSketchView().ReloadLibraryMedia(item, CString::FromUtf8((dir / "start.png").string())));
        ASSERT_EQ(ExternalWidth(item), 4);
        item->contentModified = false;
        const fs::path file = dir / "changed";
        {
            std::ofstream out(file, std::ios::binary);
            out.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        }
        TestSketchView view;
        EXPECT_EQ(view.ReloadLibraryMedia(item, CString::FromUtf8(file.string())), c.reloads);
        EXPECT_EQ(ExternalWidth(item), c.width);
        EXPECT_EQ(item->contentModified, c.reloads);
        EXPECT_EQ(item->jpegDataLength, c.keepsJpeg ? static_cast<int32_t>(jpeg.size()) : 0);
        EXPECT_EQ(item->GetLabel(), CString(u"pic"));
    }
    fs::remove_all(dir);
}

} // namespace
