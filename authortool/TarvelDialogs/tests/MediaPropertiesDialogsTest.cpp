// Bitmap Properties, Sound Properties and Sound Settings over a document:
// the compression rules and texts of the models, the bitmap's preview movie
// read back tag by tag, the sound's estimate and publish-setting note, and
// the dialogs driven through their controls in scripted modal runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/MediaDocument.h"
#include "History/Undo.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "Dialogs/tests/LayoutRuns.h"
#include "TarvelDialogs/tests/FileChooser.h"
#include "Library/LibraryController.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaSound.h"
#include "Publish/PubSwfProperties.h"
#include "Stage/tests/StageFixture.h"
#include "TarvelDialogs/BitmapPropertiesDialog.h"
#include "TarvelDialogs/PublishPageSWF.h"
#include "TarvelDialogs/SoundPropertiesDialog.h"
#include "TarvelDialogs/SoundSettingsIlskDialog.h"
#include "Utility/CSMemFile.h"
#include "Utility/MasterHandlers.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "orrin/Timers.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"
#include "ui/swfviewer/PlayerPreview.h"

namespace {

using namespace nubraui::controls;
using tarvel::model::BitmapPropertiesModel;
using tarvel::model::SoundPropertiesModel;
using tarvel::model::SoundSettingsIlskDialogModel;
namespace fs = std::filesystem;

struct DialogApp {
    kestopro::App app;
    DialogApp() { app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR)); }
};

using dialogtest::FileChooser;

// The messages shown while it lives.
class Messages : public kestoprocore::alerts::AlertHandler {
public:
    Messages() { m_previous = kestoprocore::alerts::InstallMasterAlertHandler(this); }
    ~Messages() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
    std::vector<std::string> shown;

protected:
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        shown.push_back(CString(text).ToUtf8());
        return 1;
    }

private:
    kestoprocore::alerts::AlertHandler* m_previous = nullptr;
};

// A document with a 32 by 16 bitmap (opaque, or with alpha) and a sound.
struct MediaStage {
    DialogApp app;
    stagetest::StageDocument d;
    CMediaBits* bits = nullptr;

    explicit MediaStage(bool alpha = false, int width = 32, int height = 16)
    {
        d.doc.EnsurePublishProfile();
        SBitmapCore pixels;
        pixels.format = SBitmapCore::format32;
        pixels.width = width;
        pixels.height = height;
        pixels.rowBytes = width * 4;
        std::vector<uint8_t> memory(static_cast<size_t>(pixels.rowBytes) * height);
        for (size_t i = 0; i < memory.size(); i += 4) {
            memory[i] = alpha ? 0x80 : 0xFF;
            memory[i + 1] = static_cast<uint8_t>(i * 7);
            memory[i + 2] = static_cast<uint8_t>(i * 3);
            memory[i + 3] = 0x40;
        }
        pixels.bits = memory.data();
        pixels.bitsNotOwned = true;
        pixels.transparent = alpha;
        bits = new CMediaBits;
        bits->SetLabel(u"photo.png");
        bits->CreateBits(ModelOf(&d.doc), &pixels, false);
        MediaDocument::AddMedia(ModelOf(&d.doc), bits, nullptr);
        if (CLibraryController* controller = d.doc.GetLibraryController())
            controller->Add(bits);
        pixels.bits = nullptr;
    }

    CMediaSound* AddSound(uint16_t format, uint32_t samples, const char16_t* name = u"hum.wav")
    {
        CAuthorSound from;
        from.format = format;
        from.nSamples = samples;
        from.dataLen = static_cast<uint32_t>(samples * from.BytesPerBlock());
        auto* sound = new CMediaSound;
        sound->SetLabel(name);
        sound->CreateSound(ModelOf(&d.doc), &from);
        sound->AllocateBuffer();
        MediaDocument::AddMedia(ModelOf(&d.doc), sound, nullptr);
        if (CLibraryController* controller = d.doc.GetLibraryController())
            controller->Add(sound);
        return sound;
    }
};

// ----- SWF reading

struct Tag {
    int code = 0;
    std::vector<uint8_t> body;
};

struct Movie {
    std::string signature;
    int version = 0;
    int frameRate = 0;  // 8.8
    std::vector<Tag> tags;
};

Movie ReadMovie(const CSMemFile& file)
{
    Movie m;
    const uint8_t* b = file.GetBuffer();
    const size_t n = file.GetLength();
    if (n < 8)
        return m;
    m.signature.assign(reinterpret_cast<const char*>(b), 3);
    m.version = b[3];
    const int bits = b[8] >> 3;
    size_t p = 8 + (5 + 4 * bits + 7) / 8;
    m.frameRate = b[p] | b[p + 1] << 8;
    p += 4;
    while (p + 2 <= n) {
        const int header = b[p] | b[p + 1] << 8;
        p += 2;
        Tag t;
        t.code = header >> 6;
        size_t length = header & 0x3F;
        if (length == 0x3F) {
            length = b[p] | b[p + 1] << 8 | b[p + 2] << 16 | static_cast<size_t>(b[p + 3]) << 24;
            p += 4;
        }
        t.body.assign(b + p, b + std::min(n, p + length));
        p += length;
        m.tags.push_back(t);
        if (t.code == 0)
            break;
    }
    return m;
}

