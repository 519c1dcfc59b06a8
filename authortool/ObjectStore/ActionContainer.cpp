/*
 * Keeps a script as one source text with a set of breakpoint lines, and moves both between the
 * container, a binary archive and the XKS form. Whatever shape a record has, reading ends in
 * setting the text: stored statement lists and the older numbered actions are first made into
 * statement objects and then printed as source. The container itself writes its script as text and
 * never as old actions. Archive records carry no field names, so reads must follow the order of
 * the writes, with the schema number telling which fields are present. Statement lists built on
 * the way are released with DestroyActions once their text or answer has been taken.
 */
#include "ObjectStore/ActionContainer.h"

#include <algorithm>
#include <cstdlib>

#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentModel.h"
#include "ASCompilerShared/ActionScriptCompiler.h"
#include "ASCompilerShared/AsNode.h"
#include "ASCompilerShared/AsParse.h"
#include "ASCompilerShared/ScriptParser.h"
#include "ActionsPanel/ConvertUIAction.h"
#include "ActionsPanel/PicActionConverter.h"
#include "ActionsPanel/UIAction.h"
#include "ActionsPanel/UIActionRecords.h"
#include "ObjectStore/KsaRecordText.h"
#include "ObjectStore/standin/XKSUtilities.h"
#include "Utility/MultiByteText.h"
#include "XKS/XKSHandler.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "wadrel/QELTError.h"

namespace {

constexpr KsaSchemaVersion kActionSchemas[] = {{0, 5}, {1, 6}, {2, 7}, {3, 7}, {4, 7}, {5, 9}};
constexpr KsaSchemaVersion kPicActionSchemas[] = {{10, 7}};
// The script of an actionscript element.
constexpr int kXKSPropertyScript = 59;
// Data blocks are read in pieces of this size, so that a damaged byte count
// ends at the end of the data instead of allocating what it claims.
constexpr size_t kDataPiece = 64 * 1024;

// A true answer from PrintWriterResult means the write failed. The pointer itself is thrown, so a
// handler has to catch xqelt::QELTError* and not a reference.
void CheckWriter(xqelt::QELTError* result)
{
    if (xqelt::PrintWriterResult(result))
        throw result;
}

// The script text of a stored record (the multibyte form as one piece of
// bytes under schema 3 is the same form).
void ReadText(CArchive& ar, int schema, CString& text)
{
    CActionContainer::SerializeCString(ar, schema, text);
}

// Closes what a button's one old action leaves open (below).
void BalanceWithinHandler(UIActionList& statements);

} // namespace

const KsaSchemaTable CActionContainer::verArray{kActionSchemas};
const KsaSchemaTable CPicAction::verArray{kPicActionSchemas};

// ---------------------------------------------------------------------------
// CPicAction

void CPicAction::SerializeCString(CArchive& ar, int schema, CString& text)
{
    if (ar.IsStoring())
        ar << text;
    else
        ReadRecordCString(ar, schema, text, verArray, m_UnicodeKSAVersion);
}

