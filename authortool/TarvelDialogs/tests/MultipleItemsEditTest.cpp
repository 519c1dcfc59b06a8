// The edit of several library items at once over a document with a script
// host: how selections are classified, the script text each setting
// writes, the bitmap test preview and its end, and OK running the script
// over the library's selection as one undoable step.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocLibrary.h"
#include "AppFramework/SketchDocModel.h"
#include "ASCompiler/AuthASC.h"
#include "Dialogs/EditMultipleManager.h"
#include "Dialogs/tests/AlertTestSupport.h"
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/MediaVideoStream.h"
#include "TarvelDialogs/MultipleItemsEditDialog.h"
#include "Dialogs/tests/LayoutRuns.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/Dialog.h"
#include "shell/App.h"
#include "shell/ResourceManager.h"

namespace {

using tarvel::CEditMultipleManager;
using tarvel::CMultipleBitmapModel;
using tarvel::CMultipleLinkageModel;
using tarvel::CMultipleSoundModel;
using tarvel::CMultipleSymbolModel;
using tarvel::model::MultipleItemsEditDialogModel;

const char16_t* const kHead[] = {u"var selItems = ks.getDocumentDOM().library.getSelectedItems(); ",
                                 u"for (var i = 0; i < selItems.length; i++){ "};
const char16_t* const kLinkageVars[] = {
    u"var isImported = (selItems[i].linkageImportForRS); ",
    u"var isExported = (selItems[i].linkageExportForAS || selItems[i].linkageExportForRS); "};

// The lines of a text split at its line feeds (the last, empty, dropped).
std::vector<std::u16string> Lines(const CString& text)
{
    std::vector<std::u16string> lines(1);
    for (char16_t c : text.Str()) {
        if (c == u'\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    if (lines.back().empty())
        lines.pop_back();
    return lines;
}

std::string U8(const std::u16string& text)
{
    return CString(text).ToUtf8();
}

std::vector<std::string> U8Lines(const CString& text)
{
    std::vector<std::string> out;
    for (const std::u16string& line : Lines(text))
        out.push_back(U8(line));
    return out;
}

TVectorOfLibraryItems Items(std::initializer_list<CLibraryItem*> list)
{
    TVectorOfLibraryItems items;
    items.insert(items.end(), list.begin(), list.end());
    return items;
}

class MultipleItemsEditTest : public jstest::StageDocumentTest {
protected:
    CLibraryController& Controller() { return *doc->GetLibraryController(); }

    CDocumentPage* Symbol(const char16_t* name, int type, bool component = false)
    {
        auto* page = new CDocumentPage(doc.get());
        page->Create(doc.get(), true);
        page->SetLabel(name);
        page->SetSymbolType(type);
        if (component)
            page->GetPropertySymbol().SetVisibleAsComponent(true);
        doc->AddSymbol(page, nullptr, true);
        page->GetLinkageProps()->SetDocument(doc.get());
        return page;
    }

    CMediaBits* Bitmap(const char16_t* name, bool jpeg = false)
    {
        SBitmapCore pixels;
        pixels.format = SBitmapCore::format32;
        pixels.width = 4;
        pixels.height = 4;
        pixels.rowBytes = 16;
        std::vector<uint8_t> memory(64, 0xFF);
        pixels.bits = memory.data();
        pixels.bitsNotOwned = true;
        auto* bits = new CMediaBits;
        bits->SetLabel(name);
        bits->CreateBits(ModelOf(doc.get()), &pixels, false);
        MediaDocument::AddMedia(ModelOf(doc.get()), bits, nullptr);
        Controller().Add(bits);
        pixels.bits = nullptr;
        if (jpeg) {
            bits->jpegDataLength = 4;
            bits->jpegData = std::make_unique<uint8_t[]>(4);
            bits->jpegUsable = true;
        }
        return bits;
    }

    CMediaSound* Sound(const char16_t* name, uint16_t format)
    {
        CAuthorSound from;
        from.format = format;
        from.nSamples = 100;
        from.dataLen = static_cast<uint32_t>(100 * from.BytesPerBlock());
        auto* sound = new CMediaSound;
        sound->SetLabel(name);
        sound->CreateSound(ModelOf(doc.get()), &from);
        sound->AllocateBuffer();
        Controller().Add(sound);
        return sound;
    }

    CFontElem* Font(const char16_t* name)
    {
        auto* font = new CFontElem;
        font->CreateQuietly(ModelOf(doc.get()));
        font->SetLabel(name, false);
        Controller().Add(font);
        return font;
    }

    void SelectOnly(const TVectorOfLibraryItems& items)
    {
        Controller().SelectAll(false);
        Controller().Select(items);
    }
};

// Which selections open the edit, their group types and their flags.
TEST_F(MultipleItemsEditTest, SelectionsGetTheirGroupTypes)
{
    CDocumentPage* clip = Symbol(u"Clip", CDocumentPage::kMovieClip);
    CDocumentPage* clip2 = Symbol(u"Clip2", CDocumentPage::kMovieClip);
    CDocumentPage* graphic = Symbol(u"Graphic", CDocumentPage::kGraphic);
    CDocumentPage* button = Symbol(u"Button", CDocumentPage::kButton);
    CDocumentPage* component = Symbol(u"Component", CDocumentPage::kMovieClip, true);
    CMediaBits* bitmap = Bitmap(u"a.png");
    CMediaSound* sound = Sound(u"a.wav", 0);
    CFontElem* font = Font(u"Font 1");
    CFontElem* font2 = Font(u"Font 2");
    CLibraryFolder* folder = Controller().MakeFolder(CString(u"Folder"));
    auto* video = new CMediaVideoStream;
    video->Create(ModelOf(doc.get()), false);
    MediaDocument::AddMedia(ModelOf(doc.get()), video, nullptr);
    Controller().Add(video);

    const struct {
        const char* name;
        TVectorOfLibraryItems items;
        bool enabled;
        int group;
        bool hasGraphic;
        bool hasClipAndButton;
    } cases[] = {
        {"clip and bitmap", Items({clip, bitmap}), true, 5, false, false},
        {"graphic then bitmap", Items({graphic, bitmap}), false, 5, true, false},
        {"bitmap then graphic", Items({bitmap, graphic}), false, 5, true, false},
        {"graphic then font", Items({graphic, font}), false, 5, true, false},
        {"with a folder", Items({clip, folder}), false, 5, false, false},
        {"with a video", Items({clip, video}), false, 5, false, false},
        {"two clips and a graphic", Items({clip, clip2, graphic}), true, 1, true, false},
        {"clip and button", Items({clip, button}), true, 1, false, true},
        {"clip and component", Items({clip, component}), true, 5, false, false},
        {"bitmap and sound", Items({bitmap, sound}), true, 5, false, false},
        {"two fonts", Items({font, font2}), true, 4, false, false},
        {"one item", Items({clip}), true, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CEditMultipleManager::EnablePropertiesCommand(&c.items), c.enabled);
        bool hasGraphic = false;
        bool hasClipAndButton = false;
        EXPECT_EQ(CEditMultipleManager::DetermineGroupType(&c.items, hasGraphic, hasClipAndButton), c.group);
        EXPECT_EQ(hasGraphic, c.hasGraphic);
        EXPECT_EQ(hasClipAndButton, c.hasClipAndButton);
    }
    EXPECT_EQ(CEditMultipleManager::DetermineItemType(component), CEditMultipleManager::kComponent);
    EXPECT_EQ(CEditMultipleManager::DetermineItemType(folder), CEditMultipleManager::kFolder);
    EXPECT_EQ(CEditMultipleManager::DetermineItemType(nullptr), CEditMultipleManager::kNoKind);

    CMediaBits* plain = Bitmap(u"plain.png");
    CMediaBits* photo = Bitmap(u"photo.jpg", true);
    CMediaBits* photo2 = Bitmap(u"photo2.jpg", true);
    const TVectorOfLibraryItems onlySecond = Items({plain, photo});
    const TVectorOfLibraryItems both = Items({photo, photo2});
    const TVectorOfLibraryItems firstOnly = Items({photo, plain});
    const TVectorOfLibraryItems none;
    EXPECT_EQ(CEditMultipleManager::DetermineBitmapGroupType(&onlySecond), 1);
    EXPECT_EQ(CEditMultipleManager::DetermineBitmapGroupType(&both), 0);
    EXPECT_EQ(CEditMultipleManager::DetermineBitmapGroupType(&firstOnly), 1);
    EXPECT_EQ(CEditMultipleManager::DetermineBitmapGroupType(&none), -1);
    CMediaSound* mp3 = Sound(u"a.mp3", soundformat::kMP3 | 2);
    CMediaSound* mp3b = Sound(u"b.mp3", soundformat::kMP3 | 2);
    const TVectorOfLibraryItems mp3s = Items({mp3, mp3b});
    const TVectorOfLibraryItems mixed = Items({mp3, sound});
    EXPECT_EQ(CEditMultipleManager::DetermineSoundGroupType(&mp3s), 0);
    EXPECT_EQ(CEditMultipleManager::DetermineSoundGroupType(&mixed), 1);
}

// The script text each setting writes, line for line.
TEST_F(MultipleItemsEditTest, SettingsWriteTheirScriptLines)
{
    using Lines8 = std::vector<std::string>;
    auto bitmapText = [](const std::function<void(CMultipleBitmapModel&)>& set) {
        CMultipleBitmapModel model(nullptr);
        set(model);
        CString script;
        model.CommitChanges(script);
        return script;
    };
    auto soundText = [](const std::function<void(CMultipleSoundModel&)>& set) {
        CMultipleSoundModel model;
        set(model);
        CString script;
        model.CommitChanges(script);
        return U8Lines(script);
    };
    auto linkageText = [](const std::function<void(CMultipleLinkageModel&)>& set) {
        CMultipleLinkageModel model;
        set(model);
        CString script;
        model.CommitChanges(true, script);
        return U8Lines(script);
    };

    // Smoothing alone: exactly six lines of the whole script.
    {
        CString script;
        tarvel::AppendEditScriptHead(script);
        script += bitmapText([](CMultipleBitmapModel& m) {
            m.smoothingChanged = true;
            m.smoothing = 1;
        });
        CMultipleLinkageModel().CommitChanges(true, script);
        tarvel::AppendEndBrace(script);
        EXPECT_EQ(U8Lines(script), (Lines8{U8(kHead[0]), U8(kHead[1]), "selItems[i].allowSmoothing = true;",
                                           U8(kLinkageVars[0]), U8(kLinkageVars[1]), "}"}));
    }
    const struct {
        const char* name;
        std::function<void(CMultipleBitmapModel&)> set;
        const char* text;
    } bitmaps[] = {
        {"photo at the publish quality",
         [](CMultipleBitmapModel& m) { m.compressionChanged = true; },
         "selItems[i].compressionType = \"photo\";\nselItems[i].quality = -1;\nselItems[i].useDeblocking = false;"},
        {"photo at 50 with deblocking",
         [](CMultipleBitmapModel& m) {
             m.compressionChanged = true;
             m.useCustomQuality = true;
             m.deblocking = true;
         },
         "selItems[i].compressionType = \"photo\";\nselItems[i].quality = 50;\nselItems[i].useDeblocking = true;"},
        {"lossless",
         [](CMultipleBitmapModel& m) {
             m.compressionChanged = true;
             m.compressionKind = 1;
         },
         "selItems[i].compressionType = \"lossless\";\n"},
    };
    for (const auto& c : bitmaps) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bitmapText(c.set).ToUtf8(), c.text);
    }
    // The deblocking statement and the linkage's first line share a line.
    {
        CString script = bitmapText([](CMultipleBitmapModel& m) { m.compressionChanged = true; });
        CMultipleLinkageModel().CommitChanges(true, script);
        EXPECT_EQ(U8Lines(script)[2], "selItems[i].useDeblocking = false;" + U8(kLinkageVars[0]));
    }
    // A graphic switches the guides off.
    {
        CMultipleSymbolModel model;
        model.scalingGridChanged = true;
        model.scalingGrid = 1;
        model.TypeSettingChanged(2);
        CString script;
        EXPECT_FALSE(model.CommitChanges(script));
        EXPECT_EQ(U8Lines(script),
                  (Lines8{"selItems[i].symbolType = \"graphic\";", "selItems[i].scalingGrid = false;"}));
    }

    const struct {
        const char* name;
        std::function<void(CMultipleSoundModel&)> set;
        Lines8 lines;
    } sounds[] = {
        {"MP3 at 16 kbps",
         [](CMultipleSoundModel& m) {
             m.compressionChanged = true;
             m.compressionKind = 2;
         },
         {"var currCompression = selItems[i].compressionType;", "selItems[i].compressionType = \"MP3\"; ",
          "if (currCompression == \"MP3\")", "selItems[i].useImportedMP3Quality = true;",
          "selItems[i].bitRate = \"16 kbps\"; ", "selItems[i].quality = \"Fast\"; "}},
        {"MP3 at 20 kbps",
         [](CMultipleSoundModel& m) {
             m.compressionChanged = true;
             m.compressionKind = 2;
             m.bitRateIndex = 2;
             m.useImportedMP3Quality = false;
         },
         {"var currCompression = selItems[i].compressionType;", "selItems[i].compressionType = \"MP3\"; ",
          "if (currCompression == \"MP3\")", "selItems[i].useImportedMP3Quality = false;",
          "selItems[i].bitRate = \"20 kbps\"; ", "selItems[i].quality = \"Fast\"; ",
          "selItems[i].convertStereoToMono = true;"}},
        {"Default",
         [](CMultipleSoundModel& m) { m.compressionChanged = true; },
         {"var currCompression = selItems[i].compressionType;", "selItems[i].compressionType = \"Default\"; "}},
        {"ADPCM",
         [](CMultipleSoundModel& m) {
             m.compressionChanged = true;
             m.compressionKind = 1;
             m.convertStereoToMono = false;
         },
         {"var currCompression = selItems[i].compressionType;", "selItems[i].compressionType = \"ADPCM\"; ",
          "selItems[i].convertStereoToMono = false;", "selItems[i].bits = \"4 bit\"; ",
          "selItems[i].sampleRate = \"22 kHz\"; "}},
        {"an index outside the table names nothing",
         [](CMultipleSoundModel& m) {
             m.compressionChanged = true;
             m.compressionKind = 4;
             m.sampleRateIndex = -1;
         },
         {"var currCompression = selItems[i].compressionType;", "selItems[i].compressionType = \"Speech\"; ",
          "selItems[i].sampleRate = \"\"; "}},
        {"nothing applied", [](CMultipleSoundModel&) {}, {}},
    };
    for (const auto& c : sounds) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(soundText(c.set), c.lines);
    }

