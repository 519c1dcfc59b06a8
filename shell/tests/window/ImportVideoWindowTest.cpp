// File > Import > Import Video in the whole window: an FLV file chosen in
// the form's open dialog, the form answered here, is embedded, placed
// selected on the stage with the span grown to it, and shows its decoded
// frames there; an H.264 file imported to the library for mobile devices
// becomes a device video item; a stream deployed as a playback component
// hands its values to the configuration folder's script, and the shipped
// deployment scripts place the playback component with its parameters; a
// file encoded in the form with a chosen preset is imported.
#include "shell/tests/window/AppWindowHarness.h"

#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "TestMovie/PlayerManager.h"
#include "Components/ComponentDefinition.h"
#include "Components/UserProps.h"
#include "Components/manager/ComponentManager.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjComponentPanel.h"
#include "JsksDoc/JsksDoc.h"
#include "Library/LibraryController.h"
#include "Dialogs/VideoImportWizardDialog.h"
#include "ImportExport/ExtSedrin.h"
#include "ImportExport/FLVLoadDim.h"
#include "ImportExport/VideoImport.h"
#include "VideoPlayers/tests/VideoFixtures.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GorvikFile.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicVideoStream.h"
#include "ObjectStore/WizardDataCollection.h"
#include "mp4/tests/Mp4Boxes.h"
#include "nubraui/controls/ColorSwatch.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "sedrin/tests/SourceVideo.h"
#include "shell/tests/ShellTestSupport.h"
#include "SettingsSync/tests/LocalHttpServer.h"
#include "shell/tests/window/OutputLines.h"
#include "shell/tests/window/ShownDialogs.h"
#include "testing/LoopbackPorts.h"
#include "shell/tests/window/VideoWizardDriver.h"
#include "Components/PropertyInstance.h"
#include "ObjectStore/PicSymbol.h"
#include "TarvelPanels/PIComponentParameters.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "ui/pellow/PanelManager.h"
#include "Utility/ConfigurationFolders.h"
#include "ui/swfviewer/PlayerPreview.h"
#include "ui/swfviewer/KestoPlayerInstance.h"
#include "ui/swfviewer/PlayerView.h"

#include <QDialog>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;
using kestotest::AnswerFileDialogsWith;
using kestotest::WizardDriver;
using nubraui::controls::UI_Dialog;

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

// The stored packet of each video frame, with its flags in front.
std::vector<std::vector<uint8_t>> Packets(const CMediaVideoStream& video)
{
    std::vector<std::vector<uint8_t>> out;
    for (const CMediaVideoStream::Node& node : video.Nodes(CMediaVideoStream::kVideoList)) {
        std::vector<uint8_t> packet = {static_cast<uint8_t>(node.flags & 1)};
        const uint8_t* data = nullptr;
        int32_t bytes = 0;
        uint32_t flags = 0;
        int32_t time = 0;
        for (const CMediaVideoStream::Node& before : video.Nodes(CMediaVideoStream::kVideoList)) {
            if (&before == &node)
                break;
            time += before.duration;
        }
        if (video.LinkTo(CMediaVideoStream::kVideoList, &data, &bytes, time, &flags) && data)
            packet.insert(packet.end(), data, data + node.length);
        out.push_back(std::move(packet));
    }
    return out;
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

    auto previousFiles = AnswerFileDialogsWith(clip);
    std::string seenPath;
    bool chosen = false;
    {
        WizardDriver wizard([&](WizardDriver& w) {
            // Import Video opens the wizard without a file: Browse asks for it.
            EXPECT_TRUE(w.CurrentFile().empty());
            EXPECT_FALSE(w.NextEnabled());
            EXPECT_FALSE(w.Find<nubraui::controls::UI_TextButton>("UI_WIZARD_PAGE_BACK")->IsEnabled());
            w.Radio("UI_KESTORADIO_VIDIMP_SEDRIN_DEPLOY_EMBED");
            w.Click("IDC_VIDIMP_SEDRIN_SELECT_FILE_BROWSE");
            seenPath = CString(w.CurrentFile()).ToUtf8();
            w.Next();
            w.Box("IDC_VIDIMP_SEDRIN_EMBED_INCLUDEAUDIO", false);
            w.Next();
            EXPECT_EQ(w.NextText(), u"Finish");
            w.Next();
        });
        chosen = h.Choose({"File", "Import", "Import Video..."});
        EXPECT_EQ(wizard.runs, 1);
    }
    nubraui::dialogs::SetFileDialogBackend(previousFiles);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(seenPath, clip.string());

    CMediaElem* item = MediaDocument::GetFirstMedia(doc);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetLabel().ToUtf8(), "clip.flv");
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
    const std::vector<std::vector<uint8_t>> packets = Packets(*static_cast<CMediaVideoStream*>(item));
    ASSERT_EQ(packets.size(), nodes);
    const long spanFrames = span->GetDuration();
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
        EXPECT_EQ(video->GetLabel().ToUtf8(), "clip.flv");
        EXPECT_EQ(static_cast<CMediaVideoStream*>(video)->Nodes(CMediaVideoStream::kVideoList).size(), nodes);
        EXPECT_EQ(static_cast<CMediaVideoStream*>(video)->mediaType, CMediaVideoStream::kScreenVideo);
        EXPECT_EQ(Packets(*static_cast<CMediaVideoStream*>(video)), packets);

        // Published by the program and read by an independent reader: one
        // video stream (60) and a frame (61) for each of the clip's frames,
        // in a movie as long as the span.
        const fs::path movie = folder / (saved.stem().string() + "-" + saved.extension().string().substr(1) + ".swf");
        const std::string command = std::string("'") + KESTO_PROGRAM + "' --publish '" + saved.string() + "' '" +
                                    movie.string() + "' > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::string read;
        if (FILE* pipe = ::popen(("/usr/bin/python3 '" KESTO_YASWFP_SCRIPT "' '" + movie.string() + "'").c_str(), "r")) {
            char buffer[4096];
            while (std::fgets(buffer, sizeof buffer, pipe))
                read += buffer;
            ::pclose(pipe);
        }
        std::vector<std::string> codes;
        std::istringstream words(read);
        for (std::string word; words >> word;)
            codes.push_back(word);
        ASSERT_GE(codes.size(), 6u) << read;
        EXPECT_TRUE(codes[0] == "FWS" || codes[0] == "CWS") << read;
        EXPECT_EQ(codes[2], std::to_string(spanFrames)) << read;
        EXPECT_EQ(std::count(codes.begin(), codes.end(), "60"), 1) << read;
        EXPECT_EQ(std::count(codes.begin(), codes.end(), "61"), 12) << read;  // WriteClip's frames
        EXPECT_EQ(std::count_if(codes.begin(), codes.end(), [](const std::string& c) { return c.back() == '!'; }), 0)
            << read;
        const auto stream = std::find(codes.begin() + 6, codes.end(), "60");
        EXPECT_LT(stream, std::find(codes.begin() + 6, codes.end(), "61")) << read;
    }

    // The folder without the item's data file: the item is read again from
    // the FLV copy the folder keeps beside it, with the same frames.
    ASSERT_TRUE(h.Choose({"File", "Close"}));
    const fs::path saved = folder / "video" / "video.xks";
    int removed = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(saved.parent_path()))
        if (entry.is_regular_file() && entry.path().extension() == ".dat" &&
            entry.path().parent_path().filename() == "bin") {
            fs::remove(entry.path());
            ++removed;
        }
    ASSERT_EQ(removed, 1);
    bool copied = false;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(saved.parent_path()))
        copied = copied || entry.path().extension() == ".flv";
    ASSERT_TRUE(copied) << "the folder keeps an FLV copy of the clip";
    ASSERT_TRUE(h.Open(saved));
    CMediaElem* again = MediaDocument::GetFirstMedia(h.ActiveStage()->GetSketchView()->GetDocument());
    ASSERT_TRUE(again && again->IsMediaVideoStream());
    EXPECT_EQ(again->GetLabel().ToUtf8(), "clip.flv");
    EXPECT_EQ(Packets(*static_cast<CMediaVideoStream*>(again)), packets);
    EXPECT_EQ(again->nextMedia, nullptr);
}

