// The publish driver: which outputs a profile and a format selector write,
// the temporary movie of companions, the progress milestones, a cancel, a
// declined reset of missing folders, a GIF folder gone after the check, the
// browser's file address, and the Vaylo packaging call.
#include "Preferences/tests/UsageEventRecorder.h"
#include "SketchView/PublishDriver.h"

#include <gtest/gtest.h>

#include "testing/PrivateTemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "ImportExport/tests/ImportTestSupport.h"
#include "Publish/HtmlTemplates.h"
#include "Publish/PubFormatsProperties.h"
#include "Utility/MasterHandlers.h"
#include "ksacompiler/messaging/CompilerMessages.h"
#include "orrin/Messaging.h"

namespace {

namespace fs = std::filesystem;
using F = CPubFormatsProperties;

// A saved drawing "movie.ksa" in a folder of its own, with the outputs
// given on and every other off.
struct Movie {
    // The flags travel through the document: a local record is loaded from the new profile,
    // changed and saved back, because PublishMovieFiles is handed the document and not this
    // record.
    Movie(const std::string& name, std::set<F::Output> outputs) : folder(importtest::ScratchPath(name))
    {
        // Files of an earlier run would otherwise show up in Written(). Removing a folder that
        // isn't there is no error.
        fs::remove_all(folder);
        fs::create_directories(folder);
        doc.OnNewDocument();
        // With default names the outputs take their folder and stem from this path, so the tests
        // expect movie.swf, movie.gif and so on beside it.
        doc.SetPathName(CString::FromUtf8((folder / "movie.ksa").string()).GetString(), false);
        doc.SetTitle(u"movie.ksa");
        doc.AddProfile(CString(u"Default"));
        CPubFormatsProperties formats;
        formats.Init(&doc);
        formats.Load();
        // Each flag is written, the unwanted ones as false, so whatever a new profile has on by
        // default can't add a file.
        for (int o = 0; o < F::kOutputCount; ++o)
            formats.enabled[o] = outputs.count(static_cast<F::Output>(o)) > 0;
        formats.Save();
    }
    // The file names in the folder, the document's aside.
    std::set<std::string> Written() const
    {
        // A set, because directory iteration has no fixed order and the tests compare whole lists
        // with ==.
        std::set<std::string> names;
        // The walk doesn't enter subfolders but lists them by name, so the "gifs" folder of the
        // GIF test would count here if it were still there.
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename() != "movie.ksa")
                names.insert(entry.path().filename().string());
        return names;
    }
    fs::path folder;
    CSketchDoc doc;
};

// Records the fractions the driver sets (each in the scope it was set in)
// and, when asked, the part of the whole bar reached after each; may cancel
// at its first look.
struct RecordingIndicator : kestoprocore::ui::ProgressIndicator {
    // The vectors belong to the test and must outlive the indicator; `reached` may be null,
    // `fractions` may not.
    RecordingIndicator(const std::u16string& title, unsigned options, std::vector<double>* fractions, bool cancel,
                       std::vector<double>* reached)
        : ProgressIndicator(title, options), fractions(fractions), cancel(cancel), reached(reached)
    {
    }
    // The base call has to come between the two records: it moves the bar, and only then does
    // GetPos tell how far the whole bar is. A 1.0 set inside a scope that covers the first half is
    // recorded as 1.0 in `fractions` but as 0.5 in `reached`.
    void SetRelativePos(double fraction) override
    {
        fractions->push_back(fraction);
        ProgressIndicator::SetRelativePos(fraction);
        int low = 0, high = 0;
        GetRange(low, high);
        // An empty range would divide by zero, so it records nothing; the two vectors then differ
        // in length, which the first test checks. The cast keeps the division from being done in
        // integers.
        if (reached && high > low)
            reached->push_back(static_cast<double>(GetPos() - low) / (high - low));
    }
    bool CheckCancelButton() override { return cancel; }
    std::vector<double>* fractions;
    bool cancel;
    std::vector<double>* reached;
};
struct RecordingFactory : kestoprocore::ui::ProgressIndicatorFactory {
    // `options` is written through without a check when an indicator is made, so it must point to
    // a live variable; only `reached` may be left out.
    RecordingFactory(std::vector<double>* fractions, bool cancel, unsigned* options,
                     std::vector<double>* reached = nullptr)
        : fractions(fractions), cancel(cancel), options(options), reached(reached)
    {
    }
    std::shared_ptr<kestoprocore::ui::ProgressIndicator> CreateProgressIndicator(const std::u16string& title,
                                                                                 unsigned o) override
    {
        *options = o;
        // The raw pointers are handed on, so each indicator made by one factory appends to the
        // same vectors.
        return std::make_shared<RecordingIndicator>(title, o, fractions, cancel, reached);
    }
    std::vector<double>* fractions;
    bool cancel;
    unsigned* options;
    std::vector<double>* reached;
};

