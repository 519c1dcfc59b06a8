// The registry of the Publish Settings dialog's pages: made on first use,
// it creates every page model and view once for the run and hands them out
// by layout name. The format pages sit under two headers, PUBLISH (the
// movie, the component package) and OTHER FORMATS (the HTML wrapper and the
// three images); the profile and formats models have no header.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "TarvelDialogs/PublishPageView.h"

namespace tarvel::model {

class PublishHeaderModel : public PublishPageModel {
public:
    using PublishPageModel::PublishPageModel;
    bool IsHeader() override { return true; }
};

} // namespace tarvel::model

namespace tarvel {

class PublishSettingsMgr {
public:
    static PublishSettingsMgr* Instance();
    // Deletes the registry (at shutdown); a later Instance builds a new one.
    static void Terminate();
    virtual ~PublishSettingsMgr();
    PublishSettingsMgr(const PublishSettingsMgr&) = delete;
    PublishSettingsMgr& operator=(const PublishSettingsMgr&) = delete;

    void RegisterBuiltins();
    // A header joins the top-level list; any other model the model map
    // (the first of a name stays) and, with a header, its children.
    void RegisterModel(model::PublishPageModel* model, model::PublishPageModel* header);
    // The view joins the view map (the first of a name stays) and is bound
    // to the model either way.
    void RegisterView(dialogs::PublishPageView* view, model::PublishPageModel* model);

    model::PublishPageModel* GetModel(const CString& name) const;
    dialogs::PublishPageView* GetView(const CString& name) const;
    // Appends in the maps' order (by layout name).
    void FillVectorOfPublishPageModels(std::vector<model::PublishPageModel*>& out) const;
    void FillVectorOfPublishPageViews(std::vector<dialogs::PublishPageView*>& out) const;
    const std::vector<model::SubViewModel*>& GetTopLevelModels() const { return m_topLevel; }

private:
    PublishSettingsMgr() = default;
    template <class Info, class Model, class View>
    Model* RegisterPage(model::PublishPageModel* header);

    std::vector<std::unique_ptr<model::PublishPageInfo>> m_infos;
    std::vector<model::SubViewModel*> m_topLevel;
    std::vector<std::unique_ptr<model::PublishPageModel>> m_headers;
    // Models that lost to an earlier one of their name, kept for the run.
    std::vector<std::unique_ptr<model::PublishPageModel>> m_unlisted;
    std::vector<std::unique_ptr<dialogs::PublishPageView>> m_unlistedViews;
    std::map<CString, std::unique_ptr<model::PublishPageModel>> m_models;
    std::map<CString, std::unique_ptr<dialogs::PublishPageView>> m_views;
};

} // namespace tarvel
