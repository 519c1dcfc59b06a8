// The Document's export and import methods: the movie, PNG images and
// sequences, video, one symbol instance as a PNG sequence or a library
// bitmap, file imports, the selection as a bitmap, the video encoder
// presets and the last publish's XML size report.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "AppFramework/EncoderPreset.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ASCompiler/AuthASC.h"
#include "VideoCapture/EnhancedQuickTimeExport.h"
#include "ImportExport/ExternalImportManager.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjDocument.h"
#include "JavaScript/Interp/JSObjDocumentFile.h"
#include "JavaScript/Interp/JSObjDocument_p.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicUpdate.h"
#include "SWFExport/SizeReport.h"
#include "SWFExport/SymbolExport.h"
#include "SWFExport/VectorExport.h"
#include "Utility/URI.h"
#include "mivrel/Exceptions.h"

namespace JSObjDocument {

namespace {

using JSUtility::opt;
using JSUtility::ReadArgs;

namespace fs = std::filesystem;

CSketchDoc* ExportDocumentOf(ScriptCall& call)
{
    return JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
}

// Asks for the view after the document has been found, so a non-null view implies a document.
// Methods that test just the view rely on this.
CSketchView* ExportViewOf(ScriptCall& call)
{
    return ExportDocumentOf(call) ? JSUtility::GetSketchView(call.cx, call.obj) : nullptr;
}

// Always false, so a caller can report and fail in one return.
bool ReportArgument(ScriptCall& call, int number)
{
    JSUtility::ReportInvalidArgument(call.cx, call.name, number);
    return false;
}

// For messages without parameters; `key` carries both the lookup key and, after the equals sign,
// the text.
bool ReportMessage(ScriptCall& call, const char* key)
{
    JSUtility::ReportText(call.cx, JSUtility::FormatText(key));
    return false;
}

// The local path of a file URI ("" for another scheme); false (reported)
// when the text is no URI.
bool LocalPathOf(ScriptCall& call, const CString& text, fs::path& out)
{
    CURI uri(text);
    if (!uri.IsValidURI()) {
        JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_INVALID_URI=Invalid URI: @0.", text));
        return false;
    }
    // An empty path is not a failure here: callers such as the movie export take it as "no
    // destination given" and go on to ask for one.
    out = uri.GetScheme() == CString(u"file") ? fs::path(uri.ToLocalPath().Str()) : fs::path();
    return true;
}

bool FolderExists(const fs::path& path)
{
    std::error_code error;
    // Looks at the parent of the path, since the export's own file need not exist yet. With the
    // error code a failing query counts as "no folder" and does not throw.
    return fs::is_directory(path.parent_path(), error);
}

// The path with its extension replaced by `extension` unless it has it
// exactly (letter case included).
fs::path WithExtension(fs::path path, const char16_t* extension)
{
    // "movie" and "movie.SWF" both become "movie.swf"; "movie.swf" is left as it is.
    if (path.extension().u16string() != extension)
        path.replace_extension(fs::path(std::u16string(extension)));
    return path;
}

CString PathText(const fs::path& path)
{
    return CString(path.u16string());
}

// The service is an optional hook: where none is installed, the answer is that no errors are
// listed.
bool ExportCompilerErrorsListed()
{
    const FileServices& services = GetFileServices();
    return services.compilerErrorsExist && services.compilerErrorsExist();
}

// The movie export of exportSWF and exportSWFPrivate: 0 nothing to do (the
// dialog was cancelled), else the export's own outcome in `exported`.
// False when the script must stop.
bool ExportMovieCall(ScriptCall& call, CSketchDoc*& doc, bool& ran, bool& exported)
{
    // Cleared before the first return, so the callers can read both flags after any outcome.
    ran = exported = false;
    doc = ExportDocumentOf(call);
    if (!doc || !ExportViewOf(call))
        return false;
    CString text;
    bool currentSettings = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*S%*B", opt(text), opt(currentSettings)))
        return ReportArgument(call, 1);
    fs::path path;
    if (!LocalPathOf(call, text, path))
        return false;
    CString target;
    if (!path.empty()) {
        if (!FolderExists(path))
            return ReportArgument(call, 1);
        // The extension is put right after the folder check; it does not affect the parent folder.
        target = PathText(WithExtension(path, u".swf"));
    } else {
        // The publish destination is just the dialog's starting value; the user's choice replaces
        // it in `target`.
        target = PublishedMoviePath(doc);
        const FileServices& services = GetFileServices();
        // No dialog service, a cancelled dialog and an emptied name all end the call quietly: it
        // returns true with `ran` still false, so the script goes on.
        if (!services.browseForExportFile ||
            !services.browseForExportFile(target, "$$$/IDS_SELECT_EXPORT=Select Publish Destination",
                                          "$$$/private/SELECT55/IDS_FILEEXT_SWF=swf",
                                          "$$$/private/SELECT55/IDS_FILETYPE_SWF=Kesto Player (*.swf)") ||
            target.IsEmpty())
            return true;
    }
    // Errors of an earlier compile must be gone before the export, because both callers judge this
    // one by whether the list is empty afterwards.
    if (GetFileServices().clearCompilerErrors)
        GetFileServices().clearCompilerErrors();
    // Set before the attempt, so an export that throws counts as run and failed, not as cancelled.
    ran = true;
    try {
        // The exporter writes beside the movie and renames the finished file
        // over it: a failed export leaves the old movie, or none.
        VectorExport exporter;
        exporter.Setup(target, doc, true);
        // The exporter needs its target and document from Setup before the profile is loaded, and
        // the profile before it writes.
        exporter.LoadProfile();
        exported = exporter.ExportMovie(false, nullptr);
    } catch (...) {
        exported = false;
    }
    return true;
}

// The single selected symbol instance whose symbol may be rendered: a
// graphic, a button or a movie clip that is no component.
CPicSymbol* RenderableInstance(CSketchView* view)
{
    CPicObj* selected = view ? view->GetSingleSelectedObject(false) : nullptr;
    // The static cast is sound because IsPicSymbol was asked first. Each step passes a null on, so
    // a missing view, selection or library page ends in the one test below.
    auto* instance = selected && selected->IsPicSymbol() ? static_cast<CPicSymbol*>(selected) : nullptr;
    CDocumentPage* symbol = instance ? instance->GetLibraryPage() : nullptr;
    if (!symbol)
        return nullptr;
    const int kind = symbol->GetSymbolType();
    if (kind == CDocumentPage::kGraphic || kind == CDocumentPage::kButton)
        return instance;
    // IsSmart marks a component; such a movie clip falls through to the null below, as does any
    // other kind of symbol.
    if (kind == CDocumentPage::kMovieClip && !symbol->GetPropertySymbol().IsSmart())
        return instance;
    return nullptr;
}

// Used for the bitmap export to the library as well as for the sequence, so both methods fail with
// the same words.
constexpr char kPNGSequenceError[] = "$$$/IDS_EXPORTPNGSEQUNECE_ERROR=Error creating PNG sequence.";

bool IsIdentity(const MATRIX& m)
{
    MATRIX identity;
    MatrixIdentity(&identity);
    // Compared exactly, without tolerance: the slightest scale, skew or offset makes it a real
    // transform.
    return m.a == identity.a && m.b == identity.b && m.c == identity.c && m.d == identity.d && m.tx == 0 && m.ty == 0;
}

}  // namespace

bool ExportSWF(ScriptCall& call)
{
    CSketchDoc* doc = nullptr;
    bool ran = false, exported = false;
    if (!ExportMovieCall(call, doc, ran, exported))
        return false;
    // The script's answer comes from the compiler error list and not from `exported`. A cancelled
    // dialog gives no answer here.
    if (ran)
        call.args.rval().setBoolean(!ExportCompilerErrorsListed());
    return true;
}

bool ExportSWFPrivate(ScriptCall& call)
{
    CSketchDoc* doc = ExportDocumentOf(call);
    // One reference to the document's compiler driver while the movie is
    // written (made as the export makes it), to ask it whether the compiler
    // wrote classes.
    AuthASC* driver = doc ? AuthASC::GetInstance(doc, false, true, true) : nullptr;
    // Lowered before the export so that a true value afterwards can come from this run alone.
    if (driver)
        driver->bytesWritten = false;
    bool ran = false, exported = false;
    const bool ok = ExportMovieCall(call, doc, ran, exported);
    // Must be read before the reference is released on the next line, after which the driver may
    // be gone.
    const bool compiled = driver && driver->bytesWritten;
    // Placed ahead of the early return so that a failed call gives up its reference too.
    AuthASC::ReleaseInstance(driver);
    if (!ok)
        return false;
    if (ran) {
        int result = 0;
        // The codes are 0 when compiler errors are listed, 3 when the export failed without any, 1
        // when it succeeded and classes were written, and 2 when it succeeded without classes.
        // Listed errors take precedence: a failed export with errors gives 0, not 3.
        if (!ExportCompilerErrorsListed())
            result = !exported ? 3 : (compiled ? 1 : 2);
        call.args.rval().setInt32(result);
    }
    return true;
}

// Imports nothing: it tells the user that the method is deprecated and succeeds, so older scripts
// keep running.
bool ImportSWF(ScriptCall& call)
{
    JSUtility::NotifyDeprecated(call.cx, CString(call.name));
    return true;
}

bool ExportPNG(ScriptCall& call)
{
    CSketchView* view = ExportViewOf(call);
    if (!view)
        return false;
    CString text;
    bool currentSettings = false;
    bool singleFrame = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*S%*B%*B", opt(text), opt(currentSettings), opt(singleFrame)))
        return ReportArgument(call, 1);
    fs::path path;
    if (!LocalPathOf(call, text, path))
        return false;
    // An empty path skips these checks and is passed on as it is to the view's export.
    if (!path.empty()) {
        if (!FolderExists(path))
            return ReportArgument(call, 1);
        // A name without the exact ".png" extension gets a new one built from its stem: "shot.jpg"
        // becomes "shotimg.png", while "shot.png" stays.
        if (path.extension().u16string() != u".png")
            path = path.parent_path() / fs::path(path.stem().u16string() + u"img.png");
    }
    // A single frame goes through the image export and a sequence through the movie builder. The
    // sequence returns the builder's own outcome to the script.
    if (singleFrame) {
        bool cancelled = false;
        view->DoExportImageInternal(PathText(path), &cancelled, 51069, 0);
        call.args.rval().setBoolean(true);
        return true;
    }
    call.args.rval().setBoolean(view->DoBuildmovieInternal(PathText(path), currentSettings));
    return true;
}

bool EditWithBexley(ScriptCall& call)
{
    // The answer is false until the view has reported otherwise, so the early returns leave a
    // defined value.
    call.args.rval().setBoolean(false);
    bool hidden = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*B", opt(hidden)))
        return false;
    CSketchView* view = ExportViewOf(call);
    if (!view)
        return false;
    call.args.rval().setBoolean(view->EditSelectedBitmapWithBexley(hidden));
    return true;
}

bool ImportFile(ScriptCall& call)
{
    CSketchView* view = ExportViewOf(call);
    if (!view)
        return false;
    CString text;
    // These defaults hold for arguments the script leaves out: import to the stage, with the
    // general interface shown but the importer's own dialog hidden.
    bool toLibrary = false, showUI = true, showImporterUI = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*S%*B%*B%*B", opt(text), opt(toLibrary), opt(showUI),
                  opt(showImporterUI)))
        return ReportArgument(call, 1);
    fs::path path;
    if (!LocalPathOf(call, text, path))
        return false;
    std::error_code error;
    // A named file must exist, but an empty path is let through to the import itself.
    if (!path.empty() && !fs::exists(path, error))
        return ReportArgument(call, 1);
    ZNXKestoApplication* plugins = ZNXKestoApplication::GetInstance();
    // This switch sits on the shared application object and affects other imports too, so it has
    // to be set back below on every path.
    plugins->SetShowUI(showUI);
    bool imported = false;
    {
        // The braces limit how long the view is forced active: the previous state returns before
        // the interface switch is reset.
        JSInterp::stForceActiveSketchView forced(view);
        // Catching everything turns a failed import into a false result and also guarantees that
        // the reset of the interface switch is reached.
        try {
            // The importer's dialog flag applies to stage imports; the library variant has no such
            // parameter.
            imported = toLibrary ? view->DoFileImportToLibrary(PathText(path), TLibraryItemID())
                                 : view->DoFileImport(PathText(path), false, showImporterUI);
        } catch (...) {
            imported = false;
        }
    }
    // Goes back to true, the normal state, and not to a remembered earlier value.
    plugins->SetShowUI(true);
    call.args.rval().setBoolean(imported);
    return true;
}