// On a motion tween layer an embedded video is not placed: the embedding
// page's stage boxes start unticked and disabled.
TEST(ImportVideoWindow, OnAMotionTweenLayerTheStageBoxesAreOff)
{
    const fs::path folder = kestotest::ScratchFolder("import-video-tween-layer");
    const fs::path clip = WriteClip(folder / "clip.flv");
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_import_tests");
    ASSERT_TRUE(h.Choose({"File", "New..."}));
    CSketchView* view = h.ActiveStage()->GetSketchView();
    ASSERT_TRUE(view->ActiveLayer());
    view->ActiveLayer()->SetAnimationType(1);
    bool place = true, expand = true, placeEnabled = true, expandEnabled = true, audio = false;
    {
        WizardDriver wizard([&](WizardDriver& w) {
            w.Radio("UI_KESTORADIO_VIDIMP_SEDRIN_DEPLOY_EMBED");
            w.Next();
            auto* onStage = w.Find<nubraui::controls::UI_Checkbox>("IDC_VIDIMP_SEDRIN_EMBED_ONSTAGE");
            auto* grow = w.Find<nubraui::controls::UI_Checkbox>("IDC_VIDIMP_SEDRIN_EMBED_EXPAND_TIMELINE");
            ASSERT_TRUE(onStage && grow);
            place = onStage->GetValue() != 0;
            expand = grow->GetValue() != 0;
            placeEnabled = onStage->IsEnabled();
            expandEnabled = grow->IsEnabled();
            audio = w.Find<nubraui::controls::UI_Checkbox>("IDC_VIDIMP_SEDRIN_EMBED_INCLUDEAUDIO")->GetValue() != 0;
            w.Cancel();
        });
        ASSERT_TRUE(h.ChooseWithFiles({"File", "Import", "Import to Library..."}, {clip}));
        EXPECT_EQ(wizard.runs, 1);
    }
    view->ActiveLayer()->SetAnimationType(0);
    EXPECT_FALSE(place);
    EXPECT_FALSE(expand);
    EXPECT_FALSE(placeEnabled);
    EXPECT_FALSE(expandEnabled);
    EXPECT_TRUE(audio);
    EXPECT_EQ(MediaDocument::GetFirstMedia(view->GetDocument()), nullptr);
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
    // Mobile devices are the deployment of a device player's target.
    const CString device(u"ImportVideoDevicePlayer");
    kestotest::InstallDeviceVideoPlayer(device);
    doc->WritePublishProfileString(u"Vector", u"External Player", device);
    bool offered = false;
    bool chosen = false;
    {
        WizardDriver wizard([&](WizardDriver& w) {
            offered = CString(w.CurrentFile()).ToUtf8() == clip.string();
            w.Radio("UI_KESTORADIO_VIDIMP_SEDRIN_DEPLOY_DEVICE");
            EXPECT_EQ(w.NextText(), u"Finish");
            w.Next();
        });
        chosen = h.ChooseWithFiles({"File", "Import", "Import to Library..."}, {clip});
    }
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

    // The same file chosen for embedding: the wizard does not go on and
    // says that only FLV is embedded; a damaged file: the reading message.
    // The library stays as it was.
    const fs::path damaged = folder / "damaged.flv";
    std::ofstream(damaged, std::ios::binary) << "not a video";
    for (const fs::path& file : {clip, damaged}) {
        SCOPED_TRACE(file.string());
        alerts.texts.clear();
        bool nextShut = false, nonFlvNote = false;
        WizardDriver wizard([&](WizardDriver& w) {
            w.Radio("UI_KESTORADIO_VIDIMP_SEDRIN_DEPLOY_EMBED");
            nextShut = !w.NextEnabled();
            nonFlvNote = w.Shown("IDC_VIDIMP_SEDRIN_SELECTNONFLV_EMBEDED_INFO");
            if (nextShut) {
                w.Cancel();
                return;
            }
            w.Next();
            w.Next();
            w.Next();
        });
        const bool imported = h.ChooseWithFiles({"File", "Import", "Import to Stage..."}, {file});
        ASSERT_TRUE(imported);
        if (file == clip) {
            EXPECT_TRUE(nextShut);
            EXPECT_TRUE(nonFlvNote);
            EXPECT_TRUE(alerts.texts.empty());
        } else {
            EXPECT_FALSE(nextShut);
            ASSERT_EQ(alerts.texts.size(), 1u);
            EXPECT_NE(CString(alerts.texts[0]).ToUtf8().find("problems reading them"), std::string::npos);
        }
        EXPECT_EQ(MediaDocument::GetFirstMedia(doc), item);
        EXPECT_EQ(item->nextMedia, nullptr);
    }
    // Embedded without the form (as a script's answers would): the same
    // words, not the reading message.
    alerts.texts.clear();
    CWizardDataCollection answers;
    answers.ReplaceNumber(CVideoImport::SetStr::deployMethod, CVideoImport::kDeployEmbed);
    CWizardDataCollection clipAnswers;
    clipAnswers.ReplaceString(CVideoImport::SetStr::clipName, "clip");
    answers.ReplaceCollection(CVideoImport::SetStr::clipItem, clipAnswers);
    EXPECT_TRUE(CVideoImport::DeployEmbeddedVideoFileEx(*doc, nullptr, CString(clip.u16string()), &answers, nullptr));
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(CString(alerts.texts[0]).ToUtf8().find("Encode it into FLV first"), std::string::npos);
    EXPECT_EQ(item->nextMedia, nullptr);
}

