// The pages of the Preferences dialog: each is a descriptor (label, layout,
// page type), a model that reads the preferences when a dialog run starts
// and writes them on OK, and a view that shows the model in the page's
// controls. The model records the values it read; a save logs one usage
// event ("Pref Changed <section>::<key>") for every recorded value the user
// changed.
#pragma once

#include <map>
#include <memory>

#include "Dialogs/TarvelMultiViewDialog.h"
#include "mivrel/String.h"

namespace tarvel::model {

// The page a Preferences dialog opens on (the descriptor's m_pageID).
enum PrefPageType : unsigned {
    kPrefPageGeneral = 0,
    kPrefPageDrawing = 1,
    kPrefPageCodeEditor = 2,
    kPrefPageText = 4,
    kPrefPageSyncSettings = 5,
};

class PrefsPageInfo : public SubViewInfo {
public:
    PrefsPageInfo() = default;
    // The label of the localised key, the layout and the page type.
    PrefsPageInfo(const char* labelKey, const char16_t* layout, PrefPageType page);
    ~PrefsPageInfo() override = default;
    virtual int GetType() const { return m_type; }
    virtual bool IsEnabled() const { return m_enabled; }
    virtual void SetEnabled(bool enabled) { m_enabled = enabled; }
    virtual bool HasHelpURL() const { return !m_helpURL.IsEmpty(); }
    virtual CString GetHelpURL() const { return m_helpURL; }

    int m_type = 0;
    bool m_enabled = true;
    CString m_helpURL;
};

class PrefsPageModel : public SubViewModel {
public:
    explicit PrefsPageModel(PrefsPageInfo* info) : SubViewModel(info) {}
    ~PrefsPageModel() override = default;

    // A dialog run: InitPrefsSettings, then ValidatePrefsSettings and
    // SavePrefsSettings on OK, or ExecuteCancel.
    virtual void InitPrefsSettings() {}
    virtual void SavePrefsSettings() {}
    // Reset: the defaults into the model (nothing is written).
    virtual void RevertPrefsSettings() {}
    virtual bool CanRevertPrefsSettings() { return false; }
    virtual void ExecuteCancel() {}
    virtual bool ValidatePrefsSettings() { return true; }

    PrefsPageInfo* GetPageInfo() const { return static_cast<PrefsPageInfo*>(GetInfo()); }

    // "<section>::<key>", the name of a recorded value and of its event.
    static CString RecordKey(const char16_t* section, const char16_t* key);

    // Records the value read (replacing an earlier record).
    void SaveProfileIntForCheck(const char16_t* section, const char16_t* key, int value);
    void SaveProfileStrForCheck(const char16_t* section, const char16_t* key, const CString& value);
    // One usage event when a value is recorded under the key and differs
    // from `value` (texts compared exactly); a key never recorded logs
    // nothing. The record stays as it is.
    void CheckAndLogPemblyEventInt(const char16_t* section, const char16_t* key, int value);
    void CheckAndLogPemblyEventIntStr(const char16_t* section, const char16_t* key, int value)
    {
        CheckAndLogPemblyEventInt(section, key, value);
    }
    void CheckAndLogPemblyEventStrStr(const char16_t* section, const char16_t* key, const CString& value);
    // As the text check; the event's name ends in " Color".
    void CheckAndLogPalEntryPemblyEventStr(const char16_t* section, const char16_t* key, const CString& value);
    // The check of the text now stored under the key.
    void CheckAndLogPalEntryStr(const char16_t* section, const char16_t* key, const char16_t* defaultValue);
    // Writes the preference, then checks it.
    void WriteProfileInt(const char16_t* section, const char16_t* key, int value);
    void WriteProfileString(const char16_t* section, const char16_t* key, const CString& value);
    // Stores a warning's don't-show-again state (by its title key) and logs
    // "Pref Changed ::<key>" when it changed.
    void CheckAndLogWarningState(const char* warningKey, bool state);

    const std::map<CString, int>& RecordedInts() const { return m_ints; }
    const std::map<CString, CString>& RecordedStrings() const { return m_strings; }

private:
    static void LogChange(const CString& recordKey, const char16_t* suffix);

    std::map<CString, int> m_ints;
    std::map<CString, CString> m_strings;
};

} // namespace tarvel::model

namespace nubraui::controls {
class UI_HotTextNumber;
}

namespace tarvel::dialogs {

// A number field's value held to the field's range (its minimum when it is
// no number), then truncated toward zero.
int HeldNumberValue(const nubraui::controls::UI_HotTextNumber& field);

class PrefsPageView : public SubViewPage {
public:
    explicit PrefsPageView(model::PrefsPageInfo* info) : SubViewPage(info) {}
    ~PrefsPageView() override = default;

    // Once per dialog run, after the page's sub-view was inserted:
    // InitControls, then ConnectControls.
    void Initialize(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container);
    void SetModel(model::PrefsPageModel* model) { m_model = model; }
    model::PrefsPageModel* GetModel() const { return m_model; }
    model::PrefsPageInfo* GetPageInfo() const { return static_cast<model::PrefsPageInfo*>(GetInfo()); }

    // EnableControls, then UpdateControls.
    void RefreshControls(bool all) override
    {
        EnableControls(all);
        UpdateControls(all);
    }

protected:
    model::PrefsPageModel* m_model = nullptr;
};

} // namespace tarvel::dialogs
