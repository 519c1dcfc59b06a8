// The Library panel of a document file opened only as a library (File >
// Import > Open External Library...): it owns the invisibly opened document,
// shows its library (nothing in it can be changed; items drag into other
// documents), is named after the file, keeps the file's path in the
// workspace and opens the file again when the workspace comes back. Closing
// the panel closes its document.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Library/panel/LibraryPanel.h"
#include "revozodod/PropList.h"
#include "AppMessages/Messages.h"

namespace tarvel {

class ExternalLibraryPanel : public LibraryPanel,
                             public orrin::messaging::Listener<const kestopro::messaging::SetKsDocForExternalLibrary&> {
public:
    static constexpr pellowhost::ITabType kFirstID = 278;
    static constexpr pellowhost::ITabType kLastID = 378;
    // The workspace key of the shown file's path.
    static constexpr const char* kExtLibKSAPathPropertyKey = "ExtLibKSAPathPropertyKey";

    ExternalLibraryPanel(pellowhost::ITabType tabType, std::u16string title);
    ~ExternalLibraryPanel() override;
    static pellowhost::PanelRef Make(pellowhost::ITabType tabType, std::u16string title);

    void FinishCreate() override;
    bool ShouldGrayForView() override { return false; }
    void DoLoadStateData(const revozodod::proplist::PropList& list) override;
    void DoSaveStateData(revozodod::proplist::PropList& list) override;
    std::u16string GetHelpID() override { return u"HELPID_PANEL_LIBRARYEXTERNAL"; }
    bool ObliterateWhenClosed() override { return true; }
    void DestroyYourself() override;
    void ListenToMessage(const kestopro::messaging::SetKsDocForExternalLibrary& message) override;
    using LibraryPanel::ListenToMessage;

    // Whether a saved state names a file that can be shown again: a regular
    // file ending ".ksa" or ".xks".
    static bool IsKSAPathValid(const revozodod::proplist::PropList* list);
    // The first id from 278 to 378 without a panel; none when all are
    // taken.
    static std::optional<pellowhost::ITabType> GetUnusedExternalLibraryPanelID();

    void SetExternalPath(const std::u16string& path);
    const std::u16string& GetExternalPath() const { return m_externalPath; }
    bool IsWaiting() const { return m_waiting; }
    kestopro::KsDocument* GetOwnedDocument() const { return m_owned.get(); }

private:
    void CloseOwned();

    std::unique_ptr<kestopro::KsDocument> m_owned;
    bool m_waiting = true;
    std::u16string m_externalPath;
};

// Lets the panel factory build the external Library panels, and File >
// Import > Open External Library... open a file into one.
void RegisterExternalLibraryPanels();
// Opens the file as a library in a new external Library panel; false when
// no id is free or the file cannot be read (the panel is then closed).
bool OpenFileAsLibrary(const std::u16string& path);

} // namespace tarvel
