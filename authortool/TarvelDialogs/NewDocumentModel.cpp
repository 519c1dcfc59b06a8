// The New Document dialog's model: remembered values, the document types,
// the checks and what OK creates.
#include <cmath>

#include "ASCompilerShared/ActionScriptScan.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocStage.h"
#include "SketchView/SketchView.h"
#include "Dialogs/SketchControllerValidators.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "Preferences/KSPreferences.h"
#include "Preferences/PemblyHelper.h"
#include "Dialogs/CreateClassDialog.h"
#include "TarvelDialogs/DocumentSetupDialog.h"
#include "TarvelDialogs/NewDocumentIlskDialog.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "Utility/StringUtilities.h"
#include "Utility/Units.h"
#include "mivrel/Exceptions.h"
#include "Application/Application.h"
#include "AppDocuments/KsDocument.h"

using kestoprocore::KSPreferences;

namespace tarvel::model {

namespace {

constexpr int kTransactionFlags = 256;
// This is passed to CreateKSADocument, not to CreateNewDocument, and is no type id: in kTypeRows
// the id 4 is the ActionScript File.
constexpr int kActionScript3Kind = 4;

// The type id is what the preferences store and what indexes kDescriptions and, for 0 to 3,
// kSizeRows. A row's place in the table gives just the item's position, so rows can be reordered
// while ids must stay as they are.
struct TypeRow {
    int typeId;
    const char* label;
};

// In the order the list is built; the General tab shows them sorted.
constexpr TypeRow kTypeRows[] = {
    {0, "$$$/IDS_KESTOMOVIE_AS3_NAME=ActionScript 3.0"},
    {1, "$$$/IDS_NEW_VAYLO_NAME=Vaylo for Desktop"},
    {2, "$$$/IDS_NEW_VAYLO_ANDROID_NAME=Vaylo for Android"},
    {3, "$$$/IDS_NEW_SIROCU_PHONE_NAME=Vaylo for iOS"},
    {6, "$$$/IDS_AS3_CLASS=ActionScript 3.0 Class"},
    {7, "$$$/IDS_AS3_INTERFACE=ActionScript 3.0 Interface"},
    {4, "$$$/IDS_AS_FILE=ActionScript File"},
    {5, "$$$/IDS_JSKS_FILE=Kesto JavaScript File"},
};

// Profile keys under "Document" and the built-in stage sides in twips. At 20 twips to a pixel,
// 11000 by 8000 is a stage of 550 by 400 pixels.
struct SizeRow {
    const char16_t* widthKey;
    const char16_t* heightKey;
    int width;
    int height;
};

// Indexed directly by type id, so the rows must stay in the order of ids 0 to 3. The script types,
// 4 to 7, have no stage and no row.
constexpr SizeRow kSizeRows[] = {
    {u"Width (ActionScript 3.0)", u"Height (ActionScript 3.0)", 11000, 8000},
    {u"Width (Vaylo)", u"Height (Vaylo)", 11000, 8000},
    {u"Width (Vaylo for Android)", u"Height (Vaylo for Android)", 9600, 16000},
    {u"Width (Vaylo for iOS)", u"Height (Vaylo for iOS)", 12800, 19200},
};

// Indexed by type id, not in the order of kTypeRows: entry 4 is the ActionScript file and entry 6
// the class. Neighbouring literals without a comma between them join into one description, so a
// dropped or added comma shifts the texts after it.
constexpr const char* kDescriptions[] = {
    "$$$/IDS_NEW_KSA_AS3_INFO=Create a new KSA file (*.ksa) in the Kesto Document window. The Publish Settings will "
    "be set for ActionScript 3.0. Use KSA files to set up the media and structure for SWF files published for "
    "Corvane Kesto Player.",
    "$$$/IDS_NEW_VAYLO_INFO=Create a new Kesto document (*.ksa) in the Kesto Document Window. The publish settings "
    "will be set for Vaylo. Use Kesto Vaylo document to develop applications that are deployed on the Vaylo "
    "cross-platform desktop runtime.",
    "$$$/IDS_NEW_VAYLO_ANDROID_INFO=Create a new Kesto document (*.ksa) in the Kesto Document Window. The publish "
    "settings will be set for Vaylo for Android. Use the Vaylo for Android document to create applications for "
    "Android devices.",
    "$$$/IDS_NEW_SIROCU_MOBILE_INFO=Create a new Kesto document (*.ksa) in the Kesto Document Window. The publish "
    "settings will be set for Vaylo for iOS. Use the Vaylo for iOS document to create applications for Apple iOS "
    "devices.",
    "$$$/IDS_NEW_AS_INFO=Create a new external ActionScript file (*.as) and edit it in the Script window. "
    "ActionScript is the Kesto scripting language and is used to control actions, operators, objects, classes, and "
    "other elements in movies and applications. You can use code hinting and other script editing tools to help "
    "create scripts. You can reuse external scripts in multiple applications. ",
    "$$$/IDS_NEW_JSKS_INFO=Create a new external JavaScript file (*.jsks) and edit it in the Script window. Kesto "
    "JavaScript application programming interface (API) are the custom JavaScript functions that are built into "
    "Kesto. Kesto JavaScript API is used in Kesto through the History panel and Command menu. You can use other "
    "script editing tools to help create scripts. You can reuse external scripts in multiple applications. ",
    "$$$/IDS_NEW_AS3CLASS_INFO=Create a new AS file (*.as) to define an ActionScript 3.0 class.",
    "$$$/IDS_NEW_AS3INTERFACE_INFO=Create a new AS file (*.as) to define an ActionScript 3.0 interface.",
};

// 16.16 frames per second from a rate, through single precision.
int32_t FixedFrameRate(double rate)
{
    // A rate of 24 gives 24 * 65536 = 1572864, which is 0x180000. The fraction left after scaling
    // is cut off, not rounded: 29.97 gives 1964113.875 in single precision and is stored as
    // 1964113.
    return static_cast<int32_t>(static_cast<float>(rate) * 65536.0f);
}

bool IsIdentifier(const CString& text)
{
    return CActionScriptScan::IsValidIdentifier(text.GetString());
}

// These names are the stored values of the ClassEditor preference. Initialize turns the builder
// name into editor 2 and any other text into editor 1, and ApplyNewClassOrInterface writes them
// back from those numbers.
constexpr char16_t kBuilderName[] = u"Kesto Builder";
constexpr char16_t kProfessionalName[] = u"Kesto Professional";

} // namespace

const char16_t* NewDocumentIlskDialogModel::WidthKey(int typeId)
{
    // Null means that the type has no stored stage size. The range test also keeps the index
    // inside the four rows of kSizeRows.
    return typeId >= 0 && typeId <= 3 ? kSizeRows[typeId].widthKey : nullptr;
}

const char16_t* NewDocumentIlskDialogModel::HeightKey(int typeId)
{
    return typeId >= 0 && typeId <= 3 ? kSizeRows[typeId].heightKey : nullptr;
}

NewDocumentIlskDialogModel::NewDocumentIlskDialogModel()
{
    backgroundColor.all = 0;
    Initialize();
}

NewDocumentIlskDialogModel::~NewDocumentIlskDialogModel()
{
    // The three lists own their items through plain pointers, so each item is deleted here exactly
    // once. A view that still holds one of these pointers must let go of it before the model is
    // destroyed.
    for (auto* list : {&typeItems, &categoryItems, &templateItems}) {
        for (KsaFileItem* item : *list)
            delete item;
        list->clear();
    }
}

void NewDocumentIlskDialogModel::GetDefaultDocumentSettings()
{
    // These sizes have a second use besides filling the dialog: ApplyNewDocument compares the
    // chosen size with them to decide whether the new document's stage has to be resized.
    for (int type = 0; type < 4; ++type) {
        const SizeRow& row = kSizeRows[type];
        defaultSizes[type].width = CSketchDoc::StoredDefaultStageSide(row.widthKey, row.width, false);
        defaultSizes[type].height = CSketchDoc::StoredDefaultStageSide(row.heightKey, row.height, false);
    }
    unitType = KSPreferences::GetProfileInt(u"Document", u"Units", 5);
    // Stored in 16.16 fixed point: the fallback 0x180000 divided by 65536 is 24 frames per second.
    // FixedFrameRate does the reverse when the value is saved.
    const int fixed = KSPreferences::GetProfileInt(u"Document", u"Frame Rate", 0x180000);
    frameRate = static_cast<double>(static_cast<float>(fixed) * (1.0f / 65536.0f));
    // The preference is a signed integer, and its fallback of -1 becomes 0xFFFFFFFF, a color with
    // all four bytes full. SetDefaultDocumentSettings casts back the same way, so colors with the
    // top bit set survive the round trip.
    backgroundColor.all = static_cast<uint32_t>(KSPreferences::GetProfileInt(u"Document", u"Back Color", -1));
    // Kept as stored, without a range check. SetDefaultDocumentSettings and ApplyNewDocument
    // therefore test for 0 to 3 before they use it as an index.
    documentType = KSPreferences::GetProfileInt(u"Settings", u"New Document Type", 0);
    // Unit codes the document does not know are taken as pixels.
    if (unitType < 0 || unitType > 5)
        unitType = 5;
    // The label and the factor are derived from unitType, so they come after the correction above,
    // and SetUnitType has to renew both whenever the unit changes.
    GetUnitString(unitType, unitLabel);
    twipsPerUnit = UnitFactor(unitType);
}

void NewDocumentIlskDialogModel::InitGeneralFileType()
{
    // Position and type id are separate numbers: "ActionScript 3.0 Class" is at position 4 with
    // type id 6, while "ActionScript File" is at position 6 with type id 4.
    int position = 0;
    for (const TypeRow& row : kTypeRows)
        typeItems.push_back(new KsaFileItem(position++, row.typeId, CString(LoadLocalizedText(row.label))));
}

void NewDocumentIlskDialogModel::Initialize()
{
    // Any stored value other than 1 opens the General tab, so a damaged preference cannot select a
    // tab that does not exist.
    activeTab = static_cast<uint8_t>(KSPreferences::GetProfileInt(u"Settings", u"New Document Tab", 0) == 1 ? 1 : 0);
    // This must come before isClass and isInterface are set below, because it loads the
    // documentType they are derived from.
    GetDefaultDocumentSettings();
    InitGeneralFileType();
    const CString editor = KSPreferences::GetProfileString(u"Application", u"ClassEditor", kProfessionalName);
    // One stored preference seeds the editor for classes and for interfaces alike. The two can
    // differ while the dialog is open, and the one that is applied is stored for both.
    classEditor = interfaceEditor = appliedEditor = editor.CompareNoCase(kBuilderName) == 0 ? 2 : 1;
    if (KSPreferences::GetProfileInt(u"Application", u"DontAskForClassEditor", 0) != 0)
        dontAskForClass = dontAskForInterface = appliedDontAsk = true;
    isClass = documentType == 6;
    isInterface = documentType == 7;
    // Neither index is checked here, since the template list is not loaded yet. ReloadKsaFileList
    // tests the template index against the list it has built before using it.
    savedTemplateIndex = KSPreferences::GetProfileInt(u"Settings", u"New Template Type", 0);
    savedCategoryIndex = KSPreferences::GetProfileInt(u"Settings", u"New Template Category", 0);
    templateFolders.InitData(CString(u"Templates"));
    for (int i = 0; i < templateFolders.GetNumCategories(); ++i) {
        CString name;
        templateFolders.GetCategory(name, i);
        // Categories carry the type id -1, as they are no document type. The templates inside a
        // category are not read until ReloadKsaFileList is called for it.
        categoryItems.push_back(new KsaFileItem(i, -1, name));
    }
}

// Leaves the first failure in errorCode: 1 for the width, 2 for the height, 3 for the frame rate,
// and 0 when all three pass. A bad height is therefore not reported until the width is in range.
// Sides are cut to whole twips before the test, so 11000.7 is checked as 11000.
bool NewDocumentIlskDialogModel::ValidateRanges()
{
    if (!DDV_MinMaxUnit(static_cast<int>(stageWidth), kMinStageTwips, kMaxStageTwips, unitType, true, true)) {
        errorCode = 1;
        return false;
    }
    if (!DDV_MinMaxUnit(static_cast<int>(stageHeight), kMinStageTwips, kMaxStageTwips, unitType, true, true)) {
        errorCode = 2;
        return false;
    }
    if (!sketch_controller::ValidateMinMaxDouble(frameRate, 0, 120)) {
        errorCode = 3;
        return false;
    }
    errorCode = 0;
    return true;
}

// Checks what OK is about to use and creates nothing; ApplyNewDocument does that. On the template
// tab the range result stands as it is. On the General tab a class or interface is decided by its
// name alone, because that result replaces the earlier one.
bool NewDocumentIlskDialogModel::ValidateAndApply()
{
    bool result = isDocumentType ? ValidateRanges() : true;
    if (activeTab != 0)
        return result;
    if (isClass || isInterface) {
        CString message;
        result = ValidateNames(isClass ? className : interfaceName, message);
        if (!result)
            SketchUtilities::DisplayMessageBox(message.GetString(), 0, false);
    }
    return result;
}

bool NewDocumentIlskDialogModel::IsValidPackageName(const CString& package)
{
    // An empty package is valid, as it stands for a class outside any package.
    if (package.IsEmpty())
        return true;
    if (package.GetAt(package.GetLength() - 1) == u'.')
        return false;
    int start = 0;
    // For "a.b" the parts are "a" from 0 and "b" from 2, and the next start, 4, is past the length
    // and ends the loop. A start equal to the length is still examined, so an empty last part is
    // refused like the empty middle part of "a..b".
    while (start <= package.GetLength()) {
        int dot = package.Find(u'.', start);
        if (dot < 0)
            dot = package.GetLength();
        const CString part = package.Mid(start, dot - start);
        if (part.IsEmpty() || !IsIdentifier(part))
            return false;
        start = dot + 1;
    }
    return true;
}

// Returns whether the name can be used and sets a message in every case, even for a valid name, so
// callers must go by the result and not by the text. Missing and malformed names get different
// messages.
bool NewDocumentIlskDialogModel::ValidateNames(const CString& name, CString& message)
{
    emptyNameError = CString(LoadLocalizedText(isInterface ? "$$$/IDS_INTERFACENAMEEMPTY_ERROR=Please enter an interface name."
                                                           : "$$$/IDS_CLASSNAMEEMPTY_ERROR=Please enter a class name."));
    invalidNameError = CString(LoadLocalizedText("$$$/IDS_CLASSNAMEINVALID_ERROR=Error: Invalid characters"));
    const int editor = isClass ? classEditor : interfaceEditor;
    bool empty = false;
    bool valid = false;
    if (name.IsEmpty()) {
        empty = true;
    } else if (editor == 2) {
        // For editor 2 the whole name is judged by the Create Class dialog's rule. The other
        // editor accepts a package in front, so there the name is split and both halves are
        // tested.
        valid = dialogs::CreateClassIlskDialog::IsValidClassnameIdentifier(name);
    } else {
        CString package, classPart;
        SketchUtilities::GetPackageAndClassNames(name, package, classPart);
        // A package with no class after it counts as a missing name, so the user is asked for a
        // name and not told of invalid characters.
        if (classPart.IsEmpty())
            empty = true;
        else
            // A dot before an empty package (".Box") names no package.
            valid = (package.IsEmpty() ? name.Find(u'.') < 0 : IsValidPackageName(package)) && IsIdentifier(classPart);
    }
    message = empty ? emptyNameError : invalidNameError;
    return valid;
}

bool NewDocumentIlskDialogModel::ValidateActiveTab()
{
    // Template and script types have no stage values to check. They pass without touching
    // errorCode, which may still hold the outcome of an earlier check.
    if (activeTab != 0 || !isDocumentType)
        return true;
    return ValidateRanges();
}

bool NewDocumentIlskDialogModel::SetUnitType(int unit, double& minimum, double& maximum)
{
    // The values are checked in the old unit before anything changes. On failure the unit, its
    // label, its factor and the caller's limits all stay as they were.
    if (!ValidateRanges())
        return false;
    unitType = unit >= 0 && unit <= 5 ? unit : 5;
    GetUnitString(unitType, unitLabel);
    twipsPerUnit = UnitFactor(unitType);
    // The limits are fixed in twips and are converted to the new unit for the dialog's fields.
    // This has to follow the new factor; the stage sides themselves stay in twips and need no
    // conversion.
    minimum = kMinStageTwips / twipsPerUnit;
    maximum = kMaxStageTwips / twipsPerUnit;
    return true;
}

bool NewDocumentIlskDialogModel::SetDefaultDocumentSettings()
{
    // Nothing is written unless all values pass, so a bad entry cannot become the default of later
    // documents.
    if (!ValidateRanges())
        return false;
    // An empty key means there is no place to store that side, and it is skipped. The sides are
    // written in twips, whatever unit the dialog shows.
    if (!widthKey.IsEmpty())
        KSPreferences::WriteProfileDouble(u"Document", widthKey.GetString(), stageWidth);
    if (!heightKey.IsEmpty())
        KSPreferences::WriteProfileDouble(u"Document", heightKey.GetString(), stageHeight);
    KSPreferences::WriteProfileInt(u"Document", u"Units", unitType);
    KSPreferences::WriteProfileInt(u"Document", u"Back Color", static_cast<int>(backgroundColor.all));
    KSPreferences::WriteProfileInt(u"Document", u"Frame Rate", FixedFrameRate(frameRate));
    // The loaded defaults are kept in step with the stored ones, since ApplyNewDocument would
    // otherwise compare the chosen size with outdated values.
    if (documentType >= 0 && documentType <= 3) {
        defaultSizes[documentType].width = static_cast<int32_t>(stageWidth);
        defaultSizes[documentType].height = static_cast<int32_t>(stageHeight);
    }
    return true;
}

CString NewDocumentIlskDialogModel::GetFileTypeDescriptin(int typeId)
{
    // The bounds match the eight entries of kDescriptions. An unknown type gets an empty text.
    if (typeId < 0 || typeId > 7)
        return CString();
    return CString(LoadLocalizedText(kDescriptions[typeId]));
}

// Rebuilds the template list for a category and returns the row to select. The items of the
// previous list are deleted, so pointers to them must not be kept across this call.
int NewDocumentIlskDialogModel::ReloadKsaFileList(int category)
{
    // Remembered because ApplyNewDocument needs the category together with templateIndex to find
    // the template's path.
    categoryIndex = category;
    for (KsaFileItem* item : templateItems)
        delete item;
    templateItems.clear();
    const int count = templateFolders.GetNumDocuments(category);
    for (int i = 0; i < count; ++i) {
        CString name;
        if (!templateFolders.GetDocument(name, i, category))
            continue;
        CString display;
        if (templateFolders.GetLocalizedNameValue(name, display) && !display.IsEmpty())
            name = display;
        // The item keeps the folder's index i. When a document without a name was skipped, this
        // index is larger than the item's row in the list.
        templateItems.push_back(new KsaFileItem(i, 0, name));
    }
    // The remembered template counts just in the category it was saved with, and while the list is
    // still long enough. Otherwise the first row is chosen; an empty list also gives 0.
    if (category == savedCategoryIndex && savedTemplateIndex >= 0 &&
        savedTemplateIndex < static_cast<int>(templateItems.size()))
        return savedTemplateIndex;
    return 0;
}

// Whatever is not a class is treated as an interface, so this may be called for those two types
// alone. The applied editor is left in appliedEditor, from which the caller picks the event to
// log.
void NewDocumentIlskDialogModel::ApplyNewClassOrInterface()
{
    CString name;
    bool asInterface = false;
    if (isClass) {
        appliedEditor = classEditor;
        appliedDontAsk = dontAskForClass;
        name = className;
    } else {
        appliedEditor = interfaceEditor;
        appliedDontAsk = dontAskForInterface;
        name = interfaceName;
        asInterface = true;
    }
    // One preference serves both kinds, so the editor used last for either is proposed for both
    // next time.
    KSPreferences::WriteProfileString(u"Application", u"ClassEditor", appliedEditor == 2 ? kBuilderName : kProfessionalName);
    KSPreferences::WriteProfileInt(u"Application", u"DontAskForClassEditor", appliedDontAsk ? 1 : 0);
    kestopro::Application* app = kestopro::Application::Get();
    CSketchDoc* active = app ? app->GetActiveSketchDoc() : nullptr;
    kestopro::CreateActionScriptClassWith(static_cast<kestopro::ActionScriptEditorType>(appliedEditor), name, CString(),
                                          active, asInterface, false, false);
}

// Creates what the dialog describes, by one of three ways: a template, a class or interface
// through its editor, or a new document that then gets the chosen stage settings. Nothing is
// validated here, so ValidateAndApply has to succeed first.
void NewDocumentIlskDialogModel::ApplyNewDocument()
{
    KSPreferences::WriteProfileInt(u"Settings", u"New Document Tab", activeTab);
    kestopro::Application* app = kestopro::Application::Get();
    if (activeTab == 1) {
        KSPreferences::WriteProfileInt(u"Settings", u"New Template Category", categoryIndex);
        KSPreferences::WriteProfileInt(u"Settings", u"New Template Type", templateIndex);
        CString path;
        kestopro::BaseDocument* made = nullptr;
        // A template that has no path falls through to a plain ActionScript 3.0 document, so OK
        // still creates something.
        if (templateFolders.GetDocumentPath(path, templateIndex, categoryIndex)) {
            PemblyHelper::LogPemblyEvent(u"Sketch Command", nullptr, u"'New from Template' used to create new file",
                                         nullptr);
            if (app) {
                try {
                    made = app->OpenTemplateFile(revozodod::filesupport::File(path.Str()));
                } catch (const kestopro::DocumentOpenError& e) {
                    // An error already shown to the user is not shown twice. In both cases made
                    // stays null, and the steps for a fresh document are skipped.
                    if (!e.WasReported())
                        SketchUtilities::DisplayMessageBox(CString::FromUtf8(e.what()).GetString(),
                                                           alertstyle::kOk | alertstyle::kIconStop, true);
                }
            }
        } else if (app) {
            made = app->CreateKSADocument(kActionScript3Kind);
        }
        // The document just made is the active one.
        CSketchDoc* doc = made && made->IsKsDocument() ? static_cast<kestopro::KsDocument*>(made)->GetSketchDoc()
                                                       : nullptr;
        // The category is recognised by its label, and its index is tested first because it comes
        // from the dialog. A document from such a category has the html entry of its publish
        // formats set to 0.
        if (doc && categoryIndex >= 0 && categoryIndex < static_cast<int>(categoryItems.size()) &&
            categoryItems[static_cast<size_t>(categoryIndex)]->label.Find(u"Android") >= 0) {
            // Read before the profile is written, so that a document which was already modified
            // keeps its flag.
            const bool modified = doc->IsModified();
            doc->WritePublishProfileInt(
                LoadLocalizedText("$$$/private/IDS_PUBLISH_FORMAT_PROPS=PublishFormatProperties").c_str(), u"html", 0);
            // Part of making the copy: it still has no changes of the user's.
            if (!modified)
                doc->SetModifiedFlag(false, true);
        }
        return;
    }
    KSPreferences::WriteProfileInt(u"Settings", u"New Document Type", documentType);
    if (documentType == 0)
        KSPreferences::WriteProfileBool(u"Frame Settings", u"Timeline Expanded", true);
    if (documentType == 6 || documentType == 7) {
        // Must run before the lines below, since it sets the appliedEditor they read.
        ApplyNewClassOrInterface();
        const bool builder = appliedEditor == 2;
        const char16_t* event = documentType == 7
                                    ? (builder ? u"New AS3 Interface file Created in Kesto Builder"
                                               : u"New AS3 Interface file Created in Kesto Pro")
                                    : (builder ? u"New AS3 Class file Created in Kesto Builder"
                                               : u"New AS3 Class file Created in Kesto Pro");
        PemblyHelper::LogPemblyEvent(u"Sketch Command", nullptr, event, nullptr);
        return;
    }
    if (!app)
        return;
    kestopro::BaseDocument* made = app->CreateNewDocument(documentType);
    // Script files end here: the rest applies stage settings, which need a Kesto document.
    if (!made || !isDocumentType || !made->IsKsDocument())
        return;
    CSketchDoc* doc = static_cast<kestopro::KsDocument*>(made)->GetSketchDoc();
    if (!doc)
        return;
    CSketchDocStage& stage = StageOf(*doc);
    const auto width = static_cast<int32_t>(stageWidth);
    const auto height = static_cast<int32_t>(stageHeight);
    const Size& defaults = defaultSizes[documentType >= 0 && documentType <= 3 ? documentType : 0];
    // The size is compared with the type's defaults, whereas color, rate and unit are compared
    // with the new stage itself. With defaults of 11000 by 8000, a width of 12800 counts as
    // changed even if the height is the same.
    const bool sizeChanged = width != defaults.width || height != defaults.height;
    // Compared and stored in fixed point, so that a rate of 24 matches 0x180000 exactly and no
    // step is made for a rounding difference.
    const int32_t rate = FixedFrameRate(frameRate);
    const bool colorChanged = backgroundColor.all != stage.GetBackgroundColor().all;
    const bool rateChanged = rate != stage.GetFrameRate();
    const bool unitChanged = unitType != stage.GetRulerUnits();
    {
        // All changes go into one transaction, so they undo as a single step. The braces end the
        // block before the view is zoomed and the modified flag is cleared.
        TransactionBlock block(doc->GetUndoContext());
        block.BeginTransaction(kTransactionFlags, TransactionDescriptor(kEditModifyKsaDocument));
        try {
            // Nothing changed leaves the step empty, and no step is kept.
            if (sizeChanged || colorChanged || rateChanged || unitChanged)
                doc->SaveUndo();
            if (sizeChanged) {
                SRECT paper;
                stage.GetPaperBounds(&paper);
                // The paper keeps its upper left corner and grows or shrinks at the right and
                // bottom edges.
                paper.xmax = paper.xmin + width;
                paper.ymax = paper.ymin + height;
                doc->SetPaperBounds(paper);
            }
            if (colorChanged)
                stage.SetBackgroundColor(backgroundColor);
            if (rateChanged)
                stage.SetFrameRate(rate);
            if (unitChanged)
                stage.SetUnitType(unitType);
        } catch (CException* e) {
            // Exceptions can arrive as a pointer or as an object, and both forms abort the
            // transaction. EndTransaction below runs after an abort as well.
            block.AbortTransaction(e);
        } catch (CException& e) {
            block.AbortTransaction(&e);
        }
        block.EndTransaction();
    }
    if (sizeChanged)
        if (CSketchView* view = app->GetSketchViewForSketchDoc(doc))
            view->ZoomView(0x10000, true);
    // The settings belong to the creation of the document, so it starts without unsaved changes in
    // spite of the edits above.
    doc->SetModifiedFlag(false, true);
}

} // namespace tarvel::model
