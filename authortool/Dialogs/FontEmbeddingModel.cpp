/*
 * Keeps an editable record for each live font item of a document and writes the edits back in one
 * library transaction. Initialize fills the records and gives every one a unique id. The dialog's
 * current values sit in the model's own fields; AddNewFont copies them into a new record and
 * ApplyModelToSelectedRowInTree into the selected row's record, neither touching a font item.
 * ValidateAndApply then has each record compare itself with its item and create, update or delete
 * it where they differ. A record without an item is a font the document doesn't have yet, and a
 * deleted record stays listed so that its item can still be removed.
 */
#include "Dialogs/FontEmbeddingModel.h"

#include <string>
#include <utility>
#include <vector>

#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocLibrary.h"
#include "AppFramework/SketchDocModel.h"
#include "AppFramework/SketchDocPlayers.h"
#include "Dialogs/FontEmbeddingTree.h"
#include "FontManagement/FontManagerBase.h"
#include "FontMenu/FontMenuEntries.h"
#include "Library/LibraryController.h"
#include "Library/LibraryTransaction.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/TextStyle.h"
#include "SketchView/SketchView.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Exceptions.h"

namespace tarvel::model {

namespace {

constexpr int kEditModifyLibraryItem = 205;
constexpr uint32_t kDefineFont4Flag = 0x2;

CString Digits(int value)
{
    return CString::FromUtf8(std::to_string(value));
}

// Everything up to and including the last "/" of a font item's library
// path; empty for an item at the top level.
CString FolderPartOf(CFontElem* item)
{
    // A font added in the dialog has no item until it is applied, so it counts as top level.
    if (!item)
        return CString();
    CString path;
    if (CSketchDoc* document = item->GetSketchDoc())
        LibraryOf(*document).GetLibraryController()->GetItems().GetPath(item, path);
    const std::u16string& text = path.Str();
    const size_t slash = text.rfind(u'/');
    // The slash is kept so that a name can be appended directly: "Fonts/Latin/Title" has its last
    // slash at 11 and gives the 12 characters "Fonts/Latin/".
    return slash == std::u16string::npos ? CString() : CString(text.substr(0, slash + 1));
}

} // namespace

// Takes a snapshot of the item's present state; later edits change the record only. With a null
// item just fontElem is set here, and the caller fills in the rest, as AddNewFont does.
EmbeddedFont::EmbeddedFont(CFontElem* item) : fontElem(item)
{
    if (!item)
        return;
    parentID = item->GetParentID();
    fontID = item->GetFontID();
    item->GetNameForLibrary(symbolName);
    const CTextStyle* style = item->GetTextStyle();
    fontKey = style->fontKey;
    if (FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance())
        fonts->GetMenuNamesFromStyle(style, familyName, styleName);
    outlineFormat = (item->GetFlags() & kDefineFont4Flag) ? 1 : 0;
    embedRanges = item->GetEmbedRanges();
    embeddedCharacters = item->GetIncludedCharacters();
    if (CLinkageProps* linkage = item->GetLinkageProps()) {
        className = linkage->GetClassname();
        baseClassName = linkage->GetBaseClassname();
        sharingURL = linkage->GetURL();
        exportForAS = linkage->IsExportedForAS();
        exportInFirstFrame = linkage->IsExportedInFirstFrame();
        exportForSharing = linkage->IsExportedAndShared();
        importForSharing = linkage->IsImported();
    }
    linkageLoaded = true;
}

// Reads the item into a temporary record and compares field by field, so an edit that was undone
// by hand counts as no change. Family and style names are not compared, as the font key stands for
// them. A field added to the record must be added here too, or an edit to it alone is never
// written.
bool EmbeddedFont::IsChanged() const
{
    if (deleted || !fontElem)
        return true;
    const EmbeddedFont stored(fontElem);
    return !(symbolName == stored.symbolName) || fontKey != stored.fontKey || outlineFormat != stored.outlineFormat ||
           !(embedRanges == stored.embedRanges) || !(embeddedCharacters == stored.embeddedCharacters) ||
           !(className == stored.className) || !(baseClassName == stored.baseClassName) ||
           !(sharingURL == stored.sharingURL) || exportForAS != stored.exportForAS ||
           exportInFirstFrame != stored.exportInFirstFrame || exportForSharing != stored.exportForSharing ||
           importForSharing != stored.importForSharing;
}

namespace {

// One probe shared by all records. It is returned by reference so that SetApplyProbe can replace
// it in place.
std::function<void(const EmbeddedFont&)>& ApplyProbe()
{
    static std::function<void(const EmbeddedFont&)> probe;
    return probe;
}

} // namespace

void EmbeddedFont::SetApplyProbe(std::function<void(const EmbeddedFont&)> probe)
{
    ApplyProbe() = std::move(probe);
}

// Writes the record to its item and returns whether the document was touched. A font that was
// added and deleted again before OK has no item, so there is nothing to do and the result is
// false. Expects to run inside the transaction ValidateAndApply opens.
bool EmbeddedFont::ApplyChanges(CSketchDoc* document)
{
    if (deleted) {
        if (!fontElem)
            return false;
        fontElem->Delete();
        return true;
    }
    bool created = false;
    if (!fontElem) {
        fontElem = new CFontElem;
        fontElem->Create(ModelOf(document), false);
        fontElem->SetParentID(parentID);
        created = true;
    }
    fontElem->SaveUndo();
    CString oldName;
    // Read before SetLabel overwrites it; the rename below needs both names.
    fontElem->GetNameForLibrary(oldName);
    fontElem->SetLabel(symbolName, false);
    CTextStyle style;
    style.SetDefault(false);
    style.StyleSetFontKey(fontKey);
    fontElem->SetTextStyle(style);
    fontElem->SetDefineFont4Symbol(outlineFormat == 1);
    fontElem->SetEmbedRanges(embedRanges);
    fontElem->SetIncludedCharacters(embeddedCharacters);
    if (CLinkageProps* linkage = fontElem->GetLinkageProps()) {
        linkage->SetDocument(ModelOf(document));
        // Import wins over any export. With exportForAS and exportInFirstFrame set and the rest
        // off, the linkage type is 1 and the export type is 1 + 4 = 5.
        linkage->SetLinkageType(importForSharing ? 2 : (exportForSharing || exportForAS) ? 1 : 0);
        linkage->SetClassname(className);
        linkage->SetBaseClassname(baseClassName);
        linkage->SetExportType(static_cast<unsigned char>((exportForAS ? 1 : 0) | (exportForSharing ? 2 : 0) |
                                                          (exportInFirstFrame ? 4 : 0)));
        linkage->SetURL(sharingURL, true);
    }
    // A new item joins the library only once it is fully filled in. Only an existing item can have
    // text that refers to its old name, so the rename is limited to those.
    if (created) {
        if (CLibraryController* controller = LibraryOf(*document).GetLibraryController())
            controller->Add(fontElem);
    } else if (!(oldName == symbolName) && document->CanUseVeldsparText()) {
        if (FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance())
            fonts->RenameFontSymbolInVeldspar(document, oldName, symbolName);
    }
    fontElem->Update(4);
    // Runs inside the try block of ValidateAndApply, so a CException thrown by the probe rolls
    // back the whole step.
    if (ApplyProbe())
        ApplyProbe()(*this);
    return true;
}

FontEmbeddingModel::FontEmbeddingModel(CSketchView* view) : LinkagePropertiesModel(view)
{
    if (m_document)
        FontEmbeddingModel::Initialize();
}

FontEmbeddingModel::FontEmbeddingModel(CSketchDoc* document) : LinkagePropertiesModel(document)
{
    LinkagePropertiesModel::Initialize();
    if (m_document)
        FontEmbeddingModel::Initialize();
}

// The model owns its records through raw pointers; those handed out by FindFont end with it or
// with the next Initialize.
FontEmbeddingModel::~FontEmbeddingModel()
{
    for (EmbeddedFont* font : fonts)
        delete font;
}

// Rebuilds the records from the document, dropping unsaved edits. Ids 3, 3, 0, 5 show the
// numbering: the second 3 becomes 0, the highest id is 5, the two zeros become 6 and 7, and
// nextFontID ends at 8. These ids are written to the items at once, not through ApplyChanges.
void FontEmbeddingModel::Initialize()
{
    for (EmbeddedFont* font : fonts)
        delete font;
    fonts.clear();
    nextFontID = 0;
    if (!m_document)
        return;
    for (CFontElem* item = m_document->GetFirstFont(); item; item = item->GetNextFont()) {
        if (item->GetParentID() == kTrashFolderID || item->IsDeleted())
            continue;
        // The later of two items with one id loses it.
        if (FindFont(item->GetFontID()))
            item->SetFontID(0);
        // Must follow the duplicate check, because the record copies the id from the item.
        auto* font = new EmbeddedFont(item);
        fonts.push_back(font);
        if (font->fontID > nextFontID)
            nextFontID = font->fontID;
    }
    // Numbering waits until all items are read, since only then is the highest id known. Each pass
    // gives one record a nonzero id, so the loop ends.
    for (;;) {
        EmbeddedFont* unnumbered = FindFont(0);
        if (!unnumbered)
            break;
        ++nextFontID;
        unnumbered->fontID = nextFontID;
        unnumbered->fontElem->SetFontID(static_cast<uint16_t>(nextFontID));
        m_document->RaiseNextFontNumberPast(static_cast<uint16_t>(nextFontID));
    }
    ++nextFontID;
}

// Skips deleted records, so a row or id that refers to one finds null.
EmbeddedFont* FontEmbeddingModel::FindFont(int32_t id) const
{
    for (EmbeddedFont* font : fonts)
        if (!font->deleted && font->fontID == id)
            return font;
    return nullptr;
}

// Adds a record built from the model's current values and returns its id; the font item itself is
// made by ApplyChanges.
int32_t FontEmbeddingModel::AddNewFont()
{
    auto* font = new EmbeddedFont(nullptr);
    font->fontID = nextFontID++;
    font->parentID = kNoParentID;
    font->familyName = familyName;
    font->styleName = styleName;
    font->fontKey = fontKey;
    font->outlineFormat = outlineFormat;
    font->embedRanges = embedRanges;
    font->embeddedCharacters = embeddedCharacters;
    // The check takes its argument by non-const reference, so a copy is tested and stored only on
    // success. A refused name leaves pendingName whole for the numbering below.
    CString shown = pendingName;
    if (!shown.IsEmpty() && NewNameIsOK(shown)) {
        pendingName = shown;
    } else {
        std::u16string base = pendingName.Str();
        // Strips an old number so that they don't pile up: if "Title 12" is taken, the base is
        // "Title" and "Title 1", "Title 2" and so on are tried. A name of only digits and spaces
        // ends up empty and falls back to the localized word.
        while (!base.empty() && (base.back() == u' ' || (base.back() >= u'0' && base.back() <= u'9')))
            base.pop_back();
        if (base.empty()) {
            CStringZ word;
            word.LoadString("$$$/IDS_FONT_SYMBOLNAME=Font");
            base = word.GetString();
        }
        base.push_back(u' ');
        for (int n = 1;; ++n) {
            pendingName = CString(base + Digits(n).Str());
            CString candidate = pendingName;
            if (NewNameIsOK(candidate)) {
                pendingName = candidate;
                break;
            }
        }
    }
    font->symbolName = pendingName;
    fonts.push_back(font);
    return font->fontID;
}

bool FontEmbeddingModel::NewNameIsOK(CString& name)
{
    if (name.IsEmpty())
        return false;
    // Names typed in the dialog but not yet applied exist only in the records, so the library
    // check below can't catch clashes among them.
    for (EmbeddedFont* font : fonts)
        if (!font->deleted && font->symbolName == name)
            return false;
    if (!m_document)
        return true;
    std::vector<CLibraryItem*> list;
    m_document->BuildLibraryItemList(list, 7);
    TVectorOfLibraryItems items;
    for (CLibraryItem* item : list)
        items.push_back(item);
    return TVectorOfLibraryItems::NewNameIsOK(name, folderID, items, false, nullptr);
}

// Does nothing when no row or a folder row is selected.
void FontEmbeddingModel::ApplyModelToSelectedRowInTree(dialogs::FontEmbeddingTree* tree)
{
    dialogs::FontEmbeddingTreeNode* row = tree ? tree->GetSelectedNonFolderRow() : nullptr;
    if (!row)
        return;
    EmbeddedFont* font = FindFont(row->fontID);
    if (!font)
        return;
    bool redraw = false;
    if (!(font->symbolName == pendingName)) {
        font->symbolName = pendingName;
        // The row shows the full library path while the record holds the bare name: an item in
        // "Fonts/Latin/" renamed to "Body" is shown as "Fonts/Latin/Body".
        row->SetSymbolName(CString(FolderPartOf(font->fontElem).Str() + pendingName.Str()));
        redraw = true;
    }
    font->familyName = familyName;
    if (!(font->styleName == styleName)) {
        font->styleName = styleName;
        row->SetStyleName(styleName);
        redraw = true;
    }
    font->fontKey = fontKey;
    // Compared before the assignment below, which would hide the difference.
    if (font->outlineFormat != outlineFormat)
        redraw = true;
    font->outlineFormat = outlineFormat;
    font->exportForAS = exportForAS;
    font->exportInFirstFrame = exportInFirstFrame;
    font->exportForSharing = exportForRuntimeSharing;
    font->importForSharing = importForRuntimeSharing;
    font->embedRanges = embedRanges;
    font->embeddedCharacters = embeddedCharacters;
    font->className = className;
    font->baseClassName = baseClass;
    font->sharingURL = url;
    if (redraw)
        tree->Redraw();
}

// "Title*" looks for the font item named "Title", while "Title" is looked up as a font and matched
// by key. The first match in list order wins; -1 means null or not found.
int32_t FontEmbeddingModel::GetFontIDByPSName(const CString* name)
{
    if (!name)
        return -1;
    const std::u16string& text = name->Str();
    if (!text.empty() && text.back() == u'*') {
        const CString symbol(text.substr(0, text.size() - 1));
        for (EmbeddedFont* font : fonts)
            if (!font->deleted && font->symbolName == symbol)
                return font->fontID;
        return -1;
    }
    uint32_t key = 0;
    if (FontaroFontManagerBase* manager = FontaroFontManagerBase::GetInstance())
        key = manager->GetFontMenuID(manager->LookupFont(*name));
    for (EmbeddedFont* font : fonts)
        if (!font->deleted && font->fontKey == key)
            return font->fontID;
    return -1;
}

bool FontEmbeddingModel::ValidateAndApply()
{
    if (revertPending || !m_document)
        return false;
    // The records carry the linkage, written below within the same step.
    const bool apply = applyOnValidate;
    applyOnValidate = false;
    const bool valid = LinkagePropertiesModel::ValidateAndApply();
    // Restored before the result is tested, so a failed validation leaves the flag as it was.
    applyOnValidate = apply;
    if (!valid)
        return false;
    bool changed = false;
    {
        // The records whose font item this apply makes: a roll-back takes
        // the items back (into the trash, to be destroyed with the step).
        std::vector<EmbeddedFont*> making;
        // Collected before anything is applied; afterwards new records have an item too and can't
        // be told from the others.
        for (EmbeddedFont* font : fonts)
            if (!font->fontElem && !font->deleted)
                making.push_back(font);
        CLibraryTransaction step(ModelOf(m_document), kEditModifyLibraryItem);
        try {
            for (EmbeddedFont* font : fonts)
                if (font->IsChanged() && font->ApplyChanges(m_document))
                    changed = true;
        } catch (CException& failure) {
            step.Abort();
            CStringZ message;
            message.ReplaceInString("$$$/FontEmbed/ApplyFailed=The font symbols could not be changed: @0",
                                    CString::FromUtf8(failure.what()));
            SketchUtilities::DisplayMessageBox(message.GetString(), alertstyle::kOk, false);
            // What was written is rolled back; the records stay as edited.
            for (EmbeddedFont* font : fonts)
                if (font->fontElem && font->fontElem->IsDeleted())
                    font->fontElem = nullptr;
            // With the pointer cleared, the next OK makes a fresh item instead of writing to one
            // that was rolled back.
            for (EmbeddedFont* font : making)
                font->fontElem = nullptr;
            return false;
        }
        if (changed) {
            m_document->ClearLibraryFilter(false);
            m_document->RefreshLibraryWindoid();
        }
    }
    // Reached after the block has ended the transaction. An OK without edits skips this and still
    // returns true, leaving the modified flag alone. Inside, "fonts" is the font manager and hides
    // the record list.
    if (changed) {
        DocumentOf(*m_document).SetModifiedFlag(true);
        // The document's fonts changed: the font menus and previews follow.
        if (FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance())
            fonts->NotifyFontsAreDirty(true);
        CFontInfo::InvalidateMappedKeys();
        if (IStagePlayer* player = PlayersOf(*m_document).GetStagePlayer())
            player->ResetVeldsparFontMappings();
    }
    return true;
}

} // namespace tarvel::model
