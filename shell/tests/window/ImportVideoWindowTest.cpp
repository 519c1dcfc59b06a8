// File > Import > Import Video in the whole window: an FLV file chosen in
// the open dialog and the wizard's form answered here is embedded, placed
// selected on the stage with the span grown to it, and shows its decoded
// frames there; an H.264 file imported to the library for mobile devices
// becomes a device video item; a stream deployed as a playback component
// hands its values to the configuration folder's script.
#include "shell/tests/window/AppWindowHarness.h"

#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchView.h"
#include "Dialogs/standin/VideoImportWizard.h"
#include "ImportExport/VideoImport.h"
#include "ImportExport/tests/VideoFixtures.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GorvikFile.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicVideoStream.h"
#include "ObjectStore/standin/WizardDataCollection.h"
#include "mp4/tests/Mp4Boxes.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "shell/tests/ShellTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

// Twelve screen-video frames of 64 by 48: red, turning blue frame by frame.
fs::path WriteClip(const fs::path& path)
{
    GorvikFile file;
    EXPECT_TRUE(file.Open(path.u16string().c_str(), true));
    for (int i = 0; i < 12; ++i) {
        const auto red = static_cast<uint8_t>(255 - i * 20), blue = static_cast<uint8_t>(i * 20);
        std::vector<uint8_t> packet = videotest::ScreenPacket(
            64, 48, 64, {videotest::BlockPixels(64, 48, red, 0, blue)});
        // Screen video keeps its frame byte in the packet: key 0x13, inter 0x23.
        packet[0] = i == 0 ? 0x13 : 0x23;
        file.WriteVideoMessage(i * 1000 / 12, GorvikFile::kCodecScreen,
                               i == 0 ? GorvikFile::kKeyFrame : GorvikFile::kInterFrame, packet.data(),
                               static_cast<int>(packet.size()));
    }
    file.Close();
    return path;
}

TEST(ImportVideoWindow, AnFlvFileIsEmbeddedAndShowsItsFrames)
{
    const fs::path folder = kestotest::ScratchFolder("import-video-window");
    const fs::path clip = WriteClip(folder / "clip.flv");
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_import_tests");
    ASSERT_TRUE(h.Choose({"File", "New..."}));
    SketchViewPanel* stage = h.ActiveStage();
    ASSERT_TRUE(stage);
    CSketchView* view = stage->GetSketchView();
    CSketchDoc* doc = view->GetDocument();

    auto previousFiles = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
            nubraui::dialogs::FileDialogResult result;
            result.chosen = true;
            result.paths = {kestotest::U16(clip)};
            return result;
        });
    std::string seenPath;
    auto previousForm = tarvel::dialogs::SetVideoImportWizardAnswerer([&](tarvel::model::VideoImportWizardModel& form) {
        seenPath = form.m_path.ToUtf8();
        form.m_audioTrack = 2;
        return 1;
    });
    const bool chosen = h.Choose({"File", "Import", "Import Video..."});
    tarvel::dialogs::SetVideoImportWizardAnswerer(previousForm);
    nubraui::dialogs::SetFileDialogBackend(previousFiles);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(seenPath, clip.string());

    CMediaElem* item = MediaDocument::GetFirstMedia(doc);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetLabel().ToUtf8(), "clip");
    ASSERT_TRUE(item->IsMediaVideoStream());
    EXPECT_TRUE(static_cast<CMediaVideoStream*>(item)->Poster());
    CPicFrame* span = doc->GetCurrentPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0);
    CPicObj* placed = span->GetFirstChild();
    ASSERT_TRUE(placed);
    // The span grew to the clip's frames (the wizard's expand box is ticked).
    EXPECT_EQ(span->GetDuration(), static_cast<CMediaVideoStream*>(item)->CountFrames());
    EXPECT_GE(span->GetDuration(), 10);
    ASSERT_TRUE(placed->IsPicVideoStream());
    EXPECT_TRUE(placed->IsSelected());
    CString undo;
    ASSERT_TRUE(view->CanEditUndo(undo));
    EXPECT_EQ(undo.ToUtf8(), "Undo Import");

    // The stage shows the decoded frames: red on frame 1, bluer on frame 10.
    CPicBounds bounds;
    placed->GetBounds(&bounds, false, true);
    const SPOINT middle{(bounds.m_rect.xmin + bounds.m_rect.xmax) / 2, (bounds.m_rect.ymin + bounds.m_rect.ymax) / 2};
    placed->Select(false, false);
    auto colourAt = [&](int frame) {
        view->SetActiveFrame(frame);
        h.Settle();
        QWidget* viewport = stage->GetScrollView()->viewport();
        const QImage grab = viewport->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QPoint at = AppWindowHarness::ViewportPoint(*stage, middle) * viewport->devicePixelRatioF();
        EXPECT_TRUE(grab.rect().contains(at));
        if (const char* out = std::getenv("KESTO_IMPORT_VIDEO_GRAB"))
            grab.save(QString::fromStdString(std::string(out) + std::to_string(frame) + ".png"));
        return grab.pixelColor(at);
    };
    const QColor first = colourAt(0);
    const QColor tenth = colourAt(9);
    EXPECT_GE(first.red(), 240) << first.name().toStdString();
    EXPECT_LE(first.blue(), 16) << first.name().toStdString();
    // A later frame of the clip: less red, more blue.
    EXPECT_LE(tenth.red(), first.red() - 20) << tenth.name().toStdString();
    EXPECT_GE(tenth.blue(), first.blue() + 20) << tenth.name().toStdString();
    EXPECT_TRUE(alerts.texts.empty());

    // Saved as a document folder and as a binary document, each reopened
    // with the clip's frames.
    const size_t nodes = static_cast<CMediaVideoStream*>(item)->Nodes(CMediaVideoStream::kVideoList).size();
    for (const fs::path& saved : {folder / "video" / "video.xks", folder / "video.ksa"}) {
        SCOPED_TRACE(saved.string());
        const fs::path typed = saved.extension() == ".xks" ? folder / "video.xks" : saved;
        auto previous = nubraui::dialogs::SetFileDialogBackend(
            [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
                nubraui::dialogs::FileDialogResult result;
                result.chosen = true;
                result.paths = {kestotest::U16(typed)};
                result.filterIndex = 0;
                return result;
            });
        const bool savedAs = h.Choose({"File", "Save As..."});
        nubraui::dialogs::SetFileDialogBackend(previous);
        ASSERT_TRUE(savedAs);
        ASSERT_TRUE(fs::exists(saved));
        ASSERT_TRUE(h.Choose({"File", "Close"}));
        ASSERT_TRUE(h.Open(saved));
        CSketchDoc* reopened = h.ActiveStage()->GetSketchView()->GetDocument();
        CMediaElem* video = MediaDocument::GetFirstMedia(reopened);
        ASSERT_TRUE(video && video->IsMediaVideoStream());
        EXPECT_EQ(video->GetLabel().ToUtf8(), "clip");
        EXPECT_EQ(static_cast<CMediaVideoStream*>(video)->Nodes(CMediaVideoStream::kVideoList).size(), nodes);
        EXPECT_EQ(static_cast<CMediaVideoStream*>(video)->mediaType, CMediaVideoStream::kScreenVideo);
    }
}

