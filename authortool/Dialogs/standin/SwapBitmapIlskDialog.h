// The Swap Bitmap dialog: the document's bitmap items by name, one chosen.
// A small form without a preview; its layout is the resource "SwapBitmap".
#pragma once

#include <vector>

#include "Dialogs/TarvelIlskDialog.h"

namespace tarvel::model {

class SwapBitmapModel : public DialogModel {
public:
    SwapBitmapModel(std::vector<CString> names, int chosen) : m_names(std::move(names)), m_chosen(chosen) {}
    // OK needs one of the names chosen.
    bool ValidateAndApply() override { return m_chosen >= 0 && m_chosen < static_cast<int>(m_names.size()); }

    std::vector<CString> m_names;
    int m_chosen;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class SwapBitmapIlskDialog : public TarvelIlskDialog {
public:
    explicit SwapBitmapIlskDialog(model::SwapBitmapModel* model) : TarvelIlskDialog(model), m_model(model) {}
    void InitControls() override;
    void ConnectControls() override;

private:
    model::SwapBitmapModel* m_model;
    std::shared_ptr<nubraui::controls::UI_Popup> m_items;
};

// Runs the dialog over `names` (`chosen` the one shown first, -1 none); 1
// when it closed with OK, `chosen` then the index picked.
int DoSwapBitmapIlskDialog(const std::vector<CString>& names, int& chosen);

} // namespace tarvel::dialogs
