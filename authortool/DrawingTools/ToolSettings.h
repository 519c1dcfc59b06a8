// The settings of a script-defined tool: the options its settings file
// declares, each a typed item with a label, a script variable name, its
// position in the file and a current value. Scripts read and write the
// values as properties of the tool object (GetJSVal, SetJSVal); the "Tool
// Settings" dialog edits them as texts (GetStringValue, SetValueFromString).
// Tool entries own their settings; the settings own their items.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <js/TypeDecls.h>
#include <js/Value.h>

#include "mivrel/String.h"

enum ToolSettingType : int {
    kToolSettingNone = -1,
    kToolSettingInteger = 0,
    kToolSettingDouble = 1,
    kToolSettingString = 2,
    kToolSettingUnused = 3,
    kToolSettingBoolean = 4,
    kToolSettingList = 5,
};

class CToolSettingItem
{
public:
    CToolSettingItem() = default;
    CToolSettingItem(const CString& name, const CString& variable, int index, ToolSettingType type)
        : type(type), name(name), variable(variable), index(index)
    {
    }
    CToolSettingItem(const CToolSettingItem&) = delete;
    CToolSettingItem& operator=(const CToolSettingItem&) = delete;
    virtual ~CToolSettingItem() = default;

    // A new item of the same kind and value (the caller owns it); null here.
    virtual CToolSettingItem* Copy() const { return nullptr; }
    virtual CString GetStringValue() const { return CString(); }
    virtual void SetValueFromString(const CString&) {}
    virtual void SetLimitValues(const CString&, const CString&) {}
    virtual JS::Value GetJSVal(JSContext*) const { return JS::Int32Value(-1); }
    virtual void SetJSVal(JSContext*, JS::HandleValue) {}

    ToolSettingType type = kToolSettingNone;
    CString name;
    CString variable;
    int index = 0;
};

class CIntegerToolSettingItem : public CToolSettingItem
{
public:
    CIntegerToolSettingItem(const CString& name, const CString& variable, int value, int index);
    CToolSettingItem* Copy() const override;
    CString GetStringValue() const override;
    // A text that is no integer gives 0; the result is clamped to the limits.
    void SetValueFromString(const CString& text) override;
    // Each non-empty text that is an integer becomes that limit.
    void SetLimitValues(const CString& min, const CString& max) override;
    JS::Value GetJSVal(JSContext* cx) const override;
    // Integers and numbers (truncated) are taken without clamping.
    void SetJSVal(JSContext* cx, JS::HandleValue value) override;

    int value = 0;
    int minValue = -65536;
    int maxValue = 65536;
};

class CDoubleToolSettingItem : public CToolSettingItem
{
public:
    CDoubleToolSettingItem(const CString& name, const CString& variable, double value, int index);
    CToolSettingItem* Copy() const override;
    CString GetStringValue() const override;
    void SetValueFromString(const CString& text) override;
    void SetLimitValues(const CString& min, const CString& max) override;
    JS::Value GetJSVal(JSContext* cx) const override;
    void SetJSVal(JSContext* cx, JS::HandleValue value) override;

    double value = 0;
    double minValue = -1e30;
    double maxValue = 1e30;
};

class CStringToolSettingItem : public CToolSettingItem
{
public:
    CStringToolSettingItem(const CString& name, const CString& variable, const CString& value, int index);
    CToolSettingItem* Copy() const override;
    CString GetStringValue() const override { return value; }
    void SetValueFromString(const CString& text) override { value = text; }
    JS::Value GetJSVal(JSContext* cx) const override;
    void SetJSVal(JSContext* cx, JS::HandleValue value) override;

    CString value;
};

class CBooleanToolSettingItem : public CToolSettingItem
{
public:
    CBooleanToolSettingItem(const CString& name, const CString& variable, bool value, int index);
    CBooleanToolSettingItem(const CString& name, const CString& variable, const CString& value, int index);
    CToolSettingItem* Copy() const override;
    CString GetStringValue() const override;
    // True for the "true" text in any letter case, false for anything else.
    void SetValueFromString(const CString& text) override;
    JS::Value GetJSVal(JSContext* cx) const override;
    void SetJSVal(JSContext* cx, JS::HandleValue value) override;

    bool value = false;
};

class CListToolSettingItem : public CToolSettingItem
{
public:
    CListToolSettingItem(const CString& name, const CString& variable, int index);
    CToolSettingItem* Copy() const override;
    // The chosen entry; empty while none is chosen.
    CString GetStringValue() const override;
    // Chooses the first entry equal to the text; none equal leaves no
    // entry chosen.
    void SetValueFromString(const CString& text) override;
    JS::Value GetJSVal(JSContext* cx) const override;
    // An array replaces the entries with its strings, a string chooses the
    // entry equal to it, a number the entry at that index.
    void SetJSVal(JSContext* cx, JS::HandleValue value) override;

    void AddString(const CString& text) { entries.push_back(text); }
    CString GetString(int i) const;
    // Clamped to the entries (0 for an empty list).
    void SetCurrentValue(int i);
    int GetCount() const { return static_cast<int>(entries.size()); }

    std::vector<CString> entries;
    int currentIndex = 0;
};

class CToolSettings
{
public:
    CToolSettings() = default;
    CToolSettings(const CToolSettings&) = delete;
    CToolSettings& operator=(const CToolSettings&) = delete;
    virtual ~CToolSettings() = default;

    // Stores the item (owned) under the variable, destroying one stored
    // there before.
    void AddItem(const CString& variable, CToolSettingItem* item);
    CToolSettingItem* GetItem(const CString& variable) const;
    // The item at that position of the file; null when none is.
    CToolSettingItem* GetItem(int index) const;
    int GetCount() const { return static_cast<int>(m_items.size()); }

    CString filePath;

private:
    std::map<CString, std::unique_ptr<CToolSettingItem>> m_items;
    // Position to item, for the dialog's look-ups.
    std::map<int, CToolSettingItem*> m_byIndex;
};

// The kind a "type" text declares ("Number", "Double", "String" or "ID",
// "Boolean", "Strings"; letter case counts); none for any other text.
ToolSettingType ToolSettingTypeOf(const CString& text);

// A whole number of the 32-bit range as the settings files write it
// (blanks around it allowed); false for any other text.
bool ParseToolSettingInteger(const CString& text, int& out);

// The localised "true" text of the settings files and dialog.
CString ToolSettingTrueText();
// A list attribute's entries: split at "," and "|", runs of separators
// counting as one.
std::vector<CString> SplitToolSettingList(const CString& text);

// The dialog description of the settings file (empty when it declares no
// property). Names, variables and entries are escaped for XML.
CString ConvertFlatXMLToXML2UI(const CString& path);
// The same of a file already read.
class CToolSettingsXML;
CString ConvertToolSettingsToXML2UI(const CToolSettingsXML& file);

// Shows the "Tool Settings" dialog for the settings; true when the user
// accepted it (the items then hold the dialog's values).
bool PostToolSettingsDialog(CToolSettings* settings);

// What shows a dialog description: 1 for OK (the values map then holds
// what the user entered, by control id), 0 for Cancel. The application
// installs it; without one no dialog is shown and nothing is accepted.
using ToolSettingsDialogRunner = std::function<int(const CString& description, std::map<CString, CString>& values)>;
void InstallToolSettingsDialogRunner(ToolSettingsDialogRunner runner);
