// The target popup of an ActionScript file's editor toolbar: the drawings
// of the open stage tabs by name, disabled while there are none. Until the
// user picks one it follows the active drawing; a drawing that closes or is
// unlinked leaves the list.
#pragma once

#include "ui/UI_TarvelControls_Kesto/DocumentSelector.h"
#include "orrin/AppBase.h"
#include "orrin/Messaging.h"
#include "AppMessages/Messages.h"

class CSketchDoc;

namespace kestoauth {

class ActionscriptFileTargetSelector : public tarvel::KSASelector {
public:
    ActionscriptFileTargetSelector();
    ~ActionscriptFileTargetSelector() override;

    // Fills the list from the open stage tabs and selects the active
    // drawing (nothing when it is not listed).
    void Initialize();
    // A drawing closing leaves the list and the first listed is selected;
    // a drawing becoming active joins the list and is selected.
    void ListenToMessage(const orrin::app::DocStatusMessage& message, CSketchDoc* document);
    // The selected drawing; none when nothing is selected.
    CSketchDoc* GetTargetDocument();
    // From now on unlinked drawings no longer reach this popup (its script
    // file is closing).
    void DisableUnlinkListener() { m_unlinkListener.SetEnabled(false); }

private:
    // The active drawing, else the drawing of the stage tab touched last.
    CSketchDoc* LastActiveSketchDoc();

    struct UnlinkListener : orrin::messaging::Listener<const kestopro::messaging::UnlinkKsDocumentMessage&> {
        explicit UnlinkListener(ActionscriptFileTargetSelector& popup) : owner(popup) {}
        void ListenToMessage(const kestopro::messaging::UnlinkKsDocumentMessage& message) override;
        ActionscriptFileTargetSelector& owner;
    };
    UnlinkListener m_unlinkListener{*this};
};

// The drawing of a document when it is a drawing document; none otherwise.
CSketchDoc* SketchDocOf(orrin::document::DocumentInterface* document);

} // namespace kestoauth
