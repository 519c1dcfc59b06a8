// The statement kinds, the prototype factory and the statement list with its
// archive form and source text.
#include <cstdlib>
#include <map>

#include "ActionsPanel/UIAction.h"
#include "ActionsPanel/UIActionRecords.h"
#include "ObjectStore/KsaVersion.h"
#include "Utility/CStringZ.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

namespace {

// Columns: type id, class, identifier, localised name, tag, block, partner,
// version-0 fields, lowest document version, becomes an evaluate statement.
constexpr UIActionKind kKinds[] = {
    {0, u"UIActionGoto", u"goto", nullptr, false, 2, -1, true, 0, false},
    {1, u"UIActionPlay", u"play", nullptr, false, 2, -1, false, 0, false},
    {2, u"UIActionStop", u"stop", nullptr, false, 2, -1, false, 0, false},
    {3, u"UIActionToggleQuality", u"toggleHighQuality", nullptr, false, 2, -1, false, 0, false},
    {4, u"UIActionStopAllSounds", u"stopAllSounds", nullptr, false, 2, -1, false, 0, false},
    {5, u"UIActionGetURL", u"getURL", nullptr, false, 2, -1, true, 0, false},
    {6, u"UIActionFSCommand", u"FSCommand", nullptr, false, 2, -1, true, 0, false},
    {7, u"UIActionLoadMovie", u"loadMovie", nullptr, false, 2, -1, true, 0, false},
    {8, u"UIActionTellTarget", u"tellTarget", nullptr, false, 0, 9, true, 0, false},
    {9, u"UIActionEndTellTarget", u"end tellTarget", "$$$/IDS_UIA_END_TELLTARGET=end tellTarget", false, 1, 8, false, 0,
     false},
    {10, u"UIActionIfFrameLoaded", u"ifFrameLoaded", nullptr, false, 0, 19, true, 0, false},
    {11, u"UIActionOnMouseEvent", u"on", nullptr, false, 0, 12, true, 0, false},
    {12, u"UIActionEndOnMouseEvent", u"end on", "$$$/IDS_UIA_END_ON=end on", false, 1, 11, false, 0, false},
    {13, u"UIActionOnSpriteEvent", u"onClipEvent", nullptr, false, 0, 14, true, 0, false},
    {14, u"UIActionEndOnSpriteEvent", nullptr, "$$$/IDS_UIA_END_ONCLIPEVENT=end onClipEvent", false, 1, 13, false, 0,
     false},
    {15, u"UIActionIf", u"if", nullptr, true, 0, 18, true, 0, false},
    {16, u"UIActionElse", u"else", nullptr, true, 2, -1, false, 0, false},
    {17, u"UIActionElseIf", u"else if", nullptr, true, 2, -1, true, 0, false},
    {18, u"UIActionEndIf", u"end if", "$$$/IDS_UIA_END_IF=end if", true, 1, 15, false, 0, false},
    {19, u"UIActionEndIfFrameLoaded", u"end ifFrameLoaded", "$$$/IDS_UIA_END_IFFRAMELOADED=end ifFrameLoaded", false,
     1, 10, false, 0, false},
    {20, u"UIActionLoop", u"while", nullptr, true, 0, 21, true, 0, false},
    {21, u"UIActionEndLoop", u"end while", "$$$/IDS_UIA_END_WHILE=end while", true, 1, 20, false, 0, false},
    {22, u"UIActionCall", u"call", "$$$/IDS_UIA_CALL=call", false, 2, -1, true, 0, false},
    {23, u"UIActionSetProperty", u"setProperty", nullptr, false, 2, -1, true, 0, false},
    {24, u"UIActionSetVariable", u"set variable", "$$$/IDS_UIA_SET_VARIABLE=set variable", true, 2, -1, true, 0,
     false},
    {25, u"UIActionCloneSprite", u"duplicateMovieClip", nullptr, false, 2, -1, true, 0, false},
    {26, u"UIActionStartDrag", u"startDrag", nullptr, false, 2, -1, true, 0, false},
    {27, u"UIActionTrace", u"trace", nullptr, false, 2, -1, true, 0, false},
    {28, u"UIActionComment", u"comment", "$$$/IDS_UIA_COMMENT=comment", true, 2, -1, true, 0, false},
    {29, u"UIActionStopDrag", u"stopDrag", nullptr, false, 2, -1, false, 0, false},
    {30, u"UIActionRemoveSprite", u"removeMovieClip", nullptr, false, 2, -1, true, 0, false},
    {31, u"UIActionUnloadMovie", u"unloadMovie", nullptr, false, 2, -1, true, 0, false},
    {32, u"UIActionLoadVariables", u"loadVariables", nullptr, false, 2, -1, true, 0, false},
    {33, u"UIActionInclude", u"include", nullptr, true, 2, -1, true, 0, false},
    {34, u"UIActionPrint", u"print", nullptr, false, 2, -1, true, 0, false},
    {35, nullptr, nullptr, nullptr, false, 2, -1, false, 0, false},
    {36, u"UIActionDelete", u"delete", nullptr, true, 2, -1, true, 0, false},
    {37, u"UIActionFunction", u"function", nullptr, true, 0, 38, true, 0, false},
    {38, u"UIActionEndFunction", u"end function", "$$$/IDS_UIA_END_FUNCTION=end function", true, 1, 37, false, 0,
     false},
    {39, u"UIActionVar", u"var", nullptr, true, 2, -1, true, 0, false},
    {40, u"UIActionReturn", u"return", nullptr, true, 2, -1, true, 0, false},
    {41, u"UIActionEvaluate", u"evaluate", "$$$/IDS_UIA_EVALUATE=evaluate", true, 2, -1, true, 0, false},
    {42, u"UIActionDoWhile", u"do while", nullptr, true, 0, 43, false, 0, false},
    {43, u"UIActionEndDoWhile", u"end do while", "$$$/IDS_UIA_END_DO_WHILE=end do while", true, 1, 42, true, 0,
     false},
    {44, u"UIActionFor", u"for", nullptr, true, 0, 45, true, 0, false},
    {45, u"UIActionEndFor", u"end for", "$$$/IDS_UIA_END_FOR=end for", true, 1, 44, false, 0, false},
    {46, u"UIActionBreak", u"break", nullptr, true, 2, -1, false, 0, false},
    {47, u"UIActionForIn", u"for in", nullptr, true, 0, 48, true, 0, false},
    {48, u"UIActionEndForIn", u"end for in", "$$$/IDS_UIA_END_FOR_IN=end for in", true, 1, 47, false, 0, false},
    {49, u"UIActionSwapDepths", u"swapDepths", nullptr, false, 2, -1, true, 0, false},
    {50, u"UIActionWith", u"with", nullptr, true, 0, 51, true, 0, false},
    {51, u"UIActionEndWith", u"end with", "$$$/IDS_UIA_END_WITH=end with", true, 1, 50, false, 0, false},
    {52, u"UIActionContinue", u"continue", nullptr, true, 2, -1, false, 0, false},
    {53, u"UIActionSwitch", u"switch", nullptr, true, 0, 54, true, 6, false},
    {54, u"UIActionEndSwitch", u"end switch", "$$$/IDS_UIA_END_SWITCH=end switch", true, 1, 53, false, 0, false},
    {55, u"UIActionCase", u"case", nullptr, true, 2, -1, true, 0, false},
    {56, u"UIActionCase", u"default", nullptr, true, 2, -1, true, 0, false},
    {57, u"UIActionInitClip", u"#initclip", nullptr, false, 2, -1, true, 6, false},
    {58, u"UIActionEndClip", u"#endinitclip", nullptr, false, 2, -1, false, 6, false},
    {59, u"UIActionInvoke", u"invoke", nullptr, false, 2, -1, true, 6, true},
    {60, u"UIActionMethod", u"method", "$$$/IDS_UIA_METHOD=method", false, 0, 61, true, 6, false},
    {61, u"UIActionEndMethod", u"end method", "$$$/IDS_UIA_END_METHOD=end method", false, 1, 60, false, 6, false},
    {62, u"UIActionCallXMLFunction", u"call function", "$$$/IDS_UIA_CALL_FUNCTION=call function", true, 2, -1, true,
     6, true},
    {63, u"UIActionTry", u"try", nullptr, true, 0, 64, true, 7, false},
    {64, u"UIActionEndTry", u"end try", "$$$/IDS_UIA_END_TRY=end try", true, 1, 63, false, 7, false},
    {65, u"UIActionCatch", u"catch", nullptr, true, 0, 66, true, 7, false},
    {66, u"UIActionEndCatch", u"end catch", "$$$/IDS_UIA_END_CATCH=end catch", true, 1, 65, false, 7, false},
    {67, u"UIActionFinally", u"finally", nullptr, true, 0, 68, true, 7, false},
    {68, u"UIActionEndFinally", u"end finally", "$$$/IDS_UIA_END_FINALLY=end finally", true, 1, 67, false, 7, false},
    {69, u"UIActionThrow", u"throw", nullptr, true, 2, -1, true, 7, false},
    {70, u"UIActionStrict", u"strict", nullptr, false, 2, -1, false, 0, false},
    {71, u"UIActionClass", u"class", nullptr, true, 0, 72, true, 7, false},
    {72, u"UIActionEndClass", u"end class", "$$$/IDS_UIA_END_CLASS=end class", true, 1, 71, false, 0, false},
    {73, u"UIActionInterface", u"interface", nullptr, true, 0, 74, true, 7, false},
    {74, u"UIActionEndInterface", u"end interface", "$$$/IDS_UIA_END_INTERFACE=end interface", true, 1, 73, false, 0,
     false},
    {75, u"UIActionImport", u"import", nullptr, true, 2, -1, true, 7, false},
    {76, u"UIActionPackageDefinition", u"package definition", "$$$/IDS_UIA_PACKAGE_DEFINITION=package definition",
     true, 0, 77, true, 8, false},
    {77, u"UIActionEndPackageDefinition", u"end package definition",
     "$$$/IDS_UIA_END_PACKAGE_DEFINITION=end package definition", true, 1, 76, true, 0, false},
    {78, u"UIActionNamespaceDefinition", u"namespace definition",
     "$$$/IDS_UIA_NAMESPACE_DEFINITION=namespace definition", true, 2, -1, true, 8, false},
    {79, u"UIActionCallFunctionNoXML", u"generic call function",
     "$$$/IDS_UIA_GENERIC_CALL_FUNCTION=generic call function", false, 2, -1, true, 6, true},
    {80, u"UIActionForEachIn", u"for each in", nullptr, true, 0, 81, true, 0, false},
    {81, u"UIActionEndForEachIn", u"end for each in", "$$$/IDS_UIA_END_FOR_EACH_IN=end for each in", true, 1, 80,
     false, 0, false},
    {82, u"UIActionLabel", u"label", nullptr, true, 2, -1, false, 0, false},
    {83, u"UIActionConfigNamespaceDefinition", u"config namespace definition",
     "$$$/IDS_UIA_CONFIG_NAMESPACE_DEFINITION=config namespace definition", true, 2, -1, true, 10, false},
    {84, u"UIActionCondComp", u"conditional compilation", "if", true, 0, 85, true, 0, false},
    // The end of a conditional compilation answers the begin type of the
    // end if it is built on.
    {85, u"UIActionEndCondComp", u"end if", "$$$/IDS_UIA_END_IF=end if", true, 1, 15, false, 0, false},
};
// KindOf uses the type id as the index into this table, so a row's position has to equal its id.
// The assert checks only the number of rows. The blank row 35 holds the place of an unused id, and
// removing it would shift ids 36 to 85 onto their neighbours' rows.
static_assert(sizeof kKinds / sizeof kKinds[0] == UIActionFactory::kSlots);

// Gives the callers below a row for every type id, so that none of them has to test for null.
const UIActionKind& KindOrEmpty(int type)
{
    // An unknown type counts as a plain statement without names: block 2 has no partner, lowest
    // version 0 fits every document, and its fields are taken to be present in a version-0 list.
    static const UIActionKind empty{-1, nullptr, nullptr, nullptr, false, 2, -1, true, 0, false};
    const UIActionKind* kind = UIAction::KindOf(type);
    return kind ? *kind : empty;
}

// Kept outside the factory so that Exists can answer without constructing it. It is set in the
// constructor and not cleared again in this code.
bool g_factoryExists = false;

}  // namespace