// The compile messages in order: "start", "stop" or "stop false".
class CompileWatch : public orrin::messaging::Listener<const ksacompiler::messaging::StartCompileMessage&>,
                     public orrin::messaging::Listener<const ksacompiler::messaging::StopCompileMessage&> {
public:
    // Both bases bring a ListenTo, so an unqualified call would be ambiguous; each is named in
    // full.
    CompileWatch()
    {
        orrin::messaging::Listener<const ksacompiler::messaging::StartCompileMessage&>::ListenTo(
            ksacompiler::messaging::GetStartCompileMessageBroadcaster());
        orrin::messaging::Listener<const ksacompiler::messaging::StopCompileMessage&>::ListenTo(
            ksacompiler::messaging::GetStopCompileMessageBroadcaster());
    }
    void ListenToMessage(const ksacompiler::messaging::StartCompileMessage&) override { seen.push_back("start"); }
    void ListenToMessage(const ksacompiler::messaging::StopCompileMessage& m) override
    {
        // A compile that stops without completing gets its own word, so comparing the list also
        // tells whether the compile finished.
        seen.push_back(m.completed ? "stop" : "stop false");
    }
    std::vector<std::string> seen;
};

// Whether a folder of temporary movies is left in the temporary folder.
bool TemporaryMoviesLeft()
{
    // rfind with position 0 can match only at the very start of the name, which makes it a prefix
    // test without searching the rest.
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
        if (entry.path().filename().string().rfind("kestopublish-", 0) == 0)
            return true;
    return false;
}

bool StartsWith(const std::vector<uint8_t>& bytes, const std::string& magic)
{
    // A file too short for the signature, an empty one included, is a mismatch; the loop below
    // could otherwise read past the end.
    if (bytes.size() < magic.size())
        return false;
    // The cast matters where char is signed: '\x89' would be -119 there and never equal the byte
    // 137.
    for (size_t i = 0; i < magic.size(); ++i)
        if (bytes[i] != static_cast<uint8_t>(magic[i]))
            return false;
    return true;
}

