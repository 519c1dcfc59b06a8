#include "ActionsPanel/UIActionRecords.h"

#include <typeinfo>

#include "ActionsPanel/standin/AsKeywords.h"
#include "ObjectStore/KsaVersion.h"
#include "Utility/CStringZ.h"
#include "Utility/StringUtilities.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"

namespace {

constexpr KsaSchemaVersion kVarHistory[] = {{0, 6}, {1, 7}, {2, 7}, {3, 8}};
const UIActionSchemas kVar{kVarHistory, 2, 3};
constexpr KsaSchemaVersion kInvokeHistory[] = {{1, 6}, {2, 7}, {3, 8}};
const UIActionSchemas kInvoke{kInvokeHistory, 2, 3};
constexpr KsaSchemaVersion kFourHistory[] = {{0, 6}, {1, 7}, {2, 8}, {3, 9}};
const UIActionSchemas kFour{kFourHistory, 1, 2};

CString LoadText(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text;
}

CString WarningPrefix()
{
    return LoadText("$$$/private/IDS_ACTIONSCRIPT_PREFIX=ActionScript: ");
}

CString KeywordText(int id)
{
    CString text;
    AsKeywords::GetInstance().GetKeyword(id, text);
    return text;
}

// The method or print area names of a stored number; none outside the table.
const char16_t* MethodName(int32_t method)
{
    return method == 1 ? u"GET" : method == 2 ? u"POST" : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Block ends

CString UIActionBlockEnd::GetActionText(unsigned) const
{
    return m_impliedBrace == 1 ? CString() : CString(u"}");
}

CString UIActionBraceEnd::GetActionText(unsigned) const
{
    return CString(u"}");
}

CString UIActionMarkedEnd::GetActionText(unsigned flags) const
{
    return m_errorText.IsEmpty() ? CString(u"}") : FormatStr(flags, u"%<}%>");
}

CString UIActionEndTellTarget::GetActionText(unsigned flags) const
{
    return UIActionBlockEnd::GetActionText(flags);
}

CString UIActionEndWith::GetActionText(unsigned flags) const
{
    return UIActionBlockEnd::GetActionText(flags);
}

CString UIActionEndIfFrameLoaded::GetActionText(unsigned flags) const
{
    return UIActionBlockEnd::GetActionText(flags);
}

CString UIActionEndOnMouseEvent::GetActionText(unsigned flags) const
{
    return UIActionBraceEnd::GetActionText(flags);
}

CString UIActionEndOnSpriteEvent::GetActionText(unsigned flags) const
{
    return UIActionBraceEnd::GetActionText(flags);
}

CString UIActionEndClass::GetActionText(unsigned flags) const
{
    return UIActionMarkedEnd::GetActionText(flags);
}

CString UIActionEndInterface::GetActionText(unsigned flags) const
{
    return UIActionMarkedEnd::GetActionText(flags);
}

CString UIActionEndPackageDefinition::GetActionText(unsigned flags) const
{
    return UIActionMarkedEnd::GetActionText(flags);
}

void UIActionEndPackageDefinition::Serialize(CArchive& ar)
{
    // Lists of version 0 hold this record, so it writes its schema at every
    // version (and its block from the tail schema on).
    SerializeTail(ar, SerializeSchema(ar));
}

// ---------------------------------------------------------------------------
// Loading and printing

void UIActionLoadMovie::SetTargetType(int type)
{
    m_targetType = type;
    if (type == 0)
        m_location.m_isExpression = 1;
}

void UIActionLoadMovie::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    int32_t reserved = 0;
    SerializeValue(ar, reserved);
    SerializeCString(ar, schema, m_url.m_value);
    SerializeValue(ar, m_url.m_isExpression);
    SerializeValue(ar, m_method);
    SerializeCString(ar, schema, m_location.m_value);
    SerializeValue(ar, m_location.m_isExpression);
    SerializeValue(ar, m_targetType);
    SerializeTail(ar, schema);
}

CString UIActionLoadMovie::GetActionText(unsigned flags) const
{
    CString text = m_targetType != 0 ? FormatStr(flags, u"%F%(%P, %P", 26, &m_url, &m_location)
                                     : FormatStr(flags, u"%F%(%P, %s", 27, &m_url, m_location.m_value.GetString());
    if (const char16_t* method = MethodName(m_method))
        AppendFormatStr(text, flags, u", \"%s\"", method);
    AppendFormatStr(text, flags, u");");
    if (m_method != 0 || m_url.m_isExpression == 1 || m_targetType == 1)
        ExportWarning(text, flags, 4);
    return text;
}

void UIActionLoadVariables::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_url.m_value);
    SerializeValue(ar, m_url.m_isExpression);
    SerializeValue(ar, m_method);
    SerializeCString(ar, schema, m_location.m_value);
    SerializeValue(ar, m_location.m_isExpression);
    SerializeValue(ar, m_targetType);
    SerializeTail(ar, schema);
}