// ---------------------------------------------------------------------------
// What every statement answers about its kind

const UIActionKind* UIAction::KindOf(int type)
{
    // Id 35 is refused although it has a row, because no statement kind stands behind it.
    if (type < 0 || type >= UIActionFactory::kSlots || type == 35)
        return nullptr;
    return &kKinds[type];
}

// Falls back on the localised name when the row has no identifier. That is the case for type 14,
// which therefore answers with the text loaded for "end onClipEvent".
CString UIAction::GetIdentifierString() const
{
    const UIActionKind& kind = KindOrEmpty(GetActionType());
    return kind.identifier ? CString(kind.identifier) : GetLocalizedIdentifierString();
}

// The reverse preference of GetIdentifierString: the resource text comes first, then the
// identifier. Type 1 has no key and gives "play"; an unknown type has neither and gives an empty
// string.
CString UIAction::GetLocalizedIdentifierString() const
{
    const UIActionKind& kind = KindOrEmpty(GetActionType());
    if (!kind.localizedKey)
        return kind.identifier ? CString(kind.identifier) : CString();
    CStringZ text;
    text.LoadString(kind.localizedKey);
    return text;
}

// 0 opens a block, 1 closes one and 2 does neither. The version fallback and the indentation of
// UIActionList both rest on these codes.
int UIAction::GetBlockType() const
{
    return KindOrEmpty(GetActionType()).block;
}