// Deployment as a playback component from Import Video: the script host runs
// the deployment script of the configuration folder, whose function gets
// the eleven values with their script types; a function that fails, one
// that is missing and a script that does not compile give false.
int StreamAnswers(CSketchDoc*, const CString&, bool, CWizardDataCollection& answers, CSedrinVideoImportEncoder&, CString& out)
{
    auto key = [](const char16_t* k) { return CString(k); };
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

// Runs a script in the application's script host: its result, or "error: "
// and the message.
std::string Script(const std::u16string& code)
{
    JsksDoc* scope = JSInterp::GetInstance() ? JSInterp::GetInstance()->GetFirstScope() : nullptr;
    if (!scope)
        return "no scope";
    CString result;
    const std::u16string wrapped = u"(function () { try { " + code + u" } catch (e) { return 'error: ' + e.message; } })()";
    JSInterp::ExecuteScript(scope, wrapped.c_str(), CString(u"check.jsks"), 1, CString(), &result);
    return result.ToUtf8();
}

// The playback component's parameters of one placed instance, as
// "name=value" joined by "|", with its size and centre in pixels.
const char16_t* const kPlacedComponent =
    u"var d = ks.getDocumentDOM(); var e = d.getTimeline().layers[0].frames[0].elements;"
    u" if (e.length != 1) return 'elements ' + e.length; var c = e[0], p = c.parameters, out = [];"
    u" for (var i = 0; i < p.length; ++i) out.push(p[i].name + '=' + p[i].value);"
    u" out.push(c.libraryItem.name, Math.round(c.width) + 'x' + Math.round(c.height),"
    u" Math.round(c.left + c.width / 2) + ',' + Math.round(c.top + c.height / 2)); return out.join('|');";

struct PlaybackParameter {
    const char16_t* name;
    ValueInfo::ValueType type;
    const char16_t* value;
};

// The playback component the deployment scripts place, made in the window
// as an author makes one: a 40 by 30 movie clip "VideoPlayback" with the
// parameters, saved into the user's Components folder as "Video"; `package`
// is its file (empty when it could not be made).
void InstallPlaybackComponent(AppWindowHarness& h, const std::vector<PlaybackParameter>& parameters, fs::path& package)
{
    package.clear();
    CComponentManager* manager = CComponentManager::GetInstance(true);
    ASSERT_TRUE(manager);
    const fs::path components = fs::path(manager->GetFolder().ToUtf8()) / "Video";
    fs::create_directories(components);

    // The component: a 40 by 30 movie clip with the playback parameters.
    ASSERT_TRUE(h.Choose({"File", "New..."}));
    CSketchDoc* maker = h.ActiveStage()->GetSketchView()->GetDocument();
    ASSERT_EQ(Script(u"var d = ks.getDocumentDOM(); d.addNewRectangle({left: 0, top: 0, right: 40, bottom: 30}, 0,"
                     u" false, true); d.selectAll(); return d.convertToSymbol('movie clip', 'VideoPlayback',"
                     u" 'top left').name;"),
              "VideoPlayback");
    auto* symbol = dynamic_cast<CDocumentPage*>(
        maker->GetLibraryController()->GetItems().GetItemWithPath(CString(u"VideoPlayback")));
    ASSERT_TRUE(symbol);
    CPropertySymbol& definition = symbol->GetPropertySymbol();
    definition.SetVisibleAsComponent(true);
    for (const auto& parameter : parameters) {
        NameValueInfo p;
        p.m_name = CString(parameter.name);
        p.m_value.SetType(parameter.type);
        p.m_value.SetValue(CString(parameter.value));
        definition.m_userProps.Push(&p);
    }
    const fs::path file = components / "VideoPlayback.ksa";
    ASSERT_EQ(maker->DoFileSaveAs(CString::FromUtf8(file.string()).GetString(), 10, false), maker);
    maker->SetModifiedFlag(false);
    ASSERT_TRUE(h.Choose({"File", "Close"}));
    JSObjComponentPanel::ReloadComponents();
    package = file;
}

// The shipped deployment scripts, run by the script host as the import
// calls them: Import Video runs DeployVideoPreview.jsks, File > Import runs
// DeployVideo.jsks; either places the installed "Video/VideoPlayback"
// component at the stage's centre, sized to the video, with its source, skin
// and skin colour and alpha, as one "Import" step (a custom skin URL, or a
// skin file of the application's skins folder in a colour of the author's);
// a URL source keeps the URL and the default size; without the component the script stops with a
// message that says so and nothing is placed.
TEST(ImportVideoWindow, TheShippedScriptsPlaceThePlaybackComponentWithItsParameters)
{
    const fs::path folder = kestotest::ScratchFolder("import-video-component");
    const fs::path clip = WriteClip(folder / "clip.flv");
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_import_tests");
    fs::path package;
    InstallPlaybackComponent(h,
                             {
                                 {u"source", ValueInfo::kValueTypeVideoContentPath, u""},
                                 {u"skin", ValueInfo::kValueTypeString, u""},
                                 {u"skinBackgroundColor", ValueInfo::kValueTypeColor, u"#000000"},
                                 {u"skinBackgroundAlpha", ValueInfo::kValueTypeNumber, u"1"},
                                 {u"autoPlay", ValueInfo::kValueTypeBoolean, u"true"},
                             },
                             package);
    ASSERT_FALSE(package.empty());

    ASSERT_TRUE(h.Choose({"File", "New..."}));
    CSketchView* view = h.ActiveStage()->GetSketchView();
    CSketchDoc* doc = view->GetDocument();
    const fs::path shipped = fs::path(KESTO_EXAMPLES_DIR) / ".." / "resources" / "firstrun" / "JavaScript";
    const fs::path preview = CVideoImport::DeploymentScriptPath(true).ToUtf8();
    const fs::path plain = CVideoImport::DeploymentScriptPath(false).ToUtf8();
    fs::create_directories(preview.parent_path());
    fs::remove(plain);
    fs::copy_file(shipped / "DeployVideoPreview.jsks", preview, fs::copy_options::overwrite_existing);

    // The wizard: a local file or a URL for the playback component, and
    // its skin.
    auto answer = [&](const std::u16string& url) {
        return [=](WizardDriver& w) {
            if (url.empty()) {
                w.Click("IDC_VIDIMP_SEDRIN_SELECT_FILE_BROWSE");
            } else {
                w.Radio("UI_KESTORADIO_VIDIMP_SEDRIN_SELECT_URL");
                w.Type("IDC_VIDIMP_SEDRIN_SELECT_URL_PATH", url);
            }
            w.Next();
            // The custom skin URL entry is the last of the skin list.
            auto* skins = w.Find<nubraui::controls::UI_Popup>("UI_POPUP_SKIN");
            ASSERT_TRUE(skins);
            skins->UI_UserChangedValue(static_cast<double>(skins->GetItems().size() - 1));
            w.Type("UI_EDIT_URL", u"Skin \"A\".swf");
            w.Next();
            w.Next();
        };
    };
    auto previousFiles = AnswerFileDialogsWith(clip);
    const std::string content = CVideoImport::ComponentContentPath(*doc, CString::FromUtf8(clip.string()),
                                                                   CString()).ToUtf8();
    const std::string centre = Script(u"var d = ks.getDocumentDOM(); return d.width / 2 + ',' + d.height / 2;");
    const std::string expected = "source=" + content +
                                 "|skin=Skin \"A\".swf|skinBackgroundColor=#666666|skinBackgroundAlpha=0.85"
                                 "|autoPlay=true|VideoPlayback|64x48|" + centre;

    // Import Video, a local file: the preview script.
    auto wizard = std::make_unique<WizardDriver>(answer(u""));
    ASSERT_TRUE(h.Choose({"File", "Import", "Import Video..."}));
    EXPECT_EQ(Script(kPlacedComponent), expected);
    CString undo;
    ASSERT_TRUE(view->CanEditUndo(undo));
    EXPECT_EQ(undo.ToUtf8(), "Undo Import");
    doc->Undo();
    EXPECT_EQ(Script(u"return ks.getDocumentDOM().getTimeline().layers[0].frames[0].elements.length + ' ' +"
                     u" ks.getDocumentDOM().library.items.length;"),
              "0 0");

    // File > Import of the same file runs the other script: missing at
    // first, then shipped.
    ASSERT_TRUE(h.ChooseWithFiles({"File", "Import", "Import to Stage..."}, {clip}));
    EXPECT_EQ(Script(u"return ks.getDocumentDOM().getTimeline().layers[0].frames[0].elements.length;"), "0");
    fs::copy_file(shipped / "DeployVideo.jsks", plain, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(h.ChooseWithFiles({"File", "Import", "Import to Stage..."}, {clip}));
    // Import to Stage then centres what it placed in the visible area.
    const std::string placed = Script(kPlacedComponent);
    const std::string withoutCentre = expected.substr(0, expected.rfind('|') + 1);
    EXPECT_EQ(placed.substr(0, withoutCentre.size()), withoutCentre) << placed;
    EXPECT_EQ(placed.substr(withoutCentre.size(), 4), centre.substr(0, 4)) << placed;
    ASSERT_TRUE(view->CanEditUndo(undo));
    EXPECT_EQ(undo.ToUtf8(), "Undo Import");
    doc->Undo();

    // A video on a streaming server: the URL as it is, and the default size.
    wizard.reset();
    wizard = std::make_unique<WizardDriver>(answer(u"rtmp://host/app/clip.flv"));
    ASSERT_TRUE(h.Choose({"File", "Import", "Import Video..."}));
    EXPECT_EQ(Script(kPlacedComponent),
              "source=rtmp://host/app/clip.flv|skin=Skin \"A\".swf|skinBackgroundColor=#666666"
              "|skinBackgroundAlpha=0.85|autoPlay=true|VideoPlayback|320x240|" + centre);
    doc->Undo();

    // A skin of the application's skins folder chosen in the list, in a
    // colour of the author's: its file name, that colour and alpha.
    const fs::path appSkins = SketchUtilities::GetConfigurationPath("$$$/private/IDS_SKIN_DIR=VUDUvavaror Skins", true,
                                                                    SketchUtilities::kAppConfig)
                                  .ToUtf8();
    ASSERT_FALSE(appSkins.empty());
    fs::create_directories(appSkins);
    // The application's folder is shared by the test processes: a name of this one's.
    const std::string shippedName = "Shipped" + std::to_string(::getpid()) + ".swf";
    std::ofstream(appSkins / shippedName, std::ios::binary) << "FWS";
    bool listed = false, colourOffered = false;
    wizard.reset();
    wizard = std::make_unique<WizardDriver>([&](WizardDriver& w) {
        w.Click("IDC_VIDIMP_SEDRIN_SELECT_FILE_BROWSE");
        w.Next();
        auto* skins = w.Find<nubraui::controls::UI_Popup>("UI_POPUP_SKIN");
        auto* swatch = w.Find<nubraui::controls::UI_ColorSwatchButton>("UI_SKIN_COLOR");
        ASSERT_TRUE(skins && swatch);
        const auto& items = skins->GetItems();
        const auto entry = std::find(items.begin(), items.end(), CString::FromUtf8(shippedName).Str());
        listed = entry != items.end();
        if (listed)
            skins->UI_UserChangedValue(static_cast<double>(entry - items.begin()));
        colourOffered = swatch->IsEnabled();
        swatch->SetColor(nubraui::drawbot::ColorRGBA{0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 0.5f});
        swatch->SendChangedMessage();
        w.Next();
        w.Next();
    });
    ASSERT_TRUE(h.Choose({"File", "Import", "Import Video..."}));
    fs::remove(appSkins / shippedName);
    EXPECT_TRUE(listed);
    EXPECT_TRUE(colourOffered);
    EXPECT_EQ(Script(kPlacedComponent), "source=" + content + "|skin=" + shippedName +
                                            "|skinBackgroundColor=#336699|skinBackgroundAlpha=0.5"
                                            "|autoPlay=true|VideoPlayback|64x48|" + centre);
    doc->Undo();

    // Without the component: nothing placed, and the message names it.
    fs::remove(package);
    JSObjComponentPanel::ReloadComponents();
    alerts.texts.clear();
    ASSERT_TRUE(h.Choose({"File", "Import", "Import Video..."}));
    wizard.reset();
    nubraui::dialogs::SetFileDialogBackend(previousFiles);
    EXPECT_EQ(Script(u"var d = ks.getDocumentDOM(); return d.getTimeline().layers[0].frames[0].elements.length + ' ' +"
                     u" d.library.items.length;"),
              "0 0");
    bool told = false;
    for (const auto& text : alerts.texts)
        told = told || CString(text).ToUtf8().find("Video/VideoPlayback\" could not be placed") != std::string::npos;
    EXPECT_TRUE(told) << (alerts.texts.empty() ? std::string("no message") : CString(alerts.texts[0]).ToUtf8());
    fs::remove(preview);
    fs::remove(plain);
}


std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A skin of the user's skins folder on the wizard's skin page, played by the
// skin loader movie on the web player: the preview asks the skin for its
// size and colour support, and the answers come back through the player, so
// the page names the skin's minimum size and offers the colour swatch; the
// preview shows the skin in the colour the page sent (#666666 at 0.85 over
// the loader's white), centred, with white around it.
TEST(ImportVideoWindow, TheSkinPageShowsASkinsSizeAndColourThroughTheWebPlayer)
{
    const fs::path folder = kestotest::ScratchFolder("import-video-skin-preview");
    const fs::path clip = WriteClip(folder / "clip.flv");
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_import_tests");

    // The skin: the loader's own document with a document class that is a
    // skin of 200 by 120, at least that size, that takes a colour.
    const fs::path source = folder / "skin";
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / ".." / "resources" / "skinloader", source, fs::copy_options::recursive);
    {
        std::string document = ReadAll(source / "DOMDocument.xml");
        const std::string size = "width=\"480\" height=\"200\"";
        ASSERT_NE(document.find(size), std::string::npos);
        document.replace(document.find(size), size.size(), "width=\"200\" height=\"120\"");
        std::ofstream(source / "DOMDocument.xml", std::ios::binary) << document;
    }
    // A class name of its own: the loader's own class would stand for it.
    {
        std::string settings = ReadAll(source / "PublishSettings.xml");
        const std::string documentClass = "<DocumentClass>SkinLoader</DocumentClass>";
        ASSERT_NE(settings.find(documentClass), std::string::npos);
        settings.replace(settings.find(documentClass), documentClass.size(), "<DocumentClass>TestSkin</DocumentClass>");
        std::ofstream(source / "PublishSettings.xml", std::ios::binary) << settings;
    }
    fs::remove(source / "SkinLoader.as");
    std::ofstream(source / "TestSkin.as", std::ios::binary)
        << "package {\n  import kesto.display.MovieClip;\n"
           "  public class TestSkin extends MovieClip {\n"
           "    public var minWidth:Number = 200;\n    public var minHeight:Number = 120;\n"
           "    public var colorMe:Boolean = true;\n"
           "    public function TestSkin() { setColor(0xFF0000, 1); }\n"
           "    public function setColor(color:Number, alpha:Number):void {\n"
           "      graphics.clear();\n      graphics.beginFill(color, alpha);\n"
           "      graphics.drawRect(0, 0, 200, 120);\n      graphics.endFill();\n    }\n  }\n}\n";
    const fs::path skins = SketchUtilities::GetConfigurationPath("$$$/private/IDS_SKIN_DIR=VUDUvavaror Skins", true,
                                                                 SketchUtilities::kUserConfig)
                               .ToUtf8();
    ASSERT_FALSE(skins.empty());
    fs::create_directories(skins);
    const fs::path skin = skins / "TestSkin.swf";
    const std::string publish = std::string("'") + KESTO_PROGRAM + "' --publish '" +
                                (source / "SkinLoaderAS3.xks").string() + "' '" + skin.string() + "' > '" +
                                (folder / "publish.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(publish.c_str()), 0) << ReadAll(folder / "publish.txt");

    ASSERT_TRUE(h.Choose({"File", "New..."}));
    auto previousFiles = AnswerFileDialogsWith(clip);
    kestotest::ShownDialogs dialogs;
    std::u16string sizeText;
    bool swatchOn = false, shown = false;
    QImage grab;
    dialogs.WhenShown([&](QDialog& window) {
        shown = true;
        auto click = [&](const char* name) {
            auto* button = dialogs.Control<nubraui::controls::UI_TextButton>(name);
            ASSERT_TRUE(button && button->IsEnabled()) << name;
            button->Click();
            QCoreApplication::processEvents();
        };
        click("IDC_VIDIMP_SEDRIN_SELECT_FILE_BROWSE");
        click("UI_OK");
        auto* list = dialogs.Control<nubraui::controls::UI_Popup>("UI_POPUP_SKIN");
        auto* text = dialogs.Control<nubraui::controls::UI_StaticText>("UI_WIDTH_HEIGHT");
        auto* swatch = dialogs.Control<nubraui::controls::UI_View>("UI_SKIN_COLOR");
        auto* preview = dialogs.Control<tarvel::PlayerPreview>("UI_PREVIEW");
        if (!list || !text || !swatch || !preview) {
            ADD_FAILURE() << "not the skin page";
            return dialogs.current->RequestCancel();
        }
        const auto& items = list->GetItems();
        const auto entry = std::find(items.begin(), items.end(), u"TestSkin.swf");
        if (entry == items.end()) {
            ADD_FAILURE() << "the skin is not listed";
            return dialogs.current->RequestCancel();
        }
        // The author chooses once the loader movie is running.
        QElapsedTimer start;
        start.start();
        while (start.elapsed() < 20000 &&
               !(preview->GetPlayerInstance() && preview->GetPlayerInstance()->QXP_IsRunning())) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
        }
        list->UI_UserChangedValue(static_cast<double>(entry - items.begin()));
        const std::u16string expected = u"Minimum width: 200    Minimum height: 120";
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000 && !(text->GetText() == expected && swatch->IsEnabled())) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
        }
        sizeText = text->GetText();
        swatchOn = swatch->IsEnabled();
        auto* host = preview->GetPlayerView()
                         ? static_cast<QWidget*>(preview->GetPlayerView()->GetPlatformWindow(true))
                         : nullptr;
        if (host) {
            // The skin is painted a frame or two after its answers.
            for (int i = 0; i < 40; ++i) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                QThread::msleep(20);
                grab = host->grab().toImage().convertToFormat(QImage::Format_RGB32);
                const QRgb centre = grab.pixel(grab.width() / 2, grab.height() / 2);
                if (std::abs(qRed(centre) - 125) < 16 && qRed(centre) == qGreen(centre))
                    break;
            }
            grab.save(QString::fromStdString((folder / "skin-page.png").string()));
            window.grab().save(QString::fromStdString((folder / "skin-page-window.png").string()));
        }
        dialogs.current->RequestCancel();
    });
    ASSERT_TRUE(h.Choose({"File", "Import", "Import Video..."}));
    nubraui::dialogs::SetFileDialogBackend(previousFiles);
    fs::remove(skin);
    ASSERT_TRUE(shown);
    EXPECT_EQ(CString(sizeText).ToUtf8(), "Minimum width: 200    Minimum height: 120");
    EXPECT_TRUE(swatchOn) << "the skin takes a colour";
    ASSERT_FALSE(grab.isNull());
    // The skin in the page's colour at the centre, white beside it.
    const QRgb centre = grab.pixel(grab.width() / 2, grab.height() / 2);
    EXPECT_NEAR(qRed(centre), 125, 16) << std::hex << centre;
    EXPECT_EQ(qRed(centre), qGreen(centre));
    EXPECT_EQ(qGreen(centre), qBlue(centre));
    EXPECT_EQ(grab.pixel(2, 2) & 0xFFFFFF, 0xFFFFFFu);
}
}  // namespace

