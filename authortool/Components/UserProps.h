// Component parameters: NameValueInfo, one named parameter with its typed
// value, and CUserProps, the ordered list of them that a component
// definition holds with its defaults and a component instance with the
// author's values.
//
// A list's forms: its binary record, and "properties" XML (one "property"
// element with one "Inspectable" element per parameter), which the document
// folder stores and which Set reads back through CUserPropsParser.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Components/FArray.h"
#include "Components/ValueInfo.h"
#include "Utility/Hashing.h"
#include "mivrel/String.h"

class CArchive;
class CQXAFunctionArg;
class CStringArray;
class IStagePlayer;
class PlayerInstance;
class CUserProps;
class NameValueInfo;
struct ParameterScriptTarget;

// The record the script interface keeps for a parameter or an element it has
// wrapped; it derives its own.
class ParameterScriptRecord
{
public:
    virtual ~ParameterScriptRecord() = default;
};

// One element of an array-like value as scripts address it. Its index is
// the one it was first asked for, whatever happens to the value later.
class ValueInfo_ArrayElement
{
public:
    ValueInfo_ArrayElement(int index, NameValueInfo* owner) : m_index(index), m_owner(owner) {}

    int32_t m_index;
    NameValueInfo* m_owner;
    std::unique_ptr<ParameterScriptRecord> m_scriptData;
};

class NameValueInfo
{
public:
    NameValueInfo() = default;
    // Name, variable, value, identifier, owner, category and verbose; the
    // copy has no script record and an empty element cache.
    NameValueInfo(const NameValueInfo& other);
    // The same fields; the target's script record goes, its element cache
    // stays.
    NameValueInfo& operator=(const NameValueInfo& other);
    // Moves take the same fields and leave the script record and the
    // element cache as a copy does.
    NameValueInfo(NameValueInfo&& other) noexcept;
    NameValueInfo& operator=(NameValueInfo&& other) noexcept;

    // Empties name, variable and category, verbose 0, the value cleared.
    void Clear();
    // By category, then by name, both in natural order.
    bool operator<(const NameValueInfo& other) const;
    // Same name (exactly), same identifier when `compareIds`, equal values;
    // variable, category and verbose are not compared.
    bool IsEqual(const NameValueInfo& other, signed char compareIds) const;
    // Appends the parameter's "Inspectable" element (its identifier last,
    // as "uuid") and a line feed; true.
    bool ExportXML(CString& out, bool encode);
    // The variable, or the name when the variable is empty.
    const CString& GetVariableOrName() const { return m_variable.IsEmpty() ? m_name : m_variable; }

    // Schema u8, name, the value's record, from 1 the variable and the
    // identifier, from 3 the category and verbose i32. A schema above 3
    // raises the archive exception of cause 3.
    void Serialize(CArchive& ar);
    static void SerializeCString(CArchive& ar, int schema, CString& text);
    // Nothing to warn of for any version.
    bool GetSerializeWarning(int documentVersion, CStringArray& warnings) { return false; }
    // The element object of `index`, made on the first request and kept as
    // long as the parameter lives.
    ValueInfo_ArrayElement* GetValueInfo_ArrayElement(int index);

    // The identifier (the variable, or the name) and the value as two player
    // values of ExternalInterface XML; with `asProperties` as the "name" and
    // "value" properties of an object.
    CString GetExternalInterfaceXML(bool asProperties) const;
    // The identifier and the value's XML as two string atoms of the player.
    void GetPropValueAtoms(long long& nameAtom, long long& valueAtom, IStagePlayer* player) const;

    // The element's opening up to its value: name, variable, category and
    // verbose attributes.
    void ExportXMLStart(CString& out) const;

    static const KsaSchemaTable verArray;
    static constexpr uint8_t m_UnicodeKSAVersion = 2;

    CString m_name;
    CString m_variable;
    ValueInfo m_value;
    KestoUUID m_uuid;
    CString m_category;
    int32_t m_verbose = 0;
    CUserProps* m_owner = nullptr;
    std::map<int, std::shared_ptr<ValueInfo_ArrayElement>> m_elements;
    std::unique_ptr<ParameterScriptRecord> m_scriptData;
};

class CUserProps
{
public:
    using ParameterArray = components::FArray<NameValueInfo>;

    // Empty, list flag 1, change version 0.
    CUserProps() = default;
    // A copy of every field, the list flag and change version included.
    CUserProps(const CUserProps& other) = default;
    // Unless the same list: this list cleared (flag 0) takes copies of the
    // other's parameters and its change version.
    CUserProps& operator=(const CUserProps& other);
    ~CUserProps() { Clear(); }

