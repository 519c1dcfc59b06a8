/*
 * Builds the page registry on demand and answers from two indexes of raw pointers, a vector for
 * the models and a map keyed by label for the views. The constructor registers the built-in pages
 * and then runs the added registrars, whose list lives outside the registry and so survives
 * Terminate.
 */
#include "TarvelDialogs/PreferencesManager.h"

#include <algorithm>

#include "TarvelDialogs/PrefsPageActionScript.h"
#include "TarvelDialogs/PrefsPageGeneral.h"
#include "TarvelDialogs/PrefsPageText.h"
#include "TarvelDialogs/PrefsPageUserInterface.h"

namespace tarvel {

namespace {

PreferencesManager* sInstance = nullptr;

std::vector<std::function<void(PreferencesManager&)>>& PageRegistrars()
{
    // A local static is built on the first call, so a static initialiser in another source can add
    // a registrar whatever the initialisation order.
    static std::vector<std::function<void(PreferencesManager&)>> registrars;
    return registrars;
}

} // namespace

PreferencesManager* PreferencesManager::Instance()
{
    // sInstance is set only once the constructor has returned. A registrar run from the
    // constructor must therefore use the reference it is given, as calling Instance there would
    // start a second registry.
    if (!sInstance)
        sInstance = new PreferencesManager();
    return sInstance;
}

void PreferencesManager::Terminate()
{
    delete sInstance;
    sInstance = nullptr;
}

PreferencesManager::PreferencesManager()
{
    RegisterBuiltins();
}

PreferencesManager::~PreferencesManager()
{
    // The pointer indexes go first, then views, models and descriptors, the reverse of the order
    // in which RegisterPage makes them, so no view outlives its model.
    m_views.clear();
    m_models.clear();
    m_ownedViews.clear();
    m_ownedModels.clear();
    m_infos.clear();
}

void PreferencesManager::RegisterBuiltins()
{
    // The models run in this order; the dialog lists the pages by label.
    RegisterPage<model::PrefsPageGeneralInfo, model::PrefsPageGeneralModel, dialogs::PrefsPageGeneralView>();
    RegisterPage<model::PrefsPageActionScriptInfo, model::PrefsPageActionScriptModel,
                 dialogs::PrefsPageActionScriptView>();
    RegisterPage<model::PrefsPageTextInfo, model::PrefsPageTextModel, dialogs::PrefsPageTextView>();
    RegisterPage<model::PrefsPageUserInterfaceInfo, model::PrefsPageUserInterfaceModel,
                 dialogs::PrefsPageUserInterfaceView>();
    for (const auto& registrar : PageRegistrars())
        registrar(*this);
}

void PreferencesManager::AddPageRegistrar(std::function<void(PreferencesManager&)> registrar)
{
    if (!registrar)
        return;
    PageRegistrars().push_back(registrar);
    if (sInstance)
        registrar(*sInstance);
}

void PreferencesManager::RegisterModel(model::PrefsPageModel* pageModel)
{
    if (!pageModel || !pageModel->GetInfo())
        return;
    const CString& label = pageModel->GetInfo()->m_label;
    // Searched linearly, since a map would lose the registration order.
    if (std::any_of(m_models.begin(), m_models.end(), [&](const auto& entry) { return entry.first == label; }))
        return;
    m_models.emplace_back(label, pageModel);
}

void PreferencesManager::RegisterView(dialogs::PrefsPageView* view, model::PrefsPageModel* pageModel)
{
    if (!view || !view->GetInfo())
        return;
    m_views.emplace(view->GetInfo()->m_label, view);
    view->SetModel(pageModel);
}

void PreferencesManager::FillVectorOfPrefsPageModels(std::vector<model::PrefsPageModel*>& out) const
{
    for (const auto& [label, pageModel] : m_models)
        out.push_back(pageModel);
}

void PreferencesManager::FillVectorOfPrefsPageViews(std::vector<dialogs::PrefsPageView*>& out) const
{
    for (const auto& [label, view] : m_views)
        out.push_back(view);
}

} // namespace tarvel