bool SetEncoderPresetList(ScriptCall& call)
{
    CSketchDoc* doc = ExportDocumentOf(call);
    if (!doc)
        return false;
    CString text;
    bool second = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%*B", text, opt(second)))
        return false;
    // Fails before any parsing, so the document's list is left alone.
    if (text.IsEmpty())
        return false;
    std::vector<std::unique_ptr<CEncoderPreset>> presets;
    const std::u16string& all = text.Str();
    size_t start = 0;
    // Splits at colons. "A#One: B#Two" has 12 characters: the first entry ends at 5, the second
    // starts at 6 and ends at 12, and start becomes 13, which stops the loop. The test uses <= so
    // that an empty last entry is visited and skipped, not treated specially.
    while (start <= all.size()) {
        size_t end = all.find(u':', start);
        if (end == std::u16string::npos)
            end = all.size();
        CString entry(all.substr(start, end - start));
        // Allows spaces around the colons; those around the # stay within the two halves.
        entry.Trim();
        // The first # divides the class id from the name, so a name may itself contain more of
        // them. Entries without one are skipped silently.
        const int hash = entry.Find(u"#");
        if (!entry.IsEmpty() && hash >= 0) {
            auto preset = std::make_unique<CEncoderPreset>();
            preset->SetCLSID(entry.Left(hash));
            preset->SetName(entry.Mid(hash + 1));
            presets.push_back(std::move(preset));
        }
        start = end + 1;
    }
    // Text in which no entry could be used is an argument error, and the document keeps the list
    // it had. One usable entry among bad ones is enough to go on.
    if (presets.empty())
        return ReportArgument(call, 1);
    doc->SetEncoderPresetList(presets);
    return true;
}