// The partner column serves both directions, so the block code decides how it is read. Type 9
// closes a block and answers 8; type 8 opens one and answers -1 here, but 9 from GetEndType.
int UIAction::GetBeginType() const
{
    const UIActionKind& kind = KindOrEmpty(GetActionType());
    return kind.block == 1 ? kind.partner : -1;
}

int UIAction::GetEndType() const
{
    const UIActionKind& kind = KindOrEmpty(GetActionType());
    return kind.block == 0 ? kind.partner : -1;
}

// The class name serves as the tag only for kinds flagged for it in the table; the others share
// the tag "none".
CString UIAction::GetTagName() const
{
    const UIActionKind& kind = KindOrEmpty(GetActionType());
    return kind.classTag && kind.className ? CString(kind.className) : CString(u"none");
}

// True means that a list of version 0 holds nothing but the type id for this statement. Type 1
// (play) is such a kind, type 0 (goto) is not. For any other list version the answer is false for
// every kind.
bool UIAction::NotSerializedInActionListVersion(int listVersion) const
{
    return listVersion == 0 && !KindOrEmpty(GetActionType()).version0Fields;
}

// A lowest version of 0 means no restriction. Type 63 (try) has 7, so it is incompatible with
// document version 6 and compatible with 7. End kinds may carry 0 although their begin kind is
// restricted, as 54 does beside 53, so a block can't be judged by its end alone.
bool UIAction::IsActionIncompatibleWithVersion(unsigned documentVersion) const
{
    const UIActionKind& kind = KindOrEmpty(GetActionType());
    return kind.minVersion != 0 && documentVersion < kind.minVersion;
}

