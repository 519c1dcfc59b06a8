/*
 * Publishes a document in two stages: a movie export when an enabled output calls for one, then
 * the page and images made beside it. PublishMovieFiles loads the profile into a
 * CPubFormatsProperties, narrows it with ApplyFormatSelector, checks the target paths, exports the
 * movie and hands the rest to PublishCompanions. That single formats object carries both the
 * enabled flags and the file names through all of these steps. Two statics are shared between
 * calls: the services the application lends and the outcome of the latest run. Cleanup and the
 * closing broadcast hang on destructors, so an early return needs no code of its own for them.
 */
#include "SketchView/PublishDriver.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ImageExport/GIFExport.h"
#include "ImageExport/JPEGExport.h"
#include "ImageExport/PNGExport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "Preferences/PemblyHelper.h"
#include "Publish/BaseProperties.h"
#include "Publish/PubFormatsProperties.h"
#include "Publish/PubHtmlProperties.h"
#include "Publish/PubImageProperties.h"
#include "Publish/PublishHtml.h"
#include "SWFExport/PublishBeside.h"
#include "SWFExport/VectorExport.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"
#include "ksacompiler/messaging/CompilerMessages.h"
#include "mivrel/Exceptions.h"

using F = CPubFormatsProperties;

namespace publishdriver {
namespace {

// The static is built on first use, so SetServices may run during start-up of other globals. There
// is no lock around replacing it.
Services& TheServices()
{
    static Services services;
    return services;
}

// One object serves all runs: PublishMovieFiles blanks it at its start and fills it as it goes.
Outcome& TheOutcome()
{
    static Outcome outcome;
    return outcome;
}

// The movie of a run that publishes only companions of a movie: the
// document's name and ".swf" in a folder of the user's own (mode 0700, a
// name nobody could have taken first), made before the export; the folder
// and what is in it go when this does.
class TemporaryMovie {
public:
    // The constructor signals failure through an empty Path(), not by throwing an error of its
    // own, so the caller has to test Path() before exporting.
    explicit TemporaryMovie(const CString& documentName)
    {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::temp_directory_path(error);
        if (error)
            return;
        std::string pattern = (base / "kestopublish-XXXXXX").string();
        // mkdtemp creates the folder and replaces the X's inside `pattern` itself; from here on
        // `pattern` is the real folder name.
        if (!mkdtemp(pattern.data()))
            return;
        // Recorded before the file is made: if the open below fails, Path() stays empty but the
        // destructor still removes the folder.
        m_folder = pattern;
        std::string name = documentName.ToUtf8();
        // The name becomes one path component, so a separator in a title must not reach the path:
        // "Act 1/2" gives "Act 1_2.swf".
        for (char& c : name)
            if (c == '/' || c == '\0')
                c = '_';
        if (name.empty() || name == "." || name == "..")
            name = "movie";
        const std::string file = pattern + "/" + name + ".swf";
        // Claimed here, never through a link: the exporter writes over it.
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        close(fd);
        m_path = CString::FromUtf8(file);
    }
    // Does nothing after an explicit Remove(), which clears the folder name.
    ~TemporaryMovie() { Remove(); }
    // Not copyable: a second owner would delete the folder while the first still uses it.
    TemporaryMovie(const TemporaryMovie&) = delete;
    TemporaryMovie& operator=(const TemporaryMovie&) = delete;