TEST(ImportVideoWindow, AnH264FileForMobileDevicesBecomesADeviceVideo)
{
    const fs::path folder = kestotest::ScratchFolder("import-mobile-window");
    const fs::path clip = folder / "clip.mp4";
    const std::vector<uint8_t> bytes = mp4test::AvcFile(77);
    std::ofstream(clip, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_import_tests");
    ASSERT_TRUE(h.Choose({"File", "New..."}));
    CSketchView* view = h.ActiveStage()->GetSketchView();
    CSketchDoc* doc = view->GetDocument();
    bool offered = false;
    auto previousForm = tarvel::dialogs::SetVideoImportWizardAnswerer([&](tarvel::model::VideoImportWizardModel& form) {
        offered = form.m_path.ToUtf8() == clip.string();
        form.m_deployment = tarvel::model::VideoImportWizardModel::kMobileDevice;
        return 1;
    });
    const bool chosen = h.ChooseWithFiles({"File", "Import", "Import to Library..."}, {clip});
    tarvel::dialogs::SetVideoImportWizardAnswerer(previousForm);
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(offered);
    CMediaElem* item = MediaDocument::GetFirstMedia(doc);
    ASSERT_TRUE(item && item->IsMediaVideoStream());
    auto* video = static_cast<CMediaVideoStream*>(item);
    EXPECT_EQ(video->GetLabel().ToUtf8(), "clip.mp4");
    EXPECT_TRUE(video->GetIsBundledDeviceVideo());
    EXPECT_EQ(video->GetBundledDeviceVideoSize(), bytes.size());
    EXPECT_EQ(video->CountFrames(), 0);
    CString undo;
    ASSERT_TRUE(view->CanEditUndo(undo));
    EXPECT_EQ(undo.ToUtf8(), "Undo Import to Library");
    EXPECT_TRUE(alerts.texts.empty());

    // The same file chosen for embedding, and a damaged one: the reading
    // message, and the library as it was.
    const fs::path damaged = folder / "damaged.flv";
    std::ofstream(damaged, std::ios::binary) << "not a video";
    for (const fs::path& file : {clip, damaged}) {
        SCOPED_TRACE(file.string());
        alerts.texts.clear();
        auto previous = tarvel::dialogs::SetVideoImportWizardAnswerer([](tarvel::model::VideoImportWizardModel&) { return 1; });
        const bool imported = h.ChooseWithFiles({"File", "Import", "Import to Stage..."}, {file});
        tarvel::dialogs::SetVideoImportWizardAnswerer(previous);
        ASSERT_TRUE(imported);
        ASSERT_EQ(alerts.texts.size(), 1u);
        EXPECT_NE(CString(alerts.texts[0]).ToUtf8().find("problems reading them"), std::string::npos);
        EXPECT_EQ(MediaDocument::GetFirstMedia(doc), item);
        EXPECT_EQ(item->nextMedia, nullptr);
    }
}

// Deployment as a playback component from Import Video: the script host runs
// the deployment script of the configuration folder, whose function gets
// the eleven values with their script types; a function that fails, one
// that is missing and a script that does not compile give false.
int StreamAnswers(CSketchDoc*, const CString&, bool, CWizardDataCollection& answers, CString& out)
{
    auto key = [](const char16_t* k) { return CString(k).ToUtf8(); };
    using Set = CVideoImport::SetStr;
    answers.ReplaceNumber(key(Set::deployMethod), CVideoImport::kDeployProgressive);
    answers.ReplaceNumber(key(Set::selectSourceType), CVideoImport::kSourceTypeURL);
    answers.ReplaceString(key(Set::selectURLPath), "http://h/media/clip.flv");
    answers.ReplaceString(key(Set::componentSkinURL), "Skin \"A\".swf");
    answers.ReplaceString(key(Set::componentSkinColor), "#333333");
    answers.ReplaceString(key(Set::componentSkinAlpha), "0.5");
    out = CString(u"/not/used.flv");
    return 1;
}

TEST(ImportVideoWindow, TheComponentDeploymentScriptGetsTheElevenValues)
{
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_import_tests");
    ASSERT_TRUE(h.Choose({"File", "New..."}));
    CSketchView* view = h.ActiveStage()->GetSketchView();
    CSketchDoc* doc = view->GetDocument();
    const fs::path script = CVideoImport::DeploymentScriptPath(true).ToUtf8();
    fs::create_directories(script.parent_path());
    const std::string expected = "[\"http://h/media/clip.flv\", 320, 240, " +
                                 std::to_string(doc->GetPlayerVersion()) + ", " +
                                 std::to_string(doc->GetASVersion()) +
                                 ", \"Skin \\\"A\\\".swf\", \"#333333\", \"0.5\", \"\", 0, 30]";
    auto write = [&](const std::string& text) { std::ofstream(script) << text; };
    // The values and their types, compared one by one; any difference throws.
    write(
          "function deployVideoAsProgressiveDownload() {\n"
          "  var want = " + expected + ";\n"
          "  if (arguments.length !== 11) throw new Error('count ' + arguments.length);\n"
          "  for (var i = 0; i < 11; ++i)\n"
          "    if (typeof arguments[i] !== typeof want[i] || arguments[i] !== want[i])\n"
          "      throw new Error('argument ' + (i + 1) + ': ' + arguments[i]);\n"
          "  return true;\n"
          "}\n");
    CVideoImport::SetWizardProc(StreamAnswers);
    const bool deployed = CVideoImport::ImportFile(*doc, nullptr, CString(), true, nullptr, true);
    // A function that throws.
    write("function deployVideoAsProgressiveDownload(a) { throw new Error('no component'); }\n");
    const bool failing = CVideoImport::ImportFile(*doc, nullptr, CString(), true, nullptr, true);
    // No such function; a script that does not compile; no script.
    write("function other() {}\n");
    const bool missing = CVideoImport::ImportFile(*doc, nullptr, CString(), true, nullptr, true);
    write("function (\n");
    const bool broken = CVideoImport::ImportFile(*doc, nullptr, CString(), true, nullptr, true);
    fs::remove(script);
    const bool none = CVideoImport::ImportFile(*doc, nullptr, CString(), true, nullptr, true);
    tarvel::dialogs::InstallVideoImportWizard();

    EXPECT_TRUE(deployed);
    EXPECT_FALSE(failing);
    EXPECT_FALSE(missing);
    EXPECT_FALSE(broken);
    EXPECT_FALSE(none);
    // Each deployment was one "Import" step; nothing was embedded.
    CString undo;
    ASSERT_TRUE(view->CanEditUndo(undo));
    EXPECT_EQ(undo.ToUtf8(), "Undo Import");
    EXPECT_FALSE(MediaDocument::GetFirstMedia(doc));
}

}  // namespace
