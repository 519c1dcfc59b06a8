// A popup listing the open drawings (each once, in the application's
// order) by their titles: the document selectors of the Library panel and
// of a script file's editor build on it.
#pragma once

#include <string>
#include <vector>

#include "mivrel/String.h"
#include "nubraui/controls/Controls.h"

class CSketchDoc;

namespace tarvel {

// An ordered list of drawings, without repeats or nulls (not owned).
class KSASelectorModel {
public:
    virtual ~KSASelectorModel() = default;
    virtual void AddSketchDoc(CSketchDoc* doc);
    virtual void RemoveSketchDoc(CSketchDoc* doc);
    // The open drawings that have a stage, in the application's order.
    virtual void PopulateDocList();
    const std::vector<CSketchDoc*>& GetDocs() const { return m_docs; }

private:
    std::vector<CSketchDoc*> m_docs;
};

// A popup over a model: its items are the documents' titles in order, its
// value the selected index (-1: none). Disabled while the list is empty.
class KSASelector : public nubraui::controls::UI_Popup {
public:
    KSASelector();
    // The popup's current text, unless it shows no single value.
    virtual void GetTipText(CString& text);
    virtual void AddSketchDoc(CSketchDoc* doc);
    // The same document stays selected when one before it leaves.
    virtual void RemoveSketchDoc(CSketchDoc* doc);
    virtual void SelectSketchDoc(CSketchDoc* doc);
    virtual void UpdateSketchDocName(CSketchDoc* doc);
    virtual void PopulateDocList();
    virtual int FindDocIndex(CSketchDoc* doc);
    virtual int FindDocIndex(CSketchDoc* doc, const CString& name, int number);
    virtual int FindLastDocIndex();
    virtual int GetCount();
    virtual CSketchDoc* GetDocAtIndex(int index);
    virtual bool IsSeparator(int index);
    virtual void RebuildPopup();

    int GetSelectedIndex() const { return static_cast<int>(GetValue()); }
    // A document's title as the lists show it.
    static std::u16string TitleOf(CSketchDoc* doc);

protected:
    KSASelectorModel m_model;
};

} // namespace tarvel
