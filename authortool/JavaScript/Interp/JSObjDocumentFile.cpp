// The Document's saving, closing, testing and debugging methods: save,
// revert, close and the modified flag, Test and Debug Movie, runs in the
// runtime launcher, the debugging and telemetry switches of the published
// movie, and the connected mobile devices.
#include "JavaScript/Interp/JSObjDocumentFile.h"

#include <cctype>
#include <filesystem>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "JavaScript/Interp/JSDeferClose.h"
#include "JavaScript/Interp/JSObjDocument.h"
#include "JavaScript/Interp/JSObjDocument_p.h"
#include "JavaScript/Interp/JSObjKesto.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Publish/PubFormatsProperties.h"
#include "TestMovie/ConnectedDevices.h"
#include "TestMovie/PlayerManager.h"
#include "TestMovie/VayloLaunchInfo.h"

namespace JSObjDocument {

namespace {

using JSUtility::opt;
using JSUtility::ReadArgs;

// Holds the one set of services that this file reads. It is built empty on the first call, so a
// method may run before SetFileServices; callers therefore test an entry before calling it, since
// an empty std::function throws when called.
FileServices& Services()
{
    static FileServices services;
    return services;
}

CSketchDoc* FileDocumentOf(ScriptCall& call)
{
    return JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
}

// Gives null both when the script object has no document and when the document has no view.
// Callers that must tell these apart check FileDocumentOf first.
CSketchView* FileViewOf(ScriptCall& call)
{
    return JSUtility::JSObjectToSketchDoc(call.cx, call.obj) ? JSUtility::GetSketchView(call.cx, call.obj) : nullptr;
}

constexpr char16_t kFileVector[] = u"Vector";
constexpr char16_t kDebuggingPermitted[] = u"Debugging Permitted";
constexpr char16_t kEnableTelemetry[] = u"EnableTelemetry";
constexpr unsigned kTestMovieCommand = 32873;
constexpr unsigned kDebugMovieCommand = 32869;

// A key that the profile lacks reads as off: `found` stays 0 and the default value is 0 too. Any
// stored value other than 0 counts as on.
bool ProfileSwitch(CSketchDoc* doc, const char16_t* key)
{
    signed char found = 0;
    const int value = doc->GetPublishProfileInt(kFileVector, key, 0, &found);
    return found && value != 0;
}

// Whether the Compiler Errors panel lists errors (warnings not counted).
bool CompilerErrorsListed()
{
    return Services().compilerErrorsExist && Services().compilerErrorsExist();
}

// The three optional arguments of Test and Debug Movie.
struct TestArguments {
    CString application;
    bool abortOnErrors = false;
    bool clearOutput = true;
};

// Arguments the script leaves out keep the defaults set in TestArguments, so the order of the
// format must match the order of the three opt() targets.
bool ReadTestArguments(ScriptCall& call, TestArguments& out)
{
    return ReadArgs(call.cx, call.args, call.name, u"%*S%*B%*B", opt(out.application), opt(out.abortOnErrors),
                    opt(out.clearOutput));
}

// Returns false so that a caller can report the error and fail in a single return statement.
bool ReportWrongCount(ScriptCall& call)
{
    JSUtility::ReportWrongArgumentCount(call.cx, call.name);
    return false;
}

}  // namespace

// Replaces the whole set at once. An entry left empty in `services` is lost even if it was
// installed before, so changing one entry means starting from a copy of GetFileServices().
void SetFileServices(FileServices services)
{
    Services() = std::move(services);
}

const FileServices& GetFileServices()
{
    return Services();
}

// Works from a temporary properties object, so nothing is kept between calls. The name is read
// last because BuildCompleteFileNames works on what Init and Load have put there.
CString PublishedMoviePath(CSketchDoc* doc)
{
    CPubFormatsProperties formats;
    formats.Init(doc);
    formats.Load();
    formats.BuildCompleteFileNames();
    return formats.fileName[CPubFormatsProperties::kSwf];
}

bool Save(ScriptCall& call)
{
    bool saveAsAllowed = true;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*B", opt(saveAsAllowed)))
        return false;
    CSketchDoc* doc = FileDocumentOf(call);
    if (!doc)
        return false;
    const CString path = doc->GetPathName();
    // Nothing to write, or an untitled document that may not ask for a name, is an answer of false
    // and not a script error. An untitled, modified document with saveAsAllowed true goes on with
    // an empty path.
    if (!doc->IsModified() || (path.IsEmpty() && !saveAsAllowed)) {
        call.args.rval().setBoolean(false);
        return true;
    }
    const JSObjKesto::AppServices& app = JSObjKesto::GetAppServices();
    // Without an installed save service `wrote` is false, so the script sees the same answer as
    // for a save that failed.
    const bool wrote = app.saveSpecificDocIfModified && app.saveSpecificDocIfModified(doc, path);
    // The answer is whether the document now has its file and was written.
    call.args.rval().setBoolean(wrote && !doc->GetPathName().IsEmpty());
    return true;
}

bool SaveAndCompact(ScriptCall& call)
{
    JSUtility::NotifyDeprecated(call.cx, CString(call.name));
    return true;
}

// Hands the request to JSDeferClose and sets no return value, so the script learns nothing here
// about the outcome.
bool Revert(ScriptCall& call)
{
    CSketchDoc* doc = FileDocumentOf(call);
    if (!doc)
        return false;
    JSDeferClose::RevertDocumentDeferred(doc);
    return true;
}

bool IsModified(ScriptCall& call)
{
    CSketchDoc* doc = FileDocumentOf(call);
    if (!doc)
        return false;
    call.args.rval().setBoolean(doc->IsModified());
    return true;
}

// Without an argument `prompt` is true; a script has to pass false explicitly to close without it.
// The arguments are read before the document is looked up, so a bad argument leaves the document
// untouched.
bool Close(ScriptCall& call)
{
    bool prompt = true;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*B", opt(prompt)))
        return false;
    CSketchDoc* doc = FileDocumentOf(call);
    if (!doc)
        return false;
    JSDeferClose::CloseDocumentDeferred(doc, prompt);
    return true;
}

bool TestMovie(ScriptCall& call)
{
    TestArguments arguments;
    if (!ReadTestArguments(call, arguments))
        return false;
    // A missing document fails the call, while a document without a view ends it quietly as a
    // success with no test run.
    if (!FileDocumentOf(call))
        return false;
    CSketchView* view = FileViewOf(call);
    if (!view)
        return true;
    PlayerManager* players = PlayerManager::Instance();
    // The switch sits on the shared PlayerManager and not on this document, so it must be cleared
    // on each way out, including an exception, or it would still be on for the next test.
    if (view->GetStringDataFromDocument(CString(u"TestMovieChecked")) == CString(u"QEM"))
        players->SetDeviceEmulatorTest(true);
    try {
        view->DoTestMovie(kTestMovieCommand, arguments.abortOnErrors, arguments.clearOutput);
    } catch (...) {
        players->SetDeviceEmulatorTest(false);
        throw;
    }
    players->SetDeviceEmulatorTest(false);
    // Asked only after DoTestMovie, so that the answer covers this test. With abortOnErrors true
    // and one error listed the application name is not passed on; with abortOnErrors false it is
    // passed on despite the error.
    const bool clean = !CompilerErrorsListed();
    if (!arguments.application.IsEmpty() && (!arguments.abortOnErrors || clean) && Services().setSourceAppOfActiveMovie)
        Services().setSourceAppOfActiveMovie(arguments.application);
    return true;
}

bool DebugMovie(ScriptCall& call)
{
    TestArguments arguments;
    if (!ReadTestArguments(call, arguments))
        return false;
    if (!FileDocumentOf(call))
        return false;
    CSketchView* view = FileViewOf(call);
    if (!view)
        return true;
    view->DoDebugMovie(kDebugMovieCommand, arguments.abortOnErrors, arguments.clearOutput);
    // The debugger is asked after DoDebugMovie because the name is only of use to a session that
    // is running by then. Unlike TestMovie, the error list plays no part here.
    CVrexDebugManager* debugger = CVrexDebugManager::Instance();
    if (!arguments.application.IsEmpty() && debugger->IsInUse())
        debugger->SetSourceLindqvarApp(arguments.application);
    return true;
}

bool DebugVayloMovie(ScriptCall& call)
{
    if (call.args.length() < 2)
        return ReportWrongCount(call);
    CString launcher, runtime, descriptor, forDebugging, profile, publisherId, security, eighth;
    int launchNumber = -1;
    CString further[4];
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%S%S%*S%*S%*S%*S%*S%*d%*S%*S%*S%*S", launcher, runtime, descriptor,
                  opt(forDebugging), opt(profile), opt(publisherId), opt(security), opt(eighth), opt(launchNumber),
                  opt(further[0]), opt(further[1]), opt(further[2]), opt(further[3])))
        return false;
    // An argument that is present but empty is reported in the same way as a missing one, before
    // the file check can turn it into a message with a blank name.
    if (launcher.IsEmpty() || runtime.IsEmpty() || descriptor.IsEmpty())
        return ReportWrongCount(call);
    for (const CString* path : {&launcher, &runtime, &descriptor}) {
        // The error_code overload keeps exists() from throwing on a file system error; such a path
        // is then reported as not found. The loop stops at the first bad path.
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::path(path->Str()), error)) {
            JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_CANT_FIND_FILE=Cannot find file @0.", *path));
            return false;
        }
    }
    // The debugger's own target view comes first, and the active view is used only when there is
    // none.
    CVrexDebugManager* debugger = CVrexDebugManager::Instance();
    CSketchView* view = debugger->GetVayloTarget();
    if (!view)
        view = JSUtility::GetActiveSketchView(call.cx, call.obj);
    CString folder = view && view->GetDocument() ? PublishedMoviePath(view->GetDocument()) : CString();
    // Cuts the file name off and keeps the slash: "/work/out/movie.swf" becomes "/work/out/".
    const size_t slash = folder.Str().rfind(u'/');
    if (slash != std::u16string::npos)
        folder = CString(folder.Str().substr(0, slash + 1));

    VayloLaunchInfo launch;
    launch.m_launcherPath = launcher;
    launch.m_launchSettings = runtime;
    launch.m_third = folder;
    launch.m_launchMode = security;
    // Slots 0 to 2 take the fifth, sixth and eighth arguments, and the loop below puts the last
    // four in slots 3 to 6. The seventh argument goes to m_launchMode instead.
    launch.m_further[0] = profile;
    launch.m_further[1] = publisherId;
    launch.m_further[2] = eighth;
    launch.m_launchNumber = launchNumber;
    for (int i = 0; i < 4; ++i)
        launch.m_further[3 + i] = further[i];

    // Only the ASCII letters are lowered, because std::tolower is undefined for values outside the
    // unsigned char range. "TRUE", "true" and an empty or omitted argument all lead to debugging;
    // other text, such as "false", leads to a plain run.
    std::u16string mode = forDebugging.Str();
    for (char16_t& c : mode)
        if (c < 128)
            c = static_cast<char16_t>(std::tolower(static_cast<int>(c)));
    int result = 0;
    if (!mode.empty() && mode != u"true") {
        result = view ? debugger->RunVayloMovie(view, descriptor, launch) : 0;
    } else {
        debugger->DebugVayloMovie(view, descriptor, launch);
        // The script gets 1 when the debugger holds no debug data after the launch, and 0
        // otherwise.
        result = debugger->GetDebugDataCount() == 0 ? 1 : 0;
    }
    call.args.rval().setInt32(result);
    return true;
}