// Each case publishes a fresh document and then checks the result, the usage event, the files, the
// progress and the compile messages. Selector 0 leaves the profile's outputs as they are.
TEST(PublishDriver, TheProfileAndTheSelectorChooseTheOutputs)
{
    kestotest::PrivateTemporaryFolder temporary;
    struct Case {
        const char* name;
        std::set<F::Output> outputs;
        unsigned selector;
        const char* fileName;
        // Not a sign that the files were written: the JPEG alone and the page alone give false
        // although their file is expected. In this table true goes with the cases that need a
        // movie, a temporary one included.
        bool result;
        std::set<std::string> written;
    };
    // The two selector cases leave the chosen output off in the profile, so they also show that a
    // selector turns its output on and doesn't merely filter.
    const Case cases[] = {
        {"every image and the movie", {F::kSwf, F::kGif, F::kPng, F::kJpeg}, 0, "", true,
         {"movie.swf", "movie.gif", "movie.png", "movie.jpg"}},
        {"the movie, its page and every image", {F::kSwf, F::kHtml, F::kGif, F::kPng, F::kJpeg}, 0, "", true,
         {"movie.swf", "movie.html", "movie.gif", "movie.png", "movie.jpg"}},
        {"only the GIF: a temporary movie", {F::kGif}, 0, "", true, {"movie.gif"}},
        {"nothing that needs a movie", {F::kJpeg}, 0, "", false, {"movie.jpg"}},
        {"only the page", {F::kHtml}, 0, "", false, {"movie.html"}},
        {"the PNG selector with a name", {F::kSwf, F::kGif}, publishdriver::kSelectorPng, "x.png", true, {"x.png"}},
        {"the SWF selector ignores the name", {F::kGif, F::kPng}, publishdriver::kSelectorSwf, "other.swf", true,
         {"movie.swf"}},
    };
    // The page's template, in the user's folder.
    const fs::path templates(CHtmlTemplateList::GetHtmlFolder().ToUtf8());
    fs::create_directories(templates);
    // The stream is a temporary that closes at the end of this statement, so the template is fully
    // on disk before the list is reloaded.
    std::ofstream(templates / "t.html") << "$TTT\n$DF\n<p>page</p>\n";
    ASSERT_TRUE(CHtmlTemplateList::ReloadInstance());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The offset of the case in the table numbers its folder, "publish-0" for the first; this
        // needs `c` to be a reference into the array, not a copy.
        Movie m(std::string("publish-") + std::to_string(&c - cases), c.outputs);
        const CString fileName =
            *c.fileName ? CString::FromUtf8((m.folder / c.fileName).string()) : CString();
        std::vector<double> fractions, reached;
        unsigned options = 0;
        // The factory holds pointers to variables of this pass of the loop, so it is taken out
        // again further down, before they go.
        kestoprocore::ui::SetProgressIndicatorFactory(
            std::make_unique<RecordingFactory>(&fractions, false, &options, &reached));
        // Created before the publish, since it can record only messages sent while it is
        // listening.
        CompileWatch watch;
        bool cancelled = false;
        kestotest::UsageEventRecorder usage;
        EXPECT_EQ(c.result, PublishMovieFiles(nullptr, &m.doc, fileName, &cancelled, c.selector, 0, false));
        // One usage event with the outputs as the selector left them.
        const auto flag = [&](F::Output o) {
            const bool on = c.selector == publishdriver::kSelectorPng ? o == F::kPng
                            : c.selector == publishdriver::kSelectorSwf ? o == F::kSwf
                                                                         : c.outputs.count(o) != 0;
            return std::string(on ? "true" : "false");
        };
        ASSERT_EQ(usage.Lines().size(), 8u);
        EXPECT_EQ(usage.Lines()[0], "Sketch Command||PublishMovieFiles");
        EXPECT_EQ(usage.Lines()[2], "  Publish SWF=" + flag(F::kSwf));
        EXPECT_EQ(usage.Lines()[3], "  Player Name=" + m.doc.GetPlayerVersionString(true).ToUtf8());
        EXPECT_EQ(usage.Lines()[4], "  Publish HTML=" + flag(F::kHtml));
        // The three lines are joined so that one comparison covers them, and a failure shows all
        // three flags together.
        EXPECT_EQ(usage.Lines()[5] + usage.Lines()[6] + usage.Lines()[7],
                  "  Publish GIF=" + flag(F::kGif) + "  Publish PNG=" + flag(F::kPng) + "  Publish JPEG=" + flag(F::kJpeg));
        kestoprocore::ui::SetProgressIndicatorFactory(nullptr);
        EXPECT_FALSE(cancelled);
        EXPECT_EQ(c.written, m.Written());
        EXPECT_FALSE(TemporaryMoviesLeft());
        EXPECT_EQ(options, 87u);
        // The movie export may report progress of its own first, so the number of entries is open;
        // only the last five are the driver's milestones.
        ASSERT_GE(fractions.size(), 5u);
        EXPECT_EQ(std::vector<double>(fractions.end() - 5, fractions.end()),
                  (std::vector<double>{0.5, 0.6, 0.7, 0.8, 1.0}));
        // The movie's own progress fills the first half of the bar, the
        // outputs after it the rest.
        ASSERT_EQ(reached.size(), fractions.size());
        // Stepping back five from the end is valid because both vectors have the same length,
        // checked above to be at least five.
        for (auto r = reached.begin(); r != reached.end() - 5; ++r)
            EXPECT_LE(*r, 0.5);
        // Exact comparison of doubles works here: a position of 60 in a range of 100, for example,
        // divides to the same double as the literal 0.6.
        EXPECT_EQ(std::vector<double>(reached.end() - 5, reached.end()),
                  (std::vector<double>{0.5, 0.6, 0.7, 0.8, 1.0}));
        // One start and one finished stop are expected for each case, even where no movie is
        // needed.
        EXPECT_EQ(watch.seen, (std::vector<std::string>{"start", "stop"}));
    }

    // What the files are, read by their own signatures.
    Movie m("publish-kinds", {F::kSwf, F::kGif, F::kPng, F::kJpeg});
    ASSERT_TRUE(PublishMovieFiles(nullptr, &m.doc, CString(), nullptr, 0, 0, false));
    const std::string base = (m.folder / "movie").string();
    const std::vector<uint8_t> swf = importtest::ReadFile(base + ".swf");
    // Guards the indexing below; eight bytes are the signature, version and length at the start of
    // a SWF.
    ASSERT_GE(swf.size(), 8u);
    // The first byte of a SWF varies with its compression (F, C or Z), so only the two fixed
    // letters are compared.
    EXPECT_TRUE(swf[1] == 'W' && swf[2] == 'S') << "a SWF header";
    // "GIF8" is the common start of both GIF versions, 87a and 89a.
    EXPECT_TRUE(StartsWith(importtest::ReadFile(base + ".gif"), "GIF8")) << importtest::ReadFile(base + ".gif").size();
    EXPECT_TRUE(StartsWith(importtest::ReadFile(base + ".png"), "\x89PNG")) << importtest::ReadFile(base + ".png").size();
    EXPECT_TRUE(StartsWith(importtest::ReadFile(base + ".jpg"), "\xFF\xD8")) << importtest::ReadFile(base + ".jpg").size();
}

