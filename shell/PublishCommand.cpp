#include "FontManagement/FontManager.h"
#include "ASCompiler/AuthASCJNIDozade.h"
#include "Java/JavaVMSupport.h"
#include "shell/PublishCommand.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>

#include "ASCompilerShared/ActionScriptCompiler.h"
#include "ksacompiler/messaging/CompilerMessages.h"
#include "SketchView/PublishDriver.h"
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "Publish/BaseProperties.h"
#include "Publish/DetectionSettings.h"
#include "Publish/HtmlTemplates.h"
#include "Publish/PubFormatsProperties.h"
#include "Publish/PubHtmlProperties.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/MasterHandlers.h"
#include "LiveStage/LiveStageConsole.h"
#include "LiveStage/LiveStageDocument.h"
#include "SWFExport/SwfTagCache.h"
#include "Utility/TraceHost.h"
#include "revozodod/Console.h"
#include "revozodod/UTF.h"
#include "mivrel/Exceptions.h"
#include "mivrel/String.h"

namespace kestopro {

namespace {

// The Output panel of a headless run: every line to the stream.
class StreamTrace : public kestoprocore::trace::TraceHandler {
public:
    explicit StreamTrace(std::ostream& out) : m_out(out) {}
    void HandleAppendString(const std::u16string& text) override
    {
        m_out << CString(text).ToUtf8();
        m_out.flush();
    }

private:
    std::ostream& m_out;
};

// Message boxes of a headless run: the text is an Output line; a question
// takes its default answer.
class OutputAlerts : public kestoprocore::alerts::AlertHandler {
protected:
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned flags) override
    {
        kestoprocore::trace::TraceHost::Get().AppendLine(text, true);
        return HeadlessAlertAnswer(flags);
    }
};

} // namespace

int HeadlessAlertAnswer(unsigned flags)
{
    const unsigned buttons = flags & alertstyle::kButtonMask;
    return buttons == alertstyle::kYesNo || buttons == alertstyle::kYesNoCancel ? alertstyle::kAnswerYes
                                                                                : alertstyle::kAnswerOk;
}

namespace {

// The compiler's errors and warnings of a run without a window, which has
// no Compiler Errors panel: one line each on the error stream, where they
// are.
class StreamCompilerErrors : public orrin::messaging::Listener<const ksacompiler::messaging::CompilerErrorMessage&> {
public:
    explicit StreamCompilerErrors(std::ostream& out) : m_out(out)
    {
        ListenTo(ksacompiler::messaging::GetCompilerErrorMessageBroadcaster());
    }
    void ListenToMessage(const ksacompiler::messaging::CompilerErrorMessage& message) override
    {
        const std::string location = revozodod::utility::UTF16to8(message.data.GetErrorLocation());
        m_out << "kestopro: ";
        if (!location.empty())
            m_out << location << ": ";
        m_out << revozodod::utility::UTF16to8(message.data.GetErrorDescription()) << "\n";
        m_out.flush();
    }

private:
    std::ostream& m_out;
};

// Puts the handlers in place for the run and back afterwards.
struct HeadlessHandlers {
    explicit HeadlessHandlers(std::ostream& err) : trace(err), compilerErrors(err)
    {
        previousTrace = kestoprocore::trace::InstallMasterTraceHandler(&trace);
        kestoprocore::alerts::InstallMasterAlertHandler(&alerts);
    }
    ~HeadlessHandlers()
    {
        kestoprocore::alerts::InstallMasterAlertHandler(nullptr);
        kestoprocore::trace::InstallMasterTraceHandler(previousTrace);
    }
    StreamTrace trace;
    StreamCompilerErrors compilerErrors;
    OutputAlerts alerts;
    kestoprocore::trace::TraceHandler* previousTrace = nullptr;
};

} // namespace