// Storing writes the complete layout of schema 10. Loading is cumulative: each schema adds its
// fields after those of the one before, so a new field belongs at the end under a new number.
// Fields that an old record lacks keep the values the object had before the call.
void CPicAction::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const int v = 10;
        ar << static_cast<uint8_t>(v) << static_cast<uint8_t>(m_type);
        ar << m_url << m_window << m_pageName;
        ar << static_cast<uint16_t>(m_frameNumber) << static_cast<uint16_t>(m_waitFrames);
        ar << m_frameLabel << m_command << m_arguments << m_target;
        // Fills the slot where schemas 3 and later hold the layer as an integer. The layer itself
        // travels as text further on, in the part that schema 7 added.
        ar << int32_t{0};
        for (int32_t x : m_ints7)
            ar << x;
        ar << m_propertyType << m_texts[0] << m_texts[1] << m_depth << m_variableName << m_method;
        // Only mode 2 survives as a flag. Mode 1 is stored as 0, and ReadPicActions works it out
        // again for type 17 from an empty m_url.
        ar << static_cast<int32_t>(m_sendMode == 2 ? 1 : 0);
        ar << m_layerNumber << m_secondText;
        for (int32_t x : m_ints12)
            ar << x;
        ar << m_int2 << m_unsigned;
        ar << static_cast<int32_t>(m_data.size());
        if (!m_data.empty())
            ar.Write(m_data.data(), m_data.size());
        return;
    }
    uint8_t v = 0, type = 0;
    ar >> v >> type;
    m_type = type;
    SerializeCString(ar, v, m_url);
    SerializeCString(ar, v, m_window);
    SerializeCString(ar, v, m_pageName);
    uint16_t frame = 0;
    ar >> frame;
    m_frameNumber = frame;
    if (v >= 1) {
        // Read as signed because SerializeOldAction compares the value with -16000. Taken as
        // unsigned, the same two bytes would give 49536 and the comparison would miss.
        int16_t wait = 0;
        ar >> wait;
        m_waitFrames = wait;
    }
    if (v >= 2)
        SerializeCString(ar, v, m_frameLabel);
    if (v >= 3) {
        SerializeCString(ar, v, m_command);
        SerializeCString(ar, v, m_arguments);
        SerializeCString(ar, v, m_target);
        int32_t layer = 0;
        ar >> layer;
        // Gives records of schemas 3 to 6 a layer in text form. From schema 7 on, the stored text
        // read below replaces it, so the 0 written in this slot does not last.
        m_layerNumber.Format(u"%d", layer);
    }
    if (v >= 4)
        for (int32_t& x : m_ints7)
            ar >> x;
    if (v >= 5) {
        ar >> m_propertyType;
        SerializeCString(ar, v, m_texts[0]);
        SerializeCString(ar, v, m_texts[1]);
        SerializeCString(ar, v, m_depth);
        SerializeCString(ar, v, m_variableName);
    }
    if (v >= 6) {
        SerializeCString(ar, v, m_method);
        int32_t send = 0;
        ar >> send;
        if (send)
            m_sendMode = 2;
    }
    if (v >= 7) {
        SerializeCString(ar, v, m_layerNumber);
        SerializeCString(ar, v, m_secondText);
        for (int32_t& x : m_ints12)
            ar >> x;
    }
    if (v >= 8)
        ar >> m_int2 >> m_unsigned;
    if (v >= 9) {
        int32_t count = 0;
        ar >> count;
        // Must come before the cast below, which would turn a negative count into a huge unsigned
        // size.
        if (count < 0)
            AfxThrowArchiveException(3, nullptr);
        m_data.clear();
        size_t left = static_cast<size_t>(count);
        // A count of 150000 is read as pieces of 65536, 65536 and 18928 bytes. The buffer grows
        // just before each read, so it is never more than one piece ahead of the data that has
        // arrived.
        while (left > 0) {
            const size_t piece = std::min(left, kDataPiece);
            const size_t at = m_data.size();
            m_data.resize(at + piece);
            ar.ReadExact(m_data.data() + at, piece);
            left -= piece;
        }
    }
}

// ---------------------------------------------------------------------------
// CActionContainer

CActionContainer::CActionContainer() : m_scriptId(std::rand() & 0x7FFF)
{
    // The identifier starts as a random number from 0 to 32767, which SerializeActions replaces
    // with the stored one when the record has it.
    m_breakpoints.InitHashTable(17);
}

CActionContainer::~CActionContainer() = default;

bool CActionContainer::GetSerializeWarning(int, CStringArray& warnings)
{
    bool added = false;
    // Both checks use |= on a call that stands on the right, so a first warning does not keep the
    // second from being added.
    if (!m_breakpoints.IsEmpty())
        added |= CKsaVersion::AddSerializeString(warnings, "$$$/IDS_SAVEBKPT_WARNING=Breakpoints");
    if (!m_codeCollapse.IsEmpty())
        added |= CKsaVersion::AddSerializeString(warnings, "$$$/IDS_CODECOLLAPSE=Code Collapse");
    return added;
}

void CActionContainer::SetBreakpoint(CDocumentModel* doc, int line)
{
    // The map serves as a set: key and value are both the line number, and setting a line that is
    // already there leaves one entry.
    m_breakpoints.SetAt(line, line);
    if (doc)
        doc->AddBreakpoint(1);
}

