/*
 * Shows a document's stage size, frame rate and background colour as texts and writes the edited
 * texts back in one transaction. The model's constructor formats the current values, the dialog
 * copies texts between the model and its fields, and ValidateAndApply parses them all before it
 * touches the document. The parsing helpers return false on bad input, which ends the attempt with
 * nothing changed. An installed runner can take the place of the whole dialog.
 */
#include "Dialogs/standin/DocumentDialogs.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchView.h"
#include "Dialogs/GenericPromptIlskDialog.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "TarvelPanels/PIDocumentModel.h"
#include "TarvelPanels/PIDocumentSections.h"
#include "Utility/Localizer.h"
#include "Utility/Units.h"
#include "mivrel/Exceptions.h"

namespace tarvel::model {

namespace {

// A decimal number with blanks around it allowed; false for anything else.
bool ParseDecimal(const CString& text, double& out)
{
    std::string utf8 = text.ToUtf8();
    const size_t first = utf8.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    // A non-blank character is known to exist by now, so the last position is valid too. For " 24
    // " the first is 1 and the last 2, which gives a length of 2.
    utf8 = utf8.substr(first, utf8.find_last_not_of(" \t") - first + 1);
    // strtod alone would also take "inf", "nan" and hexadecimal, so other characters are refused
    // beforehand. A text such as "1-2" passes this test but leaves strtod short of the end, and
    // "1e999" becomes infinity; the check after the conversion refuses both.
    if (utf8.find_first_not_of("0123456789.+-eE") != std::string::npos)
        return false;
    char* end = nullptr;
    const double value = std::strtod(utf8.c_str(), &end);
    if (!end || *end != '\0' || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

// Takes six hex digits in either case, with an optional # in front and spaces around the whole: "
// #3366cc " gives 0x3366CC. The three-digit short form is refused. The output may be partly filled
// when this returns false, so use it only on success.
bool ParseColor(const CString& text, uint32_t& rgb)
{
    std::u16string s = text.Str();
    while (!s.empty() && s.front() == u' ')
        s.erase(s.begin());
    while (!s.empty() && s.back() == u' ')
        s.pop_back();
    if (!s.empty() && s.front() == u'#')
        s.erase(s.begin());
    if (s.size() != 6)
        return false;
    rgb = 0;
    for (char16_t c : s) {
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            return false;
        // Each digit moves the earlier ones up four bits, so six digits fill exactly the low 24
        // bits and the top byte stays zero.
        rgb = rgb << 4 | static_cast<uint32_t>(digit);
    }
    return true;
}

} // namespace

DocumentSetupModel::DocumentSetupModel(CSketchDoc* document, CSketchView* view) : DialogModel(document, view)
{
    // Without a document the texts stay empty, and ValidateAndApply refuses as well.
    if (!document)
        return;
    SRECT bounds;
    document->GetPaperBounds(&bounds);
    const int unit = document->GetRulerUnits();
    const double factor = UnitFactor(unit);
    // The cast comes before the subtraction, so the difference is taken in double and cannot
    // overflow an integer.
    m_widthText = CString(StageSizeNumberText((static_cast<double>(bounds.xmax) - bounds.xmin) / factor));
    m_heightText = CString(StageSizeNumberText((static_cast<double>(bounds.ymax) - bounds.ymin) / factor));
    m_rateText = CString(StageSizeNumberText(PIDocumentModel::FrameRateFromFixed(document->GetFrameRate())));
    char colour[16];
    // The mask drops the top byte so that exactly six digits are printed, the form ParseColor
    // reads back. With the # and the terminator that makes 8 of the 16 bytes.
    std::snprintf(colour, sizeof colour, "#%06X", document->GetBackgroundColor().all & 0xFFFFFFu);
    m_colorText = CString::FromUtf8(colour);
    m_unitText = CString(LoadLocalizedText(StageUnitDisplayFor(unit).unitKey));
}

bool DocumentSetupModel::ValidateAndApply()
{
    CSketchDoc* document = GetDocument();
    CSketchView* view = GetView();
    if (!document || !view)
        return false;
    // The texts were written in the unit the document had at construction and are read in the one
    // it has now, so the ruler unit must not change while the dialog is open.
    const int unit = document->GetRulerUnits();
    double width = 0, height = 0, rate = 0;
    int32_t w = 0, h = 0;
    uint32_t rgb = 0;
    // The chain stops at the first failure, leaving later values at zero, so none of them may be
    // used before the whole test has passed. Both frame rate limits are themselves allowed.
    if (!ParseDecimal(m_widthText, width) || !ParseDecimal(m_heightText, height) ||
        !PIDocumentModel::StageSideTwips(width, unit, w) || !PIDocumentModel::StageSideTwips(height, unit, h) ||
        !ParseDecimal(m_rateText, rate) || rate < PIDocumentModel::kMinFrameRate ||
        rate > PIDocumentModel::kMaxFrameRate || !ParseColor(m_colorText, rgb))
        return false;
    SRGB colour = document->GetBackgroundColor();
    // Only the low 24 bits come from the text. The top byte is carried over from the present
    // colour: 0xFF112233 with "#000080" becomes 0xFF000080.
    colour.all = (colour.all & 0xFF000000u) | rgb;
    TransactionBlock block(document->GetUndoContext());
    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(PIDocumentModel::kEditModifyDocument));
    try {
        // The undo state is saved inside the transaction and before the first change, so that it
        // holds the old settings.
        document->SaveUndo();
        // A side that parsed but lies below the minimum is raised to it rather than refused.
        view->UpdateStageSize(document, std::max(w, PIDocumentModel::kMinStageTwips),
                              std::max(h, PIDocumentModel::kMinStageTwips), document->GetNotifyViewsOfStageSize(), 0,
                              0, 0);
        const int32_t fixed = PIDocumentModel::FrameRateToFixed(rate);
        // Compared in the fixed form that the document keeps, so an untouched rate that converts
        // back to the same number causes no call.
        if (fixed != document->GetFrameRate())
            document->SetFrameRate(fixed);
        document->SetBackgroundColor(colour);
        block.EndTransaction();
    } catch (CException* e) {
        // The failure is reported as a refusal, and the broadcast below is skipped. Exceptions of
        // other types are not caught here.
        block.AbortTransaction(e);
        return false;
    }
    document->GetInvalidateViewBroadcaster().BroadcastMessage(InvalidateViewMessage{});
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

void DocumentSetupIlskDialog::InitControls()
{
    m_width = GetNode<UI_TextEdit>("UI_WIDTH");
    m_height = GetNode<UI_TextEdit>("UI_HEIGHT");
    m_rate = GetNode<UI_TextEdit>("UI_FRAME_RATE");
    m_color = GetNode<UI_TextEdit>("UI_BACKGROUND");
    if (auto unit = GetNode<UI_StaticText>("ID_UNIT"))
        unit->SetText(m_model->m_unitText.Str());
    // Holds the addresses of the field members, so the GetNode calls above have to come first; a
    // field that was not found is skipped.
    const std::pair<UI_TextEditP*, CString*> fields[] = {{&m_width, &m_model->m_widthText},
                                                         {&m_height, &m_model->m_heightText},
                                                         {&m_rate, &m_model->m_rateText},
                                                         {&m_color, &m_model->m_colorText}};
    for (const auto& [field, text] : fields)
        if (*field)
            utils::SetStringValue(**field, *text);
}

void DocumentSetupIlskDialog::ConnectControls()
{
    // This array is gone when the function returns, so each callback copies its two pointers
    // instead of referring to the array. The control is captured as a plain pointer, so its
    // callback does not share ownership of it.
    const std::pair<UI_TextEditP, CString*> fields[] = {{m_width, &m_model->m_widthText},
                                                        {m_height, &m_model->m_heightText},
                                                        {m_rate, &m_model->m_rateText},
                                                        {m_color, &m_model->m_colorText}};
    for (const auto& [field, text] : fields)
        if (field)
            field->NotifyWhenChanged(
                [edit = field.get(), text = text](UI_ControlChangedMessage*) { *text = CString(edit->GetText()); });
}

// Returns the one shared set by reference, so a runner assigned through it affects later calls of
// DoDocumentSetupIlskDialog.
DocumentDialogRunners& GetDocumentDialogRunners()
{
    static DocumentDialogRunners runners;
    return runners;
}

int DoDocumentSetupIlskDialog(CSketchView* view)
{
    // The runner is asked before the view is checked, so it has to cope with a null view itself.
    // Its result is returned as it is.
    auto& runners = GetDocumentDialogRunners();
    if (runners.documentSetup)
        return runners.documentSetup(view);
    if (!view || !view->GetDocument())
        return 0;
    auto model = std::make_unique<model::DocumentSetupModel>(view->GetDocument(), view);
    auto dialog = std::make_unique<DocumentSetupIlskDialog>(model.get());
    dialog->Launch(u"DocumentSetup", u"", nullptr);
    const int response = dialog->GetResponse();
    // The model first, then the dialog.
    model.reset();
    dialog.reset();
    return response;
}


} // namespace tarvel::dialogs
