/*
 * Decides where a document's movie and HTML page may be written, then exports them.
 * PublishDocument drives the whole run: it works out both names, has each approved by
 * PublishOutputAllowed, exports through PublishWithCurrentProfile and builds the page last.
 * Approval rests on resolved paths, so that links and ".." cannot disguise a location inside the
 * document. The compile driver is held across the export, because the page needs what the document
 * class declared during it. Refusals, cancelling and damaged pages travel back in the
 * PublishOutcome.
 */
#include "SWFExport/PublishBeside.h"

#include <cctype>
#include <filesystem>
#include <initializer_list>
#include <optional>

#include "AppFramework/PublishConfirmations.h"
#include "AppFramework/SketchDoc.h"
#include "ASCompiler/AuthASC.h"
#include "ObjectStore/DocumentPage.h"
#include "Publish/HtmlTemplates.h"
#include "Publish/PublishHtml.h"
#include "SWFExport/VectorExport.h"
#include "Utility/CStringZ.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "Utility/PathUtilities.h"
#include "ksacompiler/messaging/CompilerMessages.h"
#include "mivrel/String.h"

namespace kestopro {

std::string DefaultPublishOutput(const std::string& documentPath)
{
    std::filesystem::path path(documentPath);
    // A path ending in a slash has no filename, so the slash is dropped first: both "/a/movie/"
    // and "/a/movie.x" give "/a/movie.swf".
    if (!path.has_filename())
        path = path.parent_path();
    return (path.parent_path() / path.stem()).string() + ".swf";
}

namespace {

namespace fs = std::filesystem;

// The path as the file system has it: absolute, links of its existing part
// followed, "." and ".." worked out.
fs::path Resolved(const std::string& path)
{
    std::error_code error;
    fs::path absolute = fs::absolute(fs::path(path), error);
    // The output usually does not exist yet, so the weak form is used, which accepts missing
    // trailing parts. If resolving fails, the absolute path is still normalised by its text alone.
    fs::path canonical = fs::weakly_canonical(absolute, error);
    return (error ? absolute : canonical).lexically_normal();
}

// Whether `path` is `folder` or lies below it, both resolved.
bool Within(const fs::path& path, const fs::path& folder)
{
    // Compares whole path components, not characters: "/a/bc" relative to "/a/b" is "../bc" and so
    // outside, though the strings share a prefix. Equal paths give ".", which counts as within. An
    // empty result means no relative path exists, for instance between different roots.
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

bool OutputWithinFolder(const std::string& folder, const std::string& outputPath)
{
    if (folder.empty() || outputPath.empty())
        return false;
    const fs::path output = Resolved(outputPath);
    const fs::path inside = Resolved(folder);
    // Within accepts the folder itself, so equality has to be ruled out separately.
    return output != inside && Within(output, inside);
}

namespace {

// Whether the output would write over the document or into it; in a
// document folder only a file of the given extensions may go beside the
// marker file.
bool OverwritesDocument(const std::string& documentPath, const std::string& outputPath,
                        std::initializer_list<const char*> besideMarker)
{
    std::error_code error;
    const fs::path document = Resolved(documentPath);
    const fs::path output = Resolved(outputPath);
    if (output == document || Within(output, document))
        return true;
    // A document folder: the marker file names it, the files beside the
    // marker and every subfolder make it up. Only a movie may go beside it.
    fs::path folder;
    // The document may be given as the folder or as a file lying beside the marker; both lead to
    // the same folder. With neither, folder stays empty and only the test above applies. The error
    // argument makes a failed lookup count as false instead of throwing.
    if (fs::is_directory(document, error))
        folder = document;
    else if (fs::is_regular_file(document.parent_path() / "DOMDocument.xml", error))
        folder = document.parent_path();
    if (folder.empty() || !Within(output, folder))
        return false;
    std::string extension = output.extension().string();
    // Lower case lets "Movie.SWF" match ".swf". The cast to unsigned char is needed because
    // tolower is undefined for negative char values.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Below a subfolder the extension does not matter: the output is refused even when it is a
    // ".swf".
    if (output.parent_path() != folder)
        return true;
    // The extension keeps its dot, as the list entries do; a name without one matches nothing and
    // is refused.
    for (const char* allowed : besideMarker)
        if (extension == allowed)
            return false;
    return true;
}

}  // namespace

bool OutputOverwritesDocument(const std::string& documentPath, const std::string& outputPath)
{
    return OverwritesDocument(documentPath, outputPath, {".swf"});
}

bool CompanionOverwritesDocument(const std::string& documentPath, const std::string& companionPath)
{
    return OverwritesDocument(documentPath, companionPath, {".html", ".htm", ".gif", ".png", ".jpg"});
}

namespace {

// Tells the listeners of compiles (the errors panel) that the publish ended,
// on every way out: completed only when the movie was written.
struct CompileMessages {
    explicit CompileMessages(CSketchDoc& document) : document(document)
    {
        // The start message goes out on construction, so the object must be created before the
        // export begins. The destructor sends the matching stop message even when an exception
        // unwinds the caller.
        ksacompiler::messaging::GetStartCompileMessageBroadcaster().BroadcastMessage({&document, true});
    }
    ~CompileMessages()
    {
        ksacompiler::messaging::GetStopCompileMessageBroadcaster().BroadcastMessage({&document, completed});
    }
    CSketchDoc& document;
    bool completed = false;
};

} // namespace

bool PublishWithCurrentProfile(CSketchDoc& document, const std::string& outputPath, bool* cancelled,
                               DamagedPage* damaged, CDocumentPage* singlePage)
{
    CompileMessages messages(document);
    bool written = false;
    {
        VectorExport exporter;
        exporter.Setup(CString::FromUtf8(outputPath), &document, true);
        exporter.LoadProfile();
        exporter.singlePage = singlePage;
        written = exporter.ExportMovie(true, cancelled);
        // The texts are copied out here because the exporter, through which the damaged page is
        // reached, ends with this block.
        if (exporter.damagedPage && damaged) {
            damaged->name = exporter.damagedPage->GetNameForMessages().ToUtf8();
            damaged->reason = exporter.damagedPage->GetDamageReason().ToUtf8();
        }
    }
    // Reached only when the export did not throw; otherwise completed keeps its false and
    // listeners hear of an unfinished publish.
    messages.completed = written;
    return written;
}

std::u16string DamagedPublishMessage(const DamagedPage& damaged)
{
    const std::u16string name = CString::FromUtf8(damaged.name).Str();
    const std::u16string reason = CString::FromUtf8(damaged.reason).Str();
    // The position in the array is the placeholder's number: @0 is the name, @1 the reason. The
    // remaining eight slots are null. An empty reason selects the text without @1, so the message
    // does not end in blank lines.
    const std::u16string* values[10] = {&name, &reason};
    return ReplacePlaceholders(
        LoadLocalizedText(damaged.reason.empty()
                              ? "$$$/IDS_PUBLISH_DAMAGED_PAGE=The movie was not published: the scene or item ^Q@0^Q "
                                "could not be read when the document was opened."
                              : "$$$/IDS_PUBLISH_DAMAGED_PAGE_REASON=The movie was not published: the scene or item "
                                "^Q@0^Q could not be read when the document was opened.^n^n@1"),
        values);
}

// The order of the checks matters: overwriting the document and a missing folder are refused
// before the question is reached, so the user's yes cannot override them. The refusal text is set
// only when false is returned.
bool PublishOutputAllowed(CSketchDoc& document, const CString& output, std::u16string& refusal)
{
    const std::string path = output.ToUtf8();
    if (OutputOverwritesDocument(document.GetPathName().ToUtf8(), path)) {
        refusal = u"The output would overwrite the document: " + output.Str();
        return false;
    }
    if (!CPubFormatsProperties::ValidFilePath(output)) {
        refusal = u"The folder of the output does not exist: " + output.Str();
        return false;
    }
    CString documentPath, folder;
    CPubFormatsProperties::GetDocumentFolder(document, documentPath, folder);
    if (OutputWithinFolder(folder.ToUtf8(), path))
        return true;
    // The answer is remembered under the resolved path, so different spellings of one file share
    // it and a confirmed output is not asked about again.
    const std::string resolved = Resolved(path).string();
    if (IsPublishOutsideConfirmed(&document, resolved))
        return true;
    const CString question = CStringZ().ReplaceInString(
        "$$$/IDS_PUBLISH_OUTSIDE_FOLDER=The publish settings write @0, outside the folder @1 the document publishes "
        "to. Write it there?",
        output, folder);
    if (SketchUtilities::DisplayMessageBox(question.GetString(), alertstyle::kYesNo | alertstyle::kIconWarning,
                                           false) == alertstyle::kAnswerYes) {
        ConfirmPublishOutside(&document, resolved);
        return true;
    }
    refusal = u"Not published outside the document's folder: " + output.Str();
    return false;
}

// Takes the driver with the same arguments as VectorExport::ExportImage and gives it back in the
// destructor. The class cannot be copied, which keeps one release for each acquisition.
DeclaredMetadataHold::DeclaredMetadataHold(CSketchDoc& document)
    : m_compiler(AuthASC::GetInstance(&document, false, true, true))
{
}

DeclaredMetadataHold::~DeclaredMetadataHold()
{
    AuthASC::ReleaseInstance(m_compiler);
}

std::optional<DeclaredMovieMetadata> DeclaredMetadataHold::Declared() const
{
    if (!m_compiler)
        return std::nullopt;
    const AuthASC::SwfMetadata& record = m_compiler->swfMetadata;
    // With none of these four bits set there is nothing for the page to take, so the result is
    // empty rather than a record of unset flags.
    if (!(record.bits & (AuthASC::kMetadataSize | AuthASC::kMetadataPercent | AuthASC::kMetadataTitle |
                         AuthASC::kMetadataBackground)))
        return std::nullopt;
    DeclaredMovieMetadata declared;
    // The values are copied whether or not their bit is set; readers must check the matching has
    // flag first.
    declared.hasPixelSize = (record.bits & AuthASC::kMetadataSize) != 0;
    declared.width = record.width;
    declared.height = record.height;
    declared.hasPercentSize = (record.bits & AuthASC::kMetadataPercent) != 0;
    declared.percentWidth = record.widthPercent;
    declared.percentHeight = record.heightPercent;
    declared.hasTitle = (record.bits & AuthASC::kMetadataTitle) != 0;
    declared.title = record.pageTitle;
    declared.hasBackground = (record.bits & AuthASC::kMetadataBackground) != 0;
    // Keeps the low 24 bits, the colour without its top byte: 0xFF336699 becomes 0x336699.
    declared.background = record.backgroundColor & 0xFFFFFFu;
    return declared;
}

bool PublishDocument(CSketchDoc& document, PublishOutcome& outcome)
{
    // Clears what an earlier publish left, so that each early return leaves only this run's
    // results.
    outcome = PublishOutcome();
    document.UpdateAutoUpdateSymbols();
    CPubFormatsProperties formats;
    formats.Init(&document);
    formats.Load();
    formats.BuildCompleteFileNames();
    bool page = formats.enabled[CPubFormatsProperties::kHtml];
    // Without a template the movie is still published, without its page.
    if (page && !CHtmlTemplateList::ReloadInstance()) {
        SketchUtilities::DisplayMessageBox(
            "$$$/IDS_NO_HTML_TEMPLATES=No valid  HTML Templates are available to complete this operation",
            alertstyle::kOk, false);
        page = false;
    }
    // The complete names, the page's with its template's extension.
    CString movie = formats.fileName[CPubFormatsProperties::kSwf];
    AddFileExtension(movie, CString(u".swf"));
    CString pagePath;
    if (page) {
        // This object serves only to learn the page's path; the page itself is built by a second
        // one after the export.
        CPublishHtml names(&document, movie, CString());
        names.GetHtmlProperties();
        pagePath = names.m_htmlPath;
    }
    // Both names are approved before anything is exported, so a refused page also stops the movie.
    if (!PublishOutputAllowed(document, movie, outcome.refusal) ||
        (page && !PublishOutputAllowed(document, pagePath, outcome.refusal)))
        return false;
    // The document's compile driver lives through the export, so that the
    // page takes what the document class declared.
    std::optional<DeclaredMovieMetadata> declared;
    bool published = false;
    {
        DeclaredMetadataHold hold(document);
        published = PublishWithCurrentProfile(document, movie.ToUtf8(), &outcome.cancelled, &outcome.damagedPage);
        // Must be read after the export has compiled the document and before the hold ends; the
        // optional keeps its own copy for the page.
        declared = hold.Declared();
    }
    if (!published)
        return false;
    outcome.movie = movie.ToUtf8();
    if (page) {
        CPublishHtml publish(&document, movie, pagePath);
        publish.declaredMetadata = declared;
        publish.CheckMediaTagConflict();
        publish.Build();
        // A page that was not written leaves outcome.page empty, but the publish still succeeds,
        // as the result speaks for the movie.
        if (publish.m_pageWritten)
            outcome.page = publish.m_htmlPath.ToUtf8();
    }
    return true;
}

std::string SceneTestOutput(const std::string& moviePath, const std::u16string& sceneName)
{
    CString name(sceneName.c_str());
    SketchUtilities::MakeValidFilename(name, true);
    // A scene's name never reaches into another folder.
    std::u16string valid;
    // A scene called "a/b" becomes "a&#47;b", which stays a single path component.
    for (char16_t c : std::u16string(name.GetString()))
        valid += c == u'/' ? std::u16string(u"&#47;") : std::u16string(1, c);
    const std::string suffix = "_" + CString(valid.c_str()).ToUtf8();
    // The match is case-sensitive: "movie.swf" gives "movie_Scene 1.swf", while "movie.SWF" gives
    // "movie.SWF_Scene 1.swf".
    const std::size_t at = moviePath.find(".swf");
    if (at != std::string::npos && at + 4 == moviePath.size())
        return moviePath.substr(0, at) + suffix + ".swf";
    return moviePath + suffix + ".swf";
}

} // namespace kestopro