// Builds a replacement statement from this one's source text and leaves this one unchanged. The
// caller owns the result. Types 59, 62 and 79 become an evaluate statement; the others end up as a
// comment that keeps their text readable.
UIAction* UIAction::ConvertToCompatibleAction(unsigned) const
{
    CString text = GetActionText(0);
    if (KindOrEmpty(GetActionType()).becomesEvaluate) {
        // Only semicolons at the very end go, however many there are: "a;b;;" becomes "a;b". The
        // test for an empty text comes first because the index would otherwise be -1.
        while (!text.IsEmpty() && text[text.GetLength() - 1] == u';')
            text = text.Left(text.GetLength() - 1);
        auto* evaluate = new UIActionEvaluate;
        evaluate->m_expression.SetValue(text);
        return evaluate;
    }
    auto* comment = new UIActionComment;
    comment->m_text.SetValue(text);
    return comment;
}

void UIAction::GetSaveAsWarningText(CString& text) const
{
    CStringZ prefix;
    prefix.LoadString("$$$/private/IDS_ACTIONSCRIPT_PREFIX=ActionScript: ");
    text = CString(prefix) + CString(u"???");
}

// Compares the kind and the implied brace only. Two statements of one kind with different field
// values are equal here, so a kind with fields has to compare those itself. Null equals nothing.
bool UIAction::IsEqual(const UIAction* other) const
{
    return other && other->GetActionType() == GetActionType() && m_impliedBrace == (other->IsImpliedBrace() ? 1 : 0);
}

// Marks a text as a warning by putting one \x08 before and one after it. Without bit 0x01 in
// flags, or with a negative level, the text stays as it was.
void UIAction::ExportWarning(CString& text, unsigned flags, int level)
{
    if (!(flags & 0x01) || level < 0)
        return;
    std::u16string out(1, u'\x08');
    // Control characters 7 and 8 inside the text are dropped, so the two outer marks are the only
    // \x08 in the result: "a\x08b" comes out as \x08, "ab", \x08.
    for (char16_t c : text.Str())
        if (c != u'\x07' && c != u'\x08')
            out.push_back(c);
    out.push_back(u'\x08');
    text = CString(out);
}

// ---------------------------------------------------------------------------
// Factory

UIActionFactory& UIActionFactory::GetInstance()
{
    // Made on first use; the statements are only used on the thread that
    // reads documents, and a function-local static is made exactly once.
    static UIActionFactory factory;
    return factory;
}

// Asks without side effects, whereas GetInstance would create the factory and all its prototypes.
bool UIActionFactory::Exists()
{
    return g_factoryExists;
}