void CActionContainer::RemoveBreakpoint(CDocumentModel* doc, int line)
{
    m_breakpoints.RemoveKey(line);
    if (doc)
        doc->RemoveBreakpoint(1);
}

void CActionContainer::RemoveAllBreakpoints(CDocumentModel* doc)
{
    // The count has to be taken before the map is cleared, since the document is told how many
    // breakpoints went away.
    const int count = m_breakpoints.GetCount();
    m_breakpoints.RemoveAll();
    if (doc)
        doc->RemoveBreakpoint(count);
}

void CActionContainer::UpdateBreakpoints(CDocumentModel* doc, const int* lines, int count)
{
    // The document gets the difference in one call, worked out while the old set is still there:
    // going from 2 breakpoints to 5 passes 3, and going from 5 to 2 passes -3.
    if (doc)
        doc->AddBreakpoint(count - m_breakpoints.GetCount());
    m_breakpoints.RemoveAll();
    for (int i = 0; i < count && lines; ++i)
        m_breakpoints.SetAt(lines[i], lines[i]);
}

// The lines come in the order the hash table yields them, which need not be ascending. The archive
// and XKS writers both take this order as it is.
std::vector<int32_t> CActionContainer::BreakpointLines() const
{
    std::vector<int32_t> lines;
    POSITION pos = m_breakpoints.GetStartPosition();
    while (pos) {
        int key = 0, value = 0;
        m_breakpoints.GetNextAssoc(pos, key, value);
        lines.push_back(key);
    }
    return lines;
}

// The caller owns the array and frees it with delete[]. Without breakpoints, count is 0 and the
// result is still a non-null pointer to an array of no elements.
int* CActionContainer::GetBreakpoints(int& count) const
{
    const std::vector<int32_t> lines = BreakpointLines();
    count = static_cast<int>(lines.size());
    int* out = new int[lines.size()];
    std::copy(lines.begin(), lines.end(), out);
    return out;
}

// Takes just the text from the other container. Its breakpoints, script identifier and script file
// name are not read here.
void CActionContainer::CopyActions(CActionContainer& other)
{
    ReplaceActionText(other.GetActionText(), false);
}

bool ActionsEqual(CActionContainer& a, CActionContainer& b)
{
    return a.GetActionText() == b.GetActionText();
}

int CActionContainer::GetLastVersionForRelease(int version)
{
    return CKsaVersion::SchemaForVersion(verArray, version);
}

int CActionContainer::GetVersionForStore(const CArchive& ar)
{
    const int version = CKsaVersion::GetKsaVersionForStore(ar);
    // 5 is the smallest version in the schema table, so a lower one has no row to match and gets
    // the newest schema instead.
    if (version < 5)
        return CKsaVersion::NewestSchema(verArray);
    return CKsaVersion::SchemaForStore(verArray, ar);
}

void CActionContainer::SerializeCString(CArchive& ar, int schema, CString& text)
{
    SerializeRecordCString(ar, schema, text, verArray, m_UnicodeKSAVersion);
}

