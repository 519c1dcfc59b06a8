/*
 * Turns the values given in the Properties panel into the units the document stores, refuses sizes
 * and rates out of range, and applies accepted changes through RunDocumentEdit, whose callers save
 * the undo state as the first act of the edit. The model caches little: the title, the rate and
 * the last class name warned about, so UpdateModel has to run again after the document changes
 * elsewhere. The class and script version checks make no undo step; they question the compiler,
 * the view or the fonts and speak to the user through the warning dialog.
 */
#include "TarvelPanels/PIDocumentModel.h"

#include <cmath>
#include <limits>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FontElem.h"
#include "Publish/PubSwfProperties.h"
#include "ASCompiler/AuthASC.h"
#include "Utility/DialogHandler.h"
#include "Utility/Localizer.h"
#include "Utility/Units.h"
#include "mivrel/Exceptions.h"

namespace tarvel {

namespace {

constexpr unsigned kWarningStyle = 1048;
constexpr int kAnswerCancel = 2;
// The two ruler units whose stage sides StageSideTwips brings to whole numbers before scaling.
constexpr int kUnitPoints = 2;
constexpr int kUnitPixels = 5;

CString Localized(const char* key) { return CString(LoadLocalizedText(key)); }

// Puts a at @0 and b at both @1 and @2, because the warnings name the class twice. The array holds
// pointers, so first and second must stay alive until ReplacePlaceholders has returned.
CString Fill(const char* key, const CString& a, const CString& b)
{
    const std::u16string pattern = LoadLocalizedText(key);
    const std::u16string first = a.Str(), second = b.Str();
    const std::u16string* values[10] = {&first, &second, &second};
    return CString(ReplacePlaceholders(pattern, values));
}

// The document's current page, or the page that takes its undo items when
// none is current.
CDocumentPage* EditPage(CSketchDoc* document)
{
    return document->GetCurrentPage() ? document->GetCurrentPage() : document->GetUndoContext();
}

// Runs one document edit in a transaction block: an exception of the class
// library's family rolls the edit back and is consumed; any other passes on
// after the block has been closed.
template <class Apply> void RunDocumentEdit(CDocumentPage* page, int flags, const TransactionDescriptor& descriptor,
                                            Apply apply)
{
    TransactionBlock block(page);
    block.BeginTransaction(flags, descriptor);
    try {
        apply();
        // Reached when apply returned normally, so a half-made change is not committed.
        block.EndTransaction();
    } catch (CException* e) {
        // The same exception family is caught as a pointer and as an object; with one handler
        // alone the other form would leave without AbortTransaction.
        block.AbortTransaction(e);
    } catch (CException& e) {
        block.AbortTransaction(&e);
    }
}

} // namespace

// Rounding to two decimals hides what the fixed format loses. 29.97 is stored as 1964113, which is
// 29.969986 frames per second; times 100 plus 0.5 is 2997.4986, cut to 2997, so the panel shows
// 29.97 again.
double PIDocumentModel::FrameRateFromFixed(int32_t fixed)
{
    const float fps = static_cast<float>(fixed) * (1.0f / 65536.0f);
    return std::trunc(static_cast<double>(fps) * 100.0 + 0.5) / 100.0;
}

int32_t PIDocumentModel::FrameRateToFixed(double framesPerSecond)
{
    const float scaled = static_cast<float>(framesPerSecond) * 65536.0f;
    // Tested before the cast, since converting a float outside the range of int32_t is undefined.
    // A rate too large gives the maximum and one too small the minimum; NaN gives the maximum,
    // because scaled < 0 is false for it.
    if (!std::isfinite(scaled) || scaled >= 2147483647.0f || scaled <= -2147483648.0f)
        return scaled < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    // Cuts the fraction: 12 becomes 786432 exactly, while 0.01 gives 655.36 and is stored as 655,
    // which still reads back as 0.01.
    return static_cast<int32_t>(scaled);
}

void PIDocumentModel::UpdateModel()
{
    // GetDocument is asked only when there is a manager, so a model without one behaves like a
    // model without a document.
    CSketchDoc* document = GetManager() ? GetDocument() : nullptr;
    if (!document) {
        documentTitle = CString();
        frameRate = 12;
        return;
    }
    documentTitle = document->GetTitle();
    frameRate = FrameRateFromFixed(document->GetFrameRate());
}

// A drag of the swatch sends live changes and then a final one, and they share one step. The first
// live change opens an edit of type kEditPreviewColor; later live ones find that descriptor and
// pass kTransNothing. The final change retypes the pending descriptor to kEditModifyDocument, or
// opens an edit of that type when no preview came before.
void PIDocumentModel::OnBackgroundColorChange(SRGB color, bool isLive)
{
    CSketchDoc* document = GetManager() ? GetDocument() : nullptr;
    if (!document)
        return;
    const SRGB old = document->GetBackgroundColor();
    // The swatch knows no alpha: the document keeps its own.
    SRGB wanted;
    // For example, 0x80FFFFFF in the document and 0xFF112233 from the swatch give 0x80112233.
    wanted.all = (old.all & 0xFF000000u) | (color.all & 0x00FFFFFFu);
    TransactionDescriptor descriptor(kEditUndefined);
    // The preview step is the document's own; its type is finished here.
    auto* preview = const_cast<TransactionDescriptor*>(document->GetNextRepeatDescriptorForType(kEditPreviewColor));
    // An unchanged colour makes no step, except when a final change meets a pending preview: the
    // last live change has usually set that colour already, and leaving here would keep the step
    // typed as a preview.
    if (wanted.all == old.all && !(preview && !isLive))
        return;
    int flags = CDocumentPage::kTransEdit;
    if (isLive && !preview) {
        descriptor.SetType(kEditPreviewColor);
    } else if (isLive) {
        flags = CDocumentPage::kTransNothing;
    } else if (preview) {
        preview->SetType(kEditModifyDocument);
        flags = CDocumentPage::kTransNothing;
    } else {
        descriptor.SetType(kEditModifyDocument);
    }
    RunDocumentEdit(EditPage(document), flags, descriptor, [&] {
        document->SaveUndo();
        document->SetBackgroundColor(wanted);
    });
    // Sent once the transaction is over, also after a rollback, so the views redraw with the
    // colour the document then holds.
    document->GetInvalidateViewBroadcaster().BroadcastMessage(InvalidateViewMessage{});
}

// With pixels at 20 twips, 549.2 is raised to 550 and gives 11000. 0.5 drops to 0 and is accepted
// as 0 twips, so the caller has to apply the minimum. 8192.1 becomes 8193, or 163860 twips, and is
// refused.
bool PIDocumentModel::StageSideTwips(double value, int unit, int32_t& twips)
{
    if (!std::isfinite(value) || value < 0)
        return false;
    if (unit == kUnitPoints || unit == kUnitPixels)
        value = value > 1 ? std::ceil(value) : std::floor(value);
    const double product = value * static_cast<double>(UnitFactor(unit));
    // The negated test also refuses a NaN product, and it stands before the cast so that the value
    // fits int32_t.
    if (!(product <= kMaxStageTwips))
        return false;
    twips = static_cast<int32_t>(std::trunc(product));
    return true;
}

bool PIDocumentModel::OnStageSizeChanged(double width, double height)
{
    CSketchDoc* document = GetManager() ? GetDocument() : nullptr;
    if (!document)
        return false;
    const int unit = document->GetRulerUnits();
    int32_t w = 0, h = 0;
    // Both sides are converted before the transaction begins, so a bad height cannot leave a new
    // width behind.
    if (!StageSideTwips(width, unit, w) || !StageSideTwips(height, unit, h))
        return false;
    CSketchView* view = GetSketchView();
    TransactionDescriptor descriptor(kEditModifyDocument);
    RunDocumentEdit(document->GetUndoContext(), CDocumentPage::kTransEdit, descriptor, [&] {
        document->SaveUndo();
        // A side that came out below one pixel, such as the 0 made from 0.5, is raised to 20 twips
        // here.
        if (view)
            view->UpdateStageSize(document, std::max(w, kMinStageTwips), std::max(h, kMinStageTwips),
                                  document->GetNotifyViewsOfStageSize(), 0, 0, 0);
    });
    return true;
}

bool PIDocumentModel::OnFrameRateChanged(double framesPerSecond)
{
    CSketchDoc* document = GetManager() ? GetDocument() : nullptr;
    if (!document)
        return false;
    // A rate of 0 or below, or past the 16.16 range, would stop playback or
    // overflow: only the range the rate field offers is taken.
    if (!std::isfinite(framesPerSecond) || framesPerSecond < kMinFrameRate || framesPerSecond > kMaxFrameRate)
        return false;
    // Holds the rate as given, without the loss of the fixed format, until UpdateModel reads the
    // document again.
    frameRate = framesPerSecond;
    const int32_t value = FrameRateToFixed(framesPerSecond);
    // Compared in fixed form, so a rate that differs by less than the format can store counts as
    // accepted but adds no undo step.
    if (value == document->GetFrameRate())
        return true;
    TransactionDescriptor descriptor(kEditModifyDocument);
    RunDocumentEdit(EditPage(document), CDocumentPage::kTransEdit, descriptor, [&] {
        document->SaveUndo();
        document->SetFrameRate(value);
    });
    return true;
}

CString PIDocumentModel::GetDocClassString(CSketchDoc* doc)
{
    if (!doc)
        return CString();
    // The settings are loaded anew on each call, so the name follows the document's current
    // publish settings.
    CPubSwfProperties settings;
    settings.Init(doc);
    settings.Load();
    return settings.documentClass;
}

// False means that no definition was found; a definition in a compiled library gives true, but
// after a warning. The same name is not warned about twice in a row: a missing class warns at the
// first call and stays silent at the second, until another name has been warned about or an empty
// name clears the memory.
bool PIDocumentModel::FindClassDefinition(CString& className, CString& location, bool& inCompiledLibrary)
{
    if (className.IsEmpty()) {
        lastWarnedClassName = CString();
        return true;
    }
    inCompiledLibrary = false;
    bool inCompiledClip = false;
    bool exists = false;
    CSketchDoc* document = GetManager() ? GetDocument() : nullptr;
    AuthASC* compiler = nullptr;
    try {
        compiler = AuthASC::GetInstance(document, false, false, true);
        if (compiler && compiler->ClassDefinitionExists(className, false, false, true)) {
            exists = true;
            compiler->GetClassDefinitionLocation(className, location, inCompiledLibrary, false, false, &inCompiledClip);
        }
    } catch (...) {
        // A failed lookup counts as a class not found, even when the definition had been seen
        // before the exception.
        exists = false;
        inCompiledLibrary = false;
    }
    // Stands after the try block, so an exception in the lookup cannot skip the release.
    if (compiler)
        AuthASC::ReleaseInstance(compiler);
    if (exists && !inCompiledLibrary)
        return true;
    if (className.Compare(lastWarnedClassName) == 0)
        return exists && inCompiledLibrary;
    lastWarnedClassName = className;
    auto* dialogs = kestoprocore::ui::GetMasterKestoDialogHandler();
    // From here inCompiledLibrary is true whenever exists is, so inCompiledClip just chooses
    // between the two compiled warnings.
    if (exists && inCompiledClip) {
        dialogs->DoTarvelWarningDialog(
            Localized("$$$/IDS_CLASS_SWC_DEFINITION_TITLE=ActionScript Class Compiled Clip Warning"),
            Fill("$$$/IDS_DOCCLASS_SWC_DEFINITION=The main timeline won't support frame scripts because the "
                 "compiled clip '@0' contains a definition for @1. To override the @2 definition, place a custom "
                 "class file within your classpath.",
                 location, className),
            CString(), CString(), kWarningStyle, false, false, false, CString(), false);
    } else if (exists) {
        dialogs->DoTarvelWarningDialog(
            Localized("$$$/IDS_CLASS_SWC_LIBPATH_DEFINITION_TITLE=ActionScript Class SWC Warning"),
            Fill("$$$/IDS_DOCCLASS_SWC_LIBPATH_DEFINITION=The main timeline won't support frame scripts because "
                 "'@0' contains a definition for @1. To override the @2 definition, place a custom class file "
                 "within your classpath.",
                 location, className),
            CString(), CString(), kWarningStyle, false, false, false, CString(), false);
    } else {
        dialogs->DoTarvelWarningDialog(
            Localized("$$$/IDS_CLASS_NOTFOUND_TITLE=ActionScript Class Warning"),
            Localized("$$$/IDS_DOCCLASS_NOTFOUND_ERROR=A definition for the document class could not be found in "
                      "the classpath, so one will be automatically generated in the SWF file upon export."),
            CString(), CString(), kWarningStyle, false, false, false, CString(), false);
    }
    return exists && inCompiledLibrary;
}

// The conversions are made here, before the caller writes the new version, and by the dialogs' own
// words cannot be undone. A caller should therefore ask when it is ready to save. Version 3 and
// above, or no view, pass without a question.
bool CheckChangeASVersion(CSketchView* view, int newVersion)
{
    if (newVersion > 2 || !view)
        return true;
    auto* dialogs = kestoprocore::ui::GetMasterKestoDialogHandler();
    const CString title = Localized("$$$/IDS_OBJECTSHAPE_TITLE=Warning");
    if (view->Has3DMotionInside()) {
        const CString text = Localized(
            "$$$/IDS_WARNING_3DTWEEN_ACTION=3D tweens can only be supported in ActionScript 3.0 or higher. 3D "
            "properties will be permanently removed from all tweened objects if the current publish settings are "
            "changed. There is no undo for this operation.");
        if (dialogs->DoTarvelWarningDialog(title, text, CString(), CString(), kWarningStyle, false, true, true,
                                           CString(), false) == kAnswerCancel)
            return false;
        view->Convert3DMotionTo2DMotion();
        return true;
    }
    CSketchDoc* document = view->GetDocument();
    if (document && CFontElem::AnyDF4(document)) {
        const CString text = Localized(
            "$$$/PublishProps/FontSymbol/AS3=Veldspar font symbols can only be supported in ActionScript 3.0 or "
            "higher. Veldspar fontsymbols will be permanently converted to classic font symbols if the current "
            "publish settings are changed. There is no undo for this operation.");
        if (dialogs->DoTarvelWarningDialog(title, text, CString(), CString(), kWarningStyle, false, true, true,
                                           CString(), false) == kAnswerCancel)
            return false;
        CFontElem::ClearDF4(document);
    }
    return true;
}

} // namespace tarvel