    const Lines8 vars{U8(kLinkageVars[0]), U8(kLinkageVars[1])};
    auto with = [&vars](Lines8 more) {
        Lines8 all = vars;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const struct {
        const char* name;
        std::function<void(CMultipleLinkageModel&)> set;
        Lines8 lines;
    } linkages[] = {
        {"both exports on: one guard",
         [](CMultipleLinkageModel& m) {
             m.ExportForASSettingChanged(true, 1);
             m.ExportForRSLSettingChanged(1);
         },
         with({"if (isImported) {", "selItems[i].linkageImportForRS = false;", "}",
               "selItems[i].linkageExportForAS = true;", "", "selItems[i].linkageExportForRS = true;", "",
               "if (selItems[i].linkageExportForRS) {", "selItems[i].linkageURL = \"\"; ", "}"})},
        {"switched off for a graphic",
         [](CMultipleLinkageModel& m) { m.EnableSettings(false); },
         with({"if (isExported) {", "selItems[i].linkageExportForRS = false;", "selItems[i].linkageClassName = \"\"; ",
               "}", "if (!isImported) {", "selItems[i].linkageExportForAS = false;", "}", "", "if (!isImported) {",
               "selItems[i].linkageExportForRS = false;", "}", "",
               "if (selItems[i].linkageExportForAS || selItems[i].linkageExportForRS) {", "if (!isImported) {",
               "selItems[i].linkageExportInFirstFrame = false;", "}", "}"})},
        {"AS3 class as base class",
         [](CMultipleLinkageModel& m) {
             m.asVersion = 3;
             m.classChanged = true;
             m.className = u"a.B";
         },
         with({"selItems[i].linkageBaseClass = \"a.B\"; "})},
        {"AS2 class as class name",
         [](CMultipleLinkageModel& m) {
             m.asVersion = 2;
             m.classChanged = true;
             m.className = u"a.B";
         },
         with({"selItems[i].linkageClassName = \"a.B\"; "})},
        {"a quote and a backslash escaped",
         [](CMultipleLinkageModel& m) {
             m.classChanged = true;
             m.className = u"a\"b\\c";
         },
         with({"selItems[i].linkageBaseClass = \"a\\\"b\\\\c\"; "})},
        {"line ends escaped in the URL",
         [](CMultipleLinkageModel& m) {
             m.urlChanged = true;
             m.url = u"x\n\r\u2028\u2029\x01y";
         },
         with({"if (selItems[i].linkageExportForRS) {",
               "selItems[i].linkageURL = \"x\\n\\r\\u2028\\u2029\\u0001y\"; ", "}"})},
    };
    for (const auto& c : linkages) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(linkageText(c.set), c.lines);
    }
}