// The record is the schema, a kind, then from schema 1 the identifier and breakpoints, in schema 5
// a counted run of integers, and last the script. Kind 1 means text and is what storing writes;
// kind 0 is a statement list, which is only read.
void CActionContainer::SerializeActions(CArchive& ar)
{
    if (ar.IsStoring()) {
        const int32_t schema = GetVersionForStore(ar);
        ar << schema << int32_t{1};
        if (schema >= 1) {
            const std::vector<int32_t> lines = BreakpointLines();
            ar << m_scriptId << static_cast<int32_t>(lines.size());
            for (int32_t line : lines)
                ar << line;
        }
        if (schema >= 5)
            ar << int32_t{0};
        CString text = GetActionText();
        SerializeCString(ar, schema, text);
        return;
    }
    int32_t schema = 0, kind = 0;
    ar >> schema >> kind;
    // The schema decides the layout of all that follows, so an unknown number cannot be read past.
    // Both checks stand before the first change to a member, so a record refused here leaves the
    // container as it was.
    if (schema < 0 || schema > CKsaVersion::NewestSchema(verArray))
        AfxThrowArchiveException(3, nullptr);
    if (kind != 0 && kind != 1)
        AfxThrowArchiveException(3, nullptr);
    // Held aside until the script is read, because the numbers are lines for kind 1 but statement
    // indices for kind 0.
    std::vector<int32_t> read;
    if (schema >= 1) {
        int32_t id = 0, count = 0;
        ar >> id >> count;
        // The stored identifier is kept, so that a page read and written
        // again gives the record it was read from.
        m_scriptId = id;
        // One value at a time: a damaged count ends at the end of the data.
        for (int32_t i = 0; i < count; ++i) {
            int32_t line = 0;
            ar >> line;
            read.push_back(line);
        }
    }
    m_breakpoints.RemoveAll();
    // These values are read and dropped, just to bring the archive to the start of the script.
    if (schema == 5) {
        int32_t count = 0;
        ar >> count;
        for (int32_t i = 0; i < count; ++i) {
            int32_t offset = 0;
            ar >> offset;
        }
    }
    m_codeCollapse.Empty();
    // The old script goes before the new one is read. If that read throws, the container is left
    // empty and does not pair the old text with the new identifier.
    SetActionText(CString(), true);
    CString text;
    if (kind == 0) {
        // A stored statement list: its breakpoints are statement indices,
        // which become the lines of the statements' source text.
        UIActionList list;
        list.Serialize(ar);
        // The index is carried by a mark on the statement itself. Indices outside the list are
        // dropped, and a repeated index marks the same statement once.
        for (int32_t index : read)
            if (index >= 0 && index < list.GetCount())
                list.GetAt(index)->m_breakpoint = 1;
        text = list.ToSource(0, 0);
        read.clear();
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetAt(i)->m_breakpoint)
                read.push_back(i + 1);
        list.DestroyActions();
    } else if (schema == 3) {
        // The multibyte form of the text.
        MBCString bytes;
        ar >> bytes;
        bytes.getCString(text);
    } else {
        ReadText(ar, schema, text);
    }
    // Frames and button, movie clip and compiled clip instances keep what
    // they read; other containers drop it without announcing a script they
    // never show.
    if (!IsActionContainerPicFrame() && !IsActionContainerPicButton() && !IsActionContainerPicSprite() &&
        !IsActionContainerPicSwf())
        return;
    // Containers that returned above have still read their record to its end, so the archive
    // stands at whatever follows. Their text and breakpoints stay empty.
    SetActionText(text, false);
    for (int32_t line : read)
        m_breakpoints.SetAt(line, line);
}

void CActionContainer::SerializePicActions(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Writes a count of zero, which the reading side takes as an empty list. The script is
        // stored by SerializeActions.
        ar << int32_t{0};
        return;
    }
    int32_t count = 0;
    ar >> count;
    TVectorOfPicActions list;
    try {
        ReadPicActions(ar, count, list);
    } catch (CArchiveException&) {
        // The actions read before the damage are kept.
        ConvertPicActions(list);
        // Passed on after the conversion, so the caller still learns that the archive is damaged
        // and does not read on from a wrong position.
        throw;
    }
    ConvertPicActions(list);
}

// Appends to the caller's list as it goes, so that SerializePicActions still has the finished
// actions when a later one throws. A type 0 action adds nothing, and types 11 and 12 add two
// entries.
void CActionContainer::ReadPicActions(CArchive& ar, int32_t count, TVectorOfPicActions& list)
{
    for (int32_t i = 0; i < count; ++i) {
        CPicAction action;
        action.Serialize(ar);
        if (action.m_type == 17)
            action.m_emptyLayerNumber = action.m_layerNumber.IsEmpty();
        // A frame label wins over a command: with both filled the kind is 1, with just a command
        // it is 2, and with neither it is 0.
        if (action.m_type == 8 || action.m_type == 10 || action.m_type == 18)
            action.m_frameKind = !action.m_frameLabel.IsEmpty() ? 1 : !action.m_command.IsEmpty() ? 2 : 0;
        switch (action.m_type) {
        case 0:
            break;
        case 11:
        case 12: {
            // One stored action stands for two: type 11 becomes 9 then 8, and type 12 becomes 9
            // then 10. Both copies keep the other fields of the record.
            CPicAction first = action;
            first.m_type = 9;
            list.push_back(first);
            action.m_type = action.m_type == 11 ? 8 : 10;
            list.push_back(action);
            break;
        }
        case 17:
            // Runs after Serialize, so for an empty m_url it also replaces a mode 2 read from the
            // record.
            if (action.m_url.IsEmpty())
                action.m_sendMode = 1;
            list.push_back(action);
            break;
        default:
            list.push_back(action);
            break;
        }
    }
}