CString UIActionLoadVariables::GetActionText(unsigned flags) const
{
    CString text = m_targetType != 0 ? FormatStr(flags, u"%F%(%P, %P", 28, &m_url, &m_location)
                                     : FormatStr(flags, u"%F%(%P, %Q", 29, &m_url, &m_location);
    if (const char16_t* method = MethodName(m_method))
        AppendFormatStr(text, flags, u", \"%s\"", method);
    text += CString(u");");
    ExportWarning(text, flags, 4);
    return text;
}

void UIActionUnloadMovie::SetTargetType(int type)
{
    m_targetType = type;
    if (type == 0)
        m_location.m_isExpression = 1;
}

void UIActionUnloadMovie::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_location.m_value);
    SerializeValue(ar, m_location.m_isExpression);
    SerializeValue(ar, m_targetType);
    SerializeTail(ar, schema);
}

CString UIActionUnloadMovie::GetActionText(unsigned flags) const
{
    if (m_targetType == 0)
        return FormatStr(flags, u"%F%(%s);", 31, m_location.m_value.GetString());
    CString text = FormatStr(flags, u"%F%(%P);", 30, &m_location);
    ExportWarning(text, flags, 4);
    return text;
}

void UIActionPrint::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    int32_t reserved = 0;
    SerializeValue(ar, reserved);
    SerializeCString(ar, schema, m_location.m_value);
    SerializeValue(ar, m_location.m_isExpression);
    SerializeValue(ar, m_targetType);
    SerializeValue(ar, m_boundingBox);
    SerializeValue(ar, m_asBitmap);
    SerializeTail(ar, schema);
}

CString UIActionPrint::GetActionText(unsigned flags) const
{
    CString text = m_targetType != 0 ? FormatStr(flags, u"%F%(%P", m_asBitmap ? 33 : 32, &m_location)
                                     : FormatStr(flags, u"%F%(%Q", m_asBitmap ? 35 : 34, &m_location);
    // A stored area outside the table has no name: its quotes stay empty.
    const char16_t* area = m_boundingBox == 0 ? u"bmovie" : m_boundingBox == 1 ? u"bframe"
                                                        : m_boundingBox == 2 ? u"bmax"
                                                                             : u"";
    AppendFormatStr(text, flags, u", \"%s\");", area);
    ExportWarning(text, flags, 4);
    return text;
}

// ---------------------------------------------------------------------------
// Target and event blocks

void UIActionTellTarget::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_target.m_value);
    SerializeValue(ar, m_target.m_isExpression);
    SerializeTail(ar, schema);
}

CString UIActionTellTarget::GetActionText(unsigned flags) const
{
    CString text = FormatStr(flags, u"%K (%P)%{", 549, &m_target);
    ExportWarning(text, flags, 3);
    return text;
}

void UIActionWith::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_object.m_value);
    // The stored mark is dropped on reading: the object is an expression.
    int32_t mark = m_object.m_isExpression;
    SerializeValue(ar, mark);
    SerializeTail(ar, schema);
}

CString UIActionWith::GetActionText(unsigned flags) const
{
    CString text = FormatStr(flags, u"%K (%Q)%{", 555, &m_object);
    ExportWarning(text, flags, 5);
    return text;
}

void UIActionIfFrameLoaded::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_scene.m_value);
    SerializeCString(ar, schema, m_frame.m_value);
    SerializeValue(ar, m_frameType);
    SerializeTail(ar, schema);
    if (ar.IsLoading())
        m_frame.m_isExpression = m_frameType == 2 ? 1 : 0;
}

CString UIActionIfFrameLoaded::GetActionText(unsigned flags) const
{
    CString text = FormatStr(flags, u"%K (", 551);
    if (!m_scene.m_value.IsEmpty())
        AppendFormatStr(text, flags, u"\"%s\", ", m_scene.m_value.GetString());
    AppendFormatStr(text, flags, m_frameType != 0 ? u"%P" : u"%Q", &m_frame);
    text += CString(u")");
    AppendFormatStr(text, flags, u"%{");
    return text;
}

void UIActionOnMouseEvent::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeValue(ar, m_events);
    SerializeValue(ar, m_keyCode);
    if (schema >= 1)
        SerializeCString(ar, schema, m_eventText);
    SerializeTail(ar, schema);
}

