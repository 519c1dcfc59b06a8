// The measuring movie's calls to its host read into a video's size,
// metadata and cue points, with the statuses that end the measuring and
// the errors that show in the Output panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ImportExport/DimReplies.h"
#include "Utility/TraceHost.h"

namespace {

using tarvel::CuePointsModel;
using tarvel::DimReplies;

// Plays the dialog that the replies are delivered to: it lends out its own model for published
// values and logs each ending as text, so a test can check both the values and the order of
// callbacks. The model lasts as long as the listener, so what one call published is still there at
// the next unless a test overwrites it.
struct Listener : tarvel::DimReplyListener {
    CuePointsModel model;
    std::vector<std::string> log;
    CuePointsModel* GetCuePointsModel() override { return &model; }
    void Finish(int response) override { log.push_back("finish " + std::to_string(response)); }
    void OnError() override
    {
        model.m_keepPreviousPath = true;
        log.push_back("error");
    }
};

// The calls' arguments as a player passes them.
struct Args {
    // Holds raw pointers made with new, which the destructor hands to DeleteFunctionArguments.
    QXAFunctionArgList list;
    Args(std::initializer_list<std::pair<int, const char16_t*>> args)
    {
        // Numbers the arguments from 0 in the order given; empty braces give an empty list, the
        // case of a call without arguments.
        int index = 0;
        for (const auto& [kind, text] : args)
            list.push_back(new CQXAFunctionArg(index++, kind, text));
    }
    ~Args() { DeleteFunctionArguments(list); }
};

// The braces at each call site build the Args parameter itself, so its arguments stay alive until
// HandleCall has returned.
int Call(DimReplies& replies, Listener& listener, const char16_t* name, Args args)
{
    return replies.HandleCall(CString(name), args.list, &listener);
}

constexpr int S = CQXAFunctionArg::kString;

// The Output panel's lines while it lives.
struct Output : kestoprocore::trace::TraceHandler {
    std::vector<std::u16string> lines;
    // The handler that was installed before, put back on destruction so that one case's output
    // does not reach the next case's lines.
    kestoprocore::trace::TraceHandler* previous;
    Output() { previous = kestoprocore::trace::InstallMasterTraceHandler(this); }
    ~Output() override { kestoprocore::trace::InstallMasterTraceHandler(previous); }
    void HandleAppendString(const std::u16string& text) override
    {
        std::u16string line = text;
        // Only line ends at the tail are dropped, so "earlier\n" is kept as "earlier", while text
        // made of nothing but line ends adds no entry.
        while (!line.empty() && (line.back() == u'\n' || line.back() == u'\r'))
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    // Forgetting the lines here is what lets a test tell a panel that was cleared and then written
    // from one that was only appended to.
    void HandleClear() override { lines.clear(); }
};

} // namespace

TEST(DimReplies, MetadataArrivesAndIsPublishedAfterEveryCall)
{
    DimReplies replies;
    Listener l;
    // A call before "isReady" publishes the unknowns.
    EXPECT_EQ(Call(replies, l, u"onStatusHandler", {{S, u"<status>NetStream.Play.Start</status>"}}), 0);
    // Unknown is -1 for the numeric fields and the text "-1" for the textual ones.
    EXPECT_EQ(l.model.m_width, -1);
    EXPECT_EQ(l.model.m_duration.ToUtf8(), "-1");
    EXPECT_TRUE(l.log.empty());

    EXPECT_EQ(Call(replies, l, u"isReady",
                   {{S, u"<width>320</width><height>240px</height><videocodecid>4</videocodecid>"
                        u"<avcprofile>100</avcprofile><duration>1.5</duration><videoframerate>25</videoframerate>"}}),
              0);
    EXPECT_EQ(l.model.m_width, 320);
    EXPECT_EQ(l.model.m_height, 240) << "a leading number is read";
    EXPECT_EQ(l.model.m_videoCodecID.ToUtf8(), "4");
    EXPECT_EQ(l.model.m_avcProfile.ToUtf8(), "100");
    EXPECT_EQ(l.model.m_duration.ToUtf8(), "1.5");
    EXPECT_EQ(l.model.m_videoFrameRate.ToUtf8(), "25");

    // The first codec stays, the last duration wins; a width of no number
    // is 0 and counts as known.
    Call(replies, l, u"isReady", {{S, u"<videocodecid>7</videocodecid><duration>2</duration><width>wide</width>"}});
    EXPECT_EQ(l.model.m_videoCodecID.ToUtf8(), "4");
    EXPECT_EQ(l.model.m_duration.ToUtf8(), "2");
    EXPECT_EQ(l.model.m_width, 0);

    // Calls that change nothing: a wrong case of the name publishes only;
    // two arguments do nothing at all; a message that is no XML reads
    // nothing; a first argument of another kind answers 1.
    l.model.m_width = 99;
    Call(replies, l, u"ISREADY", {{S, u"<width>1</width>"}});
    // The reader still holds 0 from "wide", so the 99 put in the model tells three outcomes apart:
    // 99 means nothing was published, 0 means only the publish step ran, and 1 would mean the
    // message was read.
    EXPECT_EQ(l.model.m_width, 0) << "only the publish step";
    l.model.m_width = 99;
    Call(replies, l, u"isReady", {{S, u"<width>1</width>"}, {S, u"x"}});
    EXPECT_EQ(l.model.m_width, 99) << "not even the publish step";
    // The closing tag lacks its final bracket, so the width of 1 is not taken, yet the held 0 is
    // still published over the 99.
    Call(replies, l, u"isReady", {{S, u"<width>1</width"}});
    EXPECT_EQ(l.model.m_width, 0);
    for (const int kind : {CQXAFunctionArg::kNumber, CQXAFunctionArg::kOther}) {
        l.model.m_width = 99;
        EXPECT_EQ(Call(replies, l, u"isReady", {{kind, u"5"}}), 1);
        EXPECT_EQ(l.model.m_width, 99);
    }
    EXPECT_EQ(Call(replies, l, u"isReady", {}), 1);
    // An empty first argument: the publish step whatever the rest.
    Call(replies, l, u"isReady", {{S, u""}, {S, u"x"}});
    // The loop above last wrote 99 here; the 0 shows that an empty first argument publishes even
    // with a second argument, where a filled one did not.
    EXPECT_EQ(l.model.m_width, 0);
    // Without a listening dialog nothing happens.
    Args alone{{S, u"<width>3</width>"}};
    // Called directly because Call takes the listener by reference and cannot pass null. The
    // reader's own width stays 0 rather than 3, so the message is not even parsed.
    EXPECT_EQ(replies.HandleCall(CString(u"isReady"), alone.list, nullptr), 0);
    EXPECT_EQ(replies.m_width, 0);
}

TEST(DimReplies, CuePointTextWaitsForTheNextTickAndXmpWins)
{
    const struct {
        const char* what;
        std::vector<std::pair<const char16_t*, const char16_t*>> calls;
        const char* pending;
        bool xmp;
    } cases[] = {
        {"plain", {{u"onCuepoints", u"t,1000,n,a,t,1,d,0,p,0"}}, "t,1000,n,a,t,1,d,0,p,0", false},
        {"XMP, then plain ignored",
         {{u"onCuepointsXMP", u"t,1,n,x,t,1,d,0,p,0"}, {u"onCuepoints", u"t,2,n,y,t,1,d,0,p,0"}},
         "t,1,n,x,t,1,d,0,p,0", true},
        {"plain, then XMP replaces",
         {{u"onCuepoints", u"t,2,n,y,t,1,d,0,p,0"}, {u"onCuepointsXMP", u"t,1,n,x,t,1,d,0,p,0"}},
         "t,1,n,x,t,1,d,0,p,0", true},
    };
    // A fresh reader and listener for each case, since the text and the XMP flag carry over from
    // call to call and the cases differ in just that order.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DimReplies replies;
        Listener l;
        for (const auto& [name, text] : c.calls)
            Call(replies, l, name, {{S, text}});
        EXPECT_EQ(l.model.m_cuePointXML.ToUtf8(), c.pending);
        EXPECT_EQ(replies.m_cuePointXML.ToUtf8(), c.pending);
        EXPECT_EQ(l.model.m_xmpCuePoints, c.xmp);
        // Handling the calls only stores the text; the cue points come from this separate parse,
        // where the one record of ten comma-separated fields gives one cue point.
        EXPECT_TRUE(l.model.ParseCuePointXML());
        EXPECT_EQ(l.model.m_cuePoints.size(), 1u);
    }
}