// A video the player cannot play: Launch, which asks to save the untitled
// document and says why, hands it to the stand-alone encoder and clears the
// wizard's file; once the presets reached the
// document and four seconds passed, it is encoded with the default preset
// of the document's player (the one that keeps the source's size) at the
// document's frame rate for embedding, and the author browses to the
// encoded FLV, which is imported.
TEST(ImportVideoWindow, ALaunchedEncoderEncodesTheFileForTheAuthorToImport)
{
    const fs::path folder = kestotest::ScratchFolder("import-video-encoded");
    const fs::path source = folder / "take.mp4";
    ASSERT_TRUE(sedrintest::WriteSourceVideo(source.string(), 160, 120, 50, 25, sedrintest::Sound::kTone));
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_import_tests");
    ASSERT_TRUE(h.Choose({"File", "New..."}));
    CSketchView* view = h.ActiveStage()->GetSketchView();
    CSketchDoc* doc = view->GetDocument();
    const int documentRate = doc->GetFrameRate() >> 16;

    fs::path browsed = source;
    int saveAsked = 0;
    // The MP4 browsed to for embedding is said to be no FLV file; the first
    // launch asks to save the untitled document, Yes, then the Save As is
    // declined; the second launch asks again, No.
    alerts.answers = {1, alertstyle::kAnswerYes, alertstyle::kAnswerNo};
    auto previousFiles = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind kind, const nubraui::dialogs::FileDialogRequest&) {
            nubraui::dialogs::FileDialogResult result;
            // The launch's Save As: declined.
            if (kind == nubraui::dialogs::FileDialogKind::kSaveAs) {
                ++saveAsked;
                return result;
            }
            result.chosen = true;
            result.paths = {kestotest::U16(browsed)};
            return result;
        });
    std::string afterLaunch, encodedPath, preset;
    int ticksBeforeEncode = -1;
    bool ran = false, secondEncode = true;
    {
        WizardDriver wizard([&](WizardDriver& w) {
            w.Radio("UI_KESTORADIO_VIDIMP_SEDRIN_DEPLOY_EMBED");
            w.Click("IDC_VIDIMP_SEDRIN_SELECT_FILE_BROWSE");
            EXPECT_FALSE(w.NextEnabled());
            w.Click("IDC_VIDIMP_SEDRIN_LAUNCH");
            afterLaunch = CString(w.CurrentFile()).ToUtf8();
            EXPECT_TRUE(CExtSedrin::StandAloneEncoder()) << tarvel::dialogs::StandAloneEncoderFault().ToUtf8();
            auto* page = tarvel::model::VideoImportSelectPageModel::pTimerHandler;
            ASSERT_TRUE(page);
            const int before = CExtSedrin::LastEncodeJob();
            // The polling steps, one a second: the encode is asked once.
            for (int i = 0; i < 600; ++i) {
                page->TimerFunc();
                if (ticksBeforeEncode < 0 && CExtSedrin::LastEncodeJob() != before)
                    ticksBeforeEncode = i + 1;
                if (ticksBeforeEncode > 0) {
                    const sedrin::Job job = CExtSedrin::EncodeJob(CExtSedrin::LastEncodeJob());
                    if (job.state != sedrin::Job::kQueued && job.state != sedrin::Job::kRunning) {
                        encodedPath = job.output;
                        break;
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            preset = page->Wizard()->GetEncoder().m_preset.ToUtf8();
            ASSERT_FALSE(encodedPath.empty());
            // A second launch while the encoder runs encodes nothing more.
            const int encodes = CExtSedrin::LastEncodeJob();
            w.Click("IDC_VIDIMP_SEDRIN_LAUNCH");
            for (int i = 0; i < 8; ++i)
                page->TimerFunc();
            secondEncode = CExtSedrin::LastEncodeJob() != encodes;
            browsed = encodedPath;
            w.Click("IDC_VIDIMP_SEDRIN_SELECT_FILE_BROWSE");
            w.Next();
            w.Box("IDC_VIDIMP_SEDRIN_EMBED_INCLUDEAUDIO", false);
            w.Next();
            w.Next();
        });
        ran = h.Choose({"File", "Import", "Import Video..."});
    }
    nubraui::dialogs::SetFileDialogBackend(previousFiles);
    ASSERT_TRUE(ran);
    EXPECT_EQ(afterLaunch, " ");
    EXPECT_EQ(saveAsked, 1);
    EXPECT_FALSE(secondEncode);
    // Not before the fifth tick.
    EXPECT_GE(ticksBeforeEncode, 5);
    EXPECT_EQ(preset, "FLV - H.263 at the source's size, 24 fps (700 kbit/s)");
    // Encoded beside the source (the document was not saved).
    EXPECT_EQ(encodedPath, (folder / "take.flv").string());
    ASSERT_TRUE(fs::exists(folder / "take.flv"));

    CMediaElem* item = MediaDocument::GetFirstMedia(doc);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetLabel().ToUtf8(), "take.flv");
    ASSERT_TRUE(item->IsMediaVideoStream());
    auto* video = static_cast<CMediaVideoStream*>(item);
    EXPECT_EQ(video->width, 160);
    EXPECT_EQ(video->height, 120);
    // Two seconds at the document's rate.
    EXPECT_NEAR(video->CountFrames(), 2 * documentRate, 1);
    // The MP4 browsed to for embedding is no FLV; each launch says why it
    // would save the document.
    ASSERT_EQ(alerts.texts.size(), 3u);
    EXPECT_NE(CString(alerts.texts.front()).ToUtf8().find("for embedded video. Please select an FLV file."), std::string::npos)
        << CString(alerts.texts.front()).ToUtf8();
    for (size_t i : {1u, 2u}) {
        const std::string asked = CString(alerts.texts[i]).ToUtf8();
        EXPECT_NE(asked.find("The encoder writes the encoded file into the document's folder, and this document has "
                             "not been saved yet. Save it now?"),
                  std::string::npos)
            << asked;
        EXPECT_NE(asked.find("No has the encoded file written beside the source file."), std::string::npos) << asked;
        EXPECT_TRUE(alerts.flags[i] & alertstyle::kYesNo);
    }
}

// Import to Library of an H.264 file: the file cannot be embedded as it
// stands, so the message says it is encoded first and offers it; Yes
// encodes it with the preset of the document's player that keeps the
// source's 160 by 120 and opens the video import wizard on the encoded
// file; the wizard cancelled, nothing is in the library.
TEST(ImportVideoWindow, ImportToLibraryOfAnMp4OffersToEncodeItAtItsOwnSize)
{
    const fs::path folder = kestotest::ScratchFolder("import-library-mp4");
    const fs::path source = folder / "clip.mp4";
    ASSERT_TRUE(sedrintest::WriteSourceVideo(source.string(), 160, 120, 25, 25, sedrintest::Sound::kNone));
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_import_tests");
    ASSERT_TRUE(h.Choose({"File", "New..."}));
    CSketchDoc* doc = h.ActiveStage()->GetSketchView()->GetDocument();
    // No: nothing opens, nothing is encoded or imported, nothing more is said.
    {
        WizardDriver unasked([](WizardDriver& w) { w.Cancel(); });
        alerts.answers = {alertstyle::kAnswerNo};
        ASSERT_TRUE(h.ChooseWithFiles({"File", "Import", "Import to Library..."}, {source}));
        EXPECT_EQ(unasked.runs, 0);
        EXPECT_EQ(alerts.texts.size(), 1u);
        EXPECT_FALSE(fs::exists(folder / "clip.flv"));
        EXPECT_FALSE(MediaDocument::GetFirstMedia(doc));
        alerts.texts.clear();
        alerts.flags.clear();
    }
    alerts.answers = {alertstyle::kAnswerYes};
    std::string fileShown, preset;
    {
        WizardDriver wizard([&](WizardDriver& w) {
            fileShown = CString(w.CurrentFile()).ToUtf8();
            auto* page = tarvel::model::VideoImportSelectPageModel::pTimerHandler;
            ASSERT_TRUE(page);
            preset = page->Wizard()->GetEncoder().m_preset.ToUtf8();
            w.Cancel();
        });
        ASSERT_TRUE(h.ChooseWithFiles({"File", "Import", "Import to Library..."}, {source}));
        EXPECT_EQ(wizard.runs, 1);
    }
    ASSERT_EQ(alerts.texts.size(), 1u);
    const std::string asked = CString(alerts.texts.front()).ToUtf8();
    EXPECT_NE(asked.find("cannot be embedded as it stands: it is encoded into FLV first, with the encoder this "
                         "program carries. Encode it now into " + (folder / "clip.flv").string() + "?"),
              std::string::npos)
        << asked;
    EXPECT_TRUE(alerts.flags.front() & alertstyle::kYesNo) << asked;
    EXPECT_EQ(fileShown, (folder / "clip.flv").string()) << "the wizard opens on the encoded file";
    EXPECT_EQ(preset, "FLV - H.263 at the source's size, 24 fps (700 kbit/s)");
    ASSERT_TRUE(fs::exists(folder / "clip.flv"));
    tarvel::CuePointsModel measured;
    measured.SetWantDimensions(true);
    measured.SetContentPath(kestotest::U16(folder / "clip.flv").c_str());
    ASSERT_EQ(tarvel::dialogs::DoFLVLoadDimDialog(measured), 1);
    EXPECT_EQ(measured.m_width, 160);
    EXPECT_EQ(measured.m_height, 120);
    // The wizard cancelled, nothing is in the library.
    EXPECT_FALSE(MediaDocument::GetFirstMedia(doc));
}

namespace {

std::string FileText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// A video component's content path set in the Properties panel reaches the
// published movie: the Components example's gauge, given a content path
// parameter (and its setter), takes the path of a clip beside the document
// in the content path dialog; the document saved and published by the
// program, python3-yaswfp finds the path among the string constants of the
// movie's code, and the parameter holds it after reopening.
TEST(ImportVideoWindow, AComponentsContentPathFromThePropertiesPanelIsPublished)
{
    const fs::path folder = kestotest::ScratchFolder("video-component-content-path");
    const fs::path example = folder / "Components";
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Components", example, fs::copy_options::recursive);
    const fs::path clip = example / "clip.flv";
    fs::copy_file(fs::path(KESTO_EXAMPLES_DIR) / "Import" / "sources" / "clip.flv", clip);
    // The parameter on the definition and on gauge1, and the class's setter.
    const std::string property =
        "   <property id=\"contentPath\">\n      <Inspectable name=\"contentPath\" variable=\"contentPath\" "
        "category=\"\" verbose=\"0\" defaultValue=\"\" type=\"Video Content Path\" "
        "uuid=\"9a6c1d20-5b7e-4f31-8c02-6d1e0a4b7f05\"/>\n   </property>\n";
    for (const fs::path& file : {example / "LIBRARY" / "Gauge.xml", example / "DOMDocument.xml"}) {
        std::string text = FileText(file);
        const size_t end = text.find("]]></property27>");
        ASSERT_NE(end, std::string::npos) << file;
        text.insert(end, property);
        std::ofstream(file, std::ios::binary) << text;
    }
    {
        std::string source = FileText(example / "ui" / "Gauge.as");
        const size_t at = source.find("        [Inspectable(defaultValue=\"100\")]");
        ASSERT_NE(at, std::string::npos);
        source.insert(at, "        public function set contentPath(value:String):void { trace(\"contentPath=\" + value); }\n"
                          "        public function get contentPath():String { return \"\"; }\n");
        std::ofstream(example / "ui" / "Gauge.as", std::ios::binary) << source;
    }

    const fs::path document = example / "Components.xks";
    AppWindowHarness h("kesto_shell_import_tests");
    kestopro::BaseDocument* opened = h.Open(document);
    ASSERT_TRUE(opened && h.ActiveStage());
    auto* panel =
        dynamic_cast<tarvel::PIPanel*>(pellowhost::PanelManager::Instance().GetPanel(tarvel::PIPanel::kID).get());
    ASSERT_TRUE(panel && panel->GetInspector());
    tarvel::PropertyInspector* inspector = panel->GetInspector();
    // The gauge sits at (200, 180), 120 by 40.
    h.ClickStage(SPOINT{260 * 20, 200 * 20});
    h.SettleUntil([&] { return inspector->GetSelectionType() == tarvel::kSelectionTypeComponent; });
    ASSERT_EQ(inspector->GetSelectionType(), tarvel::kSelectionTypeComponent);
    auto section = std::dynamic_pointer_cast<tarvel::PIComponentParametersSection>(
        inspector->AcquireInspectorSection(tarvel::PIComponentParametersSection::kSectionType));
    ASSERT_TRUE(section && section->GetRows().size() == 5u);
    auto* pathRow = section->GetRows().back().get();
    section->OnRowVisibilityChanged(pathRow, true);
    auto* button = section->GetValueControl(pathRow);
    ASSERT_TRUE(button && button->IsEnabled());
    CPicObj* target = section->GetParametersController()->GetComponentModel()->GetTarget();
    ASSERT_TRUE(target && target->GetCPicSymbolPtr());
    CPicSymbol* gauge = target->GetCPicSymbolPtr();
    const auto contentPath = [](CPicSymbol* symbol) {
        for (const NameValueInfo& p : symbol->GetPropertyInstance().m_instanceProps.m_params)
            if (p.m_name == CString(u"contentPath"))
                return p.m_value.GetValue().ToUtf8();
        return std::string("(missing)");
    };
    ASSERT_EQ(contentPath(gauge), "");

    kestotest::ShownDialogs dialogs;
    bool typed = false;
    dialogs.WhenShown([&](QDialog&) {
        auto* field = dialogs.Control<nubraui::controls::UI_TextEdit>("ID_ContentPath_Edit");
        if (field) {
            field->UI_UserEditedText(kestotest::U16(clip));
            typed = true;
        }
        dialogs.current->RequestDefault();
    });
    section->ComponentValueInfoButtonChanged(button);
    h.Settle();
    ASSERT_TRUE(typed);
    ASSERT_EQ(contentPath(gauge), clip.string());
    ASSERT_TRUE(opened->Save());

    const fs::path movie = folder / "Gauge.swf";
    const std::string publish = std::string("'") + KESTO_PROGRAM + "' --publish '" + document.string() + "' '" +
                                movie.string() + "' > '" + (folder / "publish.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(publish.c_str()), 0) << FileText(folder / "publish.txt");
    std::vector<std::string> strings;
    if (FILE* pipe =
            ::popen(("/usr/bin/python3 '" KESTO_YASWFP_ABC_STRINGS_SCRIPT "' '" + movie.string() + "'").c_str(), "r")) {
        char buffer[4096];
        std::string read;
        while (std::fgets(buffer, sizeof buffer, pipe))
            read += buffer;
        ::pclose(pipe);
        std::istringstream lines(read);
        for (std::string line; std::getline(lines, line);)
            strings.push_back(line);
    }
    ASSERT_FALSE(strings.empty()) << "python3-yaswfp read no code from " << movie;
    EXPECT_NE(std::find(strings.begin(), strings.end(), clip.string()), strings.end());
    EXPECT_NE(std::find(strings.begin(), strings.end(), "contentPath"), strings.end());

    ASSERT_TRUE(h.Choose({"File", "Close"}));
    ASSERT_TRUE(h.Open(document));
    CPicSymbol* reopened = nullptr;
    CPicPage* content = h.ActiveStage()->GetSketchView()->GetDocument()->GetFirstPage()->GetContent();
    for (CPicObj* layer = content->GetFirstChild(); layer; layer = layer->GetNext())
        for (CPicObj* frame = layer->GetFirstChild(); frame; frame = frame->GetNext())
            for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext())
                if (CPicSymbol* s = object->GetCPicSymbolPtr(); s && s->GetInstanceName() == CString(u"gauge1"))
                    reopened = s;
    ASSERT_TRUE(reopened);
    EXPECT_EQ(contentPath(reopened), clip.string());
}

// The playback component as the deployment places it, with the parameters
// of every video type, in the Properties panel: the content path and skin
// show value buttons, the cue points and the preview read-only texts; the
// content path button's dialog, given another clip, stores its path and
// resets the preview to "None" as one "Instance Property" step, which one
// Undo takes back; given the clip at a web address, it reads its size there
// too, and an address that refuses leaves the clip as it was.
TEST(ImportVideoWindow, ThePlacedPlaybackComponentTakesAnotherClipThroughItsContentPathButton)
{
    const fs::path folder = kestotest::ScratchFolder("import-video-component-content-path");
    const fs::path clip = WriteClip(folder / "clip.flv");
    const fs::path other = WriteClip(folder / "other.flv");
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_import_tests");
    fs::path package;
    InstallPlaybackComponent(h,
                             {
                                 {u"source", ValueInfo::kValueTypeVideoContentPath, u""},
                                 {u"skin", ValueInfo::kValueTypeVideoSkin, u""},
                                 {u"cuePoints", ValueInfo::kValueTypeVideoCuePoints, u""},
                                 {u"preview", ValueInfo::kValueTypeVideoPreview, u"Frame"},
                                 {u"skinBackgroundColor", ValueInfo::kValueTypeColor, u"#000000"},
                                 {u"skinBackgroundAlpha", ValueInfo::kValueTypeNumber, u"1"},
                                 {u"autoPlay", ValueInfo::kValueTypeBoolean, u"true"},
                             },
                             package);
    ASSERT_FALSE(package.empty());

    // Import Video of the clip, deployed as the playback component.
    ASSERT_TRUE(h.Choose({"File", "New..."}));
    CSketchView* view = h.ActiveStage()->GetSketchView();
    CSketchDoc* doc = view->GetDocument();
    const fs::path preview = CVideoImport::DeploymentScriptPath(true).ToUtf8();
    fs::create_directories(preview.parent_path());
    fs::copy_file(fs::path(KESTO_EXAMPLES_DIR) / ".." / "resources" / "firstrun" / "JavaScript" /
                      "DeployVideoPreview.jsks",
                  preview, fs::copy_options::overwrite_existing);
    {
        auto previousFiles = AnswerFileDialogsWith(clip);
        WizardDriver wizard([](WizardDriver& w) {
            w.Click("IDC_VIDIMP_SEDRIN_SELECT_FILE_BROWSE");
            w.Next();
            w.Next();
            w.Next();
        });
        ASSERT_TRUE(h.Choose({"File", "Import", "Import Video..."}));
        nubraui::dialogs::SetFileDialogBackend(previousFiles);
        EXPECT_EQ(wizard.runs, 1);
    }
    const std::string placed = CVideoImport::ComponentContentPath(*doc, CString::FromUtf8(clip.string()),
                                                                  CString()).ToUtf8();

    auto* panel =
        dynamic_cast<tarvel::PIPanel*>(pellowhost::PanelManager::Instance().GetPanel(tarvel::PIPanel::kID).get());
    ASSERT_TRUE(panel && panel->GetInspector());
    tarvel::PropertyInspector* inspector = panel->GetInspector();
    h.SettleUntil([&] { return inspector->GetSelectionType() == tarvel::kSelectionTypeComponent; });
    ASSERT_EQ(inspector->GetSelectionType(), tarvel::kSelectionTypeComponent) << "the placed component is selected";
    auto section = std::dynamic_pointer_cast<tarvel::PIComponentParametersSection>(
        inspector->AcquireInspectorSection(tarvel::PIComponentParametersSection::kSectionType));
    ASSERT_TRUE(section && section->GetParametersController());
    CPicObj* target = section->GetParametersController()->GetComponentModel()->GetTarget();
    ASSERT_TRUE(target && target->GetCPicSymbolPtr());
    CPicSymbol* component = target->GetCPicSymbolPtr();
    const auto value = [&](const char16_t* name) {
        for (const NameValueInfo& p : component->GetPropertyInstance().m_instanceProps.m_params)
            if (p.m_name == CString(name))
                return p.m_value.GetValue().ToUtf8();
        return std::string("(missing)");
    };
    ASSERT_EQ(value(u"source"), placed);
    // A preview frame chosen for the placed clip.
    EXPECT_EQ(value(u"preview"), "None");
    for (NameValueInfo& p : component->GetPropertyInstance().m_instanceProps.m_params)
        if (p.m_name == CString(u"preview"))
            p.m_value.SetValue(CString(u"Frame"));
    section->GetParametersController()->GetComponentModel()->UpdateModel();
    ASSERT_EQ(value(u"preview"), "Frame");

    // The rows and what each shows.
    tarvel::PIComponentParametersSection::TreeRow* sourceRow = nullptr;
    std::vector<std::string> names, controls;
    for (const auto& row : section->GetRows()) {
        const std::string name = section->RecordOf(row.get())->name.ToUtf8();
        names.push_back(name);
        section->OnRowVisibilityChanged(row.get(), true);
        nubraui::controls::UI_View* control = section->GetValueControl(row.get());
        if (dynamic_cast<tarvel::KestoTextPictureButton*>(control))
            controls.push_back(control->IsEnabled() ? "button" : "disabled button");
        else if (dynamic_cast<nubraui::controls::UI_StaticText*>(control))
            controls.push_back("text");
        else
            controls.push_back(control ? "other" : "none");
        if (name == "source")
            sourceRow = row.get();
    }
    EXPECT_EQ(names, (std::vector<std::string>{"source", "skin", "cuePoints", "preview", "skinBackgroundColor",
                                               "skinBackgroundAlpha", "autoPlay"}));
    ASSERT_GE(controls.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(controls.begin(), controls.begin() + 4),
              (std::vector<std::string>{"button", "button", "text", "text"}));
    ASSERT_TRUE(sourceRow);
    auto* button = dynamic_cast<tarvel::KestoTextPictureButton*>(section->GetValueControl(sourceRow));
    ASSERT_TRUE(button);
    EXPECT_EQ(CString(button->GetTextChild()->GetText()).ToUtf8(), placed) << "the button shows the path";
    if (QWidget* shown = h.window->GetPanels()->GetPresenter().ViewOf(panel->GetHostWidget())) {
        shown->repaint();
        h.Settle();
        shown->grab().toImage().save(
            QString::fromStdString((folder / "playback-component-parameters.png").string()));
    }

    // The button's dialog, given the other clip.
    kestotest::ShownDialogs dialogs;
    bool typed = false;
    dialogs.WhenShown([&](QDialog&) {
        auto* field = dialogs.Control<nubraui::controls::UI_TextEdit>("ID_ContentPath_Edit");
        if (field) {
            field->UI_UserEditedText(kestotest::U16(other));
            typed = true;
        }
        dialogs.current->RequestDefault();
    });
    button->UI_UserChangedValue(1);
    h.Settle();
    ASSERT_TRUE(typed) << "the content path dialog opened";
    EXPECT_EQ(value(u"source"), other.string());
    EXPECT_EQ(value(u"preview"), "None") << "a new clip that reports its size";
    CString undoText;
    ASSERT_TRUE(view->CanEditUndo(undoText));
    EXPECT_EQ(undoText.ToUtf8(), "Undo Instance Property");
    doc->Undo();
    EXPECT_EQ(value(u"source"), placed) << "one Undo takes both back";
    EXPECT_EQ(value(u"preview"), "Frame");

    // The button's dialog given the other clip at a web address (a server
    // of the test's own): the wait reads its size there. An address that
    // refuses: the Output panel says so and the component keeps its clip.
    std::string served;
    {
        std::ifstream in(other, std::ios::binary);
        served.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    LocalHttpServer server([&](const SeenRequest& request) {
        return request.path == "/clips/other.flv" ? Answer{200, {"Content-Type: video/x-flv"}, served}
                                                  : Answer{404, {}, {}};
    });
    const kestotest::LoopbackPort refusing(false);
    const std::string address = server.Address() + "/clips/other.flv";
    kestotest::OutputLines output;
    const struct {
        std::string typed;
        std::string source;
        const char* output;  // a line the Output panel shows, or null
    } addresses[] = {
        {address, address, nullptr},
        {refusing.Address("http") + "/clips/other.flv", address,
         "NetStream.Play.StreamNotFound : Corvane Kesto tried to play a live or recorded stream that does not exist. "
         "Source can't be found."},
    };
    for (const auto& at : addresses) {
        SCOPED_TRACE(at.typed);
        typed = false;
        for (NameValueInfo& p : component->GetPropertyInstance().m_instanceProps.m_params)
            if (p.m_name == CString(u"preview"))
                p.m_value.SetValue(CString(u"Frame"));
        section->GetParametersController()->GetComponentModel()->UpdateModel();
        dialogs.WhenShown([&](QDialog&) {
            if (auto* field = dialogs.Control<nubraui::controls::UI_TextEdit>("ID_ContentPath_Edit")) {
                field->UI_UserEditedText(CString::FromUtf8(at.typed).Str());
                typed = true;
                dialogs.current->RequestDefault();
            }
        });
        button->UI_UserChangedValue(1);
        h.Settle();
        ASSERT_TRUE(typed) << "the content path dialog opened";
        EXPECT_EQ(value(u"source"), at.source);
        if (!at.output) {
            EXPECT_EQ(value(u"preview"), "None") << "the clip at the address reported its size";
            EXPECT_FALSE(server.Requests().empty());
        } else {
            EXPECT_EQ(output.Count(at.output), 1u);
        }
    }
    fs::remove(preview);
    fs::remove(package);
}
