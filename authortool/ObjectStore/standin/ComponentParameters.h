// Stand-in for the parameters a component instance holds: the values of
// its component's parameters as this instance sets them, and what the
// component's live preview answers about the instance. The component
// subsystem replaces this header's content; callers keep including it.
//
// The values are a parameter list of the component parameters
// (Components/UserProps.h). Synchronising an instance with its definition
// is not built yet, so it leaves the values as they are; the values are
// kept in memory only (the instances' stored forms do not carry them yet).
// No live preview runs, so an instance is a drop target only when told so.
#pragma once

#include <cstdint>
#include <string>

#include "Components/UserProps.h"
#include "mivrel/String.h"

class CArchive;
class CPropertySymbol;

// The parameter list of one component instance.
class CPropertyInstance
{
public:
    CPropertyInstance() = default;
    // Copies keep everything, the list's flag and change version included
    // (undo restores an instance through them).
    CPropertyInstance(const CPropertyInstance& other) = default;
    CPropertyInstance& operator=(const CPropertyInstance& other)
    {
        if (this != &other) {
            m_instanceProps = other.m_instanceProps;
            m_instanceProps.m_listFlag = other.m_instanceProps.m_listFlag;
            m_definition = other.m_definition;
            m_uniqueId = other.m_uniqueId;
            m_componentState = other.m_componentState;
            m_parameterText = other.m_parameterText;
            m_recordText = other.m_recordText;
            m_dropTarget = other.m_dropTarget;
        }
        return *this;
    }
    // The same values (identifiers included), flag and change version, and
    // the same other fields.
    bool operator==(const CPropertyInstance& other) const
    {
        return !(m_instanceProps != other.m_instanceProps) &&
               m_instanceProps.m_listFlag == other.m_instanceProps.m_listFlag &&
               m_instanceProps.m_changeVersion == other.m_instanceProps.m_changeVersion &&
               m_definition == other.m_definition && m_uniqueId == other.m_uniqueId &&
               m_componentState == other.m_componentState && m_parameterText == other.m_parameterText &&
               m_recordText == other.m_recordText && m_dropTarget == other.m_dropTarget;
    }

    // Brings the values in line with the component's definition; not built
    // yet, so nothing changes.
    void SyncWithDefinition(const CPropertySymbol&) {}
    // Whether the component's live preview takes dropped instances as
    // children (false unless set).
    bool IsDropTarget() const { return m_dropTarget; }
    void SetDropTarget(bool on) { m_dropTarget = on; }

    // The instance's parameter values; their change version is raised after
    // each change of a value.
    CUserProps m_instanceProps;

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
    bool m_dropTarget = false;
};
