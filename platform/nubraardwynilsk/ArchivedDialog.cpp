#include "nubraardwynilsk/ArchivedDialog.h"

#include <cmath>
#include <sstream>

namespace nubraardwynilsk {

using nubraui::controls::UI_ViewP;

namespace {

class ViewAdapter : public ClientWidgetAdapter {
public:
    explicit ViewAdapter(UI_ViewP view) : m_view(std::move(view)) {}
    UI_ViewP GetView() override { return m_view; }

private:
    UI_ViewP m_view;
};

} // namespace

UI_ArchivedDialog::UI_ArchivedDialog(const LayoutLoader& loader, const std::string& layoutName,
                                     std::u16string title, void* parentWindow, bool)
    : m_engine(nullptr, nullptr), m_parentWindow(parentWindow)
{
    UI_SetTitle(std::move(title));
    m_engine.SetClientWidgetAdpaterFactory([](const corvane::name_t& widget, const corvane::dictionary_t& parameters,
                                              const WidgetNode&, const FactoryToken&) -> ClientWidgetAdapterP {
        if (widget.str() != "progress_bar")
            return nullptr;
        auto bar = std::make_shared<nubraui::controls::UI_ProgressBar>();
        float width = 300;
        float height = 16;
        if (auto it = parameters.find(corvane::name_t("width")); it != parameters.end() && it->second.is_number())
            width = static_cast<float>(it->second.to_number());
        if (auto it = parameters.find(corvane::name_t("height")); it != parameters.end() && it->second.is_number())
            height = static_cast<float>(it->second.to_number());
        bar->SetFrame({0, 0, width, height});
        return std::make_shared<ViewAdapter>(bar);
    });
    const std::optional<std::string> text = loader ? loader(layoutName) : std::nullopt;
    if (!text) {
        m_error = "layout \"" + layoutName + "\" not found";
        return;
    }
    std::istringstream in(*text);
    try {
        m_root.reset(m_engine.ParseIlskScript(in, nullptr, nullptr, layoutName + ".ilsk"));
    } catch (const corvane::parse_error& error) {
        m_error = error.what();
        return;
    }
    UI_ViewP content = m_root->GetContainer();
    if (auto engineWindow = m_root->GetParentDialog())
        engineWindow->SetContent(nullptr);
    const nubraui::controls::SizeF size = m_root->GetPreferredSize();
    SetContent(content);
    SetFrame({0, 0, std::ceil(size.width), std::ceil(size.height)});
    Center();
}

UI_ArchivedDialog::~UI_ArchivedDialog()
{
    if (m_root)
        m_engine.Release(m_root.get());
}

UI_ViewP UI_ArchivedDialog::GetNode(const std::string& name) const
{
    return m_root ? m_engine.GetUINodePtr(name) : nullptr;
}

void UI_ArchivedDialog::OnReturnKey()
{
    UI_Dialog::RequestDefault();
}

void UI_ArchivedDialog::OnEscapeKey()
{
    UI_Dialog::RequestCancel();
}

void UI_ArchivedDialog::OnCloseButton()
{
    DefaultCloseCancel();
}

} // namespace nubraardwynilsk