UIActionFactory::UIActionFactory()
{
    // Set before Initialize, so Exists already answers true while the prototypes are being
    // constructed.
    g_factoryExists = true;
    Initialize();
}

namespace {

// Returns a new object that the caller owns, or null for 35 and for ids outside the table.
// Initialize uses the result without a null test, so each id in kRegistrationOrder needs a case
// here.
UIAction* MakePrototype(int type)
{
    switch (type) {
    case 0: return new UIActionGoto;
    case 1: return new UIActionPlay;
    case 2: return new UIActionStop;
    case 3: return new UIActionToggleQuality;
    case 4: return new UIActionStopAllSounds;
    case 5: return new UIActionGetURL;
    case 6: return new UIActionFSCommand;
    case 7: return new UIActionLoadMovie;
    case 8: return new UIActionTellTarget;
    case 9: return new UIActionEndTellTarget;
    case 10: return new UIActionIfFrameLoaded;
    case 11: return new UIActionOnMouseEvent;
    case 12: return new UIActionEndOnMouseEvent;
    case 13: return new UIActionOnSpriteEvent;
    case 14: return new UIActionEndOnSpriteEvent;
    case 15: return new UIActionIf;
    case 16: return new UIActionElse;
    case 17: return new UIActionElseIf;
    case 18: return new UIActionEndIf;
    case 19: return new UIActionEndIfFrameLoaded;
    case 20: return new UIActionLoop;
    case 21: return new UIActionEndLoop;
    case 22: return new UIActionCall;
    case 23: return new UIActionSetProperty;
    case 24: return new UIActionSetVariable;
    case 25: return new UIActionCloneSprite;
    case 26: return new UIActionStartDrag;
    case 27: return new UIActionTrace;
    case 28: return new UIActionComment;
    case 29: return new UIActionStopDrag;
    case 30: return new UIActionRemoveSprite;
    case 31: return new UIActionUnloadMovie;
    case 32: return new UIActionLoadVariables;
    case 33: return new UIActionInclude;
    case 34: return new UIActionPrint;
    case 36: return new UIActionDelete;
    case 37: return new UIActionFunction;
    case 38: return new UIActionEndFunction;
    case 39: return new UIActionVar;
    case 40: return new UIActionReturn;
    case 41: return new UIActionEvaluate;
    case 42: return new UIActionDoWhile;
    case 43: return new UIActionEndDoWhile;
    case 44: return new UIActionFor;
    case 45: return new UIActionEndFor;
    case 46: return new UIActionBreak;
    case 47: return new UIActionForIn;
    case 48: return new UIActionEndForIn;
    case 49: return new UIActionSwapDepths;
    case 50: return new UIActionWith;
    case 51: return new UIActionEndWith;
    case 52: return new UIActionContinue;
    case 53: return new UIActionSwitch;
    case 54: return new UIActionEndSwitch;
    // Types 55 and 56 share one class, and the constructor argument tells "case" from "default".
    case 55: return new UIActionCase(false);
    case 56: return new UIActionCase(true);
    case 57: return new UIActionInitClip;
    case 58: return new UIActionEndClip;
    case 59: return new UIActionInvoke;
    case 60: return new UIActionMethod;
    case 61: return new UIActionEndMethod;
    case 62: return new UIActionCallXMLFunction;
    case 63: return new UIActionTry;
    case 64: return new UIActionEndTry;
    case 65: return new UIActionCatch;
    case 66: return new UIActionEndCatch;
    case 67: return new UIActionFinally;
    case 68: return new UIActionEndFinally;
    case 69: return new UIActionThrow;
    case 70: return new UIActionStrict;
    case 71: return new UIActionClass;
    case 72: return new UIActionEndClass;
    case 73: return new UIActionInterface;
    case 74: return new UIActionEndInterface;
    case 75: return new UIActionImport;
    case 76: return new UIActionPackageDefinition;
    case 77: return new UIActionEndPackageDefinition;
    case 78: return new UIActionNamespaceDefinition;
    case 79: return new UIActionCallFunctionNoXML;
    case 80: return new UIActionForEachIn;
    case 81: return new UIActionEndForEachIn;
    case 82: return new UIActionLabel;
    case 83: return new UIActionConfigNamespaceDefinition;
    case 84: return new UIActionCondComp;
    case 85: return new UIActionEndCondComp;
    default: return nullptr;
    }
}

// The order in which the prototypes are registered; an identifier used by
// two kinds maps to the later one.
constexpr int kRegistrationOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 34, 8, 9, 50, 51, 52, 10, 19, 11, 12, 13, 14, 15,
    16, 17, 18, 20, 21, 22, 23, 24, 25, 49, 26, 27, 28, 29, 30, 31, 32, 33, 36, 37, 38, 39, 40, 44, 45, 47, 48, 80,
    81, 42, 43, 41, 46, 53, 54, 55, 56, 57, 58, 59, 60, 61, 79, 70, 63, 64, 65, 66, 67, 68, 69, 71, 72, 73, 74, 75,
    76, 77, 78, 62, 82, 83, 84, 85};