namespace {

// The developer console of a run without a window: each line's output goes
// to the error stream with the other messages. The idle pass of the
// application runs first, as it would before a console line is typed.
void RunConsoleLines(const std::vector<std::string>& lines, std::ostream& err)
{
    if (lines.empty())
        return;
    SwfTagCache::IdleSweep();
    StartupConsole();
    for (const std::string& line : lines) {
        revozodod::oUTF16StringStream out;
        if (!revozodod::console::CommandRegistry::ExecuteCommandLine(CString::FromUtf8(line).Str(), out))
            err << "kestopro: no console command " << line.substr(0, line.find(' ')) << "\n";
        else
            err << revozodod::utility::UTF16to8(out.str());
    }
}

// The refusal of an output that would write over the document (status 2).
bool RefuseOverwrite(const std::string& documentPath, const std::string& movie, std::ostream& err)
{
    if (!OutputOverwritesDocument(documentPath, movie))
        return false;
    err << "kestopro: the output " << movie << " would overwrite the document " << documentPath
        << ": choose a movie path outside it\n";
    return true;
}

// Without OUT the movie goes where the profile names it when it stores a
// name of its own (default names off): the name completed for the document,
// with ".swf". A hand-edited profile can name any path: the name must lie
// within the folder the default names go to (else OUT is needed, status 2)
// and its folder must exist (else status 1). 0 when `output` may be written.
int TakeProfileMovie(CSketchDoc& doc, const std::string& documentPath, std::string& output, std::ostream& err)
{
    CPubFormatsProperties formats;
    formats.Init(&doc);
    formats.Load();
    CString stored = doc.GetPublishProfileString(formats.GetSectionNameID(), u"kestoFileName", u"");
    stored.Trim();
    if (formats.defaultName[CPubFormatsProperties::kSwf] || stored.IsEmpty())
        return 0;
    formats.BuildCompleteFileNames();
    CString complete = formats.fileName[CPubFormatsProperties::kSwf];
    AddFileExtension(complete, CString(u".swf"));
    const std::string movie = complete.ToUtf8();
    CString documentFolder, folder;
    CPubFormatsProperties::GetDocumentFolder(doc, documentFolder, folder);
    if (!OutputWithinFolder(folder.ToUtf8(), movie)) {
        err << "kestopro: the profile's movie name " << stored.ToUtf8() << " leads outside " << folder.ToUtf8()
            << ": give OUT to write the movie elsewhere\n";
        return 2;
    }
    if (RefuseOverwrite(documentPath, movie, err))
        return 2;
    if (!CPubFormatsProperties::ValidFilePath(complete)) {
        err << "kestopro: the folder of the profile's movie " << movie << " does not exist\n";
        return 1;
    }
    output = movie;
    return 0;
}

using F = CPubFormatsProperties;

// The page and the images the profile asks for, named after the movie and
// beside it: the movie's path without ".swf" and each one's extension (the
// page's its template's). The outputs the command does not write are off.
CPubFormatsProperties CompanionNames(CSketchDoc& doc, const std::string& movie)
{
    CPubFormatsProperties formats;
    CPubHtmlProperties html;
    formats.Init(&doc);
    html.Init(&doc);
    html.Load();
    CString extension = html.GetTemplateExtension();
    if (!extension.IsEmpty())
        formats.htmlExtension = extension;
    formats.Load();
    std::string stem = movie;
    if (stem.size() > 4) {
        std::string tail = stem.substr(stem.size() - 4);
        for (char& c : tail)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (tail == ".swf")
            stem.erase(stem.size() - 4);
    }
    formats.fileName[F::kSwf] = CString::FromUtf8(movie);
    for (F::Output output : {F::kHtml, F::kGif, F::kPng, F::kJpeg}) {
        formats.fileName[output] = CString::FromUtf8(stem);
        AddFileExtension(formats.fileName[output], formats.DefaultExtension(output));
    }
    for (F::Output output : {F::kProjectorWin, F::kProjectorMac, F::kRnwk, F::kSwc})
        formats.enabled[output] = false;
    return formats;
}

// The paths of the page and images the formats enable.
std::vector<std::string> CompanionPaths(const CPubFormatsProperties& formats)
{
    std::vector<std::string> paths;
    for (F::Output output : {F::kHtml, F::kGif, F::kPng, F::kJpeg})
        if (formats.enabled[output])
            paths.push_back(formats.fileName[output].ToUtf8());
    return paths;
}

// When a file was last written; none when it is not there.
std::optional<std::filesystem::file_time_type> WrittenAt(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    const auto time = std::filesystem::last_write_time(path, error);
    return error ? std::nullopt : std::optional(time);
}

// Writes the page and images beside the movie as File > Publish does; each
// one written is said, each one missing too. False when one is missing.
bool WriteCompanions(CSketchDoc& doc, const CPubFormatsProperties& formats, const std::string& movie,
                     const std::optional<DeclaredMovieMetadata>& declared, std::ostream& err)
{
    const std::vector<std::string> paths = CompanionPaths(formats);
    std::vector<std::optional<std::filesystem::file_time_type>> before;
    for (const std::string& path : paths)
        before.push_back(WrittenAt(path));
    CString page;
    publishdriver::PublishCompanions(doc, formats, CString::FromUtf8(movie), declared, doc.GetFirstPage(), 0, nullptr,
                                     [] { return false; }, page);
    bool all = true;
    for (size_t i = 0; i < paths.size(); ++i) {
        const auto after = WrittenAt(paths[i]);
        if (after && after != before[i]) {
            err << "kestopro: wrote " << paths[i] << "\n";
        } else {
            err << "kestopro: " << paths[i] << " was not written\n";
            all = false;
        }
    }
    return all;
}

} // namespace

