// Measuring a video at a web or streaming address: a server of the test's
// own on 127.0.0.1 serves the videos that the file tests measure, and the
// address reports what the file does; addresses that refuse, that never
// answer, that have no such video or hold no video, and addresses that
// would lead elsewhere end with the error the measuring movie gives.
#include "ImportExport/FLVLoadDim.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ImportExport/CuePointsModel.h"
#include "ImportExport/tests/FlvMetadataFixture.h"
#include "ImportExport/tests/ImportTestSupport.h"
#include "SettingsSync/tests/LocalHttpServer.h"
#include "sedrin/tests/SourceVideo.h"
#include "testing/LoopbackPorts.h"

namespace {

using namespace flvtest;

std::string ToText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The files by path, answering a range of one as a server that seeks does.
Answer Serve(const std::map<std::string, std::string>& files, const SeenRequest& request)
{
    const auto found = files.find(request.path);
    if (found == files.end())
        return Answer{404, {}, "no such file"};
    const std::string& body = found->second;
    if (const auto range = request.headers.find("range");
        range != request.headers.end() && range->second.rfind("bytes=", 0) == 0) {
        const size_t from = std::stoul(range->second.substr(6));
        if (from >= body.size())
            return Answer{416, {"Content-Range: bytes */" + std::to_string(body.size())}, {}};
        return Answer{206,
                      {"Accept-Ranges: bytes", "Content-Type: video/x-flv",
                       "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(body.size() - 1) + "/" +
                           std::to_string(body.size())},
                      body.substr(from)};
    }
    return Answer{200, {"Accept-Ranges: bytes", "Content-Type: video/x-flv"}, body};
}

tarvel::CuePointsModel ModelOf(const std::string& path)
{
    tarvel::CuePointsModel model;
    model.SetWantCuepoints(true);
    model.SetContentPath(CString::FromUtf8(path).Str().c_str());
    return model;
}

std::string Error(const char* status)
{
    return std::string("<invoke name=\"onError\" returntype=\"xml\"><arguments><string>&lt;status&gt;") + status +
           "&lt;/status&gt;</string></arguments></invoke>";
}

} // namespace

// The videos of the file tests, served: the address gives the calls the
// file gives (the FLV's metadata tag with its cue points, an FLV's XMP data
// tag, an MP4 whose index the reader seeks to at the end of the file), and
// the model takes the same size, metadata and cue points.
TEST(VideoAddress, AnAddressReportsWhatItsFileReports)
{
    const Bytes cues = FlvWithMetadata(MetadataBody());
    Bytes xmpBody;
    const std::string xmp = sedrintest::XmpPacket(
        "<dm:frameRate>f30</dm:frameRate>",
        "<rdf:li><rdf:Description dm:startTime=\"15\" dm:name=\"early\" dm:cuePointType=\"event\"/></rdf:li>");
    Str(xmpBody, "onXMPData");
    xmpBody.push_back(8);
    U32(xmpBody, 1);
    Key(xmpBody, "liveXML");
    xmpBody.push_back(12);
    U32(xmpBody, static_cast<uint32_t>(xmp.size()));
    xmpBody.insert(xmpBody.end(), xmp.begin(), xmp.end());
    End(xmpBody);
    const Bytes xmpFlv = FlvWithMetadata(xmpBody);
    const std::string mp4 = CString(importtest::WriteScratchFile("served.mp4", {})).ToUtf8();
    ASSERT_TRUE(sedrintest::WriteSourceVideo(mp4, 64, 48, 10, 10));
    ASSERT_TRUE(sedrintest::AppendXmpPacket(mp4, xmp));

    const std::map<std::string, std::string> files = {
        {"/cues.flv", ToText(cues)},
        {"/xmp.flv", ToText(xmpFlv)},
        {"/media/clip.mp4", ToText(importtest::ReadFile(mp4))},
    };
    LocalHttpServer server([&](const SeenRequest& request) { return Serve(files, request); });
    for (const auto& [path, body] : files) {
        SCOPED_TRACE(path);
        const std::string local =
            CString(importtest::WriteScratchFile("local-" + path.substr(path.rfind('/') + 1),
                                                 Bytes(body.begin(), body.end())))
                .ToUtf8();
        tarvel::CuePointsModel address = ModelOf(server.Address() + path);
        ASSERT_EQ(address.m_contentPathKind, 2) << "a remote address";
        const std::vector<std::string> calls = tarvel::dialogs::MeasuringReplies(address);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0].rfind("<invoke name=\"isReady\"", 0), 0u) << calls[0];
        EXPECT_EQ(calls, tarvel::dialogs::MeasuringReplies(ModelOf(local)));

        tarvel::CuePointsModel file = ModelOf(local);
        ASSERT_EQ(tarvel::dialogs::DoFLVLoadDimDialog(file), 1);
        ASSERT_EQ(tarvel::dialogs::DoFLVLoadDimDialog(address), 1);
        EXPECT_EQ(address.m_width, 64);
        EXPECT_EQ(address.m_height, 48);
        EXPECT_EQ((std::vector<std::string>{address.m_duration.ToUtf8(), address.m_videoFrameRate.ToUtf8(),
                                            address.m_videoCodecID.ToUtf8(), address.m_audioCodecID.ToUtf8(),
                                            address.m_avcProfile.ToUtf8(), address.m_avcLevel.ToUtf8()}),
                  (std::vector<std::string>{file.m_duration.ToUtf8(), file.m_videoFrameRate.ToUtf8(),
                                            file.m_videoCodecID.ToUtf8(), file.m_audioCodecID.ToUtf8(),
                                            file.m_avcProfile.ToUtf8(), file.m_avcLevel.ToUtf8()}));
        EXPECT_EQ(address.m_xmpCuePoints, path != "/cues.flv");
        ValueInfo read, expected;
        address.GetValue(read);
        file.GetValue(expected);
        EXPECT_EQ(read.ToXMLString(false).ToUtf8(), expected.ToXMLString(false).ToUtf8());
        EXPECT_FALSE(read.ToXMLString(false).IsEmpty()) << "cue points were read";
    }
    // The metadata tag's values, as the file test knows them.
    tarvel::CuePointsModel known = ModelOf(server.Address() + "/cues.flv");
    ASSERT_EQ(tarvel::dialogs::DoFLVLoadDimDialog(known), 1);
    EXPECT_EQ(known.m_audioCodecID.ToUtf8(), "10");
    EXPECT_EQ(known.m_avcProfile.ToUtf8(), "100");
    ASSERT_EQ(known.m_cuePoints.size(), 2u);
    EXPECT_EQ(known.m_cuePoints[0].name.ToUtf8(), "chapter, one");
    EXPECT_EQ(known.m_cuePoints[1].time, 2500u);
    for (const SeenRequest& request : server.Requests())
        EXPECT_EQ(request.method, "GET");
}

