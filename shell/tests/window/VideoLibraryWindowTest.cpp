// Video in the whole window: an MP4 file imported to the library in one
// road (encoded, embedded, placed, its cue points listed); a device video's
// file read by Video Properties' Import and Update into the published
// movie; the video import wizard's file dialog listing the folder's videos;
// a video dropped from the Library asking for frames once.
#include "shell/tests/window/AppWindowHarness.h"
#include "shell/tests/window/LibraryDrop.h"
#include "shell/tests/window/ShownDialogs.h"
#include "shell/tests/window/VideoWizardDriver.h"

#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "Library/panel/LibraryPanel.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "SketchView/SketchView.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "TarvelPanels/TarvelPIVideoEmbed.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "sedrin/tests/SourceVideo.h"
#include "ui/pellow/PanelManager.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/dialogs/QtFileDialogs.h"
#include "shell/tests/ShellTestSupport.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

std::string FileBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

CMediaVideoStream* FirstVideo(CSketchDoc* doc)
{
    for (CMediaElem* item = MediaDocument::GetFirstMedia(doc); item; item = item->nextMedia)
        if (item->IsMediaVideoStream())
            return static_cast<CMediaVideoStream*>(item);
    return nullptr;
}

// Saves a grab of the widget as `name` in the folder KESTO_VIDEO_WINDOW_GRAB
// names (with its trailing slash), when it names one.
void Grab(QWidget* widget, const std::string& name)
{
    if (const char* folder = std::getenv("KESTO_VIDEO_WINDOW_GRAB"); folder && widget)
        widget->grab().save(QString::fromStdString(std::string(folder) + name));
}

} // namespace

