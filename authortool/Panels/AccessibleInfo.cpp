/*
 * Keeps one accessibility record per owner and carries it between editing, two stored forms and
 * the published movie. The record is made on demand, and a missing one is distinct from one with
 * default values in both stored forms. Edits copy the old values into an undo item before
 * assigning the new ones, and applying that item records the reverse step in the same way.
 * Publishing turns the record into script text, compiles it and puts the bytecode in a tag, while
 * the tab index takes no part in that script and has an exporter of its own.
 */
#include "Panels/AccessibleInfo.h"

#include <algorithm>
#include <climits>

#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/PicObj.h"
#include "Utility/Localizer.h"
#include "Utility/MultiByteText.h"
#include "XKS/XKSAttributeRecords.h"
#include "mivrel/Archive.h"

namespace {

constexpr int kEditTypeAccessibility = 271;
// Older button records keep texts as a byte count and UTF-16 bytes; they are
// read in pieces so that a damaged count ends at the end of the data.
constexpr uint32_t kTextPiece = 4096;

void ReadCountedUtf16(CArchive& ar, CString& text)
{
    uint32_t bytes = 0;
    ar >> bytes;
    std::u16string out;
    std::vector<uint8_t> piece;
    uint32_t left = bytes;
    // The piece size is even, so a two-byte unit never straddles two pieces. Only the last piece
    // can be odd, and its final byte is read but dropped: a count of 5 gives two characters. The
    // low byte comes first, so 41 00 is "A".
    while (left > 0) {
        const uint32_t n = std::min(left, kTextPiece);
        piece.resize(n);
        ar.ReadExact(piece.data(), n);
        for (uint32_t i = 0; i + 1 < n; i += 2)
            out += static_cast<char16_t>(piece[i] | piece[i + 1] << 8);
        left -= n;
    }
    while (!out.empty() && out.back() == u'\0')
        out.pop_back();
    text = CString(out.c_str());
}

// Mode 1 is a form for reading only. Storing with it writes multibyte text, just as mode 0 does,
// and such a record has to be read back with mode 0.
void SerializeText(CArchive& ar, int mode, CString& text)
{
    if (ar.IsStoring()) {
        if (mode == 2)
            ar << text;
        else
            ar << MBCString(text);
        return;
    }
    if (mode == 2) {
        ar >> text;
    } else if (mode == 1) {
        ReadCountedUtf16(ar, text);
    } else {
        MBCString bytes;
        ar >> bytes;
        bytes.getCString(text);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Undo

class CAccessibleInfoUndoItem : public CUndoItem
{
public:
    // Copies the values at construction, so the item must be made before the record changes. The
    // owner is kept as a plain pointer and has to outlive the item.
    explicit CAccessibleInfoUndoItem(CAccessibleInfo* owner)
        : m_owner(owner), m_hadRecord(owner->m_data != nullptr)
    {
        if (owner->m_data)
            m_saved = *owner->m_data;
    }

    void Apply() override
    {
        if (!m_hadRecord)
            return;
        // The record the item was made for may have been cleared since: the
        // owner's present record (made anew when missing) takes the values.
        if (!m_owner->m_data)
            m_owner->m_data = std::make_unique<CAccessibleInfoData>();
        // Compared before the assignment below, which would make both sides equal and lose the
        // notification.
        const bool tabChanged = m_owner->m_data->tabIndex != m_saved.tabIndex;
        // The new item captures the present values, which makes this step reversible in turn. It
        // must be added before they are overwritten.
        if (CUndoTransaction::theUndo)
            CUndoTransaction::theUndo->AddItem(new CAccessibleInfoUndoItem(m_owner));
        static_cast<CAccessibleInfoData&>(*m_owner->m_data) = m_saved;
        if (tabChanged)
            m_owner->TabOrderHasChanged();
    }

private:
    CAccessibleInfo* m_owner;
    bool m_hadRecord;
    CAccessibleInfoData m_saved;
};

// ---------------------------------------------------------------------------
// Setters and queries

void CAccessibleInfo::SetAccessibiltyInfo(bool silent, const CString& name, const CString& description,
                                          const CString& shortcut, const CString& tabIndex, bool forceSimple,
                                          bool noAutoLabeling, CDocumentPage* undoContext)
{
    // Made before the comparison, so a call with only default values still leaves a record behind.
    // It also means the undo item finds a record: undoing a first edit brings back default values,
    // not the absence of a record.
    if (!m_data)
        m_data = std::make_unique<CAccessibleInfoData>();
    CAccessibleInfoData next;
    next.silent = silent ? 1 : 0;
    next.name = name;
    next.description = description;
    next.shortcut = shortcut;
    next.tabIndex = tabIndex;
    next.forceSimple = forceSimple ? 1 : 0;
    next.noAutoLabeling = noAutoLabeling ? 1 : 0;
    if (next == *m_data)
        return;
    // Without a context no transaction is opened here, and the undo item joins the current one if
    // there is any.
    TransactionBlock block(undoContext);
    if (undoContext)
        block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(kEditTypeAccessibility));
    if (CUndoTransaction::theUndo)
        CUndoTransaction::theUndo->AddItem(new CAccessibleInfoUndoItem(this));
    static_cast<CAccessibleInfoData&>(*m_data) = next;
    if (m_owner)
        m_owner->Invalidate(CPicObj::kInvalidateSelf);
    if (undoContext)
        block.EndTransaction();
}

void CAccessibleInfo::SetAccessibiltyInfoDirect(bool silent, const CString& name, const CString& description,
                                                const CString& shortcut, const CString& tabIndex, bool forceSimple,
                                                bool noAutoLabeling)
{
    if (!m_data)
        m_data = std::make_unique<CAccessibleInfoData>();
    // The flags are overwritten on each call, while an empty text, or one that begins with a zero
    // character, keeps the old value. This call can therefore turn a flag off but cannot clear a
    // text.
    m_data->silent = silent ? 1 : 0;
    m_data->forceSimple = forceSimple ? 1 : 0;
    m_data->noAutoLabeling = noAutoLabeling ? 1 : 0;
    auto take = [](CString& field, const CString& value) {
        if (!value.IsEmpty() && value[0] != 0)
            field = value;
    };
    take(m_data->name, name);
    take(m_data->description, description);
    take(m_data->shortcut, shortcut);
    take(m_data->tabIndex, tabIndex);
}

// A record with only default values counts as no information. The tab index counts only on
// request, so the publishing methods, which pass false, ignore a record that holds nothing else.
bool CAccessibleInfo::HasAccessibilityInfo(bool withTabIndex) const
{
    if (!m_data)
        return false;
    const CAccessibleInfoData& d = *m_data;
    if (d.silent || d.forceSimple || d.noAutoLabeling || !d.name.IsEmpty() || !d.description.IsEmpty() ||
        !d.shortcut.IsEmpty())
        return true;
    return withTabIndex && !d.tabIndex.IsEmpty();
}

// Skips leading blanks, takes one sign and stops at the first character that is not a digit; text
// without digits gives 0. " 12x" gives 12, "-1" gives 65535 and "70000" gives 4464, which is 70000
// - 65536.
uint16_t CAccessibleInfo::GetAccRelativeTabIndexWORD() const
{
    if (!m_data || m_data->tabIndex.IsEmpty())
        return 0;
    const CString& t = m_data->tabIndex;
    int i = 0;
    while (i < t.GetLength() && (t[i] == u' ' || t[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < t.GetLength() && (t[i] == u'-' || t[i] == u'+'))
        negative = t[i++] == u'-';
    long long value = 0;
    // Capping at each digit keeps a long run of digits from overflowing. The cap is one above
    // INT_MAX so that a negative value can still reach INT_MIN.
    for (; i < t.GetLength() && t[i] >= u'0' && t[i] <= u'9'; ++i)
        value = std::min<long long>(value * 10 + (t[i] - u'0'), static_cast<long long>(INT_MAX) + 1);
    if (negative)
        value = -value;
    value = std::clamp<long long>(value, INT_MIN, INT_MAX);
    return static_cast<uint16_t>(static_cast<uint32_t>(static_cast<int32_t>(value)));
}

// ---------------------------------------------------------------------------
// Stored forms

void CAccessibleInfo::Serialize(CArchive& ar, int mode)
{
    if (ar.IsStoring()) {
        // Version 0 stands for no record and ends the data there. Version 2 adds the tab index,
        // which is not stored in the other modes.
        const int32_t version = !m_data ? 0 : mode == 2 ? 2 : 1;
        ar << version;
        if (version == 0)
            return;
        CAccessibleInfoData& d = *m_data;
        ar << d.silent;
        SerializeText(ar, mode, d.name);
        SerializeText(ar, mode, d.description);
        SerializeText(ar, mode, d.shortcut);
        if (mode == 2) {
            CString reserved;
            // The empty reserved text holds a place that the reading side also consumes; leaving
            // it out on one side would shift the flags that follow.
            ar << d.tabIndex << reserved;
        }
        ar << d.forceSimple << d.noAutoLabeling;
        return;
    }
    // The old record goes first, so version 0 leaves the owner without one. The new values are
    // gathered in a local object and handed over at the end, so a read that throws midway leaves
    // no half-filled record.
    m_data.reset();
    int32_t version = 0;
    ar >> version;
    if (version < 1)
        return;
    auto d = std::make_unique<CAccessibleInfoData>();
    ar >> d->silent;
    SerializeText(ar, mode, d->name);
    SerializeText(ar, mode, d->description);
    SerializeText(ar, mode, d->shortcut);
    // Both tests matter: the mode decides how the texts are encoded, while the version tells
    // whether the tab index is there at all.
    if (mode == 2 && version >= 2) {
        CString reserved;
        ar >> d->tabIndex >> reserved;
    }
    ar >> d->forceSimple >> d->noAutoLabeling;
    m_data = std::move(d);
}

void CAccessibleInfo::WriteXKS(wadr::CXKAccessAttribGroup* group)
{
    if (!group)
        return;
    if (!m_data) {
        group->m_present = false;
        return;
    }
    group->m_present = true;
    const CString* texts[3] = {&m_data->name, &m_data->description, &m_data->shortcut};
    const char** fields[3] = {&group->m_name, &group->m_description, &group->m_shortcut};
    for (int i = 0; i < 3; ++i) {
        // The group receives pointers into these member strings, so it must be used before the
        // next call and within this object's life. For an empty text the group's field is left as
        // it was.
        m_xksTexts[i] = texts[i]->ToUtf8();
        if (!texts[i]->IsEmpty())
            *fields[i] = m_xksTexts[i].c_str();
    }
    // The group gets the 16-bit number, not the text, so "-1" is handed over as 65535. A text of
    // "0" does not survive the round trip, because ReadXKS takes 0 as no index.
    if (!m_data->tabIndex.IsEmpty())
        group->m_tabIndex = GetAccRelativeTabIndexWORD();
    group->m_silent = m_data->silent != 0;
    group->m_forceSimple = m_data->forceSimple != 0;
    // The group states this flag the other way round from the record, and ReadXKS turns it back.
    group->m_autoLabeling = m_data->noAutoLabeling == 0;
}

void CAccessibleInfo::ReadXKS(const wadr::CXKAccessAttribGroup* group)
{
    // An absent group leaves an existing record as it is, unlike Serialize, which drops it. A
    // present group replaces every value, and a null text clears the old one.
    if (!group || !group->m_present)
        return;
    if (!m_data)
        m_data = std::make_unique<CAccessibleInfoData>();
    auto text = [](const char* utf8) { return utf8 ? CString::FromUtf8(utf8) : CString(); };
    m_data->name = text(group->m_name);
    m_data->description = text(group->m_description);
    m_data->shortcut = text(group->m_shortcut);
    m_data->tabIndex.Empty();
    if (group->m_tabIndex != 0)
        m_data->tabIndex.Format(u"%i", group->m_tabIndex);
    m_data->silent = group->m_silent ? 1 : 0;
    m_data->forceSimple = group->m_forceSimple ? 1 : 0;
    m_data->noAutoLabeling = group->m_autoLabeling ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Publishing

CString CAccessibleInfo::EscapeForScript(const CString& text)
{
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        switch (c) {
        case u'\\':
            out += u"\\\\";
            break;
        case u'"':
            out += u"\\\"";
            break;
        case u'\n':
            out += u"\\n";
            break;
        case u'\r':
            out += u"\\r";
            break;
        // ECMAScript has long treated these two separators as line ends, which may not stand bare
        // inside a string literal.
        case u'\u2028':
            out += u"\\u2028";
            break;
        case u'\u2029':
            out += u"\\u2029";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

// The object is created even when there is no record. For version 2, an instance btn named OK
// gives btn._accProps = new Object(); and then btn._accProps.name = "OK"; with a null instance
// name addressing the movie itself.
void CAccessibleInfo::GetScriptText(const CString* instanceName, CString& script, int scriptVersion) const
{
    CString target;
    if (scriptVersion >= 3) {
        target = instanceName ? *instanceName + CString(u".accessibilityProperties")
                              : CString(u"this.root.accessibilityProperties");
        script += target + CString(u" = new AccessibilityProperties ();\n");
    } else {
        target = instanceName ? *instanceName + CString(u"._accProps") : CString(u"_accProps");
        script += target + CString(u" = new Object();\n");
    }
    if (!m_data)
        return;
    const CAccessibleInfoData& d = *m_data;
    // A silent object gets this one property, and its name, description and other flags are left
    // out of the script.
    if (d.silent) {
        script += target + CString(u".silent = true;\n");
        return;
    }
    auto quoted = [&](const char16_t* property, const CString& value) {
        if (!value.IsEmpty())
            script += target + CString(property) + CString(u" = \"") + EscapeForScript(value) + CString(u"\";\n");
    };
    quoted(u".name", d.name);
    quoted(u".description", d.description);
    quoted(u".shortcut", d.shortcut);
    if (d.forceSimple)
        script += target + CString(u".forceSimple = true;\n");
    if (d.noAutoLabeling)
        script += target + CString(u".noAutoLabeling = true;\n");
}

void CAccessibleInfo::DumpAccessibilityInfo(IAccessibilityMovieOutput* output, const CString& instanceName)
{
    if (!HasAccessibilityInfo(false) || !output)
        return;
    CString script;
    GetScriptText(&instanceName, script, output->ScriptVersion());
    DumpInfo(output, script, instanceName);
}

void CAccessibleInfo::DumpMovieAccessibilityInfo(IAccessibilityMovieOutput* output)
{
    // Cleared ahead of the early return, so the warning can be given again on the next publish
    // even if this record is empty now.
    m_playerWarningGiven = false;
    if (!HasAccessibilityInfo(false) || !output)
        return;
    CString script;
    GetScriptText(nullptr, script, output->ScriptVersion());
    DumpInfo(output, script, CString(LoadLocalizedText("$$$/IDS_MOVIE=Movie").c_str()));
}

void CAccessibleInfo::DumpInfo(IAccessibilityMovieOutput* output, const CString& script, const CString& label)
{
    if (!output)
        return;
    // For these players no tag is written at all, and the warning is shown once until the flag is
    // cleared.
    if (output->PlayerVersion() <= 5) {
        if (!m_playerWarningGiven) {
            output->ShowWarning(34);
            m_playerWarningGiven = true;
        }
        return;
    }
    // From here on the code runs through to FinishTag, so the tag is closed, though empty, when
    // there is no compiler or the script fails.
    output->StartTag(12, true);
    std::unique_ptr<IAccessibilityScriptCompiler> compiler = output->MakeCompiler(6, 1);
    if (compiler) {
        const bool compiled = compiler->CompileScript(script, 2, true);
        const int length = compiler->GetLength();
        // A length of -1 counts as failure even if compiling reported success. A length of 0 is
        // not an error and simply adds no bytes.
        if (!compiled || length == -1) {
            const std::u16string pattern =
                LoadLocalizedText("$$$/IDS_ERROR_WRITING_ACCESS_INFO=Error writing accessibility information for @0.");
            const std::u16string name(label.GetString());
            // The label fills @0 and the other nine entries stay null. The array points at name,
            // which must live until the text is built.
            const std::u16string* values[10] = {&name};
            compiler->DumpErrors(CString(ReplacePlaceholders(pattern, values).c_str()));
        }
        // A record that did not compile gets no bytes: a half-made block
        // would run as something else.
        else if (length > 0 && compiler->GetBytes())
            output->PutBytes(compiler->GetBytes(), length);
    }
    output->FinishTag();
}

void CAccessibleInfo::AddScriptExporters(IMovieBuilder* builder)
{
    if (!builder)
        return;
    // The two exporters are chosen independently: a record with only a tab index gets just the
    // second. A factory that is still null is skipped without a message.
    if (HasAccessibilityInfo(false) && s_accessibilityExporterFactory)
        builder->AddScriptExporterForLastObject(s_accessibilityExporterFactory, nullptr);
    if (HasRelativeTabIndex() && s_tabOrderExporterFactory)
        builder->AddScriptExporterForLastObject(s_tabOrderExporterFactory, nullptr);
}