CString UIActionOnMouseEvent::GetActionText(unsigned flags) const
{
    static const int kEventFunctions[] = {18, 19, 20, 22, 21, 23, 24};
    CString text = FormatStr(flags, u"%K (", 550);
    if (m_events & 0x100) {
        text += m_eventText;
    } else {
        bool first = true;
        for (int bit = 0; bit < 8; ++bit) {
            if (!(m_events & (1u << bit)))
                continue;
            if (!first)
                text += CString(u", ");
            first = false;
            if (bit < 7) {
                AppendFormatStr(text, flags, u"%F", kEventFunctions[bit]);
            } else {
                const CString key = AsKeyboard::GetInstance().GetKeyString(static_cast<int>(m_keyCode));
                AppendFormatStr(text, flags, u"keyPress \"%s\"",
                                SketchUtilities::EscapeString(key, true).GetString());
            }
        }
    }
    text += CString(u") {");
    ExportWarning(text, flags, (m_events & 0x80) ? 4 : 2);
    return text;
}

void UIActionOnSpriteEvent::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeValue(ar, m_events);
    SerializeTail(ar, schema);
    // A schema above the newest has no block to hold: refuse it here.
    if (ar.IsLoading())
        CheckSchema(schema);
}

CString UIActionOnSpriteEvent::GetActionText(unsigned flags) const
{
    CString text = FormatStr(flags, u"%K (", 548);
    bool first = true;
    for (int bit = 0; bit < 9; ++bit) {
        if (!(m_events & (1u << bit)))
            continue;
        if (!first)
            text += CString(u", ");
        first = false;
        AppendFormatStr(text, flags, u"%F", 36 + bit);
    }
    text += CString(u") {");
    ExportWarning(text, flags, 5);
    return text;
}

// ---------------------------------------------------------------------------
// Declarations and clip calls

const UIActionSchemas& UIActionVar::Schemas() const
{
    return kVar;
}

void UIActionVar::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_variables.m_value);
    if (schema != 0)
        SerializeValue(ar, m_modifiers);
    SerializeTail(ar, schema);
}

CString UIActionVar::GetActionText(unsigned flags) const
{
    CString text;
    if (!m_customAttr.IsEmpty())
        AppendFormatStr(text, flags, u"%s ", m_customAttr.GetString());
    if (m_modifiers & 0x04)
        AppendFormatStr(text, flags, u"%K ", 576);
    if (m_modifiers & 0x80)
        AppendFormatStr(text, flags, u"%K ", 588);
    if (m_modifiers & 0x01)
        AppendFormatStr(text, flags, u"%K ", 574);
    else if (m_modifiers & 0x02)
        AppendFormatStr(text, flags, u"%K ", 575);
    if (m_isConst)
        AppendFormatStr(text, flags, u"%K ", 586);
    else if (text.Find(u"const") < 0)
        AppendFormatStr(text, flags, u"%K ", 545);
    AppendFormatStr(text, flags, u"%Q;", &m_variables);
    ExportWarning(text, flags, 5);
    return text;
}

void UIActionVar::GetSaveAsWarningText(CString& text) const
{
    text = WarningPrefix() + CString(u"Colon syntax for strong typing (AS2.0)");
}

void UIActionCloneSprite::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    int32_t reserved = 0;
    SerializeValue(ar, reserved);
    SerializeCString(ar, schema, m_target.m_value);
    SerializeValue(ar, m_target.m_isExpression);
    SerializeCString(ar, schema, m_newName.m_value);
    SerializeValue(ar, m_newName.m_isExpression);
    SerializeCString(ar, schema, m_depth.m_value);
    SerializeTail(ar, schema);
}

CString UIActionCloneSprite::GetActionText(unsigned flags) const
{
    CString text = FormatStr(flags, u"%F%(%P, %P, %P);", 14, &m_target, &m_newName, &m_depth);
    ExportWarning(text, flags, 4);
    return text;
}

void UIActionRemoveSprite::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_target.m_value);
    SerializeValue(ar, m_target.m_isExpression);
    SerializeTail(ar, schema);
}

CString UIActionRemoveSprite::GetActionText(unsigned flags) const
{
    CString text = FormatStr(flags, u"%F%(%P);", 15, &m_target);
    ExportWarning(text, flags, 4);
    return text;
}

void UIActionDelete::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_target.m_value);
    SerializeValue(ar, m_target.m_isExpression);
    if (ar.IsLoading())
        m_target.m_isExpression = 1;
    SerializeTail(ar, schema);
}