// 86 slots less the unused id 35 make 85. The assert counts entries only; it does not notice an id
// listed twice in place of another.
static_assert(sizeof kRegistrationOrder / sizeof kRegistrationOrder[0] == 85);

}  // namespace

// Fills two structures: m_prototypes owns the objects by type id, and m_identifiers points into
// them by name. The pointers stay good only as long as the prototypes are neither replaced nor
// released.
void UIActionFactory::Initialize()
{
    if (m_initialized)
        return;
    m_initialized = true;
    for (int type : kRegistrationOrder) {
        std::unique_ptr<UIAction> prototype(MakePrototype(type));
        // The slot comes from the type the object itself reports, not from the loop variable, so a
        // lookup by type finds an object that answers with that type.
        const int slot = prototype->GetActionType();
        const CString identifier = prototype->GetIdentifierString();
        // Taken before the move below, which leaves the local pointer empty. Moving a unique_ptr
        // does not move the object, so this address remains valid.
        const UIAction* registered = prototype.get();
        m_prototypes[slot] = std::move(prototype);
        bool replaced = false;
        // Keeps each identifier once in the list. The table gives "end if" to both 18 and 85; 85
        // is registered last, so its prototype takes over the entry made for 18.
        for (auto& entry : m_identifiers) {
            if (entry.first == identifier) {
                entry.second = registered;
                replaced = true;
            }
        }
        if (!replaced)
            m_identifiers.emplace_back(identifier, registered);
    }
}

// The factory keeps ownership of the result. Null comes back for an id out of range and for the
// empty slot 35.
const UIAction* UIActionFactory::GetPrototype(int type) const
{
    if (type < 0 || type >= kSlots)
        return nullptr;
    return m_prototypes[type].get();
}

// Lets the prototype create a statement of its own kind, which the caller then owns. An unknown id
// gives null, which the list treats as a damaged archive when loading.
UIAction* UIActionFactory::NewAction(int type) const
{
    const UIAction* prototype = GetPrototype(type);
    return prototype ? prototype->NewAction() : nullptr;
}

// Compares the whole identifier. Initialize enters each one once, so the first match is the only
// one; null means that no kind bears this name.
const UIAction* UIActionFactory::Lookup(const CString& identifier) const
{
    for (const auto& entry : m_identifiers)
        if (entry.first == identifier)
            return entry.second;
    return nullptr;
}

// Counts the filled slots, which is one less than kSlots once everything is registered, because
// slot 35 stays empty.
int UIActionFactory::PrototypeCount() const
{
    int count = 0;
    for (const auto& prototype : m_prototypes)
        count += prototype ? 1 : 0;
    return count;
}

// ---------------------------------------------------------------------------
// List

UIActionDiff::~UIActionDiff()
{
    // Released with free, so the buffer has to come from malloc or one of its relatives, not from
    // new.
    if (m_buffer)
        std::free(m_buffer);
    m_buffer = nullptr;
    m_size = 0;
}

// Removes from the back, so the statements are destroyed last to first, an order that clear() on a
// vector does not promise.
void UIActionList::DestroyActions()
{
    while (!m_actions.empty())
        m_actions.pop_back();
}

// The archive form is a list version and a count, then for each statement its type id followed by
// its fields. Loading appends to the statements already in the list; it does not empty it first.
void UIActionList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        Serialize(ar, 0, GetCount());
        return;
    }
    int32_t version = 0, count = 0;
    ar >> version >> count;
    // An empty list ends here, before the size check and without creating the factory.
    if (count == 0)
        return;
    // Every statement takes at least its type id: a count beyond what the
    // archive's file could hold is damage, refused before anything is read.
    const uint64_t limit = ar.GetFile() ? ar.GetFile()->GetLength() / 4 : 0;
    // With a file of 400 bytes the limit is 100, so a count of 101 is refused. An archive without
    // a file has limit 0, which refuses every count that gets this far. The negative test has to
    // precede the cast to unsigned.
    if (count < 0 || static_cast<uint64_t>(count) > limit)
        AfxThrowArchiveException(3, nullptr);
    const UIActionFactory& factory = UIActionFactory::GetInstance();
    for (int32_t i = 0; i < count; ++i) {
        int32_t type = 0;
        ar >> type;
        // Owned from the start, so the statement is released if reading its fields throws.
        // Statements read before that point stay in the list.
        std::unique_ptr<UIAction> action(factory.NewAction(type));
        // An unknown type can't be skipped: the length of its fields is not stored, so the start
        // of the next record would be unknown.
        if (!action)
            AfxThrowArchiveException(3, nullptr);
        // Where the list version says that a kind has no stored fields, reading them would consume
        // the beginning of the next record.
        if (!action->NotSerializedInActionListVersion(version))
            action->Serialize(ar);
        m_actions.push_back(std::move(action));
    }
}

