// The base of every modal dialog: a layout dialog engine object built from
// a named layout resource (type "ilsk") and a named property-model resource
// (type "pmod"). Launch runs the launch sequence and the modal window; the
// layout's actions "do_ok" and "do_cancel" become validation, response and
// closing. Dialogs override the hooks below.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Dialogs/DialogModel.h"
#include "nubraardwynilsk/Ilsk.h"

namespace tarvel::dialogs {

using CustomControlFactory = std::function<nubraardwynilsk::ClientWidgetAdapterP(
    const corvane::dictionary_t& parameters, const nubraardwynilsk::WidgetNode& node,
    const nubraardwynilsk::FactoryToken& token)>;
using CustomControlMap = std::map<corvane::name_t, CustomControlFactory>;

// The platform event hook installed on the window (does nothing).
void ClientOSEventFunc(void*);

class TarvelIlskDialog : public nubraardwynilsk::UI_Ilsk {
public:
    explicit TarvelIlskDialog(model::DialogModel* model);
    ~TarvelIlskDialog() override;

    // The engine calls it once the layout's nodes exist.
    void Initialize() override;
    virtual std::unique_ptr<std::istream> GetLayoutStream(std::u16string name);
    virtual void InitControls() {}
    virtual void ConnectControls() {}
    virtual void InitCustomControlMap(CustomControlMap&) {}
    virtual void InitExpandState(corvane::sheet_ptr) {}
    virtual bool IsExpandable() { return false; }
    // 1 puts Cancel before OK.
    virtual int GetButtonLayout() { return 0; }
    virtual void HandleOkButton(bool validated) {}
    virtual void HandleCancelButton() {}
    virtual void ChangeInitialFocus() {}
    virtual void ChangeInitialSize() {}
    virtual std::u16string ResolveVariable(std::u16string name) { return {}; }
    // True with the minimum width and height in `right` and `bottom`.
    virtual bool GetMinimumSize(nubraui::drawbot::RectT<int>& size) { return false; }
    virtual void ChangeMinimumSize();

    // Runs the dialog modally and returns when the window has closed. A
    // missing or unreadable resource shows nothing (the response stays 0;
    // GetLaunchError tells why).
    void Launch(std::u16string layoutName, std::u16string modelName, const char* titleKey);
    int GetResponse() const { return m_response; }
    void Close();
    // Accepts the dialog as if the layout's OK action had come.
    void TriggerCloseCallback();
    nubraui::controls::UI_DialogP GetParentDialog() const;
    void SetTitle(const char* key);
    const std::string& GetLaunchError() const { return m_launchError; }
    nubraui::controls::UI_DialogP GetWindow() const { return GetParentDialog(); }
    nubraardwynilsk::UI_NUBRAIlskRoot* GetRoot() const { return m_root; }

    // The named node as a T (null when missing; the core library's error
    // when it is of another kind).
    template <class T>
    std::shared_ptr<T> GetNode(const char* name) const
    {
        return nubraardwynilsk::GetUINodeAs<T>(*this, name);
    }

protected:
    void SetResponse(int response) { m_response = response; }
    void SetClientOSEvent(nubraui::controls::UI_Dialog::ClientOSEventFunc func) { m_clientOSEventFunc = func; }
    nubraardwynilsk::ClientWidgetAdapterP InstantiateCustomControl(const corvane::name_t& widget,
                                                                    const corvane::dictionary_t& parameters,
                                                                    const nubraardwynilsk::WidgetNode& node,
                                                                    const nubraardwynilsk::FactoryToken& token);
    // Reads a layout of the application's resources (for sub-views too).
    static std::optional<std::string> ReadLayoutResource(const std::string& name);

private:
    void ReviseButtonLayout();
    void HandleActionCallback(const corvane::name_t& action, const corvane::any_regular_t& value);
    corvane::any_regular_t VariableHandlerCallback(const corvane::name_t& name, const corvane::sheet_t* sheet);
    void Fail(const std::string& why);

    CustomControlMap m_customControls;
    bool m_mapFilled = false;
    model::DialogModel* m_model;
    nubraardwynilsk::UI_NUBRAIlskRoot* m_root = nullptr;
    int32_t m_response = 0;
    nubraui::controls::UI_Dialog::ClientOSEventFunc m_clientOSEventFunc = &ClientOSEventFunc;
    std::string m_launchError;
};

} // namespace tarvel::dialogs