bool GetSizeReportXML(ScriptCall& call)
{
    CSketchDoc* doc = ExportDocumentOf(call);
    if (!doc)
        return false;
    // The report exists as XML just when the setting is on, so the script is told which property
    // to set and does not receive an empty report.
    if (!SizeReport::PublishSizeReportXMLEnabled()) {
        JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_PUBLISHSIZEREPORTXMLENABLED_MUST_BE_TRUE=@0: "
                                                             "Property ks.publishSizeReportXMLEnabled must be set to true.",
                                                             CString(call.name)));
        return false;
    }
    JSString* str = JSUtility::NewString(call.cx, doc->GetSizeReportXML());
    if (!str)
        return false;
    call.args.rval().setString(str);
    return true;
}

bool ConvertSelectionToBitmap(ScriptCall& call)
{
    CSketchView* view = ExportViewOf(call);
    if (!view)
        return false;
    // Asked before the conversion, which changes the selection. The script receives this answer,
    // so false means that nothing was converted.
    const bool can = view->CanConvertSelectionToBitmap();
    if (can)
        view->OnConvertSelectionToBitmap();
    call.args.rval().setBoolean(can);
    return true;
}

bool ExportInstanceToPNGSequence(ScriptCall& call)
{
    CSketchView* view = ExportViewOf(call);
    if (!view)
        return false;
    CPicSymbol* instance = RenderableInstance(view);
    // The selection is judged before the arguments, so an unsuitable one is reported even when the
    // arguments are wrong as well.
    if (!instance)
        return ReportMessage(call, kPNGSequenceError);
    CString text;
    // Frames count from 1 for the script; the large default for the last frame stands for "to the
    // end".
    int first = 1, last = 99999;
    MATRIX identity;
    MatrixIdentity(&identity);
    JS::RootedObject matrixObj(call.cx);
    // Starts the optional matrix argument as an identity object, so an omitted matrix and a given
    // one go through the same conversion below.
    if (!JSUtility::MATRIXToJSObj(call.cx, identity, &matrixObj))
        return false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%*d%*d%*O", text, opt(first), opt(last), opt(matrixObj)))
        return false;
    // The exporter counts the first frame from 0, while the last is passed as given: frames 1 to
    // 10 go in as 0 and 10.
    first -= 1;
    MATRIX matrix;
    if (!JSUtility::JSObjToMATRIX(call.cx, matrixObj, matrix))
        return ReportArgument(call, 4);
    fs::path path;
    if (!LocalPathOf(call, text, path))
        return false;
    // Applied whatever the script wrote: "walk.gif" becomes "walk.png".
    path.replace_extension(".png");
    bool ok = false;
    try {
        CSymbolExport exporter(instance->GetLibraryPage());
        exporter.SetExportPath(PathText(path));
        // Null tells the exporter that there is no extra transform, which is how an omitted or
        // identity matrix is passed.
        ok = exporter.ExportPNGSequence(instance, first, last, IsIdentity(matrix) ? nullptr : &matrix, false);
    } catch (...) {
        ok = false;
    }
    if (!ok)
        return ReportMessage(call, kPNGSequenceError);
    return true;
}

