// The statement records of movie loading and printing, target and event
// blocks, declarations and clip calls, switch and clip initialisation,
// method calls, class and package declarations and exception handling.
#pragma once

#include "ActionsPanel/UIAction.h"

#define UIACTION_RECORD(name, base, typeId)                                                  \
    class name : public base                                                                 \
    {                                                                                        \
    public:                                                                                  \
        int GetActionType() const override { return typeId; }                               \
        UIAction* NewAction() const override { return new name; }                            \
        UIAction* Clone() const override { return CloneOf(*this); }                          \
        CString GetActionText(unsigned flags) const override;

// Records that only close a block: "}", or nothing for an implied brace.
class UIActionBlockEnd : public UIActionMarker
{
public:
    CString GetActionText(unsigned flags) const override;
};

// Ends whose brace always shows.
class UIActionBraceEnd : public UIActionMarker
{
public:
    CString GetActionText(unsigned flags) const override;
};

// Ends of declarations and exception blocks: "}", between error markers
// when validation left an error.
class UIActionMarkedEnd : public UIActionMarker
{
public:
    CString GetActionText(unsigned flags) const override;
};

// Loading and printing: the place acted on is a level (target type 0) or
// a target path.
class UIActionHttp
{
};

UIACTION_RECORD(UIActionLoadMovie, UIAction, 7)
    UIActionLoadMovie();
    UIActionLoadMovie(const UIActionLoadMovie& other);
    bool Validate() override;
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    // 0 the level form: the location becomes an expression.
    void SetTargetType(int type);
    UIActionParam m_url{u"", 0};
    UIActionParam m_location{u"0", 1};
    int32_t m_method = 0;
    int32_t m_targetType = 0;
};
UIACTION_RECORD(UIActionLoadVariables, UIActionLoadMovie, 32)
    bool Validate() override;
    void Serialize(CArchive& ar) override;
};
UIACTION_RECORD(UIActionUnloadMovie, UIAction, 31)
    UIActionUnloadMovie();
    UIActionUnloadMovie(const UIActionUnloadMovie& other);
    bool Validate() override;
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    void SetTargetType(int type);
    UIActionParam m_location{u"0", 1};
    int32_t m_targetType = 0;
};
UIACTION_RECORD(UIActionPrint, UIAction, 34)
    UIActionPrint();
    bool Validate() override;
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    void SetTargetType(int type) { m_targetType = type; }
    UIActionParam m_location{u"0", 0};
    int32_t m_boundingBox = 0;  // 0 bmovie, 1 bframe, 2 bmax
    int32_t m_asBitmap = 0;
    int32_t m_targetType = 0;
};

// Target and event blocks.
UIACTION_RECORD(UIActionTellTarget, UIAction, 8)
    UIActionTellTarget();
    bool Validate() override;
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    UIActionParam m_target{u"", 0};
};
UIACTION_RECORD(UIActionEndTellTarget, UIActionBlockEnd, 9)
};
UIACTION_RECORD(UIActionWith, UIAction, 50)
    UIActionWith();
    bool Validate() override;
    void UpdateFromFormattedActionText(bool force) override;
    bool IsEqual(const UIAction* other) const override;
    void SetAttribute(const CString& name, const CString& value) override;
    void Serialize(CArchive& ar) override;
    UIActionParam m_object{u"", 1};
};
UIACTION_RECORD(UIActionEndWith, UIActionBlockEnd, 51)
};
UIACTION_RECORD(UIActionIfFrameLoaded, UIActionFrameBase, 10)
    bool Validate() override;
    void Serialize(CArchive& ar) override;
};
UIACTION_RECORD(UIActionEndIfFrameLoaded, UIActionBlockEnd, 19)
};
class UIActionOnBase : public UIAction
{
};
UIACTION_RECORD(UIActionOnMouseEvent, UIActionOnBase, 11)
    bool Validate() override;
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    // Bits 0 press, 1 release, 2 releaseOutside, 3 rollOver, 4 rollOut,
    // 5 dragOver, 6 dragOut, 7 keyPress (m_keyCode), 8 m_eventText instead.
    CString m_eventText;
    uint32_t m_events = 2;
    uint32_t m_keyCode = 0;
};
UIACTION_RECORD(UIActionEndOnMouseEvent, UIActionBraceEnd, 12)
};
UIACTION_RECORD(UIActionOnSpriteEvent, UIActionOnBase, 13)
    bool Validate() override;
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    // Bits 0 load to 8 data.
    uint32_t m_events = 1;
};
UIACTION_RECORD(UIActionEndOnSpriteEvent, UIActionBraceEnd, 14)
};