// The page and the JPEG need no movie, so the run gets as far as the driver's own look at the
// cancel button.
TEST(PublishDriver, ACancelBeforeTheImagesWritesNoImageAndSetsTheFlag)
{
    kestotest::PrivateTemporaryFolder temporary;
    // (A movie export that is cancelled itself ends the run as a failure.)
    Movie m("publish-cancel", {F::kHtml, F::kJpeg});
    std::vector<double> fractions;
    unsigned options = 0;
    kestoprocore::ui::SetProgressIndicatorFactory(std::make_unique<RecordingFactory>(&fractions, true, &options));
    bool cancelled = false;
    // The first table expects false for a page or a JPEG alone without a cancel, so it is the flag
    // and the empty folder that show the cancel here.
    EXPECT_FALSE(PublishMovieFiles(nullptr, &m.doc, CString(), &cancelled, 0, 0, false));
    kestoprocore::ui::SetProgressIndicatorFactory(nullptr);
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(m.Written().empty());

    // A cancel flag already set stops at the same check.
    Movie again("publish-cancel-flag", {F::kGif});
    // The flag is read as well as set: with the recording factory gone, it alone stops this run. A
    // lone GIF gives true in the first table, so false comes from the cancel, and its temporary
    // movie gives the cleanup something to remove.
    cancelled = true;
    EXPECT_FALSE(PublishMovieFiles(nullptr, &again.doc, CString(), &cancelled, 0, 0, false));
    EXPECT_TRUE(again.Written().empty());
    EXPECT_FALSE(TemporaryMoviesLeft()) << "the temporary movie goes on a cancel too";
}

TEST(PublishDriver, MissingFoldersAreResetOnlyWithTheUsersYes)
{
    // Each answer gets its own folder, so the "no" pass can't leave files that the "yes" pass
    // would count.
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset);
        Movie m(reset ? "publish-reset-yes" : "publish-reset-no", {F::kSwf, F::kPng});
        CPubFormatsProperties formats;
        formats.Init(&m.doc);
        formats.Load();
        // Both the overall switch and the PNG's own are turned off so that the explicit path is
        // used; the SWF keeps its default name.
        formats.defaultNames = false;
        formats.defaultName[F::kPng] = false;
        // The "gone" folder is never created, which makes this target the one to be reset.
        formats.fileName[F::kPng] = CString::FromUtf8((m.folder / "gone" / "shot.png").string());
        formats.Save();
        // Both start at the opposite of what is expected, so the checks at the end can pass only
        // if the callback ran.
        bool asked = false, movieOnly = true;
        publishdriver::Services services;
        // The callback changes the record it is given, not the document; movie.png appears only if
        // the driver goes on with that changed record.
        services.resetTargets = [&](CSketchDoc*, CPubFormatsProperties* record, bool onlySwf) {
            asked = true;
            movieOnly = onlySwf;
            if (reset)
                record->fileName[F::kPng] = CString::FromUtf8((m.folder / "movie.png").string());
            return reset;
        };
        // The callback refers to locals of this pass, so the previous services are put back before
        // those go out of scope.
        const publishdriver::Services previous = publishdriver::SetServices(services);
        EXPECT_EQ(reset, PublishMovieFiles(nullptr, &m.doc, CString(), nullptr, 0, 0, false));
        publishdriver::SetServices(previous);
        EXPECT_TRUE(asked);
        EXPECT_FALSE(movieOnly) << "the PNG is on too";
        // A "no" stops the whole publish: even the SWF, whose folder exists, isn't written.
        EXPECT_EQ(m.Written(), reset ? (std::set<std::string>{"movie.swf", "movie.png"}) : std::set<std::string>{});
    }
}

