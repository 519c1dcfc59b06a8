// Stored statement lists of older binary documents: the statements that
// older documents keep for frame and button scripts, read from and written to
// their records and rendered as script source text.
//
// Every record opens with a schema number (int32) chosen per class from its
// history of (schema, document version) pairs; strings are multibyte below
// the class's first Unicode schema and UTF-16 from it (written multibyte
// exactly at the schema of document version 6); a trailing formatting block
// (text before, formatted text, text after, a reserved int32 and the
// implied-brace flag) follows from the class's tail schema. A schema newer
// than the class knows raises the archive exception of cause 3 at the first
// string the record would read. Records without fields of their own write
// nothing at all below their tail schema.
#pragma once

#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

#include "ObjectStore/KsaVersion.h"
#include "mivrel/Object.h"
#include "mivrel/String.h"

class CArchive;
class UIAction;
class UIActionList;

// One argument: its text and whether it is an expression (rendered as
// written) or a string literal (quoted and escaped), with the state its last
// check left (0 valid, 1 error, 2 warning; 1 until checked), the number of
// its field name in the script message table (0 for none) and the statement
// that receives its messages (null for none).
struct UIActionParam
{
    UIActionParam() = default;
    UIActionParam(const char16_t* value, int32_t isExpression) : m_value(value), m_isExpression(isExpression) {}
    UIActionParam(const UIActionParam&) = default;
    // Takes the value, expression mark and state; the field and the owner
    // stay those of this parameter.
    UIActionParam& operator=(const UIActionParam& other)
    {
        m_value = other.m_value;
        m_isExpression = other.m_isExpression;
        m_state = other.m_state;
        return *this;
    }
    // With `ignoreBlanks`, the value changes only when the two texts differ
    // once their blanks are removed. The expression mark stays.
    void SetValue(const CString& text, bool ignoreBlanks = false);
    // The same value (code unit by code unit) and expression mark; states
    // are not compared.
    bool operator==(const UIActionParam& other) const
    {
        return m_value == other.m_value && m_isExpression == other.m_isExpression;
    }
    // Options: 0x01 marks (state 1 between error markers, state 2 between
    // warning markers, an expression between warning markers), 0x02 as
    // written, 0x04 an empty value stays empty, 0x20 a literal in single
    // quotes.
    CString FormatStr(unsigned flags) const;
    // Checking as an expression cannot prove it sound: state 2, and the
    // owner's error text names the field with message 1020. Otherwise state
    // 0. True exactly when the state is 0.
    bool Validate(int asExpression, int unused = 0);
    int CheckSyntax(const CString&, int, CString&, int) const { return 0; }

    CString m_value;
    int32_t m_isExpression = 0;
    int32_t m_state = 1;
    int32_t m_fieldId = 0;
    UIAction* m_owner = nullptr;
};

// The schema history of a statement class.
struct UIActionSchemas
{
    KsaSchemaTable history;
    uint8_t unicode;  // first schema with UTF-16 strings
    uint8_t tail;     // first schema with the trailing formatting block
};

// One statement kind: its stored type id and what every statement of the
// kind answers about itself.
struct UIActionKind
{
    int type;
    const char16_t* className;
    const char16_t* identifier;  // null: the localised name serves
    const char* localizedKey;    // null: the identifier; "$$$/..." a text key; else the text itself
    bool classTag;               // the tag name is the class name (else "none")
    int8_t block;                // 0 begins a block, 1 ends one, 2 plain
    int partner;                 // the kind that ends (or begins) the block; -1 for none
    bool version0Fields;         // a list of version 0 holds the record after the type id
    uint8_t minVersion;          // the lowest document version that holds the kind; 0 any
    bool becomesEvaluate;        // too new: an evaluate statement (else a comment)
};

class UIAction : public CObject
{
public:
    UIAction() = default;
    ~UIAction() override = default;
    UIAction& operator=(const UIAction&) = delete;

    // The kind of a stored type id; null for 35 and ids outside 0 to 85.
    static const UIActionKind* KindOf(int type);