// The couplings of the linkage settings.
TEST_F(MultipleItemsEditTest, LinkageSettingsFollowEachOther)
{
    CMultipleLinkageModel model;
    model.defaultURL = u"http://example.com/lib.swf";
    model.classChanged = true;
    model.className = u"Ball";
    model.ExportForASSettingChanged(true, 0);
    EXPECT_TRUE(model.exportInFirstFrameChanged);
    EXPECT_EQ(model.exportInFirstFrame, 0);
    EXPECT_FALSE(model.classChanged);
    EXPECT_TRUE(model.className.IsEmpty());
    model.ExportForRSLSettingChanged(1);
    EXPECT_TRUE(model.urlChanged);
    EXPECT_EQ(model.url.ToUtf8(), "http://example.com/lib.swf");
    model.SharingViewChanged(1);
    EXPECT_EQ(model.exportForAS, 1);
    EXPECT_EQ(model.exportInFirstFrame, 1);
    model.LinkageViewChanged(0);
    EXPECT_FALSE(model.urlChanged);
    EXPECT_TRUE(model.url.IsEmpty());
    EXPECT_EQ(model.exportForRS, 0);
    model.ExportForASSettingChanged(false, 1);
    EXPECT_TRUE(model.exportForASChanged);
    EXPECT_EQ(model.exportForAS, 1);
    model.exportFrame = 3;
    model.EnableSettings(true);
    EXPECT_FALSE(model.exportForASChanged || model.exportInFirstFrameChanged || model.exportForRSChanged);
    EXPECT_EQ(model.exportFrame, 1);
    EXPECT_EQ(model.defaultURL.ToUtf8(), "http://example.com/lib.swf");
}