CString UIActionDelete::GetActionText(unsigned flags) const
{
    CString text = FormatStr(flags, u"%K %Q;", 544, &m_target);
    ExportWarning(text, flags, 5);
    return text;
}

CString UIActionStrict::GetActionText(unsigned flags) const
{
    CString text(u"#strict");
    ExportWarning(text, flags, 5);
    return text;
}

void UIActionInclude::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_path.m_value);
    SerializeTail(ar, schema);
}

CString UIActionInclude::GetActionText(unsigned flags) const
{
    const bool apostrophe = m_path.m_value.Find(u'\'') >= 0;
    const char16_t* format = m_hashForm ? (apostrophe ? u"#include %s" : u"#include \"%s\"")
                                        : (apostrophe ? u"include %s" : u"include \"%s\"");
    return FormatStr(flags, format, m_path.m_value.GetString());
}

// ---------------------------------------------------------------------------
// Switch and clip initialisation

void UIActionSwitch::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_condition.m_value);
    SerializeTail(ar, schema);
}

CString UIActionSwitch::GetActionText(unsigned flags) const
{
    CString text = FormatStr(flags, u"%K (%P)%{", 554, &m_condition);
    ExportWarning(text, flags, 4);
    return text;
}

void UIActionSwitch::GetSaveAsWarningText(CString& text) const
{
    text = WarningPrefix() + KeywordText(554);
}

CString UIActionEndSwitch::GetActionText(unsigned) const
{
    return CString(u"}");
}

void UIActionCase::SetCondition(const CString& text)
{
    CString trimmed = text;
    trimmed.TrimLeft();
    trimmed.TrimRight();
    m_condition.SetValue(trimmed);
}

void UIActionCase::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_condition.m_value);
    int32_t isDefault = m_bIsDefaultCase ? 1 : 0;
    SerializeValue(ar, isDefault);
    m_bIsDefaultCase = isDefault != 0;
    SerializeTail(ar, schema);
}

CString UIActionCase::GetActionText(unsigned flags) const
{
    CString text = m_bIsDefaultCase ? FormatStr(flags, u"%K :", 565) : FormatStr(flags, u"%K %P :", 566, &m_condition);
    ExportWarning(text, flags, 4);
    return text;
}

void UIActionInitClip::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_order.m_value);
    SerializeTail(ar, schema);
}

CString UIActionInitClip::GetActionText(unsigned flags) const
{
    CString text(u"#initclip");
    if (!m_order.m_value.IsEmpty())
        AppendFormatStr(text, flags, u" %Q", &m_order);
    ExportWarning(text, flags, 6);
    return text;
}

void UIActionInitClip::GetSaveAsWarningText(CString& text) const
{
    text = WarningPrefix() + CString(u"#initclip");
}

CString UIActionEndClip::GetActionText(unsigned flags) const
{
    CString text(u"#endinitclip");
    ExportWarning(text, flags, 6);
    return text;
}

void UIActionEndClip::GetSaveAsWarningText(CString& text) const
{
    text = WarningPrefix() + CString(u"#endinitclip");
}

// ---------------------------------------------------------------------------
// Method calls and definitions

const UIActionSchemas& UIActionInvoke::Schemas() const
{
    return kInvoke;
}

void UIActionInvoke::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    // The method string is wide at every schema.
    SerializeValue(ar, m_methodString);
    SerializeCString(ar, schema, m_object.m_value);
    SerializeCString(ar, schema, m_arguments.m_value);
    if (ar.IsStoring() || schema >= 1) {
        SerializeValue(ar, m_extraValue1);
        SerializeValue(ar, m_extraValue2);
    } else {
        m_extraValue1 = m_extraValue2 = 0;
    }
    SerializeTail(ar, schema);
}

bool UIActionInvoke::IsObjectForm() const
{
    return !m_methodString.IsEmpty() && (m_methodString[0] == u'.' || m_methodString[0] == u'@');
}

CString UIActionInvoke::MethodName() const
{
    const std::u16string& s = m_methodString.Str();
    size_t start = 0;
    if (!s.empty() && s[0] == u'@') {
        const size_t dot = s.find(u'.');
        start = dot == std::u16string::npos ? s.size() : dot;
    }
    if (start < s.size() && s[start] == u'.')
        ++start;
    const size_t paren = s.find(u'(', start);
    return CString(s.substr(start, paren == std::u16string::npos ? std::u16string::npos : paren - start));
}