// Loads a single old action, expands it into a short list and sets the resulting source as the
// script. Storing writes nothing at all, not even a zero count.
void CActionContainer::SerializeOldAction(CArchive& ar)
{
    if (ar.IsStoring())
        return;
    CPicAction action;
    action.Serialize(ar);
    if (action.m_type == 8 || action.m_type == 10 || action.m_type == 11 || action.m_type == 12)
        action.m_frameKind = !action.m_frameLabel.IsEmpty() ? 1 : !action.m_command.IsEmpty() ? 2 : 0;
    TVectorOfPicActions list;
    const int type = action.m_type;
    if (type == 8 || type == 10 || type == 11 || type == 12) {
        // -16000 marks an action that has no wait. Any other value, 0 included, puts the action
        // between a type 18 and a type 19 entry.
        const bool wait = action.m_waitFrames != -16000;
        if (wait) {
            // With m_frameNumber 5 and m_waitFrames 3, the type 18 entry gets frame 8 while the
            // action keeps frame 5. A type 11 action with a wait thus becomes 18, 9, 8, 19.
            CPicAction before = action;
            before.m_frameNumber = action.m_frameNumber + action.m_waitFrames;
            before.m_type = 18;
            list.push_back(before);
        }
        if (type == 8 || type == 10) {
            list.push_back(action);
        } else {
            CPicAction first = action;
            first.m_type = 9;
            list.push_back(first);
            action.m_type = type == 11 ? 8 : 10;
            list.push_back(action);
        }
        if (wait) {
            CPicAction end;
            end.m_type = 19;
            list.push_back(end);
        }
    } else if (type != 0) {
        list.push_back(action);
    }
    if (!IsActionContainerPicButton()) {
        ConvertPicActions(list);
        return;
    }
    // A button's one action stands in a default mouse-event handler (an
    // empty one for no action) unless it is a handler itself, which the one
    // record cannot close: its end is added.
    UIActionList statements;
    if (type != 20)
        statements.Add(new UIActionOnMouseEvent);
    // Adds its statements after the handler's start, so the list already has the handler at index
    // 0 when it is balanced.
    CPicActionConverter::ConvertPicActions(list, &statements);
    // Has to run before the handler's end is added: it expects to finish at level 1, with just the
    // handler open, and that end then closes it.
    BalanceWithinHandler(statements);
    statements.Add(new UIActionEndOnMouseEvent);
    const CString text = statements.ToSource(0, 0);
    statements.DestroyActions();
    SetActionText(text, false);
}

namespace {

// The end of a block an old action opens.
UIAction* EndOfBlock(const UIAction* start)
{
    if (dynamic_cast<const UIActionTellTarget*>(start))
        return new UIActionEndTellTarget;
    if (dynamic_cast<const UIActionIfFrameLoaded*>(start))
        return new UIActionEndIfFrameLoaded;
    if (dynamic_cast<const UIActionLoop*>(start))
        return new UIActionEndLoop;
    // Also the answer for a null start, since dynamic_cast of a null pointer gives null and every
    // test above fails.
    return new UIActionEndIf;
}

void BalanceWithinHandler(UIActionList& statements)
{
    // One old action cannot hold both a block and its end: a block it opens
    // is closed before the handler's end, and an end (or else) without its
    // block is dropped, so the handler's text always reads back whole.
    std::vector<const UIAction*> open;
    // Level 1 means inside the handler with no block open. The handler's start raises it from 0 to
    // 1, and being statement 0 it is exempt from the removal test and is not pushed on the stack.
    int level = 0;
    for (int i = 0; i < statements.GetCount();) {
        const int before = statements.NestingLevelPreChange(i);
        // A statement that lowers the level from 1 to 0 would close the handler itself. After the
        // removal the next statement slides into place i, so the index is not advanced.
        if (i > 0 && level + before < 1) {
            statements.RemoveAt(i);
            continue;
        }
        const int after = statements.NestingLevelPostChange(i);
        // A statement that closes one block and opens another, as an else does, first pops the old
        // entry and then becomes the new top, so the closing end is chosen by the latest opener.
        if (before < 0 && !open.empty())
            open.pop_back();
        if (after > 0 && i > 0)
            open.push_back(statements.GetAt(i));
        level += before + after;
        ++i;
    }
    // Blocks are closed from the innermost outward. With a loop open inside a tell target the
    // level is 3, so the loop's end is added, then the tell target's, and the handler stays open
    // at level 1.
    for (; level > 1; --level) {
        statements.Add(EndOfBlock(open.empty() ? nullptr : open.back()));
        if (!open.empty())
            open.pop_back();
    }
}

} // namespace

