// Stored statement lists of older binary documents: the statements that
// older documents keep for frame and button scripts, read from their records
// and rendered as script source text.
//
// Every record opens with a schema number (int32) chosen per class from its
// history of (schema, document version) pairs; strings are multibyte below
// the class's first Unicode schema and UTF-16 from it; a trailing formatting
// block (text before, formatted text, text after, a reserved int32 and the
// implied-brace flag) follows from the class's tail schema. A schema newer
// than the class knows raises the archive exception of cause 3 at the first
// string the record would read.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ObjectStore/KsaVersion.h"
#include "mivrel/Object.h"
#include "mivrel/String.h"

class CArchive;

// One argument: its text and whether it is an expression (rendered as
// written) or a string literal (quoted and escaped).
struct UIActionParam
{
    UIActionParam() = default;
    UIActionParam(const char16_t* value, int32_t isExpression) : m_value(value), m_isExpression(isExpression) {}
    void SetValue(const CString& text) { m_value = text; }
    // Options: 0x02 as written, 0x04 an empty value stays empty, 0x20 a
    // literal in single quotes.
    CString FormatStr(unsigned flags) const;

    CString m_value;
    int32_t m_isExpression = 0;
};

// The schema history of a statement class.
struct UIActionSchemas
{
    KsaSchemaTable history;
    uint8_t unicode;  // first schema with UTF-16 strings
    uint8_t tail;     // first schema with the trailing formatting block
};

class UIAction : public CObject
{
public:
    UIAction() = default;
    ~UIAction() override = default;

    // Reads the record (each class its own).
    void Serialize(CArchive& ar) override;
    virtual int GetActionType() const = 0;
    // 0 opens a block, 1 closes one, 2 plain.
    virtual int GetBlockType() const { return 2; }
    virtual CString GetActionText(unsigned flags) const = 0;
    virtual UIAction* NewAction() const = 0;
    virtual bool NotSerializedInActionListVersion(int listVersion) const { return false; }

    void ClearImpliedBrace() { m_impliedBrace = 0; }

    // Renders a format string: %% %( %{ %} %< %> need no argument; %P, %Q,
    // %E and %q take a const UIActionParam*; %F and %K an int (function or
    // keyword id); %s a const char16_t*. Another character after "%" is
    // written with the "%".
    CString FormatStr(unsigned flags, const char16_t* format, ...) const;
    void AppendFormatStr(CString& text, unsigned flags, const char16_t* format, ...) const;

    int32_t m_breakpoint = 0;
    CString m_formattedText;
    CString m_textBefore;
    CString m_textAfter;
    int32_t m_reserved = -1;
    int32_t m_impliedBrace = 0;

protected:
    virtual const UIActionSchemas& Schemas() const;
    // One string of a record of `schema`.
    void SerializeCString(CArchive& ar, int schema, CString& out) const;
    // The record opening: the schema number.
    int ReadSchema(CArchive& ar) const;
    // The trailing formatting block when the schema reaches the tail schema.
    // `extra` reads a class field that sits between the reserved integer and
    // the implied-brace flag.
    bool ReadTail(CArchive& ar, int schema, void (*extra)(UIAction*, CArchive&) = nullptr);
};

// Statements that name a target frame.
class UIActionFrameBase : public UIAction
{
public:
    UIActionFrameBase();
    // Sets the frame type; the frame is an expression exactly for type 2.
    bool SetFrameType(int type);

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

// Statements whose record holds no bytes in lists of version 0.
class UIActionMarker : public UIActionTailOnly
{
public:
    bool NotSerializedInActionListVersion(int listVersion) const override { return listVersion == 0; }
};

#define UIACTION_CLASS(name, base, typeId)                                                   \
    class name : public base                                                                 \
    {                                                                                        \
    public:                                                                                  \
        int GetActionType() const override { return typeId; }                               \
        UIAction* NewAction() const override { return new name; }                            \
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
    int GetBlockType() const override { return 1; }
    void SetComment(const CString& text) { m_comment.SetValue(text); }
    UIActionParam m_comment{u"", 0};
};
UIACTION_CLASS(UIActionCall, UIAction, 22)
    void Serialize(CArchive& ar) override;
    void SetFrame(const CString& text) { m_frame.SetValue(text); }
    UIActionParam m_frame{u"", 0};
};
UIACTION_CLASS(UIActionSetProperty, UIAction, 23)
    void Serialize(CArchive& ar) override;
    int32_t m_property = 6;
    UIActionParam m_value{u"", 0};
    UIActionParam m_target{u"", 0};
};
UIACTION_CLASS(UIActionSetVariable, UIAction, 24)
    void Serialize(CArchive& ar) override;
    UIActionParam m_name{u"", 0};
    UIActionParam m_value{u"", 0};
    uint16_t m_quote = u'"';
};
UIACTION_CLASS(UIActionFunction, UIAction, 37)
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
    void Serialize(CArchive& ar) override;
    UIActionParam m_expression{u"", 1};