// Writes the statements from first up to first + count, a range that has to lie within the list.
// Returns 1 once they are written, or 0 without touching the archive if it is loading.
int UIActionList::Serialize(CArchive& ar, int first, int count)
{
    if (!ar.IsStoring())
        return 0;
    // Only the low byte of the stored version takes part in the comparisons below.
    const unsigned version = static_cast<uint8_t>(CKsaVersion::GetKsaVersionForStore(ar));
    // Records without fields write nothing for versions 6 and 7, which only
    // a list of version 0 reads back.
    const int32_t listVersion = version == 6 || version == 7 ? 0 : 1;
    // The count can be written ahead of the records because each statement yields exactly one,
    // whether it is converted or not.
    ar << listVersion << static_cast<int32_t>(count);
    // A stack of the end types still awaited for blocks whose beginning was converted. While it
    // holds anything, every statement is converted, even a compatible one; otherwise the archive
    // would hold an end without its beginning.
    std::vector<int> pendingEnds;
    for (int i = first; i < first + count; ++i) {
        UIAction& action = *GetAt(i);
        // For version 6, take try, stop, end try. The try needs 7, so it is converted and 64 is
        // pushed. The stop would fit but is converted because the stack is not empty. The end try
        // is converted too and pops 64, and the next statement is written unchanged again.
        if (pendingEnds.empty() && !action.IsActionIncompatibleWithVersion(version)) {
            ar << static_cast<int32_t>(action.GetActionType());
            action.Serialize(ar);
            continue;
        }
        std::unique_ptr<UIAction> converted(action.ConvertToCompatibleAction(version));
        // An empty comment fills the place of a statement that could not be converted, so the
        // number of records still matches the count.
        if (!converted)
            converted = std::make_unique<UIActionComment>();
        // The id has to be that of the replacement, since the reader chooses the class by it
        // before reading the fields.
        ar << static_cast<int32_t>(converted->GetActionType());
        converted->Serialize(ar);
        // Looks at the original statement, as the replacement no longer opens or closes anything.
        // Blocks nested in a converted one are pushed as well: an if inside a try puts 18 above
        // 64, so its own end pops first and the conversion runs on to the end try.
        if (action.GetBlockType() == 0)
            pendingEnds.push_back(action.GetEndType());
        else if (!pendingEnds.empty() && action.GetActionType() == pendingEnds.back())
            pendingEnds.pop_back();
    }
    return 1;
}

// The change of level that takes effect before the statement itself is written. Ends step out, and
// so do else, else if, case and default (16, 17, 55, 56), which line up with their block's
// beginning or, for the case labels, one level inside the switch.
int UIActionList::NestingLevelPreChange(int index) const
{
    const UIAction& action = *GetAt(index);
    const int type = action.GetActionType();
    int change = 0;
    if (action.GetBlockType() == 1)
        change = -1;
    else if (type == 16 || type == 17 || type == 55 || type == 56 || action.GetActionText(0) == CString(u"};"))
        change = -1;
    // The end of a switch steps out twice, once for the block and once for the statements under
    // the last case.
    if (type == 54)
        --change;
    return change;
}

// The change that applies from the next statement on. Types 16, 17, 55 and 56 step back in here
// after stepping out in NestingLevelPreChange, so by themselves they leave the level unchanged.
int UIActionList::NestingLevelPostChange(int index) const
{
    const UIAction& action = *GetAt(index);
    const int type = action.GetActionType();
    int change = 0;
    if (action.GetBlockType() == 0)
        change = 1;
    else if (type == 16 || type == 17 || type == 55 || type == 56 || action.GetActionText(0) == CString(u"{"))
        change = 1;
    // Matches the double step of type 54. For a switch at level 0 the level becomes 2, a case is
    // written at 2 - 1 = 1, its statements at 2, and the end switch at 2 - 2 = 0.
    if (type == 53)
        ++change;
    return change;
}

