// Video Properties over a document: the names, identifiers and kinds of
// the model, the information texts, and the dialog driven through its
// controls in scripted modal runs (kind switching, export, Import, Update,
// Export and Cancel).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocHistory.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "Dialogs/tests/LayoutRuns.h"
#include "Dialogs/tests/RecordedMessages.h"
#include "TarvelDialogs/tests/FileChooser.h"
#include "TestMovie/tests/TestPlayers.h"
#include "playerengine/Bitmap.h"
#include "History/Undo.h"
#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/MediaVideoStream.h"
#include "Stage/tests/StageFixture.h"
#include "TarvelDialogs/VideoPropertiesIlskDialog.h"
#include "Utility/MasterHandlers.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"

namespace {

using namespace nubraui::controls;
using tarvel::model::VideoPropertiesIlskDialogModel;
namespace fs = std::filesystem;

using dialogtest::FileChooser;

using Messages = dialogtest::RecordedMessages;

// Gives a folder of the process's own, for example kesto_videoprops_123 for process 123, so two
// runs at the same time do not share files. create_directories accepts a folder that already
// exists, which lets tests and helpers call this as often as they like and get the same path.
fs::path Scratch()
{
    const fs::path dir = fs::temp_directory_path() / ("kesto_videoprops_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

// The example's clip: 64 by 48 H.263 frames with sound.
fs::path Clip(const std::string& name = "clip.flv")
{
    // The tests work on a copy because one of them deletes the source of its item, and the example
    // in the source tree must stay. A test may ask for the same name twice, so an older copy is
    // overwritten instead of making copy_file fail.
    const fs::path to = Scratch() / name;
    fs::copy_file(fs::path(KESTO_SOURCE_RESOURCES_DIR) / ".." / ".." / "examples" / "Import" / "sources" / "clip.flv",
                  to, fs::copy_options::overwrite_existing);
    return to;
}

// The application and document that a test runs in. The app is declared before the document, so it
// is built first and destroyed last; keep that order, since members are destroyed in reverse. One
// instance per test is expected, because its destructor clears the scratch folder that the whole
// process shares.
struct VideoStage {
    kestopro::App app;
    stagetest::StageDocument d;
    VideoStage()
    {
        app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
        d.doc.EnsurePublishProfile();
    }
    // Runs before the members are destroyed, so the document still exists while its files go.
    // Everything under Scratch() is removed, whichever helper wrote it, and the next test starts
    // with an empty folder.
    ~VideoStage() { fs::remove_all(Scratch()); }

    // Gives the item its label, model and parent before it enters the document, then lists it in
    // the library when there is a controller. The item comes in as a raw pointer, and the tests do
    // not delete it afterwards. The return value is the same pointer, for use in one expression.
    CMediaVideoStream* Add(CMediaVideoStream* video, const char16_t* name, const TLibraryItemID& parent = kNoParentID)
    {
        video->SetLabel(name);
        video->Create(ModelOf(&d.doc), false);
        video->SetParentID(parent);
        MediaDocument::AddMedia(ModelOf(&d.doc), video, nullptr);
        if (CLibraryController* controller = d.doc.GetLibraryController())
            controller->Add(video);
        return video;
    }
    // Makes a video object without frames. Its sound and poster are set up before Add, so the item
    // is complete when the document first sees it.
    CMediaVideoStream* Object(const char16_t* name, const TLibraryItemID& parent = kNoParentID)
    {
        auto* video = new CMediaVideoStream(CMediaVideoStream::kScriptVideo);
        video->InitializeSound();
        video->CreatePoster();
        return Add(video, name, parent);
    }
    // Makes a video that has frames, by importing a scratch copy of the clip. A failed import is
    // reported but does not stop the helper, so a caller that depends on the frames should check
    // CountFrames itself.
    CMediaVideoStream* Embedded(const char16_t* name)
    {
        auto* video = new CMediaVideoStream(CMediaVideoStream::kScriptVideo);
        const CString path = CString::FromUtf8(Clip().string());
        int codec = 0;
        EXPECT_TRUE(video->ImportFLV(ModelOf(&d.doc), path.Str().c_str(), &codec, false, true, false));
        video->InitializeSound();
        video->CreatePoster();
        // The source path is set here, after the import, because the Update tests later read it
        // back from the item to find the file.
        video->SetSourcePath(path);
        return Add(video, name);
    }
};

// Counts the undo steps by following m_older from the current one to the end; an empty history
// gives 0. Tests compare the count before and after an action, so the absolute number does not
// matter.
int Steps(const CSketchDoc& doc)
{
    int count = 0;
    for (CUndoTransaction* t = doc.GetCurrentUndo(); t; t = t->m_older)
        ++count;
    return count;
}

// Returns null both when the id is missing and when the control is of another type. Scripts
// therefore assert all their pointers at once before they use any of them.
template <class T>
T* Find(UI_Dialog& window, const char* name)
{
    return dynamic_cast<T*>(FindViewByID(window, name));
}

} // namespace

// Default names, name and identifier checks, and the video-object kind.
TEST(VideoPropertiesModel, NamesIdentifiersAndKinds)
{
    VideoStage s;
    s.Object(u"Video 1");
    s.Object(u"video 2");
    // This item is not added to the document, so the unique_ptr keeps it. It still needs a parent
    // and a document, because the default names are worked out against the items already in that
    // folder. The null last argument of the model stands for an item that is not being edited yet.
    auto made = std::make_unique<CMediaVideoStream>(CMediaVideoStream::kScriptVideo);
    made->SetParentID(kNoParentID);
    made->SetSketchDoc(ModelOf(&s.d.doc));
    VideoPropertiesIlskDialogModel fresh(&s.d.doc, made.get(), nullptr);
    // "Video 1" and "video 2" are both taken when case is ignored, so the first free number is 3.
    // The embedded default has its own wording and starts at 1, as no item uses it.
    EXPECT_EQ(fresh.m_defaultVideoName.ToUtf8(), "Video 3") << "the case of A to Z is not told apart";
    EXPECT_EQ(fresh.m_defaultEmbeddedName.ToUtf8(), "Embedded Video 1");
    EXPECT_FALSE(fresh.m_nameEdited);

    CMediaVideoStream* taken = s.Object(u"a-b");
    CMediaVideoStream* edited = s.Object(u"clip");
    struct Case {
        const char* what;
        const char16_t* name;
        bool embedded, device, exported;
        const char16_t* identifier;
        bool accepted;
        const char* message;
    };
    // The rows run in order on the same item, and an accepted row changes it. The last row has to
    // stay an accepted one: the label checked after the loop, "y-z", comes from its "y/z". The
    // third and fourth rows differ only in the embedded flag, which shows that the identifier rule
    // applies to a device video only while the item is not embedded.
    const Case cases[] = {
        {"a/b is a-b, which is taken", u"a/b", false, false, false, u"", false, "is already taken"},
        {"another case of a taken name", u"VIDEO 1", false, false, false, u"", false, "is already taken"},
        {"device video exported without identifier", u"x", false, true, true, u"", false,
         "You must specify a unique identifier to export or import this symbol."},
        {"the same on an embedded video", u"x", true, true, true, u"", true, nullptr},
        {"a free name", u"y/z", false, false, false, u"", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VideoPropertiesIlskDialogModel model(&s.d.doc, edited, edited);
        model.m_symbolName = CString(c.name);
        model.m_isEmbedded = c.embedded;
        model.m_isDeviceVideo = c.device;
        model.m_isExported = c.exported;
        model.m_linkageIdentifier = CString(c.identifier);
        // Set for all rows so that a missing source cannot be the reason for a refusal. The
        // embedded row is expected to pass with it although no test creates such a file.
        model.m_videoSourcePath = CString(u"/somewhere.flv");
        Messages messages;
        // Taken anew for each row, since an accepted row adds one step and would shift the count
        // for the next.
        const int steps = Steps(s.d.doc);
        EXPECT_EQ(model.ValidateAndApply(), c.accepted);
        if (c.message) {
            // An ASSERT, because the next line indexes the first message and must not run on an
            // empty list.
            ASSERT_EQ(messages.Texts().size(), 1u);
            EXPECT_NE(messages.Texts()[0].find(c.message), std::string::npos) << messages.Texts()[0];
        } else {
            EXPECT_TRUE(messages.Texts().empty());
            EXPECT_EQ(Steps(s.d.doc), steps + 1);
        }
    }
    EXPECT_EQ(edited->GetLabel().ToUtf8(), "y-z");
    (void)taken;

    // A same name in another folder is allowed.
    CLibraryController* controller = s.d.doc.GetLibraryController();
    ASSERT_TRUE(controller);
    CLibraryFolder* folder = controller->MakeFolder(CString(u"Folder"));
    ASSERT_TRUE(folder);
    // The item lives inside the folder while the existing "a-b" is at the top level. Giving both
    // the same name has to pass, as names are compared within one folder.
    CMediaVideoStream* inside = s.Object(u"inside", folder->GetID());
    VideoPropertiesIlskDialogModel other(&s.d.doc, inside, inside);
    other.m_symbolName = CString(u"a-b");
    EXPECT_TRUE(other.ValidateAndApply());

    // The video-object kind drops the frames of an embedded video.
    CMediaVideoStream* embedded = s.Embedded(u"movie");
    EXPECT_GT(embedded->CountFrames(), 0);
    EXPECT_EQ(embedded->width, 64);
    // Starts from a video with frames and a width of 64. After the switch the frames are gone and
    // the item has the size of a plain video object, 160 by 120, not that of the clip.
    VideoPropertiesIlskDialogModel kind(&s.d.doc, embedded, embedded);
    EXPECT_TRUE(kind.m_isEmbedded);
    kind.m_isEmbedded = false;
    EXPECT_TRUE(kind.ValidateAndApply());
    EXPECT_EQ(embedded->CountFrames(), 0);
    EXPECT_EQ(embedded->mediaType, static_cast<uint32_t>(CMediaVideoStream::kScriptVideo));
    EXPECT_EQ(embedded->width, 160);
    EXPECT_EQ(embedded->height, 120);
    s.d.doc.Undo();
    EXPECT_EQ(embedded->GetLabel().ToUtf8(), "movie");
}

// Checks the rounding in the information text and the path used for an export. In the first table
// 1.0625 seconds is cut to 1.06, a rate of 11.998 is shown as 12.0, and 2560 bytes divided by 1024
// give 2.5 Kb.
TEST(VideoPropertiesModel, InformationTextsAndExportNames)
{
    const struct {
        double seconds;
        const char* text;
    } durations[] = {
        {1.0625, "24 frames (1.06 seconds at 12.0 fps), 2.5 Kb of video data"},
        {12.25, "24 frames (12.25 seconds at 12.0 fps), 2.5 Kb of video data"},
        {7, "24 frames (7.00 seconds at 12.0 fps), 2.5 Kb of video data"},
    };
    for (const auto& c : durations)
        EXPECT_EQ(tarvel::model::VideoDurationText(24, c.seconds, 11.998, 2560).ToUtf8(), c.text);
    // An ending of .flv in either case is kept as typed. Another extension is not replaced but
    // extended, so data.mov becomes data.mov.flv. The bare name "flv" has no dot, so it counts as
    // a name without extension and becomes flv.flv.
    const struct {
        const char16_t* chosen;
        const char* written;
    } names[] = {{u"/x/data.FLV", "/x/data.FLV"}, {u"/x/data.mov", "/x/data.mov.flv"}, {u"/x/d.flv", "/x/d.flv"},
                 {u"flv", "flv.flv"}};
    for (const auto& c : names)
        EXPECT_EQ(tarvel::model::FlvExportPath(CString(c.chosen)).ToUtf8(), c.written);
}

// The dialog: the embedded kind names an unedited item after its own
// default, export copies the name once, OK is held back without a source.
TEST(VideoPropertiesDialog, KindsNamesAndTheOkRule)
{
    VideoStage s;
    auto made = std::make_unique<CMediaVideoStream>(CMediaVideoStream::kScriptVideo);
    made->SetParentID(kNoParentID);
    made->SetSketchDoc(ModelOf(&s.d.doc));
    // An ASSERT inside the script leaves only the lambda, not the test. This flag is set near the
    // script's end, so the check after the dialog shows that the script got that far.
    bool checked = false;
    // The script has to be registered before the dialog is opened, because the modal call does not
    // return until the script has closed the window.
    dialogtest::LayoutRuns run([&](UI_Dialog& window) {
        auto* name = Find<UI_TextEdit>(window, "UI_INPUT_SYMBOL");
        auto* embedded = Find<UI_RadioButton>(window, "UI_RADIO_EMBEDDED");
        auto* video = Find<UI_RadioButton>(window, "UI_RADIO_VIDEO");
        auto* ok = Find<UI_TextButton>(window, "UI_OK");
        auto* update = Find<UI_TextButton>(window, "UI_BTN_UPDATE");
        ASSERT_TRUE(name && embedded && video && ok && update);
        EXPECT_EQ(CString(name->GetText()).ToUtf8(), "Video 1");
        EXPECT_EQ(video->GetValue(), 1);
        EXPECT_TRUE(ok->IsEnabled()) << "a video object needs only a name";
        embedded->UI_UserChangedValue(1);
        EXPECT_EQ(CString(name->GetText()).ToUtf8(), "Embedded Video 1");
        EXPECT_FALSE(ok->IsEnabled()) << "an embedded video needs a source";
        EXPECT_FALSE(update->IsEnabled());
        video->UI_UserChangedValue(1);
        // Typing marks the name as the user's own. From here on, switching the kind must not put a
        // default name in its place, which the next switch to embedded checks.
        name->UI_UserEditedText(u"Mine");
        embedded->UI_UserChangedValue(1);
        EXPECT_EQ(CString(name->GetText()).ToUtf8(), "Mine") << "an edited name stays";
        // Back to the video object, for which a name is enough. As an embedded video without a
        // source, OK would be disabled and the default request could not end the dialog.
        video->UI_UserChangedValue(1);
        checked = true;
        window.RequestDefault();
    });
    EXPECT_EQ(tarvel::dialogs::DoVideoPropertiesIlskDialog(&s.d.doc, *made, nullptr), 1);
    EXPECT_TRUE(checked);
    // After OK the new item belongs to the document. The unique_ptr has to give it up here, or the
    // item would be deleted twice.
    CMediaVideoStream* added = made.release();
    EXPECT_EQ(added->GetLabel().ToUtf8(), "Mine");
    TransactionDescriptor undo;
    ASSERT_TRUE(s.d.doc.GetNextUndoDescriptor(undo));
    EXPECT_EQ(undo.GetEditType(), 247);
}

// Import into an embedded video, then Cancel: the item is as it was (its
// frames, sound, poster, name, time, source and linkage). A file that is no
// FLV is refused with the reading caution and keeps the time.
TEST(VideoPropertiesDialog, CancelAfterImportRestoresTheItem)
{
    VideoStage s;
    CMediaVideoStream* video = s.Object(u"empty");
    video->mediaType = 2;
    video->CreatePoster();
    const CTime before = video->GetModTime();
    CLinkageProps* linkage = video->GetLinkageProps();
    ASSERT_TRUE(linkage);
    linkage->SetIdentifier(CString(u"KeptIdentifier"));
    linkage->SetLinkageType(CLinkageProps::kExported);
    // The poster's size, 0 by 0 without one.
    const auto poster = [video] {
        const SBitmap* bitmap = video->Poster();
        return bitmap ? std::pair{bitmap->width, bitmap->height} : std::pair<int32_t, int32_t>{0, 0};
    };
    // A precondition of the test: sound found during the dialog can then only come from the
    // import, and its absence afterwards shows that Cancel took it back.
    ASSERT_FALSE(video->Sound()) << "the item starts without sound";
    const std::pair<int32_t, int32_t> posterBefore = poster();
    bool soundImported = false;
    std::pair<int32_t, int32_t> posterImported;
    FileChooser chooser;
    Messages messages;
    // Starts at a value that no count can have, so a script that stops early fails the check for
    // more than 0 frames instead of passing by chance.
    int frames = -1;
    std::string shown;
    dialogtest::LayoutRuns run([&](UI_Dialog& window) {
        auto* import = Find<UI_TextButton>(window, "UI_BTN_IMPORT");
        auto* size = Find<UI_StaticText>(window, "UI_TEXT_SIZE");
        auto* name = Find<UI_TextEdit>(window, "UI_INPUT_SYMBOL");
        ASSERT_TRUE(import && size && name);
        // The unreadable file comes first, while the item still has its original time. After the
        // good import the time could no longer show that a refused file changes nothing.
        const fs::path text = Scratch() / "notes.txt";
        std::ofstream(text) << "not a video";
        chooser.paths = {CString::FromUtf8(text.string()).Str()};
        import->Click();
        EXPECT_EQ(messages.Texts().size(), 1u);
        EXPECT_EQ(video->GetModTime(), before) << "nothing read, the time kept";
        // The chooser hands out whatever paths hold at the moment of the click, so the list is
        // replaced between the two imports.
        chooser.paths = {CString::FromUtf8(Clip().string()).Str()};
        import->Click();
        // These values are copied while the dialog is open, because Cancel undoes them before the
        // modal call returns. The checks outside then compare the state during the dialog with the
        // state after it.
        frames = video->CountFrames();
        shown = CString(size->GetText()).ToUtf8();
        soundImported = video->Sound() != nullptr;
        posterImported = poster();
        // The name is changed as well, so that Cancel has an edit in a field to drop and not just
        // an import to take back.
        name->UI_UserEditedText(u"renamed");
        window.RequestCancel();
    });
    EXPECT_EQ(tarvel::dialogs::DoVideoPropertiesIlskDialog(&s.d.doc, *video, video), 2);
    EXPECT_GT(frames, 0);
    EXPECT_EQ(shown, "64 x 48 pixels");
    EXPECT_EQ(video->CountFrames(), 0);
    EXPECT_EQ(video->GetLabel().ToUtf8(), "empty");
    EXPECT_TRUE(video->GetSourcePath().IsEmpty());
    EXPECT_EQ(video->GetModTime(), before);
    EXPECT_TRUE(soundImported);
    EXPECT_EQ(posterImported, (std::pair<int32_t, int32_t>{64, 48}));
    EXPECT_FALSE(video->Sound());
    EXPECT_EQ(poster(), posterBefore);
    // The properties are fetched again instead of using the pointer from before the dialog, which
    // need not survive a restore.
    linkage = video->GetLinkageProps();
    ASSERT_TRUE(linkage);
    EXPECT_TRUE(linkage->IsExported());
    EXPECT_EQ(linkage->GetIdentifier().ToUtf8(), "KeptIdentifier");
    // One message in all: the text file caused it, and the import of the clip added none.
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("problems reading them"), std::string::npos);
}

// A device video's export box copies the name into the identifier when it
// is turned on, once: a name typed afterwards leaves the identifier until
// the box is turned off and on again.
TEST(VideoPropertiesDialog, ExportCopiesTheNameOnce)
{
    VideoStage s;
    // Registers a player that declares support for device video and then names it in the publish
    // profile. Both happen before the dialog opens, since the dialog is run against the document's
    // current profile.
    ASSERT_TRUE(kestotest::AddTestPlayers(
        "ExportDevicePlayer", R"(<player id="ExportDevicePlayer" name="Export Device" version="10" minasversion="1">)"
                              R"(<path builtin="true"/><feature name="deviceVideo" supported="true"/></player>)"));
    s.d.doc.WritePublishProfileString(u"Vector", u"External Player", CString(u"ExportDevicePlayer"));
    CMediaVideoStream* video = s.Object(u"phone");
    const fs::path file = Scratch() / "phone.mp4";
    // The content is plain text and not a real video. The import of a device video is expected to
    // take the bytes as they are.
    std::ofstream(file, std::ios::binary) << "device video bytes";
    FileChooser chooser;
    chooser.paths = {CString::FromUtf8(file.string()).Str()};
    // The second row builds on the first, which leaves the device video, the imported file and the
    // export box on after OK. So it does not import again, and it has to turn export off first to
    // get a new turning on. Its identifier becomes "Third", replacing "First".
    const struct {
        const char* what;
        bool bundle;    // turn the device video on and import the file first
        bool offFirst;  // turn export off before turning it on
        const char16_t* nameBefore;
        const char16_t* nameAfter;
        const char* identifier;
    } cases[] = {
        {"turned on", true, false, u"First", u"Second", "First"},
        {"turned off and on again", false, true, u"Third", u"Fourth", "Third"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool ran = false;
        dialogtest::LayoutRuns run([&](UI_Dialog& window) {
            auto* name = Find<UI_TextEdit>(window, "UI_INPUT_SYMBOL");
            auto* bundle = Find<UI_Checkbox>(window, "UI_CHECKBOX_BUNDLE");
            auto* exported = Find<UI_Checkbox>(window, "UI_CHECKBOX_EXPORT");
            auto* import = Find<UI_TextButton>(window, "UI_BTN_IMPORT");
            auto* ok = Find<UI_TextButton>(window, "UI_OK");
            ASSERT_TRUE(name && bundle && exported && import && ok);
            if (c.bundle) {
                bundle->UI_UserChangedValue(1);
                import->Click();
            }
            ASSERT_TRUE(exported->IsVisible());
            // The order is the point of the test: name, export on, then another name. In the first
            // row "First" is in the field when the box goes on and is copied; "Second" becomes the
            // label but no longer reaches the identifier.
            name->UI_UserEditedText(c.nameBefore);
            if (c.offFirst)
                exported->UI_UserChangedValue(0);
            exported->UI_UserChangedValue(1);
            name->UI_UserEditedText(c.nameAfter);
            EXPECT_TRUE(ok->IsEnabled());
            ran = true;
            window.RequestDefault();
        });
        EXPECT_EQ(tarvel::dialogs::DoVideoPropertiesIlskDialog(&s.d.doc, *video, video), 1);
        EXPECT_TRUE(ran);
        EXPECT_EQ(CString(video->GetLabel()).ToUtf8(), CString(c.nameAfter).ToUtf8());
        const CLinkageProps* linkage = video->GetLinkageProps();
        ASSERT_TRUE(linkage);
        EXPECT_TRUE(linkage->IsExported());
        EXPECT_EQ(linkage->GetIdentifier().ToUtf8(), c.identifier);
    }
}

// Update of a moved source: the caution, the placeholder, Update and OK
// disabled. Export writes an FLV that reads back with the same frames.
TEST(VideoPropertiesDialog, UpdateOfAMovedSourceAndExport)
{
    VideoStage s;
    CMediaVideoStream* video = s.Embedded(u"clip");
    const int frames = video->CountFrames();
    // The chosen name ends in .mov, so the export is expected under out.mov.flv, the path that is
    // opened after the dialog.
    const fs::path exported = Scratch() / "out.mov";
    FileChooser chooser;
    Messages messages;
    dialogtest::LayoutRuns run([&](UI_Dialog& window) {
        auto* update = Find<UI_TextButton>(window, "UI_BTN_UPDATE");
        auto* exportButton = Find<UI_TextButton>(window, "UI_BTN_EXPORT");
        auto* ok = Find<UI_TextButton>(window, "UI_OK");
        auto* path = Find<UI_StaticText>(window, "UI_TEXT_PATH");
        ASSERT_TRUE(update && exportButton && ok && path);
        EXPECT_TRUE(update->IsEnabled());
        chooser.paths = {CString::FromUtf8(exported.string()).Str()};
        exportButton->Click();
        // The source is deleted only after the export and while Update is still enabled, so the
        // click runs into the missing file. The path points to the scratch copy made by Embedded.
        fs::remove(video->GetSourcePath().ToUtf8());
        update->Click();
        EXPECT_FALSE(update->IsEnabled());
        EXPECT_FALSE(ok->IsEnabled());
        EXPECT_NE(CString(path->GetText()).ToUtf8().find("choose Import"), std::string::npos);
        // Cancel gives up the changes to the item, but the exported file stays on disk and is read
        // back below.
        window.RequestCancel();
    });
    EXPECT_EQ(tarvel::dialogs::DoVideoPropertiesIlskDialog(&s.d.doc, *video, video), 2);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0], "The source file cannot be located. Please re-import a new file.");
    const fs::path written = Scratch() / "out.mov.flv";
    ASSERT_TRUE(fs::exists(written));
    auto back = std::make_unique<CMediaVideoStream>(CMediaVideoStream::kScriptVideo);
    int codec = 0;
    ASSERT_TRUE(back->ImportFLV(ModelOf(&s.d.doc), CString::FromUtf8(written.string()).Str().c_str(), &codec, false,
                                true, false));
    EXPECT_EQ(back->CountFrames(), frames);
}

namespace {

// A video whose update fails while armed.
class FailingVideo : public CMediaVideoStream
{
public:
    FailingVideo() : CMediaVideoStream(CMediaVideoStream::kScriptVideo) {}
    // Throws only while armed. Adding the item to the document and cancelling the dialog may call
    // this too, and they have to work normally.
    void Update(int flags) override
    {
        if (armed)
            throw std::runtime_error("the update failed");
        CMediaVideoStream::Update(flags);
    }
    bool armed = false;
};

} // namespace

// OK refused: a taken name gives the name field the focus back; a failure
// while applying takes the step back, shows the error and keeps the
// dialog open. Either way the item keeps its name.
TEST(VideoPropertiesDialog, ARefusedOkKeepsTheDialogOpen)
{
    VideoStage s;
    s.Object(u"taken");
    auto* failing = new FailingVideo;
    failing->InitializeSound();
    failing->CreatePoster();
    s.Add(failing, u"clip");
    const struct {
        const char* what;
        bool fail;
        const char* message;
        bool focusOnName;
    } cases[] = {
        {"a taken name", false, "is already taken", true},
        {"an update that fails", true, "Could not complete operation because of an unknown error.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Counted per row, before the dialog, so that a step left open by the failed OK would show
        // as a difference at the end.
        const int steps = Steps(s.d.doc);
        Messages messages;
        bool open = false;
        bool focused = false;
        dialogtest::LayoutRuns run([&](UI_Dialog& window) {
            auto* name = Find<UI_TextEdit>(window, "UI_INPUT_SYMBOL");
            auto* ok = Find<UI_TextButton>(window, "UI_OK");
            ASSERT_TRUE(name && ok);
            name->UI_UserEditedText(c.fail ? u"renamed" : u"taken");
            // Moves the focus away from the name field first. If the field has it after the
            // refused OK, the dialog must have given it back.
            ok->UI_GainKeyboardFocus(3);
            // Armed just around the request for OK, so that the exception comes from applying the
            // values and not from the rename before it or the Cancel after it.
            failing->armed = c.fail;
            window.RequestDefault();
            failing->armed = false;
            // Both answers are read before RequestCancel, which closes the window in any case.
            open = !window.IsClosed();
            focused = name->UI_HasKeyboardFocus();
            window.RequestCancel();
        });
        EXPECT_EQ(tarvel::dialogs::DoVideoPropertiesIlskDialog(&s.d.doc, *failing, failing), 2);
        EXPECT_TRUE(open);
        EXPECT_EQ(focused, c.focusOnName);
        ASSERT_EQ(messages.Texts().size(), 1u);
        EXPECT_NE(messages.Texts()[0].find(c.message), std::string::npos) << messages.Texts()[0];
        EXPECT_EQ(failing->GetLabel().ToUtf8(), "clip");
        EXPECT_EQ(Steps(s.d.doc), steps) << "no step left behind";
    }
}

// Update of a source stored relative to the saved document reads the file
// beside the document.
TEST(VideoPropertiesDialog, UpdateResolvesARelativeSourceBesideTheDocument)
{
    VideoStage s;
    // Gives the document a path in the scratch folder without writing a file there. That folder is
    // the base against which the relative name beside.flv is resolved.
    s.d.doc.SetPathName(CString::FromUtf8((Scratch() / "movie.ksa").string()).GetString(), false);
    Clip("beside.flv");
    CMediaVideoStream* video = s.Object(u"video");
    video->mediaType = 2;
    video->SetSourcePath(CString(u"beside.flv"));
    Messages messages;
    int frames = -1;
    dialogtest::LayoutRuns run([&](UI_Dialog& window) {
        auto* update = Find<UI_TextButton>(window, "UI_BTN_UPDATE");
        ASSERT_TRUE(update);
        EXPECT_TRUE(update->IsEnabled());
        update->Click();
        frames = video->CountFrames();
        window.RequestCancel();
    });
    EXPECT_EQ(tarvel::dialogs::DoVideoPropertiesIlskDialog(&s.d.doc, *video, video), 2);
    // The text after << is evaluated only when the check fails, that is when there is at least one
    // message, so front() is not called on an empty list.
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    EXPECT_GT(frames, 0) << "the frames of the file beside the document";
}

// A device video's Import and Update read the file into the item at once:
// OK keeps its bytes (a second OK after Update, the changed file's); a file
// that does not read says so and keeps the source; Cancel takes the
// imported bytes back.
TEST(VideoPropertiesDialog, ADeviceVideosImportAndUpdateReadTheFile)
{
    VideoStage s;
    ASSERT_TRUE(kestotest::AddTestPlayers(
        "BundleDevicePlayer", R"(<player id="BundleDevicePlayer" name="Bundle Device" version="10" minasversion="1">)"
                              R"(<path builtin="true"/><feature name="deviceVideo" supported="true"/></player>)"));
    s.d.doc.WritePublishProfileString(u"Vector", u"External Player", CString(u"BundleDevicePlayer"));
    CMediaVideoStream* video = s.Object(u"phone");
    const fs::path file = Scratch() / "phone.3gp";
    const auto write = [&](const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; };
    // Copies the item's bytes into a string, so the result stays valid when a later import
    // replaces the data. An item without device video gives an empty string.
    const auto held = [&] {
        uint32_t size = 0;
        const uint8_t* data = video->GetBundledDeviceVideoData(size);
        return data ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
    };
    // Lengths chosen for the size text: 2048 bytes are 2.0 Kb and 5120 are 5.0 Kb. The five bytes
    // of "third" round down to 0.0 Kb. The different letters tell the two contents apart.
    const std::string first(2048, 'a'), second(5120, 'b');
    write(first);
    // The rows share one item and one file and depend on their order. The second leaves the 5120
    // bytes in the item, and the third and fourth must both end with them: one because gone.3gp
    // does not exist, the other because Cancel drops the five bytes read in between.
    const struct {
        const char* what;
        const char* action;     // "import", "update" or "import missing"
        bool ok;                // OK, else Cancel
        std::string rewritten;  // the file's bytes before the action (empty: kept)
        std::string during;     // the item's device video in the dialog
        const char* sizeText;
        std::string after;      // the item's device video after the dialog
        size_t messages;
    } cases[] = {
        {"Import, OK", "import", true, "", first, "2.0 Kb of video data", first, 0},
        {"Update after the file changed, OK", "update", true, second, second, "5.0 Kb of video data", second, 0},
        {"Import of a missing file", "import missing", true, "", second, "5.0 Kb of video data", second, 1},
        {"Import, Cancel", "import", false, "third", "third", "0.0 Kb of video data", second, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.rewritten.empty())
            write(c.rewritten);
        FileChooser chooser;
        chooser.paths = {CString::FromUtf8((std::string(c.action) == "import missing" ? Scratch() / "gone.3gp" : file)
                                               .string())
                             .Str()};
        Messages messages;
        std::string during;
        std::string sizeText;
        dialogtest::LayoutRuns run([&](UI_Dialog& window) {
            auto* bundle = Find<UI_Checkbox>(window, "UI_CHECKBOX_BUNDLE");
            auto* import = Find<UI_TextButton>(window, "UI_BTN_IMPORT");
            auto* update = Find<UI_TextButton>(window, "UI_BTN_UPDATE");
            auto* size = Find<UI_StaticText>(window, "UI_TEXT_SIZE");
            ASSERT_TRUE(bundle && import && update && size);
            // Only the first row has to turn the box on, as OK keeps it. Clicking it in the other
            // rows would be a change that is not part of what they check.
            if (bundle->GetValue() == 0)
                bundle->UI_UserChangedValue(1);
            if (std::string(c.action) == "update") {
                ASSERT_TRUE(update->IsEnabled());
                update->Click();
            } else {
                import->Click();
            }
            during = held();
            sizeText = CString(size->GetText()).ToUtf8();
            if (c.ok)
                window.RequestDefault();
            else
                window.RequestCancel();
        });
        EXPECT_EQ(tarvel::dialogs::DoVideoPropertiesIlskDialog(&s.d.doc, *video, video), c.ok ? 1 : 2);
        ASSERT_EQ(messages.Texts().size(), c.messages);
        if (c.messages)
            EXPECT_NE(messages.Texts()[0].find("problems reading them"), std::string::npos);
        EXPECT_EQ(during, c.during);
        EXPECT_EQ(sizeText, c.sizeText) << "the shown size follows the bytes read";
        EXPECT_EQ(held(), c.after);
        EXPECT_TRUE(video->GetIsBundledDeviceVideo());
        // The path stays that of phone.3gp in every row, also after the attempt to import the
        // missing file.
        EXPECT_EQ(video->GetBundledDeviceVideoSrcPath().ToUtf8(), file.string());
    }
}