    // Writes or reads the record (each class its own).
    void Serialize(CArchive& ar) override;

    // Answers of the script editor's statement view.
    virtual int CheckSyntax(const CString& text, int position, CString& message, int) const { return 0; }
    // Sets the implied-brace flag from the statement's formatted text, given
    // its list and its index there: an end whose text is not "}" (an end if
    // takes the flag of the nearest if before it, or 0 when an else or else
    // if comes first), an else or else if without a leading "}", or a
    // beginning without "{".
    virtual void MarkIfImpliedBrace(const UIActionList* list, int index);
    void ClearImpliedBrace() { m_impliedBrace = 0; }
    void SetImpliedBrace() { m_impliedBrace = 1; }
    bool IsImpliedBrace() const { return m_impliedBrace == 1; }
    // A statement shows a line unless it is an end with an implied brace
    // and no formatted text.
    bool IsSelectable() const { return !m_formattedText.IsEmpty() || !IsImpliedBrace(); }
    virtual int GetInsertable() const { return 0; }
    virtual int GetShortcutKey() const { return 0; }
    virtual int GetToolTipResID() const { return 0; }
    virtual int GetDescriptionResID() const { return 0; }
    // No sample text: null.
    virtual const char16_t* GetSampleText() const { return nullptr; }
    virtual bool CommentsMisplaced() const { return false; }

    virtual int GetActionType() const = 0;
    CString GetIdentifierString() const;
    CString GetLocalizedIdentifierString() const;
    // 0 opens a block, 1 closes one, 2 plain.
    virtual int GetBlockType() const;
    // The type id of the kind that begins (ends) this statement's block; -1
    // for statements that do not end (begin) one.
    int GetBeginType() const;
    int GetEndType() const;
    // The class name for kinds that carry their tag, otherwise "none".
    CString GetTagName() const;
    virtual CString GetActionText(unsigned flags) const = 0;
    // Takes the statement's fields back from its edited line
    // (m_formattedText); without `force` only when the line needs it
    // (UpdateFromFormattedActionTextRequired). The base takes nothing.
    virtual void UpdateFromFormattedActionText(bool force) {}
    // True when "/*" or else "(" occurs in the text at or after `start`.
    static bool UpdateFromFormattedActionTextRequired(const CString& text, int start);
    virtual UIAction* NewAction() const = 0;
    // A new statement of the same kind with all of this statement's fields
    // (the error text excepted); its parameters are its own.
    virtual UIAction* Clone() const = 0;
    // True when a list of that version holds no record for the statement.
    virtual bool NotSerializedInActionListVersion(int listVersion) const;
    // True when a document of that version cannot hold the statement.
    virtual bool IsActionIncompatibleWithVersion(unsigned documentVersion) const;
    // What the statement becomes for such a document (the caller owns it):
    // an evaluate statement of its text without trailing semicolons for the
    // call kinds, otherwise a comment holding its text.
    virtual UIAction* ConvertToCompatibleAction(unsigned documentVersion) const;
    // "ActionScript: " and a short name of the statement.
    virtual void GetSaveAsWarningText(CString& text) const;
    // Sets the field of a named attribute (names compare exactly); the base
    // and kinds without such a field ignore it.
    virtual void SetAttribute(const CString& name, const CString& value) {}
    // The same type id and implied brace; kinds with fields compare them
    // as well and ask for the same class.
    virtual bool IsEqual(const UIAction* other) const;
    // Whether the statement may stand as it is; writes the error text and
    // the parameters' states. The base finds nothing to report.
    virtual bool Validate() { return true; }

    // With flag bit 0 and a level not below 0, puts the text between warning
    // markers (character 8), other markers inside removed first.
    static void ExportWarning(CString& text, unsigned flags, int level);