// Declarations and clip calls.
UIACTION_RECORD(UIActionVar, UIAction, 39)
    UIActionVar();
    bool Validate() override;
    void UpdateFromFormattedActionText(bool force) override;
    void SetVariables(const CString& text, bool ignoreBlanks) { m_variables.SetValue(text, ignoreBlanks); }
    bool IsEqual(const UIAction* other) const override;
    void SetAttribute(const CString& name, const CString& value) override;
    void Serialize(CArchive& ar) override;
    void GetSaveAsWarningText(CString& text) const override;
    const UIActionSchemas& Schemas() const override;
    UIActionParam m_variables{u"", 0};
    uint32_t m_modifiers = 0;  // 1 public, 2 private, 4 static, 0x80 protected
    CString m_customAttr;
    int32_t m_isConst = 0;
};
UIACTION_RECORD(UIActionCloneSprite, UIAction, 25)
    UIActionCloneSprite();
    bool Validate() override;
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    UIActionParam m_target{u"", 0};
    UIActionParam m_newName{u"", 0};
    UIActionParam m_depth{u"", 1};
};
UIACTION_RECORD(UIActionRemoveSprite, UIAction, 30)
    UIActionRemoveSprite();
    bool Validate() override;
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    UIActionParam m_target{u"", 0};
};
UIACTION_RECORD(UIActionDelete, UIAction, 36)
    UIActionDelete();
    bool Validate() override;
    void UpdateFromFormattedActionText(bool force) override;
    bool IsEqual(const UIAction* other) const override;
    void SetAttribute(const CString& name, const CString& value) override;
    void Serialize(CArchive& ar) override;
    UIActionParam m_target{u"", 1};
};
UIACTION_RECORD(UIActionStrict, UIActionMarker, 70)
};
UIACTION_RECORD(UIActionInclude, UIAction, 33)
    UIActionInclude();
    bool IsEqual(const UIAction* other) const override;
    void SetAttribute(const CString& name, const CString& value) override;
    void Serialize(CArchive& ar) override;
    UIActionParam m_path{u"", 0};
    int32_t m_hashForm = 1;
};

// Switch and clip initialisation.
UIACTION_RECORD(UIActionSwitch, UIAction, 53)
    UIActionSwitch();
    bool Validate() override;
    void UpdateFromFormattedActionText(bool force) override;
    void SetCondition(const CString& text) { m_condition.SetValue(text); }
    bool IsEqual(const UIAction* other) const override;
    void SetAttribute(const CString& name, const CString& value) override;
    void Serialize(CArchive& ar) override;
    void GetSaveAsWarningText(CString& text) const override;
    UIActionParam m_condition{u"", 1};
};
UIACTION_RECORD(UIActionEndSwitch, UIActionMarker, 54)
};
// One class for case labels (55) and the default label (56).
class UIActionCase : public UIAction
{
public:
    bool IsEqual(const UIAction* other) const override;
    void SetAttribute(const CString& name, const CString& value) override;
    // A default label keeps its condition out of the parameter list.
    explicit UIActionCase(bool isDefault = false);
    int GetActionType() const override { return m_bIsDefaultCase ? 56 : 55; }
    UIAction* NewAction() const override { return new UIActionCase(m_bIsDefaultCase); }
    UIAction* Clone() const override { return CloneOf(*this); }
    bool Validate() override;
    void UpdateFromFormattedActionText(bool force) override;
    CString GetActionText(unsigned flags) const override;
    void Serialize(CArchive& ar) override;
    // Trims white space at both ends.
    void SetCondition(const CString& text);
    UIActionParam m_condition{u"", 1};
    bool m_bIsDefaultCase = false;
};
UIACTION_RECORD(UIActionInitClip, UIAction, 57)
    UIActionInitClip();
    bool Validate() override;
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    void GetSaveAsWarningText(CString& text) const override;
    UIActionParam m_order{u"", 0};
};
UIACTION_RECORD(UIActionEndClip, UIActionMarker, 58)
    bool Validate() override;
    void GetSaveAsWarningText(CString& text) const override;
};

// Method calls and definitions.
UIACTION_RECORD(UIActionInvoke, UIAction, 59)
    UIActionInvoke();
    bool Validate() override;
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    void GetSaveAsWarningText(CString& text) const override;
    const UIActionSchemas& Schemas() const override;
    // "name(...)", ".name(...)" on the object, or "@qualifier.name(...)".
    CString m_methodString;
    UIActionParam m_object{u"", 1};
    UIActionParam m_arguments{u"", 1};
    int32_t m_extraValue1 = 0;
    int32_t m_extraValue2 = 0;
    bool IsObjectForm() const;
    CString MethodName() const;
    bool TakesArguments() const;
};
UIACTION_RECORD(UIActionMethod, UIAction, 60)
    UIActionMethod();
    bool Validate() override;
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    void GetSaveAsWarningText(CString& text) const override;
    UIActionParam m_object{u"", 1};
    UIActionParam m_methodName{u"", 0};
    UIActionParam m_parameters{u"", 1};
    CString m_returnType;  // not stored
};
UIACTION_RECORD(UIActionEndMethod, UIActionMarker, 61)
};
UIACTION_RECORD(UIActionCallFunctionNoXML, UIAction, 79)
    UIActionCallFunctionNoXML();
    UIActionCallFunctionNoXML(const UIActionCallFunctionNoXML& other);
    bool Validate() override;
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    void GetSaveAsWarningText(CString& text) const override;
    UIActionParam m_object{u"", 1};
    UIActionParam m_function{u"", 0};
    UIActionParam m_arguments{u"", 1};
};
UIACTION_RECORD(UIActionCallXMLFunction, UIActionCallFunctionNoXML, 62)
    bool Validate() override;
    void UpdateFromFormattedActionText(bool force) override;
    // Sets the object; its field names a method (131) or, empty, a function (132).
    void SetObject(const CString& text);
    bool IsEqual(const UIAction* other) const override;
    void SetAttribute(const CString& name, const CString& value) override;
};