// Addresses that give no video: one that refuses, one that takes the
// connection and never answers (over each scheme read), one without the
// file, one whose file is no video; an address that redirects to a local
// file or to another scheme reads nothing there. Each ends with the error
// the measuring movie reports, the silent ones within the measuring's
// time (the reading stops there; the wait is bounded generously here).
// An address of another scheme, or one holding blanks or line breaks, is
// not read at all: no call, and the server hears nothing of it.
TEST(VideoAddress, AddressesWithoutAVideoEndWithTheirError)
{
    const kestotest::LoopbackPort refusing(false);
    const kestotest::LoopbackPort silent(true);
    ASSERT_NE(refusing.Port(), 0);
    ASSERT_NE(silent.Port(), 0);
    const std::string local = CString(importtest::WriteScratchFile("here.flv", FlvWithMetadata(MetadataBody()))).ToUtf8();
    LocalHttpServer server([&](const SeenRequest& request) {
        if (request.path == "/text.flv")
            return Answer{200, {"Content-Type: video/x-flv"}, "this is no video at all, only some words of text"};
        if (request.path == "/to-file.flv")
            return Answer{302, {"Location: file://" + local}, {}};
        if (request.path == "/to-https.flv")
            return Answer{302, {"Location: https://127.0.0.1:" + std::to_string(silent.Port()) + "/x.flv"}, {}};
        return Answer{404, {}, "no such file"};
    });
    const std::string notFound = Error("NetStream.Play.StreamNotFound");
    const std::string invalid = Error("NetStream.Play.FileStructureInvalid");
    const struct {
        std::string address;
        std::string call;  // empty: none
    } cases[] = {
        {refusing.Address("http") + "/clip.flv", notFound},
        {refusing.Address("https") + "/clip.flv", notFound},
        {refusing.Address("rtmp") + "/vod/clip.flv", notFound},
        {silent.Address("http") + "/clip.flv", notFound},
        {silent.Address("HTTPS") + "/clip.flv", notFound},
        {silent.Address("rtmp") + "/vod/clip.flv", notFound},
        {server.Address() + "/missing.flv", notFound},
        {server.Address() + "/text.flv", invalid},
        {server.Address() + "/to-file.flv", notFound},
        {server.Address() + "/to-https.flv", notFound},
        {"ftp://127.0.0.1:" + std::to_string(refusing.Port()) + "/clip.flv", ""},
        {server.Address() + "/a\r\nX-Other: 1\r\n/clip.flv", ""},
        {server.Address() + "/a b/clip.flv", ""},
    };
    // All at once, as the dialogs run them.
    std::vector<std::unique_ptr<tarvel::dialogs::MeasuringCalls>> readers;
    for (const auto& c : cases)
        readers.push_back(std::make_unique<tarvel::dialogs::MeasuringCalls>(ModelOf(c.address)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].address);
        ASSERT_TRUE(readers[i]->WaitFinished(std::chrono::seconds(60)));
        std::vector<std::string> calls;
        ASSERT_TRUE(readers[i]->Take(calls));
        EXPECT_EQ(calls, cases[i].call.empty() ? std::vector<std::string>{} : std::vector<std::string>{cases[i].call});
        EXPECT_FALSE(readers[i]->Take(calls)) << "taken once";
    }
    std::vector<std::string> heard;
    for (const SeenRequest& request : server.Requests())
        heard.push_back(request.path);
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"/missing.flv", "/text.flv", "/to-file.flv", "/to-https.flv"}));

    // Without the dialog: nothing read, the unknowns kept.
    tarvel::CuePointsModel model = ModelOf(silent.Address("http") + "/clip.flv");
    EXPECT_EQ(tarvel::dialogs::DoFLVLoadDimDialog(model), 0);
    EXPECT_EQ(model.m_width, -1);
    EXPECT_TRUE(model.m_duration.IsEmpty());
}
