/*
 * Produces the texts a library list shows for an item (use count, linkage, modification date) and
 * carries out edits of its name and linkage. The edits follow one pattern: clean and check the
 * input, save the item's undo state, then change it inside a single history step that is rolled
 * back if something throws. The linkage text is written and parsed with the same "Import:" prefix,
 * so what the getter shows can be edited and given back to the setter. Renaming a font first goes
 * through a question that can be replaced and that may also clear the history.
 */
#include "Library/panel/LibraryItemModel.h"

#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocLibrary.h"
#include "AppFramework/SketchDocVersions.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "History/UndoStep.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItem.h"
#include "Library/LibraryUndo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/MediaSound.h"
#include "Utility/CStringZ.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"

#include <utility>

namespace tarvel {

namespace {

constexpr int kEditRenameLibraryItem = 240;
constexpr int kEditLinkageProperties = 215;
static_assert(CLinkageProps::kExportForAS + CLinkageProps::kExportInFirstFrame == 5, "the cell edit's export flags");

// The answers are read by SetLibraryItemName: 1 cancels the rename, 2 renames and clears the undo
// history, and any other value renames and keeps the history.
int AskFontRename(CLibraryItem*)
{
    const int answer = SketchUtilities::DisplayMessageBox(
        "$$$/IDS_LIB_RENAMEFONTCONFIRMATION_NO_UNDO=Are you sure you want to rename the selected font? ^nYou cannot "
        "undo this action and your current undo history will be cleared.",
        alertstyle::kYesNo | alertstyle::kIconQuestion, false);
    // Without a box (alerts written as output) the rename asked for goes on.
    return answer == alertstyle::kAnswerNo ? 1 : 2;
}

// A function-local static is set up on first use, so the question is ready whenever another file's
// start-up code asks for it.
LibraryItemModel::FontRenameQuestion& FontQuestion()
{
    static LibraryItemModel::FontRenameQuestion question = AskFontRename;
    return question;
}

CString Localized(const char* key)
{
    return CString(LoadLocalizedText(key));
}

// Equal when 'A'-'Z' are folded to 'a'-'z'; no other letters fold.
bool DiffersOnlyInCase(const CString& a, const CString& b)
{
    // Names that are exactly equal also give true. "Ball" and "BALL" match; names of different
    // length never do.
    if (a.GetLength() != b.GetLength())
        return false;
    for (int i = 0; i < a.GetLength(); ++i) {
        char16_t x = a[i];
        char16_t y = b[i];
        if (x >= u'A' && x <= u'Z')
            x = static_cast<char16_t>(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z')
            y = static_cast<char16_t>(y - u'A' + u'a');
        if (x != y)
            return false;
    }
    return true;
}

void ShowNameMessage(const char* key, const CString& name)
{
    // The name takes the place of @0 in the localized text.
    CStringZ text;
    text.ReplaceInString(key, name);
    SketchUtilities::DisplayMessageBox(text.GetString(), alertstyle::kOk, false);
}

// Runs a library edit as one step of the document's history; false when the
// edit threw and the step was rolled back.
template <class Edit>
bool RunLibraryStep(CSketchDoc* doc, int editType, Edit&& edit)
{
    return TryAsUndoStep(HistoryOf(*doc).GetUndoContext(), TransactionDescriptor(editType), edit, CDocumentPage::kTransEdit);
}

} // namespace

// Returns the question used so far, so that a caller can put it back later. An empty function
// brings back the built-in message box.
LibraryItemModel::FontRenameQuestion LibraryItemModel::SetFontRenameQuestion(FontRenameQuestion question)
{
    FontRenameQuestion old = std::move(FontQuestion());
    FontQuestion() = question ? std::move(question) : FontRenameQuestion(AskFontRename);
    return old;
}

void LibraryItemModel::GetUseCountForLibraryItem(CLibraryItem* item, CString& out)
{
    out.Empty();
    // A folder has no use count, so its cell stays empty.
    if (!item || item->CanBeParent())
        return;
    CString kind;
    item->GetKindForLibrary(kind, false);
    // The kind arrives as localized text, so it must be compared with the localized word and not
    // with a fixed English one.
    if (kind == Localized("$$$/IDS_SYMCTRL_BITMAP=Bitmap"))
        if (auto* media = dynamic_cast<CMediaElem*>(item); media && media->IsUsedForFillOrStroke()) {
            out = Localized("$$$/private/IDS_LIB_NA=-");
            return;
        }
    item->GetUsageStringForLibrary(out);
}

// An imported item with the name Ball reads "Import: Ball" with the default text, an exported one
// just "Ball". The cell is empty when the item has no linkage.
void LibraryItemModel::GetLinkageForLibraryItem(CLibraryItem* item, CString& out)
{
    out.Empty();
    if (!item)
        return;
    CLinkageProps* linkage = item->GetLinkageProps();
    if (!linkage)
        return;
    if (linkage->IsImported())
        out = Localized("$$$/IDS_LIB_ITEM_IMPORTED_COLON=Import: ");
    CSketchDoc* doc = linkage->GetDocument();
    // Version 3 documents keep the name as a class name, the others as an identifier;
    // SetLinkageForLibraryItem makes the same choice when it writes.
    out += (doc && VersionsOf(*doc).GetASVersion() == 3) ? linkage->GetClassname() : linkage->GetIdentifier();
}

void LibraryItemModel::GetModDateForLibraryItem(CLibraryItem* item, CString& out)
{
    out.Empty();
    if (!item || item->CanBeParent())
        return;
    const CTime time = item->GetModDateForLibrary();
    // The earliest valid date itself also counts as no date, so the comparison includes it.
    if (time <= CLibraryItem::s_EarliestValidModDate) {
        out = Localized("$$$/private/IDS_LIB_NA=-");
        return;
    }
    // The local short date and the local time without seconds.
    out = time.Format(u"%x");
    out += u' ';
    out += time.Format(u"%H:%M");
}

// Checks run from silent to asking: unchanged names return at once, taken or unusable ones show a
// message, and only a name that passed everything leads to the font question. Nothing is modified
// before the history step.
int LibraryItemModel::SetLibraryItemName(CSketchDoc* doc, CLibraryItem* item, CString name)
{
    if (!doc || !item || name.IsEmpty())
        return kNotRenamed;
    // Cleaning comes before the comparison, so typing "a/b" for an item already called "a-b" is no
    // rename.
    name.Replace(u"/", u"-");
    item->SanitizeItemName(name);
    CString current;
    item->GetNameForLibrary(current);
    if (name == current)
        return kNotRenamed;
    TVectorOfLibraryItems all;
    // Without a controller the list stays empty, and the name is checked against no other items.
    if (CLibraryController* controller = LibraryOf(*doc).GetLibraryController())
        all = controller->GetItems();
    const bool unique = TVectorOfLibraryItems::NewNameIsOK(name, item->GetParentID(), all, false, nullptr);
    // The item's own old name is in the list too, so changing "ball" to "Ball" can be reported as
    // taken; a change of case alone is let through here.
    if (!unique && !DiffersOnlyInCase(name, current)) {
        // Cleaning may have left nothing to show in the message; such a name is refused without
        // one.
        if (!name.IsEmpty())
            ShowNameMessage("$$$/IDS_LIB_NAMETAKEN=The name ^Q@0^Q is already taken. Please use a different name.",
                            name);
        return kNotRenamed;
    }
    if (!TVectorOfLibraryItems::IsUsableItemName(name)) {
        ShowNameMessage("$$$/IDS_LIB_NAMEUNUSABLE=The name ^Q@0^Q cannot be used. Please use a different name.",
                        name);
        return kNotRenamed;
    }
    bool clearHistory = false;
    if (item->IsLibraryFont()) {
        const int answer = FontQuestion()(item);
        if (answer == 1)
            return kCancelled;
        clearHistory = answer == 2;
    }
    const bool done = RunLibraryStep(doc, kEditRenameLibraryItem, [&] {
        // The item's own state, and its library state (name, linkage),
        // which the item's own undo of a symbol page leaves out.
        item->SaveUndo();
        item->SaveUndo(CLibraryUndoItem::kChanged);
        item->SetLibraryItemName(name);
        item->SetModDateForLibrary(CTime::GetCurrentTime());
    });
    // Done after the step has ended, because the history must not be cleared while a transaction
    // is still open in it.
    if (clearHistory)
        HistoryOf(*doc).FreeTransactions(0);
    // A rolled-back rename left the old name.
    return done ? kRenamed : kNotRenamed;
}

// Looks for the prefix without regard to case and cuts everything up to its end, so "import: Ball"
// becomes "Ball". When it is not found the text stays as typed, and the caller takes it for an
// export name.
bool LibraryItemModel::ParseLinkageType(CString& text, const char* importKey)
{
    CString prefix = Localized(importKey);
    prefix += u':';
    CString upperText = text;
    upperText.MakeUpper();
    prefix.MakeUpper();
    const int at = upperText.Find(prefix.GetString());
    if (at < 0)
        return false;
    // The offset was found in the upper-case copy but is applied to the original text, so both
    // must have the same length.
    text.Delete(0, at + prefix.GetLength());
    text.Trim(u' ');
    return true;
}

bool LibraryItemModel::SetLinkageForLibraryItem(CLibraryItem* item, CString text, unsigned char exportFlags)
{
    if (!item || !item->GetDocument() || !item->GetLinkageProps())
        return false;
    // Zero stands for no linkage: an emptied cell ends both import and export. The import prefix
    // is tested first, since text carrying it is not empty either.
    int type = 0;
    if (ParseLinkageType(text, "$$$/IDS_LIB_ITEM_IMPORTED=Import"))
        type = CLinkageProps::kImported;
    else if (!text.IsEmpty())
        type = CLinkageProps::kExported;
    CSketchDoc* doc = item->GetDocument();
    const bool done = RunLibraryStep(doc, kEditLinkageProperties, [&] {
        // Both undo states are saved before the first change; saved later, they would hold the new
        // linkage and undo would bring nothing back.
        item->SaveUndo();
        item->SaveUndo(CLibraryUndoItem::kChanged);
        CLinkageProps* linkage = item->GetLinkageProps();
        linkage->SetLinkageType(type);
        // The flags belong to exporting only, so an import or a cleared linkage does not write
        // them.
        if (type == CLinkageProps::kExported)
            linkage->SetExportType(exportFlags);
        CSketchDoc* linkageDoc = linkage->GetDocument();
        if (linkageDoc && VersionsOf(*linkageDoc).GetASVersion() == 3)
            linkage->SetClassname(text);
        else
            linkage->SetIdentifier(text);
        // A bitmap's or sound's date tells when its media changed, which
        // linkage does not.
        if (!dynamic_cast<CMediaBits*>(item) && !dynamic_cast<CMediaSound*>(item))
            item->SetModDateForLibrary(CTime::GetCurrentTime());
    });
    // After a rollback the item has its old linkage, which must not be written into a descriptor.
    if (!done)
        return false;
    // The step's descriptor carries the linkage, so it can be repeated and
    // written as script; it lives in the document's own history.
    if (const TransactionDescriptor* found = HistoryOf(*doc).GetNextRepeatDescriptorForType(kEditLinkageProperties)) {
        // Values are read back from the item instead of taken from the arguments, so the
        // descriptor records what the linkage really holds, its URL included.
        const CLinkageProps* linkage = item->GetLinkageProps();
        LinkageValues values;
        values.exported = linkage->IsExported();
        values.imported = linkage->IsImported();
        values.exportType = linkage->GetExportType();
        values.className = linkage->GetClassname();
        values.url = linkage->GetURL();
        // The lookup gives a const pointer, but the descriptor has to be filled in where it lies
        // in the history; changing a copy would not reach the repeat command.
        TransactionDescriptor::UpdateLinkagePropertiesDescriptor(values, const_cast<TransactionDescriptor&>(*found));
    }
    return true;
}

} // namespace tarvel
