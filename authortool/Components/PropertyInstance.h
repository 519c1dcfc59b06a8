// The component side of a placed movie clip or compiled clip instance: the
// instance's own parameter values, the definition of its symbol, its name
// as the Properties panel edits it, its document-wide unique id and the
// state the Properties panel shows for its parameters.
//
// Whoever uses an instance's parameters calls SynchronizeParameters first,
// which brings the instance's list in line with the definition's.
#pragma once

#include <cstdint>
#include <string>

#include "Components/UserProps.h"
#include "mivrel/String.h"

class CArchive;
class CPicObj;
class CPicSwf;
class CPicSymbol;
class CPropertySymbol;
class IMovieBuilder;
class ScriptExporterFactory;

class CPropertyInstance
{
public:
    // What the Properties panel shows for the instance's parameters: not yet
    // decided, a plain instance, a component instance.
    enum ComponentPIState : int32_t { kPIStateUnset = 0, kPIStatePlain = 1, kPIStateComponent = 2 };

    // A movie clip instance or a compiled clip instance carries it.
    explicit CPropertyInstance(CPicSymbol* sprite) : m_sprite(sprite) {}
    explicit CPropertyInstance(CPicSwf* swfInstance) : m_swfInstance(swfInstance) {}
    // A detached copy (undo items keep one): every value, no carrier.
    CPropertyInstance(const CPropertyInstance& other);
    // Every value, the list's flag and change version included; the carrier
    // stays this record's own.
    CPropertyInstance& operator=(const CPropertyInstance& other);
    virtual ~CPropertyInstance() = default;

    // The same values (identifiers included), flag, change version, name,
    // texts, id, state and definition; the carriers are not compared.
    bool operator==(const CPropertyInstance& other) const;

    // True when the instance has at least one parameter value.
    virtual bool IsComponent() const { return m_instanceProps.GetCount() > 0; }
    virtual void ResetUniqueId() { m_uniqueId = 0; }
    virtual void SetUniqueId(unsigned id) { m_uniqueId = id; }
    // The stored id; otherwise the next id of the document page the
    // instance lies in, stored. 0 (nothing stored) outside a document page.
    virtual unsigned GetUniqueId();
    // Data bindings are not kept: always null.
    virtual void* GetBindingInfo() { return m_bindingInfo; }
    void DeleteBindings() {}

    void SetComponentPIState(ComponentPIState state) { m_componentPIState = state; }
    ComponentPIState GetComponentPIState() const { return m_componentPIState; }

    // Aligns the instance's parameters with the definition's: without a
    // definition nothing; with the list flag clear only when the definition
    // has no custom UI file and its parameters are locked.
    void SynchronizeParameters();

    // Schema u8 (1), unique id u32, the stored text (UTF-16). Any stored
    // schema above 1 raises the archive exception of cause 3.
    void Serialize(CArchive& ar);

    // Registers the exporter that writes the parameter script for the object
    // the builder added last; nothing without parameter values.
    void AddScriptExporters(IMovieBuilder* builder);
    // The exporter factory of the parameter script (set by the exporter).
    static ScriptExporterFactory* s_exporterFactory;

    // The carrier: the movie clip instance, or else the compiled clip one.
    CPicObj* GetCarrier() const;
    CPicSymbol* GetSprite() const { return m_sprite; }
    CPicSwf* GetSwfInstance() const { return m_swfInstance; }

    // A text of the carrying instance's folder element (property 8).
    const std::string& GetInstanceText() const { return m_instanceText; }
    void SetInstanceText(const std::string& text) { m_instanceText = text; }

    static const KsaSchemaTable verArray;

    CString m_instanceName;
    CUserProps m_instanceProps;
    // Set when the carrier is attached to its symbol or compiled clip,
    // cleared when it is detached; not owned.
    CPropertySymbol* m_definition = nullptr;

private:
    CPicSymbol* m_sprite = nullptr;
    CPicSwf* m_swfInstance = nullptr;
    std::string m_instanceText;
    void* m_bindingInfo = nullptr;

public:
    uint32_t m_uniqueId = 0;
    // Kept in the binary record; nothing else reads it.
    CString m_storedText;

private:
    ComponentPIState m_componentPIState = kPIStateUnset;
};