// Prints the old actions as source, one statement to a line. An empty list gets no handler and
// gives an empty script, unlike the button case in SerializeOldAction, which writes an empty
// handler.
void CActionContainer::ConvertPicActions(TVectorOfPicActions& actions)
{
    UIActionList list;
    // A button's (or clip's) old actions stand in a default mouse-event
    // handler unless they begin with one.
    const bool wrap = !IsActionContainerPicFrame() && !actions.empty() && actions.front().m_type != 20;
    if (wrap)
        list.Add(new UIActionOnMouseEvent);
    CPicActionConverter::ConvertPicActions(actions, &list);
    if (wrap)
        list.Add(new UIActionEndOnMouseEvent);
    CString text;
    for (int i = 0; i < list.GetCount(); ++i) {
        // One tab for each level of nesting, so a statement at level 2 starts with two tabs.
        for (int level = list.NestingLevel(i); level > 0; --level)
            text += u'\t';
        text += list.GetAt(i)->GetActionText(0);
        text += u'\n';
    }
    list.DestroyActions();
    SetActionText(text, false);
}

// The caller owns the statements added to the list and must destroy them. Empty text succeeds with
// nothing added, and a failed parse returns false with nothing added. Nesting that is too deep
// also returns false, but what was converted is in the list by then.
bool CActionContainer::GetStatements(UIActionList& list)
{
    CString text = GetActionText();
    if (text.IsEmpty())
        return true;
    // Parsed as the script of its kind of owner for a player 8 movie; no
    // class is looked up.
    const ACTIONTYPE type = IsActionContainerPicButton()                                ? kActionButton
                            : IsActionContainerPicSprite() || IsActionContainerPicSwf() ? kActionClipEvents
                                                                                        : kActionFrame;
    AsNode* root = nullptr;
    if (!scriptparser::ParseScript(type, text, kAsCompilePlugIn, 1u | kAsParseTypecheckOff, 8, 2, &root) || !root) {
        // The parser may hand back a tree even when it fails, and that tree has to be released
        // too.
        if (root)
            root->Release();
        return false;
    }
    ConvertUIAction converter;
    converter.GenerateNode(root);
    // The tree is gone before the statements are taken, so a statement must not keep a pointer
    // into it.
    root->Release();
    for (UIAction* statement : converter.TakeStatements())
        list.Add(statement);
    return !converter.TooDeep();
}

// Frame types 5 and 6 count whatever their scene is. Types 0 and 1 count just when the scene is
// empty, because a goto that names its scene does not depend on where it stands.
bool CActionContainer::HasSceneSensitiveGoto(const UIActionList& statements)
{
    for (int i = 0; i < statements.GetCount(); ++i) {
        const auto* go = dynamic_cast<const UIActionGoto*>(statements.GetAt(i));
        if (!go)
            continue;
        const int kind = go->m_frameType;
        if (kind == 5 || kind == 6 || ((kind == 0 || kind == 1) && go->m_scene.m_value.IsEmpty()))
            return true;
    }
    return false;
}