    // Empty when no file could be made.
    const CString& Path() const { return m_path; }
    // May be called more than once. Path() keeps its text afterwards although the file is gone.
    void Remove()
    {
        if (m_folder.empty())
            return;
        std::error_code error;
        // The error_code overload is used since this also runs from the destructor, where an
        // escaping filesystem exception would end the program.
        std::filesystem::remove_all(m_folder, error);
        m_folder.clear();
    }

private:
    std::string m_folder;
    CString m_path;
};

// The document's name without its extension (its title for one never saved).
CString DocumentNameOf(CSketchDoc& document)
{
    // The text from the last dot on is cut: "/work/Intro.v2.abc" gives "Intro.v2". A name whose
    // only dot comes first, such as ".abc", is kept whole.
    const CString path = document.GetPathName();
    std::filesystem::path name(path.IsEmpty() ? document.GetTitle().ToUtf8() : path.ToUtf8());
    std::string stem = name.filename().string();
    const size_t dot = stem.rfind('.');
    if (dot != std::string::npos && dot > 0)
        stem.erase(dot);
    return CString::FromUtf8(stem);
}

// Tells the listeners of compiles (the errors panel) that the publish ended,
// on every way out: completed only at the end of a whole run.
struct CompileMessages {
    // Broadcasts the start at once; `clear` is passed on to the listeners. The matching stop
    // message comes from the destructor, so starts and stops pair up.
    CompileMessages(CSketchDoc* document, bool clear) : document(document)
    {
        ksacompiler::messaging::GetStartCompileMessageBroadcaster().BroadcastMessage({document, clear});
    }
    ~CompileMessages()
    {
        ksacompiler::messaging::GetStopCompileMessageBroadcaster().BroadcastMessage({document, completed});
    }
    CSketchDoc* document;
    // Stays false on every early return or exception; PublishMovieFiles sets it as one of its last
    // steps.
    bool completed = false;
};

// Reads the JPEG quality typed as text. Empty text, any character other than a digit (so a sign or
// space too) and more than nine digits give 80; nine digits are the most that surely fit an int.
// "65" gives 65, "65%" gives 80.
int QualityOf(const CString& text)
{
    const std::string digits = text.ToUtf8();
    if (digits.empty() || digits.size() > 9)
        return 80;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return 80;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Unlike QualityOf, this takes the leading number and ignores the rest: "3 times" gives 3, "-2"
// gives -2, and empty text gives 0.
int LoopCountOf(const CString& text)
{
    const std::string digits = text.ToUtf8();
    int value = 0;
    size_t i = 0;
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative)
        ++i;
    // Another digit is taken only while the value is below 100000000, so the result is at most
    // 99999999 * 10 + 9 = 999999999 and cannot overflow.
    for (; i < digits.size() && digits[i] >= '0' && digits[i] <= '9' && value < 100000000; ++i)
        value = value * 10 + (digits[i] - '0');
    return negative ? -value : value;
}

// Chooses between two messages: the missing-folder one, which points to the publish settings, and
// the general one about locked files and long names.
void ShowGifFileError(int cause, const CString& gifPath)
{
    // A folder that is gone reads as a file not found to the system.
    const bool badPath = cause == CFileException::badPath || !CPubFormatsProperties::ValidFilePath(gifPath);
    SketchUtilities::DisplayMessageBox(
        badPath
            ? "$$$/IDS_EXPORTGIF_BAD_PATH_ERROR=Error creating GIF file.^n^nDestination directory does not exist.  "
              "Change your publish settings."
            : "$$$/IDS_EXPORTGIF_FILE_ERROR=Error creating GIF file.^n^nBe sure the destination file is not locked or "
              "on a locked drive. Also, check that the file name is not too long.",
        alertstyle::kIconWarning, false);
}

} // namespace

// Replaces the whole set, so a service left unset in the new one is gone. The returned set lets a
// caller put the earlier services back.
Services SetServices(Services services)
{
    Services previous = std::move(TheServices());
    TheServices() = std::move(services);
    return previous;
}

const Services& GetServices()
{
    return TheServices();
}

// Refers to the live object: the next run blanks it, so copy what must outlast that.
const Outcome& LastOutcome()
{
    return TheOutcome();
}

void ApplyFormatSelector(CPubFormatsProperties& formats, unsigned selector, const CString& fileName)
{
    // The profile's own choice stands, and `fileName` is not used in this case.
    if (selector == kSelectorAll)
        return;
    for (F::Output output : {F::kSwf, F::kProjectorWin, F::kProjectorMac, F::kHtml, F::kGif, F::kPng, F::kJpeg})
        formats.enabled[output] = false;
    // `rename` is false for the SWF, which therefore keeps its profile name even when a name is
    // given.
    auto set = [&](F::Output output, bool rename) {
        formats.enabled[output] = true;
        if (rename && !fileName.IsEmpty())
            formats.fileName[output] = fileName;
    };
    switch (selector) {
    case kSelectorGif:
        set(F::kGif, true);
        break;
    // The movie is switched on along with the page, under its own profile name; `fileName` names
    // the page alone.
    case kSelectorHtml:
        set(F::kHtml, true);
        set(F::kSwf, false);
        break;
    case kSelectorJpeg:
        set(F::kJpeg, true);
        break;
    case kSelectorPng:
        set(F::kPng, true);
        break;
    case kSelectorProjectorMac:
        set(F::kProjectorMac, true);
        break;
    case kSelectorSwf:
        set(F::kSwf, false);
        break;
    // An unknown selector leaves all seven outputs above off; the SWC flag is as the profile had
    // it.
    default:
        break;
    }
}

CString FileURL(const CString& path)
{
    std::string absolute = path.ToUtf8();
    if (!absolute.empty() && absolute[0] != '/') {
        std::error_code error;
        absolute = std::filesystem::absolute(absolute, error).string();
    }
    static const char* const kHex = "0123456789ABCDEF";
    std::string url = "file://";
    // Bytes must be unsigned here: with a signed char, a UTF-8 byte above 127 would give a
    // negative index into kHex. A space (0x20) becomes "%20", and "é" (0xC3 0xA9) becomes
    // "%C3%A9".
    for (unsigned char c : absolute) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            url.push_back(static_cast<char>(c));
        } else {
            url.push_back('%');
            url.push_back(kHex[c >> 4]);
            url.push_back(kHex[c & 15]);
        }
    }
    return CString::FromUtf8(url);
}

