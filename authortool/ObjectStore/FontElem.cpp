/*
 * Implements a library item that stands for a font: a name, a text style and the characters to
 * embed. A document's items form a doubly linked list headed by the document; the static look-ups
 * walk it, CreateQuietly links an item in and Orphan takes it out. A shared font is known by its
 * item's name with a "*" added, and the undo and rename code passes changes of that name to the
 * font map and font manager. A fontKey of 0 marks a font that is not installed. Serialize handles
 * the binary record, WriteXKS and ReadXKS the document folder.
 */
#include "ObjectStore/FontElem.h"

#include <algorithm>
#include <string>

#include "ObjectStore/DocumentModel.h"
#include "FontManagement/FontManagerBase.h"
#include "FontManagement/FontMap.h"
#include "Library/LibraryController.h"
#include "Library/LibraryXKS.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/EmbedRangeList.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicFont.h"
#include "Utility/Localizer.h"
#include "XKS/XKSHandler.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"

namespace {

// Takes off at most one star: "Title*" gives "Title", "Title**" gives "Title*", and a name without
// a star comes back unchanged.
CString WithoutOneStar(const CString& name) {
    const int n = name.GetLength();
    return n > 0 && name.GetAt(n - 1) == u'*' ? name.Left(n - 1) : name;
}

bool SameIgnoringCase(const CString& a, const CString& b) {
    return a.CompareNoCase(b.GetString()) == 0;
}

}  // namespace

// The class schema stays at 1; the layout of the record is versioned by the schema byte that
// Serialize writes itself.
IMPLEMENT_SERIAL(CFontElem, CKestoObject, 1)

CFontElem::CFontElem() : m_modTime(CTime::GetCurrentTime()) {
    m_style.SetDefault(true);
}

CFontElem::~CFontElem() {
    // Unlinks the item however it is deleted, so the list does not keep a pointer to freed memory.
    // After Destroy the links are already null and this changes nothing.
    Orphan();
}

void CFontElem::Accept(ksadocmodel::IVisitor& visitor) {
    visitor.VisitCFontElem(this);
}

void CFontElem::Accept(ksadocmodel::IConstVisitor& visitor) const {
    visitor.VisitCFontElem(this);
}

// ---------------------------------------------------------------------------
// Look-ups

CFontElem* CFontElem::FindFontElem(const CDocumentModel* doc, const CString& name) {
    // Takes the name with or without its star, in any case: "Title*" and "title" both find the
    // item "Title". Items in the trash are passed over, and the first match from the head of the
    // list wins.
    if (!doc)
        return nullptr;
    const CString wanted = WithoutOneStar(name);
    for (CFontElem* item = doc->GetFirstFont(); item; item = item->m_next)
        if (!CDocumentModel::IsInTrash(item) && SameIgnoringCase(item->m_name, wanted))
            return item;
    return nullptr;
}

// Unlike FindFontElem, this insists on the star and on at least one character before it, so
// "Title" and "*" both give an empty result. It returns every match, leaving out items in the
// trash or marked deleted.
std::vector<CFontElem*> CFontElem::FindSharedFontElems(const CDocumentModel* doc, const CString& name) {
    std::vector<CFontElem*> found;
    const int n = name.GetLength();
    if (!doc || n < 2 || name.GetAt(n - 1) != u'*')
        return found;
    const CString wanted = WithoutOneStar(name);
    for (CFontElem* item = doc->GetFirstFont(); item; item = item->m_next)
        if (!CDocumentModel::IsInTrash(item) && !item->m_deleted && SameIgnoringCase(item->m_name, wanted))
            found.push_back(item);
    return found;
}

int CFontElem::CollectSharedFontNames(const CDocumentModel* doc, std::vector<CString>& names) {
    if (!doc)
        return 0;
    int count = 0;
    for (CFontElem* item = doc->GetFirstFont(); item; item = item->m_next) {
        if (CDocumentModel::IsInTrash(item))
            continue;
        names.push_back(item->m_name + u"*");
        ++count;
    }
    // The sort covers the whole vector, including names the caller had in it before, while the
    // returned count is of the names added here.
    if (count > 1)
        std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
    return count;
}