    // Renders a format string: %% %( %{ %} need no argument; %< %> bracket
    // an error mark and %[ %] a warning mark (characters 7 and 8 with flag
    // bit 0); %P, %T, %Q, %E and %q take a const UIActionParam*; %F and %K
    // an int (function or keyword id); %s a const char16_t*. Another
    // character after "%" is written with the "%".
    CString FormatStr(unsigned flags, const char16_t* format, ...) const;
    void AppendFormatStr(CString& text, unsigned flags, const char16_t* format, ...) const;

    // The parameters in the order the statement lists them.
    int GetParamCount() const { return static_cast<int>(m_params.size()); }
    UIActionParam& GetParam(int index) { return this->*m_params[static_cast<size_t>(index)]; }
    const UIActionParam& GetParam(int index) const { return this->*m_params[static_cast<size_t>(index)]; }

    // Written by validation; empty in a new statement.
    CString m_errorText;
    int32_t m_breakpoint = 0;
    CString m_formattedText;
    CString m_textBefore;
    CString m_textAfter;
    int32_t m_reserved = -1;
    int32_t m_impliedBrace = 0;

    virtual const UIActionSchemas& Schemas() const;

protected:
    // A copy takes the base fields but the error text, and lists the same
    // parameter members; Clone then makes itself their owner.
    UIAction(const UIAction& other);
    // Lists a parameter member of this statement with its field text id and
    // makes this statement its owner.
    template <class Derived>
    void AddParam(UIActionParam Derived::*member, int fieldId)
    {
        const auto slot = static_cast<UIActionParam UIAction::*>(member);
        UIActionParam& param = this->*slot;
        param.m_fieldId = fieldId;
        param.m_owner = this;
        m_params.push_back(slot);
    }
    // The other statement as this statement's class (by run-time type), or
    // null.
    template <class T>
    static const T* SameClass(const T& self, const UIAction* other)
    {
        return other && typeid(*other) == typeid(self) ? static_cast<const T*>(other) : nullptr;
    }
    // The same type id, and this statement's implied brace equals the other's.
    static bool SameKind(const UIAction& self, const UIAction& other);
    // Makes this statement the owner of its listed parameters (after a copy).
    void AdoptParams();
    template <class T>
    static UIAction* CloneOf(const T& source)
    {
        T* copy = new T(source);
        copy->AdoptParams();
        return copy;
    }

    // One string of a record: read in the form of the record's `schema`;
    // written multibyte when `schema` (the schema in force) is the one of
    // document version 6, else wide.
    void SerializeCString(CArchive& ar, int schema, CString& text) const;
    // The record opening: the schema number, written as the schema for the
    // archive's document version.
    int SerializeSchema(CArchive& ar) const;
    // Raises the archive exception of cause 3 for a schema above the newest.
    void CheckSchema(int schema) const;
    // The trailing formatting block when the schema reaches the tail schema.
    // `extra` reads or writes a class field that sits between the reserved
    // integer and the implied-brace flag.
    bool SerializeTail(CArchive& ar, int schema, void (*extra)(UIAction*, CArchive&) = nullptr);
    // A record without fields of its own: nothing below the tail schema,
    // else the schema and the block.
    void SerializeFieldless(CArchive& ar);

private:
    // Parameter members, by member so that a copy lists its own.
    std::vector<UIActionParam UIAction::*> m_params;
};