std::vector<int> Codes(const Movie& m)
{
    std::vector<int> codes;
    for (const Tag& t : m.tags)
        codes.push_back(t.code);
    return codes;
}

// The fill style type of a one-fill DefineShape.
int ShapeFill(const Movie& m)
{
    for (const Tag& t : m.tags) {
        if (t.code != 2)
            continue;
        const int bits = t.body[2] >> 3;
        const size_t p = 2 + (5 + 4 * bits + 7) / 8;
        return t.body[p] == 1 ? t.body[p + 1] : -1;
    }
    return -1;
}

int UndoSteps(const CSketchDoc& doc)
{
    int count = 0;
    for (CUndoTransaction* t = doc.GetCurrentUndo(); t; t = t->m_older)
        ++count;
    return count;
}

BITMAP_PROP_DATA DataWith(CMediaBits* bits, int type)
{
    BITMAP_PROP_DATA data = BitmapPropDataOf(bits);
    data.compressionType = type;
    return data;
}

} // namespace

// The compression type is read as popup index and custom choice and
// written back from them; a type the item should not hold is custom and
// comes back as 2. Percent truncates, and an empty original is 0 %.
TEST(BitmapPropertiesModel, CompressionChoicesAndPercent)
{
    MediaStage s;
    struct Case {
        int stored;
        int lossless;
        bool custom;
        int written;
    };
    for (const Case c : {Case{0, 0, false, 0}, Case{1, 1, false, 1}, Case{2, 0, true, 2}, Case{7, 0, true, 2}}) {
        SCOPED_TRACE(c.stored);
        BITMAP_PROP_DATA data = DataWith(s.bits, c.stored);
        BitmapPropertiesModel model(&s.d.doc, &data);
        EXPECT_EQ(model.lossless, c.lossless);
        EXPECT_EQ(model.useCustomQuality, c.custom);
        ASSERT_TRUE(model.ValidateAndApply());
        EXPECT_EQ(s.bits->compressionKind, c.written);
    }
    struct Percent {
        long long compressed, original, percent;
    };
    for (const Percent p : {Percent{1023, 4096, 24}, Percent{100, 0, 0}, Percent{30'000'000, 40'000'000, 75}}) {
        SCOPED_TRACE(p.compressed);
        EXPECT_EQ(BitmapPropertiesModel::PercentOf(p.compressed, p.original), p.percent);
    }
}

// The preview movie: version of the profile, 10 frames a second,
// uncompressed; character 1 the bitmap by the choice, character 2 one
// DefineShape whose fill is the clipped bitmap (0x41 smoothed, 0x43 not);
// placed and shown once. The text names the sizes.
TEST(BitmapPropertiesModel, BuildCompressWritesThePreviewMovie)
{
    struct Case {
        const char* name;
        bool alpha;
        int type;
        bool smoothing;
        int bitmapTag;
        const char* text;
    };
    const Case cases[] = {
        {"lossless", false, 1, true, 20, "Lossless: original = 2.0 kb"},
        {"lossless with alpha", true, 1, false, 36, "Lossless: original = 2.0 kb"},
        {"custom quality", false, 2, true, 21, "JPEG: quality = 50: original = 2.0 kb"},
        {"publish, alpha", true, 0, true, 35, "Will use JPEG setting from Export Movie"},
        {"publish", false, 0, false, 6, "Will use JPEG setting from Export Movie"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaStage s(c.alpha);
        s.d.doc.WritePublishProfileInt(u"Vector", u"Version", 10);
        BITMAP_PROP_DATA data = DataWith(s.bits, c.type);
        data.allowSmoothing = c.smoothing;
        BitmapPropertiesModel model(&s.d.doc, &data);
        CSMemFile file;
        model.BuildCompress(0, file);
        EXPECT_EQ(file.GetPosition(), 0u);
        const Movie m = ReadMovie(file);
        EXPECT_EQ(m.signature, "FWS");
        EXPECT_EQ(m.version, 10);
        EXPECT_EQ(m.frameRate, 10 << 8);
        const std::vector<int> codes = Codes(m);
        ASSERT_GE(codes.size(), 4u);
        EXPECT_NE(std::find(codes.begin(), codes.end(), c.bitmapTag), codes.end()) << "the bitmap's tag";
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 2), 1) << "one DefineShape";
        EXPECT_EQ(ShapeFill(m), c.smoothing ? 0x41 : 0x43);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 26), 1) << "one placement";
        EXPECT_EQ(codes[0], 9) << "a white background first";
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 1), 1) << "one frame";
        EXPECT_EQ(model.infoText.ToUtf8().rfind(c.text, 0), 0u) << model.infoText.ToUtf8();
    }
}