bool SetDebugForSwf(ScriptCall& call)
{
    CSketchDoc* doc = FileDocumentOf(call);
    if (!doc)
        return false;
    bool debug = false;
    bool markModified = true;
    if (!ReadArgs(call.cx, call.args, call.name, u"%B%*B", debug, opt(markModified)))
        return false;
    // Must be read before the profile is written, as the write may set the flag. With markModified
    // false an unmodified document ends up unmodified again, while one that already had changes
    // keeps its flag.
    const bool wasModified = doc->IsModified();
    doc->EnsurePublishProfile();
    doc->WritePublishProfileInt(kFileVector, kDebuggingPermitted, debug ? 1 : 0);
    if (!markModified && !wasModified)
        doc->SetModifiedFlag(false, true);
    call.args.rval().setBoolean(true);
    return true;
}

bool GetDebugForSwf(ScriptCall& call)
{
    CSketchDoc* doc = FileDocumentOf(call);
    if (!doc)
        return false;
    call.args.rval().setBoolean(ProfileSwitch(doc, kDebuggingPermitted));
    return true;
}

bool GetTelemetryForSwf(ScriptCall& call)
{
    CSketchDoc* doc = FileDocumentOf(call);
    if (!doc)
        return false;
    call.args.rval().setBoolean(ProfileSwitch(doc, kEnableTelemetry));
    return true;
}

bool UpdateConnectedDevices(ScriptCall& call)
{
    CString names, type;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%S", names, type))
        return false;
    if (!FileDocumentOf(call))
        return false;
    // The list goes to a shared instance and not to the document, which is only required to exist.
    testmovie::ConnectedDevices::Instance().SetDeviceList(names, type);
    return true;
}

bool GetSelectedDevice(ScriptCall& call)
{
    CString type;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", type))
        return false;
    if (!FileDocumentOf(call))
        return false;
    // Creating the script string can fail; the call then fails too, without setting a return
    // value.
    JSString* str = JSUtility::NewString(call.cx, testmovie::ConnectedDevices::Instance().GetSelectedDeviceName(type));
    if (!str)
        return false;
    call.args.rval().setString(str);
    return true;
}

}  // namespace JSObjDocument
