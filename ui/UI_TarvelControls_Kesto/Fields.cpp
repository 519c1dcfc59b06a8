#include "ui/UI_TarvelControls_Kesto/Fields.h"

#include "Utility/CStringZ.h"

#include <cmath>

namespace tarvel {

// ----- UI_TextEdit_Kesto

void UI_TextEdit_Kesto::UI_Show(bool show)
{
    SetVisible(show);
    m_covered = false;
}

bool UI_TextEdit_Kesto::DoesWorkWithNode(const std::shared_ptr<nubraui::ui::UI_SubView>& node) const
{
    const auto* edit = dynamic_cast<const nubraui::controls::UI_TextEdit*>(node.get());
    if (!edit || dynamic_cast<const nubraui::controls::UI_NumberEdit*>(edit))
        return false;
    return (edit->GetFlags() & nubraui::controls::UI_TextEdit::kMultiLine) == 0;
}

void UI_TextEdit_Kesto::SetKnownValue(const std::u16string& text)
{
    SetValueKnown();
    SetText(text);
}

void UI_TextEdit_Kesto::SetupUIEnabler(const char* featureKey, int minPlayerVersion, int minScriptVersion)
{
    SetupPlayerVersionEnabler(*this, this, featureKey, minPlayerVersion, minScriptVersion);
}

// ----- UI_AutoGhostTextEdit_Kesto

UI_AutoGhostTextEdit_Kesto::UI_AutoGhostTextEdit_Kesto() : UI_TextEdit(0)
{
    CStringZ prompt;
    prompt.LoadString("$$$/Symbol/InstanceNamePrompt=#{lsaquo}Instance Name#{rsaquo}");
    SetUnknownStateText(prompt.Str());
}

std::u16string UI_AutoGhostTextEdit_Kesto::GetValue() const
{
    const std::u16string& prompt = GetUnknownStateText();
    if (!prompt.empty() && GetText() == prompt)
        return {};
    return GetText();
}

void UI_AutoGhostTextEdit_Kesto::SetValue(const std::u16string& text)
{
    SetText(text);
    SetValueKnown();
    if (!GetUnknownStateText().empty() && text.empty())
        SetValueUnknown();
}

void UI_AutoGhostTextEdit_Kesto::UI_FocusChanged(bool focused)
{
    const std::u16string& prompt = GetUnknownStateText();
    if (prompt.empty()) {
        UI_TextEdit::UI_FocusChanged(focused);
        return;
    }
    if (UI_HasKeyboardFocus() && GetText() == prompt) {
        SetText({});
        Redraw();
    }
    UI_TextEdit::UI_FocusChanged(focused);
    if (!UI_HasKeyboardFocus() && GetValue().empty())
        SetValueUnknown();
}

// ----- UI_SearchBox_Kesto

UI_SearchBox_Kesto::UI_SearchBox_Kesto(bool incremental, bool alwaysShowClear)
    : UI_SearchBox(incremental, alwaysShowClear)
{
    Initialize();
}

void UI_SearchBox_Kesto::Initialize()
{
    if (GetOptionPopup())
        GetOptionPopup()->SetImageSupplyFunction(
            [this](UI_PictureSupplyMessage* message) { GetMagnifyingGlass(message); });
}

void UI_SearchBox_Kesto::GetMagnifyingGlass(UI_PictureSupplyMessage* message)
{
    if (!message)
        return;
    std::string name = "SearchMagnify";
    if (GetOptionPopup() && !GetOptionPopup()->GetItems().empty())
        name += "DropDown";
    kestopro::IconOptions options(kestopro::kIconWide, kestopro::kIconNormal);
    options.SetScaleFactor(static_cast<unsigned>(std::lround(message->GetScaleFactor())));
    options.SetBrightness(0);
    message->SetImage(GetIconPicture(name, options));
}

void UI_SearchBox_Kesto::GetClearButtonImage(UI_PictureSupplyMessage* message)
{
    UI_ClearButtonTextEdit::GetClearButtonImage(message);
}

// ----- UI_StaticImage_Kesto

UI_StaticImage_Kesto::UI_StaticImage_Kesto()
{
    SetImageSupplyFunction([this](UI_PictureSupplyMessage* message) { GetStaticImage(message); });
}

void UI_StaticImage_Kesto::GetStaticImage(UI_PictureSupplyMessage* message)
{
    SupplyIcon(message, GetImageName(), m_iconSize);
}

void UI_StaticImage_Kesto::SetStaticImage(const std::string& name, kestopro::IconSize size)
{
    m_iconSize = size;
    SetImageName(name);
    Redraw();
}

} // namespace tarvel