// Works in the order page, GIF, PNG, JPEG. `stopped` is asked after each image's turn even if that
// image is off, but not between the page and the GIF. Stopping leaves files already written in
// place.
bool PublishCompanions(CSketchDoc& documentRef, const CPubFormatsProperties& formats, const CString& swfPath,
                       const std::optional<DeclaredMovieMetadata>& declared, CDocumentPage* page, int frame,
                       kestoprocore::ui::ProgressIndicator* progress, const std::function<bool()>& stopped,
                       CString& pageWritten)
{
    CSketchDoc* const document = &documentRef;
    const bool* on = formats.enabled;
    auto at = [progress](double position) {
        if (progress)
            progress->SetRelativePos(position);
    };
    at(0.5);
    if (on[F::kHtml]) {
        CPublishHtml publish(document, swfPath, formats.fileName[F::kHtml]);
        publish.declaredMetadata = declared;
        publish.writtenNames = formats;
        publish.CheckMediaTagConflict();
        publish.Build();
        // `pageWritten` is left untouched when no page was written, so the caller should pass in
        // an empty string.
        if (publish.m_pageWritten)
            pageWritten = publish.m_htmlPath;
    }
    if (on[F::kGif]) {
        // A file exception from the GIF is reported to the user here and the run goes on to the
        // PNG and JPEG.
        try {
            bool gifWritten = false;
            CPubGifProperties gif;
            gif.Init(document);
            gif.Load();
            if (!gif.animated) {
                GIFExport exporter;
                exporter.Setup(formats.fileName[F::kGif], document, true);
                // The exporter's profile is loaded first and the document's GIF settings are
                // assigned after it, so those settings have the last word. The other image
                // exporters below follow the same order.
                exporter.LoadProfile();
                exporter.width = gif.width;
                exporter.height = gif.height;
                exporter.smooth = gif.smooth;
                exporter.animated = gif.animated;
                gifWritten = exporter.ExportImage(page, frame, false);
            } else {
                AnimatedGIFExport exporter;
                exporter.Setup(formats.fileName[F::kGif], document, true);
                exporter.LoadProfile();
                exporter.width = gif.width;
                exporter.height = gif.height;
                // Only a GIF that does not loop for ever takes the typed count; otherwise the
                // exporter keeps the value it already has.
                if (!gif.loop)
                    exporter.loopCount = LoopCountOf(gif.loopCount);
                exporter.animated = gif.animated;
                exporter.smooth = gif.smooth;
                GifPubOptions options;
                options.maxColors = gif.GetMaxColors();
                gifWritten = exporter.BuildMovie(options);
            }
            // The writer reports a folder that vanished only by failing.
            if (!gifWritten && !CPubFormatsProperties::ValidFilePath(formats.fileName[F::kGif]))
                ShowGifFileError(CFileException::badPath, formats.fileName[F::kGif]);
        } catch (const CFileException& error) {
            ShowGifFileError(error.m_cause, formats.fileName[F::kGif]);
        }
    }
    if (stopped())
        return false;
    at(0.6);
    if (on[F::kPng]) {
        CPubPNGProperties png;
        png.Init(document);
        png.Load();
        PNGExport exporter;
        exporter.Setup(formats.fileName[F::kPng], document, true);
        exporter.LoadProfile();
        exporter.width = png.width;
        exporter.height = png.height;
        exporter.smooth = png.smooth;
        exporter.depthFormat = png.GetBitDepth();
        exporter.ExportImage(page, frame, false);
    }
    if (stopped())
        return false;
    at(0.7);
    if (on[F::kJpeg]) {
        CPubJpegProperties jpeg;
        jpeg.Init(document);
        jpeg.Load();
        JPEGExport exporter;
        exporter.Setup(formats.fileName[F::kJpeg], document, true);
        exporter.LoadProfile();
        exporter.progressive = jpeg.progressive;
        exporter.size = jpeg.size;
        exporter.quality = QualityOf(jpeg.quality);
        exporter.resolution = jpeg.dpi;
        exporter.width = jpeg.width;
        exporter.height = jpeg.height;
        exporter.ExportImage(page, frame, false);
    }
    if (stopped())
        return false;
    at(0.8);
    return true;
}

} // namespace publishdriver