protected:
    const UIActionSchemas& Schemas() const override;
};
UIACTION_CLASS(UIActionBreak, UIAction, 46)
    void Serialize(CArchive& ar) override;
    bool NotSerializedInActionListVersion(int listVersion) const override { return listVersion == 0; }
    UIActionParam m_label{u"", 1};
};
UIACTION_CLASS(UIActionSwapDepths, UIAction, 49)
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
    void Serialize(CArchive& ar) override;
    UIActionParam m_url{u"", 0};
    UIActionParam m_window{u"", 0};
    int32_t m_method = 0;
};
UIACTION_CLASS(UIActionFSCommand, UIAction, 6)
    void Serialize(CArchive& ar) override;
    UIActionParam m_command{u"", 0};
    UIActionParam m_arguments{u"", 0};
};
UIACTION_CLASS(UIActionElse, UIActionMarker, 16)
};
UIACTION_CLASS(UIActionElseIf, UIAction, 17)
    void Serialize(CArchive& ar) override;
    void SetCondition(const CString& text) { m_condition.SetValue(text); }
    UIActionParam m_condition{u"", 1};
};
UIACTION_CLASS(UIActionLoop, UIAction, 20)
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
    void Serialize(CArchive& ar) override;
    UIActionParam m_message{u"", 0};
};
UIACTION_CLASS(UIActionComment, UIAction, 28)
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
    void Serialize(CArchive& ar) override;
    void SetValue(const CString& text) { m_value.SetValue(text); }
    UIActionParam m_value{u"", 1};
};
UIACTION_CLASS(UIActionDoWhile, UIActionMarker, 42)
    int GetBlockType() const override { return 0; }
};
UIACTION_CLASS(UIActionEndDoWhile, UIAction, 43)
    void Serialize(CArchive& ar) override;
    int GetBlockType() const override { return 1; }
    void SetCondition(const CString& text) { m_condition.SetValue(text); }
    UIActionParam m_condition{u"", 1};
};
UIACTION_CLASS(UIActionFor, UIAction, 44)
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

// One prototype statement per kind, by type id.
class UIActionFactory
{
public:
    static UIActionFactory& GetInstance();
    // A new default statement of the kind; null for an id without one.
    UIAction* NewAction(int type) const;

private:
    UIActionFactory();
    std::vector<std::unique_ptr<UIAction>> m_prototypes;
};

// A statement list read from a record and rendered as source text.
class UIActionList
{
public:
    // Reads the list version, the count and each statement (its type id, a
    // default statement from the factory and, unless the list version stores
    // none for it, its record). A type id without a statement kind (35, or
    // outside 0 to 85) raises the archive exception of cause 3; the count
    // can be no larger than the bytes the archive's file holds.
    void Serialize(CArchive& ar);
    CString ToSource(int indent = 0, int keepTrailingComments = 0) const;
    int NestingLevel(int index) const;
    int GetCount() const { return static_cast<int>(m_actions.size()); }
    UIAction* GetAt(int index) const { return m_actions[static_cast<size_t>(index)].get(); }
    void Add(UIAction* action) { m_actions.emplace_back(action); }

private:
    std::vector<std::unique_ptr<UIAction>> m_actions;
};