// The counterpart of FindFontElem for the trash: the star is required, and items outside the trash
// are the ones skipped.
CFontElem* CFontElem::FindTrashedFontElem(const CDocumentModel* doc, const CString& name) {
    const int n = name.GetLength();
    if (!doc || n == 0 || name.GetAt(n - 1) != u'*')
        return nullptr;
    const CString wanted = name.Left(n - 1);
    for (CFontElem* item = doc->GetFirstFont(); item; item = item->m_next)
        if (CDocumentModel::IsInTrash(item) && SameIgnoringCase(item->m_name, wanted))
            return item;
    return nullptr;
}

// Finds the item whose font fits the style, or makes one, so the result is null just when doc or
// style is null. Items flagged as DefineFont4 are not reused.
CFontElem* CFontElem::FindFontElemForStyle(CDocumentModel* doc, const CTextStyle* style) {
    if (!doc || !style)
        return nullptr;
    for (CFontElem* item = doc->GetFirstFont(); item; item = item->m_next) {
        if (CDocumentModel::IsInTrash(item) || item->IsDefineFont4Symbol())
            continue;
        // Fonts that are not installed all share key 0, so the key alone would take two different
        // missing fonts for one. For them the missing name decides, and the item's own key must be
        // 0 as well.
        if (style->fontKey != 0 ? item->m_style.fontKey == style->fontKey
                                : item->m_style.fontKey == 0 && item->m_style.missingFontName == style->missingFontName)
            return item;
    }
    // None yet: a new top-level item "Font n" with a copy of the style, so
    // that what is handed to it is kept by both document formats.
    TVectorOfLibraryItems taken;
    // Gathers the items whose names the new one must not repeat. The media, symbol and font lists
    // are walked besides the controller's because there may be no controller; Contains keeps out
    // those it already gave. Names in the trash do not count as taken.
    if (CLibraryController* controller = doc->GetLibraryController())
        for (CLibraryItem* item : controller->GetItems())
            if (!CDocumentModel::IsInTrash(item))
                taken.push_back(item);
    for (CMediaElem* media = MediaDocument::GetFirstMedia(doc); media; media = media->nextMedia)
        if (!taken.Contains(media) && !CDocumentModel::IsInTrash(media))
            taken.push_back(media);
    for (CDocumentPage* page = doc->GetFirstSymbol(); page; page = page->GetNextPage())
        if (!taken.Contains(page) && !CDocumentModel::IsInTrash(page))
            taken.push_back(page);
    for (CFontElem* item = doc->GetFirstFont(); item; item = item->m_next)
        if (!taken.Contains(item) && !CDocumentModel::IsInTrash(item))
            taken.push_back(item);
    const TLibraryItemID top;
    CString name;
    // Tries numbers upward until one is free: with "Font 1" and "Font 2" taken, the item becomes
    // "Font 3".
    for (int n = 1;; ++n) {
        name = CString(u"Font ") + CString(std::to_string(n).c_str());
        if (TVectorOfLibraryItems::NewNameIsOK(name, top, taken, false, nullptr))
            break;
    }
    auto* made = new CFontElem;
    // Create links the item into the document's list while its style and name are still unset;
    // both are filled in before the controller is given the item below.
    made->Create(doc, false);
    made->m_style = *style;
    made->m_name = name;
    made->SetParentIDDirect(top);
    // Listed at once, as an item made in the Library is: the panel and the
    // scripts' library see it in the step that made it.
    if (CLibraryController* controller = doc->GetLibraryController()) {
        controller->Add(made);
        controller->InvalidateItemList(false);
    }
    return made;
}

CFontElem* CFontElem::MatchesFontElem(const CDocumentModel* doc, uint32_t key) {
    if (!doc)
        return nullptr;
    // A key the font manager knows as shared is resolved through its name, and that answer stands
    // even when it is null. Other keys are compared with the keys of the items' styles.
    CString shared;
    if (FontaroFontManagerBase* fonts = FontaroFontManagerBase::PeekInstance();
        fonts && fonts->IsSharedFont(key, shared))
        return FindFontElem(doc, shared);
    for (CFontElem* item = doc->GetFirstFont(); item; item = item->m_next)
        if (!CDocumentModel::IsInTrash(item) && item->m_style.fontKey == key)
            return item;
    return nullptr;
}