// The class check's codes, on the player's implicit imports.
TEST_F(MultipleItemsEditTest, ClassCheckCodes)
{
    std::ifstream table(std::filesystem::path(KESTO_AS3_CONFIG_DIR) / "implicitImports.xml", std::ios::binary);
    const std::string xml((std::istreambuf_iterator<char>(table)), std::istreambuf_iterator<char>());
    AuthASC::ReadImplicitImports(xml.data(), xml.size(), AuthASC::s_implicitImports, AuthASC::s_importNames);
    AuthASC::s_loadedImplicitImports = true;
    CMultipleLinkageModel model;
    CString location;
    bool inSWC = false;
    const struct {
        const char16_t* name;
        bool allowNative;
        int result;
    } cases[] = {
        {u"", true, 0},
        {u"kesto.display.MovieClip", true, 4},
        {u"kesto.display.MovieClip", false, 0},
        {u"2D", false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.name));
        model.className = c.name;
        EXPECT_EQ(model.CheckDefinition(doc.get(), location, inSWC, c.allowNative), c.result);
    }
}

// Testing twice then ending without OK leaves every bitmap as it was
// before the first test; after a commit the values stay.
TEST_F(MultipleItemsEditTest, BitmapTestPreviewIsTakenBack)
{
    CMediaBits* a = Bitmap(u"a.png");
    CMediaBits* b = Bitmap(u"b.png");
    a->compressionKind = CMediaBits::kPhotoQuality;
    a->quality = 30;
    b->allowSmoothing = false;
    const TVectorOfLibraryItems items = Items({a, b});
    CMultipleBitmapModel model(&items);
    model.PreviewBitmapCompression(doc.get());
    EXPECT_FALSE(model.previewed);
    model.compressionChanged = true;
    model.compressionKind = 1;
    model.smoothingChanged = true;
    model.smoothing = 1;
    model.PreviewBitmapCompression(doc.get());
    EXPECT_EQ(a->compressionKind, CMediaBits::kLossless);
    EXPECT_TRUE(b->allowSmoothing);
    model.compressionKind = 0;
    model.useCustomQuality = true;
    model.customQuality = 70;
    model.PreviewBitmapCompression(doc.get());
    EXPECT_EQ(b->compressionKind, CMediaBits::kPhotoQuality);
    EXPECT_EQ(b->quality, 70);
    EXPECT_EQ(model.savedStates.size(), 4u);
    model.ResetBitmapCompression(doc.get());
    EXPECT_EQ(a->compressionKind, CMediaBits::kPhotoQuality);
    EXPECT_EQ(a->quality, 30);
    EXPECT_EQ(b->compressionKind, CMediaBits::kPhotoImported);
    EXPECT_FALSE(b->allowSmoothing);

    model.PreviewBitmapCompression(doc.get());
    CString script;
    model.CommitChanges(script);
    model.ResetBitmapCompression(doc.get());
    EXPECT_EQ(a->quality, 70);
    EXPECT_TRUE(model.savedStates.empty());
}