bool IsPublishCommand(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--publish") == 0)
            return true;
    return false;
}

int RunPublishCommand(const std::vector<std::string>& given, std::ostream& err)
{
    // "--quit-after-load" changes nothing for a run without a window;
    // any other option is wrong use, never a document or output path.
    std::vector<std::string> arguments;
    std::vector<std::string> consoleLines;
    bool unknownOption = false;
    for (size_t i = 0; i < given.size(); ++i) {
        const std::string& argument = given[i];
        if (argument == "--quit-after-load")
            continue;
        // A developer console line, run once the movie is written.
        if (argument == "--console") {
            if (i + 1 < given.size()) {
                consoleLines.push_back(given[++i]);
            } else {
                err << "kestopro: --console needs a command line\n";
                unknownOption = true;
            }
            continue;
        }
        if (argument.rfind("--", 0) == 0) {
            err << "kestopro: unknown option " << argument << " for --publish\n";
            unknownOption = true;
        }
        arguments.push_back(argument);
    }
    if (unknownOption || arguments.empty() || arguments.size() > 2) {
        err << "usage: kestopro --publish DOC [OUT.swf] [--console LINE]...\n";
        return 2;
    }
    const std::string& documentPath = arguments[0];
    const bool outputGiven = arguments.size() > 1;
    std::string output = outputGiven ? arguments[1] : DefaultPublishOutput(documentPath);
    if (RefuseOverwrite(documentPath, output, err))
        return 2;

    HeadlessHandlers handlers(err);
    // The application's font manager, with its console commands. Its
    // enumeration of the fonts ends before the command returns, also when
    // the document never needed them: the program may end at once, and the
    // exit handlers free what the enumeration reads.
    FontaroFontManager::StartInstance();
    struct EnumerationEnd {
        ~EnumerationEnd()
        {
            if (FontaroFontManagerBase* fonts = FontaroFontManagerBase::PeekInstance())
                fonts->EndEnumerationThread();
        }
    } enumerationEnd;
    ObjectStoreClassInit();
    try {
        CSketchDoc doc;
        // Its live stage, which lays out what the document holds of rich
        // text when it is converted on opening.
        GiveLiveStage(doc);
        if (!doc.OnOpenDocument(CString::FromUtf8(documentPath).GetString())) {
            err << "kestopro: cannot open " << documentPath << "\n";
            return 1;
        }
        // Symbols marked to be updated before publishing are, from their
        // source files (the document on disk stays as it is).
        doc.UpdateAutoUpdateSymbols();
        if (!outputGiven) {
            if (const int refused = TakeProfileMovie(doc, documentPath, output, err)) {
                doc.FreeTransactions(0);
                return refused;
            }
        }
        // The page and images the profile asks for go beside the movie. The
        // page's templates are the user's, copied there when new, and read
        // again: without one the movie goes without its page, with a message.
        CPubFormatsProperties companions = CompanionNames(doc, output);
        if (companions.enabled[F::kHtml]) {
            CDetectionAssets::InstallShippedVersionsFile(SketchUtilities::CopyFirstRunConfiguration());
            if (!CHtmlTemplateList::ReloadInstance()) {
                SketchUtilities::DisplayMessageBox(
                    "$$$/IDS_NO_HTML_TEMPLATES=No valid  HTML Templates are available to complete this operation",
                    alertstyle::kOk, false);
                companions.enabled[F::kHtml] = false;
            }
        }
        const std::vector<std::string> besides = CompanionPaths(companions);
        for (const std::string& path : besides) {
            if (CompanionOverwritesDocument(documentPath, path)) {
                err << "kestopro: the output " << path << " would overwrite the document " << documentPath
                    << ": choose a movie path outside it\n";
                doc.FreeTransactions(0);
                return 2;
            }
        }
        bool cancelled = false;
        DamagedPage damaged;
        bool written = false;
        std::optional<DeclaredMovieMetadata> declared;
        {
            // The page takes what the document class declared.
            std::optional<DeclaredMetadataHold> hold;
            if (!besides.empty())
                hold.emplace(doc);
            written = PublishWithCurrentProfile(doc, output, &cancelled, &damaged);
            if (hold)
                declared = hold->Declared();
        }
        doc.FreeTransactions(0);
        if (!damaged.name.empty()) {
            err << "kestopro: publishing " << documentPath << " failed: the scene or item \"" << damaged.name
                << "\" could not be read" << (damaged.reason.empty() ? "" : ": " + damaged.reason) << "\n";
            return 1;
        }
        if (!written) {
            err << "kestopro: publishing " << documentPath << " failed" << (cancelled ? " (cancelled)" : "") << "\n";
            return 1;
        }
        err << "kestopro: published " << output << "\n";
        const bool companionsWritten = besides.empty() || WriteCompanions(doc, companions, output, declared, err);
        doc.FreeTransactions(0);
        RunConsoleLines(consoleLines, err);
        return companionsWritten ? 0 : 1;
    } catch (const CException& e) {
        err << "kestopro: publishing " << documentPath << " failed: " << e.GetErrorMessage().ToUtf8() << "\n";
    } catch (const std::exception& e) {
        err << "kestopro: publishing " << documentPath << " failed: " << e.what() << "\n";
    }
    return 1;
}

int RunPublishCommandLine(int argc, const char* const* argv, std::ostream& err)
{
    std::vector<std::string> arguments;
    bool after = false;
    for (int i = 1; i < argc; ++i) {
        if (!after && std::strcmp(argv[i], "--publish") == 0)
            after = true;
        else if (after)
            arguments.push_back(argv[i]);
    }
    // ActionScript 3 compiles run on the hosted compiler.
    AuthASCJNIDozade::Install();
    const int status = RunPublishCommand(arguments, err);
    // The shutdown of the program: the publish cache deletes its folder and
    // the compiler frees its tables.
    SwfTagCache::Terminate();
    ActionScriptCompiler::Shutdown();
    JavaVMSupport::Shutdown();
    return status;
}

} // namespace kestopro