bool CFontElem::MergeFontElemRangesForFont(const CDocumentModel* doc, uint32_t key, bool newFormat, CString& ranges,
                                           CString& characters) {
    if (!doc)
        return false;
    for (CFontElem* item = doc->GetFirstFont(); item; item = item->m_next)
        if (!CDocumentModel::IsInTrash(item) && item->m_style.fontKey == key && item->IsDefineFont4Symbol() == newFormat)
            item->MergeEmbeddedInfoFromFontSymbol(ranges, characters);
    return false;
}

// Items in the trash count too, as they do in ClearDF4. A null document gives false.
bool CFontElem::AnyDF4(const CDocumentModel* doc) {
    for (CFontElem* item = doc ? doc->GetFirstFont() : nullptr; item; item = item->m_next)
        if (item->IsDefineFont4Symbol())
            return true;
    return false;
}

void CFontElem::ClearDF4(CDocumentModel* doc) {
    for (CFontElem* item = doc ? doc->GetFirstFont() : nullptr; item; item = item->m_next)
        item->SetDefineFont4Symbol(false);
}

// Copies each character of source once, in order of first appearance, dropping tab, line feed and
// carriage return: "abca" with a tab in it gives "abc". The result replaces what target held. It
// is built apart, so source and target may be the same string.
void CFontElem::FilterEmbeddedCharacters(const CString& source, CString& target) {
    std::u16string out;
    const std::u16string& in = source.Str();
    for (size_t i = 0; i < in.size(); ++i) {
        const char16_t c = in[i];
        // A character beyond the 16-bit range takes two units. The pair is looked up and added as
        // a whole, since testing the halves singly could drop one half that another character had
        // already brought in.
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= in.size())
                break;  // a lone high surrogate at the end
            const char16_t pair[2] = {c, in[i + 1]};
            if (out.find(std::u16string_view(pair, 2)) == std::u16string::npos)
                out.append(pair, 2);
            // Steps over the second half of the pair, which would otherwise be treated as a
            // character of its own.
            ++i;
            continue;
        }
        if (c == 9 || c == 10 || c == 13)
            continue;
        if (out.find(c) == std::u16string::npos)
            out.push_back(c);
    }
    target = CString(std::move(out));
}

// ---------------------------------------------------------------------------
// The item

void CFontElem::SetSketchDoc(CDocumentModel* doc) {
    if (doc != GetDocModel())
        SetDocument(doc);
}

// Gives the item its number and puts it at the head of the document's list, so later look-ups meet
// the newest item first. Without a document it gets number 1 and stays unlinked. The item must not
// be in a list already, as its old links are overwritten.
void CFontElem::CreateQuietly(CDocumentModel* doc) {
    SetSketchDoc(doc);
    if (!doc) {
        m_fontId = 1;
        return;
    }
    m_fontId = doc->TakeNextFontNumber();
    m_prev = nullptr;
    m_next = doc->GetFirstFont();
    if (m_next)
        m_next->m_prev = this;
    doc->SetFirstFont(this);
}

void CFontElem::Create(CDocumentModel* doc, bool update) {
    CreateQuietly(doc);
    // The base version is named on purpose of scope: it bypasses CFontElem::SaveUndo(int), which
    // would register the font under a name that the item may not have yet.
    if (doc)
        CLibraryItem::SaveUndo(1);
    (void)update;
}

// Unlinks the item from its neighbours: taking B out of A, B, C leaves A and C pointing at each
// other. If the item is the head, the document must move to the next one before the links are
// cleared. A second call finds null links and does nothing.
void CFontElem::Orphan() {
    CDocumentModel* doc = GetDocModel();
    if (doc && doc->GetFirstFont() == this)
        doc->SetFirstFont(m_next);
    if (m_prev)
        m_prev->m_next = m_next;
    if (m_next)
        m_next->m_prev = m_prev;
    m_prev = m_next = nullptr;
}

// Frees the object, so no caller may touch it afterwards. The item is marked deleted and unlinked
// before the change is announced, so whoever reacts to it no longer meets the item in the
// document's list.
void CFontElem::Destroy() {
    if (CDocumentModel* doc = GetDocModel())
        doc->SetModifiedFlag(true);
    m_deleted = true;
    Orphan();
    // 5 contains the bit 4 that Update tests, so the controller is told; a value such as 1 would
    // pass silently.
    Update(5);
    delete this;
}

void CFontElem::Update(int flags) {
    if (GetDocModel() && (flags & 4))
        BroadcastUsageChange();
}