bool CActionContainer::ContainsSceneSensitiveGoto()
{
    if (IsEmpty())
        return false;
    UIActionList list;
    // The result is ignored on purpose of the answer: text that does not parse leaves the list
    // empty and gives false, while text nested too deeply is judged by the statements that were
    // converted.
    GetStatements(list);
    const bool sensitive = HasSceneSensitiveGoto(list);
    list.DestroyActions();
    return sensitive;
}

void CActionContainer::StripMostControlChars(CString& text)
{
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        // Tab, line feed and carriage return are the only characters below 32 that XML 1.0 allows,
        // and a CDATA section has no way to escape the others.
        const char16_t c = text[i];
        if (c >= 32 || c == 9 || c == 10 || c == 13)
            out += c;
    }
    text = out;
}

// Accepts a single name without any directory part. Both the XKS writer and the reader ask it
// before they touch a script file. The limit of 255 counts UTF-8 bytes, not characters.
bool CActionContainer::IsPlainScriptFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.size() > 255)
        return false;
    // The bytes must be unsigned: those of non-ASCII letters are 128 or more, and as negative
    // chars they would fail the test against 32.
    for (unsigned char c : name)
        if (c < 32 || c == '/' || c == '\\' || c == ':' || c == 127)
            return false;
    return true;
}

// Writes the script either inside the element as a CDATA property or, when the container has a
// script file name, as a separate file that the element names. Empty text writes no element and
// counts as success.
bool CActionContainer::WriteXKSActionscript(wadr::IXKSHandler* handler, wadr::CXKSFile* file)
{
    CString text = GetActionText();
    if (text.IsEmpty())
        return true;
    StripMostControlChars(text);
    const std::string utf8 = text.ToUtf8();
    const std::vector<int32_t> lines = BreakpointLines();
    const std::string breakpoints = XKSUtilities::IntArrayToString(lines);
    const std::string collapsed;
    // Without a file object there is nowhere to put a separate script, so the name is cleared and
    // the text goes inline. The member itself changes, so later writes are inline too.
    if (!file)
        m_scriptFileName.Empty();
    const std::string scriptFile = m_scriptFileName.ToUtf8();
    CheckWriter(handler->startActionscript(lines.empty() ? nullptr : breakpoints.c_str(),
                                           m_codeCollapse.IsEmpty() ? nullptr : collapsed.c_str(),
                                           scriptFile.c_str()));
    if (scriptFile.empty()) {
        const auto property = static_cast<wadr::CXKSPropertyType>(kXKSPropertyScript);
        CheckWriter(handler->startProperty(property));
        const std::string cdata = XKSUtilities::NormalizeCDATASection(utf8);
        CheckWriter(handler->appendCDATASection(cdata.c_str(), -1));
        CheckWriter(handler->endProperty(property));
    } else if (!IsPlainScriptFileName(scriptFile) ||
               !XKSUtilities::WriteActionscriptFileToXKS(file, scriptFile, utf8)) {
        // This failure leaves as an int, while CheckWriter throws a pointer, so a caller has to
        // handle both. The element has been started by then and is not ended.
        throw 1;
    }
    CheckWriter(handler->endActionscript());
    return true;
}

// Prefers the separate script file. If there is no file object, the name is not plain, or the file
// is unreadable or empty, the text passed in becomes the script, so the result is true either way.
bool CActionContainer::ReadXKSActionscript(wadr::CXKSFile* file, const char* breakpoints, const char* collapsed,
                                           const char* scriptFile, const CString& text)
{
    m_breakpoints.RemoveAll();
    if (breakpoints)
        for (int32_t line : XKSUtilities::StringToIntArray(breakpoints))
            m_breakpoints.SetAt(line, line);
    m_codeCollapse.Empty();
    (void)collapsed;
    if (scriptFile && *scriptFile && file && IsPlainScriptFileName(scriptFile)) {
        std::string fileText;
        if (XKSUtilities::ReadActionscriptFileFromXKS(file, scriptFile, fileText) && !fileText.empty()) {
            // The name is remembered just when the file supplied the text, so that a later write
            // goes back to the same file.
            m_scriptFileName = CString::FromUtf8(scriptFile);
            SetActionText(CString::FromUtf8(fileText.c_str()), false);
            return true;
        }
    }
    SetActionText(text, false);
    return true;
}
