// The stage view's Test Movie, Debug Movie and Test Scene commands with the
// document's remembered target, and the launcher calls of Vaylo, device
// and remote targets.
#include <cstdio>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "Preferences/PemblyHelper.h"
#include "SketchView/SketchView.h"
#include "SketchView/SketchViewDebugging.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PersistentData.h"
#include "Publish/ExtensionPackages.h"
#include "Publish/PubFormatsProperties.h"
#include "SWFExport/SwfTagCache.h"
#include "SWFExport/VectorExport.h"
#include "TestMovie/PlayerManager.h"
#include "TestMovie/VayloLaunchInfo.h"
#include "JsksDoc/JsksDoc.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/MasterHandlers.h"
#include "Utility/PathUtilities.h"
#include "Utility/TraceHost.h"
#include "Utility/URI.h"
#include "orrin/AppBase.h"
#include "revozodod/FileSupport.h"

namespace {

// Held as a function-local static, so it is built on first use and can be reached by code that
// runs during static initialization. It stays empty until SetTestMovieRunner fills it, so callers
// test it before calling.
CSketchView::TestMovieRunner& TheTestMovieRunner()
{
    static CSketchView::TestMovieRunner runner;
    return runner;
}

// Built on first use like the runner above. While it is empty, LoadFormats has nobody to ask about
// a missing folder and reports failure.
CSketchView::MovieFolderCheck& TheMovieFolderCheck()
{
    static CSketchView::MovieFolderCheck check;
    return check;
}

SketchViewDebugger& Debugger()
{
    return sketchviewdebugging::Debugger();
}

// Declared ahead because PublishedSwfPath below calls it before its definition.
bool LoadFormats(CSketchDoc& doc, CPubFormatsProperties& formats, bool checkFolder);

// What the debugger asks of stage views: their documents, the movie their
// publish settings name, and Test Movie.
class SketchViewDebugServices : public VrexViewServices {
public:
    CSketchDoc* DocumentOf(CSketchView* view) override { return view ? view->GetDocument() : nullptr; }
    // Loads without the folder check, so asking for the path never brings up the question about a
    // missing folder. With the check off LoadFormats always succeeds, and only a missing document
    // gives an empty path.
    std::u16string PublishedSwfPath(CSketchView* view) override
    {
        CSketchDoc* doc = DocumentOf(view);
        CPubFormatsProperties formats;
        if (!doc || !LoadFormats(*doc, formats, false))
            return {};
        return formats.fileName[CPubFormatsProperties::kSwf].Str();
    }
    std::u16string DocumentTitle(CSketchView* view) override
    {
        CSketchDoc* doc = DocumentOf(view);
        return doc ? doc->GetTitle().Str() : std::u16string();
    }
    // A null scene is what DoTestMovie passes for the whole movie; a page limits the run to that
    // scene. A missing view or an empty runner gives false.
    bool TestMovie(CSketchView* view, CDocumentPage* scene) override
    {
        return view && TheTestMovieRunner() && TheTestMovieRunner()(view, scene, false, true);
    }
};

// The initializer is what registers the services, before any command can run. The service object
// is static because the debugger is handed its address, which has to stay valid after the lambda
// returns.
const bool s_debugServicesInstalled = [] {
    static SketchViewDebugServices services;
    sketchviewdebugging::SetViewServices(&services);
    return true;
}();

// Tolerates a null document, which lets the target commands below pass GetDocument() straight in.
// The new item is handed over to the document and is not kept or deleted here.
void Remember(CSketchDoc* doc, const char16_t* key, const char16_t* value)
{
    if (doc)
        doc->AddPersistentDataItem(new CStringPersistentData(key, value));
}

// The document's formats section with its complete names. False when the
// movie's folder does not exist and the user does not reset the targets.
bool LoadFormats(CSketchDoc& doc, CPubFormatsProperties& formats, bool checkFolder)
{
    // The order counts: the settings are tied to the document, then loaded, then completed. The
    // folder test below and the callers read the movie name only after the last of these.
    formats.Init(&doc);
    formats.Load();
    formats.BuildCompleteFileNames();
    if (!checkFolder || CPubFormatsProperties::ValidFilePath(formats.fileName[CPubFormatsProperties::kSwf]))
        return true;
    // The check gets the formats by pointer, so names it resets reach the caller. Its answer
    // becomes the result; callers that asked for the check stop the run on false.
    const CSketchView::MovieFolderCheck& check = TheMovieFolderCheck();
    return check && check(&doc, &formats);
}

// Where a Vaylo run finds the native extensions of the document's library
// path (only for a document that already keeps persistent data).
void RecordExtensionFolder(CSketchDoc& doc)
{
    if (!doc.GetPersistentData())
        return;
    const CString folder = ExtensionUnpackFolder(true);
    // An empty folder leaves an entry stored by an earlier run as it is.
    if (!folder.IsEmpty())
        doc.AddPersistentDataItem(new CStringPersistentData(u"xve.tmp.unzipped.folder", folder));
}

CString FileURI(const CString& path)
{
    CString uri;
    SketchUtilities::ConvertFilepathToURI(path, uri);
    return uri;
}

// A version's dot-separated parts as numbers (a part's leading digits; a
// missing part is 0).
int CompareVersionParts(const CString& left, const CString& right)
{
    const std::u16string a = left.Str(), b = right.Str();
    std::size_t i = 0, j = 0;
    // Runs until both texts are used up, so the shorter one supplies zeros: 3.4 and 3.4.0 compare
    // equal. Parts compare as numbers and not as text, which puts 3.10 after 3.4.
    while (i < a.size() || j < b.size()) {
        auto part = [](const std::u16string& text, std::size_t& at) {
            unsigned long long value = 0;
            while (at < text.size() && text[at] != u'.') {
                // The limit stops the value at nine digits: 99999999 may still grow to 999999999,
                // after which further digits are passed over. However long the part is, the number
                // cannot overflow.
                if (text[at] >= u'0' && text[at] <= u'9' && value < 100000000ULL)
                    value = value * 10 + (text[at] - u'0');
                ++at;
            }
            // Steps over the dot so that the next call starts on the next part. At the end of the
            // text the position stays put and each further call yields 0.
            if (at < text.size())
                ++at;
            return value;
        };
        const unsigned long long x = part(a, i), y = part(b, j);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// Accepts ASCII names joined by single dots. `start` is true at the beginning and after each dot,
// where a digit or another dot is refused; it must be false at the end. So a.b1 passes, while 1a,
// a..b, a trailing dot and the empty text fail.
bool IsScriptIdentifier(const CString& name)
{
    const std::u16string text = name.Str();
    bool start = true;
    for (char16_t c : text) {
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'$';
        const bool digit = c >= u'0' && c <= u'9';
        if (c == u'.' && !start) {
            start = true;
            continue;
        }
        if (!(letter || (digit && !start)))
            return false;
        start = false;
    }
    return !text.empty() && !start;
}

} // namespace

// ----- the remembered target

bool CSketchView::OnControlTestMovie()
{
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return false;
    // Empty when no target was ever remembered, which the choices below treat apart from a
    // remembered target that does not fit.
    const CString target = GetStringDataFromDocument(u"TestMovieChecked");
    if (IsPublishingForVaylo() || IsPublishingForIPA() || IsPublishingForAndroid()) {
        const bool mobile = IsPublishingForIPA() || IsPublishingForAndroid();
        if (target == CString(u"VDLMobile"))
            return DoTestMovie(kTestVayloMobile, false, true);
        // A device run needs a mobile target. If the document has since been switched to the
        // desktop one, the remembered choice is replaced by VDLDesktop, so the next Test Movie
        // goes there directly.
        if (target == CString(u"OnDevice")) {
            if (mobile)
                return DoTestMovie(kTestOnDevice, false, true);
            Remember(doc, u"TestMovieChecked", u"VDLDesktop");
            return DoTestMovie(kTestVayloDesktop, false, true);
        }
        // Nothing is substituted here: without the iOS target or with a runtime below 3.4, the
        // command does nothing and the remembered choice stays.
        if (target == CString(u"OniOSSimulator")) {
            if (!IsPublishingForIPA() || !VayloVersionRunsSimulator())
                return false;
            Remember(doc, u"TestMovieChecked", u"OniOSSimulator");
            return DoTestMovie(kTestOniOSSimulator, false, true);
        }
        // Only an empty choice follows the publish target. An Android document with nothing
        // remembered runs kTestVayloMobile; the same document with Browser or KestoPro remembered
        // runs kTestVayloDesktop.
        return DoTestMovie(target.IsEmpty() && mobile ? kTestVayloMobile : kTestVayloDesktop, false, true);
    }
    if (target == CString(u"Morrik"))
        return DoTestMovie(kTestEmulated, false, true);
    // The browser choice counts only while the document also publishes an HTML page; otherwise it
    // falls through to kTestInKestoPro and stays remembered.
    if (target == CString(u"Browser") && IsPublishingForBrowser())
        return DoTestMovie(kTestInBrowser, false, true);
    return DoTestMovie(kTestInKestoPro, false, true);
}

bool CSketchView::OnControlDebugMovie()
{
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return false;
    // Debug Movie keeps its own key, so the last test target and the last debug target do not
    // overwrite each other.
    const CString target = GetStringDataFromDocument(u"DebugMovieChecked");
    if (IsPublishingForVaylo() || IsPublishingForIPA() || IsPublishingForAndroid()) {
        const bool mobile = IsPublishingForIPA() || IsPublishingForAndroid();
        if (target == CString(u"VDLMobile"))
            return DoDebugMovie(kDebugVayloMobile, false, true);
        if (target == CString(u"OnDevice"))
            return DoDebugMovie(kDebugOnDevice, false, true);
        // The conditions are tested left to right, so DoDebugMovie is not even entered unless the
        // target is iOS and the version is high enough.
        if (target == CString(u"OniOSSimulator"))
            return IsPublishingForIPA() && VayloVersionRunsSimulator() &&
                   DoDebugMovie(kDebugOniOSSimulator, false, true);
        return DoDebugMovie(target.IsEmpty() && mobile ? kDebugVayloMobile : kDebugVayloDesktop, false, true);
    }
    if (target == CString(u"Morrik") || IsPublishingForKestoLite()) {
        PlayerManager* players = PlayerManager::Instance();
        // The request is raised just for this call. DoDebugMovie reads it to pick DebugMobileMovie
        // when the player has no script object; left raised, it would send later debug runs to the
        // mobile launcher too.
        players->SetMobileDebugRequested(true);
        const bool ran = DoDebugMovie(kDebugMobileLauncher, false, true);
        players->SetMobileDebugRequested(false);
        return ran;
    }
    // Comes before the run because DoDebugMovie asks the debugger whether it has a debug player.
    Debugger().ConfigurePlayerPath(nullptr);
    return DoDebugMovie(kDebugInKestoPro, false, true);
}

// Each target command runs first, then is remembered whatever the run did.
bool CSketchView::OnControlTestMovieKesto()
{
    const bool ran = DoTestMovie(kTestInKestoPro, false, true);
    Remember(GetDocument(), u"TestMovieChecked", u"KestoPro");
    return ran;
}

bool CSketchView::OnControlTestMovieBrowser()
{
    // Without a published HTML page the movie plays as kTestInKestoPro, yet Browser is still what
    // gets remembered. Once HTML is switched on, the plain Test Movie command goes to the browser.
    const bool ran = DoTestMovie(IsPublishingForBrowser() ? kTestInBrowser : kTestInKestoPro, false, true);
    Remember(GetDocument(), u"TestMovieChecked", u"Browser");
    return ran;
}

bool CSketchView::OnControlTestMovieVDLDesktop()
{
    const bool ran = DoTestMovie(kTestVayloDesktop, false, true);
    Remember(GetDocument(), u"TestMovieChecked", u"VDLDesktop");
    return ran;
}

bool CSketchView::OnControlTestMovieVDLMobile()
{
    const bool ran = DoTestMovie(kTestVayloMobile, false, true);
    Remember(GetDocument(), u"TestMovieChecked", u"VDLMobile");
    return ran;
}

bool CSketchView::OnControlTestMovieOniOSSimulator()
{
    const bool ran = DoTestMovie(kTestOniOSSimulator, false, true);
    Remember(GetDocument(), u"TestMovieChecked", u"OniOSSimulator");
    return ran;
}

bool CSketchView::OnControlTestMovieOnDevice()
{
    const bool ran = DoTestMovie(kTestOnDevice, false, true);
    Remember(GetDocument(), u"TestMovieChecked", u"OnDevice");
    return ran;
}

bool CSketchView::OnControlDebugMovieKesto()
{
    Debugger().ConfigurePlayerPath(nullptr);
    const bool ran = DoDebugMovie(kDebugInKestoPro, false, true);
    Remember(GetDocument(), u"DebugMovieChecked", u"KestoPro");
    return ran;
}

bool CSketchView::OnControlDebugMovieVDLDesktop()
{
    const bool ran = DoDebugMovie(kDebugVayloDesktop, false, true);
    Remember(GetDocument(), u"DebugMovieChecked", u"VDLDesktop");
    return ran;
}

bool CSketchView::OnControlDebugMovieVDLMobile()
{
    const bool ran = DoDebugMovie(kDebugVayloMobile, false, true);
    Remember(GetDocument(), u"DebugMovieChecked", u"VDLMobile");
    return ran;
}

bool CSketchView::OnControlDebugMovieOniOSSimulator()
{
    const bool ran = DoDebugMovie(kDebugOniOSSimulator, false, true);
    Remember(GetDocument(), u"DebugMovieChecked", u"OniOSSimulator");
    return ran;
}

bool CSketchView::OnControlDebugMovieOnDevice()
{
    const bool ran = DoDebugMovie(kDebugOnDevice, false, true);
    Remember(GetDocument(), u"DebugMovieChecked", u"OnDevice");
    return ran;
}

// ----- running a target code

bool CSketchView::DoTestMovie(unsigned code, signed char abortIfErrors, signed char clearOutput)
{
    CSketchDoc* doc = GetDocument();
    PlayerManager* players = PlayerManager::Instance();
    // The movie is exported as ActionScript 3.0: the user hears so first.
    if (doc)
        doc->RaiseScriptVersionForPublishing();
    // The player set here is cleared at the single exit below. A return added in between would
    // leave it set for whatever runs next.
    if (doc)
        players->SetTargetExternalPlayer(doc);
    if (Debugger().IsInUse())
        Debugger().SetSourceLindqvarApp(CString());
    bool ran = false;
    // A running session ends first and runs the command again itself.
    if (!Debugger().InterruptWithCommand(u"TestMovie.Test")) {
        // Clears what OnControlTestScene sets, so a whole-movie test is not taken for a scene
        // test.
        m_testingScene = false;
        // The script object's name decides the route. Empty means the target has no launcher
        // script, and the movie goes to the browser or the runner; otherwise the launcher script
        // gets it, provided scripts can run. Without a document none of the three applies and the
        // result is false.
        const CString id = doc ? players->CustomPlayerPublishObject2ID(doc) : CString();
        if (doc && id.IsEmpty() && code == kTestInBrowser) {
            // The published page opens in the web browser.
            ran = TestMovieInBrowser();
        } else if (doc && id.IsEmpty()) {
            ran = TheTestMovieRunner() && TheTestMovieRunner()(this, nullptr, abortIfErrors, clearOutput);
        } else if (doc && kestoprocore::scriptcommands::GetMasterScriptCommandHandler().CanRunScripts()) {
            // The view is set before the script starts; the TestVayloMovie overload that makes the
            // launcher call sets it back to null afterwards.
            Debugger().SetVayloTarget(this);
            ran = TestVayloMovie(id, players->CustomPlayerPublishObject2Version(doc), code);
        }
    }
    players->ClearTargetExternalPlayer();
    return ran;
}

bool CSketchView::DoDebugMovie(unsigned code, signed char abortIfErrors, signed char clearOutput)
{
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return false;
    PemblyHelper::LogPemblyEvent(u"Sketch Command", nullptr, u"Debug Session Started", nullptr);
    PlayerManager* players = PlayerManager::Instance();
    players->SetTargetExternalPlayer(doc);
    bool ran = false;
    // When a running session is interrupted, nothing is run in this call and the caller gets
    // false, though the command comes again later.
    if (!Debugger().InterruptWithCommand(u"DebugMovie.Debug")) {
        // The routes are tried in a fixed order: a script object goes to the launcher script, then
        // a raised mobile request goes to DebugMobileMovie, and only then does the runner play the
        // movie. The script object is asked for only when the target needs a custom player.
        const bool custom = players->TargetNeedsCustomPlayer(doc);
        const CString id = custom ? players->CustomPlayerPublishObject2ID(doc) : CString();
        if (!id.IsEmpty()) {
            Debugger().SetVayloTarget(this);
            ran = DebugVayloMovie(id, players->CustomPlayerPublishObject2Version(doc), code);
        } else if (players->GetMobileDebugRequested()) {
            ran = DebugMobileMovie();
        } else if ((!custom || players->IsCustomPlayerBuiltInPlayer(doc)) && TheTestMovieRunner()) {
            // (A custom player without a script object that is not built in
            // has nothing to run it.)
            // Without a debug player the movie plays as Test Movie plays it,
            // except that one with compile errors plays nothing, as a
            // session would refuse it.
            const bool player = Debugger().HasDebugPlayer();
            // A session needs both the debugger's consent for this view and a debug player. With
            // just one of them the movie may still play, but no session begins.
            const bool session = Debugger().UseVREX(this) && player;
            if (session)
                Debugger().SetVREXInUse(true, this);
            ran = TheTestMovieRunner()(this, nullptr, player ? abortIfErrors : true, clearOutput);
            if (ran && !player)
                Debugger().TellNoDebugPlayer();
            // The in-use mark was set before the run, so a failed run has to take it back; it
            // stays only when a session really begins.
            if (session && ran)
                Debugger().BeginDebugSession(this);
            else if (session)
                Debugger().SetVREXInUse(false, this);
        }
    }
    players->ClearTargetExternalPlayer();
    return ran;
}

bool CSketchView::OnControlTestScene()
{
    CSketchDoc* doc = GetDocument();
    if (!doc || Debugger().InterruptWithCommand(u"Control.TestScene"))
        return false;
    CDocumentPage* scene = nullptr;
    // The scene shown; while a symbol is edited, the scene last shown.
    CDocumentPage* shown = GetRootPage() && !GetRootPage()->IsSymbol() ? GetRootPage() : doc->GetCurrentPage();
    // The shown page counts only if it is found in the document's own page list. Otherwise the
    // scene stays null: the runner route then gives up, while a launcher gets the movie's plain
    // name.
    for (CDocumentPage* page = doc->GetFirstPage(); page && !scene; page = page->GetNextPage())
        if (page == shown)
            scene = page;
    PlayerManager* players = PlayerManager::Instance();
    const CString id = players->CustomPlayerPublishObject2ID(doc);
    if (id.IsEmpty()) {
        if (!scene)
            return false;
        // Stays set after the command returns; the next DoTestMovie that is not interrupted resets
        // it.
        m_testingScene = true;
        return TheTestMovieRunner() && TheTestMovieRunner()(this, scene, false, true);
    }
    m_testingScene = true;
    // A custom target player: its launcher gets the scene's movie name.
    CPubFormatsProperties formats;
    // The result can be ignored, since LoadFormats never fails when the folder check is off.
    LoadFormats(*doc, formats, false);
    CString swfPath = formats.fileName[CPubFormatsProperties::kSwf];
    if (!swfPath.IsEmpty() && scene) {
        CString name = scene->GetName();
        // The scene name becomes part of a file name, so characters not allowed there have to go
        // first.
        SketchUtilities::MakeValidFilename(name, true);
        // Puts the scene name before the extension: movie.swf with the scene Intro becomes
        // movie_Intro.swf. A path without .swf is passed on unchanged.
        const int at = swfPath.Find(u".swf");
        if (at >= 0)
            swfPath.Insert(at, CString(u"_") + name);
    }
    Debugger().SetVayloTarget(this);
    // Calls the overload that takes the paths directly, since the other one would load the
    // settings again and lose the scene's name. TargetWord has no word for kTestSceneOnVaylo, so
    // the launcher gets three arguments.
    return TestVayloMovie(doc->GetPathName(), swfPath, id, players->CustomPlayerPublishObject2Version(doc),
                          kTestSceneOnVaylo);
}

void CSketchView::OnControlCleanAS2Cache()
{
    // Creates the cache if nothing has used it yet, so that there is an instance to clear.
    if (!SwfTagCache::Peek())
        SwfTagCache::CreateSingleton();
    if (SwfTagCache* cache = SwfTagCache::Peek())
        cache->ClearCache();
}

// ----- what the commands read of the document

CString CSketchView::GetStringDataFromDocument(const CString& key) const
{
    CSketchDoc* doc = const_cast<CSketchView*>(this)->GetDocument();
    CPersistentData* data = doc ? doc->GetPersistentData() : nullptr;
    // An item of another type under the same key fails the cast and reads as empty, just like a
    // missing one. Callers cannot tell these from a stored empty string.
    const auto* item = data ? dynamic_cast<const CStringPersistentData*>(data->GetDataItem(key)) : nullptr;
    return item ? item->GetValue() : CString();
}

namespace {

// Looks for the token anywhere in the player version ID, so version numbers around it do not
// matter. The tests below are independent of each other, and without a document all of them are
// false.
bool TargetPlayerNames(CSketchView& view, const char16_t* token)
{
    CSketchDoc* doc = view.GetDocument();
    return doc && doc->GetPlayerVersionID().Find(token) >= 0;
}

} // namespace

bool CSketchView::IsPublishingForVaylo() const
{
    return TargetPlayerNames(*const_cast<CSketchView*>(this), u"CorvaneVaylo");
}

bool CSketchView::IsPublishingForIPA() const
{
    return TargetPlayerNames(*const_cast<CSketchView*>(this), u"YKX");
}

bool CSketchView::IsPublishingForAndroid() const
{
    return TargetPlayerNames(*const_cast<CSketchView*>(this), u"android");
}

bool CSketchView::IsPublishingForKestoLite() const
{
    return TargetPlayerNames(*const_cast<CSketchView*>(this), u"KestoLite");
}

bool CSketchView::IsPublishingForBrowser() const
{
    CSketchDoc* doc = const_cast<CSketchView*>(this)->GetDocument();
    if (!doc || IsPublishingForVaylo() || IsPublishingForIPA() || IsPublishingForAndroid())
        return false;
    // A profile that lacks the html entry counts as not publishing a page.
    return doc->GetPublishProfileInt(u"PublishFormatProperties", u"html", 0) != 0;
}

// Empty when the target has no launcher object, even if the player itself has a version.
CString CSketchView::GetVayloVersion() const
{
    CSketchDoc* doc = const_cast<CSketchView*>(this)->GetDocument();
    PlayerManager* players = PlayerManager::Instance();
    if (!doc || players->CustomPlayerPublishObject2ID(doc).IsEmpty())
        return CString();
    return players->CustomPlayerPublishObject2Version(doc);
}

bool CSketchView::VayloVersionRunsSimulator() const
{
    // 3.4 and 3.10 pass, 3.3.9 does not. An empty version reads as 0 and therefore fails, which
    // covers targets without a launcher.
    return CompareVersionParts(GetVayloVersion(), CString(u"3.4")) >= 0;
}

void CSketchView::SetTestMovieRunner(TestMovieRunner runner)
{
    TheTestMovieRunner() = std::move(runner);
}

bool CSketchView::HasTestMovieRunner()
{
    return static_cast<bool>(TheTestMovieRunner());
}

void CSketchView::SetMovieFolderCheck(MovieFolderCheck check)
{
    TheMovieFolderCheck() = std::move(check);
}

// ----- launcher calls

CString CSketchView::ScriptStringLiteral(const CString& text)
{
    // Quotes and escapes the text so that nothing in it can end the literal early. A path such as
    // C:\a comes out with its backslash doubled.
    std::u16string out = u"\"";
    for (char16_t c : text.Str()) {
        switch (c) {
        case u'\\': out += u"\\\\"; break;
        case u'"': out += u"\\\""; break;
        case u'\n': out += u"\\n"; break;
        case u'\r': out += u"\\r"; break;
        case u'\t': out += u"\\t"; break;
        default:
            // Control characters and the separators U+2028 and U+2029 are written as escapes,
            // because a script parser may take them for line ends inside the literal.
            if (c < 0x20 || c == 0x7f || c == 0x2028 || c == 0x2029) {
                char escape[8];
                // A 16-bit character gives exactly four hex digits, so the escape is six
                // characters plus the terminator and fits the eight bytes.
                std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(c));
                for (const char* p = escape; *p; ++p)
                    out += char16_t(*p);
            } else {
                out += c;
            }
        }
    }
    out += u'"';
    return CString(out);
}

// Builds one complete call statement. `method` must bring its own leading dot and opening
// parenthesis: object Ext, method .TestMovie( and the arguments a and b give Ext.TestMovie("a",
// "b"); with each argument quoted by ScriptStringLiteral. An empty result means the object name
// was refused and the user already told, so callers must test for it.
CString CSketchView::ScriptCallText(const CString& object, const char16_t* method,
                                    std::initializer_list<CString> arguments)
{
    // The object name becomes script code: anything but a (dotted) name
    // would run as code of its own.
    if (!IsScriptIdentifier(object)) {
        CStringZ message;
        message.ReplaceInString("$$$/IDS_TARGET_OBJECT_INVALID=The target player's script object ^Q@0^Q is no "
                                "script name; nothing was run.",
                                object);
        SketchUtilities::DisplayMessageBox(message.GetString(), 0, false);
        return CString();
    }
    CString text = object + method;
    bool first = true;
    for (const CString& argument : arguments) {
        if (!first)
            text += u", ";
        text += ScriptStringLiteral(argument);
        first = false;
    }
    text += u");";
    return text;
}

void CSketchView::RunJSScript(const CString& text, const CString& scriptName)
{
    // The script scope is opened on the first call and then kept by the view, so later scripts
    // reuse it. If none can be had, the script runs all the same and the next call tries again.
    if (!m_scriptScope) {
        if (JsksDoc* scope = JsksDoc::GetJsksDoc(nullptr)) {
            m_scriptScope.reset(scope);
            m_scriptScope->OpenJsksDoc();
        }
    }
    // The script host reports its own errors.
    kestoprocore::scriptcommands::GetMasterScriptCommandHandler().RunCommandText(text.Str(), scriptName.Str(), nullptr, true);
}

bool CSketchView::TestVayloMovie(const CString& id, const CString& version, unsigned code)
{
    CSketchDoc* doc = GetDocument();
    CPubFormatsProperties formats;
    if (!doc || !LoadFormats(*doc, formats, true))
        return false;
    // Done before the launch, since the run looks the folder up.
    RecordExtensionFolder(*doc);
    return TestVayloMovie(doc->GetPathName(), formats.fileName[CPubFormatsProperties::kSwf], id, version, code);
}

namespace {

// The fourth argument of the launchers' TestMovie and DebugMovie.
const char16_t* TargetWord(unsigned code)
{
    switch (code) {
    case CSketchView::kTestVayloDesktop:
    case CSketchView::kDebugVayloDesktop:
        return u"desktop";
    case CSketchView::kTestVayloMobile:
    case CSketchView::kDebugVayloMobile:
        return u"mobileDevice";
    // Device, simulator and scene codes have no word here; the callers then leave the fourth
    // argument out.
    default:
        return nullptr;
    }
}

} // namespace

bool CSketchView::TestVayloMovie(const CString& documentPath, const CString& swfPath, const CString& id,
                                 const CString& version, unsigned code)
{
    const CString document = FileURI(documentPath), swf = FileURI(swfPath);
    CString text, script;
    if (code == kTestOniOSSimulator) {
        text = ScriptCallText(id, u".TestOniOSSimulator(", {document, swf, version});
        script = u"Vaylo_TestOniOSSimulator.jsks";
    } else if (code == kTestOnDevice) {
        text = ScriptCallText(id, u".TestOnDevice(", {document, swf, version});
        script = u"Vaylo_TestOnDevice.jsks";
    } else {
        // The argument order differs between the calls: TestMovie takes the movie first and the
        // document second, while TestOnDevice, TestOniOSSimulator and all the debug calls take the
        // document first.
        const char16_t* word = TargetWord(code);
        text = word ? ScriptCallText(id, u".TestMovie(", {swf, document, version, CString(word)})
                    : ScriptCallText(id, u".TestMovie(", {swf, document, version});
        script = u"Vaylo_TestMovie.jsks";
    }
    if (!text.IsEmpty())
        RunJSScript(text, script);
    Debugger().SetVayloTarget(nullptr);
    // True means the call was well formed and handed to the script host. It says nothing about
    // whether the launcher succeeded, because RunJSScript returns no result.
    return !text.IsEmpty();
}

bool CSketchView::DebugVayloMovie(const CString& id, const CString& version, unsigned code)
{
    CSketchDoc* doc = GetDocument();
    CPubFormatsProperties formats;
    if (!doc || !LoadFormats(*doc, formats, true))
        return false;
    RecordExtensionFolder(*doc);
    return DebugVayloMovie(doc->GetPathName(), formats.fileName[CPubFormatsProperties::kSwf], id, version, code);
}

bool CSketchView::DebugVayloMovie(const CString& documentPath, const CString& swfPath, const CString& id,
                                  const CString& version, unsigned code)
{
    // Only the device code marks VREX as in use here, and it does so before the launcher script
    // starts; the other codes leave the mark alone.
    if (code == kDebugOnDevice)
        Debugger().SetVREXInUse(true, this);
    const CString document = FileURI(documentPath), swf = FileURI(swfPath);
    CString text, script;
    if (code == kDebugOniOSSimulator) {
        text = ScriptCallText(id, u".DebugOniOSSimulator(", {document, swf, version});
        script = u"Vaylo_DebugOniOSSimulator.jsks";
    } else if (code == kDebugOnDevice) {
        text = ScriptCallText(id, u".DebugOnDevice(", {document, swf, version});
        script = u"Vaylo_DebugOnDevice.jsks";
    } else {
        const char16_t* word = TargetWord(code);
        text = word ? ScriptCallText(id, u".DebugMovie(", {document, swf, version, CString(word)})
                    : ScriptCallText(id, u".DebugMovie(", {document, swf, version});
        script = u"Vaylo_DebugMovie.jsks";
    }
    if (!text.IsEmpty())
        RunJSScript(text, script);
    // Ends what DoDebugMovie set before the call, also when the object name was refused and no
    // script ran.
    Debugger().SetVayloTarget(nullptr);
    return !text.IsEmpty();
}

namespace {

// The connected-device list of the target's launcher script (`fallback`
// when the target names no script object).
bool RefreshDevices(CSketchView& view, const char16_t* fallback)
{
    CSketchDoc* doc = view.GetDocument();
    CPubFormatsProperties formats;
    if (!doc || !LoadFormats(*doc, formats, true))
        return false;
    PlayerManager* players = PlayerManager::Instance();
    // A document that was never saved has no path, so its title stands in for it.
    const CString path = doc->GetPathName().IsEmpty() ? doc->GetTitle() : doc->GetPathName();
    CString object = players->CustomPlayerPublishObject2ID(doc);
    if (object.IsEmpty())
        object = fallback;
    const CString text = CSketchView::ScriptCallText(
        object, u".GetConnectedDevices(",
        {FileURI(path), FileURI(formats.fileName[CPubFormatsProperties::kSwf]),
         players->CustomPlayerPublishObject2Version(doc)});
    if (text.IsEmpty())
        return false;
    // Runs under the same script name as a device test.
    view.RunJSScript(text, u"Vaylo_TestOnDevice.jsks");
    return true;
}

} // namespace

bool CSketchView::OnControlRefreshAndroidDevices()
{
    return RefreshDevices(*this, u"KSVayloAndroidExt");
}

bool CSketchView::OnControlRefreshiOSDevices()
{
    return RefreshDevices(*this, u"KSVayloDesktopExt");
}

bool CSketchView::DebugMobileMovie()
{
    CSketchDoc* doc = GetDocument();
    // Null without a document or without a current player library; either way there is no launcher
    // to start.
    PlayerLibrary* library = doc ? PlayerManager::Instance()->GetCurrentPlayerLibrary(doc) : nullptr;
    if (!library)
        return false;
    const CString launcher = SketchUtilities::GetBundleParentPath() + u"/" + library->m_path;
    // Checked before anything is set up, so a missing launcher ends in a message that names the
    // path and leaves the debugger untouched.
    if (!revozodod::filesupport::File(launcher.GetString()).Exists()) {
        CStringZ message;
        message.ReplaceInString("$$$/IDS_CANNOT_FIND_FILE=Can not find file ^Q@0^Q.", launcher);
        SketchUtilities::DisplayMessageBox(message.GetString(), 0, false);
        return false;
    }
    CPubFormatsProperties formats;
    LoadFormats(*doc, formats, false);
    CString settings = doc->GetMobileSettings();
    // A document without mobile settings gets a minimal settings text that names just the player
    // library as the publish target.
    if (settings.IsEmpty())
        settings = CString(u"<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"no\" ?> <mobileSettings> "
                           u"<publishTarget>") +
                   library->m_name + u"</publishTarget> </mobileSettings>";
    VayloLaunchInfo launch;
    launch.m_launcherPath = launcher;
    launch.m_launchSettings = settings;
    launch.m_launchMode = u"localLaunch";
    Debugger().DebugVayloMovie(this, formats.fileName[CPubFormatsProperties::kSwf], launch);
    return true;
}

bool CSketchView::DoBeginRemoteDebugSessionAS3()
{
    CSketchDoc* doc = GetDocument();
    CPubFormatsProperties formats;
    if (!doc || !LoadFormats(*doc, formats, true))
        return false;
    const CString swfPath = formats.fileName[CPubFormatsProperties::kSwf];
    // The mark is set before the export and taken back if the export fails, so it does not outlive
    // a session that never began.
    Debugger().SetVREXInUse(true, this);
    bool exported = false;
    if (!swfPath.IsEmpty()) {
        // Any exception counts as a failed export. Letting it escape would skip the code below
        // that takes the mark back.
        try {
            VectorExport exporter;
            exporter.Setup(swfPath, doc, true);
            exporter.LoadProfile();
            // Set after the profile is loaded, so that loading cannot overwrite it.
            exporter.debugSession = true;
            exported = exporter.ExportMovie(true, nullptr);
        } catch (...) {
            exported = false;
        }
    }
    if (!exported) {
        Debugger().SetVREXInUse(false, this);
        return false;
    }
    Debugger().SetVayloTarget(this);
    Debugger().RemoteDebugAS3Movie();
    return true;
}

void CSketchView::HarrowbyBringToFront(const CString& specifier)
{
    if (specifier.IsEmpty())
        return;
    const std::u16string text = specifier.Str();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. Specifiers starting with kesto- mean this application: its own window is raised and no
    // script runs.
    if (text.rfind(u"kesto-", 0) == 0) {
        orrin::app::AppBase* app = orrin::app::AppBase::GetAppBase();
        if (app && app->GetUIFront())
            app->GetUIFront()->BringToForeground();
        return;
    }
    CString script;
    if (text.rfind(u"kestobuilder", 0) == 0) {
        // The script uses the fixed specifier instead of the caller's text, so whatever follows
        // the prefix never becomes script code. The message is sent only if that application is
        // already running.
        const CString fixed(kKestoBuilderSpecifier);
        script = CString(u"\nif(KSLindqvar.isRunning(\"") + fixed + u"\")) {\n\tvar bt = new Harrowby;\n\tbt.target = '" +
                 fixed + u"';\n\tbt.body = 'zb.bringToFront()';\n\tbt.send();\n}";
    } else {
        // Here the caller's text does enter the script, hence the quoting and escaping.
        script = CString(u"KSLindqvar.bringToFront(") + ScriptStringLiteral(specifier) + u");\n";
    }
    ExecuteHarrowbyScript(script, u"kestoBuilder.jsks", false, false);
}