// Classes, interfaces, packages, namespaces and imports.
UIACTION_RECORD(UIActionClass, UIAction, 71)
    bool Validate() override;
    bool IsEqual(const UIAction* other) const override;
    void SetAttribute(const CString& name, const CString& value) override;
    void Serialize(CArchive& ar) override;
    CString m_name;
    CString m_extends;
    CString m_implements;  // joined by ", "
    CString m_customAttr;  // not stored
    int32_t m_dynamic = 0;
    int32_t m_intrinsic = 0;
};
UIACTION_RECORD(UIActionEndClass, UIActionMarkedEnd, 72)
};
UIACTION_RECORD(UIActionInterface, UIAction, 73)
    bool Validate() override;
    bool IsEqual(const UIAction* other) const override;
    void SetAttribute(const CString& name, const CString& value) override;
    void Serialize(CArchive& ar) override;
    const UIActionSchemas& Schemas() const override;
    CString m_name;
    CString m_extends;
    CString m_customAttr;
};
UIACTION_RECORD(UIActionEndInterface, UIActionMarkedEnd, 74)
};
UIACTION_RECORD(UIActionPackageDefinition, UIAction, 76)
    bool Validate() override;
    bool IsEqual(const UIAction* other) const override;
    void Serialize(CArchive& ar) override;
    CString m_name;
};
UIACTION_RECORD(UIActionEndPackageDefinition, UIActionMarkedEnd, 77)
    void Serialize(CArchive& ar) override;
};
UIACTION_RECORD(UIActionNamespaceDefinition, UIAction, 78)
    bool Validate() override;
    bool IsEqual(const UIAction* other) const override;
    void SetAttribute(const CString& name, const CString& value) override;
    void Serialize(CArchive& ar) override;
    const UIActionSchemas& Schemas() const override;
    CString m_name;
    CString m_attributes;
    CString m_value;
};
UIACTION_RECORD(UIActionConfigNamespaceDefinition, UIActionNamespaceDefinition, 83)
    bool Validate() override;
};
UIACTION_RECORD(UIActionImport, UIAction, 75)
    UIActionImport();
    bool Validate() override;
    bool IsEqual(const UIAction* other) const override;
    void SetAttribute(const CString& name, const CString& value) override;
    void Serialize(CArchive& ar) override;
    void GetSaveAsWarningText(CString& text) const override;
    UIActionParam m_path{u"", 0};
};

// Exception handling.
class UIActionException : public UIAction
{
public:
    void GetSaveAsWarningText(CString& text) const override;
    // Empties the error text: true.
    bool Validate() override;
};
UIACTION_RECORD(UIActionTry, UIActionException, 63)
    bool Validate() override;
    void Serialize(CArchive& ar) override;
};
UIACTION_RECORD(UIActionEndTry, UIActionException, 64)
    void Serialize(CArchive& ar) override;
};
UIACTION_RECORD(UIActionCatch, UIActionException, 65)
    UIActionCatch();
    bool Validate() override;
    void SetVariable(const CString& text) { m_variable.SetValue(text); }
    bool IsEqual(const UIAction* other) const override;
    void SetAttribute(const CString& name, const CString& value) override;
    void Serialize(CArchive& ar) override;
    UIActionParam m_variable{u"", 1};
};
UIACTION_RECORD(UIActionEndCatch, UIActionEndTry, 66)
};
UIACTION_RECORD(UIActionFinally, UIActionTry, 67)
};
UIACTION_RECORD(UIActionEndFinally, UIActionEndTry, 68)
};
UIACTION_RECORD(UIActionThrow, UIAction, 69)
    UIActionThrow();
    bool Validate() override;
    void SetExpression(const CString& text) { m_expr.SetValue(text); }
    bool IsEqual(const UIAction* other) const override;
    void SetAttribute(const CString& name, const CString& value) override;
    void Serialize(CArchive& ar) override;
    void GetSaveAsWarningText(CString& text) const override;
    UIActionParam m_expr{u"", 1};
};

#undef UIACTION_RECORD