bool UIActionInvoke::TakesArguments() const
{
    const int paren = m_methodString.Find(u'(');
    return paren >= 0 && !(paren + 1 < m_methodString.GetLength() && m_methodString[paren + 1] == u')');
}

CString UIActionInvoke::GetActionText(unsigned flags) const
{
    const CString name = MethodName();
    CString text = IsObjectForm() ? FormatStr(flags, u"%P.%s", &m_object, name.GetString())
                                  : FormatStr(flags, u"%s", name.GetString());
    if (TakesArguments())
        AppendFormatStr(text, flags, u"%(%E);", &m_arguments);
    else
        AppendFormatStr(text, flags, u"%();");
    ExportWarning(text, flags, 5);
    return text;
}

void UIActionInvoke::GetSaveAsWarningText(CString& text) const
{
    text = WarningPrefix() + MethodName();
}

void UIActionMethod::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_object.m_value);
    SerializeCString(ar, schema, m_methodName.m_value);
    SerializeCString(ar, schema, m_parameters.m_value);
    SerializeTail(ar, schema);
}

CString UIActionMethod::GetActionText(unsigned flags) const
{
    CString text = FormatStr(flags, u"%P.%Q = %K%(%E)", &m_object, &m_methodName, 547, &m_parameters);
    if (!m_returnType.IsEmpty())
        AppendFormatStr(text, flags, u":%s ", m_returnType.GetString());
    text += CString(u" {");
    ExportWarning(text, flags, 5);
    return text;
}

void UIActionMethod::GetSaveAsWarningText(CString& text) const
{
    text = WarningPrefix() + LoadText("$$$/IDS_ACTION_METHOD=Method Definition");
}

CString UIActionEndMethod::GetActionText(unsigned flags) const
{
    return FormatStr(flags, u"};");
}

void UIActionCallFunctionNoXML::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_object.m_value);
    SerializeCString(ar, schema, m_function.m_value);
    SerializeCString(ar, schema, m_arguments.m_value);
    SerializeTail(ar, schema);
}

CString UIActionCallFunctionNoXML::GetActionText(unsigned flags) const
{
    CString text;
    if (!m_object.m_value.IsEmpty())
        AppendFormatStr(text, flags, u"%P.", &m_object);
    AppendFormatStr(text, flags, u"%Q%(%E);", &m_function, &m_arguments);
    ExportWarning(text, flags, 5);
    return text;
}

void UIActionCallFunctionNoXML::GetSaveAsWarningText(CString& text) const
{
    text = WarningPrefix() + LoadText("$$$/IDS_CALL_FUNCTION_ACTION=Call Function Action");
}

CString UIActionCallXMLFunction::GetActionText(unsigned flags) const
{
    UIActionParam name = m_function;
    const bool dotted = !name.m_value.IsEmpty() && name.m_value[0] == u'.';
    CString text;
    if (dotted || !m_object.m_value.IsEmpty())
        AppendFormatStr(text, flags, u"%P.", &m_object);
    if (dotted)
        name.m_value = name.m_value.Mid(1);
    AppendFormatStr(text, flags, u"%Q%(%E);", &name, &m_arguments);
    text.Replace(u">..", u">.");
    ExportWarning(text, flags, 5);
    return text;
}

// ---------------------------------------------------------------------------
// Classes, interfaces, packages, namespaces and imports

void UIActionClass::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeValue(ar, m_name);
    SerializeValue(ar, m_extends);
    SerializeValue(ar, m_implements);
    SerializeValue(ar, m_dynamic);
    if (schema >= 1)
        SerializeValue(ar, m_intrinsic);
    if (ar.IsLoading())
        CheckSchema(schema);
    SerializeTail(ar, schema);
}

CString UIActionClass::GetActionText(unsigned flags) const
{
    // The header line, built like the interface's: without it a converted
    // class would lose its name, base class and interfaces.
    CString text;
    if (!m_customAttr.IsEmpty())
        AppendFormatStr(text, flags, u"%s ", m_customAttr.GetString());
    if (m_dynamic)
        text += CString(u"dynamic ");
    if (m_intrinsic)
        text += CString(u"intrinsic ");
    AppendFormatStr(text, flags, u"class %s", m_name.GetString());
    if (!m_extends.IsEmpty())
        AppendFormatStr(text, flags, u" %K %s", 573, m_extends.GetString());
    if (!m_implements.IsEmpty())
        AppendFormatStr(text, flags, u" implements %s", m_implements.GetString());
    text += CString(u" {");
    return text;
}

const UIActionSchemas& UIActionInterface::Schemas() const
{
    return kFour;
}