// Writes or reads one value of a record.
template <class Archive, class T>
inline void SerializeValue(Archive& ar, T& value)
{
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

// Statements that name a target frame.
class UIActionFrameBase : public UIAction
{
public:
    UIActionFrameBase();
    // Sets the frame type; the frame is an expression exactly for type 2.
    bool SetFrameType(int type);
    // The same class, frame type, scene and frame, type id and implied brace.
    bool IsEqual(const UIAction* other) const override;

    UIActionParam m_frame;
    UIActionParam m_scene;
    int32_t m_frameType = 0;
};

// Statements whose records hold nothing but the tail (from schema 2).
class UIActionTailOnly : public UIAction
{
public:
    void Serialize(CArchive& ar) override;
};

// Statements without fields: lists of version 0 hold no record for them.
class UIActionMarker : public UIActionTailOnly
{
};

#define UIACTION_CLASS(name, base, typeId)                                                   \
    class name : public base                                                                 \
    {                                                                                        \
    public:                                                                                  \
        int GetActionType() const override { return typeId; }                               \
        UIAction* NewAction() const override { return new name; }                            \
        UIAction* Clone() const override { return CloneOf(*this); }                          \
        CString GetActionText(unsigned flags) const override;

// First group.
UIACTION_CLASS(UIActionGoto, UIActionFrameBase, 0)
    UIActionGoto();
    void Serialize(CArchive& ar) override;
    int32_t m_play = 1;
};
UIACTION_CLASS(UIActionPlay, UIActionMarker, 1)
};
UIACTION_CLASS(UIActionStop, UIActionMarker, 2)
};
UIACTION_CLASS(UIActionToggleQuality, UIActionMarker, 3)
};
UIACTION_CLASS(UIActionStopAllSounds, UIActionMarker, 4)
};
UIACTION_CLASS(UIActionIf, UIAction, 15)
    bool IsEqual(const UIAction* other) const override;
    UIActionIf();
    void Serialize(CArchive& ar) override;
    int GetBlockType() const override { return 0; }
    void SetCondition(const CString& text) { m_condition.SetValue(text); }
    void SetComment(const CString& text) { m_comment.SetValue(text); }
    const CString& GetCondition() const { return m_condition.m_value; }
    UIActionParam m_condition{u"", 1};
    UIActionParam m_comment{u"", 0};
};
UIACTION_CLASS(UIActionEndIf, UIActionMarker, 18)
    UIActionEndIf();
    bool IsEqual(const UIAction* other) const override;
    int GetBlockType() const override { return 1; }
    void SetComment(const CString& text) { m_comment.SetValue(text); }
    UIActionParam m_comment{u"", 0};
};
UIACTION_CLASS(UIActionCall, UIAction, 22)
    UIActionCall();
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    void SetFrame(const CString& text) { m_frame.SetValue(text); }
    UIActionParam m_frame{u"", 0};
};
UIACTION_CLASS(UIActionSetProperty, UIAction, 23)
    UIActionSetProperty();
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    int32_t m_property = 6;
    UIActionParam m_value{u"", 0};
    UIActionParam m_target{u"", 0};
};
UIACTION_CLASS(UIActionSetVariable, UIAction, 24)
    UIActionSetVariable();
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    UIActionParam m_name{u"", 0};
    UIActionParam m_value{u"", 0};
    uint16_t m_quote = u'"';
};
UIACTION_CLASS(UIActionFunction, UIAction, 37)
    UIActionFunction();
    void SetAttribute(const CString& name, const CString& value) override;
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    int GetBlockType() const override { return m_noBody ? 2 : 0; }
    void SetName(const CString& text) { m_name.SetValue(text); }
    void SetParameters(const CString& text) { m_parameters.SetValue(text); }
    UIActionParam m_name{u"", 0};
    UIActionParam m_parameters{u"", 0};
    uint32_t m_attributes = 0;
    CString m_attributeText;
    bool m_noBody = false;

protected:
    const UIActionSchemas& Schemas() const override;
};
UIACTION_CLASS(UIActionEvaluate, UIAction, 41)
    UIActionEvaluate();
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    UIActionParam m_expression{u"", 1};

protected:
    const UIActionSchemas& Schemas() const override;
};
UIACTION_CLASS(UIActionBreak, UIAction, 46)
    UIActionBreak();
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    UIActionParam m_label{u"", 1};
};
UIACTION_CLASS(UIActionSwapDepths, UIAction, 49)
    UIActionSwapDepths();
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    UIActionParam m_first{u"", 0};
    UIActionParam m_second{u"", 0};
};
UIACTION_CLASS(UIActionContinue, UIActionMarker, 52)
};
UIACTION_CLASS(UIActionLabel, UIActionBreak, 82)
};
UIACTION_CLASS(UIActionCondComp, UIActionIf, 84)
};
UIACTION_CLASS(UIActionEndCondComp, UIActionEndIf, 85)
};

