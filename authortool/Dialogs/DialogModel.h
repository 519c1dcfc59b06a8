// The models of layout dialogs: what a dialog edits, and how it is checked
// and applied. A dialog never owns its model; the caller destroys both after
// the modal run.
#pragma once

#include "mivrel/String.h"

class CSketchDoc;
class CSketchView;

namespace tarvel::model {

class DialogModel {
public:
    explicit DialogModel(CSketchDoc* document = nullptr, CSketchView* view = nullptr)
        : m_document(document), m_view(view)
    {
    }
    virtual ~DialogModel() = default;
    DialogModel(const DialogModel&) = delete;
    DialogModel& operator=(const DialogModel&) = delete;

    virtual void Initialize() {}
    // Checks the values and applies them; true closes the dialog on OK.
    virtual bool ValidateAndApply() { return false; }

    CSketchDoc* GetDocument() const { return m_document; }
    CSketchView* GetView() const { return m_view; }

protected:
    CSketchDoc* m_document;
    CSketchView* m_view;
};

// One line of text (the text field dialog's).
class TextEditModel : public DialogModel {
public:
    explicit TextEditModel(CString text = CString()) : m_text(std::move(text)) {}
    bool ValidateAndApply() override { return true; }
    CString m_text;
};

// A dialog with options behind a disclosure triangle.
class ExpandableModel : public DialogModel {
public:
    explicit ExpandableModel(bool expanded = false) : m_expanded(expanded) {}
    virtual void UpdateExpandState(bool expanded) { m_expanded = expanded; }
    bool m_expanded;
};

} // namespace tarvel::model