void UIActionInterface::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeValue(ar, m_name);
    SerializeValue(ar, m_extends);
    if (ar.IsLoading())
        CheckSchema(schema);
    SerializeTail(ar, schema);
    if (schema >= 3)
        SerializeValue(ar, m_customAttr);
}

CString UIActionInterface::GetActionText(unsigned flags) const
{
    CString text;
    if (!m_customAttr.IsEmpty())
        AppendFormatStr(text, flags, u"%s ", m_customAttr.GetString());
    AppendFormatStr(text, flags, u"%K %s", 577, m_name.GetString());
    if (!m_extends.IsEmpty())
        AppendFormatStr(text, flags, u" %K %s", 573, m_extends.GetString());
    text += CString(u" {");
    return text;
}

void UIActionPackageDefinition::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    if (ar.IsLoading())
        CheckSchema(schema);
    if (schema >= 2) {
        // The block's two integers only.
        SerializeCString(ar, schema, m_name);
        SerializeValue(ar, m_reserved);
        SerializeValue(ar, m_impliedBrace);
    }
}

CString UIActionPackageDefinition::GetActionText(unsigned flags) const
{
    CString text = FormatStr(flags, u"%K %s", 585, m_name.GetString());
    text += CString(u"{");
    return text;
}

const UIActionSchemas& UIActionNamespaceDefinition::Schemas() const
{
    return kFour;
}

void UIActionNamespaceDefinition::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    if (ar.IsLoading())
        CheckSchema(schema);
    if (schema >= 2) {
        SerializeCString(ar, schema, m_name);
        SerializeValue(ar, m_reserved);
        SerializeValue(ar, m_impliedBrace);
    }
    if (schema >= 3) {
        SerializeValue(ar, m_value);
        SerializeValue(ar, m_attributes);
    }
}

CString UIActionNamespaceDefinition::GetActionText(unsigned flags) const
{
    CString text;
    if (!m_attributes.IsEmpty())
        text = m_attributes + CString(u" ");
    AppendFormatStr(text, flags, u"%K %s", 587, m_name.GetString());
    if (!m_value.IsEmpty())
        AppendFormatStr(text, flags, u"%s %s", u"=", m_value.GetString());
    return text;
}

CString UIActionConfigNamespaceDefinition::GetActionText(unsigned flags) const
{
    CString text;
    if (!m_attributes.IsEmpty())
        text = m_attributes + CString(u" ");
    if (m_value.IsEmpty()) {
        AppendFormatStr(text, flags, u"config %K %s;", 587, m_name.GetString());
    } else {
        AppendFormatStr(text, flags, u"config %K %s", 587, m_name.GetString());
        AppendFormatStr(text, flags, u"%s %s;", u"=", m_value.GetString());
    }
    return text;
}

void UIActionImport::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_path.m_value);
    SerializeTail(ar, schema);
}

CString UIActionImport::GetActionText(unsigned flags) const
{
    return FormatStr(flags, u"%K %s;", 579, m_path.m_value.GetString());
}

void UIActionImport::GetSaveAsWarningText(CString& text) const
{
    text = WarningPrefix() + CString(u"import");
}

// ---------------------------------------------------------------------------
// Exception handling

void UIActionException::GetSaveAsWarningText(CString& text) const
{
    text = WarningPrefix() + LoadText("$$$/IDS_EXCEPTION_HANDLING=Exception Handling");
}

void UIActionTry::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    if (ar.IsLoading())
        CheckSchema(schema);
    SerializeTail(ar, schema);
}

CString UIActionTry::GetActionText(unsigned flags) const
{
    CString text = FormatStr(flags, u"%K%{", 556);
    ExportWarning(text, flags, 7);
    return text;
}

CString UIActionFinally::GetActionText(unsigned flags) const
{
    CString text = FormatStr(flags, u"%K%{", 582);
    ExportWarning(text, flags, 7);
    return text;
}

void UIActionEndTry::Serialize(CArchive& ar)
{
    SerializeFieldless(ar);
}

CString UIActionEndTry::GetActionText(unsigned flags) const
{
    return m_errorText.IsEmpty() ? CString(u"}") : FormatStr(flags, u"%<}%>");
}

CString UIActionEndCatch::GetActionText(unsigned flags) const
{
    return UIActionEndTry::GetActionText(flags);
}

CString UIActionEndFinally::GetActionText(unsigned flags) const
{
    return UIActionEndTry::GetActionText(flags);
}

void UIActionCatch::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeValue(ar, m_variable.m_value);
    if (ar.IsLoading())
        CheckSchema(schema);
    SerializeTail(ar, schema);
}