bool PublishMovieFiles(CSketchView* view, CSketchDoc* document, const CString& fileName, bool* cancelled,
                       unsigned formatSelector, signed char ignored, signed char clearOutput)
{
    (void)ignored;
    using namespace publishdriver;
    Outcome& outcome = TheOutcome();
    // Cleared before the document test, so that even a call without a document leaves no result of
    // an earlier run behind.
    outcome = Outcome();
    if (!document)
        return false;
    auto& output = kestoprocore::trace::TraceHost::Get();
    if (clearOutput)
        output.Clear();
    // Declared before the temporary movie and so destroyed after it: when listeners hear of the
    // stop, the temporary folder has already been removed.
    CompileMessages messages(document, clearOutput != 0);

    CPubFormatsProperties formats;
    CPubHtmlProperties html;
    formats.Init(document);
    html.Init(document);
    html.Load();
    formats.htmlExtension = html.GetTemplateExtension();
    formats.Load();
    formats.BuildCompleteFileNames();
    // A pointer into `formats`, not a copy: after ApplyFormatSelector runs, the same `on` shows
    // the narrowed choice.
    const bool* on = formats.enabled;
    if (formats.InvalidFilePathExists()) {
        const bool onlySwf = on[F::kSwf] && !on[F::kProjectorWin] && !on[F::kProjectorMac] && !on[F::kHtml] &&
                             !on[F::kGif] && !on[F::kPng] && !on[F::kJpeg] && !on[F::kSwc];
        const Services& services = GetServices();
        // With no service set, or when it returns false, the run ends here before anything is
        // exported.
        if (!services.resetTargets || !services.resetTargets(document, &formats, onlySwf))
            return false;
    }
    ApplyFormatSelector(formats, formatSelector, fileName);
    // Runs after the selector, as a name given by the caller may come without an extension. The
    // page is handled apart because its extension comes from the template.
    for (F::Output o : {F::kSwf, F::kGif, F::kPng, F::kJpeg, F::kSwc})
        AddFileExtension(formats.fileName[o], formats.DefaultExtension(o));
    AddFileExtension(formats.fileName[F::kHtml], formats.htmlExtension);

    // Nothing is written over the document, into a missing folder, or
    // outside the document's publish folder without the user's yes.
    for (F::Output o : {F::kSwf, F::kHtml, F::kGif, F::kPng, F::kJpeg, F::kSwc}) {
        std::u16string refusal;
        if (on[o] && !kestopro::PublishOutputAllowed(*document, formats.fileName[o], refusal)) {
            outcome.refusal = refusal;
            return false;
        }
    }
    if (GetServices().closeSwfViewer)
        GetServices().closeSwfViewer(formats.fileName[F::kSwf]);

    auto progress = kestoprocore::ui::GetProgressIndicator("$$$/IDS_FILE_PUBLISH=Publishing", 87);
    kestoprocore::ui::StRelativeProgressScope whole(progress, 0.0, 1.0);

    CString swfPath = formats.fileName[F::kSwf];
    CString publishedSwf;
    std::unique_ptr<TemporaryMovie> temporary;
    bool exportMovie = true;
    // Without the SWF, a GIF, PNG, projector or SWC still needs an exported movie, which goes to a
    // temporary file. A page or JPEG alone needs none. With only the GIF on, `publishedSwf` stays
    // empty; with the SWC on, it holds the SWF name from the profile.
    if (!on[F::kSwf]) {
        if (on[F::kGif] || on[F::kPng] || on[F::kProjectorWin] || on[F::kProjectorMac] || on[F::kSwc]) {
            if (on[F::kProjectorWin] || on[F::kProjectorMac] || on[F::kSwc])
                publishedSwf = swfPath;
            temporary = std::make_unique<TemporaryMovie>(DocumentNameOf(*document));
            if (temporary->Path().IsEmpty()) {
                outcome.refusal = u"Publishing failed: no temporary movie could be made.";
                return false;
            }
            swfPath = temporary->Path();
        } else {
            exportMovie = false;
        }
    }

    bool result = false;
    // The compile driver lives through the export, so that the page takes
    // what the document class declared.
    std::optional<DeclaredMovieMetadata> declared;
    if (exportMovie) {
        kestopro::DeclaredMetadataHold hold(*document);
        try {
            VectorExport exporter;
            // While a scene is being tested, only the view's page is exported.
            if (view && view->IsTestingScene())
                exporter.singlePage = view->GetPage();
            exporter.Setup(swfPath, document, true);
            if (temporary && !publishedSwf.IsEmpty())
                exporter.publishedPath = &publishedSwf;
            exporter.LoadProfile();
            exporter.progress = progress;
            // The reasons are bits that add up: with both projectors on, 0x10 and 0x08 make 0x18.
            if (on[F::kProjectorMac]) {
                exporter.rslSuppressReasons |= 0x10;
                exporter.rslSuppressed = true;
            }
            if (on[F::kProjectorWin]) {
                exporter.rslSuppressReasons |= 0x08;
                exporter.rslSuppressed = true;
            }
            if (on[F::kSwc])
                exporter.SetupSWCExport(true, formats.fileName[F::kSwc]);
            bool written = false;
            {
                // The export fills the first half of the progress range; PublishCompanions carries
                // on from 0.5.
                kestoprocore::ui::StRelativeProgressScope movie(progress, 0.0, 0.5);
                written = exporter.ExportMovie(true, nullptr);
            }
            if (!written) {
                if (exporter.damagedPage) {
                    kestopro::DamagedPage damaged{exporter.damagedPage->GetNameForMessages().ToUtf8(),
                                                  exporter.damagedPage->GetDamageReason().ToUtf8()};
                    outcome.damagedMessage = kestopro::DamagedPublishMessage(damaged);
                }
                return false;
            }
            result = true;
            // Copied out while `hold` is alive, for the page built after this block. It stays
            // empty when no movie is exported.
            declared = hold.Declared();
            if (on[F::kSwf])
                outcome.movie = swfPath;
        } catch (const CException&) {
            // The exception ends here; the caller learns of it only through the false result, with
            // no refusal text in the outcome.
            return false;
        }
    }

    // The images show the view's current frame, or the first scene's first.
    CDocumentPage* page = view ? view->GetPage() : document->GetFirstPage();
    int frame = 0;
    if (view && page && page->GetContent())
        frame = page->GetContent()->GetCurrentFrame();
    // A cancel can come from the progress window or from the caller's flag. It is written back to
    // the flag, when there is one, so the caller can tell a cancel from a failure.
    auto stopped = [&] {
        if (progress->CheckCancelButton() || (cancelled && *cancelled)) {
            if (cancelled)
                *cancelled = true;
            return true;
        }
        return false;
    };
    // A cancel noticed here returns false although the movie is already on disk, and outcome.movie
    // still names it.
    if (stopped())
        return false;
    if (!PublishCompanions(*document, formats, swfPath, declared, page, frame, progress.get(), stopped, outcome.page))
        return false;
    // Only now, as the page and images were given the movie's path. Earlier returns leave the
    // removal to the destructor.
    if (temporary)
        temporary->Remove();
    progress->SetRelativePos(1.0);
    messages.completed = true;
    PemblyHelper::LogPemblyPublish(u"Sketch Command", nullptr, u"PublishMovieFiles", on[F::kSwf],
                                   document->GetPlayerVersionString(true), on[F::kHtml], on[F::kGif], on[F::kPng],
                                   on[F::kJpeg]);
    // Still false after a complete run that made only a page or a JPEG, since no movie was
    // exported; `messages.completed` is true in that case.
    return result;
}
