/*
 * Builds and owns the dialog's page models, views and page infos behind a single instance. The
 * first Instance call runs RegisterBuiltins, which sends the format pages through RegisterPage and
 * from there through RegisterModel and RegisterView; after that the getters only read the two name
 * maps. Callers get plain pointers that stay the registry's property and end with Terminate.
 */
#include "TarvelDialogs/PublishSettingsManager.h"

#include "TarvelDialogs/PublishPageHTML.h"
#include "TarvelDialogs/PublishPageImages.h"
#include "TarvelDialogs/PublishPageSWF.h"
#include "Utility/Localizer.h"

namespace tarvel {

namespace {

// Hands out a reference to the static pointer itself, so that Instance can fill it and Terminate
// can set it back to null.
PublishSettingsMgr*& TheRegistry()
{
    static PublishSettingsMgr* registry = nullptr;
    return registry;
}

CString Header(const char* key)
{
    return CString(LoadLocalizedText(key));
}

} // namespace

PublishSettingsMgr* PublishSettingsMgr::Instance()
{
    PublishSettingsMgr*& registry = TheRegistry();
    if (!registry) {
        // The pointer is stored before RegisterBuiltins runs, so a page constructor that asked for
        // Instance would get this same object instead of starting a second one.
        registry = new PublishSettingsMgr;
        registry->RegisterBuiltins();
    }
    return registry;
}

void PublishSettingsMgr::Terminate()
{
    // Deleting null does nothing, so Terminate may run without an earlier Instance, or twice.
    delete TheRegistry();
    TheRegistry() = nullptr;
}

PublishSettingsMgr::~PublishSettingsMgr()
{
    // Views before the models they are bound to, models before their infos.
    m_views.clear();
    m_unlistedViews.clear();
    m_models.clear();
    m_unlisted.clear();
    m_headers.clear();
    m_infos.clear();
}

template <class Info, class Model, class View>
Model* PublishSettingsMgr::RegisterPage(model::PublishPageModel* header)
{
    auto info = std::make_unique<Info>();
    Info* raw = info.get();
    // The info goes into m_infos first, because the model and the view share its raw pointer and
    // m_infos is what keeps it alive.
    m_infos.push_back(std::move(info));
    auto* model = new Model(raw);
    auto* view = new View(raw);
    RegisterModel(model, header);
    RegisterView(view, model);
    return model;
}

void PublishSettingsMgr::RegisterBuiltins()
{
    using namespace model;
    using namespace dialogs;
    auto* formats = new PublishPageFormatsModel;
    RegisterModel(new PublishPageProfileModel, nullptr);
    RegisterModel(formats, nullptr);

    auto* publish = new PublishHeaderModel(Header("$$$/Dialogs/PubSettings/CategoryHeader/Publish=PUBLISH"));
    m_headers.emplace_back(publish);
    RegisterModel(publish, nullptr);
    auto* movie = RegisterPage<PublishPageSWFInfo, PublishPageSWFModel, PublishPageSWFView>(publish);
    auto* swc = RegisterPage<PublishPageSWCInfo, PublishPageSWCModel, PublishPageSWCView>(publish);
    // The two pages refer to each other, so both must be registered before either link is made.
    swc->SetPublishModels(formats, movie);
    movie->SetSWCModel(swc);

    auto* other = new PublishHeaderModel(Header("$$$/Dialogs/PubSettings/CategoryHeader/OtherFormats=OTHER FORMATS"));
    m_headers.emplace_back(other);
    RegisterModel(other, nullptr);
    RegisterPage<PublishPageHTMLInfo, PublishPageHTMLModel, PublishPageHTMLView>(other);
    RegisterPage<PublishPageGIFInfo, PublishPageGIFModel, PublishPageGIFView>(other);
    RegisterPage<PublishPageJPGInfo, PublishPageJPGModel, PublishPageJPGView>(other);
    RegisterPage<PublishPagePNGInfo, PublishPagePNGModel, PublishPagePNGView>(other);
}

void PublishSettingsMgr::RegisterModel(model::PublishPageModel* model, model::PublishPageModel* header)
{
    if (!model)
        return;
    // A header stops here: it never enters m_models, so GetModel does not find it, and m_headers
    // owns it instead.
    if (model->IsHeader()) {
        m_topLevel.push_back(model);
        return;
    }
    // A model without page info gets the empty name, which competes like any other: the first one
    // takes the map entry, a second goes to m_unlisted.
    const CString name = model->GetPageInfo() ? model->GetPageInfo()->m_layoutName : CString();
    if (m_models.find(name) == m_models.end())
        m_models.emplace(name, model);
    else
        m_unlisted.emplace_back(model);
    // This also holds for a model that went to m_unlisted: GetModel cannot reach it, yet it is
    // still listed under its header.
    if (header)
        header->m_children.push_back(model);
}

void PublishSettingsMgr::RegisterView(dialogs::PublishPageView* view, model::PublishPageModel* model)
{
    if (!view)
        return;
    const CString name = view->GetPageInfo() ? view->GetPageInfo()->m_layoutName : CString();
    if (m_views.find(name) == m_views.end())
        m_views.emplace(name, view);
    else
        m_unlistedViews.emplace_back(view);
    view->SetModel(model);
}

model::PublishPageModel* PublishSettingsMgr::GetModel(const CString& name) const
{
    auto it = m_models.find(name);
    return it == m_models.end() ? nullptr : it->second.get();
}

dialogs::PublishPageView* PublishSettingsMgr::GetView(const CString& name) const
{
    auto it = m_views.find(name);
    return it == m_views.end() ? nullptr : it->second.get();
}

void PublishSettingsMgr::FillVectorOfPublishPageModels(std::vector<model::PublishPageModel*>& out) const
{
    for (const auto& [name, model] : m_models)
        out.push_back(model.get());
}

void PublishSettingsMgr::FillVectorOfPublishPageViews(std::vector<dialogs::PublishPageView*>& out) const
{
    for (const auto& [name, view] : m_views)
        out.push_back(view.get());
}

} // namespace tarvel