// The level at which the statement at index is written, counted from the start of the list at each
// call. For if, stop, end if the answers are 0, 1 and 0. A negative index gives 0; one past the
// end gives the level left after the last statement.
int UIActionList::NestingLevel(int index) const
{
    if (index < 0)
        return 0;
    int level = 0;
    for (int i = 0; i <= index && i < GetCount(); ++i) {
        level += NestingLevelPreChange(i);
        // The statement's own post-change is left out, because it concerns only what follows it.
        if (i < index)
            level += NestingLevelPostChange(i);
    }
    return level;
}

namespace {

// A multiline comment keeps its own line breaks but not the tabs the
// editor put after them.
void DropTabsAfterLineBreaks(std::u16string& text)
{
    // Each pass takes one run of exactly k tabs after a break, and the passes add up from long to
    // short. Of 7 tabs the first pass removes 5 and the pass for k = 2 the rest. Together they
    // clear up to 5 + 4 + 3 + 2 + 1 = 15 tabs.
    for (int k = 5; k >= 1; --k) {
        for (char16_t lineBreak : {u'\r', u'\n'}) {
            const std::u16string from = lineBreak + std::u16string(static_cast<size_t>(k), u'\t');
            std::u16string out;
            size_t at = 0;
            // Copies the stretch before each match and the break itself, then resumes behind the
            // tabs. The append after the loop adds what follows the last match, or the whole text
            // if there was none.
            for (size_t found; (found = text.find(from, at)) != std::u16string::npos; at = found + from.size()) {
                out.append(text, at, found - at);
                out.push_back(lineBreak);
            }
            out.append(text, at, std::u16string::npos);
            text = std::move(out);
        }
    }
}

}  // namespace

// Writes the statements in order with a running level that starts at indent, adding the same pre-
// and post-changes as NestingLevel without recounting from the start for each statement.
CString UIActionList::ToSource(int indent, int joinComments) const
{
    std::u16string out;
    int level = indent;
    bool lineStart = true;
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        const UIAction& action = *GetAt(i);
        const int type = action.GetActionType();
        CString text = action.GetActionText(0x10);
        // A text with "<#" anywhere in it is not written; the statement's m_formattedText takes
        // its place.
        if (text.Find(u"<#") >= 0)
            text = action.m_formattedText;
        std::u16string t = text.Str();
        // The test for type 28 comes first because it is what makes the cast to UIActionComment
        // valid.
        if (type == 28 && static_cast<const UIActionComment&>(action).m_multiline)
            DropTabsAfterLineBreaks(t);
        level += NestingLevelPreChange(i);
        for (char16_t c : t) {
            // Indentation comes from the level alone, so tabs in the statement's text are dropped.
            // Type 24 (set variable) keeps its tabs.
            if (c == u'\t' && type != 24)
                continue;
            // The tabs are added only when a character follows, so a statement without text leaves
            // no stray indentation. The test for a positive level also keeps a negative one from
            // turning into a huge size_t.
            if (lineStart && level > 0)
                out.append(static_cast<size_t>(level), u'\t');
            out.push_back(c);
            // Only \n begins a new line, so a text of several lines is indented on each of them,
            // while a lone \r brings no tabs.
            lineStart = c == u'\n';
        }
        // Cleared for an end statement without text, for a label (82) and, with joinComments, for
        // a statement directly before a comment. That last case does not apply if the statement is
        // itself a comment or has a \r in m_textAfter.
        bool lineBreak = true;
        if (t.empty() && action.GetBlockType() == 1)
            lineBreak = false;
        else if (type == 82)
            lineBreak = false;
        else if (joinComments && type != 28 && i + 1 < count && GetAt(i + 1)->GetActionType() == 28 &&
                 action.m_textAfter.Find(u'\r') < 0)
            lineBreak = false;
        // The last statement gets no separator, so the source does not end in an added line break.
        if (i + 1 < count) {
            const int next = GetAt(i + 1)->GetActionType();
            // A catch or finally goes behind the end of the preceding block on the same line,
            // separated by one space. This is tested before lineBreak and overrides it.
            if (next == 65 || next == 67) {
                out.push_back(u' ');
                lineStart = false;
            } else if (lineBreak) {
                out.push_back(u'\n');
                lineStart = true;
            } else {
                lineStart = false;
            }
        }
        // Comes after the separator because it affects the indentation of the next statement only.
        level += NestingLevelPostChange(i);
    }
    // No terminating character: the text goes into documents and C strings.
    return CString(out);
}