// Deblocking needs player 10: at 9 the custom preview takes the profile's
// deblocking (off here) whatever the model says.
TEST(BitmapPropertiesModel, PlayerNineLeavesDeblockingToTheProfile)
{
    for (const int version : {9, 10}) {
        SCOPED_TRACE(version);
        MediaStage s;
        s.d.doc.WritePublishProfileInt(u"Vector", u"Version", version);
        s.d.doc.WritePublishProfileInt(u"Vector", u"DeblockingFilter", 0);
        std::vector<uint8_t> jpeg[2];
        for (const bool deblocking : {false, true}) {
            BITMAP_PROP_DATA data = DataWith(s.bits, 2);
            data.deblocking = deblocking;
            BitmapPropertiesModel model(&s.d.doc, &data);
            EXPECT_EQ(model.deblockingUnavailable, version < 10);
            CSMemFile file;
            model.BuildCompress(0, file);
            for (const Tag& t : ReadMovie(file).tags)
                if (t.code == 21)
                    jpeg[deblocking] = t.body;
        }
        ASSERT_FALSE(jpeg[0].empty());
        EXPECT_EQ(jpeg[0] == jpeg[1], version < 10);
    }
}

// The dialog: 57.9 typed is 57; lossless hides the quality controls and
// photo shows them again with the model's choice; player 9 disables and
// clears deblocking; every change reaches the item.
TEST(BitmapPropertiesDialog, QualityLosslessAndDeblocking)
{
    for (const int version : {9, 13}) {
        SCOPED_TRACE(version);
        MediaStage s;
        s.d.doc.WritePublishProfileInt(u"Vector", u"Version", version);
        BITMAP_PROP_DATA data = DataWith(s.bits, 2);
        data.deblocking = true;
        bool shownAfterLossless = true, shownAgain = false, customAgain = false, deblockEnabled = false;
        bool deblockChecked = false;
        double quality = 0;
        std::string info;
        dialogtest::LayoutRuns run([&](UI_Dialog& window) {
            auto* number = dynamic_cast<UI_HotTextNumber*>(FindViewByID(window, "ID_PropertiesBitmap_CompQuality"));
            auto* popup = dynamic_cast<UI_Popup*>(FindViewByID(window, "ID_PropertiesBitmap_CompFormat"));
            auto* custom = dynamic_cast<UI_RadioButton*>(FindViewByID(window, "ID_PropertiesBitmap_UseCustomRadio"));
            auto* deblock = dynamic_cast<UI_Checkbox*>(FindViewByID(window, "ID_PropertiesBitmap_Jpegdeblock"));
            UI_View* group = FindViewByID(window, "ID_PropertiesBitmap_Quality");
            ASSERT_TRUE(number && popup && custom && deblock && group);
            deblockEnabled = deblock->IsEnabled();
            deblockChecked = deblock->GetValue() != 0;
            number->UI_UserChangedValue(57.9);
            quality = s.bits->quality;
            popup->UI_UserChose(1);
            shownAfterLossless = group->IsVisible() || number->IsVisible();
            popup->UI_UserChose(0);
            shownAgain = group->IsVisible() && number->IsVisible();
            customAgain = custom->GetValue() != 0;
            auto* text = dynamic_cast<UI_StaticText*>(FindViewByID(window, "ID_PropertiesBitmap_Info"));
            info = text ? CString(text->GetText()).ToUtf8() : "";
            window.RequestDefault();
        });
        EXPECT_EQ(tarvel::dialogs::DoBitmapPropertiesDialog(&s.d.doc, &data), 1);
        EXPECT_EQ(run.runs, 1);
        EXPECT_EQ(quality, 57);
        EXPECT_FALSE(shownAfterLossless);
        EXPECT_TRUE(shownAgain);
        EXPECT_TRUE(customAgain);
        EXPECT_EQ(deblockEnabled, version >= 10);
        EXPECT_EQ(deblockChecked, version >= 10);
        EXPECT_EQ(s.bits->compressionKind, 2);
        EXPECT_EQ(info.rfind("JPEG: quality = 57", 0), 0u) << info;
    }
}

// Typing in the quality field: every value reaches the item, but the
// preview is rebuilt at once for the first and then at most once per 100 ms,
// showing the last value.
TEST(BitmapPropertiesDialog, TypingTheQualityRebuildsThePreviewAtMostOncePerTenthOfASecond)
{
    MediaStage s;
    BITMAP_PROP_DATA data = DataWith(s.bits, 2);
    auto& clock = orrin::uisupport::ManualTimerBackend::Get();
    std::vector<std::string> shown;
    std::vector<int> stored;
    dialogtest::LayoutRuns run([&](UI_Dialog& window) {
        auto* number = dynamic_cast<UI_HotTextNumber*>(FindViewByID(window, "ID_PropertiesBitmap_CompQuality"));
        auto* info = dynamic_cast<UI_StaticText*>(FindViewByID(window, "ID_PropertiesBitmap_Info"));
        ASSERT_TRUE(number && info);
        const auto note = [&] {
            const std::string text = CString(info->GetText()).ToUtf8();
            shown.push_back(text.substr(0, text.find(':', 6)));
            stored.push_back(s.bits->quality);
        };
        for (const int q : {10, 20, 30, 40}) {
            number->UI_UserChangedValue(q);
            note();
        }
        clock.Advance(tarvel::dialogs::BitmapPropertiesDialog::kQualityPreviewMs);
        note();
        clock.Advance(tarvel::dialogs::BitmapPropertiesDialog::kQualityPreviewMs);
        note();
        window.RequestCancel();
    });
    tarvel::dialogs::DoBitmapPropertiesDialog(&s.d.doc, &data);
    const std::vector<std::string> expected = {"JPEG: quality = 10", "JPEG: quality = 10", "JPEG: quality = 10",
                                               "JPEG: quality = 10", "JPEG: quality = 40", "JPEG: quality = 40"};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(stored, (std::vector<int>{10, 20, 30, 40, 40, 40}));
    EXPECT_EQ(clock.GetRunningCount(), 0u) << "no timer outlives the dialog";
}

