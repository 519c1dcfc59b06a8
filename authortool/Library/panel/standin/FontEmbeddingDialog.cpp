#include "Library/panel/standin/FontEmbeddingDialog.h"

#include <memory>

#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDocLibrary.h"
#include "AppFramework/SketchView.h"
#include "AppFramework/SketchDocPlayers.h"
#include "FontManagement/FontManagerBase.h"
#include "FontMenu/FontMenuEntries.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "Library/LibraryController.h"
#include "Library/LibraryTransaction.h"
#include "Library/panel/LibraryItemModel.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/TextStyle.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "AppFramework/SketchDocModel.h"

namespace tarvel::model {

namespace {

constexpr int kEditCreateFont = 245;

// "Font N" with the first N free at the top level.
CString FontEmbeddingDefaultName(const TVectorOfLibraryItems& items)
{
    for (int n = 1;; ++n) {
        CStringZ candidate;
        candidate.ReplaceInString("$$$/IDS_FMTSTR_FONT_0=Font @0", n);
        CString name(candidate.GetString());
        if (TVectorOfLibraryItems::NewNameIsOK(name, kNoParentID, items, false, nullptr))
            return name;
    }
}

} // namespace

FontEmbeddingModel::FontEmbeddingModel(CSketchDoc* document, const CString& fontName, const TLibraryItemID& folder)
    : DialogModel(document), m_folder(folder)
{
    CLibraryController* controller = document ? LibraryOf(*document).GetLibraryController() : nullptr;
    if (!controller)
        return;
    const std::u16string text = fontName.GetString();
    if (!text.empty() && text.back() == u'*')
        m_item = CFontElem::FindFontElem(ModelOf(document), fontName);
    if (m_item) {
        m_item->GetNameForLibrary(m_name);
        m_font = m_item->GetTextStyle()->GetFontName();
    } else {
        m_name = FontEmbeddingDefaultName(controller->GetItems());
        m_font = fontName;
    }
}

bool FontEmbeddingModel::ValidateAndApply()
{
    CLibraryController* controller = m_document ? LibraryOf(*m_document).GetLibraryController() : nullptr;
    if (!controller)
        return false;
    CTextStyle style;
    if (m_item)
        style = *m_item->GetTextStyle();
    else
        style.SetDefault(false);
    if (!style.StyleSetFont(m_font)) {
        SketchUtilities::DisplayMessageBox(
            "$$$/LibraryPanel/FontNotInstalled=The font is not installed. Please choose another one.",
            alertstyle::kOk, false);
        return false;
    }
    if (m_item) {
        CString current;
        m_item->GetNameForLibrary(current);
        bool changed = false;
        if (!(m_name == current)) {
            if (LibraryItemModel::SetLibraryItemName(m_document, m_item, m_name) != LibraryItemModel::kRenamed)
                return false;
            // Rich text naming the font item follows the new name.
            CString renamed;
            m_item->GetNameForLibrary(renamed);
            if (FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance())
                fonts->RenameFontSymbolInVeldspar(m_document, current, renamed);
            changed = true;
        }
        if (!(style.GetFontName() == m_item->GetTextStyle()->GetFontName())) {
            CLibraryTransaction step(ModelOf(m_document));
            m_item->SaveUndo();
            m_item->SetTextStyle(style);
            m_item->Update(4);
            changed = true;
        }
        if (!changed)
            return true;
    } else {
        CString name = m_name;
        if (!TVectorOfLibraryItems::NewNameIsOK(name, m_folder, controller->GetItems(), true, nullptr))
            return false;
        CLibraryTransaction step(ModelOf(m_document), kEditCreateFont);
        auto* item = new CFontElem;
        item->Create(ModelOf(m_document), true);
        item->SetTextStyle(style);
        item->SetLibraryItemName(name);
        item->SetParentID(m_folder);
        controller->Add(item);
        m_item = item;
    }
    controller->InvalidateItemList(false);
    DocumentOf(*m_document).SetModifiedFlag(true);
    // The previews of shared and substituted fonts are measured again, and
    // the live stage maps the fonts of rich text anew.
    CFontInfo::InvalidateMappedKeys();
    if (IStagePlayer* player = PlayersOf(*m_document).GetStagePlayer())
        player->ResetVeldsparFontMappings();
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

void FontEmbeddingIlskDialog::InitControls()
{
    m_name = GetNode<UI_TextEdit>("UI_NAME");
    m_font = GetNode<UI_TextEdit>("UI_FONT");
    // Return in a field commits it; it does not close the dialog (the
    // window is the one the layout's nodes lie in).
    if (UI_Dialog* window = EnclosingDialog(m_name.get()))
        window->SetTextEditReturnClosesDialog(false);
    if (m_name)
        utils::SetStringValue(*m_name, m_model->m_name);
    if (m_font)
        utils::SetStringValue(*m_font, m_model->m_font);
}

void FontEmbeddingIlskDialog::ConnectControls()
{
    if (m_name)
        m_name->NotifyWhenChanged([this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_name, m_model->m_name); });
    if (m_font)
        m_font->NotifyWhenChanged([this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_font, m_model->m_font); });
}

int DoFontEmbeddingIlskDialog(CSketchView* view, const CString& fontName, const TLibraryItemID& folder,
                              CFontElem** item)
{
    CSketchDoc* document = view ? view->GetDocument() : nullptr;
    if (!document)
        return 2;
    auto model = std::make_unique<model::FontEmbeddingModel>(document, fontName, folder);
    auto dialog = std::make_unique<FontEmbeddingIlskDialog>(model.get());
    dialog->Launch(u"FontEmbedding", u"", nullptr);
    const int response = dialog->GetResponse();
    if (item)
        *item = response == 1 ? model->m_item : nullptr;
    // The model first, then the dialog.
    model.reset();
    dialog.reset();
    return response;
}

} // namespace tarvel::dialogs
