// The cue points model (the parameter value form, the pending text, the
// merge with a component's cue points, the external call XML of one value)
// and the reading of an FLV file's metadata tag and cue points, and of the
// cue points of a video's XMP packet.
#include "ImportExport/CuePointsModel.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Components/ValueInfo.h"
#include "ImportExport/FLVLoadDim.h"
#include "ImportExport/FlvMetadata.h"
#include "ImportExport/XmpCuePoints.h"
#include "ImportExport/tests/FlvMetadataFixture.h"
#include "ImportExport/tests/ImportTestSupport.h"
#include "sedrin/tests/SourceVideo.h"

namespace {

using namespace flvtest;

// "time name type disabled" and "k=v" per parameter.
std::vector<std::string> Describe(const std::vector<tarvel::CuePoint>& points)
{
    std::vector<std::string> out;
    for (const tarvel::CuePoint& p : points) {
        std::string line = std::to_string(p.time) + " " + p.name.ToUtf8() + " " + std::to_string(p.type) + " " +
                           std::to_string(p.disabled != 0 ? 1 : 0);
        for (const auto& [name, value] : p.parameters)
            line += " " + name.ToUtf8() + "=" + value.ToUtf8();
        out.push_back(line);
    }
    return out;
}

std::vector<tarvel::CuePoint> Read(const char16_t* text)
{
    ValueInfo value;
    value.FromXMLString(CString(text), ValueInfo::kValueTypeVideoCuePoints, 0, false);
    std::vector<tarvel::CuePoint> out;
    tarvel::CuePointsModel::AddCuePoints(value, out);
    return out;
}

} // namespace

