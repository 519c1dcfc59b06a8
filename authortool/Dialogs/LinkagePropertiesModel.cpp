/*
 * Holds the state behind the linkage controls of a library symbol: the values, which controls are
 * enabled, and bits that record what was touched. Initialize loads an item's stored linkage and
 * derives the enabled states. After that the On handlers react to a check box or symbol type and
 * bring the dependent fields back in line. Setters record their changes in changedValues and
 * changedEnables, and focusRequests collects the fields that want the focus. ValidateAndApply has
 * LinkagePropertiesHelper check the result and then hands the model to the sketch controller.
 */
#include "Dialogs/LinkagePropertiesModel.h"

#include "ASCompiler/AuthASC.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocLibrary.h"
#include "SketchView/SketchView.h"
#include "Dialogs/LinkagePropertiesHelper.h"
#include "Dialogs/SketchControllerLinkage.h"
#include "Library/LibraryItem.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/MediaVideo.h"
#include "ObjectStore/SwfPage.h"
#include "Preferences/KSPreferences.h"
#include "Dialogs/CreateClassDialog.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "Utility/StringUtilities.h"

namespace tarvel::model {

namespace {

constexpr const char16_t* kSettings = u"Settings";
constexpr const char16_t* kExpandedKey = u"Expanded Linkage Properties";

bool ExpandedPreference()
{
    return kestoprocore::KSPreferences::GetProfileInt(kSettings, kExpandedKey, 0) != 0;
}

// A quiet yes or no for choosing defaults: it shows no message and does not touch the model's
// cached answers. An invalid name counts as not defined and is not passed to the service. The
// instance must be released on each path after it was obtained.
bool HasClassDefinition(CSketchDoc* doc, const CString& name)
{
    if (!doc || name.IsEmpty() || !AuthASC::IsValidIdentifier(name))
        return false;
    AuthASC* service = AuthASC::GetInstance(doc, false, false, true);
    if (!service)
        return false;
    const bool found = service->ClassDefinitionExists(name, true, false, true);
    AuthASC::ReleaseInstance(service);
    return found;
}

} // namespace

// The common start of the other constructors. It loads no item and computes no enabled states;
// those come from Initialize.
LinkagePropertiesModel::LinkagePropertiesModel(CSketchDoc* document)
{
    m_document = document;
    m_expanded = ExpandedPreference();
}

LinkagePropertiesModel::LinkagePropertiesModel(CSketchDoc* document, CLibraryItem* item)
    : LinkagePropertiesModel(document)
{
    libraryItem = item;
    linkageProps = item ? item->GetLinkageProps() : nullptr;
    // The item's kind names the default base class, which the base class
    // field falls back to and the not-found message names.
    defaultBaseClass = DefaultBaseClassOf(ItemKindOf(item));
    // Runs after the item and its default base class are set, because Initialize reads both.
    LinkagePropertiesModel::Initialize();
}

LinkagePropertiesModel::LinkagePropertiesModel(CSketchView* view)
    : LinkagePropertiesModel(view ? view->GetDocument() : nullptr)
{
    m_view = view;
    LinkagePropertiesModel::Initialize();
}

// Loads the stored values without running Initialize, so no defaults are filled in, no enabled
// states are derived and no change bits are set.
LinkagePropertiesModel::LinkagePropertiesModel(CSketchDoc* document, CSketchView* view, CLibraryItem* item)
    : LinkagePropertiesModel(document)
{
    m_view = view;
    LoadLinkage(item);
}

// Copies the stored linkage field by field, past the setters, so nothing is marked as changed. An
// item without linkage properties gets its kind and compiled clip flag, and the other fields stay
// as they were.
void LinkagePropertiesModel::LoadLinkage(CLibraryItem* item)
{
    libraryItem = item;
    linkageProps = item ? item->GetLinkageProps() : nullptr;
    symbolType = ItemKindOf(item);
    isCompiledClip = item && item->IsCompiledClip();
    const CLinkageProps* linkage = linkageProps;
    if (!linkage)
        return;
    linkageType = linkage->GetLinkageType();
    identifier = linkage->StoredIdentifier();
    className = linkage->StoredClassname();
    baseClass = linkage->GetBaseClassname();
    url = linkage->GetURL();
    const unsigned char flags = linkage->GetExportType();
    exportForAS = flags & CLinkageProps::kExportForAS;
    exportForRuntimeSharing = flags & CLinkageProps::kExportShared;
    exportInFirstFrame = flags & CLinkageProps::kExportInFirstFrame;
    importForRuntimeSharing = linkage->IsImported();
    if (auto* page = dynamic_cast<CDocumentPage*>(item)) {
        isPlyxComponent = page->IsPlyxComponent();
        isSpriteSubclass = page->IsSpriteSubclass();
    }
}

// The publish profile decides; the file format just supplies the fallback. A format of 6 falls
// back to 1, 7 and 8 to 2, and 9 or later to 3. Without a document the answer is 1.
int LinkagePropertiesModel::ScriptVersionOf(CSketchDoc* document)
{
    if (!document)
        return 1;
    const int format = document->GetKsaVersionOpened();
    const int def = format < 7 ? 1 : format <= 8 ? 2 : 3;
    return document->GetPublishProfileInt(u"Vector", u"ActionScriptVersion", def);
}

// Falls back to the version the document was opened with when the profile has no entry.
int LinkagePropertiesModel::PlayerVersionOf(CSketchDoc* document)
{
    if (!document)
        return 130;
    return document->GetPublishProfileInt(u"Vector", u"Version", document->GetKsaVersionOpened());
}

// A stored version of 0 or less means "not set". SetLibraryItem uses -1 for this, and the document
// is then asked directly until Initialize stores a version.
int LinkagePropertiesModel::ScriptVersion() const
{
    return asVersion > 0 ? asVersion : ScriptVersionOf(m_document);
}

int LinkagePropertiesModel::PlayerVersion() const
{
    return playerVersion > 0 ? playerVersion : PlayerVersionOf(m_document);
}

CString LinkagePropertiesModel::DefaultBaseClassOf(int type)
{
    switch (type) {
    case kClipKind: return u"kesto.display.MovieClip";
    case kButtonKind: return u"kesto.display.SimpleButton";
    case kBitmapKind: return u"kesto.display.BitmapData";
    case kSoundKind: return u"kesto.media.Sound";
    case kVideoKind: return u"kesto.media.Video";
    case kFontKind: return u"kesto.text.Font";
    default: return CString();
    }
}

// An unknown kind changes nothing, so an earlier kind and its default base class survive.
void LinkagePropertiesModel::InitializeDefaultBaseClass(int type)
{
    if (type == kOtherKind)
        return;
    symbolType = type;
    defaultBaseClass = DefaultBaseClassOf(type);
}

// The order of the tests counts. A page is settled first, and since just the button type is
// singled out, a graphic symbol also comes back as kClipKind; that it is a graphic has to be
// learned elsewhere. A compiled clip counts as a clip before the media types are tried.
int LinkagePropertiesModel::ItemKindOf(CLibraryItem* item)
{
    if (!item)
        return kOtherKind;
    if (auto* page = dynamic_cast<CDocumentPage*>(item))
        return page->GetSymbolType() == CDocumentPage::kButton ? kButtonKind : kClipKind;
    if (dynamic_cast<CSwfPage*>(item) || item->IsCompiledClip())
        return kClipKind;
    if (dynamic_cast<CMediaBits*>(item))
        return kBitmapKind;
    if (dynamic_cast<CMediaSound*>(item))
        return kSoundKind;
    if (dynamic_cast<CMediaVideo*>(item))
        return kVideoKind;
    if (dynamic_cast<CFontElem*>(item))
        return kFontKind;
    return kOtherKind;
}

// ---- Setting values and enabled states ------------------------------------

void LinkagePropertiesModel::SetEnabled(bool& state, unsigned bit, bool on)
{
    // The bit is set even when the state keeps its value, so changedEnables tells which controls
    // were touched, not which ones differ.
    state = on;
    changedEnables |= bit;
}

void LinkagePropertiesModel::SetExportForAS(bool on)
{
    exportForAS = on;
    changedValues |= kExportForASValue;
}

void LinkagePropertiesModel::SetExportInFrame(bool on)
{
    exportInFirstFrame = on;
    changedValues |= kExportInFrameValue;
}

void LinkagePropertiesModel::SetExportSharing(bool on)
{
    exportForRuntimeSharing = on;
    changedValues |= kExportSharingValue;
}

void LinkagePropertiesModel::SetImportSharing(bool on)
{
    importForRuntimeSharing = on;
    changedValues |= kImportSharingValue;
}

void LinkagePropertiesModel::SetIdentifier(const CString& text)
{
    identifier = text;
    changedValues |= kIdentifierValue;
}

void LinkagePropertiesModel::SetClassname(const CString& text)
{
    className = text;
    changedValues |= kClassValue;
}

void LinkagePropertiesModel::SetBaseClass(const CString& text)
{
    baseClass = text;
    changedValues |= kBaseClassValue;
}

void LinkagePropertiesModel::SetURL(const CString& text)
{
    url = text;
    changedValues |= kURLValue;
}

// These store a value and mark it, without running the dependency rules. A check box click has to
// go through the matching On handler instead, or the other fields would not follow.
void LinkagePropertiesModel::UpdateExportForAS(bool on) { SetExportForAS(on); }
void LinkagePropertiesModel::UpdateExportInFrame(bool on) { SetExportInFrame(on); }
void LinkagePropertiesModel::UpdateExportSharing(bool on) { SetExportSharing(on); }
void LinkagePropertiesModel::UpdateImportSharing(bool on) { SetImportSharing(on); }
void LinkagePropertiesModel::UpdateClassname(const CString& name) { SetClassname(name); }
void LinkagePropertiesModel::UpdateBaseClass(const CString& name) { SetBaseClass(name); }
void LinkagePropertiesModel::UpdateURL(const CString& text) { SetURL(text); }

void LinkagePropertiesModel::UpdateAndEnableAll()
{
    // Replaces the bits gathered so far with full sets, so that the whole state counts as changed.
    changedValues = kAllValues;
    changedEnables = kAllEnables;
}

void LinkagePropertiesModel::UpdateExpandState(bool expanded)
{
    // The base class is updated first, then the choice is stored as 1 or 0. ExpandedPreference
    // reads it back for the next model or item.
    ExpandableModel::UpdateExpandState(expanded);
    kestoprocore::KSPreferences::WriteProfileInt(kSettings, kExpandedKey, expanded ? 1 : 0);
}

// The order is a ranking: import wins over both exports. With exportForAS set and sharing off the
// result is kExport, and kNoLinkage remains when none of the three is set.
int LinkagePropertiesModel::ImpliedLinkageType() const
{
    if (importForRuntimeSharing)
        return kImport;
    if (exportForRuntimeSharing)
        return kExport;
    return exportForAS ? kExport : kNoLinkage;
}

CString LinkagePropertiesModel::DocumentExportURL() const
{
    return m_document ? LibraryOf(*m_document).GetExportURL() : CString();
}

// An address equal to the document's own export address is treated as none, since a movie would
// otherwise import from itself. The emptied field then makes ValidateAndApply ask for a real one.
CString LinkagePropertiesModel::ImportURLOf(const CLinkageProps* props) const
{
    if (!props)
        return CString();
    CString text = props->GetURL();
    if (text.Str() == DocumentExportURL().Str())
        text.Empty();
    return text;
}

// Returns the model to a blank state for another item while keeping the document and the view. The
// item's values are not loaded here; Initialize has to follow before the fields and enabled states
// mean anything.
void LinkagePropertiesModel::SetLibraryItem(CLibraryItem* item)
{
    symbolType = kOtherKind;
    identifier.Empty();
    className.Empty();
    baseClass.Empty();
    url.Empty();
    exportForAS = exportInFirstFrame = exportForRuntimeSharing = importForRuntimeSharing = false;
    isCompiledClip = isGraphicSymbol = isPlyxComponent = isSpriteSubclass = false;
    // Looping over pointers to the flags switches them off directly, without SetEnabled, so no
    // change bits are left over from the reset.
    for (bool* state : {&exportForASEnabled, &exportFrameEnabled, &exportSharingEnabled, &importEnabled,
                        &identifierEnabled, &classEnabled, &baseClassEnabled, &urlEnabled, &classCheckEnabled,
                        &classEditEnabled, &baseCheckEnabled, &baseEditEnabled})
        *state = false;
    // The value -1 makes ScriptVersion and PlayerVersion ask the document until Initialize stores
    // real numbers.
    asVersion = playerVersion = -1;
    linkageType = kNoLinkage;
    valuesPreset = false;
    applyOnValidate = true;
    editActionPending = checkClassWithBase = false;
    classError = classKind = baseError = baseKind = 0;
    m_expanded = ExpandedPreference();
    changedValues = changedEnables = focusRequests = 0;
    libraryItem = item;
    linkageProps = item ? item->GetLinkageProps() : nullptr;
}

// ---- Initialisation -------------------------------------------------------

void LinkagePropertiesModel::Initialize()
{
    // Builds the state in layers: versions, cautious defaults, the item's kind, its stored or
    // preset linkage, and last the rules for graphics. Later layers overwrite earlier ones, so the
    // order matters.
    if (m_document) {
        asVersion = ScriptVersionOf(m_document);
        playerVersion = PlayerVersionOf(m_document);
        // ActionScript 3 links by class name, so an identifier left in the field would have no
        // use.
        if (asVersion == 3)
            identifier.Empty();
    } else {
        asVersion = 1;
        playerVersion = 130;
    }
    warnedClassName = className;
    // Linkage stays forbidden until the symbol's kind is known. InitializeForExport reads this
    // flag when it decides about the export frame, so it must be settled before that call.
    linkageAllowed = false;
    SetEnabled(urlEnabled, kURLEnable, false);
    SetEnabled(identifierEnabled, kIdentifierEnable, false);
    SetEnabled(classEnabled, kClassEnable, false);
    SetEnabled(exportSharingEnabled, kExportSharingEnable, true);
    SetEnabled(importEnabled, kImportEnable, true);
    // Has to come before the lines below, which depend on the kind and on the graphic and compiled
    // clip flags.
    InitializeFromLibraryItem();
    // The lowest player version for an export depends on the kind: 6 for video, 8 for bitmaps and
    // 5 for the rest.
    minExportPlayerVersion = symbolType == kVideoKind ? 6 : symbolType == kBitmapKind ? 8 : 5;
    InitializeExportFrame(asVersion);
    CLinkageProps* props = GetLinkageProps();
    // From player version 8 on, a graphic symbol cannot be exported. A graphic in a version 7
    // movie still can, as long as the script version is below 3.
    const bool graphicTooNew = IsGraphicSymbol() && playerVersion >= 8;
    if (GetPage() || props || GetLibraryItem()) {
        if (graphicTooNew) {
            SetEnabled(exportForASEnabled, kExportForASEnable, false);
        } else if (GetPage() || symbolType != kOtherKind) {
            linkageAllowed = true;
            SetEnabled(exportForASEnabled, kExportForASEnable, true);
        }
        // Preset values come from the caller and must not be replaced by the stored linkage. They
        // are handled further down, with null properties.
        if (!valuesPreset) {
            if (props && props->IsExported()) {
                InitializeForExport(props, playerVersion);
            } else if (props && props->IsImported()) {
                InitializeForImport(props, asVersion);
            } else {
                SetEnabled(exportFrameEnabled, kExportFrameEnable, false);
                SetExportInFrame(false);
            }
        }
        // Switches the fields off but keeps their contents: for a compiled clip the two calls skip
        // the step that empties a disabled field.
        if (isCompiledClip) {
            EnableIdentifier(false);
            EnableClassname(false);
        }
    } else {
        // No item exists yet, as for a symbol that is still to be created. A graphic may not be
        // linked, and other kinds may.
        linkageAllowed = !IsGraphicSymbol();
        SetEnabled(exportForASEnabled, kExportForASEnable, linkageAllowed);
        if (!valuesPreset) {
            SetEnabled(exportFrameEnabled, kExportFrameEnable, false);
            SetExportInFrame(false);
        }
    }
    // Null properties tell the two functions to keep the preset values and to work out the linkage
    // type from the flags. Import is tested first, the same ranking as in ImpliedLinkageType.
    if (valuesPreset) {
        if (importForRuntimeSharing)
            InitializeForImport(nullptr, asVersion);
        else if (exportForRuntimeSharing || exportForAS)
            InitializeForExport(nullptr, playerVersion);
    }
    // Graphics have no linkage in ActionScript 3. This comes last so that it overrides whatever
    // the stored or preset linkage switched on above.
    if (IsGraphicSymbol() && asVersion == 3) {
        linkageType = kNoLinkage;
        SetExportForAS(false);
        SetExportInFrame(false);
        SetExportSharing(false);
        SetImportSharing(false);
        SetEnabled(exportForASEnabled, kExportForASEnable, false);
        SetEnabled(exportFrameEnabled, kExportFrameEnable, false);
        SetEnabled(exportSharingEnabled, kExportSharingEnable, false);
        SetEnabled(importEnabled, kImportEnable, false);
        SetEnabled(urlEnabled, kURLEnable, false);
    }
    // The class the item comes with is never warned about on OK.
    warnedClassName = className;
    // The bits set along the way do not cover each field, so everything is marked for the first
    // display.
    UpdateAndEnableAll();
}

void LinkagePropertiesModel::InitializeFromLibraryItem()
{
    CLibraryItem* item = GetLibraryItem();
    if (!item)
        return;
    // A kind the caller has already set is kept. Otherwise it is taken from the item, along with
    // the default base class, which a stored linkage may replace later.
    if (symbolType == kOtherKind) {
        symbolType = ItemKindOf(item);
        if (item->IsCompiledClip())
            isCompiledClip = true;
        baseClass = DefaultBaseClassOf(symbolType);
    }
    // Refines a kind that was preset as a clip: the page may turn out to be a button. The
    // component and sprite flags come from the page and are what an import without a local
    // definition keeps.
    if (symbolType == kClipKind) {
        if (auto* page = dynamic_cast<CDocumentPage*>(item)) {
            if (page->GetSymbolType() == CDocumentPage::kButton)
                symbolType = kButtonKind;
            isSpriteSubclass = page->IsSpriteSubclass();
            isPlyxComponent = page->IsPlyxComponent();
        } else if (item->IsCompiledClip()) {
            isCompiledClip = true;
        }
    }
}

void LinkagePropertiesModel::InitializeExportFrame(int scriptVersion)
{
    // Script versions 2 and 3 keep the frame under different profile entries. Version 1 has none
    // and uses frame 1, so the label then reads "Export in frame 1".
    int frame = 1;
    if (m_document && scriptVersion >= 3)
        frame = m_document->GetPublishProfileInt(u"Vector", u"AS3ExportFrame", 1);
    else if (m_document && scriptVersion == 2)
        frame = m_document->GetPublishProfileInt(u"Vector", u"Package Export Frame", 1);
    CStringZ label;
    label.ReplaceInString("$$$/Dialog/ActionScript/ExportInFrame_S55=Export in frame @0", frame);
    exportFrameLabel = label;
    changedValues |= kExportFrameLabelValue;
}

// Fills the fields for an exported symbol and then derives the enabled states from them. The flags
// must be set before the Enable calls, which read them. With null properties the values already in
// the model stay.
void LinkagePropertiesModel::InitializeForExport(CLinkageProps* props, int playerVersionNow)
{
    if (props) {
        linkageType = props->GetLinkageType();
        SetIdentifier(props->StoredIdentifier());
        SetClassname(props->StoredClassname());
        SetBaseClass(props->GetBaseClassname());
        const unsigned char flags = props->GetExportType();
        SetExportForAS(flags & CLinkageProps::kExportForAS);
        SetExportSharing(flags & CLinkageProps::kExportShared);
        SetExportInFrame(flags & CLinkageProps::kExportInFirstFrame);
    } else {
        linkageType = ImpliedLinkageType();
    }
    // An export excludes an import. Clearing the flag before EnableClassname matters, because in
    // ActionScript 3 an import would switch the base class fields off.
    SetImportSharing(false);
    SetEnabled(importEnabled, kImportEnable, false);
    SetEnabled(urlEnabled, kURLEnable, exportForRuntimeSharing);
    if (exportForRuntimeSharing)
        focusRequests |= kFocusURL;
    // An exported symbol shows the document's export address and not one of its own, since the
    // address belongs to the library as a whole.
    SetURL(DocumentExportURL());
    const bool graphicTooNew = IsGraphicSymbol() && playerVersionNow >= 8;
    EnableIdentifier(!graphicTooNew && (exportForAS || exportForRuntimeSharing));
    EnableClassname();
    // Without permission to link there is no frame export either. When it is allowed and the
    // symbol is exported, just the box is enabled and its stored value is left as it is.
    if (!linkageAllowed) {
        SetEnabled(exportFrameEnabled, kExportFrameEnable, false);
        SetExportInFrame(false);
    } else if (exportForAS || exportForRuntimeSharing) {
        SetEnabled(exportFrameEnabled, kExportFrameEnable, true);
    } else {
        SetEnabled(exportFrameEnabled, kExportFrameEnable, false);
        SetExportInFrame(false);
    }
}

// The counterpart for an imported symbol: both exports are cleared and locked, and the address
// becomes editable.
void LinkagePropertiesModel::InitializeForImport(CLinkageProps* props, int scriptVersion)
{
    if (props) {
        linkageType = props->GetLinkageType();
        SetIdentifier(props->StoredIdentifier());
        SetClassname(props->StoredClassname());
        SetBaseClass(props->GetBaseClassname());
        SetExportInFrame(props->GetExportType() & CLinkageProps::kExportInFirstFrame);
    } else {
        // The import flag is already set when the model was preset, so the result is kImport.
        linkageType = ImpliedLinkageType();
    }
    SetImportSharing(true);
    SetExportForAS(false);
    SetExportSharing(false);
    SetEnabled(exportForASEnabled, kExportForASEnable, false);
    SetEnabled(exportSharingEnabled, kExportSharingEnable, false);
    SetEnabled(exportFrameEnabled, kExportFrameEnable, false);
    SetExportInFrame(false);
    SetEnabled(importEnabled, kImportEnable, true);
    SetEnabled(urlEnabled, kURLEnable, true);
    focusRequests |= kFocusURL;
    // Preset values bring their own address, so it is replaced just when there are stored
    // properties.
    if (props)
        SetURL(ImportURLOf(props));
    EnableIdentifier(true);
    // Imported symbols have class names from ActionScript 3 on; earlier versions use the
    // identifier enabled just above.
    EnableClassname(scriptVersion > 2);
}

// ---- Defaults and enabling ------------------------------------------------

void LinkagePropertiesModel::AddDefaultIdentifier()
{
    // Tries the stored identifier, the pending name, the symbol name and the library name in this
    // order and takes the first that is not empty. With nothing stored and a pending name "ball",
    // the field gets "ball". If all are empty the field is emptied.
    CString name;
    if (const CLinkageProps* props = GetLinkageProps())
        name = props->StoredIdentifier();
    if (name.IsEmpty())
        name = pendingName;
    if (name.IsEmpty())
        name = GetSymbolName();
    if (name.IsEmpty())
        if (CLibraryItem* item = GetLibraryItem())
            item->GetNameForLibrary(name);
    SetIdentifier(name);
}

// Applies to ActionScript 3 documents. In other cases neither `out` nor the class field is
// changed, so the caller's string has to start empty.
void LinkagePropertiesModel::AddDefaultClassname(CString& out)
{
    if (!m_document || ScriptVersion() != 3)
        return;
    const CLinkageProps* props = GetLinkageProps();
    out = props ? props->StoredClassname() : CString();
    if (out.IsEmpty()) {
        // The first source that exists is used, even if its name is empty: the pending name counts
        // just when there is neither a page nor an item.
        CString name;
        if (CDocumentPage* page = GetPage())
            page->GetNameForLibrary(name);
        else if (CLibraryItem* item = GetLibraryItem())
            item->GetNameForLibrary(name);
        else if (!pendingName.IsEmpty())
            name = pendingName;
        // If the conversion leaves nothing, the raw name is used. It may then fail the identifier
        // check on OK, but the user sees a name to correct instead of an empty field.
        const CString converted = SketchUtilities::ConvertToClassName(name);
        out = converted.IsEmpty() ? name : converted;
    }
    SetClassname(out);
}

void LinkagePropertiesModel::AddDefaultBaseClass()
{
    const CLinkageProps* props = GetLinkageProps();
    CString base = props ? props->GetBaseClassname() : CString();
    // The item's own base class comes first, so the default for its kind does not replace a custom
    // one.
    SetBaseClass(base.IsEmpty() ? defaultBaseClass : base);
}

// Identifiers belong to script versions 1 and 2 and need player version 5 or later. Without a
// document nothing rules them out.
bool LinkagePropertiesModel::IsIdentifierEnabledForVersions() const
{
    if (!m_document)
        return true;
    return ScriptVersion() < 3 && PlayerVersion() > 4;
}

// `wanted` is just a request: a compiled clip or a version without identifiers still leaves the
// field off. The stored identifier is read again unless values were preset, then a default is
// filled in if the field is enabled and the text is cleared if it is not. A compiled clip keeps
// its text.
void LinkagePropertiesModel::EnableIdentifier(bool wanted)
{
    const bool enabled = wanted && !isCompiledClip && IsIdentifierEnabledForVersions();
    SetEnabled(identifierEnabled, kIdentifierEnable, enabled);
    if (!valuesPreset) {
        const CLinkageProps* props = GetLinkageProps();
        SetIdentifier(props ? props->StoredIdentifier() : CString());
    }
    if (enabled) {
        AddDefaultIdentifier();
        focusRequests |= kFocusIdentifier;
    } else if (!isCompiledClip) {
        SetIdentifier(CString());
    }
}

// Switches the class field and its check and edit buttons together, and the base class group with
// them. It also rewrites the texts, so a call can replace what the user typed; the flags it reads
// must be current before it runs.
void LinkagePropertiesModel::EnableClassname(bool wanted)
{
    const bool enabled = wanted && !isCompiledClip;
    SetEnabled(classEnabled, kClassEnable, enabled);
    SetEnabled(classCheckEnabled, kClassCheckEnable, enabled);
    SetEnabled(classEditEnabled, kClassEditEnable, enabled);
    // A symbol imported into an ActionScript 3 movie has its base class fixed by the movie that
    // exports it, so the field is off.
    const bool base = enabled && !(ScriptVersion() == 3 && importForRuntimeSharing);
    SetEnabled(baseClassEnabled, kBaseClassEnable, base);
    SetEnabled(baseCheckEnabled, kBaseCheckEnable, base);
    SetEnabled(baseEditEnabled, kBaseEditEnable, base);
    if (!valuesPreset) {
        const CLinkageProps* props = GetLinkageProps();
        SetClassname(props ? props->StoredClassname() : CString());
    }
    if (enabled) {
        CString name;
        // Sets className, which the definition search below reads. The two must stay in this
        // order.
        AddDefaultClassname(name);
        focusRequests |= kFocusClass;
        // A default base class makes sense just for a class that will be generated. If the class
        // is defined in the class path, a custom base would be refused as superseded on OK, so the
        // field is left blank.
        if (ScriptVersion() == 3 && !importForRuntimeSharing && !HasClassDefinition(m_document, className))
            AddDefaultBaseClass();
        else
            SetBaseClass(CString());
    } else if (!isCompiledClip) {
        SetClassname(CString());
        SetBaseClass(CString());
    }
}

void LinkagePropertiesModel::EnableClassname()
{
    const int script = ScriptVersion();
    // A class needs a script export from ActionScript 2 on, or an import in ActionScript 3.
    // Graphics have none.
    bool wanted = !IsGraphicSymbol() && ((exportForAS && script >= 2) || (importForRuntimeSharing && script == 3));
    // In ActionScript 2 classes belong to symbols on the stage, so bitmaps, sounds and fonts are
    // linked by identifier alone.
    if (script == 2 && (symbolType == kBitmapKind || symbolType == kSoundKind || symbolType == kFontKind))
        wanted = false;
    EnableClassname(wanted);
}

// ---- The check boxes ------------------------------------------------------

void LinkagePropertiesModel::OnSymbolExportForAS(bool checked)
{
    // The value comes first because the rest is derived from it. The other export box, the frame,
    // the import box, the name fields and the linkage type are then brought into line.
    SetExportForAS(checked);
    // In ActionScript 3 sharing requires the script export, so both end together and the address
    // field closes with them.
    if (ScriptVersion() == 3 && !checked) {
        SetExportSharing(false);
        SetEnabled(urlEnabled, kURLEnable, false);
    }
    if (checked) {
        SetEnabled(exportFrameEnabled, kExportFrameEnable, true);
        SetExportInFrame(true);
    } else if (exportForRuntimeSharing) {
        // In earlier script versions sharing can stand alone, and the frame choice still applies
        // to it.
        SetEnabled(exportFrameEnabled, kExportFrameEnable, true);
    } else {
        SetEnabled(exportFrameEnabled, kExportFrameEnable, false);
        SetExportInFrame(false);
    }
    const bool graphicTooNew = IsGraphicSymbol() && PlayerVersion() >= 8;
    EnableIdentifier(!graphicTooNew && (exportForRuntimeSharing || importForRuntimeSharing || exportForAS));
    EnableClassname();
    // Import is offered just when neither export is on, and it is switched off as soon as one is.
    const bool importable = !exportForAS && !exportForRuntimeSharing;
    SetEnabled(importEnabled, kImportEnable, importable);
    if (!importable)
        SetImportSharing(false);
    // Computed last, after the flags it depends on have settled.
    linkageType = ImpliedLinkageType();
}

void LinkagePropertiesModel::OnSymbolExportInFrame(bool checked)
{
    SetExportInFrame(checked);
    linkageType = ImpliedLinkageType();
}

void LinkagePropertiesModel::OnSymbolExportSharing(bool checked)
{
    SetExportSharing(checked);
    // The other half of the same rule: switching sharing on switches the script export on.
    // Switching sharing off leaves the script export as it is.
    if (ScriptVersion() == 3 && checked)
        SetExportForAS(true);
    // In ActionScript 3, ticking sharing on an idle symbol also ticks the script export and the
    // frame, locks import and opens the address, and the linkage type becomes kExport.
    if (exportForAS || exportForRuntimeSharing) {
        SetEnabled(exportFrameEnabled, kExportFrameEnable, true);
        if (exportForRuntimeSharing)
            SetExportInFrame(true);
    } else {
        SetEnabled(exportFrameEnabled, kExportFrameEnable, false);
        SetExportInFrame(false);
    }
    if (exportForAS) {
        SetEnabled(importEnabled, kImportEnable, false);
        SetImportSharing(false);
    } else {
        SetEnabled(importEnabled, kImportEnable, !exportForRuntimeSharing);
        if (exportForRuntimeSharing)
            SetImportSharing(false);
    }
    const bool url = exportForRuntimeSharing || importForRuntimeSharing;
    SetEnabled(urlEnabled, kURLEnable, url);
    if (url)
        focusRequests |= kFocusURL;
    linkageType = ImpliedLinkageType();
    const bool graphicTooNew = IsGraphicSymbol() && PlayerVersion() >= 8;
    // The version test keeps the identifier off in ActionScript 3, where the class name does its
    // work.
    EnableIdentifier(ScriptVersion() <= 2 && !graphicTooNew &&
                     (exportForRuntimeSharing || importForRuntimeSharing || exportForAS));
    EnableClassname();
    // Put in after the fields are enabled, so that the document's own address is offered as the
    // one to export under.
    if (exportForRuntimeSharing)
        SetURL(DocumentExportURL());
}

void LinkagePropertiesModel::OnSymbolImportSharing(bool checked)
{
    // Import and export exclude each other, so ticking import clears and locks both export boxes
    // as well as the frame.
    SetImportSharing(checked);
    SetEnabled(exportSharingEnabled, kExportSharingEnable, !checked);
    if (checked) {
        SetExportForAS(false);
        SetExportSharing(false);
        SetEnabled(exportForASEnabled, kExportForASEnable, false);
        SetEnabled(exportFrameEnabled, kExportFrameEnable, false);
        SetExportInFrame(false);
    } else {
        // After an import both export flags are off. The boxes open again if the symbol may be
        // linked, but the frame stays off until an export is chosen.
        SetEnabled(exportForASEnabled, kExportForASEnable, linkageAllowed);
        const bool frame = linkageAllowed && (exportForAS || exportForRuntimeSharing);
        SetEnabled(exportFrameEnabled, kExportFrameEnable, frame);
        if (!frame)
            SetExportInFrame(false);
    }
    const bool url = exportForRuntimeSharing || importForRuntimeSharing;
    SetEnabled(urlEnabled, kURLEnable, url);
    if (url)
        focusRequests |= kFocusURL;
    // A missing document also blocks a graphic here, since there is no player version to show that
    // it is old enough.
    const bool graphicBlocked = IsGraphicSymbol() && !(m_document && PlayerVersion() < 8);
    EnableIdentifier(!graphicBlocked && (exportForRuntimeSharing || importForRuntimeSharing || exportForAS));
    EnableClassname();
    // Offers the item's stored address, which comes back empty if it is missing or is the
    // document's own.
    if (importForRuntimeSharing)
        SetURL(ImportURLOf(GetLinkageProps()));
    linkageType = ImpliedLinkageType();
}

void LinkagePropertiesModel::OnMCSymbol()
{
    // Runs when the symbol type becomes movie clip. It lifts the restrictions of a graphic and
    // applies the same exclusions between export and import as the check box handlers, without
    // changing the export boxes the user has ticked.
    linkageAllowed = true;
    SetEnabled(exportForASEnabled, kExportForASEnable, true);
    defaultBaseClass = DefaultBaseClassOf(kClipKind);
    // Drops the base class of the previous type before the fields are filled again for the new
    // one.
    SetBaseClass(CString());
    if (exportForAS || exportForRuntimeSharing)
        EnableClassname();
    else if (importForRuntimeSharing)
        EnableClassname(ScriptVersion() > 2);
    // Depends on the enabled state set by EnableClassname just above. A symbol that is not linked
    // keeps the base class empty.
    if (ScriptVersion() == 3 && baseClassEnabled)
        AddDefaultBaseClass();
    const bool importing = importForRuntimeSharing;
    SetEnabled(exportSharingEnabled, kExportSharingEnable, !importing);
    if (!importing) {
        SetEnabled(exportForASEnabled, kExportForASEnable, linkageAllowed);
        const bool frame = linkageAllowed && (exportForAS || exportForRuntimeSharing);
        SetEnabled(exportFrameEnabled, kExportFrameEnable, frame);
        if (!frame)
            SetExportInFrame(false);
    }
    if (exportForAS) {
        SetEnabled(importEnabled, kImportEnable, false);
        SetImportSharing(false);
    } else {
        SetEnabled(importEnabled, kImportEnable, !exportForRuntimeSharing);
        if (exportForRuntimeSharing)
            SetImportSharing(false);
    }
}

void LinkagePropertiesModel::OnButtonSymbol()
{
    // A button follows the rules of a movie clip and differs in its default base class. OnMCSymbol
    // has filled in the clip's default by now, so the field must be filled a second time.
    OnMCSymbol();
    defaultBaseClass = DefaultBaseClassOf(kButtonKind);
    if (ScriptVersion() == 3 && baseClassEnabled)
        AddDefaultBaseClass();
}

void LinkagePropertiesModel::OnGraphicSymbol()
{
    // Running the handler for an unticked script export takes the dependent fields along, so the
    // frame, the names and the linkage type follow.
    if (!m_document || PlayerVersion() >= 8) {
        linkageAllowed = false;
        SetExportForAS(false);
        SetEnabled(exportForASEnabled, kExportForASEnable, false);
        OnSymbolExportForAS(false);
    }
    // In ActionScript 3 sharing and import are closed too. Earlier versions may still import a
    // graphic at run time.
    if (ScriptVersion() == 3) {
        SetExportForAS(false);
        SetExportInFrame(false);
        SetExportSharing(false);
        SetImportSharing(false);
        SetEnabled(exportForASEnabled, kExportForASEnable, false);
        SetEnabled(exportFrameEnabled, kExportFrameEnable, false);
        SetEnabled(exportSharingEnabled, kExportSharingEnable, false);
        SetEnabled(importEnabled, kImportEnable, false);
    }
    SetBaseClass(CString());
    EnableClassname(false);
}

// ---- Class definitions ----------------------------------------------------

void LinkagePropertiesModel::CheckClassDefinition()
{
    // The helper lives for this one call, and its answers stay in the model. It shows the messages
    // for problems; just the good news is left to this method.
    LinkagePropertiesHelper helper(this);
    CString location;
    bool inSWC = false;
    bool inCompiledClip = false;
    const bool found = helper.CheckClassname(location, inSWC, inCompiledClip, true);
    if (!found || location.IsEmpty()) {
        focusRequests |= kFocusClass;
        return;
    }
    // For a class inside an SWC the helper has already shown its location, so a second message is
    // left out.
    if (!inSWC) {
        CStringZ text;
        text.ReplaceInString("$$$/IDS_AS3_CLASSFOUND_S55=The definition for this class was found at @0.", location);
        // Found is good news: an information, not a warning.
        SketchUtilities::DisplayMessageBox(text.GetString(), alertstyle::kIconInformation, false);
    }
}

void LinkagePropertiesModel::CheckBaseClassDefinition()
{
    LinkagePropertiesHelper helper(this);
    CString location;
    bool inSWC = false;
    bool inCompiledClip = false;
    const bool found = helper.CheckBaseClass(location, inSWC, inCompiledClip, true);
    if (!found || location.IsEmpty()) {
        focusRequests |= kFocusBaseClass;
        return;
    }
    CStringZ text;
    // The helper raises no code for a base class found in an SWC. The location is therefore
    // reported here in each case, with a suffix if it is a compiled clip.
    if (inCompiledClip)
        text.ReplaceInString("$$$/IDS_AS3_CLASSFOUND_SWC_FORMAT_S55=The definition for this class was found at @0 "
                             "(CompiledClip)",
                             location);
    else
        text.ReplaceInString("$$$/IDS_AS3_CLASSFOUND_S55=The definition for this class was found at @0.", location);
    SketchUtilities::DisplayMessageBox(text.GetString(), alertstyle::kIconInformation, false);
}

bool LinkagePropertiesModel::EditClassDefinition()
{
    // A result of 0 or more is success. The default base class goes along for a class that does
    // not exist yet.
    return dialogs::DoCreateClassIlskDialog(m_document, false, true, className.GetString(),
                                            defaultBaseClass.GetString(), nullptr, true) >= 0;
}

bool LinkagePropertiesModel::EditBaseClassDefinition()
{
    // With a name in the field the dialog works on that class. Without one it may hand back the
    // class the user chose, and that name is put into the field.
    const bool named = !baseClass.IsEmpty();
    CString chosen;
    const int result = dialogs::DoCreateClassIlskDialog(m_document, false, named, baseClass.GetString(),
                                                        defaultBaseClass.GetString(), named ? nullptr : &chosen, true);
    if (!named && !chosen.IsEmpty())
        SetBaseClass(chosen);
    return result >= 0;
}

// ---- Validation and application -------------------------------------------

unsigned char LinkagePropertiesModel::ExportFlagsOf(bool forScript, bool forRuntimeSharing, bool inFirstFrame)
{
    // Combines the three choices into the form the properties store, so that SomethingChanged can
    // compare them as one number.
    return static_cast<unsigned char>((forScript ? CLinkageProps::kExportForAS : 0) |
                                      (forRuntimeSharing ? CLinkageProps::kExportShared : 0) |
                                      (inFirstFrame ? CLinkageProps::kExportInFirstFrame : 0));
}

unsigned char LinkagePropertiesModel::GetSymbolExportFlags() const
{
    return ExportFlagsOf(exportForAS, exportForRuntimeSharing, exportInFirstFrame);
}

bool LinkagePropertiesModel::SomethingChanged() const
{
    const CLinkageProps* props = linkageProps;
    // Without stored properties there is nothing to compare with, and the answer is no, even if
    // fields have been filled in.
    if (!props)
        return false;
    if (linkageType != props->GetLinkageType() || identifier.Str() != props->StoredIdentifier().Str() ||
        className.Str() != props->StoredClassname().Str() || baseClass.Str() != props->GetBaseClassname().Str() ||
        url.Str() != props->GetURL().Str())
        return true;
    // The export flags as a whole: sharing switched on alone is a change
    // too.
    if (linkageType != kNoLinkage && GetSymbolExportFlags() != props->GetExportType())
        return true;
    // The two flags are stored on pages alone, so other kinds of items are compared by their
    // linkage values.
    if (auto* page = dynamic_cast<const CDocumentPage*>(libraryItem))
        return isPlyxComponent != page->IsPlyxComponent() || isSpriteSubclass != page->IsSpriteSubclass();
    return false;
}

// Refuses the control characters below 0x20 and the delete character 0x7f: a tab (0x09) fails, a
// space (0x20) passes. An empty text passes too, so the caller has to test for that itself.
bool LinkagePropertiesModel::IsStorableURL(const CString& text)
{
    for (char16_t c : text.Str())
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

const char* LinkagePropertiesModel::NoURLMessage(bool import)
{
    return import ? "$$$/IDS_LINKAGE_NO_URL2=You must specify the URL to import for run-time sharing.^n^nThe URL "
                    "should be the http:// path to the SWF file that contains the symbol to import."
                  : "$$$/IDS_LINKAGE_NO_URL=You must specify the URL to export for run-time sharing.^n^nThe URL "
                    "should be the http:// path to this movie's SWF file.";
}

// The last step before linkage is stored: names, then definitions or identifier, then the address.
// The first failure ends it with false, a focus request and nothing applied.
bool LinkagePropertiesModel::ValidateAndApply()
{
    LinkagePropertiesHelper::ConvertToUnicodeChars(className);
    LinkagePropertiesHelper::ConvertToUnicodeChars(baseClass);
    // The flags are worked out again from the class definitions. An import keeps them, because its
    // class may have no definition here to work them out from.
    if (!importForRuntimeSharing)
        isPlyxComponent = isSpriteSubclass = false;
    LinkagePropertiesHelper helper(this);
    // A linked ActionScript 3 symbol is checked by class. Compiled clips, older scripts and
    // symbols without linkage take the identifier check instead.
    if (m_document && ScriptVersion() >= 3 && (exportForAS || importForRuntimeSharing) && !isCompiledClip) {
        if (!helper.ValidateAS3ExportOrImport())
            return false;
    } else if (!helper.ValidateLinkageID()) {
        focusRequests |= kFocusIdentifier;
        return false;
    }
    // An address with control characters would be written so into the
    // movie and the profile: refused like a missing one.
    const bool sharing = exportForRuntimeSharing || linkageType == kImport;
    if (sharing && (url.IsEmpty() || !IsStorableURL(url))) {
        // The export text is used if the symbol is exported, and otherwise the import text.
        SketchUtilities::DisplayMessageBox(NoURLMessage(!exportForRuntimeSharing), 0, false);
        focusRequests |= kFocusURL;
        return false;
    }
    // With applying switched off, or without an item, the values stay in the model and the caller
    // has to store them after the true result.
    if (GetLibraryItem() && applyOnValidate)
        sketch_controller::ApplyLinkageChanges(this);
    return true;
}

} // namespace tarvel::model
