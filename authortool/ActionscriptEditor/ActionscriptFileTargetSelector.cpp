/*
 * Keeps the popup's list of drawings and its selection in step with the open documents. Initialize
 * fills the list and picks a first entry; after that, status messages add, remove and select
 * drawings, while the unlink listener attached in the constructor only removes them.
 * GetTargetDocument reads the choice back through the selected index.
 */
#include "ActionscriptEditor/ActionscriptFileTargetSelector.h"

#include "Application/Application.h"
#include "AppDocuments/KsDocument.h"

namespace kestoauth {

CSketchDoc* SketchDocOf(orrin::document::DocumentInterface* document)
{
    // The cast gives null for other kinds of document and for null itself, so callers need no
    // check of their own.
    auto* ks = dynamic_cast<kestopro::KsDocument*>(document);
    return ks ? ks->GetSketchDoc() : nullptr;
}

ActionscriptFileTargetSelector::ActionscriptFileTargetSelector()
{
    kestopro::messaging::GetUnlinkKsDocumentMessageBroadcaster().AddListener(m_unlinkListener);
}

ActionscriptFileTargetSelector::~ActionscriptFileTargetSelector()
{
    // The listener refers back to this popup and must not be called once it is gone.
    m_unlinkListener.StopListening();
}

void ActionscriptFileTargetSelector::Initialize()
{
    PopulateDocList();
    if (GetCount() == 0) {
        SetValue(-1);
        return;
    }
    SelectSketchDoc(LastActiveSketchDoc());
}

CSketchDoc* ActionscriptFileTargetSelector::LastActiveSketchDoc()
{
    kestopro::Application* app = kestopro::Application::Get();
    if (!app)
        return nullptr;
    if (CSketchDoc* active = SketchDocOf(app->GetActiveKsDocument()))
        return active;
    // A script tab is active: the drawing of the stage tab touched last.
    CSketchView* stage = app->GetActiveSketchView();
    // Without a stage view the loop ends before its first pass.
    for (int i = 0; stage && i < GetCount(); ++i)
        if (app->GetSketchViewForSketchDoc(GetDocAtIndex(i)) == stage)
            return GetDocAtIndex(i);
    return nullptr;
}

void ActionscriptFileTargetSelector::ListenToMessage(const orrin::app::DocStatusMessage& message,
                                                     CSketchDoc* document)
{
    if (!document)
        return;
    if (message.IsClosing()) {
        // Removal comes first; otherwise index 0 could still be the closing drawing.
        RemoveSketchDoc(document);
        SelectSketchDoc(GetDocAtIndex(0));
    } else if (message.BecameActive()) {
        AddSketchDoc(document);
        SelectSketchDoc(document);
    }
}

CSketchDoc* ActionscriptFileTargetSelector::GetTargetDocument()
{
    return GetDocAtIndex(GetSelectedIndex());
}

void ActionscriptFileTargetSelector::UnlinkListener::ListenToMessage(
    const kestopro::messaging::UnlinkKsDocumentMessage& message)
{
    owner.RemoveSketchDoc(SketchDocOf(message.document));
}

} // namespace kestoauth