TEST(DimReplies, StatusesAndErrorsEndTheMeasuring)
{
    const struct {
        const char* what;
        const char16_t* name;
        const char16_t* message;
        const char* log;  // "" nothing
        const char* output;  // null: the panel untouched
    } cases[] = {
        {"the end of playback in any case", u"onStatusHandler", u"<status>netstream.PLAY.stop</status>", "finish 1",
         nullptr},
        {"another status", u"onStatusHandler", u"<status>NetStream.Play.Start</status>", "", nullptr},
        {"cancelled", u"onError", u"<status>Cancel</status>", "error", nullptr},
        {"a stream not found", u"onError", u"<status>NetStream.Play.StreamNotFound</status>", "error",
         "NetStream.Play.StreamNotFound : Corvane Kesto tried to play a live or recorded stream that does not exist. "
         "Source can't be found."},
        {"a damaged file", u"onError", u"<status>netstream.play.filestructureinvalid</status>", "error",
         "NetStream.Play.FileStructureInvalid : Corvane Kesto cannot import files that have invalid file structures."},
        {"no supported track", u"onError", u"<status>NetStream.Play.NoSupportedTrackFound</status>", "error",
         "NetStream.Play.NoSupportedTrackFound : Failed to detect any supported tracks. If there aren't any supported "
         "video, audio or data tracks found, you might not be able to playback this file."},
        {"an unknown error", u"onError", u"<status>NetStream.Play.Failed</status>", "", nullptr},
        {"no status", u"onError", u"<code>Cancel</code>", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Output output;
        // Seeds the panel after Output is installed, so the line lands in this case's list. A case
        // with a message must then end with that message alone, and a case without one must still
        // show "earlier".
        kestoprocore::trace::TraceHost::Get().AppendLine(u"earlier", true);
        DimReplies replies;
        Listener l;
        Call(replies, l, c.name, {{S, c.message}});
        // An empty log compares as "", so a case that expects "" fails on any callback; the size
        // check below catches a second callback after the expected one.
        EXPECT_EQ(l.log.empty() ? std::string() : l.log.front(), c.log);
        EXPECT_LE(l.log.size(), 1u);
        if (c.output) {
            ASSERT_EQ(output.lines.size(), 1u) << "the panel cleared first";
            // The expected text has its own spelling of the status: the damaged file case sends it
            // in lower case, and the panel still shows "NetStream.Play.FileStructureInvalid".
            EXPECT_EQ(CString(output.lines[0]).ToUtf8(), c.output);
        } else {
            ASSERT_EQ(output.lines.size(), 1u);
            EXPECT_EQ(CString(output.lines[0]).ToUtf8(), "earlier");
        }
    }
}
