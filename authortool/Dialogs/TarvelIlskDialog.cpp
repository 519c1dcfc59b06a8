#include "Dialogs/TarvelIlskDialog.h"

#include "Utility/CStringZ.h"
#include "nubraui/drawbot/Drawbot.h"
#include "revozodod/UTF.h"
#include "AppResources/ResourceManager.h"

#include <iostream>
#include <sstream>

namespace tarvel::dialogs {

using namespace nubraardwynilsk;
using nubraui::controls::UI_TextButton;

void ClientOSEventFunc(void*) {}

namespace {

void InstallLocalizer()
{
    static const bool installed = [] {
        SetLocalizer([](const std::u16string& key) {
            CStringZ text;
            text.LoadString(revozodod::utility::UTF16to8(key).c_str());
            return text.Str();
        });
        return true;
    }();
    (void)installed;
}

std::optional<std::string> ReadResource(const std::string& name, const char* type)
{
    kestopro::ResourceManager* resources = kestopro::GetAppResourceManager();
    if (!resources)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    if (!resources->GetBinary(name, type, bytes))
        return std::nullopt;
    // The engine reads the text up to its closing zero byte.
    bytes.push_back(0);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TarvelIlskDialog::TarvelIlskDialog(model::DialogModel* model)
    : UI_Ilsk(nubraui::drawbot::GetDrawSupplier(), nullptr), m_model(model)
{
    InstallLocalizer();
}

TarvelIlskDialog::~TarvelIlskDialog()
{
    if (m_root) {
        Release(m_root);
        delete m_root;
        m_root = nullptr;
    }
    m_customControls.clear();
}

void TarvelIlskDialog::Initialize()
{
    InitControls();
    ConnectControls();
}

std::unique_ptr<std::istream> TarvelIlskDialog::GetLayoutStream(std::u16string)
{
    return nullptr;
}

std::optional<std::string> TarvelIlskDialog::ReadLayoutResource(const std::string& name)
{
    return ReadResource(name, "ilsk");
}

void TarvelIlskDialog::Fail(const std::string& why)
{
    m_launchError = why;
    std::cerr << "kestopro: dialog not shown: " << why << "\n";
}

void TarvelIlskDialog::Launch(std::u16string layoutName, std::u16string modelName, const char* titleKey)
{
    m_launchError.clear();
    // 1. Without the application's resources there is no dialog.
    if (!kestopro::GetAppResourceManager()) {
        m_launchError = "no resource manager";
        return;
    }
    // 2. The layout.
    const std::string layout = revozodod::utility::UTF16to8(layoutName);
    std::optional<std::string> layoutText = ReadResource(layout, "ilsk");
    if (!layoutText)
        return Fail("no layout resource '" + layout + "'");
    // 3. The property model.
    corvane::sheet_ptr sheet;
    if (!modelName.empty()) {
        const std::string modelResource = revozodod::utility::UTF16to8(modelName);
        std::optional<std::string> modelText = ReadResource(modelResource, "pmod");
        if (!modelText)
            return Fail("no property model resource '" + modelResource + "'");
        std::istringstream in(*modelText);
        try {
            sheet = ParseArdwynScript(in, std::make_shared<corvane::sheet_t>(),
                                      "property model description " + modelResource + ".pmod");
        } catch (const corvane::parse_error& error) {
            return Fail(error.what());
        }
        sheet->update();
    }
    // 4. The callbacks.
    SetActionHandler([this](const corvane::name_t& action, const corvane::any_regular_t& value) {
        HandleActionCallback(action, value);
    });
    SetClientWidgetAdpaterFactory([this](const corvane::name_t& widget, const corvane::dictionary_t& parameters,
                                         const WidgetNode& node, const FactoryToken& token) {
        return InstantiateCustomControl(widget, parameters, node, token);
    });
    SetCustomVariablesCallback([this](const corvane::name_t& name, const corvane::sheet_t* cells) {
        return VariableHandlerCallback(name, cells);
    });
    // 5. The nodes (InitControls and ConnectControls run on the way).
    std::istringstream in(*layoutText);
    UI_NUBRAIlskRoot* root = nullptr;
    try {
        root = ParseIlskScript(in, sheet, std::make_shared<corvane::sheet_t>(), layout + ".ilsk");
    } catch (const corvane::parse_error& error) {
        return Fail(error.what());
    }
    if (m_root && m_root != root) {
        Release(m_root);
        delete m_root;
    }
    m_root = root;
    // 6 to 9.
    if (titleKey)
        SetTitle(titleKey);
    if (sheet && IsExpandable())
        InitExpandState(sheet);
    ChangeMinimumSize();
    ChangeInitialFocus();
    ChangeInitialSize();
    ReviseButtonLayout();
    if (m_clientOSEventFunc) {
        if (auto window = GetParentDialog())
            window->UI_SetClientOSEventFunc(m_clientOSEventFunc);
    }
    // 10. The modal run.
    m_root->Show();
}

void TarvelIlskDialog::HandleActionCallback(const corvane::name_t& action, const corvane::any_regular_t&)
{
    if (action.str() == "do_ok") {
        const bool validated = m_model && m_model->ValidateAndApply();
        if (validated)
            m_response = 1;
        HandleOkButton(validated);
        if (validated)
            Close();
    } else if (action.str() == "do_cancel") {
        m_response = 0;
        HandleCancelButton();
        Close();
    }
}

void TarvelIlskDialog::Close()
{
    auto window = GetParentDialog();
    if (!window)
        return;
    if (m_response == 1)
        window->DefaultCloseOk();
    else
        window->DefaultCloseCancel();
}

void TarvelIlskDialog::TriggerCloseCallback()
{
    HandleActionCallback(corvane::name_t("do_ok"), corvane::any_regular_t());
}

nubraui::controls::UI_DialogP TarvelIlskDialog::GetParentDialog() const
{
    return m_root ? m_root->GetParentDialog() : nullptr;
}

void TarvelIlskDialog::SetTitle(const char* key)
{
    auto window = GetParentDialog();
    if (!window)
        return;
    CStringZ title;
    title.LoadString(key);
    window->UI_SetTitle(title.Str());
}

ClientWidgetAdapterP TarvelIlskDialog::InstantiateCustomControl(const corvane::name_t& widget,
                                                                const corvane::dictionary_t& parameters,
                                                                const WidgetNode& node, const FactoryToken& token)
{
    if (!m_mapFilled) {
        InitCustomControlMap(m_customControls);
        m_mapFilled = true;
    }
    auto it = m_customControls.find(widget);
    if (it == m_customControls.end() || !it->second)
        return nullptr;
    return it->second(parameters, node, token);
}

corvane::any_regular_t TarvelIlskDialog::VariableHandlerCallback(const corvane::name_t& name, const corvane::sheet_t*)
{
    const std::u16string text = ResolveVariable(revozodod::utility::UTF8to16(name.str()));
    return corvane::any_regular_t(revozodod::utility::UTF16to8(text));
}

void TarvelIlskDialog::ChangeMinimumSize()
{
    nubraui::drawbot::RectT<int> minimum;
    if (!GetMinimumSize(minimum))
        return;
    auto window = GetParentDialog();
    if (!window || !m_root)
        return;
    const auto local = window->GetFrame();
    int width = static_cast<int>(local.width);
    int height = static_cast<int>(local.height);
    auto structure = window->GetStructureRect();
    bool grew = false;
    if (width < minimum.right) {
        structure.right += minimum.right - width;
        width = minimum.right;
        grew = true;
    }
    if (height < minimum.bottom) {
        structure.bottom += minimum.bottom - height;
        height = minimum.bottom;
        grew = true;
    }
    if (!grew)
        return;
    window->SetStructureRect(structure);
    m_root->ILSKAdjust(0, width, height, false);
    window->Center();
}

void TarvelIlskDialog::ReviseButtonLayout()
{
    if (GetButtonLayout() != 1)
        return;
    auto ok = GetNode<UI_TextButton>("UI_OK");
    auto cancel = GetNode<UI_TextButton>("UI_CANCEL");
    if (!ok || !cancel)
        return;
    auto okFrame = ok->GetFrame();
    auto cancelFrame = cancel->GetFrame();
    const float gap = cancelFrame.x - (okFrame.x + okFrame.width);
    const float okLeft = okFrame.x;
    cancelFrame.x = okLeft;
    okFrame.x = okLeft + cancelFrame.width + gap;
    cancel->SetFrame(cancelFrame);
    ok->SetFrame(okFrame);
}

} // namespace tarvel::dialogs
