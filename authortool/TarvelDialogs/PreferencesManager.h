// The registry of the Preferences dialog's pages: made on first use, it
// creates every built-in page (descriptor, model, view) once and keeps them
// until Terminate, so one page model serves every dialog run and every
// headless apply. Models come out in registration order, views in the order
// of their labels.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "TarvelDialogs/PrefsPageView.h"

namespace tarvel {

class PreferencesManager {
public:
    static PreferencesManager* Instance();
    // Deletes the registry when there is one; a later Instance builds new
    // pages.
    static void Terminate();
    virtual ~PreferencesManager();
    PreferencesManager(const PreferencesManager&) = delete;
    PreferencesManager& operator=(const PreferencesManager&) = delete;

    // The built-in pages: General, Code Editor, Text, Drawing, then those of
    // the registrars added (pages that live outside the dialogs).
    void RegisterBuiltins();
    // Adds a registrar that every registry built from now on runs (and the
    // one that exists now, at once).
    static void AddPageRegistrar(std::function<void(PreferencesManager&)> registrar);
    // Registers the model under its descriptor's label; a label already
    // registered keeps its first model. Null does nothing.
    void RegisterModel(model::PrefsPageModel* model);
    // Registers the view under its descriptor's label (the first stays) and
    // binds it to the model in every case. Null does nothing.
    void RegisterView(dialogs::PrefsPageView* view, model::PrefsPageModel* model);

    // Appends every registered model, in registration order.
    void FillVectorOfPrefsPageModels(std::vector<model::PrefsPageModel*>& out) const;
    // Appends every registered view, in label order.
    void FillVectorOfPrefsPageViews(std::vector<dialogs::PrefsPageView*>& out) const;

    // A page made of its three classes: the registry owns them from here on.
    template <class Info, class Model, class View>
    Model* RegisterPage()
    {
        auto* info = new Info();
        m_infos.emplace_back(info);
        auto* pageModel = new Model(info);
        m_ownedModels.emplace_back(pageModel);
        auto* view = new View(info);
        m_ownedViews.emplace_back(view);
        RegisterModel(pageModel);
        RegisterView(view, pageModel);
        return pageModel;
    }

private:
    PreferencesManager();

    std::vector<std::unique_ptr<model::PrefsPageInfo>> m_infos;
    std::vector<std::pair<CString, model::PrefsPageModel*>> m_models;
    std::map<CString, dialogs::PrefsPageView*> m_views;
    std::vector<std::unique_ptr<model::PrefsPageModel>> m_ownedModels;
    std::vector<std::unique_ptr<dialogs::PrefsPageView>> m_ownedViews;
};

} // namespace tarvel