// The dialog model over a selection of bitmaps: its title and groups; OK
// runs the script over the library's selection as one "Run Command" step,
// which Undo takes back on every item; the refusals of OK.
TEST_F(MultipleItemsEditTest, OkRunsTheScriptAsOneStep)
{
    doc->WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 3);
    CMediaBits* a = Bitmap(u"a.png");
    CMediaBits* b = Bitmap(u"b.png");
    CMediaBits* c = Bitmap(u"c.png");
    const TVectorOfLibraryItems items = Items({a, b, c});
    SelectOnly(items);
    {
        MultipleItemsEditDialogModel model(doc.get(), &view, items, false);
        EXPECT_EQ(model.title.ToUtf8(), "Editing Properties for 3 Bitmaps");
        EXPECT_TRUE(model.showBitmapGroup);
        ASSERT_NE(model.bitmapModel, nullptr);
        EXPECT_EQ(model.bitmapModel->publishQuality, 80);
        MultipleItemsEditDialogModel linkage(doc.get(), &view, items, true);
        EXPECT_FALSE(linkage.showBitmapGroup);
        EXPECT_EQ(linkage.title.ToUtf8(), "Editing Properties for 3 Bitmaps");
    }
    for (CMediaBits* bits : {a, b, c})
        bits->allowSmoothing = false;
    alerttest::BoxDriver boxes(alerttest::Press(tarvel::alerts::UI_MessageBox::kButtonOK));
    MultipleItemsEditDialogModel model(doc.get(), &view, items, false);
    // Refusals: an empty class, then sharing without a URL.
    model.linkageModel->classChanged = true;
    EXPECT_FALSE(model.ValidateAndApply());
    EXPECT_EQ(model.errorField, MultipleItemsEditDialogModel::kEmptyClass);
    model.linkageModel->classChanged = false;
    model.linkageModel->ExportForRSLSettingChanged(1);
    EXPECT_FALSE(model.ValidateAndApply());
    EXPECT_EQ(model.errorField, MultipleItemsEditDialogModel::kNoURL);
    ASSERT_EQ(boxes.seen.size(), 2u);
    EXPECT_EQ(U8(boxes.seen[0].text).rfind("The base class name must be a valid identifier.", 0), 0u);
    EXPECT_EQ(U8(boxes.seen[1].text).rfind("You must specify the URL", 0), 0u);
    model.linkageModel->EnableSettings(true);

    model.bitmapModel->smoothingChanged = true;
    model.bitmapModel->smoothing = 1;
    model.bitmapModel->compressionChanged = true;
    model.bitmapModel->useCustomQuality = true;
    model.bitmapModel->customQuality = 60;
    ASSERT_TRUE(model.ValidateAndApply());
    for (CMediaBits* bits : {a, b, c}) {
        EXPECT_TRUE(bits->allowSmoothing);
        EXPECT_EQ(bits->compressionKind, CMediaBits::kPhotoQuality);
        EXPECT_EQ(bits->quality, 60);
    }
    TransactionDescriptor step;
    ASSERT_TRUE(doc->GetNextUndoDescriptor(step));
    EXPECT_EQ(step.GetEditType(), edittype::kRunCommand);
    doc->Undo();
    for (CMediaBits* bits : {a, b, c}) {
        EXPECT_FALSE(bits->allowSmoothing);
        EXPECT_EQ(bits->compressionKind, CMediaBits::kPhotoImported);
    }
}

