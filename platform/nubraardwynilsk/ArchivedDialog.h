// A dialog window built from a named layout (the toolkit's archived
// dialog): the layout's nodes become the window's content, found by name;
// Return, Escape and the close box reach overridable handlers. Besides the
// engine's own elements a layout may hold "progress_bar" (a progress bar).
#pragma once

#include <memory>
#include <string>

#include "nubraardwynilsk/Ilsk.h"
#include "nubraui/controls/Dialog.h"

namespace nubraardwynilsk {

class UI_ArchivedDialog : public nubraui::controls::UI_Dialog {
public:
    // Reads the layout through the loader; a missing or damaged layout
    // leaves an empty window (IsBuilt false, the reason in GetLastError).
    // The parent window is the platform's handle (the front chooses when
    // null); the last argument is kept for callers.
    UI_ArchivedDialog(const LayoutLoader& loader, const std::string& layoutName, std::u16string title,
                      void* parentWindow, bool);
    ~UI_ArchivedDialog() override;

    bool IsBuilt() const { return static_cast<bool>(m_root); }
    const std::string& GetLastError() const { return m_error; }
    void* GetParentWindow() const { return m_parentWindow; }
    // The node of that name in the layout, or null.
    nubraui::controls::UI_ViewP GetNode(const std::string& name) const;
    template <class T>
    std::shared_ptr<T> GetNodeAs(const std::string& name) const
    {
        return std::dynamic_pointer_cast<T>(GetNode(name));
    }

    // Return presses the default button, Escape the cancel button; the
    // close box closes the window as cancelled.
    virtual void OnReturnKey();
    virtual void OnEscapeKey();
    virtual void OnCloseButton();

    void RequestDefault() final { OnReturnKey(); }
    void RequestCancel() final { OnEscapeKey(); }
    void RequestClose() final { OnCloseButton(); }

private:
    UI_Ilsk m_engine;
    std::unique_ptr<UI_NUBRAIlskRoot> m_root;
    std::string m_error;
    void* m_parentWindow;
};

} // namespace nubraardwynilsk