void CFontElem::BroadcastUsageChange() {
    if (CDocumentModel* doc = GetDocModel())
        if (CLibraryController* controller = doc->GetLibraryController())
            controller->ItemChanged(this, false, false);
}

void CFontElem::Delete() {
    CLibraryItem::Delete();
    if (FontaroFontManagerBase* fonts = FontaroFontManagerBase::PeekInstance())
        fonts->NotifyFontsAreDirty(true);
}

// Must be called before a change, because the undo item copies the state as it is now.
void CFontElem::SaveUndo() {
    CUndoTransaction* open = CUndoTransaction::theUndo;
    // m_undoId remembers the transaction that already holds a snapshot, so several changes in one
    // transaction store just the first state, the one undo has to return to. The base class is
    // called in either case.
    if (open && !CUndoTransaction::m_undoDisabled && m_undoId != CUndoTransaction::theUndoId) {
        m_undoId = CUndoTransaction::theUndoId;
        open->AddItem(new CFontElemUndoItem(this));
    }
    CLibraryItem::SaveUndo(0);
}

void CFontElem::SaveUndo(int kind) {
    CLibraryItem::SaveUndo(kind);
    // Registration below is for kind 1 inside an open transaction; other calls end with the base
    // class's work.
    if (!CUndoTransaction::theUndo || kind != 1)
        return;
    // The map knows the font by its starred name, such as "Title*". An item in the trash loses
    // that entry, and one outside it is entered with the font and character set of its style.
    const CString registered = m_name + u"*";
    if (CFontMap* map = CFontMap::GetInstance()) {
        if (CDocumentModel::IsInTrash(this))
            map->DeleteFont(registered);
        else
            map->AddFont(registered, m_style.GetFontName(), m_style.charSet);
    }
    if (FontaroFontManagerBase* fonts = FontaroFontManagerBase::PeekInstance())
        fonts->NotifyFontsAreDirty(true);
}

// Reports each item whose font is not installed, both on the document and in the font map by the
// name that was asked for. ReadXKS does the same for the single item it reads.
void CFontElem::ScanFontSymbols(CDocumentModel* doc) {
    for (CFontElem* item = doc ? doc->GetFirstFont() : nullptr; item; item = item->m_next) {
        if (item->m_style.fontKey != 0)
            continue;
        doc->SetHasMissingFonts(true);
        if (CFontMap* map = CFontMap::GetInstance())
            map->MarkMissingFont(item->m_style.missingFontName);
    }
}

// Path, style, ranges, characters and flags are copied, so later edits do not reach the snapshot.
// The item itself is held by pointer and must still exist when Apply runs.
CFontElemUndoItem::CFontElemUndoItem(CFontElem* item)
    : m_item(item),
      m_fullPath(item->GetFullPathName()),
      m_style(*item->GetTextStyle()),
      m_embedRanges(item->m_embedRanges),
      m_includedChars(item->m_includedChars),
      m_flags(item->m_flags) {}

void CFontElemUndoItem::Apply() {
    // Records the present state before it is overwritten, so that the step back can itself be
    // undone. Setting the path with rename false keeps SetLabel, and with it the renaming of the
    // shared font, out of the restore.
    m_item->SaveUndo();
    m_item->SetFullPathName(m_fullPath, false);
    m_item->SetTextStyle(m_style);
    m_item->m_embedRanges = m_embedRanges;
    m_item->m_includedChars = m_includedChars;
    m_item->m_flags = m_flags;
}

void CFontElem::SetDefineFont4Symbol(bool on) {
    m_flags = on ? (m_flags | kDefineFont4) : (m_flags & ~uint32_t(kDefineFont4));
}

void CFontElem::SetIncludeVariants(bool on) {
    m_flags = on ? (m_flags | kIncludeVariants) : (m_flags & ~uint32_t(kIncludeVariants));
}

void CFontElem::MergeEmbeddedInfoFromFontSymbol(CString& ranges, CString& characters) const {
    if (!m_embedRanges.IsEmpty())
        EmbedRanges::MergeRanges(m_embedRanges, ranges);
    if (!m_includedChars.IsEmpty())
        FilterEmbeddedCharacters(m_includedChars, characters);
}