// A script that fails part way is taken back whole and OK is refused.
TEST_F(MultipleItemsEditTest, FailedRunIsTakenBackWhole)
{
    CMediaBits* a = Bitmap(u"a.png");
    CMediaBits* b = Bitmap(u"b.png");
    a->allowSmoothing = false;
    const TVectorOfLibraryItems items = Items({a, b});
    SelectOnly(items);
    MultipleItemsEditDialogModel model(doc.get(), &view, items, false);
    const CString script(u"var s = ks.getDocumentDOM().library.getSelectedItems();"
                         u"s[0].allowSmoothing = true; undefinedFunction();");
    TransactionDescriptor before;
    const bool hadStep = doc->GetNextUndoDescriptor(before);
    EXPECT_FALSE(model.RunMultipleEditCommand(script));
    EXPECT_FALSE(a->allowSmoothing);
    TransactionDescriptor after;
    EXPECT_EQ(doc->GetNextUndoDescriptor(after), hadStep);
}

// The dialog on three bitmaps, driven through its controls: its title and
// groups, picking a value ticks its apply box, lossless hides the quality
// rows, the quality is held to 100, Test changes every bitmap and Cancel
// takes it back; OK writes the chosen settings into every bitmap, also
// when the library's selection is another.
TEST_F(MultipleItemsEditTest, DialogEditsEveryBitmap)
{
    using namespace nubraui::controls;
    kestopro::App app;
    app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
    CMediaBits* a = Bitmap(u"a.png");
    CMediaBits* b = Bitmap(u"b.png");
    CMediaBits* c = Bitmap(u"c.png");
    const TVectorOfLibraryItems items = Items({a, b, c});
    SelectOnly(items);
    for (CMediaBits* bits : {a, b, c})
        bits->allowSmoothing = false;
    std::string title;
    bool symbolShown = true, bitmapShown = false, linkageShown = false, boxTicked = false;
    bool qualityHidden = false, losslessDuringTest = false;
    double clamped = 0;
    {
        dialogtest::LayoutRuns run([&](UI_Dialog& window) {
            title = CString(window.UI_GetTitle()).ToUtf8();
            auto* symbolGroup = FindViewByID(window, "ID_MultipleEditAll_SymbolPropertiesGroup");
            auto* bitmapGroup = FindViewByID(window, "ID_MultipleEditAll_BitmapPropertiesGroup");
            auto* linkageGroup = FindViewByID(window, "ID_MultipleEditAll_LinkageGroup");
            auto* format = dynamic_cast<UI_Popup*>(FindViewByID(window, "ID_MultipleEditAll_BmpCompFormat"));
            auto* apply = dynamic_cast<UI_Checkbox*>(FindViewByID(window, "ID_MultipleEditAll_ApplyBmpCompress"));
            auto* quality = dynamic_cast<UI_HotTextNumber*>(FindViewByID(window, "ID_PropertiesBitmap_CompQuality"));
            auto* test = dynamic_cast<UI_InteractiveControlView*>(FindViewByID(window, "ID_MultipleEditAll_TestCompress"));
            ASSERT_TRUE(symbolGroup && bitmapGroup && linkageGroup && format && apply && quality && test);
            symbolShown = symbolGroup->IsVisible();
            bitmapShown = bitmapGroup->IsVisible();
            linkageShown = linkageGroup->IsVisible();
            format->UI_UserChose(1);
            boxTicked = apply->GetValue() == 1;
            qualityHidden = !quality->IsVisible();
            test->UI_UserChangedValue(1);
            losslessDuringTest = a->compressionKind == CMediaBits::kLossless && c->compressionKind == CMediaBits::kLossless;
            format->UI_UserChose(0);
            auto* custom = dynamic_cast<UI_RadioButton*>(FindViewByID(window, "ID_PropertiesBitmap_UseCustomRadio"));
            ASSERT_TRUE(custom);
            custom->UI_UserChangedValue(1);
            quality->UI_UserChangedValue(150);
            clamped = quality->GetNumber();
            window.RequestCancel();
        });
        tarvel::dialogs::DoMultipleItemsEditDialog(doc.get(), &view, items, false);
        EXPECT_EQ(run.runs, 1);
    }
    EXPECT_EQ(title, "Editing Properties for 3 Bitmaps");
    EXPECT_FALSE(symbolShown);
    EXPECT_TRUE(bitmapShown);
    EXPECT_TRUE(linkageShown);
    EXPECT_TRUE(boxTicked);
    EXPECT_TRUE(qualityHidden);
    EXPECT_TRUE(losslessDuringTest);
    EXPECT_EQ(clamped, 100);
    for (CMediaBits* bits : {a, b, c})
        EXPECT_EQ(bits->compressionKind, CMediaBits::kPhotoImported);

    // The edit works on its own items whatever the library's selection;
    // that selection stays.
    SelectOnly(Items({a}));
    {
        dialogtest::LayoutRuns run([&](UI_Dialog& window) {
            auto* smoothing = dynamic_cast<UI_Popup*>(FindViewByID(window, "UI_Popup_Kesto_SmoothingOption"));
            ASSERT_TRUE(smoothing);
            smoothing->UI_UserChose(1);
            window.RequestDefault();
        });
        tarvel::dialogs::DoMultipleItemsEditDialog(doc.get(), &view, items, false);
    }
    for (CMediaBits* bits : {a, b, c})
        EXPECT_TRUE(bits->allowSmoothing);
    TVectorOfLibraryItems selected;
    Controller().ExtractSelection(selected, true);
    EXPECT_EQ(selected.size(), 1u);
}

} // namespace