CString UIActionCatch::GetActionText(unsigned flags) const
{
    CString text = FormatStr(flags, u"%K (%P)%{", 557, &m_variable);
    ExportWarning(text, flags, 7);
    return text;
}

void UIActionThrow::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeValue(ar, m_expr.m_value);
    if (ar.IsLoading())
        CheckSchema(schema);
    SerializeTail(ar, schema);
}

CString UIActionThrow::GetActionText(unsigned flags) const
{
    CString text = FormatStr(flags, u"%K %P;", 558, &m_expr);
    ExportWarning(text, flags, 7);
    return text;
}

void UIActionThrow::GetSaveAsWarningText(CString& text) const
{
    text = WarningPrefix() + LoadText("$$$/IDS_EXCEPTION_HANDLING=Exception Handling");
}

// ---------------------------------------------------------------------------
// Equality and named attributes

namespace {

// The other statement as this statement's class, or null.
template <class T>
const T* SameClass(const T& self, const UIAction* other)
{
    return other && typeid(*other) == typeid(self) ? static_cast<const T*>(other) : nullptr;
}

bool SameKind(const UIAction& self, const UIAction& other)
{
    return other.GetActionType() == self.GetActionType() && self.m_impliedBrace == (other.IsImpliedBrace() ? 1 : 0);
}

bool IsTrue(const CString& value)
{
    return value == CString(u"true");
}

}  // namespace

bool UIActionLoadMovie::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_url == o->m_url && m_location == o->m_location && m_method == o->m_method &&
           m_targetType == o->m_targetType && SameKind(*this, *o);
}

bool UIActionUnloadMovie::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_location == o->m_location && m_targetType == o->m_targetType && SameKind(*this, *o);
}

bool UIActionPrint::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_location == o->m_location && m_targetType == o->m_targetType && m_boundingBox == o->m_boundingBox &&
           m_asBitmap == o->m_asBitmap && SameKind(*this, *o);
}

bool UIActionTellTarget::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_target == o->m_target && SameKind(*this, *o);
}

bool UIActionWith::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_object == o->m_object && SameKind(*this, *o);
}

void UIActionWith::SetAttribute(const CString& name, const CString& value)
{
    if (name == CString(u"target"))
        m_object.SetValue(value);
}

bool UIActionOnMouseEvent::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_events == o->m_events && m_keyCode == o->m_keyCode && m_eventText == o->m_eventText &&
           SameKind(*this, *o);
}

bool UIActionOnSpriteEvent::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_events == o->m_events && SameKind(*this, *o);
}

bool UIActionVar::IsEqual(const UIAction* other) const
{
    // The const flag is not compared.
    const auto* o = SameClass(*this, other);
    return o && m_variables == o->m_variables && m_modifiers == o->m_modifiers && m_customAttr == o->m_customAttr &&
           SameKind(*this, *o);
}

void UIActionVar::SetAttribute(const CString& name, const CString& value)
{
    if (name == CString(u"attributes"))
        m_modifiers = 0;
    else if (name == CString(u"customAttr"))
        m_customAttr = value;
    else if (name == CString(u"variables"))
        m_variables.SetValue(value);
    else if (name == CString(u"kind"))
        m_isConst = value == CString(u"const") ? 1 : 0;
}

bool UIActionCloneSprite::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_target == o->m_target && m_newName == o->m_newName && m_depth == o->m_depth && SameKind(*this, *o);
}

bool UIActionRemoveSprite::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_target == o->m_target && SameKind(*this, *o);
}

bool UIActionDelete::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_target == o->m_target && SameKind(*this, *o);
}

void UIActionDelete::SetAttribute(const CString& name, const CString& value)
{
    if (name == CString(u"target"))
        m_target.SetValue(value);
}

bool UIActionInclude::IsEqual(const UIAction* other) const
{
    // The hash form is not compared.
    const auto* o = SameClass(*this, other);
    return o && m_path == o->m_path && SameKind(*this, *o);
}

void UIActionInclude::SetAttribute(const CString& name, const CString& value)
{
    if (name != CString(u"path"))
        return;
    CString path = value;
    path.TrimLeft(u'"');
    path.TrimRight(u'"');
    m_path.SetValue(path);
}

bool UIActionSwitch::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_condition == o->m_condition && SameKind(*this, *o);
}

void UIActionSwitch::SetAttribute(const CString& name, const CString& value)
{
    if (name == CString(u"condition"))
        m_condition.SetValue(value);
}

bool UIActionCase::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_condition == o->m_condition && m_bIsDefaultCase == o->m_bIsDefaultCase && SameKind(*this, *o);
}