void CFontElem::ApplyEmbeddedInfoToFontSymbol(const CString& ranges, const CString& characters) {
    // An empty request returns before SaveUndo, so it leaves no undo entry. Otherwise the snapshot
    // has to precede the merge, which writes straight into the item's fields.
    if (ranges.IsEmpty() && characters.IsEmpty())
        return;
    SaveUndo();
    if (!ranges.IsEmpty())
        EmbedRanges::MergeRanges(ranges, m_embedRanges);
    if (!characters.IsEmpty())
        FilterEmbeddedCharacters(characters, m_includedChars);
}

void CFontElem::SetLabel(const CString& name, bool update) {
    if (name == m_name)
        return;
    // The old name is kept because the font manager needs both names. An item that had no name yet
    // has no shared font to rename, so that call is skipped for it.
    const CString old = m_name;
    m_name = name;
    if (CDocumentModel* doc = GetDocModel()) {
        // The shared font "old*" becomes "name*" (the manager adds the "*").
        if (FontaroFontManagerBase* fonts = FontaroFontManagerBase::PeekInstance(); fonts && !old.IsEmpty())
            fonts->RenameSharedFont(old, name, SketchDocOf(doc));
        if (CLibraryController* controller = doc->GetLibraryController())
            controller->ItemChanged(this, false, true);
    }
    (void)update;
    // Reached without a document too: a changed name gives the item a new identity whether or not
    // anyone was told.
    AssumeNewIdentity();
}

void CFontElem::SetFullPathName(const CString& path, bool rename) {
    if (rename) {
        // The label is the part after the last slash: "Titles/Big" gives "Big", and a path without
        // a slash is used whole. With rename false the path changes and the name stays.
        const int slash = path.ReverseFind(u'/');
        SetLabel(slash >= 0 ? path.Mid(slash + 1) : path, true);
    }
    if (path != m_fullPath)
        AssumeNewIdentity();
    m_fullPath = path;
}

CPicObj* CFontElem::MakePicObj() {
    return new CPicFont(this);
}

void CFontElem::SanitizeItemName(CString& name) {
    // Commas become hyphens, so "Big, Bold" turns into "Big- Bold".
    if (!name.IsEmpty())
        name.Replace(u",", u"-");
}

void CFontElem::GetKindForLibrary(CString& kind, bool untranslated) {
    kind = untranslated ? CString(u"Font") : CString(LoadLocalizedText("$$$/ID_FONTSTRING=Font"));
}

// ---------------------------------------------------------------------------
// The binary record

void CFontElem::Serialize(CArchive& ar) {
    using ksaschemas::kFontElem;
    using ksaschemas::kFontElemUnicode;
    if (ar.IsStoring()) {
        // The schema byte goes first because the reader needs it to decode the name and to know
        // whether the flags follow. Reading must take the fields in the same order as they are
        // written here.
        const uint8_t schema = CKsaVersion::SchemaForStore(kFontElem, ar);
        ar << schema;
        CKsaVersion::SerializeCString(ar, schema, m_name, kFontElem, kFontElemUnicode);
        ar << m_fontId << static_cast<uint32_t>(m_modTime.GetTime());
        m_style.Serialize(ar);
        CLibraryItem::Serialize(ar);
        if (schema >= 3)
            ar << uint32_t{0};
        return;
    }
    // Stays false until the last field is in, so a read broken off by an exception leaves the item
    // marked invalid.
    m_valid = false;
    uint8_t schema = 0;
    ar >> schema;
    CString name;
    CKsaVersion::SerializeCString(ar, schema, name, kFontElem, kFontElemUnicode);
    m_name = name;
    ar >> m_fontId;
    auto* doc = DocumentModelOf(ar);
    // Moves the document's counter beyond the number just read, so that CreateQuietly does not
    // hand the same number to a new item.
    if (doc)
        doc->RaiseNextFontNumberPast(m_fontId);
    uint32_t time = 0;
    ar >> time;
    m_modTime = CTime(static_cast<int64_t>(time));
    m_style.Serialize(ar);
    // The document is set before the base class reads its part of the record, and the linkage
    // tested below is known only after that.
    SetSketchDoc(doc);
    CLibraryItem::Serialize(ar);
    if (m_linkage.IsExportedForAS())
        m_embedRanges = u"9999";
    if (schema >= 3)
        ar >> m_flags;
    m_valid = true;
}

