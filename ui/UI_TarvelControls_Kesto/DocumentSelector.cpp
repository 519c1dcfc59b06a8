/*
 * Keeps a popup in step with a list of open drawings, where an item's index and its drawing's
 * index in the list are the same number. Changes go to the model first; the popup is then rebuilt
 * from it and enabled only when the list has entries. Titles are not stored with the drawings but
 * read from the application at each rebuild.
 */
#include "ui/UI_TarvelControls_Kesto/DocumentSelector.h"

#include <algorithm>

#include "AppFramework/SketchDoc.h"
#include "Application/Application.h"
#include "AppDocuments/KsDocument.h"

namespace tarvel {

// ----- The model

void KSASelectorModel::AddSketchDoc(CSketchDoc* doc)
{
    if (doc && std::find(m_docs.begin(), m_docs.end(), doc) == m_docs.end())
        m_docs.push_back(doc);
}

void KSASelectorModel::RemoveSketchDoc(CSketchDoc* doc)
{
    if (doc)
        m_docs.erase(std::remove(m_docs.begin(), m_docs.end(), doc), m_docs.end());
}

void KSASelectorModel::PopulateDocList()
{
    // Cleared before the application is looked up, so without an application the list ends up
    // empty rather than stale.
    m_docs.clear();
    kestopro::Application* app = kestopro::Application::Get();
    if (!app)
        return;
    std::vector<kestopro::BaseDocument*> open;
    app->GetAllOpenDocuments(open);
    for (kestopro::BaseDocument* base : open)
        if (auto* ks = dynamic_cast<kestopro::KsDocument*>(base))
            if (CSketchDoc* doc = ks->GetSketchDoc(); doc && app->GetSketchViewForSketchDoc(doc))
                AddSketchDoc(doc);
}

// ----- The selector

KSASelector::KSASelector()
{
    SetValue(-1);
    SetEnabled(false);
}

std::u16string KSASelector::TitleOf(CSketchDoc* doc)
{
    kestopro::Application* app = kestopro::Application::Get();
    kestopro::KsDocument* ks = app && doc ? app->GetKsDocumentForSketchDoc(doc) : nullptr;
    // A drawing without a document gets an empty title but still an item, which keeps item and
    // list indexes aligned.
    return ks ? ks->GetTitle() : std::u16string();
}

void KSASelector::GetTipText(CString& text)
{
    // `text` stays as the caller passed it when the value is mixed or the index is outside the
    // items, for example -1.
    if (!IsValueUnknown()) {
        const int index = GetSelectedIndex();
        if (index >= 0 && static_cast<size_t>(index) < GetItems().size())
            text = CString(GetItems()[static_cast<size_t>(index)].c_str());
    }
}

void KSASelector::AddSketchDoc(CSketchDoc* doc)
{
    m_model.AddSketchDoc(doc);
    RebuildPopup();
    SetEnabled(GetCount() > 0);
}

void KSASelector::RemoveSketchDoc(CSketchDoc* doc)
{
    const int index = doc ? FindDocIndex(doc) : -1;
    if (index < 0)
        return;
    // Read before the rebuild, which empties the popup. With four drawings and value 2, removing
    // index 0 gives value 1, the same drawing as before.
    const int value = GetSelectedIndex();
    m_model.RemoveSketchDoc(doc);
    RebuildPopup();
    const int count = GetCount();
    if (value > 0 && index < value && count > 0)
        SetValue(value - 1);
    SetEnabled(count > 0);
}

void KSASelector::SelectSketchDoc(CSketchDoc* doc)
{
    SetValue(doc ? FindDocIndex(doc) : -1);
}

void KSASelector::UpdateSketchDocName(CSketchDoc* doc)
{
    // The rebuild reads every title again, so the new name needs no passing on; a drawing not in
    // the list changes nothing.
    if (FindDocIndex(doc) >= 0)
        RebuildPopup();
}

void KSASelector::PopulateDocList()
{
    m_model.PopulateDocList();
    RebuildPopup();
    SetEnabled(GetCount() > 0);
}

int KSASelector::FindDocIndex(CSketchDoc* doc)
{
    const std::vector<CSketchDoc*>& docs = m_model.GetDocs();
    const auto found = std::find(docs.begin(), docs.end(), doc);
    return doc && found != docs.end() ? static_cast<int>(found - docs.begin()) : -1;
}

int KSASelector::FindDocIndex(CSketchDoc* doc, const CString&, int)
{
    return FindDocIndex(doc);
}

int KSASelector::FindLastDocIndex()
{
    return static_cast<int>(m_model.GetDocs().size()) - 1;
}

int KSASelector::GetCount()
{
    return static_cast<int>(m_model.GetDocs().size());
}

CSketchDoc* KSASelector::GetDocAtIndex(int index)
{
    return index >= 0 && index < GetCount() ? m_model.GetDocs()[static_cast<size_t>(index)] : nullptr;
}

bool KSASelector::IsSeparator(int)
{
    return false;
}

void KSASelector::RebuildPopup()
{
    RemoveAllItems();
    for (int i = 0; i < GetCount(); ++i)
        if (CSketchDoc* doc = GetDocAtIndex(i))
            AddItem(TitleOf(doc));
    Redraw();
}

} // namespace tarvel