void UIActionCase::SetAttribute(const CString& name, const CString& value)
{
    if (name == CString(u"condition"))
        SetCondition(value);
    else if (name == CString(u"bIsDefaultCase"))
        m_bIsDefaultCase = IsTrue(value);
}

bool UIActionInitClip::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_order == o->m_order && SameKind(*this, *o);
}

bool UIActionInvoke::IsEqual(const UIAction* other) const
{
    // Neither the type id nor the implied brace is compared.
    const auto* o = SameClass(*this, other);
    if (!o || m_methodString != o->m_methodString)
        return false;
    if (IsObjectForm() && !(m_object == o->m_object))
        return false;
    return !TakesArguments() || m_arguments == o->m_arguments;
}

bool UIActionMethod::IsEqual(const UIAction* other) const
{
    // The return type is not compared.
    const auto* o = SameClass(*this, other);
    return o && m_methodName == o->m_methodName && m_object == o->m_object && m_parameters == o->m_parameters &&
           SameKind(*this, *o);
}

bool UIActionCallFunctionNoXML::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_object == o->m_object && m_function == o->m_function && m_arguments == o->m_arguments &&
           SameKind(*this, *o);
}

bool UIActionCallXMLFunction::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_object == o->m_object && m_function == o->m_function && m_arguments == o->m_arguments &&
           m_textBefore + m_formattedText + m_textAfter == o->m_textBefore + o->m_formattedText + o->m_textAfter &&
           SameKind(*this, *o);
}

void UIActionCallXMLFunction::SetAttribute(const CString& name, const CString& value)
{
    if (name == CString(u"object"))
        m_object.SetValue(value);
    else if (name == CString(u"function"))
        m_function.SetValue(value);
    else if (name == CString(u"arguments"))
        m_arguments.SetValue(value);
}

bool UIActionClass::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_name == o->m_name && m_extends == o->m_extends && m_implements == o->m_implements &&
           m_dynamic == o->m_dynamic && m_intrinsic == o->m_intrinsic && m_customAttr == o->m_customAttr &&
           SameKind(*this, *o);
}

void UIActionClass::SetAttribute(const CString& name, const CString& value)
{
    if (name == CString(u"name"))
        m_name = value;
    else if (name == CString(u"extends"))
        m_extends = value;
    else if (name == CString(u"implements"))
        m_implements = value;
    else if (name == CString(u"customAttr"))
        m_customAttr = value;
    else if (name == CString(u"dynamic"))
        m_dynamic = IsTrue(value) ? 1 : 0;
    else if (name == CString(u"intrinsic"))
        m_intrinsic = IsTrue(value) ? 1 : 0;
}

bool UIActionInterface::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_name == o->m_name && m_extends == o->m_extends && SameKind(*this, *o);
}

void UIActionInterface::SetAttribute(const CString& name, const CString& value)
{
    if (name == CString(u"name"))
        m_name = value;
    else if (name == CString(u"extends"))
        m_extends = value;
    else if (name == CString(u"customAttr"))
        m_customAttr = value;
}

bool UIActionPackageDefinition::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_name == o->m_name && SameKind(*this, *o);
}

bool UIActionNamespaceDefinition::IsEqual(const UIAction* other) const
{
    // A configuration namespace equals only a configuration namespace.
    const UIAction* self = this;
    if (!other || typeid(*other) != typeid(*self))
        return false;
    return m_name == static_cast<const UIActionNamespaceDefinition*>(other)->m_name && SameKind(*this, *other);
}

void UIActionNamespaceDefinition::SetAttribute(const CString& name, const CString& value)
{
    if (name == CString(u"name"))
        m_name = value;
    else if (name == CString(u"attributes"))
        m_attributes = value;
    else if (name == CString(u"value"))
        m_value = value;
}

bool UIActionImport::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_path == o->m_path && SameKind(*this, *o);
}

void UIActionImport::SetAttribute(const CString& name, const CString& value)
{
    if (name == CString(u"path"))
        m_path.SetValue(value);
}

bool UIActionCatch::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_variable == o->m_variable && SameKind(*this, *o);
}

void UIActionCatch::SetAttribute(const CString& name, const CString& value)
{
    if (name == CString(u"variable"))
        m_variable.SetValue(value);
}

bool UIActionThrow::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_expr == o->m_expr && SameKind(*this, *o);
}

void UIActionThrow::SetAttribute(const CString& name, const CString& value)
{
    if (name == CString(u"expr"))
        m_expr.SetValue(value);
}