// ---------------------------------------------------------------------------
// The document folder form

bool CFontElem::WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* /*file*/) {
    // Errors thrown as a QELTError pointer while writing end as a false result, as do an item
    // without a library path and persistent data that cannot be written.
    try {
        CString path;
        if (!GetLibraryPath(path))
            return false;
        const std::string pathText = path.ToUtf8();
        wadr::CXKSDOMItem record;
        libxks::ItemTexts texts{record};
        record.m_path = pathText.c_str();
        SetLinkageForXKSItem(record);
        SetLibraryItemIdForXKSItem(record);
        // The texts are kept in locals because the handler is given raw pointers into them, which
        // must stay valid during the call.
        const std::string font = m_style.GetFontName().ToUtf8();
        const std::string characters = m_includedChars.ToUtf8();
        const std::string ranges = m_embedRanges.ToUtf8();
        // A font that is not installed keeps the faces asked for, as in the
        // binary text style record.
        const bool installed = m_style.fontKey != 0;
        const bool bold = (installed ? m_style.bold : m_style.requestedBold) != 0;
        const bool italic = (installed ? m_style.italic : m_style.requestedItalic) != 0;
        // The style holds twips and the folder holds points, hence the division by 20: 240 is
        // written as 12. ReadXKS multiplies by 20 again.
        CPicObj::CheckXKSResult(handler->startDOMFontItem(
            record, font.c_str(), m_fontId, bold, italic, m_style.aliasText != 0,
            wadr::CKSReal(m_style.size / 20.0), static_cast<unsigned>(m_modTime.GetTime()),
            (m_flags & kIncludeVariants) != 0, (m_flags & kDefineFont4) != 0, characters.c_str(), ranges.c_str(),
            m_style.bitmapSize));
        if (CPersistentData* data = GetPersistentData(); data && !data->WriteXKS(handler))
            return false;
        CPicObj::CheckXKSResult(handler->endDOMFontItem());
    } catch (xqelt::QELTError*) {
        return false;
    }
    return true;
}

bool CFontElem::ReadXKS(const wadr::CXKSDOMItem& item, const char* font, bool bold, bool italic, bool smallText,
                        const wadr::CKSReal& size, unsigned fontId, unsigned modTime, bool includeVariants,
                        bool newFormat, const char* characters, const char* ranges, int smallTextSize) {
    m_valid = false;
    GetLinkageForXKSItem(item);
    GetLibraryItemIdForXKSItem(item);
    // Works on a copy that is assigned to m_style once complete. The document is set before
    // StyleSetFont looks for the font, and a null font name is treated as empty.
    CTextStyle style = m_style;
    style.document = GetDocModel();
    style.StyleSetFont(CString::FromUtf8(font ? font : ""));
    style.bold = bold;
    style.italic = italic;
    // The faces asked for, which a font that is not installed keeps in
    // the binary record.
    style.requestedBold = bold;
    style.requestedItalic = italic;
    style.aliasText = smallText;
    // Whole twips; sizes a style cannot hold are clamped.
    const double twips = std::clamp(size.toDouble() * 20.0, 0.0, 65535.0);
    style.size = static_cast<uint16_t>(twips);
    style.bitmapSize = static_cast<int16_t>(std::clamp(smallTextSize, -1, 32767));
    m_style = style;
    m_modTime = CTime(static_cast<int64_t>(modTime));
    CDocumentModel* doc = GetDocModel();
    // A key of 0 after StyleSetFont means the font was not found, so the document and the font map
    // are told which name is missing.
    if (m_style.fontKey == 0 && doc) {
        doc->SetHasMissingFonts(true);
        if (CFontMap* map = CFontMap::GetInstance())
            map->MarkMissingFont(m_style.missingFontName);
    }
    m_fontId = static_cast<uint16_t>(fontId);
    if (doc)
        doc->RaiseNextFontNumberPast(m_fontId);
    // The flags are rebuilt from the two arguments, so any other bit set before is dropped.
    m_flags = (newFormat ? kDefineFont4 : 0u) | (includeVariants ? kIncludeVariants : 0u);
    // A null text leaves the field as it was, while an empty one clears it.
    if (ranges)
        m_embedRanges = CString::FromUtf8(ranges);
    if (characters)
        m_includedChars = CString::FromUtf8(characters);
    m_valid = true;
    return true;
}