// Import to Library of an MP4 file with cue points in its XMP packet, once
// into an untitled document and once into a saved one: one question, which
// names the FLV file it encodes into and why it goes there (beside the
// source without a document folder, else into that folder), no Save As; the
// wizard opens on the encoded file with embedding chosen; Finish with its
// boxes as they are places the video on the stage, selected, with the span
// grown to its frames, as one step. The Properties panel's video header and
// Video Properties list the file's cue points.
TEST(VideoLibraryWindow, AnMp4ImportedToTheLibraryIsEncodedPlacedAndListsItsCuePoints)
{
    const fs::path folder = kestotest::ScratchFolder("video-mp4-road");
    const fs::path source = folder / "take.mp4";
    ASSERT_TRUE(sedrintest::WriteSourceVideo(source.string(), 160, 120, 50, 25));
    ASSERT_TRUE(sedrintest::AppendXmpPacket(
        source.string(),
        sedrintest::XmpPacket("<dm:frameRate>f25</dm:frameRate>",
                              "<rdf:li dm:startTime=\"12\" dm:name=\"intro\" dm:cuePointType=\"Event\"/>"
                              "<rdf:li dm:startTime=\"37\" dm:name=\"middle\" dm:cuePointType=\"Navigation\"/>")));
    const std::string cuePoints = "Cue points: [{intro,00:00:00.480,Event},{middle,00:00:01.480,Navigation}]";
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_import_tests");
    auto* panel =
        dynamic_cast<tarvel::PIPanel*>(pellowhost::PanelManager::Instance().GetPanel(tarvel::PIPanel::kID).get());
    ASSERT_TRUE(panel && panel->GetInspector());
    tarvel::PropertyInspector* inspector = panel->GetInspector();
    const struct {
        const char* what;
        fs::path document;  // saved first here (empty: untitled)
        fs::path encoded;
        const char* why;
    } cases[] = {
        {"an untitled document", fs::path(), folder / "take.flv", "the encoded file goes beside the source file"},
        {"a saved document", folder / "movie" / "movie.ksa", folder / "movie" / "take.flv",
         "The encoded file goes into the document's folder."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSketchView* view = h.NewDrawing();
        ASSERT_TRUE(view);
        CSketchDoc* doc = view->GetDocument();
        if (!c.document.empty()) {
            fs::create_directories(c.document.parent_path());
            ASSERT_TRUE(h.ChooseWithFiles({"File", "Save As..."}, {c.document}));
        }
        alerts.texts.clear();
        alerts.answers = {alertstyle::kAnswerYes};
        int saveAs = 0;
        auto files = nubraui::dialogs::SetFileDialogBackend(
            [&](nubraui::dialogs::FileDialogKind kind, const nubraui::dialogs::FileDialogRequest&) {
                nubraui::dialogs::FileDialogResult result;
                if (kind == nubraui::dialogs::FileDialogKind::kSaveAs) {
                    ++saveAs;
                    return result;
                }
                result.chosen = true;
                result.paths = {kestotest::U16(source)};
                return result;
            });
        std::string opened;
        bool embedChosen = false, placeOn = false, expandOn = false;
        {
            kestotest::WizardDriver wizard([&](kestotest::WizardDriver& w) {
                opened = CString(w.CurrentFile()).ToUtf8();
                embedChosen =
                    w.Find<nubraui::controls::UI_RadioButton>("UI_KESTORADIO_VIDIMP_SEDRIN_DEPLOY_EMBED")->GetValue() != 0;
                w.Next();
                placeOn = w.Find<nubraui::controls::UI_Checkbox>("IDC_VIDIMP_SEDRIN_EMBED_ONSTAGE")->GetValue() != 0;
                expandOn =
                    w.Find<nubraui::controls::UI_Checkbox>("IDC_VIDIMP_SEDRIN_EMBED_EXPAND_TIMELINE")->GetValue() != 0;
                w.Next();
                w.Next();
            });
            ASSERT_TRUE(h.Choose({"File", "Import", "Import to Library..."}));
            EXPECT_EQ(wizard.runs, 1);
        }
        nubraui::dialogs::SetFileDialogBackend(files);
        EXPECT_EQ(saveAs, 0) << "no document is saved on the way";
        ASSERT_EQ(alerts.texts.size(), 1u) << "one question";
        const std::string asked = CString(alerts.texts[0]).ToUtf8();
        EXPECT_NE(asked.find("Encode it now into " + c.encoded.string() + "?"), std::string::npos) << asked;
        EXPECT_NE(asked.find(c.why), std::string::npos) << asked;
        EXPECT_TRUE(alerts.flags[0] & alertstyle::kYesNo);
        ASSERT_TRUE(fs::exists(c.encoded));
        EXPECT_EQ(opened, c.encoded.string()) << "the wizard opens on the encoded file";
        EXPECT_TRUE(embedChosen);
        EXPECT_TRUE(placeOn);
        EXPECT_TRUE(expandOn);

        CMediaVideoStream* video = FirstVideo(doc);
        ASSERT_TRUE(video);
        EXPECT_EQ(video->GetLabel().ToUtf8(), "take.flv");
        EXPECT_EQ(video->width, 160);
        EXPECT_EQ(video->height, 120);
        ASSERT_GT(video->CountFrames(), 1);
        CPicFrame* span = view->ActiveLayer()->FindFrame(0);
        ASSERT_TRUE(span && span->GetFirstChild() && span->GetFirstChild()->IsPicVideoStream())
            << "placed on the stage";
        EXPECT_TRUE(span->GetFirstChild()->IsSelected());
        EXPECT_EQ(span->GetDuration(), video->CountFrames()) << "the span grew to the video";
        EXPECT_EQ(h.UndoText().toStdString(), "Undo Import to Library");

        // The cue points in the Properties panel's video header.
        h.SettleUntil([&] { return inspector->GetSelectionType() == tarvel::kSelectionTypeVideo; });
        ASSERT_EQ(inspector->GetSelectionType(), tarvel::kSelectionTypeVideo);
        auto header = std::dynamic_pointer_cast<tarvel::PIVideoEmbedHeaderSection>(
            inspector->AcquireInspectorSection(tarvel::PIVideoEmbedHeaderSection::kSectionType));
        ASSERT_TRUE(header && header->cuePointsText);
        h.Settle();
        EXPECT_EQ(CString(header->cuePointsText->GetText()).ToUtf8(), cuePoints);
        EXPECT_TRUE(header->cuePointsText->IsVisibleInTree());
        Grab(h.Window(), std::string("mp4-road-") + (c.document.empty() ? "untitled" : "saved") + ".png");

        // And in Video Properties.
        ASSERT_TRUE(h.RevealLibraryRow(video));
        std::string listed;
        bool shown = false;
        {
            kestotest::ShownDialogs dialogs;
            dialogs.WhenShown([&](QDialog& window) {
                auto* text = dialogs.Control<nubraui::controls::UI_StaticText>("UI_TEXT_CUEPOINTS");
                shown = text && text->IsVisibleInTree();
                listed = text ? CString(text->GetText()).ToUtf8() : std::string();
                Grab(&window, "mp4-road-video-properties.png");
                dialogs.current->RequestCancel();
            });
            AppWindowHarness::Library()->DoFlyoutMenuCommand(tarvel::LibraryPanel::kPropertiesCommand);
            h.Settle();
        }
        EXPECT_TRUE(shown);
        EXPECT_EQ(listed, cuePoints);
        ASSERT_TRUE(h.Choose({"File", "Close"}));
    }
}

// A video object bundled for devices: Library > New Video, the device video
// box, Import of a file, OK; placed on the stage and published, the movie
// carries the file's bytes. The file changed, Properties > Update and OK:
// the next movie carries the new bytes and not the old.
TEST(VideoLibraryWindow, ADeviceVideosFileReachesThePublishedMovie)
{
    const fs::path folder = kestotest::ScratchFolder("device-video-window");
    const fs::path file = folder / "phone.3gp";
    const std::string first = "ftyp3gp4 first take of the device video " + std::string(3000, '1');
    const std::string second = "ftyp3gp4 second take of the device video " + std::string(4000, '2');
    std::ofstream(file, std::ios::binary) << first;
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_import_tests");
    kestotest::InstallDeviceVideoPlayer(CString(u"WindowDevicePlayer"));
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    CSketchDoc* doc = view->GetDocument();
    doc->WritePublishProfileString(u"Vector", u"External Player", CString(u"WindowDevicePlayer"));
    doc->WritePublishProfileInt(u"Vector", u"Compress Movie", 0);
    tarvel::LibraryPanel* library = AppWindowHarness::Library();
    ASSERT_TRUE(library);

    // Runs the Video Properties dialog of `command` with `user` on screen.
    const auto properties = [&](unsigned command, const std::function<void(kestotest::ShownDialogs&)>& user) {
        kestotest::ShownDialogs dialogs;
        auto files = kestotest::AnswerFileDialogsWith(file);
        bool shown = false;
        dialogs.WhenShown([&](QDialog& window) {
            shown = true;
            user(dialogs);
            if (const char* grab = std::getenv("KESTO_VIDEO_WINDOW_GRAB"))
                window.grab().save(QString::fromStdString(std::string(grab) + "video-properties.png"));
            dialogs.current->RequestDefault();
        });
        library->DoFlyoutMenuCommand(command);
        h.Settle();
        nubraui::dialogs::SetFileDialogBackend(files);
        return shown;
    };
    const auto click = [](kestotest::ShownDialogs& dialogs, const char* name) {
        auto* button = dialogs.Control<nubraui::controls::UI_TextButton>(name);
        ASSERT_TRUE(button && button->IsEnabled()) << name;
        button->Click();
    };
    std::string sizeShown;
    ASSERT_TRUE(properties(tarvel::LibraryPanel::kNewVideoCommand, [&](kestotest::ShownDialogs& dialogs) {
        auto* bundle = dialogs.Control<nubraui::controls::UI_Checkbox>("UI_CHECKBOX_BUNDLE");
        ASSERT_TRUE(bundle && bundle->IsEnabled());
        EXPECT_EQ(CString(bundle->GetText()).ToUtf8(), "Bundle source in SWF for mobile devices");
        bundle->UI_UserChangedValue(1);
        click(dialogs, "UI_BTN_IMPORT");
        sizeShown = CString(dialogs.Control<nubraui::controls::UI_StaticText>("UI_TEXT_SIZE")->GetText()).ToUtf8();
    }));
    EXPECT_EQ(sizeShown, "3.0 Kb of video data");
    CMediaVideoStream* video = FirstVideo(doc);
    ASSERT_TRUE(video);
    EXPECT_TRUE(video->GetIsBundledDeviceVideo());
    EXPECT_EQ(video->GetBundledDeviceVideoSize(), first.size());
    ASSERT_TRUE(kestotest::DragLibraryItemToStage(h, video, SPOINT{4000, 3000}));
    CPicFrame* span = view->ActiveLayer()->FindFrame(0);
    ASSERT_TRUE(span && span->GetFirstChild() && span->GetFirstChild()->IsPicVideoStream());

    const fs::path saved = folder / "device.ksa";
    ASSERT_TRUE(h.ChooseWithFiles({"File", "Save As..."}, {saved}));
    const fs::path movie = folder / "device.swf";
    ASSERT_TRUE(h.Choose({"File", "Publish"}));
    ASSERT_TRUE(fs::exists(movie));
    std::string published = FileBytes(movie);
    ASSERT_EQ(published.compare(0, 3, "FWS"), 0) << "an uncompressed movie";
    EXPECT_NE(published.find(first), std::string::npos) << "the movie carries the imported file";

    std::ofstream(file, std::ios::binary | std::ios::trunc) << second;
    ASSERT_TRUE(h.RevealLibraryRow(video));
    ASSERT_TRUE(properties(tarvel::LibraryPanel::kPropertiesCommand,
                           [&](kestotest::ShownDialogs& dialogs) { click(dialogs, "UI_BTN_UPDATE"); }));
    EXPECT_EQ(video->GetBundledDeviceVideoSize(), second.size());
    ASSERT_TRUE(h.Choose({"File", "Save"}));
    ASSERT_TRUE(h.Choose({"File", "Publish"}));
    published = FileBytes(movie);
    EXPECT_NE(published.find(second), std::string::npos) << "the movie carries the updated file";
    EXPECT_EQ(published.find(first), std::string::npos);
    EXPECT_TRUE(alerts.texts.empty()) << CString(alerts.texts.front()).ToUtf8();
    fs::remove_all(folder);
}

// Import Video's Browse on the toolkit's own file dialog: with "All Video
// Formats" selected it lists the folder's video files, not its other files,
// and the one chosen becomes the wizard's file.
TEST(VideoLibraryWindow, TheWizardsFileDialogListsTheFoldersVideos)
{
    const fs::path folder = kestotest::ScratchFolder("video-file-dialog");
    for (const char* name : {"clip.mp4", "take.mov", "old.flv", "notes.txt", "still.png"})
        std::ofstream(folder / name) << "x";
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_import_tests");
    ASSERT_TRUE(h.NewDrawing());
    const auto previousFiles = nubraui::dialogs::SetFileDialogBackend({});
    const auto previousFolders = nubraui::dialogs::SetFolderChooserBackend({});
    nubraui::dialogs::InstallQtFileDialogs();
    std::vector<std::string> listed;
    std::string filterShown, chosen;
    // Once the toolkit's dialog lists the folder: its names, then clip.mp4
    // chosen.
    QTimer poll;
    QElapsedTimer waited;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QFileDialog* dialog = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<QFileDialog*>(top); found && found->isVisible())
                dialog = found;
        if (!dialog)
            return;
        if (dialog->directory().absolutePath() != QString::fromStdString(folder.string())) {
            dialog->setDirectory(QString::fromStdString(folder.string()));
            waited.start();
            return;
        }
        auto* view = dialog->findChild<QTreeView*>("treeView");
        QAbstractItemModel* model = view ? view->model() : nullptr;
        if (!model)
            return;
        listed.clear();
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
            listed.push_back(model->index(row, 0, view->rootIndex()).data().toString().toStdString());
        // The folder is read on a thread of the toolkit's: a second or two.
        if (listed.empty() && waited.elapsed() < 3000)
            return;
        poll.stop();
        filterShown = dialog->selectedNameFilter().toStdString();
        // Typed into the name field and opened, as a user does.
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
            name->setText("clip.mp4");
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    {
        kestotest::WizardDriver wizard([&](kestotest::WizardDriver& w) {
            poll.start();
            w.Click("IDC_VIDIMP_SEDRIN_SELECT_FILE_BROWSE");
            chosen = CString(w.CurrentFile()).ToUtf8();
            w.Cancel();
        });
        ASSERT_TRUE(h.Choose({"File", "Import", "Import Video..."}));
        EXPECT_EQ(wizard.runs, 1);
    }
    nubraui::dialogs::SetFileDialogBackend(previousFiles);
    nubraui::dialogs::SetFolderChooserBackend(previousFolders);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"clip.mp4", "old.flv", "take.mov"})) << filterShown;
    EXPECT_EQ(filterShown.rfind("All Video Formats (*.mov *.qt ", 0), 0u) << filterShown;
    EXPECT_EQ(chosen, (folder / "clip.mp4").string());
}