// Second group.
UIACTION_CLASS(UIActionGetURL, UIAction, 5)
    UIActionGetURL();
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    UIActionParam m_url{u"", 0};
    UIActionParam m_window{u"", 0};
    int32_t m_method = 0;
};
UIACTION_CLASS(UIActionFSCommand, UIAction, 6)
    UIActionFSCommand();
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    UIActionParam m_command{u"", 0};
    UIActionParam m_arguments{u"", 0};
};
UIACTION_CLASS(UIActionElse, UIActionMarker, 16)
};
UIACTION_CLASS(UIActionElseIf, UIAction, 17)
    UIActionElseIf();
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    void SetCondition(const CString& text) { m_condition.SetValue(text); }
    UIActionParam m_condition{u"", 1};
};
UIACTION_CLASS(UIActionLoop, UIAction, 20)
    UIActionLoop();
    void SetAttribute(const CString& name, const CString& value) override;
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    int GetBlockType() const override { return m_noBody ? 2 : 0; }
    void SetCondition(const CString& text) { m_condition.SetValue(text); }
    UIActionParam m_condition{u"", 1};
    bool m_noBody = false;
};
UIACTION_CLASS(UIActionEndLoop, UIActionMarker, 21)
    int GetBlockType() const override { return 1; }
};
UIACTION_CLASS(UIActionStartDrag, UIAction, 26)
    UIActionStartDrag();
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    UIActionParam m_target{u"", 0};
    UIActionParam m_left{u"", 1};
    UIActionParam m_top{u"", 1};
    UIActionParam m_right{u"", 1};
    UIActionParam m_bottom{u"", 1};
    int32_t m_lock = 0;
    int32_t m_constrain = 0;
};
UIACTION_CLASS(UIActionTrace, UIAction, 27)
    UIActionTrace();
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    UIActionParam m_message{u"", 0};
};
UIACTION_CLASS(UIActionComment, UIAction, 28)
    UIActionComment();
    void SetAttribute(const CString& name, const CString& value) override;
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    void SetComment(const CString& text) { m_text.SetValue(text); }
    UIActionParam m_text{u"", 0};
    int32_t m_multiline = 0;
};
UIACTION_CLASS(UIActionStopDrag, UIActionMarker, 29)
};
UIACTION_CLASS(UIActionEndFunction, UIActionMarker, 38)
    int GetBlockType() const override { return 1; }
};
UIACTION_CLASS(UIActionReturn, UIAction, 40)
    UIActionReturn();
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    void SetValue(const CString& text) { m_value.SetValue(text); }
    UIActionParam m_value{u"", 1};
};
UIACTION_CLASS(UIActionDoWhile, UIActionMarker, 42)
    int GetBlockType() const override { return 0; }
};
UIACTION_CLASS(UIActionEndDoWhile, UIAction, 43)
    UIActionEndDoWhile();
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    int GetBlockType() const override { return 1; }
    void SetCondition(const CString& text) { m_condition.SetValue(text); }
    UIActionParam m_condition{u"", 1};
};
UIACTION_CLASS(UIActionFor, UIAction, 44)
    UIActionFor();
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    int GetBlockType() const override { return 0; }
    void SetInitExpr(const CString& text) { m_init.SetValue(text); }
    void SetCondition(const CString& text) { m_condition.SetValue(text); }
    void SetPostExpr(const CString& text) { m_post.SetValue(text); }
    UIActionParam m_init{u"", 1};
    UIActionParam m_condition{u"", 1};
    UIActionParam m_post{u"", 1};

protected:
    const UIActionSchemas& Schemas() const override;
};
UIACTION_CLASS(UIActionEndFor, UIActionMarker, 45)
    int GetBlockType() const override { return 1; }
};
UIACTION_CLASS(UIActionForIn, UIAction, 47)
    UIActionForIn();
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    int GetBlockType() const override { return 0; }
    void SetIterator(const CString& text) { m_iterator.SetValue(text); }
    void SetVariable(const CString& text) { m_object.SetValue(text); }
    UIActionParam m_iterator{u"", 1};
    UIActionParam m_object{u"", 1};