// Update with a source that is gone opens Import; an import that does not
// read says so and keeps the pixels; a cancelled one changes nothing.
TEST(BitmapPropertiesModel, UpdateFallsBackToImportAndAFailedImportKeepsThePixels)
{
    MediaStage s;
    Messages boxes;
    const fs::path folder = fs::temp_directory_path() / ("kesto-bitmap-properties-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path broken = folder / "broken.png";
    std::ofstream(broken) << "not an image";
    s.bits->SetSourcePath(CString::FromUtf8((folder / "gone.png").string()));
    FileChooser chooser;
    chooser.paths = {CString::FromUtf8(broken.string()).Str()};
    int updates = 0;
    dialogtest::LayoutRuns run([&](UI_Dialog& window) {
        auto* update = dynamic_cast<UI_InteractiveControlView*>(FindViewByID(window, "UI_UPDATE"));
        ASSERT_TRUE(update);
        update->UI_UserChangedValue(1);
        ++updates;
        window.RequestCancel();
    });
    BITMAP_PROP_DATA data = BitmapPropDataOf(s.bits);
    const bool modified = s.bits->contentModified;
    EXPECT_EQ(tarvel::dialogs::DoBitmapPropertiesDialog(&s.d.doc, &data), 2);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(chooser.runs, 1) << "Import's file dialog";
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back(), "Bitmap import failed.");
    EXPECT_EQ(s.bits->bitmap.width, 32);
    EXPECT_TRUE(s.bits->Loaded());
    EXPECT_EQ(s.bits->contentModified, modified);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// ----- Sounds

namespace {

constexpr uint16_t kStereo44k16 = 0x0F;

SoundPropertiesModel::Estimate Estimated(uint16_t format, uint32_t samples, int code, int rate, int bits = 2)
{
    CAuthorSound sound;
    sound.format = format;
    sound.nSamples = samples;
    return SoundPropertiesModel::EstimateOf(sound, code, rate, bits);
}

} // namespace

// A sound on Default names the profile's stream setting; the estimate
// follows the choices, speech counts started blocks, 19 is 16 kbps.
TEST(SoundPropertiesModel, PublishNoteAndEstimate)
{
    struct Note {
        const char* name;
        int compress;  // -2: not in the profile
        int format;
        const char* text;
    };
    const Note notes[] = {
        {"no stream keys", -2, 0, "Will use publish setting: MP3, 16 kbps, Mono"},
        {"ADPCM", 4, 4, "Will use publish setting: ADPCM, 22 kHz, 4 bit, Mono"},
        {"disabled", 0, -1, "Will use publish setting: Disable"},
    };
    for (const Note& n : notes) {
        SCOPED_TRACE(n.name);
        MediaStage s;
        CMediaSound* sound = s.AddSound(kStereo44k16, 44100);
        if (n.compress != -2) {
            s.d.doc.WritePublishProfileInt(u"Vector", u"Stream Compress", n.compress);
            s.d.doc.WritePublishProfileInt(u"Vector", u"Stream Format", n.format);
        }
        SoundPropertiesModel model(&s.d.doc, sound);
        EXPECT_EQ(model.infoText.ToUtf8(), n.text);
    }
    struct Case {
        const char* name;
        uint16_t format;
        uint32_t samples;
        int code, rate;
        long long bytes;
        int kbps;
    };
    const Case cases[] = {
        {"MP3 16 kbps, 5 s", kStereo44k16, 220500, 7, 1, 10000, 16},
        {"ADPCM 4 bit 22 kHz mono", kStereo44k16, 44100, 4, 2 * 4 + 2, 11025, 88},
        {"raw 22 kHz mono", kStereo44k16, 44100, 0, 2 * 4 + 2, 44100, 352},
        {"speech, 1000 samples", 0x02 /* 5 kHz mono */, 1000, 18, 2, 256, 10},
        {"speech 8 kHz", 0x02, 1000, 19, 2, 256, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto e = Estimated(c.format, c.samples, c.code, c.rate);
        EXPECT_EQ(e.bytes, c.bytes);
        EXPECT_EQ(e.kbps, c.kbps);
    }
    // Beyond 2^31 / 100 bytes the percent is still right.
    EXPECT_DOUBLE_EQ(SoundPropertiesModel::PercentOf(30'000'000, 60'000'000), 50.0);
}

// MP3 at 8 or 16 kbps forces and locks mono, 20 kbps unlocks it and it
// stays on; the imported-MP3 box is there only for an MP3 source.
TEST(SoundPropertiesModel, MonoLockAndImportedMp3)
{
    MediaStage s;
    CMediaSound* wav = s.AddSound(kStereo44k16, 44100);
    SoundPropertiesModel model(&s.d.doc, wav);
    model.panel[CSoundSettings::kCompression] = CSoundSettings::kKindMp3;
    model.panel[CSoundSettings::kStereoToMono] = 0;
    for (const int index : {0, 1}) {
        model.panel[CSoundSettings::kMp3Rate] = index;
        model.OnSelchangeCompression();
        EXPECT_EQ(model.panel[CSoundSettings::kStereoToMono], 1);
        EXPECT_FALSE(model.changeable[CSoundSettings::kStereoToMono]);
        EXPECT_NE(model.infoText.ToUtf8().find("Mono"), std::string::npos);
    }
    model.panel[CSoundSettings::kMp3Rate] = 2;
    model.OnSettingChanges();
    EXPECT_EQ(model.panel[CSoundSettings::kStereoToMono], 1);
    EXPECT_TRUE(model.changeable[CSoundSettings::kStereoToMono]);
    EXPECT_FALSE(model.enabled[CSoundSettings::kDocumentMp3]) << "never for a WAV";

    CMediaSound* mp3 = s.AddSound(kStereo44k16 | soundformat::kMP3, 44100, u"song.mp3");
    mp3->exportCompression = 7;
    mp3->exportOptions = 1;
    mp3->useImportedMP3Quality = true;
    SoundPropertiesModel imported(&s.d.doc, mp3);
    EXPECT_TRUE(imported.enabled[CSoundSettings::kDocumentMp3]);
    EXPECT_EQ(imported.panel[CSoundSettings::kDocumentMp3], 1);
    EXPECT_FALSE(imported.enabled[CSoundSettings::kMp3Rate]);
}

// Renaming alone is one undoable step; Undo takes it back.
TEST(SoundPropertiesDialog, ARenameIsOneStep)
{
    MediaStage s;
    CMediaSound* sound = s.AddSound(kStereo44k16, 4410);
    const int steps = UndoSteps(s.d.doc);
    dialogtest::LayoutRuns run([&](UI_Dialog& window) {
        auto* name = dynamic_cast<UI_TextEdit*>(FindViewByID(window, "UI_NAME"));
        ASSERT_TRUE(name);
        name->UI_UserEditedText(u"drone.wav");
        window.RequestDefault();
    });
    EXPECT_EQ(tarvel::dialogs::DoSoundPropertiesDialog(&s.d.doc, sound), 1);
    CString label;
    sound->GetNameForLibrary(label);
    EXPECT_EQ(label.ToUtf8(), "drone.wav");
    EXPECT_EQ(UndoSteps(s.d.doc), steps + 1);
    s.d.doc.Undo();
    sound->GetNameForLibrary(label);
    EXPECT_EQ(label.ToUtf8(), "hum.wav");
}

// Test on Default loads a movie of one uncompressed DefineSound into the
// test player; Stop clears it; a class name that is no name keeps the
// linkage tab in front.
TEST(SoundPropertiesDialog, TestStopAndTheLinkageTab)
{
    MediaStage s;
    CMediaSound* sound = s.AddSound(kStereo44k16, 4410);
    SoundPropertiesModel model(&s.d.doc, sound);
    CSMemFile movie;
    signed char busy = 0;
    ASSERT_FALSE(model.BuildSoundPreview(movie, busy));
    EXPECT_EQ(busy, 0);
    const Movie m = ReadMovie(movie);
    EXPECT_EQ(m.version, 4);
    const std::vector<int> codes = Codes(m);
    ASSERT_EQ(std::count(codes.begin(), codes.end(), 14), 1);
    for (const Tag& t : m.tags)
        if (t.code == 14)
            EXPECT_EQ(t.body[2] >> 4, 3) << "uncompressed";
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 15), 1);

    alerttest::BoxDriver boxes;
    bool refused = false, loaded = false;
    dialogtest::LayoutRuns run([&](UI_Dialog& window) {
        auto* test = dynamic_cast<UI_InteractiveControlView*>(FindViewByID(window, "UI_TEST"));
        auto* stop = dynamic_cast<UI_InteractiveControlView*>(FindViewByID(window, "UI_STOP"));
        auto* tabs = dynamic_cast<UI_TabContainer*>(FindViewByID(window, "UI_TAB_GROUP"));
        auto* cls = dynamic_cast<UI_TextEdit*>(FindViewByID(window, "UI_CLASS"));
        auto* exportAS = dynamic_cast<UI_Checkbox*>(FindViewByID(window, "UI_CB_EXPORT_ACTIONSCRIPT"));
        ASSERT_TRUE(test && stop && tabs && cls && exportAS);
        test->UI_UserChangedValue(1);
        loaded = true;
        stop->UI_UserChangedValue(1);
        ASSERT_TRUE(tabs->UI_UserClickedTab(1));
        exportAS->UI_UserChangedValue(1);
        cls->UI_UserEditedText(u"9 not a name");
        cls->UI_UserCommitted();
        refused = !tabs->UI_UserClickedTab(0) && tabs->GetCurrentTab() == 1;
        window.RequestCancel();
    });
    EXPECT_EQ(tarvel::dialogs::DoSoundPropertiesDialog(&s.d.doc, sound), 2);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(refused);
}