bool ExportInstanceToLibrary(ScriptCall& call)
{
    CSketchView* view = ExportViewOf(call);
    if (!view)
        return false;
    CPicSymbol* instance = RenderableInstance(view);
    if (!instance)
        return ReportMessage(call, kPNGSequenceError);
    int frame = 0;
    CString name;
    if (!ReadArgs(call.cx, call.args, call.name, u"%d%S", frame, name))
        return false;
    // Needs no null test: RenderableInstance returns just instances that have a library page.
    CDocumentPage* symbol = instance->GetLibraryPage();
    CPicPage* timeline = symbol->GetContent();
    CSketchDoc* doc = view->GetDocument();
    if (!timeline || !doc)
        return false;
    frame = std::max(frame, 1);
    // Keeps the frame within the timeline: with 10 frames, 0 becomes 1 and 25 becomes 10. The
    // inner max keeps the limit at 1 when the timeline reports no frames.
    frame = std::min(frame, std::max(1, timeline->GetNumFrames()));
    MATRIX matrix;
    MatrixIdentity(&matrix);
    // The instance's own matrix is used for measuring and for drawing alike, so the bitmap shows
    // the symbol as scaled and turned on the stage and fits its bounds.
    instance->GetMatrix(&matrix);
    CPicBounds bounds;
    bounds.m_includeCenters = true;
    bounds.m_extra = true;
    bounds.m_matrix = matrix;
    // First and last are the same, so the bounds cover just the one frame being rendered. The
    // window counts from 0, the script's argument from 1.
    bounds.m_windowFirst = frame - 1;
    bounds.m_windowLast = frame - 1;
    // The layers add up in the same `bounds` object. Guide layers are left out, so they do not
    // enlarge the bitmap.
    for (CPicObj* row = timeline->GetFirstChild(); row; row = row->GetNext())
        if (auto* layer = dynamic_cast<CPicLayer*>(row); layer && !layer->IsGuide())
            layer->GetBounds(&bounds, false, true);
    SRGB white;
    // All bits set: white with full alpha.
    white.all = 0xFFFFFFFFu;
    CPicBitmap* made = nullptr;
    // An exception and a null result are treated alike, and both end in the error below.
    try {
        made = GraphicEffectInstance::CreateBitmapFromPage(doc, timeline, &bounds.m_rect, white, true, true, 0,
                                                           frame - 1, name, &matrix);
    } catch (...) {
        made = nullptr;
    }
    if (!made)
        return ReportMessage(call, kPNGSequenceError);
    // The returned object served to show success; it is not placed anywhere, so it is deleted
    // through its document before returning.
    GraphicEffectInstance::DeleteBitmapObject(made, doc);
    return true;
}