protected:
    const UIActionSchemas& Schemas() const override;
};
UIACTION_CLASS(UIActionEndForIn, UIActionMarker, 48)
    int GetBlockType() const override { return 1; }
};
UIACTION_CLASS(UIActionForEachIn, UIActionForIn, 80)
};
UIACTION_CLASS(UIActionEndForEachIn, UIActionMarker, 81)
    int GetBlockType() const override { return 1; }
};

#undef UIACTION_CLASS

// One prototype statement per kind, by type id: made on first use (when
// the first stored statement is read) and kept until the program ends.
class UIActionFactory
{
public:
    static UIActionFactory& GetInstance();
    // True once GetInstance has made the factory.
    static bool Exists();
    // Fills the prototype table and the identifier map; does nothing the
    // second time.
    void Initialize();
    // A new default statement of the kind; null for an id without one.
    UIAction* NewAction(int type) const;
    // The prototype of a type id; null for 35 and ids outside 0 to 85.
    const UIAction* GetPrototype(int type) const;
    // The prototype registered last under an identifier; null for none.
    const UIAction* Lookup(const CString& identifier) const;
    int PrototypeCount() const;

    static constexpr int kSlots = 86;

private:
    UIActionFactory();
    std::unique_ptr<UIAction> m_prototypes[kSlots];
    std::vector<std::pair<CString, const UIAction*>> m_identifiers;
    bool m_initialized = false;
};

// The statements of one script, in order. The list owns its statements.
class UIActionList
{
public:
    // Storing: writes the whole list. Loading: reads the list version, the
    // count and each statement (its type id, a default statement from the
    // factory and, unless the list version stores none for it, its record),
    // appended after those the list holds. A type id without a statement
    // kind (35, or outside 0 to 85) raises the archive exception of cause 3,
    // as does a count larger than the bytes the archive's file holds; the
    // statements read before a failure stay in the list.
    void Serialize(CArchive& ar);
    // Storing: writes the statements first to first + count - 1 as a list
    // and returns 1. Statements too new for the document version are written
    // as what ConvertToCompatibleAction makes of them, and so is every
    // statement up to the end of a block whose beginning was converted.
    // Document versions 6 and 7 get list version 0 (their field-less records
    // hold nothing), the others list version 1. Loading: returns 0.
    int Serialize(CArchive& ar, int first, int count);
    // The source text: statements on their own lines, block bodies indented
    // by tabs from `indent`; with `joinComments`, a comment that stood on the
    // line of the statement before it stays there. The text ends with the
    // last statement's text (no line feed, no terminating character).
    CString ToSource(int indent = 0, int joinComments = 0) const;
    int NestingLevelPreChange(int index) const;
    int NestingLevelPostChange(int index) const;
    // The indentation level of a statement; 0 for a negative index. It is
    // negative for a list whose blocks do not match.
    int NestingLevel(int index) const;
    // Checks nothing: 1.
    int ValidateActions() const { return 1; }
    // Deletes the statements from the last to the first.
    void DestroyActions();
    int GetCount() const { return static_cast<int>(m_actions.size()); }
    UIAction* GetAt(int index) const { return m_actions[static_cast<size_t>(index)].get(); }
    void Add(UIAction* action) { m_actions.emplace_back(action); }
    // Deletes the statement at `index`; the ones after it move up.
    void RemoveAt(int index) { m_actions.erase(m_actions.begin() + index); }

private:
    std::vector<std::unique_ptr<UIAction>> m_actions;
};

// One change kept by the script editor's undo and redo stacks.
struct UIActionDiff
{
    UIActionDiff() = default;
    UIActionDiff(const UIActionDiff&) = delete;
    UIActionDiff& operator=(const UIActionDiff&) = delete;
    // Frees the buffer with the C allocator.
    ~UIActionDiff();

    void* m_buffer = nullptr;  // from malloc, or null
    uint32_t m_size = 0;
};