// Import then Cancel: the data, path, time and choices as before, no backup
// left.
TEST(SoundPropertiesDialog, ImportThenCancelRestoresTheSound)
{
    MediaStage s;
    CMediaSound* sound = s.AddSound(kStereo44k16, 4410);
    sound->SetSourcePath(u"/nowhere/hum.wav");
    sound->exportCompression = 4;
    sound->exportOptions = 10;
    const CTime time(2024, 5, 6, 7, 8, 9);
    sound->SetModTime(time, false);
    // A short mono 8-bit WAV to import.
    const fs::path folder = fs::temp_directory_path() / ("kesto-sound-properties-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path wav = folder / "beep.wav";
    {
        std::ofstream out(wav, std::ios::binary);
        const uint32_t samples = 2205;
        auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out << "RIFF";
        u32(36 + samples);
        out << "WAVEfmt ";
        u32(16);
        u16(1);
        u16(1);
        u32(22050);
        u32(22050);
        u16(1);
        u16(8);
        out << "data";
        u32(samples);
        for (uint32_t i = 0; i < samples; ++i)
            out.put(static_cast<char>(128 + (i % 20 < 10 ? 60 : -60)));
    }
    FileChooser chooser;
    chooser.paths = {CString::FromUtf8(wav.string()).Str()};
    // The item's data file, backed up into a temporary folder of this
    // test's own.
    const fs::path data = folder / "data.bin", temporary = folder / "temporary";
    std::ofstream(data) << "data before";
    fs::create_directories(temporary);
    sound->cachedMediaFile = CString::FromUtf8(data.string());
    const char* kept = std::getenv("TMPDIR");
    const std::string keptValue = kept ? kept : "";
    setenv("TMPDIR", temporary.string().c_str(), 1);
    bool backedUp = false;
    uint32_t importedSamples = 0;
    dialogtest::LayoutRuns run([&](UI_Dialog& window) {
        auto* import = dynamic_cast<UI_InteractiveControlView*>(FindViewByID(window, "UI_IMPORT"));
        ASSERT_TRUE(import);
        for (const auto& entry : fs::directory_iterator(temporary))
            backedUp = backedUp || entry.path().filename().string().rfind("kesto-sound-backup-", 0) == 0;
        import->UI_UserChangedValue(1);
        importedSamples = sound->sound.nSamples;
        std::ofstream(data) << "data after";
        window.RequestCancel();
    });
    EXPECT_EQ(tarvel::dialogs::DoSoundPropertiesDialog(&s.d.doc, sound), 2);
    EXPECT_EQ(chooser.runs, 1);
    EXPECT_EQ(importedSamples, 2205u) << "imported while the dialog ran";
    EXPECT_EQ(sound->sound.nSamples, 4410u);
    EXPECT_EQ(sound->sound.format, kStereo44k16);
    EXPECT_EQ(sound->GetSourcePath().ToUtf8(), "/nowhere/hum.wav");
    EXPECT_EQ(sound->exportCompression, 4) << "the choices Import reset are back";
    EXPECT_EQ(sound->exportOptions, 10);
    EXPECT_TRUE(sound->GetModTime() == time);
    if (kept)
        setenv("TMPDIR", keptValue.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_TRUE(backedUp);
    for (const auto& entry : fs::directory_iterator(temporary))
        EXPECT_EQ(entry.path().filename().string().rfind("kesto-sound-backup-", 0), std::string::npos)
            << "the backup is gone: " << entry.path();
    std::ifstream in(data);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "data before") << "the file is put back";
    sound->cachedMediaFile = CString();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// A file that does not import: "Sound import failed.", the item keeps its
// data, its codes and its MP3 flag, and the import still counts as done
// (the library was told). A backup that cannot be made refuses Import
// before the file dialog, with a message.
TEST(SoundPropertiesModel, AFailedImportKeepsTheCodesAndAMissingBackupRefusesImport)
{
    MediaStage s;
    CMediaSound* sound = s.AddSound(kStereo44k16, 4410);
    sound->exportCompression = 4;
    sound->exportOptions = 10;
    sound->useImportedMP3Quality = true;
    const fs::path folder = fs::temp_directory_path() / ("kesto-sound-import-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path broken = folder / "broken.wav";
    std::ofstream(broken) << "RIFF nothing more";
    {
        SoundPropertiesModel model(&s.d.doc, sound);
        FileChooser chooser;
        chooser.paths = {CString::FromUtf8(broken.string()).Str()};
        Messages boxes;
        EXPECT_TRUE(model.ImportSound());
        ASSERT_FALSE(boxes.shown.empty());
        EXPECT_EQ(boxes.shown.back(), "Sound import failed.");
        EXPECT_EQ(sound->exportCompression, 4);
        EXPECT_EQ(sound->exportOptions, 10);
        EXPECT_TRUE(sound->useImportedMP3Quality);
        EXPECT_EQ(model.code, 4);
        EXPECT_EQ(sound->sound.nSamples, 4410u);
    }
    {
        // The item's data file is there, but no backup folder can be made.
        const fs::path data = folder / "data.bin";
        std::ofstream(data) << "sound data";
        sound->cachedMediaFile = CString::FromUtf8(data.string());
        const char* kept = std::getenv("TMPDIR");
        const std::string keptValue = kept ? kept : "";
        setenv("TMPDIR", (folder / "no" / "such" / "folder").string().c_str(), 1);
        tarvel::dialogs::SoundPropertiesBackup backup(sound);
        if (kept)
            setenv("TMPDIR", keptValue.c_str(), 1);
        else
            unsetenv("TMPDIR");
        EXPECT_FALSE(backup.Complete());
        SoundPropertiesModel model(&s.d.doc, sound);
        model.backupMissing = !backup.Complete();
        FileChooser chooser;
        Messages boxes;
        EXPECT_FALSE(model.ImportSound());
        EXPECT_FALSE(model.UpdateSound());
        EXPECT_EQ(chooser.runs, 0);
        EXPECT_EQ(boxes.shown.size(), 1u) << "Import says why; Update, without a source, falls back silently";
        sound->cachedMediaFile = CString();
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// The backup of the item's files: copies in a private folder of their own,
// put back over the files on request, gone with the backup.
TEST(SoundPropertiesDialog, TheBackupRestoresTheFilesAndLeavesNothing)
{
    MediaStage s;
    CMediaSound* sound = s.AddSound(kStereo44k16, 4410);
    const fs::path folder = fs::temp_directory_path() / ("kesto-sound-files-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path data = folder / "data.bin", source = folder / "source.wav";
    std::ofstream(data) << "data before";
    std::ofstream(source) << "source before";
    sound->cachedMediaFile = CString::FromUtf8(data.string());
    sound->cachedSourceFile = CString::FromUtf8(source.string());
    fs::path backupFolder;
    {
        tarvel::dialogs::SoundPropertiesBackup backup(sound);
        ASSERT_TRUE(backup.Complete());
        backupFolder = backup.Folder();
        ASSERT_TRUE(fs::is_directory(backupFolder));
        EXPECT_NE(backupFolder.parent_path(), folder) << "not beside the files";
        std::ofstream(data) << "data after";
        std::ofstream(source) << "source after";
        EXPECT_TRUE(backup.Restore());
    }
    const auto read = [](const fs::path& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read(data), "data before");
    EXPECT_EQ(read(source), "source before");
    EXPECT_FALSE(fs::exists(backupFolder));
    sound->cachedMediaFile = sound->cachedSourceFile = CString();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// ----- Sound Settings

// The publish use opens on Disable for event 0 / -1 and stores them again
// with the summary; MP3 at 8 kbps locks mono in both uses; the library use
// of a Default sound gives -1 / -1; Cancel writes nothing.
TEST(SoundSettingsIlskDialog, PublishAndLibraryUses)
{
    DialogApp app;
    tarvel::model::PublishPageSWFModel page(nullptr);
    page.CreateProperties(new CPubSwfProperties, new CPubSwfProperties);
    CPubSwfProperties& properties = *page.GetProperties();
    properties.eventCompress = 0;
    properties.eventFormat = -1;
    {
        SoundSettingsIlskDialogModel model(&page, CString(u"SetEvent"));
        EXPECT_EQ(model.panel[CSoundSettings::kCompression], CSoundSettings::kKindDefault);
    }
    std::string first;
    bool onlyCompression = false;
    dialogtest::LayoutRuns run([&](UI_Dialog& window) {
        auto* popup = dynamic_cast<UI_Popup*>(FindViewByID(window, "ID_SoundSettings_Compression"));
        ASSERT_TRUE(popup);
        first = CString(popup->GetItems()[static_cast<size_t>(popup->GetValue())]).ToUtf8();
        onlyCompression = !FindViewByID(window, "ID_SoundSettings_Mp3Rate")->IsVisible() &&
                          !FindViewByID(window, "ID_SoundSettings_SampleRate")->IsVisible() &&
                          !FindViewByID(window, "ID_SoundSettings_StereoToMono")->IsVisible();
        window.RequestDefault();
    });
    tarvel::dialogs::DoSoundSettingsIlskDialog(&page, CString(u"SetEvent"));
    EXPECT_EQ(first, "Disable");
    EXPECT_TRUE(onlyCompression);
    EXPECT_EQ(properties.eventCompress, 0);
    EXPECT_EQ(properties.eventFormat, -1);
    EXPECT_EQ(page.m_eventSoundText.ToUtf8(), "Disable");

    for (const bool publish : {true, false}) {
        SCOPED_TRACE(publish ? "publish" : "library");
        CSoundSettings library;
        library.code = library.param = library.defaultCode = library.defaultParam = -1;
        properties.streamCompress = 7;
        properties.streamFormat = 0;
        bool locked = false, unlockedStillOn = false;
        dialogtest::LayoutRuns mp3([&](UI_Dialog& window) {
            auto* popup = dynamic_cast<UI_Popup*>(FindViewByID(window, "ID_SoundSettings_Compression"));
            auto* rate = dynamic_cast<UI_Popup*>(FindViewByID(window, "ID_SoundSettings_Mp3Rate"));
            auto* mono = dynamic_cast<UI_Checkbox*>(FindViewByID(window, "ID_SoundSettings_StereoToMono"));
            ASSERT_TRUE(popup && rate && mono);
            popup->UI_UserChose(CSoundSettings::kKindMp3);
            rate->UI_UserChose(0);
            locked = mono->GetValue() != 0 && !mono->IsEnabled();
            rate->UI_UserChose(4);
            unlockedStillOn = mono->GetValue() != 0 && mono->IsEnabled();
            window.RequestCancel();
        });
        if (publish) {
            tarvel::dialogs::DoSoundSettingsIlskDialog(&page, CString(u"SetStream"));
            EXPECT_EQ(properties.streamCompress, 7) << "Cancel writes nothing";
        } else {
            EXPECT_EQ(tarvel::dialogs::DoSoundSettingsIlskDialog(&library), 2);
            EXPECT_EQ(library.code, -1);
        }
        EXPECT_TRUE(locked);
        EXPECT_TRUE(unlockedStillOn);
    }

    CSoundSettings library;
    library.code = library.param = library.defaultCode = library.defaultParam = -1;
    dialogtest::LayoutRuns ok([](UI_Dialog& window) { window.RequestDefault(); });
    EXPECT_EQ(tarvel::dialogs::DoSoundSettingsIlskDialog(&library), 1);
    EXPECT_EQ(library.code, -1);
    EXPECT_EQ(library.param, -1);
}

// Both layouts list the choices in the settings' index order with the
// settings' texts, so that the summary built from the shown texts reads as
// the settings describe themselves.
TEST(SoundSettingsIlskDialog, ThePopupsFollowTheSettingsTables)
{
    MediaStage s;
    CMediaSound* sound = s.AddSound(kStereo44k16, 4410);
    struct Table {
        const char* suffix;
        CString (*text)(int);
        int count;
    };
    const Table tables[] = {
        {"SampleRate", &CSoundSettings::SampleRateText, 4},
        {"AdpcmBits", &CSoundSettings::AdpcmBitsText, 4},
        {"Quality", &CSoundSettings::Mp3QualityText, 3},
        {"BitRate", &CSoundSettings::Mp3RateText, 12},
    };
    for (const bool settings : {true, false}) {
        SCOPED_TRACE(settings ? "SoundSettings" : "SoundProperties");
        const std::string prefix = settings ? "ID_SoundSettings_" : "ID_PropertiesSound_";
        std::vector<std::vector<std::u16string>> seen;
        dialogtest::LayoutRuns run([&](UI_Dialog& window) {
            const std::string kinds = prefix + (settings ? "Compression" : "CompFormat");
            for (const std::string& name : {kinds, prefix + "SampleRate", prefix + "AdpcmBits",
                                           prefix + (settings ? "Mp3Quality" : "Quality"),
                                           prefix + (settings ? "Mp3Rate" : "BitRate")}) {
                auto* popup = dynamic_cast<UI_Popup*>(FindViewByID(window, name));
                ASSERT_TRUE(popup) << name;
                seen.push_back(popup->GetItems());
            }
            window.RequestCancel();
        });
        CSoundSettings library;
        if (settings)
            tarvel::dialogs::DoSoundSettingsIlskDialog(&library);
        else
            tarvel::dialogs::DoSoundPropertiesDialog(&s.d.doc, sound);
        ASSERT_EQ(seen.size(), 5u);
        ASSERT_EQ(seen[0].size(), 5u);
        for (int kind = 0; kind < 5; ++kind)
            EXPECT_EQ(CString(seen[0][kind]).ToUtf8(), CSoundSettings::KindText(kind, false).ToUtf8());
        for (size_t t = 0; t < 4; ++t) {
            SCOPED_TRACE(tables[t].suffix);
            ASSERT_EQ(seen[t + 1].size(), static_cast<size_t>(tables[t].count));
            for (int i = 0; i < tables[t].count; ++i)
                EXPECT_EQ(CString(seen[t + 1][i]).ToUtf8(), tables[t].text(i).ToUtf8());
        }
    }
}
