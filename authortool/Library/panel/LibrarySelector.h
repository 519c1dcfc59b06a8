// The document selector above a Library panel's tree: a popup listing the
// open drawings (each once, never one opened only as a library) that picks
// whose library the panel shows, a pin that keeps the panel on the picked
// document while others become active, and a button that opens one more
// Library panel. The popup is a general document selector; the library's
// variant shows empty titles as separators.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/UI_TarvelControls_Kesto/DocumentSelector.h"
#include "mivrel/String.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/ui/NodeBuilder.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/pellow/PanelFactory.h"

class CSketchDoc;

namespace tarvel {

class LibraryPanel;

// The Library panel's selector: an empty title is a separator.
class LibrarySelector : public KSASelector {
public:
    int FindLastDocIndex() override;
    bool IsSeparator(int index) override;
};

class LibrarySelectorToolbar : public nubraui::controls::UI_LayoutSubView {
public:
    // Made with a pin, a duplicate button and a selector of its own.
    LibrarySelectorToolbar();
    // Takes the pin ("libraryWindowPin"), the duplicate button
    // ("libraryWindowDuplicate") and the selector ("LibrarySelector") of a
    // built layout where it has them, then connects as below.
    virtual void InitControls(LibraryPanel* panel, nubraui::ui::UI_NodeBuilder& builder,
                              nubraui::ui::UI_ControlIdMap& ids);
    // Keeps the panel, fills the list from the open drawings and follows
    // the popup, the pin and the duplicate button.
    void InitControls(LibraryPanel* panel);

    void AddSketchDoc(CSketchDoc* doc);
    // Removing the pinned, selected document unpins.
    void RemoveSketchDoc(CSketchDoc* doc);
    void SelectSketchDoc(CSketchDoc* doc);
    bool IsDocPinned() const;
    void SetDocPinned(bool pinned);
    // The first of: the document's path, its title, the popup's text, or
    // "Selects library from open documents".
    void UpdateSelectorTooltip(CSketchDoc* doc);
    const std::u16string& GetSelectorTooltip() const { return m_tooltip; }
    void UpdatePinIconFromState();

    // The popup's choice goes to the panel (even while pinned: the pin then
    // holds the new choice).
    void LibrarySelectorChanged();
    // Unpinned, the panel shows the active document again.
    void PinButtonChanged();
    // One more Library panel at its default place, or the limit message
    // when ten are open.
    void CloneButtonChanged();

    LibrarySelector* GetSelector() const { return m_selector.get(); }
    UI_PictureButton_Kesto* GetPinButton() const { return m_pin.get(); }
    UI_PictureButton_Kesto* GetDuplicateButton() const { return m_duplicate.get(); }

private:
    std::shared_ptr<UI_PictureButton_Kesto> m_pin;
    std::shared_ptr<UI_PictureButton_Kesto> m_duplicate;
    std::shared_ptr<LibrarySelector> m_selector;
    LibraryPanel* m_panel = nullptr;
    std::u16string m_tooltip;
};

// The first Library panel id without an open panel; none when all ten are
// open.
std::optional<pellowhost::ITabType> GetUnusedLibraryPanelID();

} // namespace tarvel