TEST(PublishDriver, AGifFolderGoneAfterTheCheckSaysSoAndTheRestIsWritten)
{
    Movie m("publish-gif-gone", {F::kSwf, F::kGif, F::kPng, F::kJpeg});
    // The folder must exist at first so that the check of the targets passes and resetting isn't
    // the path taken.
    const fs::path gifFolder = m.folder / "gifs";
    fs::create_directories(gifFolder);
    CPubFormatsProperties formats;
    formats.Init(&m.doc);
    formats.Load();
    formats.defaultNames = false;
    formats.defaultName[F::kGif] = false;
    formats.fileName[F::kGif] = CString::FromUtf8((gifFolder / "movie.gif").string());
    formats.Save();
    // The folder goes between the check and the writing.
    publishdriver::Services services;
    // This service serves only as a hook: the driver calls it after the check and before the GIF
    // is written.
    services.closeSwfViewer = [&](const CString&) { fs::remove_all(gifFolder); };
    const publishdriver::Services previous = publishdriver::SetServices(services);
    importtest::AlertLog log;
    // The result stays true although one output failed.
    EXPECT_TRUE(PublishMovieFiles(nullptr, &m.doc, CString(), nullptr, 0, 0, false));
    publishdriver::SetServices(previous);
    ASSERT_EQ(log.alerts.size(), 1u);
    EXPECT_NE(log.alerts[0].text.find("Destination directory does not exist"), std::string::npos)
        << log.alerts[0].text;
    EXPECT_EQ(m.Written(), (std::set<std::string>{"movie.swf", "movie.png", "movie.jpg"}));
}

TEST(PublishDriver, TheBrowsersAddressIsAPercentEncodedFileURL)
{
    // Letters, digits, "-", "_", ".", "~" and "/" stay; other bytes of the UTF-8 path become % and
    // two upper-case hex digits, so the two bytes of an accented e give %C3%A9. A percent sign in
    // the path becomes %25, so it can't be taken for an escape.
    const struct {
        const char* path;
        const char* url;
    } cases[] = {
        {"/tmp/my movie,1#2.html", "file:///tmp/my%20movie%2C1%232.html"},
        {"/a/b-c_d.e~f/page.html", "file:///a/b-c_d.e~f/page.html"},
        {"/t/caf\xC3\xA9?x=1&y%.html", "file:///t/caf%C3%A9%3Fx%3D1%26y%25.html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(publishdriver::FileURL(CString::FromUtf8(c.path)).ToUtf8(), c.url) << c.path;
}

TEST(PublishDriver, TheSelectorClearsTheOtherOutputsButTheSwc)
{
    // The HTML selector keeps the SWF on along with the page, but the given name goes to the page
    // alone. The SWF selector renames nothing, and a number such as 12345 leaves just the SWC.
    const struct {
        unsigned selector;
        std::set<F::Output> on;
        int renamed;  // the output whose name the given one replaces, or -1
    } cases[] = {
        {publishdriver::kSelectorGif, {F::kGif, F::kSwc}, F::kGif},
        {publishdriver::kSelectorHtml, {F::kHtml, F::kSwf, F::kSwc}, F::kHtml},
        {publishdriver::kSelectorJpeg, {F::kJpeg, F::kSwc}, F::kJpeg},
        {publishdriver::kSelectorPng, {F::kPng, F::kSwc}, F::kPng},
        {publishdriver::kSelectorProjectorMac, {F::kProjectorMac, F::kSwc}, F::kProjectorMac},
        {51071, {F::kSwc}, -1},
        {publishdriver::kSelectorSwf, {F::kSwf, F::kSwc}, -1},
        {12345, {F::kSwc}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        CPubFormatsProperties formats;
        // Starting with the outputs on and one shared name makes each clearing and each renaming
        // visible; kRnwk starts off and is left out of the checks.
        for (int o = 0; o < F::kOutputCount; ++o) {
            formats.enabled[o] = o != F::kRnwk;
            formats.fileName[o] = u"profile";
        }
        publishdriver::ApplyFormatSelector(formats, c.selector, CString(u"given"));
        for (int o = 0; o < F::kOutputCount; ++o) {
            if (o == F::kRnwk)
                continue;
            EXPECT_EQ(formats.enabled[o], c.on.count(static_cast<F::Output>(o)) > 0) << o;
            EXPECT_EQ(formats.fileName[o].ToUtf8(), o == c.renamed ? "given" : "profile") << o;
        }
    }
}

} // namespace
