// Stand-in for the parameters a component instance holds: the values of
// its component's parameters as this instance sets them, and what the
// component's live preview answers about the instance. The component
// subsystem replaces this header's content; callers keep including it.
//
// The stand-in's component definitions hold no parameters (see
// ComponentDefinition.h), so synchronising an instance with its definition
// leaves the values as they are; the values are kept in memory only (the
// instances' stored forms do not carry them yet). No live preview runs, so
// an instance is a drop target only when told so.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mivrel/String.h"

class CArchive;
class CPropertySymbol;

// One parameter: the script variable it sets and the name it is shown by,
// its value type and its value as text.
class CPropertyValue
{
public:
    static constexpr int kBooleanValue = 7;

    CPropertyValue() = default;
    CPropertyValue(const CString& variableName, const CString& name, const CString& value, int valueType = 0)
        : m_variableName(variableName), m_name(name), m_valueType(valueType), m_value(value)
    {
    }
    bool operator==(const CPropertyValue&) const = default;

    // The variable name, or the shown name when the variable name is empty.
    const CString& Key() const { return m_variableName.IsEmpty() ? m_name : m_variableName; }
    bool GetBool() const { return m_value == CString(u"true"); }
    // The value becomes a boolean one.
    void SetBool(bool on)
    {
        m_valueType = kBooleanValue;
        m_value = CString(on ? u"true" : u"false");
    }

    CString m_variableName;
    CString m_name;
    int m_valueType = 0;
    CString m_value;
};

// The parameter list of one component instance.
class CPropertyInstance
{
public:
    bool operator==(const CPropertyInstance&) const = default;

    // Brings the values in line with the component's definition; the
    // stand-in's definitions hold none, so nothing changes.
    void SyncWithDefinition(const CPropertySymbol&) {}
    // Raised after each change of a value.
    void ValuesChanged() { ++m_changeVersion; }
    uint32_t GetChangeVersion() const { return m_changeVersion; }
    // Whether the component's live preview takes dropped instances as
    // children (false unless set).
    bool IsDropTarget() const { return m_dropTarget; }
    void SetDropTarget(bool on) { m_dropTarget = on; }

    std::vector<CPropertyValue> m_values;

    // ----- Compiled clip instances: the definition the instance follows
    // (not owned, or null), its unique id, the state the property
    // inspector shows (0 unset, 1 plain, 2 component), the parameter text
    // of a document folder (UTF-8, kept as read) and the text of the
    // binary record (kept as read).
    void SynchronizeParameters()
    {
        if (m_definition)
            SyncWithDefinition(*m_definition);
    }
    // No data bindings are kept.
    void DeleteBindings() {}
    // Schema u8 (1), unique id u32, text. A schema above 1 raises the
    // archive exception of cause 3.
    void Serialize(CArchive& ar);
    const CPropertySymbol* m_definition = nullptr;
    uint32_t m_uniqueId = 0;
    int32_t m_componentState = 0;
    std::string m_parameterText;
    CString m_recordText;

private:
    uint32_t m_changeVersion = 0;
    bool m_dropTarget = false;
};