    int GetCount() const { return m_params.m_count; }
    NameValueInfo& operator[](int index) { return m_params[index]; }
    const NameValueInfo& operator[](int index) const { return m_params[index]; }

    // ----- Editing (positions are the caller's to keep within the list)
    // Removes every parameter; the flag becomes 0, the change version stays.
    void Clear();
    void UpdateChangeVersion() { ++m_changeVersion; }
    // A copy appended; the parameter may be one of this list.
    void Push(const NameValueInfo* parameter);
    // A copy inserted at `index` (0 to the count).
    void Insert(int index, const NameValueInfo* parameter);
    // Removes the parameter at `index`; returns the new count.
    int Delete(int index);
    // Exchanges two parameters.
    void Move(int a, int b);
    // This list cleared takes copies of the other's parameters; the change
    // version rises by 1.
    void Set(CUserProps* other);

    // ----- Whole lists from outside (UserPropsSync.cpp)
    // Rebuilds this (an instance's) list in the order of `definition`: each
    // definition parameter takes the value of the first parameter here of
    // its value type that has its name or its variable (either not empty)
    // or its identifier, which is then used up; the others take the
    // definition's default (the video skin settings for the video playback
    // component's skin parameters). Parameters the definition lacks go. The
    // flag becomes 0; the change version stays.
    void SynchronizeTo(const CUserProps& definition);

    // The "onUpdate" call with every parameter, as a custom panel takes it.
    CString GetUpdateInvokeXML() const;
    // Sends it to the player; true when the player returned a result
    // (defined with the player, in kesto_TestMovie).
    bool GetViaExternalInterface(PlayerInstance* player) const;
    // Values a movie handed back: an array of alternating names and values;
    // each name gives the first parameter of that name its value. Anything
    // but an array changes nothing; an array raises the change version.
    void Set(const CQXAFunctionArg* answer);

    // ----- Comparison
    // The same list, or as many parameters, pairwise equal in order.
    bool IsEqual(const CUserProps& other, signed char compareIds) const;
    bool operator!=(const CUserProps& other) const { return !IsEqual(other, 1); }

    // ----- Properties XML
    // "   <property id=\"...\">\n", the parameter's element, "   </property>\n"
    // for each parameter, as UTF-8; empty for an empty list. The element
    // ends with the parameter's identifier ("uuid"), so that a list read
    // back from a document folder keeps the identifiers its binary record
    // keeps: an instance's parameters stay matched to their definition's
    // when both are renamed.
    std::string Get(bool encode);
    // Replaces the list from properties XML (UserPropsParser.cpp). An empty
    // text changes nothing. Otherwise the list takes the parameters read, in
    // order (sorted when asked), its flag becomes 0 and its change version
    // rises by 1; text that is not well-formed XML changes nothing and gives
    // false, with the parser's message in `error` when given.
    bool Set(const std::string& utf8, bool escapedCommas, bool sort, CString* error = nullptr);

    // ----- Binary record
    // Schema u8, count i32, the parameter records (schema 0: a type i32, the
    // name and the value text), from schema 2 the list flag i32. A schema
    // above 2 raises the archive exception of cause 3 once the parameters are
    // read; a count beyond the data raises it at once.
    void Serialize(CArchive& ar);
    // Asks every parameter; none ever has a warning.
    bool GetSerializeWarning(int documentVersion, CStringArray& warnings);

    // Numbers the collection variables of the script an export generates.
    // The script that gives the instance at `instancePath` (a dotted name;
    // null or empty for the bare names) its values for the target movie:
    // below player 5 nothing (and the set-variable warning unless
    // `compareOnly`); for ActionScript 1 and 2 a clip event handler, for 3
    // the assignments between the two settings of the instance's
    // "componentInspectorSetting". With `defaults` and `allDefault`, the flag
    // tells whether every value equals its counterpart in `defaults`.
    // Collections are numbered from s_collectionCount, which advances, or
    // from 0 within the call with `compareOnly`.
    CString GetActionString(const ParameterScriptTarget& target, signed char compareOnly, const char16_t* instancePath,
                            const CUserProps* defaults, signed char* allDefault) const;

    static void ResetCollectionCount() { s_collectionCount = 0; }

    static int32_t s_collectionCount;
    static const KsaSchemaTable verArray;

    ParameterArray m_params;
    int32_t m_listFlag = 1;
    int32_t m_changeVersion = 0;
};