bool ExportVideo(ScriptCall& call)
{
    CSketchDoc* doc = ExportDocumentOf(call);
    if (!doc)
        return false;
    CString text;
    // An omitted argument keeps these values: convert the video, no transparency, stop at the last
    // frame.
    bool convert = true, transparent = false, stopAtLastFrame = true;
    int stopTime = 0;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%*B%*B%*B%*d", text, opt(convert), opt(transparent),
                  opt(stopAtLastFrame), opt(stopTime)))
        return false;
    fs::path path;
    if (!LocalPathOf(call, text, path))
        return false;
    // The output is a .mov file whatever extension was given: "clip.avi" becomes "clip.mov".
    path.replace_extension(".mov");
    EnhancedQuickTimeExport exporter;
    exporter.Setup(PathText(path), doc, true);
    exporter.LoadProfile();
    // The script's options are applied after the profile is loaded, so that the profile cannot
    // overwrite them.
    exporter.SetConvertVideoInSedrin(convert);
    // A negative stop time becomes 0; cast directly to an unsigned type, -5 would turn into
    // 4294967291.
    exporter.SetPropsFromCommandLine(transparent, stopAtLastFrame, static_cast<std::uint32_t>(std::max(0, stopTime)));
    if (!exporter.ExportMovie(false, nullptr))
        return ReportMessage(call, "$$$/IDS_EXPORTMOVIE_ERROR=Error creating video.");
    return true;
}

}  // namespace JSObjDocument
