// The edit of several library items at once over a document with a script
// host: how selections are classified, the script text each setting
// writes, the bitmap test preview and its end, and OK running the script
// over the library's selection as one undoable step.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <initializer_list>
#include <memory>
#include <set>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocLibrary.h"
#include "AppFramework/SketchDocModel.h"
#include "AppFramework/SketchDocPlayers.h"
#include "ASCompiler/AuthASC.h"
#include "Components/SwcCache.h"
#include "Dialogs/EditMultipleManager.h"
#include "Alerts/tests/AlertTestSupport.h"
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
#include "ObjectStore/PicObj.h"
#include "ObjectStore/SwfPage.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "TarvelDialogs/MultipleItemsEditDialog.h"
#include "Dialogs/tests/LayoutRuns.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/controls/PictureControls.h"
#include "shell/App.h"
#include "revozodod/FileSupport.h"
#include "AppDocuments/Documents.h"
#include "AppResources/Icons.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/PlayerVersionUIEnable.h"

namespace {

using tarvel::CEditMultipleManager;
using tarvel::CMultipleBitmapModel;
using tarvel::CMultipleLinkageModel;
using tarvel::CMultipleSoundModel;
using tarvel::CMultipleSymbolModel;
using tarvel::model::MultipleItemsEditDialogModel;

// The trailing blanks are part of the expected text, as the comparisons are exact. The second line
// opens the loop over the selected items that the single "}" line at the end of a whole script
// closes.
const char16_t* const kHead[] = {u"var selItems = ks.getDocumentDOM().library.getSelectedItems(); ",
                                 u"for (var i = 0; i < selItems.length; i++){ "};
// These two lines are written even when no linkage setting is applied. They read an item's import
// and export state before the edit's own statements change it, so a later guard on isImported or
// isExported tests the state the item had at the start of its loop pass.
const char16_t* const kLinkageVars[] = {
    u"var isImported = (selItems[i].linkageImportForRS); ",
    u"var isExported = (selItems[i].linkageExportForAS || selItems[i].linkageExportForRS); "};

// The lines of a text split at its line feeds (the last, empty, dropped).
std::vector<std::u16string> Lines(const CString& text)
{
    // Starting with one empty line keeps lines.back() valid from the first character on, and for
    // an empty text too.
    std::vector<std::u16string> lines(1);
    for (char16_t c : text.Str()) {
        if (c == u'\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    // Only one empty line is dropped. "a\nb\n" gives a and b, "a\n\n" gives a and an empty line,
    // and an empty text gives no lines at all, which the case of a sound model with nothing
    // applied expects.
    if (lines.back().empty())
        lines.pop_back();
    return lines;
}

std::string U8(const std::u16string& text)
{
    // Comparing in UTF-8 lets the expected values be plain string literals and lets a failed
    // comparison print readable text.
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
    // The order of the arguments is kept. Some cases depend on it, such as a graphic before a
    // bitmap against a bitmap before a graphic.
    TVectorOfLibraryItems items;
    items.insert(items.end(), list.begin(), list.end());
    return items;
}

// The fixture builds real library items in the base class's document and works the dialog or its
// model over them. The helpers create the items with new and hand them to the document or its
// library; the tests keep plain pointers to them and delete none.
class MultipleItemsEditTest : public jstest::StageDocumentTest {
protected:
    CLibraryController& Controller() { return *doc->GetLibraryController(); }

    CDocumentPage* Symbol(const char16_t* name, int type, bool component = false)
    {
        auto* page = new CDocumentPage(doc.get());
        page->Create(doc.get(), true);
        page->SetLabel(name);
        page->SetSymbolType(type);
        // A component is a movie clip with this flag set. DetermineItemType() answers kComponent
        // for it, so a clip and a component together count as a mixed selection rather than as two
        // symbols.
        if (component)
            page->GetPropertySymbol().SetVisibleAsComponent(true);
        doc->AddSymbol(page, nullptr, true);
        page->GetLinkageProps()->SetDocument(doc.get());
        return page;
    }

    // A new bitmap has the compression kind kPhotoImported. Several tests read that value as the
    // sign of a bitmap the edit has not touched, or has given back.
    CMediaBits* Bitmap(const char16_t* name, bool jpeg = false)
    {
        // Four pixels of 32 bits take 4 * 4 = 16 bytes a row, and four such rows take the 64 bytes
        // of the buffer. The width, the row bytes and the buffer size have to change together.
        SBitmapCore pixels;
        pixels.format = SBitmapCore::format32;
        pixels.width = 4;
        pixels.height = 4;
        pixels.rowBytes = 16;
        std::vector<uint8_t> memory(64, 0xFF);
        pixels.bits = memory.data();
        // The pixels lie in the local vector, so the core is told that it does not own them;
        // otherwise the same memory could be freed twice.
        pixels.bitsNotOwned = true;
        auto* bits = new CMediaBits;
        bits->SetLabel(name);
        bits->CreateBits(ModelOf(doc.get()), &pixels, false);
        MediaDocument::AddMedia(ModelOf(doc.get()), bits, nullptr);
        Controller().Add(bits);
        // The vector is declared after pixels and is therefore destroyed before it. Clearing the
        // pointer keeps pixels from holding a dangling one when its own end comes.
        pixels.bits = nullptr;
        // The data is four zero bytes, as make_unique clears the array, so it is no decodable
        // JPEG. The tests need only its presence: a bitmap made this way counts as one with JPEG
        // data when the group type and the quality choice are worked out.
        if (jpeg) {
            bits->jpegDataLength = 4;
            bits->jpegData = std::make_unique<uint8_t[]>(4);
            bits->jpegUsable = true;
        }
        return bits;
    }

    CMediaSound* Sound(const char16_t* name, uint16_t format)
    {
        // The sound describes 100 samples, and its length is 100 times the block size that the
        // format gives. The format is therefore set before BytesPerBlock() is asked. No sample
        // values are filled in here, as the tests look only at the kind of sound.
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
        // The old selection is cleared first; otherwise items selected by an earlier step would
        // stay selected beside the new ones.
        Controller().SelectAll(false);
        Controller().Select(items);
    }

    // The dialog over `items` with the application's layout, worked by
    // `drive`; answers the number of runs.
    int RunDialog(const TVectorOfLibraryItems& items, bool linkageOnly,
                  const std::function<void(nubraui::controls::UI_Dialog&)>& drive)
    {
        // The application object lives for one run only. Whatever a test wants to ask of it, such
        // as whether a file was opened, has to be asked inside the drive function.
        kestopro::App app;
        app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
        // The driver has to be in place before the dialog is started, because the call below
        // returns only once the dialog has ended. The drive functions here close the window
        // themselves, with RequestCancel() or with a RequestDefault() that is accepted.
        dialogtest::LayoutRuns run(drive);
        tarvel::dialogs::DoMultipleItemsEditDialog(doc.get(), &view, items, linkageOnly);
        return run.runs;
    }

    void SetTarget(int player, int script)
    {
        // A document without a publish profile first gets one, so that the two settings below have
        // a profile to be written to. Later calls reuse it, which lets one test change the target
        // several times.
        if (doc->GetTotalProfiles() == 0)
            doc->AddProfile(CString(u"Default"));
        doc->WritePublishProfileInt(u"Vector", u"Version", player);
        doc->WritePublishProfileInt(u"Vector", u"ActionScriptVersion", script);
    }

    // A fresh folder (named from `stem`) holding the class Main, on the
    // class path of a document targeting player 10 with script 3.
    std::filesystem::path ClassFolderWithMain(const char* stem)
    {
        // The process id keeps test processes running side by side out of each other's folder, and
        // the different stems do the same for the tests within one process.
        const std::filesystem::path src =
            std::filesystem::temp_directory_path() / (stem + std::to_string(::getpid()));
        std::filesystem::create_directories(src);
        // The stream is a temporary, so it is flushed and closed at the end of this statement. The
        // class file is complete on disk before a dialog looks for it.
        std::ofstream(src / "Main.as") << "package {\n  import kesto.display.MovieClip;\n"
                                          "  public class Main extends MovieClip { }\n}\n";
        SetTarget(10, 3);
        doc->WritePublishProfileString(u"Vector", u"AS3 Package Paths", CString::FromUtf8(src.string()));
        // The folder is left for the caller to remove with remove_all() once its dialogs have
        // ended.
        return src;
    }
};

template <class Control = nubraui::controls::UI_View>
Control* Find(nubraui::controls::UI_Dialog& window, const char* id)
{
    // The cast answers null both when no view has this id and when the view is a control of
    // another type, so asserting the result checks the two at once.
    return dynamic_cast<Control*>(nubraui::controls::FindViewByID(window, id));
}

// Usable: enabled and not covered by the player-version overlay.
bool Usable(nubraui::controls::UI_Dialog& window, const char* id)
{
    auto* view = Find(window, id);
    if (!view)
        return false;
    // Only controls of this type can carry an overlay. For other views the cast gives null and
    // being enabled decides alone. A view that is not found has already been answered as not
    // usable.
    auto* gate = dynamic_cast<CPlayerVersionUIEnable*>(view);
    return view->IsEnabled() && !(gate && gate->GetOverlay());
}

// The gaps between the shown rows of a group (its title left out): what
// the dialog hides gives up its room, so each is the spacing of 8. A row
// all of whose controls are hidden counts as hidden.
std::vector<float> RowGaps(nubraui::controls::UI_View& group)
{
    // A row without children is judged by its own visibility. A row with children also needs at
    // least one visible child, since a container can stay visible while everything in it is
    // hidden.
    const auto shown = [](const nubraui::controls::UI_View& row) {
        const auto& children = row.GetChildren();
        return row.IsVisible() && (children.empty() || std::any_of(children.begin(), children.end(), [](const auto& c) {
                                       return c->IsVisible();
                                   }));
    };
    std::vector<float> gaps;
    // A negative value means that no shown row has been met yet. The first shown row therefore
    // adds no gap, and n shown rows give n - 1 gaps.
    float bottom = -1;
    const auto& rows = group.GetChildren();
    // Index 0 is the group's title, so the rows begin at 1.
    for (size_t i = 1; i < rows.size(); ++i) {
        if (!shown(*rows[i]))
            continue;
        const auto frame = rows[i]->GetFrame();
        // The gap runs from the bottom of the last shown row to the top of this one. A row at 20
        // with a height of 18 ends at 38, and a next row at 46 gives 8. Hidden rows between the
        // two were skipped, so room they still took up would make the gap larger.
        if (bottom >= 0)
            gaps.push_back(frame.y - bottom);
        bottom = frame.y + frame.height;
    }
    return gaps;
}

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
    CString compiledPath(u"Compiled");
    CSwfPage* compiled = Controller().MakeCompiledClip(compiledPath);
    // The result is added to the library right below, so a null has to stop the test here.
    ASSERT_NE(compiled, nullptr);
    Controller().Add(compiled);

    // As the cases show, group 1 is a selection of plain symbols, 4 one of fonts and 5 one of
    // different kinds; a single clip gives 0 and still enables the command. A graphic beside a
    // bitmap or a font refuses the edit, and so do a folder, a video and a compiled clip. The
    // graphic with a bitmap stands in both orders because the answer must not depend on which item
    // comes first.
    const struct {
        const char* name;
        TVectorOfLibraryItems items;
        bool enabled;
        int group;
        bool hasGraphic;
        // This flag needs both a clip and a button. Two clips and a graphic leave it false,
        // although those symbols have different types too.
        bool hasClipAndButton;
    } cases[] = {
        {"clip and bitmap", Items({clip, bitmap}), true, 5, false, false},
        {"graphic then bitmap", Items({graphic, bitmap}), false, 5, true, false},
        {"bitmap then graphic", Items({bitmap, graphic}), false, 5, true, false},
        {"graphic then font", Items({graphic, font}), false, 5, true, false},
        {"with a folder", Items({clip, folder}), false, 5, false, false},
        {"with a video", Items({clip, video}), false, 5, false, false},
        {"with a compiled clip", Items({clip, compiled}), false, 5, false, false},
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
        // The flags are passed by reference. Setting them to false for each case keeps an answer
        // from being carried over from the case before.
        bool hasGraphic = false;
        bool hasClipAndButton = false;
        EXPECT_EQ(CEditMultipleManager::DetermineGroupType(&c.items, hasGraphic, hasClipAndButton), c.group);
        EXPECT_EQ(hasGraphic, c.hasGraphic);
        EXPECT_EQ(hasClipAndButton, c.hasClipAndButton);
    }
    EXPECT_EQ(CEditMultipleManager::DetermineItemType(component), CEditMultipleManager::kComponent);
    EXPECT_EQ(CEditMultipleManager::DetermineItemType(folder), CEditMultipleManager::kFolder);
    EXPECT_EQ(CEditMultipleManager::DetermineItemType(compiled), CEditMultipleManager::kCompiledClip);
    // A null item is answered with kNoKind, so the classification can be asked without a check by
    // the caller.
    EXPECT_EQ(CEditMultipleManager::DetermineItemType(nullptr), CEditMultipleManager::kNoKind);

    CMediaBits* plain = Bitmap(u"plain.png");
    CMediaBits* photo = Bitmap(u"photo.jpg", true);
    CMediaBits* photo2 = Bitmap(u"photo2.jpg", true);
    // The answer is 0 when each bitmap has JPEG data, 1 as soon as one lacks it, and -1 for an
    // empty list. The bitmap without data is tried in the first and in the last place, so looking
    // at one end of the list would not be enough.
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
    // Sounds are told apart in the same way: 0 when each of them is MP3, and 1 when another format
    // is among them.
    const TVectorOfLibraryItems mp3s = Items({mp3, mp3b});
    const TVectorOfLibraryItems mixed = Items({mp3, sound});
    EXPECT_EQ(CEditMultipleManager::DetermineSoundGroupType(&mp3s), 0);
    EXPECT_EQ(CEditMultipleManager::DetermineSoundGroupType(&mixed), 1);
}

// The script text each setting writes, line for line.
TEST_F(MultipleItemsEditTest, SettingsWriteTheirScriptLines)
{
    using Lines8 = std::vector<std::string>;
    // This helper answers the raw text while the other two answer lines. The photo statements end
    // without a line feed, and splitting into lines would hide that.
    auto bitmapText = [](const std::function<void(CMultipleBitmapModel&)>& set) {
        // The model is given no items. Writing the script depends on the settings alone; the list
        // of bitmaps is needed only for the preview.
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
        // The parts are joined in the order of a whole script: the head that opens the loop, the
        // bitmap statements, the linkage part and the closing brace. Compression is not marked as
        // changed, so no line about it may appear.
        CString script;
        tarvel::AppendEditScriptHead(script);
        script += bitmapText([](CMultipleBitmapModel& m) {
            m.smoothingChanged = true;
            m.smoothing = 1;
        });
        CMultipleLinkageModel().CommitChanges(true, script);
        tarvel::AppendEndBrace(script);
        // The whole script is compared, so a statement written for a setting that was not applied
        // would fail here as an extra line.
        EXPECT_EQ(U8Lines(script), (Lines8{U8(kHead[0]), U8(kHead[1]), "selItems[i].allowSmoothing = true;",
                                           U8(kLinkageVars[0]), U8(kLinkageVars[1]), "}"}));
    }
    // Setting only compressionChanged shows the model's starting values: kind 0 writes "photo", a
    // quality without the custom choice is written as -1, and deblocking is off. Kind 1 writes the
    // lossless type alone, with no quality or deblocking statement after it.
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
             // The 50 in the expected text is the model's starting custom quality, since this case
             // only switches its use on.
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
        // The first two lines are the type and the quality, so index 2 is the deblocking
        // statement. It has no line feed of its own, and the linkage variables follow directly on
        // it. The semicolon before them keeps the joined line valid script.
        CString script = bitmapText([](CMultipleBitmapModel& m) { m.compressionChanged = true; });
        CMultipleLinkageModel().CommitChanges(true, script);
        EXPECT_EQ(U8Lines(script)[2], "selItems[i].useDeblocking = false;" + U8(kLinkageVars[0]));
    }
    // A graphic switches the guides off.
    {
        CMultipleSymbolModel model;
        // The guides are switched on before the type is set. The "false" in the script can then
        // come only from the choice of type 2, a graphic, overriding them.
        model.scalingGridChanged = true;
        model.scalingGrid = 1;
        model.TypeSettingChanged(2);
        CString script;
        EXPECT_FALSE(model.CommitChanges(script));
        // No flag for the type is set by this test, so the first line also shows that
        // TypeSettingChanged() marks the type as one to apply.
        EXPECT_EQ(U8Lines(script),
                  (Lines8{"selItems[i].symbolType = \"graphic\";", "selItems[i].scalingGrid = false;"}));
    }

    // The script keeps an item's old compression in currCompression before it writes the new one.
    // For MP3 the test on that variable guards just the next statement, so only sounds that were
    // MP3 before the edit get the imported-quality setting. Kind 0, Default, writes the type and
    // nothing more.
    const struct {
        const char* name;
        std::function<void(CMultipleSoundModel&)> set;
        Lines8 lines;
    } sounds[] = {
        {"MP3 at 16 kbps",
         [](CMultipleSoundModel& m) {
             // The bit rate is left at its starting index, which is 16 kbps. At that rate no
             // stereo to mono statement is written, although the model's setting for it starts as
             // true.
             m.compressionChanged = true;
             m.compressionKind = 2;
         },
         {"var currCompression = selItems[i].compressionType;", "selItems[i].compressionType = \"MP3\"; ",
          "if (currCompression == \"MP3\")", "selItems[i].useImportedMP3Quality = true;",
          "selItems[i].bitRate = \"16 kbps\"; ", "selItems[i].quality = \"Fast\"; "}},
        {"MP3 at 20 kbps",
         [](CMultipleSoundModel& m) {
             // Index 2 is 20 kbps, the rate from which the stereo to mono statement is written.
             // Its value true is the model's starting one.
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
             // ADPCM writes the mono setting, the bits and the sample rate. The 4 bit and the 22
             // kHz are starting values, as this case sets neither.
             m.compressionChanged = true;
             m.compressionKind = 1;
             m.convertStereoToMono = false;
         },
         {"var currCompression = selItems[i].compressionType;", "selItems[i].compressionType = \"ADPCM\"; ",
          "selItems[i].convertStereoToMono = false;", "selItems[i].bits = \"4 bit\"; ",
          "selItems[i].sampleRate = \"22 kHz\"; "}},
        {"an index outside the table names nothing",
         [](CMultipleSoundModel& m) {
             // An index of -1 still writes the sample rate statement, with an empty name in place
             // of a table entry. Kind 4 is speech, for which no stereo to mono statement is
             // written.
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
    // Each linkage script begins with the two variable lines, so the cases below list only what
    // follows them. The shared lines are copied first and stay unchanged for the next case.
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
             // The guard that ends an import appears once although two exports are switched on,
             // because after the first the item is no longer imported. The URL is written empty,
             // as this model was given neither a URL nor a default one. The empty strings in the
             // list are blank lines of the script.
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
             // The script version decides which property receives the class: version 3 writes it
             // as the base class, while version 2 in the next case writes it as the class name
             // itself.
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
             // No version is set here and the base class is written, so the model starts out as
             // for version 3. Without the added backslashes the quote would end the string literal
             // early and the rest of the name would be run as script.
             m.classChanged = true;
             m.className = u"a\"b\\c";
         },
         with({"selItems[i].linkageBaseClass = \"a\\\"b\\\\c\"; "})},
        {"line ends escaped in the URL",
         [](CMultipleLinkageModel& m) {
             // A raw line end inside a quoted string would break the statement, and U+2028 and
             // U+2029 count as line ends in older JavaScript. They and the control character are
             // written as escapes. In the C++ literal \x01 ends before the y, which is no
             // hexadecimal digit.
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
    // One model is carried through the whole test, so each call starts from the state the call
    // before it left behind. The order of the calls matters.
    CMultipleLinkageModel model;
    model.defaultURL = u"http://example.com/lib.swf";
    model.classChanged = true;
    model.className = u"Ball";
    // Switching export for script off takes the settings that depend on it along: export in the
    // first frame becomes an applied "off", and the class entered above is dropped together with
    // its mark.
    model.ExportForASSettingChanged(true, 0);
    EXPECT_TRUE(model.exportInFirstFrameChanged);
    EXPECT_EQ(model.exportInFirstFrame, 0);
    EXPECT_FALSE(model.classChanged);
    EXPECT_TRUE(model.className.IsEmpty());
    // Switching sharing on marks the URL as applied and fills it from defaultURL.
    model.ExportForRSLSettingChanged(1);
    EXPECT_TRUE(model.urlChanged);
    EXPECT_EQ(model.url.ToUtf8(), "http://example.com/lib.swf");
    // Export for script has been 0 since the first call. Switching sharing on in the view brings
    // it and export in the first frame back to 1, because sharing depends on them.
    model.SharingViewChanged(1);
    EXPECT_EQ(model.exportForAS, 1);
    EXPECT_EQ(model.exportInFirstFrame, 1);
    // Switching export off in the view ends sharing as well, and the URL that sharing had filled
    // in goes with it.
    model.LinkageViewChanged(0);
    EXPECT_FALSE(model.urlChanged);
    EXPECT_TRUE(model.url.IsEmpty());
    EXPECT_EQ(model.exportForRS, 0);
    // The first argument is false here, and still the value 1 leaves export for script marked as
    // applied.
    model.ExportForASSettingChanged(false, 1);
    EXPECT_TRUE(model.exportForASChanged);
    EXPECT_EQ(model.exportForAS, 1);
    // The frame is moved away from its starting value so that the reset below has something to
    // undo.
    model.exportFrame = 3;
    model.EnableSettings(true);
    EXPECT_FALSE(model.exportForASChanged || model.exportInFirstFrameChanged || model.exportForRSChanged);
    EXPECT_EQ(model.exportFrame, 1);
    // The default URL outlives the reset, which clears only what was entered. Sharing switched on
    // afterwards can still propose it.
    EXPECT_EQ(model.defaultURL.ToUtf8(), "http://example.com/lib.swf");
}

// The class check's codes, on the player's implicit imports.
TEST_F(MultipleItemsEditTest, ClassCheckCodes)
{
    // The list of the player's own classes is read from the configuration file straight into
    // static tables of AuthASC, and the flag marks them as loaded. Being static, the tables stay
    // filled for later tests of the same process.
    std::ifstream table(std::filesystem::path(KESTO_AS3_CONFIG_DIR) / "implicitImports.xml", std::ios::binary);
    // Reading through stream buffer iterators keeps each byte, white space included. The extra
    // parentheses around the first argument keep the line from being parsed as a function
    // declaration.
    const std::string xml((std::istreambuf_iterator<char>(table)), std::istreambuf_iterator<char>());
    AuthASC::ReadImplicitImports(xml.data(), xml.size(), AuthASC::s_implicitImports, AuthASC::s_importNames);
    AuthASC::s_loadedImplicitImports = true;
    CMultipleLinkageModel model;
    CString location;
    bool inSWC = false;
    // An empty name passes with 0. The same native class answers 4 when the flag is true and 0
    // when it is false, so the two calls differ in nothing but the flag. "2D" begins with a digit,
    // cannot be an identifier and answers 2.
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
    // The two bitmaps start from different settings. A reset that gave both the same values, or a
    // default, would fail on one of them.
    a->compressionKind = CMediaBits::kPhotoQuality;
    a->quality = 30;
    b->allowSmoothing = false;
    const TVectorOfLibraryItems items = Items({a, b});
    CMultipleBitmapModel model(&items);
    // With no setting applied the test leaves the model unmarked and saves no states, which the
    // count further down relies on.
    model.PreviewBitmapCompression(doc.get());
    EXPECT_FALSE(model.previewed);
    model.compressionChanged = true;
    model.compressionKind = 1;
    model.smoothingChanged = true;
    model.smoothing = 1;
    model.PreviewBitmapCompression(doc.get());
    EXPECT_EQ(a->compressionKind, CMediaBits::kLossless);
    EXPECT_TRUE(b->allowSmoothing);
    // The settings change and a second test follows without a reset between them. The bitmaps then
    // show values from the first test, and these are not what the end has to bring back.
    model.compressionKind = 0;
    model.useCustomQuality = true;
    model.customQuality = 70;
    model.PreviewBitmapCompression(doc.get());
    EXPECT_EQ(b->compressionKind, CMediaBits::kPhotoQuality);
    EXPECT_EQ(b->quality, 70);
    // Two bitmaps over two effective tests give four saved states. The first call, which had
    // nothing to apply, added none.
    EXPECT_EQ(model.savedStates.size(), 4u);
    // The reset has to go back past both tests. Bitmap a returns to its own quality of 30 instead
    // of the tested 70, and b to its imported compression instead of the lossless kind of the
    // first test.
    model.ResetBitmapCompression(doc.get());
    EXPECT_EQ(a->compressionKind, CMediaBits::kPhotoQuality);
    EXPECT_EQ(a->quality, 30);
    EXPECT_EQ(b->compressionKind, CMediaBits::kPhotoImported);
    EXPECT_FALSE(b->allowSmoothing);

    model.PreviewBitmapCompression(doc.get());
    CString script;
    // Committing gives up the saved states, so the reset after it finds nothing to take back. The
    // script is not run in this test; the quality of 70 still on the bitmap is the one the preview
    // set.
    model.CommitChanges(script);
    model.ResetBitmapCompression(doc.get());
    EXPECT_EQ(a->quality, 70);
    EXPECT_TRUE(model.savedStates.empty());
}

// A test preview, then OK: the edit starts from the bitmaps' own settings,
// so Undo brings every one back, and a tested setting not applied at OK
// does not stay on the bitmaps.
TEST_F(MultipleItemsEditTest, UndoAfterTestAndOkBringsBackTheOwnSettings)
{
    // The two flags say which settings are still applied at OK, after both of them have been
    // tested.
    struct Case {
        const char* name;
        bool applyCompression;
        bool applySmoothing;
    };
    const Case cases[] = {
        {"the tested compression applied", true, false},
        {"the tested compression not applied, smoothing applied", false, true},
        {"the tested compression and smoothing applied", true, true},
    };
    // The counter gives the bitmaps of each case names of their own (a1.png and b1.png, then
    // a2.png and b2.png), as all three cases share one document. It is raised in the first of the
    // two statements and only read in the second.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMediaBits* a = Bitmap(CString::FromUtf8("a" + std::to_string(++n) + ".png").Str().c_str());
        CMediaBits* b = Bitmap(CString::FromUtf8("b" + std::to_string(n) + ".png").Str().c_str());
        a->compressionKind = CMediaBits::kPhotoQuality;
        a->quality = 30;
        a->allowSmoothing = false;
        b->allowSmoothing = false;
        const TVectorOfLibraryItems items = Items({a, b});
        SelectOnly(items);
        // The lambda reads the bitmaps at the moment it is called, so the same function gives the
        // state before the edit and the state after Undo as strings that can be compared.
        const auto settings = [&] {
            std::string out;
            for (CMediaBits* bits : {a, b})
                out += std::to_string(bits->allowSmoothing) + "/" + std::to_string(bits->compressionKind) + "/" +
                       std::to_string(bits->quality) + "; ";
            return out;
        };
        // This is taken before the model exists and thus before the preview writes to the bitmaps.
        const std::string own = settings();
        {
            MultipleItemsEditDialogModel model(doc.get(), &view, items, false);
            ASSERT_NE(model.bitmapModel, nullptr);
            CMultipleBitmapModel& bitmaps = *model.bitmapModel;
            bitmaps.compressionChanged = true;
            bitmaps.compressionKind = 1;
            bitmaps.smoothingChanged = true;
            bitmaps.smoothing = 1;
            // The preview changes the bitmaps directly and outside the undo history. The two
            // assertions after it make sure that the tested values really are on them when OK
            // begins.
            bitmaps.PreviewBitmapCompression(doc.get());
            ASSERT_EQ(a->compressionKind, CMediaBits::kLossless);
            ASSERT_TRUE(b->allowSmoothing);
            // The apply settings change between the test and OK. In the second case the lossless
            // kind was tested but is no longer applied, so only the smoothing may remain.
            bitmaps.compressionChanged = c.applyCompression;
            bitmaps.smoothingChanged = c.applySmoothing;
            // OK has to give the bitmaps their own settings back before it runs the script.
            // Otherwise the undo step would record the tested values as the earlier state and Undo
            // would return to those.
            ASSERT_TRUE(model.ValidateAndApply());
            // The bitmap view's end, after OK.
            bitmaps.ResetBitmapCompression(doc.get());
            for (CMediaBits* bits : {a, b}) {
                // The bitmap is lossless only if compression was applied. Had the preview been
                // left in place, the second case would find it lossless here.
                EXPECT_EQ(bits->compressionKind == CMediaBits::kLossless, c.applyCompression);
                EXPECT_EQ(bits->allowSmoothing, c.applySmoothing);
            }
            // The lossless script has no quality statement, so the bitmap's own quality survives
            // in each of the three cases.
            EXPECT_EQ(a->quality, 30);
        }
        doc->Undo();
        EXPECT_EQ(settings(), own);
    }
}

// The dialog model over a selection of bitmaps: its title and groups; OK
// runs the script over the library's selection as one "Run Command" step,
// which Undo takes back on every item; the refusals of OK.
TEST_F(MultipleItemsEditTest, OkRunsTheScriptAsOneStep)
{
    SetTarget(10, 3);
    CMediaBits* a = Bitmap(u"a.png");
    CMediaBits* b = Bitmap(u"b.png");
    CMediaBits* c = Bitmap(u"c.png");
    const TVectorOfLibraryItems items = Items({a, b, c});
    SelectOnly(items);
    {
        // The braces end these two models before the one that is applied further down is made.
        MultipleItemsEditDialogModel model(doc.get(), &view, items, false);
        EXPECT_EQ(model.title.ToUtf8(), "Editing Properties for 3 Bitmaps");
        EXPECT_TRUE(model.showBitmapGroup);
        ASSERT_NE(model.bitmapModel, nullptr);
        EXPECT_EQ(model.bitmapModel->publishQuality, 80);
        // With the last argument true the model covers the linkage settings only: the bitmap group
        // is off, while the title still counts the same three bitmaps.
        MultipleItemsEditDialogModel linkage(doc.get(), &view, items, true);
        EXPECT_FALSE(linkage.showBitmapGroup);
        EXPECT_EQ(linkage.title.ToUtf8(), "Editing Properties for 3 Bitmaps");
    }
    // Smoothing is switched off first so that the script's change, and its loss at Undo, can be
    // seen.
    for (CMediaBits* bits : {a, b, c})
        bits->allowSmoothing = false;
    // The driver presses OK in each message box and records it in seen. It has to outlive both
    // refusals below.
    alerttest::BoxDriver boxes(alerttest::Press(tarvel::alerts::UI_MessageBox::kButtonOK));
    MultipleItemsEditDialogModel model(doc.get(), &view, items, false);
    // Refusals: an empty class, then sharing without a URL.
    model.linkageModel->classChanged = true;
    // The class is marked as applied while its name is empty. The check refuses before any script
    // runs, and errorField tells which field was at fault.
    EXPECT_FALSE(model.ValidateAndApply());
    EXPECT_EQ(model.errorField, MultipleItemsEditDialogModel::kEmptyClass);
    model.linkageModel->classChanged = false;
    // The document has no shared library URL to propose, so switching sharing on leaves the URL
    // empty and OK is refused for that reason.
    model.linkageModel->ExportForRSLSettingChanged(1);
    EXPECT_FALSE(model.ValidateAndApply());
    EXPECT_EQ(model.errorField, MultipleItemsEditDialogModel::kNoURL);
    ASSERT_EQ(boxes.seen.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the message begins with this text. What follows it is left open.
    EXPECT_EQ(U8(boxes.seen[0].text).rfind("The base class name must be a valid identifier.", 0), 0u);
    EXPECT_EQ(U8(boxes.seen[1].text).rfind("You must specify the URL", 0), 0u);
    // The linkage settings that caused the refusals are cleared, as sharing without a URL would
    // block the OK below as well.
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
    // The next step to undo is the run command, and the single Undo below has to restore both
    // settings on three bitmaps. The script's many property changes must therefore form one step.
    TransactionDescriptor step;
    ASSERT_TRUE(doc->GetNextUndoDescriptor(step));
    EXPECT_EQ(step.GetEditType(), edittype::kRunCommand);
    doc->Undo();
    for (CMediaBits* bits : {a, b, c}) {
        EXPECT_FALSE(bits->allowSmoothing);
        EXPECT_EQ(bits->compressionKind, CMediaBits::kPhotoImported);
    }
}

// Export for ActionScript switched on for two clips is one step; Undo
// takes the linkage of both back, Redo makes it again.
TEST_F(MultipleItemsEditTest, UndoTakesTheLinkageOfEveryClipBack)
{
    doc->EnsurePublishProfile();
    ASSERT_TRUE(doc->WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 3));
    CDocumentPage* a = Symbol(u"Ship", CDocumentPage::kMovieClip);
    CDocumentPage* b = Symbol(u"Rock", CDocumentPage::kMovieClip);
    const TVectorOfLibraryItems clips = Items({a, b});
    SelectOnly(clips);
    // The state of both clips is put into one string, for each the linkage type, the export type,
    // the stored identifier and the stored class name. A single comparison then covers both clips.
    const auto linkage = [&] {
        std::string out;
        for (CDocumentPage* page : {a, b}) {
            const CLinkageProps* link = page->GetLinkageProps();
            out += std::to_string(link->GetLinkageType()) + "/" + std::to_string(link->GetExportType()) + "/" +
                   link->StoredIdentifier().ToUtf8() + "/" + link->StoredClassname().ToUtf8() + "; ";
        }
        return out;
    };
    const std::string before = linkage();
    MultipleItemsEditDialogModel model(doc.get(), &view, clips, true);
    model.linkageModel->ExportForASSettingChanged(true, 1);
    ASSERT_TRUE(model.ValidateAndApply());
    const std::string after = linkage();
    // Each clip is exported under its own symbol name as the identifier. The part after the last
    // slash is empty because no class was entered.
    EXPECT_EQ(after, "1/1/Ship/; 1/1/Rock/; ");
    TransactionDescriptor step;
    ASSERT_TRUE(doc->GetNextUndoDescriptor(step));
    EXPECT_EQ(step.GetEditType(), edittype::kRunCommand);
    doc->Undo();
    EXPECT_EQ(linkage(), before);
    doc->Redo();
    EXPECT_EQ(linkage(), after);
}

// The run leaves the library's selection alone only when it already is the
// dialog's items and would be given back the same (a selected folder gives
// back its contents too): random selections and item lists, some the
// selection in another order, some with an item twice, one more or one
// less, answer as comparing the sets does; and every run, skipping or not,
// ends with the selection the user had, folders' contents included.
TEST_F(MultipleItemsEditTest, TheRunLeavesTheSelectionAloneOnlyWhenItIsTheItems)
{
    CLibraryFolder* folder = Controller().MakeFolder(CString(u"Folder"));
    // The pool holds ten items: the folder, seven clips outside it and two clips inside.
    std::vector<CLibraryItem*> all{folder};
    for (int i = 0; i < 7; ++i)
        all.push_back(Symbol(CString::FromUtf8("Clip " + std::to_string(i)).Str().c_str(), CDocumentPage::kMovieClip));
    for (int i = 0; i < 2; ++i) {
        CDocumentPage* inside = Symbol(CString::FromUtf8("Inner " + std::to_string(i)).Str().c_str(), CDocumentPage::kMovieClip);
        // Setting the parent puts the clip into the folder. When the folder is selected, an
        // extraction that includes contents then returns this clip even if it was not picked
        // itself.
        inside->SetParentID(folder->GetID());
        all.push_back(inside);
    }
    // A set drops order and duplicates. Comparing its size with that of the list is what reveals
    // an item listed twice.
    const auto asSet = [](const TVectorOfLibraryItems& list) { return std::set<CLibraryItem*>(list.begin(), list.end()); };
    // The fixed seed gives the same sequence of numbers in each run, so a failing round can be
    // repeated.
    std::mt19937 random(240);
    int skipped = 0;
    for (int round = 0; round < 300; ++round) {
        TVectorOfLibraryItems selection;
        for (CLibraryItem* item : all)
            if (random() % 2)
                selection.push_back(item);
        SelectOnly(selection);
        TVectorOfLibraryItems selected, givenBack;
        // The first list holds what is selected itself, the second also the contents of selected
        // folders. The second is what the selection becomes when a run puts it back.
        Controller().ExtractSelection(selected, false);
        Controller().ExtractSelection(givenBack, true);
        // The items start as the selection in another order. The switch then leaves them so,
        // repeats one of them, adds one from the pool (which may already be listed) or drops the
        // last.
        TVectorOfLibraryItems items = selected;
        std::shuffle(items.begin(), items.end(), random);
        switch (random() % 4) {
        case 1:
            if (!items.empty())
                items.push_back(items[random() % items.size()]);
            break;
        case 2:
            items.push_back(all[random() % all.size()]);
            break;
        case 3:
            if (!items.empty())
                items.pop_back();
            break;
        default:
            break;
        }
        const bool distinct = asSet(items).size() == items.size();
        // Three conditions have to hold: no item twice, the same items as the selection, and
        // nothing added when the selection is given back. If the folder is selected without its
        // inner clips, giving it back would select those too, so even an identical list answers
        // false.
        const bool same = distinct && asSet(items) == asSet(selected) && asSet(givenBack) == asSet(selected);
        ASSERT_EQ(MultipleItemsEditDialogModel::SelectionIsAlready(Controller(), items, givenBack), same)
            << "round " << round;
        skipped += same;
        // Rounds 0, 10 and so on up to 290 run a command, which makes thirty runs. The script only
        // reads the number of selected items, so a changed selection could come only from the run
        // itself.
        if (round % 10 == 0) {
            MultipleItemsEditDialogModel model(doc.get(), &view, items, false);
            ASSERT_TRUE(model.RunMultipleEditCommand(CString(u"ks.getDocumentDOM().library.getSelectedItems().length")));
            TVectorOfLibraryItems after;
            Controller().ExtractSelection(after, false);
            // The comparison is with the list that includes folder contents, since that is the
            // selection a run leaves behind.
            EXPECT_EQ(asSet(after), asSet(givenBack)) << "round " << round;
        }
    }
    // The two bounds make sure that both answers came up often enough in the 300 rounds. Without
    // them a generator that almost always gave the same answer would still pass.
    EXPECT_GT(skipped, 30);
    EXPECT_LT(skipped, 270);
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
    // The script changes the first bitmap and then calls a function that does not exist. The
    // failure thus comes after a change that has already been made.
    const CString script(u"var s = ks.getDocumentDOM().library.getSelectedItems();"
                         u"s[0].allowSmoothing = true; undefinedFunction();");
    TransactionDescriptor before;
    // Adding the bitmaps may itself have left a step to undo. The test therefore remembers whether
    // there was one and compares, instead of expecting an empty history.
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
    // The application is made here because two dialogs are started directly, not through
    // RunDialog(). It has to live until the second one has ended.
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
    // Each result starts with the opposite of what is expected below. If the drive function does
    // not run, or stops early, the test fails.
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
            // An ASSERT inside this lambda leaves only the lambda and not the test, so the checks
            // that follow the dialog still run.
            ASSERT_TRUE(symbolGroup && bitmapGroup && linkageGroup && format && apply && quality && test);
            symbolShown = symbolGroup->IsVisible();
            bitmapShown = bitmapGroup->IsVisible();
            linkageShown = linkageGroup->IsVisible();
            const float photoHeight = bitmapGroup->GetFrame().height;
            // Entry 1 of the popup is lossless. The apply box is read right afterwards without
            // having been clicked, so its tick must come from the choice.
            format->UI_UserChose(1);
            boxTicked = apply->GetValue() == 1;
            qualityHidden = !quality->IsVisible();
            // The quality rows give up their room.
            EXPECT_LT(bitmapGroup->GetFrame().height, photoHeight - 60);
            // One gap means that two rows are left in the group, set at the normal spacing, and
            // that no hole remains where the quality rows were.
            EXPECT_EQ(RowGaps(*bitmapGroup), std::vector<float>{8});
            // The test button acts while the dialog is still open. The first and the last bitmap
            // are looked at, so a preview that stopped after one item would be noticed.
            test->UI_UserChangedValue(1);
            losslessDuringTest = a->compressionKind == CMediaBits::kLossless && c->compressionKind == CMediaBits::kLossless;
            // The photo entry is chosen again to bring the quality rows back before the custom
            // quality is selected and typed.
            format->UI_UserChose(0);
            auto* custom = dynamic_cast<UI_RadioButton*>(FindViewByID(window, "ID_PropertiesBitmap_UseCustomRadio"));
            ASSERT_TRUE(custom);
            custom->UI_UserChangedValue(1);
            quality->UI_UserChangedValue(150);
            clamped = quality->GetNumber();
            // The window is cancelled with a tested lossless compression behind it. The check on
            // the bitmaps after the dialog shows that it was taken back.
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
            // Only the smoothing popup is worked, and no apply box is ticked by hand. That the
            // bitmaps change at OK shows that choosing a value also applies it.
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
    // Folder contents are included, yet one item comes back: the run over three bitmaps has left
    // the user's selection of one as it was.
    Controller().ExtractSelection(selected, true);
    EXPECT_EQ(selected.size(), 1u);
}

// The controls that need a newer player or script version than the
// document's target are covered and disabled; bitmaps are exported for
// script from player 8 on; gating keeps a control hidden by the script
// version hidden.
TEST_F(MultipleItemsEditTest, ControlsFollowTheTargetPlayer)
{
    CDocumentPage* clip = Symbol(u"Clip", CDocumentPage::kMovieClip);
    CDocumentPage* clip2 = Symbol(u"Clip2", CDocumentPage::kMovieClip);
    CMediaBits* a = Bitmap(u"a.png");
    CMediaBits* b = Bitmap(u"b.png");
    const TVectorOfLibraryItems clips = Items({clip, clip2});
    const TVectorOfLibraryItems bitmaps = Items({a, b});
    using Names = std::vector<const char*>;
    // Under script version 2 the Check and Edit buttons and the base class label are hidden, and
    // under version 3 the plain class label is. The last case pairs version 3 with player 8: the
    // class field works, while its apply box and the two buttons do not.
    const struct {
        const char* name;
        const TVectorOfLibraryItems* items;
        int player;
        int script;
        Names usable;
        Names unusable;
        Names hidden;
    } cases[] = {
        {"clips at player 7",
         &clips,
         7,
         2,
         {"UI_Checkbox_Kesto_ApplyExportforas", "UI_CLASS", "UI_Checkbox_Kesto_ApplyExportRsl"},
         {"UI_Checkbox_Kesto_ApplySliceGuides", "UI_Popup_Kesto_SliceOption"},
         {"UI_BTN_CLASS_CHECK", "UI_BTN_CLASS_EDIT", "ID_MultipleEditAll_BaseClass"}},
        {"clips at player 8",
         &clips,
         8,
         2,
         {"UI_Checkbox_Kesto_ApplySliceGuides", "UI_Popup_Kesto_SliceOption"},
         {},
         {"UI_BTN_CLASS_CHECK"}},
        {"bitmaps at player 7",
         &bitmaps,
         7,
         2,
         {"UI_Checkbox_Kesto_ApplyExportFf", "UI_Checkbox_Kesto_ApplyExportRsl", "UI_TextEdit_Kesto_SymbolUrl"},
         {"UI_Checkbox_Kesto_ApplyExportforas", "UI_Popup_Kesto_ExportforasOption", "UI_Checkbox_Kesto_ApplyClass",
          "UI_CLASS"},
         {}},
        {"bitmaps at player 8",
         &bitmaps,
         8,
         2,
         {"UI_Checkbox_Kesto_ApplyExportforas", "UI_Popup_Kesto_ExportforasOption", "UI_CLASS"},
         {},
         {}},
        {"clips at player 4 and script 1",
         &clips,
         4,
         1,
         {},
         {"UI_Checkbox_Kesto_ApplyExportforas", "UI_Checkbox_Kesto_ApplyExportFf", "UI_Popup_Kesto_ExportinframeOption",
          "UI_Checkbox_Kesto_ApplyExportRsl", "UI_Popup_Kesto_ExportrslOption", "UI_Checkbox_Kesto_ApplyRslurl",
          "UI_TextEdit_Kesto_SymbolUrl", "UI_Checkbox_Kesto_ApplySliceGuides"},
         {"UI_CLASS", "UI_Checkbox_Kesto_ApplyClass", "UI_BTN_CLASS_CHECK"}},
        {"clips at player 10 and script 3",
         &clips,
         10,
         3,
         {"UI_BTN_CLASS_CHECK", "UI_BTN_CLASS_EDIT", "UI_Checkbox_Kesto_ApplyClass", "UI_CLASS"},
         {},
         {"ID_MultipleEditAll_Class"}},
        {"clips at player 8 and script 3",
         &clips,
         8,
         3,
         {"UI_CLASS"},
         {"UI_BTN_CLASS_CHECK", "UI_BTN_CLASS_EDIT", "UI_Checkbox_Kesto_ApplyClass"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The target is written before the dialog is built, and each case builds a new one. The
        // cases share one document, so each of them sets both values.
        SetTarget(c.player, c.script);
        EXPECT_EQ(RunDialog(*c.items, false,
                            [&](nubraui::controls::UI_Dialog& window) {
                                for (const char* id : c.usable)
                                    EXPECT_TRUE(Usable(window, id)) << id;
                                for (const char* id : c.unusable)
                                    EXPECT_FALSE(Usable(window, id)) << id;
                                for (const char* id : c.hidden) {
                                    // The control has to exist before it is asked whether it is
                                    // visible. An id that is not in the layout would otherwise not
                                    // be told apart from a hidden control.
                                    ASSERT_TRUE(Find(window, id)) << id;
                                    EXPECT_FALSE(Find(window, id)->IsVisible()) << id;
                                }
                                window.RequestCancel();
                            }),
                  1);
    }
}

// Test on many bitmaps redraws the stage once, and so does its end.
TEST_F(MultipleItemsEditTest, TestRedrawsTheStageOnce)
{
    TVectorOfLibraryItems items;
    for (const char16_t* name : {u"a.png", u"b.png", u"c.png", u"d.png"})
        items.push_back(Bitmap(name));
    RecordingStagePlayer player;
    PlayersOf(*doc).SetStagePlayer(&player);
    // The flag is static and shared by the whole process, so its value is kept here and put back
    // at the end.
    const bool was = CPicObj::sInvalidateUpdatesZuzorArod;
    CPicObj::sInvalidateUpdatesZuzorArod = true;
    CMultipleBitmapModel model(&items);
    model.compressionChanged = true;
    model.compressionKind = 1;
    model.PreviewBitmapCompression(doc.get());
    // Four bitmaps change and the stage is redrawn once, so their redraws are gathered into one.
    // The reset brings the total to 2.
    EXPECT_EQ(player.m_stageRedraws, 1);
    model.ResetBitmapCompression(doc.get());
    EXPECT_EQ(player.m_stageRedraws, 2);
    // Outside a batch each bitmap still redraws its stage.
    static_cast<CMediaBits*>(items[0])->Update(CMediaElem::kUpdateContent);
    EXPECT_EQ(player.m_stageRedraws, 3);
    CPicObj::sInvalidateUpdatesZuzorArod = was;
    // The player is a local object while the document belongs to the fixture and lives longer. It
    // is detached here so that the document does not keep a pointer to a player that is gone.
    PlayersOf(*doc).SetStagePlayer(nullptr);
}

// The symbol group's rules: a button or graphic switches the guides off
// and disables their row, a graphic disables linkage and sharing, and a
// mix of clips and buttons holds the class row until a type is applied.
TEST_F(MultipleItemsEditTest, SymbolTypeRulesTheGuidesAndTheLinkage)
{
    using namespace nubraui::controls;
    CDocumentPage* clip = Symbol(u"Clip", CDocumentPage::kMovieClip);
    CDocumentPage* clip2 = Symbol(u"Clip2", CDocumentPage::kMovieClip);
    CDocumentPage* graphic = Symbol(u"Graphic", CDocumentPage::kGraphic);
    CDocumentPage* button = Symbol(u"Button", CDocumentPage::kButton);
    // Unlike Usable(), this looks only at the enabled state and ignores the player-version
    // overlay. The rules tested here depend on the symbol types and not on the target.
    auto enabled = [](UI_Dialog& window, const char* id) {
        UI_View* view = Find(window, id);
        return view && view->IsEnabled();
    };
    RunDialog(Items({clip, clip2}), false, [&](UI_Dialog& window) {
        auto* type = Find<UI_Popup>(window, "ID_MultipleEditAll_SymboltypeOpt");
        auto* applyType = Find<UI_Checkbox>(window, "ID_MultipleEditAll_ApplySymboltype");
        auto* guides = Find<UI_Popup>(window, "UI_Popup_Kesto_SliceOption");
        auto* applyGuides = Find<UI_Checkbox>(window, "UI_Checkbox_Kesto_ApplySliceGuides");
        ASSERT_TRUE(type && applyType && guides && applyGuides);
        // The guides are switched on first, so the 0 read after the choice of a button must come
        // from that choice. In the type popup 0 is a movie clip, 1 a button and 2 a graphic.
        guides->UI_UserChose(1);
        type->UI_UserChose(1);
        EXPECT_EQ(applyType->GetValue(), 1);
        EXPECT_EQ(guides->GetValue(), 0) << "a button has no guides";
        // The box stays ticked although it can no longer be used, so OK still writes the guides as
        // switched off.
        EXPECT_EQ(applyGuides->GetValue(), 1);
        EXPECT_FALSE(applyGuides->IsEnabled());
        EXPECT_FALSE(guides->IsEnabled());
        EXPECT_TRUE(enabled(window, "ID_MultipleEditAll_LinkageGroup"));
        type->UI_UserChose(2);
        EXPECT_FALSE(enabled(window, "ID_MultipleEditAll_LinkageGroup"));
        EXPECT_FALSE(enabled(window, "ID_MultipleEditAll_SharingGroup"));
        // Going back to a movie clip has to free both the guides and the linkage, as the row and
        // the groups must not stay disabled after an earlier choice.
        type->UI_UserChose(0);
        EXPECT_TRUE(applyGuides->IsEnabled());
        EXPECT_TRUE(enabled(window, "ID_MultipleEditAll_LinkageGroup"));
        EXPECT_TRUE(enabled(window, "ID_MultipleEditAll_SharingGroup"));
        window.RequestCancel();
    });
    RunDialog(Items({clip, graphic}), false, [&](UI_Dialog& window) {
        EXPECT_FALSE(enabled(window, "UI_Checkbox_Kesto_ApplySliceGuides"));
        EXPECT_FALSE(enabled(window, "ID_MultipleEditAll_LinkageGroup"));
        EXPECT_FALSE(enabled(window, "ID_MultipleEditAll_SharingGroup"));
        // Ticking the box means that both symbols will become the type shown in the popup, which
        // is left untouched. The graphic no longer counts then, and what it had disabled becomes
        // usable.
        Find<UI_Checkbox>(window, "ID_MultipleEditAll_ApplySymboltype")->UI_UserChangedValue(1);
        EXPECT_TRUE(enabled(window, "UI_Checkbox_Kesto_ApplySliceGuides"));
        EXPECT_TRUE(enabled(window, "ID_MultipleEditAll_LinkageGroup"));
        EXPECT_TRUE(enabled(window, "ID_MultipleEditAll_SharingGroup"));
        window.RequestCancel();
    });
    RunDialog(Items({clip, button}), false, [&](UI_Dialog& window) {
        auto* applyType = Find<UI_Checkbox>(window, "ID_MultipleEditAll_ApplySymboltype");
        ASSERT_TRUE(applyType);
        EXPECT_FALSE(enabled(window, "UI_CLASS"));
        EXPECT_FALSE(enabled(window, "UI_Checkbox_Kesto_ApplyClass"));
        applyType->UI_UserChangedValue(1);
        EXPECT_TRUE(enabled(window, "UI_CLASS"));
        EXPECT_TRUE(enabled(window, "UI_Checkbox_Kesto_ApplyClass"));
        // Taking the tick away brings the mix of a clip and a button back into force, so the class
        // row is held again. The rule has to work in both directions.
        applyType->UI_UserChangedValue(0);
        EXPECT_FALSE(enabled(window, "UI_CLASS"));
        window.RequestCancel();
    });
}

// The linkage and sharing groups: a typed class ticks its box and export
// for script, with the warning and its icon beside the text; No for export
// empties the class; sharing proposes the document's URL; Edit and Check
// with an empty class only move the focus, a native class is refused and a
// class on the class path opens its file; refusals of OK put the focus in
// their field.
TEST_F(MultipleItemsEditTest, LinkageAndSharingFollowTheUser)
{
    using namespace nubraui::controls;
    namespace fs = std::filesystem;
    // The player's class list has to be loaded before the dialog opens, since the refusal of a
    // native class further down depends on it.
    std::ifstream table(fs::path(KESTO_AS3_CONFIG_DIR) / "implicitImports.xml", std::ios::binary);
    const std::string xml((std::istreambuf_iterator<char>(table)), std::istreambuf_iterator<char>());
    AuthASC::ReadImplicitImports(xml.data(), xml.size(), AuthASC::s_implicitImports, AuthASC::s_importNames);
    AuthASC::s_loadedImplicitImports = true;
    const fs::path src = ClassFolderWithMain("multiple-edit-");
    // This URL is what sharing proposes later in the first dialog.
    doc->SetSharedLibURL(CString(u"http://example.com/lib.swf"));
    CDocumentPage* clip = Symbol(u"Clip", CDocumentPage::kMovieClip);
    CDocumentPage* clip2 = Symbol(u"Clip2", CDocumentPage::kMovieClip);
    const TVectorOfLibraryItems clips = Items({clip, clip2});
    alerttest::BoxDriver boxes(alerttest::Press(tarvel::alerts::UI_MessageBox::kButtonOK));
    bool opened = false;
    RunDialog(clips, false, [&](UI_Dialog& window) {
        auto* classField = Find<UI_TextEdit>(window, "UI_CLASS");
        auto* url = Find<UI_TextEdit>(window, "UI_TextEdit_Kesto_SymbolUrl");
        auto* edit = Find<UI_InteractiveControlView>(window, "UI_BTN_CLASS_EDIT");
        auto* check = Find<UI_InteractiveControlView>(window, "UI_BTN_CLASS_CHECK");
        auto* icon = Find<UI_StaticImage>(window, "ID_MultipleEditAll_Warningicon");
        auto* warning = Find(window, "ID_MultipleEditAll_UniqueClass");
        auto* exportAS = Find<UI_Popup>(window, "UI_Popup_Kesto_ExportforasOption");
        ASSERT_TRUE(classField && url && edit && check && icon && warning && exportAS);
        // The two buttons show icons of one size, the pencil at its medium size.
        auto* editPicture = dynamic_cast<UI_PictureButton*>(edit);
        ASSERT_NE(editPicture, nullptr);
        const UI_PictureP pencil = editPicture->GetCurrentPicture();
        ASSERT_NE(pencil, nullptr);
        // The plain file name is the image for brightness 0, the setting in force when a test has
        // not changed it.
        EXPECT_EQ(pencil->name, "Edit_Md.png");
        EXPECT_EQ(edit->GetFrame().width, check->GetFrame().width);
        EXPECT_EQ(edit->GetFrame().height, check->GetFrame().height);
        EXPECT_TRUE(edit->IsEnabled());
        EXPECT_FALSE(icon->IsVisible());
        EXPECT_FALSE(warning->IsVisible());
        for (UI_InteractiveControlView* button : {edit, check}) {
            // The focus is put into the URL field before each press. Finding it in the class field
            // afterwards shows that the button moved it there.
            url->UI_GainKeyboardFocus(3);
            button->UI_UserChangedValue(1);
            EXPECT_TRUE(classField->UI_HasKeyboardFocus());
        }
        EXPECT_TRUE(boxes.seen.empty());

        // Typing has to tick both apply boxes and set export to Yes, because a class has no effect
        // on a symbol that is not exported.
        classField->UI_UserEditedText(u"Main");
        EXPECT_EQ(Find<UI_Checkbox>(window, "UI_Checkbox_Kesto_ApplyClass")->GetValue(), 1);
        EXPECT_EQ(Find<UI_Checkbox>(window, "UI_Checkbox_Kesto_ApplyExportforas")->GetValue(), 1);
        EXPECT_EQ(exportAS->GetValue(), 1);
        EXPECT_TRUE(icon->IsVisible());
        EXPECT_TRUE(warning->IsVisible());
        // The icon stands 20 to the left of the warning text and 5 above its top. With the text at
        // 120, 205 the icon is at 100, 200.
        EXPECT_EQ(icon->GetFrame().x, warning->GetFrame().x - 20);
        EXPECT_EQ(icon->GetFrame().y, warning->GetFrame().y - 5);
        EXPECT_NE(icon->GetCurrentPicture(), nullptr);
        edit->UI_UserChangedValue(1);
        EXPECT_TRUE(boxes.seen.empty()) << "a class with a file opens without a message";
        kestopro::App* app = kestopro::App::GetApp();
        // The application of RunDialog() ends with the run, so whether the class file was opened
        // has to be asked here and kept in a variable of the test.
        opened = app && app->GetBaseDocumentIfOpen(revozodod::filesupport::File(
                            CString::FromUtf8((src / "Main.as").string()).Str())) != nullptr;

        classField->UI_UserEditedText(u"kesto.display.MovieClip");
        edit->UI_UserChangedValue(1);
        // This is the first message of the test: the empty class and the class with a file
        // produced none.
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_NE(U8(boxes.seen[0].text).find("native class"), std::string::npos);
        EXPECT_TRUE(classField->UI_HasKeyboardFocus());

        exportAS->UI_UserChose(0);
        EXPECT_TRUE(classField->GetText().empty());
        EXPECT_EQ(Find<UI_Checkbox>(window, "UI_Checkbox_Kesto_ApplyClass")->GetValue(), 0);
        EXPECT_FALSE(icon->IsVisible());
        // Sharing cannot go on without export for script, so No for export also sets sharing to No
        // and ticks its box. OK will then write it as switched off.
        EXPECT_EQ(Find<UI_Popup>(window, "UI_Popup_Kesto_ExportrslOption")->GetValue(), 0);
        EXPECT_EQ(Find<UI_Checkbox>(window, "UI_Checkbox_Kesto_ApplyExportRsl")->GetValue(), 1);

        // Sharing is switched on from the state in which everything was just turned off. Export
        // for script and export in the first frame therefore have to come back by themselves.
        Find<UI_Popup>(window, "UI_Popup_Kesto_ExportrslOption")->UI_UserChose(1);
        EXPECT_EQ(Find<UI_Checkbox>(window, "UI_Checkbox_Kesto_ApplyRslurl")->GetValue(), 1);
        EXPECT_TRUE(url->GetText().empty()) << "the proposed URL is applied, the field keeps its text";
        EXPECT_EQ(exportAS->GetValue(), 1);
        EXPECT_EQ(Find<UI_Popup>(window, "UI_Popup_Kesto_ExportinframeOption")->GetValue(), 1);
        EXPECT_EQ(Find<UI_Checkbox>(window, "UI_Checkbox_Kesto_ApplyExportFf")->GetValue(), 1);
        window.RequestCancel();
    });
    EXPECT_TRUE(opened);

    // Refusals of OK, each with its field focused; the dialog stays.
    doc->SetSharedLibURL(CString());
    // The recorded messages are cleared so that the second dialog's can be counted from 0. Its
    // document no longer has a URL to propose.
    boxes.seen.clear();
    int stillOpen = 0;
    RunDialog(clips, false, [&](UI_Dialog& window) {
        auto* classField = Find<UI_TextEdit>(window, "UI_CLASS");
        auto* url = Find<UI_TextEdit>(window, "UI_TextEdit_Kesto_SymbolUrl");
        auto* applyClass = Find<UI_Checkbox>(window, "UI_Checkbox_Kesto_ApplyClass");
        ASSERT_TRUE(classField && url && applyClass);
        // Two things are missing at once, the class name and the URL. The first OK reports the
        // class, so that check comes before the one for the URL.
        Find<UI_Popup>(window, "UI_Popup_Kesto_ExportrslOption")->UI_UserChose(1);
        applyClass->UI_UserChangedValue(1);
        url->UI_GainKeyboardFocus(3);
        window.RequestDefault();
        EXPECT_TRUE(classField->UI_HasKeyboardFocus());
        // With the class no longer applied only the missing URL is left to refuse. The focus is
        // first put into the class field so that its move to the URL field can be seen.
        applyClass->UI_UserChangedValue(0);
        classField->UI_GainKeyboardFocus(3);
        window.RequestDefault();
        EXPECT_TRUE(url->UI_HasKeyboardFocus());
        stillOpen = window.IsVisible() ? 1 : 0;
        window.RequestCancel();
    });
    ASSERT_EQ(boxes.seen.size(), 2u);
    EXPECT_EQ(U8(boxes.seen[0].text).rfind("The base class name must be a valid identifier.", 0), 0u);
    EXPECT_EQ(U8(boxes.seen[1].text).rfind("You must specify the URL", 0), 0u);
    EXPECT_EQ(stillOpen, 1);
    fs::remove_all(src);
}

// A change of the symbol type to apply gives up the linkage and sharing
// settings entered before (the apply-type box and the type popup alike,
// the groups staying enabled): the screen shows them gone rather than
// still applied, and OK writes no linkage.
TEST_F(MultipleItemsEditTest, TypeChangeShowsTheLinkageSettingsGone)
{
    using namespace nubraui::controls;
    SetTarget(10, 2);
    CDocumentPage* clip = Symbol(u"Clip", CDocumentPage::kMovieClip);
    CDocumentPage* clip2 = Symbol(u"Clip2", CDocumentPage::kMovieClip);
    RunDialog(Items({clip, clip2}), false, [&](UI_Dialog& window) {
        auto* classField = Find<UI_TextEdit>(window, "UI_CLASS");
        auto* url = Find<UI_TextEdit>(window, "UI_TextEdit_Kesto_SymbolUrl");
        auto* applyType = Find<UI_Checkbox>(window, "ID_MultipleEditAll_ApplySymboltype");
        auto* type = Find<UI_Popup>(window, "ID_MultipleEditAll_SymboltypeOpt");
        ASSERT_TRUE(classField && url && applyType && type);
        const char* const boxes[] = {"UI_Checkbox_Kesto_ApplyClass", "UI_Checkbox_Kesto_ApplyExportforas",
                                     "UI_Checkbox_Kesto_ApplyExportFf", "UI_Checkbox_Kesto_ApplyExportRsl",
                                     "UI_Checkbox_Kesto_ApplyRslurl"};
        // Five boxes have to be ticked by typing into just two fields. This is asserted because
        // the zeros checked afterwards would mean nothing if the boxes had been empty all along.
        const auto enter = [&] {
            classField->UI_UserEditedText(u"Ship");
            url->UI_UserEditedText(u"http://example.com/lib.swf");
            for (const char* box : boxes)
                ASSERT_EQ(Find<UI_Checkbox>(window, box)->GetValue(), 1) << box;
        };
        const auto gone = [&](const char* after) {
            SCOPED_TRACE(after);
            for (const char* box : boxes)
                EXPECT_EQ(Find<UI_Checkbox>(window, box)->GetValue(), 0) << box;
            EXPECT_EQ(Find<UI_Popup>(window, "UI_Popup_Kesto_ExportforasOption")->GetValue(), 0);
            EXPECT_EQ(Find<UI_Popup>(window, "UI_Popup_Kesto_ExportrslOption")->GetValue(), 0);
            EXPECT_TRUE(classField->GetText().empty());
            EXPECT_TRUE(url->GetText().empty());
            // The group is still enabled, so the values were cleared although the user can enter
            // new ones at once. A movie clip or a button may have a linkage.
            EXPECT_TRUE(Find(window, "ID_MultipleEditAll_LinkageGroup")->IsEnabled());
        };
        enter();
        applyType->UI_UserChangedValue(1);
        gone("the apply-type box ticked");
        // The settings are entered a second time because the first change of type cleared them.
        // Each of the two controls is thus tested against filled fields.
        enter();
        type->UI_UserChose(1);
        gone("a button picked");
        window.RequestDefault();
    });
    for (CDocumentPage* page : {clip, clip2}) {
        // The new type was applied while the linkage was not: the settings that had been cleared
        // on the screen did not reach the script either.
        EXPECT_EQ(page->GetSymbolType(), CDocumentPage::kButton);
        EXPECT_TRUE(page->GetLinkageProps()->IsNoLinkage());
    }
}

// Sharing needs export for script: a URL typed while sharing is already
// applied as Yes turns export for script and export in the first frame
// back on, at every edit; OK shares both clips at the last URL.
TEST_F(MultipleItemsEditTest, TypedURLTurnsExportForScriptBackOn)
{
    using namespace nubraui::controls;
    SetTarget(10, 2);
    CDocumentPage* clip = Symbol(u"Clip", CDocumentPage::kMovieClip);
    CDocumentPage* clip2 = Symbol(u"Clip2", CDocumentPage::kMovieClip);
    RunDialog(Items({clip, clip2}), false, [&](UI_Dialog& window) {
        auto* url = Find<UI_TextEdit>(window, "UI_TextEdit_Kesto_SymbolUrl");
        auto* sharing = Find<UI_Popup>(window, "UI_Popup_Kesto_ExportrslOption");
        auto* applyExport = Find<UI_Checkbox>(window, "UI_Checkbox_Kesto_ApplyExportforas");
        auto* applyFrame = Find<UI_Checkbox>(window, "UI_Checkbox_Kesto_ApplyExportFf");
        ASSERT_TRUE(url && sharing && applyExport && applyFrame);
        sharing->UI_UserChose(1);
        // Two URLs are typed one after the other. At the second, sharing and its URL are already
        // applied, and the coupling must work again all the same.
        for (const char16_t* typed : {u"http://example.com/a.swf", u"http://example.com/b.swf"}) {
            SCOPED_TRACE(CString(typed).ToUtf8());
            // Both boxes are unticked by hand before each URL, so finding them ticked afterwards
            // is the work of the typed text alone.
            applyExport->UI_UserChangedValue(0);
            applyFrame->UI_UserChangedValue(0);
            url->UI_UserEditedText(typed);
            EXPECT_EQ(applyExport->GetValue(), 1);
            EXPECT_EQ(Find<UI_Popup>(window, "UI_Popup_Kesto_ExportforasOption")->GetValue(), 1);
            EXPECT_EQ(applyFrame->GetValue(), 1);
            EXPECT_EQ(Find<UI_Popup>(window, "UI_Popup_Kesto_ExportinframeOption")->GetValue(), 1);
            EXPECT_EQ(Find<UI_Checkbox>(window, "UI_Checkbox_Kesto_ApplyExportRsl")->GetValue(), 1);
            EXPECT_EQ(sharing->GetValue(), 1);
        }
        window.RequestDefault();
    });
    for (CDocumentPage* page : {clip, clip2}) {
        const CLinkageProps* link = page->GetLinkageProps();
        EXPECT_TRUE(link->IsExportedForAS());
        EXPECT_TRUE(link->IsExportedAndShared());
        EXPECT_EQ(link->GetURL().ToUtf8(), "http://example.com/b.swf");
    }
}

// OK with nothing changed runs the head, the two linkage lines and the
// tail, as one "Run Command" step that one Undo takes back.
TEST_F(MultipleItemsEditTest, OkUnchangedRunsTheBareScriptAsOneStep)
{
    CMediaBits* a = Bitmap(u"a.png");
    CMediaBits* b = Bitmap(u"b.png");
    const TVectorOfLibraryItems items = Items({a, b});
    SelectOnly(items);
    // The undo history is emptied, as the assertion below confirms. After OK there is then exactly
    // one step, and one Undo has to leave none.
    doc->FreeTransactions(0);
    TransactionDescriptor step;
    ASSERT_FALSE(doc->GetNextUndoDescriptor(step));
    MultipleItemsEditDialogModel model(doc.get(), &view, items, false);
    EXPECT_EQ(U8Lines(model.BuildScript()),
              (std::vector<std::string>{U8(kHead[0]), U8(kHead[1]), U8(kLinkageVars[0]), U8(kLinkageVars[1]), "}"}));
    // OK runs the script and records a step even though no setting changes a bitmap.
    ASSERT_TRUE(model.ValidateAndApply());
    ASSERT_TRUE(doc->GetNextUndoDescriptor(step));
    EXPECT_EQ(step.GetEditType(), edittype::kRunCommand);
    doc->Undo();
    EXPECT_FALSE(doc->GetNextUndoDescriptor(step));
}

// The groups of the built dialog on three bitmaps, and the text of the
// publish-quality choice: Properties shows the bitmap, linkage and sharing
// groups, Linkage only the last two; with every bitmap's JPEG data the
// choice uses it, otherwise the document's publish quality.
TEST_F(MultipleItemsEditTest, BitmapDialogShowsItsGroupsAndQualityChoice)
{
    using namespace nubraui::controls;
    CMediaBits* plain = Bitmap(u"plain.png");
    CMediaBits* photo = Bitmap(u"photo.jpg", true);
    CMediaBits* photo2 = Bitmap(u"photo2.jpg", true);
    CMediaBits* photo3 = Bitmap(u"photo3.jpg", true);
    // The third case has no choice text, since the quality radio belongs to the bitmap group and
    // that group is not shown for linkage alone. The 80 in the first case is the document's
    // publish quality, used because one of the three bitmaps has no JPEG data.
    const struct {
        const char* name;
        TVectorOfLibraryItems items;
        bool linkageOnly;
        bool bitmapGroup;
        const char* choice;
    } cases[] = {
        {"Properties, one without JPEG data", Items({plain, photo, photo2}), false, true, "Use publish setting: 80"},
        {"Properties, all with JPEG data", Items({photo, photo2, photo3}), false, true, "Use imported JPEG data"},
        {"Linkage", Items({plain, photo, photo2}), true, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int runs = RunDialog(c.items, c.linkageOnly, [&](UI_Dialog& window) {
            EXPECT_EQ(CString(window.UI_GetTitle()).ToUtf8(), "Editing Properties for 3 Bitmaps");
            // An id that is not found counts as not shown, just like a hidden group.
            const auto shown = [&](const char* id) {
                UI_View* group = Find(window, id);
                return group && group->IsVisible();
            };
            EXPECT_FALSE(shown("ID_MultipleEditAll_SymbolPropertiesGroup"));
            EXPECT_FALSE(shown("ID_MultipleEditAll_SoundPropertiesGroup"));
            EXPECT_EQ(shown("ID_MultipleEditAll_BitmapPropertiesGroup"), c.bitmapGroup);
            EXPECT_TRUE(shown("ID_MultipleEditAll_LinkageGroup"));
            EXPECT_TRUE(shown("ID_MultipleEditAll_SharingGroup"));
            // A null choice means that there is no text to compare for this case.
            if (c.choice) {
                auto* radio = Find<UI_RadioButton>(window, "ID_PropertiesBitmap_UsePublishRadio");
                ASSERT_NE(radio, nullptr);
                EXPECT_EQ(CString(radio->GetText()).ToUtf8(), c.choice);
            }
            window.RequestCancel();
        });
        EXPECT_EQ(runs, 1);
    }
}

// A graphic in the selection: the linkage and sharing groups are disabled
// and OK switches export for script and sharing off on every item.
TEST_F(MultipleItemsEditTest, GraphicInTheSelectionSwitchesTheLinkageOff)
{
    using namespace nubraui::controls;
    SetTarget(10, 2);
    CDocumentPage* clip = Symbol(u"Clip", CDocumentPage::kMovieClip);
    CDocumentPage* clip2 = Symbol(u"Clip2", CDocumentPage::kMovieClip);
    CDocumentPage* graphic = Symbol(u"Graphic", CDocumentPage::kGraphic);
    RunDialog(Items({clip, clip2}), false, [&](UI_Dialog& window) {
        // Typing a URL is enough to switch sharing on, along with the export it needs. The
        // assertion after the dialog makes sure that the two clips have a linkage for the graphic
        // to take away.
        Find<UI_TextEdit>(window, "UI_TextEdit_Kesto_SymbolUrl")->UI_UserEditedText(u"http://example.com/lib.swf");
        window.RequestDefault();
    });
    for (CDocumentPage* page : {clip, clip2})
        ASSERT_TRUE(page->GetLinkageProps()->IsExportedAndShared());
    RunDialog(Items({clip, clip2, graphic}), false, [&](UI_Dialog& window) {
        EXPECT_FALSE(Find(window, "ID_MultipleEditAll_LinkageGroup")->IsEnabled());
        EXPECT_FALSE(Find(window, "ID_MultipleEditAll_SharingGroup")->IsEnabled());
        // Nothing in this dialog is touched before OK. The switch-off lines come from the
        // selection alone, although the groups they belong to are disabled.
        window.RequestDefault();
    });
    for (CDocumentPage* page : {clip, clip2, graphic}) {
        SCOPED_TRACE(page == graphic ? "graphic" : "clip");
        EXPECT_FALSE(page->GetLinkageProps()->IsExportedForAS());
        EXPECT_FALSE(page->GetLinkageProps()->IsExportedAndShared());
    }
    // The graphic keeps its type because no symbol type was applied. Only the linkage of the three
    // items has changed.
    EXPECT_EQ(graphic->GetSymbolType(), CDocumentPage::kGraphic);
}

// An applied script 3 base class with no definition on the class path is
// refused with the message naming the default base class, the focus in the
// class field and the dialog still open; a class that is there is applied.
TEST_F(MultipleItemsEditTest, BaseClassWithoutDefinitionIsRefused)
{
    using namespace nubraui::controls;
    namespace fs = std::filesystem;
    const fs::path src = ClassFolderWithMain("multiple-edit-missing-");
    CDocumentPage* clip = Symbol(u"Clip", CDocumentPage::kMovieClip);
    CDocumentPage* clip2 = Symbol(u"Clip2", CDocumentPage::kMovieClip);
    alerttest::BoxDriver boxes(alerttest::Press(tarvel::alerts::UI_MessageBox::kButtonOK));
    bool focused = false, stillOpen = false;
    RunDialog(Items({clip, clip2}), false, [&](UI_Dialog& window) {
        auto* classField = Find<UI_TextEdit>(window, "UI_CLASS");
        auto* url = Find<UI_TextEdit>(window, "UI_TextEdit_Kesto_SymbolUrl");
        ASSERT_TRUE(classField && url);
        // The folder on the class path holds Main.as and no other file, so this well-formed name
        // has no definition to be found.
        classField->UI_UserEditedText(u"Missing");
        // The focus is moved away from the class field so that its return after the refusal can be
        // seen.
        url->UI_GainKeyboardFocus(3);
        window.RequestDefault();
        focused = classField->UI_HasKeyboardFocus();
        stillOpen = window.IsVisible();
        classField->UI_UserEditedText(u"Main");
        window.RequestDefault();
    });
    // The single message belongs to the first OK. The second, with the class Main, was accepted
    // without one and ended the dialog.
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_NE(U8(boxes.seen[0].text).find("could not be found in the classpath"), std::string::npos);
    EXPECT_NE(U8(boxes.seen[0].text).find("'kesto.display.MovieClip'"), std::string::npos);
    EXPECT_TRUE(focused);
    EXPECT_TRUE(stillOpen);
    for (CDocumentPage* page : {clip, clip2})
        EXPECT_EQ(page->GetLinkageProps()->GetBaseClassname().ToUtf8(), "Main");
    fs::remove_all(src);
}

// A script error at OK: nothing of the edit stays, the bitmaps show the
// test again, the dialog stays open with the host's message; a later OK
// that runs applies the edit as one step.
TEST_F(MultipleItemsEditTest, ScriptErrorKeepsTheDialogOpen)
{
    using namespace nubraui::controls;
    CMediaBits* a = Bitmap(u"a.png");
    CMediaBits* b = Bitmap(u"b.png");
    for (CMediaBits* bits : {a, b})
        bits->allowSmoothing = false;
    const TVectorOfLibraryItems items = Items({a, b});
    SelectOnly(items);
    // The starting values are the opposite of the expected ones, so a drive function that did not
    // get through its steps would be noticed.
    bool openAfterError = false, smoothedAfterError = true, testShownAgain = false;
    size_t messages = 0;
    // The fixture's record of message boxes is emptied so that the count below covers only this
    // test.
    m_alerts.boxes.clear();
    // Items of a document opened as a library refuse every change.
    doc->SetReadOnly(true);
    RunDialog(items, false, [&](UI_Dialog& window) {
        Find<UI_Popup>(window, "ID_MultipleEditAll_BmpCompFormat")->UI_UserChose(1);
        // The preview works although the document is read-only, as it sets the bitmaps directly.
        // The script goes through the host and is refused there, which gives a failure after a
        // test has been shown.
        Find<UI_InteractiveControlView>(window, "ID_MultipleEditAll_TestCompress")->UI_UserChangedValue(1);
        Find<UI_Popup>(window, "UI_Popup_Kesto_SmoothingOption")->UI_UserChose(1);
        window.RequestDefault();
        openAfterError = window.IsVisible();
        smoothedAfterError = a->allowSmoothing || b->allowSmoothing;
        // OK takes the preview back before it runs the script. After a failure the preview has to
        // be shown again, or the bitmaps would no longer match the settings on the screen.
        testShownAgain = a->compressionKind == CMediaBits::kLossless && b->compressionKind == CMediaBits::kLossless;
        messages = m_alerts.boxes.size();
        // The cause of the failure is removed while the same dialog is open, and OK is asked again
        // with the settings still in place.
        doc->SetReadOnly(false);
        window.RequestDefault();
    });
    EXPECT_TRUE(openAfterError);
    EXPECT_FALSE(smoothedAfterError);
    EXPECT_TRUE(testShownAgain);
    ASSERT_EQ(messages, 1u);
    EXPECT_NE(U8(m_alerts.boxes[0].text).find("is currently read-only"), std::string::npos) << U8(m_alerts.boxes[0].text);
    // The count is unchanged after the dialog has ended, so the second OK brought no message.
    EXPECT_EQ(m_alerts.boxes.size(), 1u);
    for (CMediaBits* bits : {a, b}) {
        EXPECT_TRUE(bits->allowSmoothing);
        EXPECT_EQ(bits->compressionKind, CMediaBits::kLossless);
    }
    doc->Undo();
    // Undo returns to the imported compression and not to the tested lossless one. Even after a
    // failed attempt the step was recorded from the bitmaps' own settings.
    for (CMediaBits* bits : {a, b}) {
        EXPECT_FALSE(bits->allowSmoothing);
        EXPECT_EQ(bits->compressionKind, CMediaBits::kPhotoImported);
    }
}

// The pencil of the Edit buttons under each interface brightness: the dark
// interface shows its own light pencil (the light interface's dark grey one
// was barely seen on the dark panels), at both scales; so do the small and
// extra small pencils of the panels' Edit buttons.
TEST_F(MultipleItemsEditTest, TheEditPencilHasAnImageForEachInterfaceBrightness)
{
    using namespace nubraui::controls;
    CDocumentPage* clip = Symbol(u"Clip", CDocumentPage::kMovieClip);
    CDocumentPage* clip2 = Symbol(u"Clip2", CDocumentPage::kMovieClip);
    const TVectorOfLibraryItems clips = Items({clip, clip2});
    kestopro::ResourceManager resources(KESTO_SOURCE_RESOURCES_DIR);
    // The provider is given a pointer to the resources. They are declared first and so outlive it.
    kestopro::IconProvider icons(&resources);
    struct Case {
        int brightness;  // 0 dark, 1 light
        const char* shown;
    };
    for (const Case& c : {Case{0, "Edit_Md.png"}, Case{1, "Edit_Md_Lt.png"}}) {
        SCOPED_TRACE(c.brightness);
        // The default brightness is shared by the whole process. It is set before the dialog
        // builds its buttons and put back to 0 right after the run, before the checks on the
        // loaded icons.
        kestopro::IconOptions::SetDefaultBrightness(c.brightness);
        std::string shown;
        RunDialog(clips, false, [&](UI_Dialog& window) {
            auto* edit = dynamic_cast<UI_PictureButton*>(Find(window, "UI_BTN_CLASS_EDIT"));
            if (edit && edit->GetCurrentPicture())
                shown = edit->GetCurrentPicture()->name;
            window.RequestCancel();
        });
        kestopro::IconOptions::SetDefaultBrightness(0);
        EXPECT_EQ(shown, c.shown);
        // The medium pencil is asked for by its own name with no size, while the small and the
        // extra small one share a name and differ by the size option. Only the medium one is
        // looked up at two scales.
        const struct {
            const char* name;
            kestopro::IconSize size;
            std::vector<unsigned> scales;
        } pencils[] = {{"Edit_Md", kestopro::kIconNone, {1u, 2u}},
                       {"Edit", kestopro::kIconSm, {1u}},
                       {"Edit", kestopro::kIconXs, {1u}}};
        for (const auto& pencil : pencils) {
            for (unsigned scale : pencil.scales) {
                SCOPED_TRACE(std::string(pencil.name) + " " + std::to_string(pencil.size) + " @" + std::to_string(scale));
                const auto own = icons.GetIcon(
                    pencil.name, kestopro::IconOptions(pencil.size).SetBrightness(c.brightness).SetScaleFactor(scale));
                // The brightness is 0 or 1, so 1 minus it names the other interface.
                const auto other = icons.GetIcon(
                    pencil.name, kestopro::IconOptions(pencil.size).SetBrightness(1 - c.brightness).SetScaleFactor(scale));
                ASSERT_TRUE(own && other);
                // The file found has to be the one that the options spell out. An image of another
                // brightness or scale given in its place would fail here.
                EXPECT_EQ(own->fileName, kestopro::IconOptions(pencil.size)
                                             .SetBrightness(c.brightness)
                                             .SetScaleFactor(scale)
                                             .FileName(pencil.name));
                EXPECT_NE(own->bytes, other->bytes) << "each brightness has a pencil of its own";
            }
        }
    }
}

// Check tells where the class was found: the class file, or the compiled
// clip whose component file defines it, named after its first item.
TEST_F(MultipleItemsEditTest, CheckTellsWhereTheClassIsDefined)
{
    using namespace nubraui::controls;
    namespace fs = std::filesystem;
    const fs::path src = ClassFolderWithMain("multiple-check-");
    CDocumentPage* widget = Symbol(u"Widget", CDocumentPage::kMovieClip);
    auto* component = new CSwc;
    // The component file defines the class parts.Knob, for which the folder on the class path has
    // no source file. The class can thus be found only through the compiled clip.
    component->SetDefinitions({CString(u"parts.Knob")});
    // The message names the clip after the first item that refers to the component file, so the
    // symbol's name, Widget, is what appears in it.
    component->AddReference(widget);
    doc->GetSwcCache()->AddSwcToCache(CString(u"knobs"), component);
    const TVectorOfLibraryItems clips = Items({Symbol(u"Clip", CDocumentPage::kMovieClip),
                                               Symbol(u"Clip2", CDocumentPage::kMovieClip)});
    const struct {
        const char16_t* className;
        std::string message;
    } cases[] = {
        {u"Main", "The definition for this class was found at " + (src / "Main.as").string() + "."},
        {u"parts.Knob", "The definition for this class was found at Widget (Compiled Clip)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.className).ToUtf8());
        // A new driver for each case starts with an empty record, so the count of one holds for
        // both cases.
        alerttest::BoxDriver boxes(alerttest::Press(tarvel::alerts::UI_MessageBox::kButtonOK));
        RunDialog(clips, false, [&](UI_Dialog& window) {
            auto* classField = Find<UI_TextEdit>(window, "UI_CLASS");
            auto* check = Find<UI_InteractiveControlView>(window, "UI_BTN_CLASS_CHECK");
            ASSERT_TRUE(classField && check);
            classField->UI_UserEditedText(c.className);
            check->UI_UserChangedValue(1);
            EXPECT_TRUE(classField->UI_HasKeyboardFocus());
            window.RequestCancel();
        });
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(U8(boxes.seen[0].text), c.message);
    }
    fs::remove_all(src);
}

// The sound group shows the rows of the chosen compression; the imported
// MP3 box only when every sound is MP3, its quality hiding the MP3 rows;
// stereo to mono only from 20 kbps and never for speech.
TEST_F(MultipleItemsEditTest, SoundViewShowsTheRowsOfItsKind)
{
    using namespace nubraui::controls;
    CMediaSound* mp3 = Sound(u"a.mp3", soundformat::kMP3 | 2);
    CMediaSound* mp3b = Sound(u"b.mp3", soundformat::kMP3 | 2);
    CMediaSound* wav = Sound(u"c.wav", 0);
    const TVectorOfLibraryItems allMp3 = Items({mp3, mp3b});
    const TVectorOfLibraryItems mixed = Items({mp3, wav});
    // Shown: info, imported box, stereo row and box, rate, bits, bit rate,
    // quality (labels with their popups).
    using Shown = std::vector<bool>;
    // The expected rows are in the order given above. ADPCM shows the mono row, the rate and the
    // bits; Raw and Speech show the mono row and the rate; MP3 shows the mono row, the bit rate
    // and the quality, unless the imported quality is kept.
    const struct {
        const char* name;
        const TVectorOfLibraryItems* items;
        int kind;        // -1: nothing chosen
        int bitRate;     // -1: as it starts
        bool clearImported;
        Shown shown;
        bool monoEnabled;
        bool applied;
    } cases[] = {
        {"fresh", &mixed, -1, -1, false, {1, 0, 0, 0, 0, 0, 0}, true, false},
        {"Default chosen", &mixed, 0, -1, false, {1, 0, 0, 0, 0, 0, 0}, true, true},
        {"ADPCM", &mixed, 1, -1, false, {0, 0, 1, 1, 1, 0, 0}, true, true},
        {"MP3 over MP3 sounds", &allMp3, 2, -1, false, {0, 1, 0, 0, 0, 0, 0}, false, true},
        {"MP3 over MP3 sounds, own quality", &allMp3, 2, -1, true, {0, 1, 1, 0, 0, 1, 1}, false, true},
        {"MP3 over mixed sounds", &mixed, 2, -1, false, {0, 0, 1, 0, 0, 1, 1}, false, true},
        {"MP3 at 8 kbps", &mixed, 2, 0, false, {0, 0, 1, 0, 0, 1, 1}, false, true},
        {"MP3 at 20 kbps", &mixed, 2, 2, false, {0, 0, 1, 0, 0, 1, 1}, true, true},
        {"Raw", &mixed, 3, -1, false, {0, 0, 1, 1, 0, 0, 0}, true, true},
        {"Speech", &mixed, 4, -1, false, {0, 0, 1, 1, 0, 0, 0}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunDialog(*c.items, false, [&](UI_Dialog& window) {
            auto* kind = Find<UI_Popup>(window, "ID_MultipleEditAll_SndCompFormat");
            auto* imported = Find<UI_Checkbox>(window, "ID_PropertiesSound_DocumentMp3");
            auto* mono = Find(window, "ID_PropertiesSound_StereoToMono");
            auto* row = Find(window, "ID_PropertiesSound_Preprocessing");
            auto* scratch = Find(window, "ID_PropertiesSound_Info_tmp");
            ASSERT_TRUE(kind && imported && mono && row && scratch);
            EXPECT_FALSE(scratch->IsVisible());
            // A negative number leaves the popup alone. The test comes before the cast, which
            // would turn -1 into a huge index.
            if (c.kind >= 0)
                kind->UI_UserChose(static_cast<size_t>(c.kind));
            // Index 0 is 8 kbps and index 2 is 20 kbps. Left alone, the rate is 16 kbps, and so
            // the MP3 cases without a chosen rate expect the mono box to be disabled.
            if (c.bitRate >= 0)
                Find<UI_Popup>(window, "ID_PropertiesSound_BitRate")->UI_UserChose(static_cast<size_t>(c.bitRate));
            if (c.clearImported) {
                EXPECT_EQ(imported->GetValue(), 1) << "every sound is MP3: the imported quality is kept";
                imported->UI_UserChangedValue(0);
            }
            // The sample rate is changed in each case, the fresh one included, where the apply box
            // must still be empty afterwards. Choosing a detail does not apply the compression;
            // choosing its kind does.
            Find<UI_Popup>(window, "ID_PropertiesSound_SampleRate")->UI_UserChose(3);
            EXPECT_EQ(Find<UI_Checkbox>(window, "ID_MultipleEditAll_ApplySndCompress")->GetValue(), c.applied ? 1 : 0);
            // A row counts as shown only if its label and its popup are both visible, so a label
            // left behind without its control would fail. The mono box needs its containing row to
            // be visible too.
            const Shown shown{
                Find(window, "ID_PropertiesSound_Info")->IsVisible(),
                imported->IsVisible(),
                row->IsVisible() && mono->IsVisible(),
                Find(window, "ID_PropertiesSound_SampleRate")->IsVisible() &&
                    Find(window, "ID_PropertiesSound_SampleRate_label")->IsVisible(),
                Find(window, "ID_PropertiesSound_AdpcmBits")->IsVisible() &&
                    Find(window, "ID_PropertiesSound_AdpcmBits_label")->IsVisible(),
                Find(window, "ID_PropertiesSound_BitRate")->IsVisible() &&
                    Find(window, "ID_PropertiesSound_BitRate_label")->IsVisible(),
                Find(window, "ID_PropertiesSound_Quality")->IsVisible() &&
                    Find(window, "ID_PropertiesSound_Quality_label")->IsVisible(),
            };
            EXPECT_EQ(shown, c.shown);
            for (float gap : RowGaps(*Find(window, "ID_MultipleEditAll_SoundPropertiesGroup")))
                EXPECT_EQ(gap, 8);
            // The enabled state is compared only where the row can be seen, so the expected value
            // has no effect in the cases that hide the row.
            if (row->IsVisible())
                EXPECT_EQ(mono->IsEnabled(), c.monoEnabled);
            // The info text is checked only when nothing was chosen. It has to begin with these
            // words; the setting named after them is left open.
            if (c.kind < 0)
                EXPECT_EQ(U8(Find<UI_StaticText>(window, "ID_PropertiesSound_Info")->GetText())
                              .rfind("Will use publish setting: ", 0),
                          0u);
            window.RequestCancel();
        });
    }
}

} // namespace