// An embedded video longer than the span, dragged from the Library onto the
// stage: the frames question is asked once, and Yes grows the span to the
// video's frames as one step.
TEST(VideoLibraryWindow, ADroppedVideoAsksForFramesOnce)
{
    const fs::path folder = kestotest::ScratchFolder("video-drop-question");
    const fs::path clip = folder / "clip.flv";
    fs::copy_file(fs::path(KESTO_EXAMPLES_DIR) / "Import" / "sources" / "clip.flv", clip);
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_import_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    CSketchDoc* doc = view->GetDocument();
    {
        kestotest::WizardDriver wizard([](kestotest::WizardDriver& w) {
            w.Radio("UI_KESTORADIO_VIDIMP_SEDRIN_DEPLOY_EMBED");
            w.Next();
            w.Box("IDC_VIDIMP_SEDRIN_EMBED_ONSTAGE", false);
            w.Next();
            w.Next();
        });
        ASSERT_TRUE(h.ChooseWithFiles({"File", "Import", "Import to Library..."}, {clip}));
        EXPECT_EQ(wizard.runs, 1);
    }
    CMediaVideoStream* video = FirstVideo(doc);
    ASSERT_TRUE(video);
    ASSERT_GT(video->CountFrames(), 1);
    CPicFrame* span = view->ActiveLayer()->FindFrame(0);
    ASSERT_TRUE(span && !span->GetFirstChild()) << "the video only in the Library";
    ASSERT_EQ(span->GetDuration(), 1);
    alerts.texts.clear();
    alerts.answers = {alertstyle::kAnswerYes, alertstyle::kAnswerYes};
    ASSERT_TRUE(kestotest::DragLibraryItemToStage(h, video, SPOINT{4000, 3000}));
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(CString(alerts.texts[0]).ToUtf8().find("This video requires " + std::to_string(video->CountFrames()) +
                                                     " frames"),
              std::string::npos)
        << CString(alerts.texts[0]).ToUtf8();
    span = view->ActiveLayer()->FindFrame(0);
    ASSERT_TRUE(span && span->GetFirstChild() && span->GetFirstChild()->IsPicVideoStream());
    EXPECT_EQ(span->GetDuration(), video->CountFrames());
    EXPECT_EQ(h.UndoText().toStdString(), "Undo Add Library Item To Document");
}