// The cue points as a component parameter value: none give an empty
// "Video Cue Points" value; written and read back, each keeps its name,
// time, type, disabled state and parameters (sorted by name, then value);
// read by position, with out-of-range numbers kept to 32 bits and a short
// list ending at the last whole cue point.
TEST(CuePointsValue, CuePointsGoIntoAParameterValueAndComeBack)
{
    tarvel::CuePointsModel model;
    ValueInfo value;
    value.SetType(ValueInfo::kValueTypeString);
    value.SetValue(CString(u"x"));
    model.GetValue(value);
    EXPECT_EQ(value.m_valueType, ValueInfo::kValueTypeVideoCuePoints);
    EXPECT_EQ(value.GetCount(), 0);
    EXPECT_TRUE(value.ToXMLString(false).IsEmpty());

    tarvel::CuePoint a;
    a.name = CString(u"a,\"b\"");
    a.time = 2500;
    a.type = 0;
    a.parameters = {{CString(u"k"), CString(u"v")}, {CString(u"a"), CString(u"2")}, {CString(u"a"), CString(u"10")}};
    tarvel::CuePoint b;
    b.name = CString(u"nav");
    b.time = 0xFFFFFFFFu;
    b.type = 1;
    b.disabled = 1;
    model.m_cuePoints = {a, b};
    model.GetValue(value);
    // Through the parameter text and back.
    const CString text = value.ToXMLString(false);
    ValueInfo read;
    read.FromXMLString(text, ValueInfo::kValueTypeVideoCuePoints, 0, false);
    std::vector<tarvel::CuePoint> points;
    tarvel::CuePointsModel::AddCuePoints(read, points);
    EXPECT_EQ(Describe(points),
              (std::vector<std::string>{"2500 a,\"b\" 0 0 a=10 a=2 k=v", "4294967295 nav 1 1"}))
        << text.ToUtf8();

    // Read by position: "d" 2 is disabled and 256 is not, "-1" is 2^32 - 1,
    // text without digits is 0; a count beyond the end keeps what there is,
    // and a cue point without its count is not added.
    const struct {
        const char16_t* text;
        std::vector<std::string> expected;
    } cases[] = {
        {u"t,10,n,x,t,0,d,2,p,0", {"10 x 0 1"}},
        {u"t,10,n,x,t,0,d,256,p,0", {"10 x 0 0"}},
        {u"t,-1,n,x,t,abc,d,0,p,0", {"4294967295 x 0 0"}},
        {u"t,5,n,x,t,2,d,0,p,3,k,v", {"5 x 2 0 k=v"}},
        {u"t,5,n,x,t,2,d,0", {}},
        {u"t,1,n,x,t,0,d,0,p,0,t,2,n,y,t,1", {"1 x 0 0"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Describe(Read(c.text)), c.expected) << CString(c.text).ToUtf8();
    // Cue points handed over wait beside the current ones: GetValue writes
    // none of them.
    tarvel::CuePointsModel other;
    ValueInfo v;
    v.FromXMLString(CString(u"t,10,n,x,t,0,d,2,p,0"), ValueInfo::kValueTypeVideoCuePoints, 0, false);
    other.SetValue(v);
    EXPECT_EQ(other.m_existingCuePoints.size(), 1u);
    other.GetValue(v);
    EXPECT_EQ(v.GetCount(), 0);
}

// The pending text: parsed into the current cue points (appended, text
// emptied), a disabled value of 2 written back as "1", an escaped comma read
// as a comma; without text, nothing happens.
TEST(CuePointsModel, PendingTextIsParsedAppendedAndEmptied)
{
    const struct {
        const char16_t* text;
        std::vector<std::string> expected;
        const char* written;
    } cases[] = {
        {u"t,1000,n,start,t,1,d,0,p,0", {"1000 start 1 0"}, "t,1000,n,start,t,1,d,0,p,0"},
        {u"t,1000,n,start,t,1,d,0", {}, ""},
        {u"t,5,n,x,t,0,d,2,p,0", {"5 x 0 1"}, "t,5,n,x,t,0,d,1,p,0"},
        {u"t,5,n,a&#44;b,t,0,d,0,p,1,k,&amp;v", {"5 a,b 0 0 k=&v"}, "t,5,n,a&#44;b,t,0,d,0,p,1,k,&amp;v"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        tarvel::CuePointsModel model;
        model.m_cuePointXML = CString(c.text);
        EXPECT_TRUE(model.ParseCuePointXML());
        EXPECT_TRUE(model.m_cuePointXML.IsEmpty());
        EXPECT_EQ(Describe(model.m_cuePoints), c.expected);
        ValueInfo value;
        model.GetValue(value);
        EXPECT_EQ(value.ToXMLString(false).ToUtf8(), c.written);
        EXPECT_FALSE(model.ParseCuePointXML()) << "no pending text";
        EXPECT_EQ(Describe(model.m_cuePoints), c.expected);
    }
    // Two texts at two ticks both arrive.
    tarvel::CuePointsModel model;
    model.m_cuePointXML = CString(u"t,0,n,a,t,0,d,0,p,0");
    model.ParseCuePointXML();
    model.m_cuePointXML = CString(u"t,9,n,b,t,0,d,0,p,0");
    model.ParseCuePointXML();
    EXPECT_EQ(Describe(model.m_cuePoints), (std::vector<std::string>{"0 a 0 0", "9 b 0 0"}));
}

// The merge of a component's cue points into those read from the video.
TEST(CuePointsModel, MergeKeepsTheReadOnesTheScriptOnesAndCarriesDisabled)
{
    const struct {
        const char* what;
        const char16_t* existing;
        const char16_t* read;
        std::vector<std::string> expected;
    } cases[] = {
        {"a script cue point joins in time order", u"t,500,n,as,t,2,d,0,p,0",
         u"t,0,n,a,t,0,d,0,p,0,t,1000,n,b,t,0,d,0,p,0", {"0 a 0 0", "500 as 2 0", "1000 b 0 0"}},
        {"same time and name: the disabled state is carried over", u"t,1000,n,a,t,0,d,1,p,0",
         u"t,1000,n,a,t,0,d,0,p,0", {"1000 a 0 1"}},
        {"names differ in case: not carried", u"t,1000,n,a,t,0,d,1,p,0", u"t,1000,n,A,t,0,d,0,p,0",
         {"1000 A 0 0"}},
        {"an unmatched event cue point is dropped", u"t,1000,n,b,t,0,d,1,p,0", u"t,0,n,a,t,0,d,0,p,0",
         {"0 a 0 0"}},
        {"nothing read: script cue points as they were, unsorted",
         u"t,900,n,y,t,2,d,0,p,0,t,100,n,x,t,2,d,1,p,0,t,50,n,e,t,0,d,0,p,0", u"",
         {"900 y 2 0", "100 x 2 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tarvel::CuePointsModel model;
        ValueInfo existing;
        existing.FromXMLString(CString(c.existing), ValueInfo::kValueTypeVideoCuePoints, 0, false);
        model.SetValue(existing);
        model.m_cuePoints = Read(c.read);
        model.MergeCuePoints();
        EXPECT_EQ(Describe(model.m_cuePoints), c.expected);
        EXPECT_TRUE(model.m_existingCuePoints.empty());
    }
}

TEST(CuePointsModel, OneValueAsExternalCallXml)
{
    using V = ValueInfo;
    const struct {
        V::ValueType type;
        const char16_t* text;
        const char* xml;
    } cases[] = {
        {V::kValueTypeVideoContentPath, u"a&b.flv", "<string>a&amp;b.flv</string>"},
        {V::kValueTypeString, u"<x>", "<string>&lt;x&gt;</string>"},
        {V::kValueTypeNumber, u"abc", "<number>abc</number>"},
        {V::kValueTypeBoolean, u"TRUE", "<false/>"},
        {V::kValueTypeBoolean, u"true", "<true/>"},
        {V::kValueTypeColor, u"#FF0000", "<number>0xFF0000</number>"},
        {V::kValueTypeUnknown, u"", "<number></number>"},
        {V::kValueTypeUnknown, u"1,5", "<number>1,5</number>"},
        {V::kValueTypeUnknown, u"false", "<false/>"},
        {V::kValueTypeVideoSkin, u"true", "<true/>"},
        {V::kValueTypeList, u"x&y", "<string>x&amp;y</string>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tarvel::CuePointsModel::GetExternalInterfaceXML(c.type, c.text).ToUtf8(), c.xml)
            << c.type << " " << CString(c.text).ToUtf8();
}

// The metadata tag of an FLV: every field and both cue points with their
// parameters; damaged tags end with an error and no cue points.
TEST(FlvMetadata, TheMetadataTagAndItsCuePointsAreRead)
{
    Bytes flv = FlvHeader();
    const Bytes tag = Tag(18, MetadataBody());
    flv.insert(flv.end(), tag.begin(), tag.end());
    tarvel::FlvMetadata m;
    ASSERT_EQ(tarvel::ReadFlvMetadata(flv.data(), flv.size(), m), tarvel::FlvMetadataResult::kRead);
    EXPECT_EQ((std::vector<std::string>{m.width.ToUtf8(), m.height.ToUtf8(), m.duration.ToUtf8(),
                                        m.frameRate.ToUtf8(), m.videoCodecID.ToUtf8(), m.audioCodecID.ToUtf8(),
                                        m.avcProfile.ToUtf8(), m.avcLevel.ToUtf8()}),
              (std::vector<std::string>{"320", "240", "7", "25", "7", "10", "100", "30"}));
    // The parameters in the tag's order; the model sorts them when it reads
    // the cue point text.
    EXPECT_EQ(Describe(m.cuePoints),
              (std::vector<std::string>{"1063 chapter, one 1 0 title=Intro & more lang=en", "2500 cue 0 0"}));

    // A tag cut short, a count past the data, an endless nesting, a tag
    // longer than the file, no header.
    Bytes cut = flv;
    cut.resize(cut.size() - 20);
    Bytes many = FlvHeader();
    {
        Bytes body;
        Str(body, "onMetaData");
        body.push_back(10);
        U32(body, 0xFFFFFFFFu);
        const Bytes t = Tag(18, body);
        many.insert(many.end(), t.begin(), t.end());
    }
    Bytes deep = FlvHeader();
    {
        Bytes body;
        Str(body, "onMetaData");
        for (int i = 0; i < 100; ++i) {
            body.push_back(3);
            Key(body, "x");
        }
        body.push_back(5);
        const Bytes t = Tag(18, body);
        deep.insert(deep.end(), t.begin(), t.end());
    }
    Bytes longer = flv;
    longer[FlvHeader().size() + 1] = 0x7F;
    const Bytes notFlv = {'F', 'W', 'S', 9, 0, 0, 0, 0, 0, 0};
    const struct {
        const char* what;
        const Bytes& bytes;
        tarvel::FlvMetadataResult result;
    } damaged[] = {
        {"cut", cut, tarvel::FlvMetadataResult::kDamaged},
        {"many", many, tarvel::FlvMetadataResult::kDamaged},
        {"deep", deep, tarvel::FlvMetadataResult::kDamaged},
        {"longer", longer, tarvel::FlvMetadataResult::kDamaged},
        {"not flv", notFlv, tarvel::FlvMetadataResult::kNotFlv},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.what);
        tarvel::FlvMetadata read;
        EXPECT_EQ(tarvel::ReadFlvMetadata(c.bytes.data(), c.bytes.size(), read), c.result);
        EXPECT_TRUE(read.cuePoints.empty());
    }
    const Bytes header = FlvHeader();
    EXPECT_EQ(tarvel::ReadFlvMetadata(header.data(), header.size(), m), tarvel::FlvMetadataResult::kNoMetadata);
}

// Measuring a real file: the size comes from the video stream, the rest of
// the metadata and the cue points from the metadata tag, and a component's
// script cue point is kept beside them.
TEST(FlvMetadata, MeasuringAFileGivesItsCuePointsMergedWithTheComponents)
{
    const Bytes flv = FlvWithMetadata(MetadataBody());
    const CString path = importtest::WriteScratchFile("cues.flv", flv);
    tarvel::CuePointsModel model;
    model.SetWantCuepoints(true);
    model.SetContentPath(path.Str().c_str());
    EXPECT_EQ(model.m_contentPathKind, 0);
    ValueInfo existing;
    existing.FromXMLString(CString(u"t,2000,n,mine,t,2,d,0,p,0,t,2500,n,cue,t,0,d,1,p,0"),
                           ValueInfo::kValueTypeVideoCuePoints, 0, false);
    model.SetValue(existing);
    ASSERT_EQ(tarvel::dialogs::DoFLVLoadDimDialog(model), 1);
    EXPECT_EQ(model.m_width, 64) << "the stream's own size";
    EXPECT_EQ(model.m_height, 48);
    EXPECT_EQ(model.m_avcProfile.ToUtf8(), "100");
    EXPECT_EQ(model.m_audioCodecID.ToUtf8(), "10");
    EXPECT_EQ(Describe(model.m_cuePoints),
              (std::vector<std::string>{"1063 chapter, one 1 0 lang=en title=Intro & more", "2000 mine 2 0",
                                        "2500 cue 0 1"}));
    EXPECT_TRUE(model.m_existingCuePoints.empty());
    // Into the component's parameter text and back.
    ValueInfo value;
    model.GetValue(value);
    ValueInfo back;
    back.FromXMLString(value.ToXMLString(false), ValueInfo::kValueTypeVideoCuePoints, 0, false);
    std::vector<tarvel::CuePoint> points;
    tarvel::CuePointsModel::AddCuePoints(back, points);
    EXPECT_EQ(Describe(points), Describe(model.m_cuePoints));
}

namespace {

using sedrintest::XmpPacket;

const char* const kMarkers =
    // Written as elements, with two parameters.
    "<rdf:li rdf:parseType=\"Resource\"><dm:startTime>45</dm:startTime><dm:name>intro &amp; more</dm:name>"
    "<dm:cuePointType>Navigation</dm:cuePointType><dm:cuePointParams><rdf:Seq>"
    "<rdf:li dm:key=\"lang\" dm:value=\"en\"/>"
    "<rdf:li><rdf:Description><dm:key>title</dm:key><dm:value>A, b</dm:value></rdf:Description></rdf:li>"
    "</rdf:Seq></dm:cuePointParams></rdf:li>"
    // As attributes, in a description; earlier than the first.
    "<rdf:li><rdf:Description dm:startTime=\"15\" dm:name=\"early\" dm:cuePointType=\"event\"/></rdf:li>"
    // Markers that are no cue points: a chapter, an unknown type, no time.
    "<rdf:li dm:startTime=\"60\" dm:name=\"chapter\" dm:type=\"Chapter\"/>"
    "<rdf:li dm:startTime=\"75\" dm:name=\"odd\" dm:cuePointType=\"Script\"/>"
    "<rdf:li dm:name=\"timeless\" dm:cuePointType=\"Event\"/>";

} // namespace

// The cue points of an XMP packet: the markers with an event or navigation
// cue point type, as elements or attributes, with their parameters, at
// start times counted in their track's frame rate (milliseconds without
// one), in time order; other markers are no cue points. A packet that is
// not well-formed, too deep, or too large reads none.
TEST(XmpCuePoints, TheMarkersWithACuePointTypeAreReadInTheirTracksFrameRate)
{
    const struct {
        const char* what;
        std::string track;
        std::vector<std::string> expected;
    } rates[] = {
        {"thirty frames a second", "<dm:frameRate>f30</dm:frameRate>",
         {"500 early 0 0", "1500 intro & more 1 0 lang=en title=A, b"}},
        {"NTSC, as an attribute", "<dm:trackName>Cues</dm:trackName><dm:frameRate>f30000s1001</dm:frameRate>",
         {"501 early 0 0", "1502 intro & more 1 0 lang=en title=A, b"}},
        {"no frame rate", "", {"15 early 0 0", "45 intro & more 1 0 lang=en title=A, b"}},
        {"a frame rate that does not read", "<dm:frameRate>f30x</dm:frameRate>",
         {"15 early 0 0", "45 intro & more 1 0 lang=en title=A, b"}},
    };
    for (const auto& c : rates) {
        SCOPED_TRACE(c.what);
        std::vector<tarvel::CuePoint> points;
        EXPECT_TRUE(tarvel::ReadXmpCuePoints(XmpPacket(c.track, kMarkers), points));
        EXPECT_EQ(Describe(points), c.expected);
    }

    std::string deep;
    for (int i = 0; i < 100; ++i)
        deep = "<a>" + deep + "</a>";
    std::string large = XmpPacket("", kMarkers);
    large.insert(large.find("<x:meta"), std::string(tarvel::kXmpMaxPacket, ' '));
    const struct {
        const char* what;
        std::string packet;
        bool read;
    } others[] = {
        {"no markers", XmpPacket("<dm:frameRate>f25</dm:frameRate>", ""), true},
        {"not well-formed", XmpPacket("", kMarkers).substr(0, 400), false},
        {"too deep", deep, false},
        {"too large", large, false},
        {"empty", "", false},
    };
    for (const auto& c : others) {
        SCOPED_TRACE(c.what);
        std::vector<tarvel::CuePoint> points{tarvel::CuePoint{}};
        EXPECT_EQ(tarvel::ReadXmpCuePoints(c.packet, points), c.read);
        EXPECT_TRUE(points.empty());
    }
}

// Measuring an MP4 file whose XMP packet holds cue points (a box of the
// XMP kind after the movie): they are read, stand for the file's, take a
// component's disabled state and set the XMP flag; the measuring movie
// reports them with "onCuepointsXMP". Without the packet the file has none.
TEST(FlvMetadata, MeasuringAnMp4ReadsTheCuePointsOfItsXmpPacket)
{
    const std::string plain = CString(importtest::WriteScratchFile("plain.mp4", {})).ToUtf8();
    ASSERT_TRUE(sedrintest::WriteSourceVideo(plain, 64, 48, 10, 10));
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(plain, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(bytes.size(), 100u);
    const CString path = importtest::WriteScratchFile("cues.mp4", bytes);
    ASSERT_TRUE(sedrintest::AppendXmpPacket(path.ToUtf8(), XmpPacket("<dm:frameRate>f30</dm:frameRate>", kMarkers)));

    tarvel::CuePointsModel model;
    model.SetWantCuepoints(true);
    model.SetContentPath(path.Str().c_str());
    ValueInfo existing;
    existing.FromXMLString(CString(u"t,500,n,early,t,0,d,1,p,0"), ValueInfo::kValueTypeVideoCuePoints, 0, false);
    model.SetValue(existing);
    ASSERT_EQ(tarvel::dialogs::DoFLVLoadDimDialog(model), 1);
    EXPECT_EQ(model.m_width, 64);
    EXPECT_EQ(model.m_height, 48);
    EXPECT_TRUE(model.m_xmpCuePoints);
    EXPECT_EQ(Describe(model.m_cuePoints),
              (std::vector<std::string>{"500 early 0 1", "1500 intro & more 1 0 lang=en title=A, b"}));

    tarvel::CuePointsModel reported;
    reported.SetContentPath(path.Str().c_str());
    const std::vector<std::string> calls = tarvel::dialogs::MeasuringReplies(reported);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].rfind("<invoke name=\"isReady\"", 0), 0u) << calls[0];
    EXPECT_EQ(calls[1],
              "<invoke name=\"onCuepointsXMP\" returntype=\"xml\"><arguments><string>"
              "t,500,n,early,t,0,d,0,p,0,t,1500,n,intro &amp;amp; more,t,1,d,0,p,2,lang,en,title,A&amp;#44; b"
              "</string></arguments></invoke>");

    tarvel::CuePointsModel without;
    without.SetContentPath(CString::FromUtf8(plain).Str().c_str());
    ASSERT_EQ(tarvel::dialogs::DoFLVLoadDimDialog(without), 1);
    EXPECT_FALSE(without.m_xmpCuePoints);
    EXPECT_TRUE(without.m_cuePoints.empty());
}

// An FLV file's XMP data tag ("onXMPData" with the packet as "liveXML"),
// before or after its metadata tag: the packet is read beside the metadata,
// and damage after the metadata tag leaves the metadata read. Measured, the
// packet's cue points stand for the metadata tag's.
TEST(FlvMetadata, AnFlvFilesXmpDataTagGivesItsCuePoints)
{
    const std::string xmp = XmpPacket("<dm:frameRate>f30</dm:frameRate>", kMarkers);
    Bytes xmpBody;
    Str(xmpBody, "onXMPData");
    xmpBody.push_back(8);
    U32(xmpBody, 1);
    Key(xmpBody, "liveXML");
    xmpBody.push_back(12);  // a long string
    U32(xmpBody, static_cast<uint32_t>(xmp.size()));
    xmpBody.insert(xmpBody.end(), xmp.begin(), xmp.end());
    End(xmpBody);
    // The tags of an FLV file whose first tag is `first`, with `second`
    // put after it.
    const auto withSecondTag = [](const Bytes& first, const Bytes& second) {
        Bytes flv = FlvWithMetadata(first);
        const Bytes tag = Tag(18, second);
        flv.insert(flv.begin() + static_cast<std::ptrdiff_t>(FlvHeader().size() + 11 + first.size() + 4), tag.begin(),
                   tag.end());
        return flv;
    };
    const Bytes after = withSecondTag(MetadataBody(), xmpBody);
    const Bytes before = withSecondTag(xmpBody, MetadataBody());
    Bytes damagedAfter = FlvWithMetadata(MetadataBody());
    const size_t next = FlvHeader().size() + 11 + MetadataBody().size() + 4;
    damagedAfter[next + 1] = 0x7F;  // the next tag runs past the file
    const struct {
        const char* what;
        const Bytes& bytes;
        tarvel::FlvMetadataResult result;
        bool hasXmp;
    } cases[] = {
        {"after the metadata", after, tarvel::FlvMetadataResult::kRead, true},
        {"before the metadata", before, tarvel::FlvMetadataResult::kRead, true},
        {"damage after the metadata", damagedAfter, tarvel::FlvMetadataResult::kRead, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tarvel::FlvMetadata read;
        EXPECT_EQ(tarvel::ReadFlvMetadata(c.bytes.data(), c.bytes.size(), read), c.result);
        EXPECT_EQ(read.width.ToUtf8(), "320");
        EXPECT_EQ(read.cuePoints.size(), 2u);
        EXPECT_EQ(read.xmp, c.hasXmp ? xmp : std::string());
    }

    tarvel::CuePointsModel model;
    model.SetContentPath(importtest::WriteScratchFile("xmp.flv", after).Str().c_str());
    ASSERT_EQ(tarvel::dialogs::DoFLVLoadDimDialog(model), 1);
    EXPECT_TRUE(model.m_xmpCuePoints);
    EXPECT_EQ(Describe(model.m_cuePoints),
              (std::vector<std::string>{"500 early 0 0", "1500 intro & more 1 0 lang=en title=A, b"}));
    EXPECT_EQ(model.m_width, 64) << "the stream's own size";
}

// A file's cue points as a parameter value shows them: an FLV file's
// metadata tag, an MP4 file's XMP packet, and "None" for a file without
// any or one that is not there; a file written anew is read anew.
TEST(FlvMetadata, TheListOfAFilesCuePoints)
{
    const std::string plain = CString(importtest::WriteScratchFile("listed-plain.mp4", {})).ToUtf8();
    ASSERT_TRUE(sedrintest::WriteSourceVideo(plain, 64, 48, 10, 10));
    const std::string marked = CString(importtest::WriteScratchFile("listed-marked.mp4", {})).ToUtf8();
    std::filesystem::copy_file(plain, marked, std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(sedrintest::AppendXmpPacket(marked, XmpPacket("<dm:frameRate>f30</dm:frameRate>", kMarkers)));
    const CString flv = importtest::WriteScratchFile("listed.flv", FlvWithMetadata(MetadataBody()));
    const struct {
        const char* what;
        CString path;
        const char* list;
    } cases[] = {
        {"an FLV file's metadata tag", flv, "[{chapter, one,00:00:01.063,Navigation},{cue,00:00:02.500,Event}]"},
        {"an MP4 file's XMP packet", CString::FromUtf8(marked),
         "[{early,00:00:00.500,Event},{intro & more,00:00:01.500,Navigation}]"},
        {"no cue points", CString::FromUtf8(plain), "None"},
        {"no file", CString::FromUtf8(plain + ".gone"), "None"},
        {"no path", CString(), "None"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CString(tarvel::dialogs::CuePointListOfFile(c.path)).ToUtf8(), c.list);
    }
    // The FLV file written again without its cue points.
    std::filesystem::copy_file(plain, flv.ToUtf8(), std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(CString(tarvel::dialogs::CuePointListOfFile(flv)).ToUtf8(), "None");
}
