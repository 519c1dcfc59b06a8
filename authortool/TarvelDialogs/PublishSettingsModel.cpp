/*
 * Moves settings between the document's current profile and the registry's page models while the
 * dialog is open. Most commands follow one path: save the pages into the current profile, let
 * sketch_controller change the document, load the pages again, broadcast, and rebuild the profile
 * list with its index. The page models belong to the registry and outlive this object, so it only
 * borrows their pointers and resets them at the end. m_touched gathers what was written before OK.
 */
#include "TarvelDialogs/PublishSettingsModel.h"

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Preferences/KestoHelp.h"
#include "PublishProfiles/PublishProfileXML.h"
#include "TarvelDialogs/PublishSettingsController.h"
#include "TarvelDialogs/PublishSettingsManager.h"
#include "TarvelDialogs/PublishPageHTML.h"
#include "TarvelDialogs/PublishProfileDialogs.h"
#include "TarvelDialogs/PublishPageImages.h"
#include "TarvelDialogs/PublishPageSWF.h"
#include "Utility/CStringZ.h"
#include "Alerts/Alerts.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "Application/Application.h"

namespace tarvel::model {

// The order matters: the active page is chosen before the page list is built, pageModels must be
// filled before IterateOverModels has anything to visit, and kInit gives the pages their document
// before kLoad reads from it. Without a view the model stays empty, with no pages and no profile
// items.
PublishSettingsModel::PublishSettingsModel(CSketchView* view) : TarvelMultiViewModel(view)
{
    if (!view)
        return;
    m_document = view->GetDocument();
    GetProfileModel();
    GetFormatsModel();
    GetSWFModel();
    GetHTMLModel();
    SetInitialActivePage(static_cast<unsigned>(m_document ? m_document->GetPublishProfilesActiveTab(kDefaultPage)
                                                          : kDefaultPage));
    PopulatePageList();
    currentProfileIndex = FillVectorOfProfileItems();
    IterateOverModels(kInit);
    IterateOverModels(kLoad);
    Broadcast();
}

PublishSettingsModel::~PublishSettingsModel()
{
    // The pages live on in the registry for the next opening, so they are reset here; clearing
    // pageModels drops the pointers and deletes nothing.
    IterateOverModels(kReset);
    pageModels.clear();
    profileItems.clear();
}

// Looks the page up once and keeps the pointer. The result is null when the registry has no model
// of that name or it is of another type, and then the next call looks again. The three getters
// below work the same way.
PublishPageProfileModel* PublishSettingsModel::GetProfileModel()
{
    if (!m_profileModel)
        m_profileModel = dynamic_cast<PublishPageProfileModel*>(
            PublishSettingsMgr::Instance()->GetModel(CString(u"PublishProfileSettings")));
    return m_profileModel;
}

PublishPageFormatsModel* PublishSettingsModel::GetFormatsModel()
{
    if (!m_formatsModel)
        m_formatsModel = dynamic_cast<PublishPageFormatsModel*>(
            PublishSettingsMgr::Instance()->GetModel(CString(u"PublishFormatSettings")));
    return m_formatsModel;
}

PublishPageSWFModel* PublishSettingsModel::GetSWFModel()
{
    if (!m_swfModel)
        m_swfModel =
            dynamic_cast<PublishPageSWFModel*>(PublishSettingsMgr::Instance()->GetModel(CString(u"PublishSWFSettings")));
    return m_swfModel;
}

PublishPageHTMLModel* PublishSettingsModel::GetHTMLModel()
{
    if (!m_htmlModel)
        m_htmlModel = dynamic_cast<PublishPageHTMLModel*>(
            PublishSettingsMgr::Instance()->GetModel(CString(u"PublishHTMLSettings_hc")));
    return m_htmlModel;
}

void PublishSettingsModel::PopulatePageList()
{
    PublishSettingsMgr* registry = PublishSettingsMgr::Instance();
    if (!registry)
        return;
    // The flat list and the tree come from different sources: pageModels holds the named models
    // without the headers, for IterateOverModels, while AddPages gets the top-level headers.
    registry->FillVectorOfPublishPageModels(pageModels);
    const std::vector<SubViewModel*> top = registry->GetTopLevelModels();
    AddPages(top, nullptr);
}

// Visits the pages in the order of pageModels, which is by layout name. Only kValidate can answer
// false, and the pages after the failing one are then not asked. An unknown code touches no page
// and answers true.
bool PublishSettingsModel::IterateOverModels(unsigned code)
{
    for (PublishPageModel* page : pageModels) {
        if (!page)
            continue;
        switch (code) {
        case kInit: page->InitProperties(m_document); break;
        case kLoad: page->LoadProperties(); break;
        case kSave: page->SaveProperties(); break;
        case kRevert: page->RevertProperties(); break;
        case kValidate:
            if (!page->ValidateProperties())
                return false;
            break;
        case kReset: page->Reset(); break;
        default: return true;
        }
    }
    return true;
}

void PublishSettingsModel::Broadcast()
{
    ksadocmodel::messaging::GetMovieTargetChangedMessageBroadcaster().BroadcastMessage({m_document});
}

// Rebuilds the popup items from the document and returns the position of the current profile,
// which callers store in currentProfileIndex. With the names A, B, C and B current it returns 1; a
// current name that is not in the list gives 0. Without a document it returns 0 and leaves the
// items as they are.
int PublishSettingsModel::FillVectorOfProfileItems()
{
    if (!m_document)
        return 0;
    std::vector<CString> names;
    m_document->GetProfileNames(names);
    CString current;
    sketch_controller::GetCurrentPublishProfile(m_document, current);
    profileItems.clear();
    int index = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        tarvel::utils::AddPopupItem(profileItems, names[i]);
        if (names[i].Str() == current.Str() && index == 0)
            index = static_cast<int>(i);
    }
    return index;
}

void PublishSettingsModel::UpdateProfileNameList()
{
    currentProfileIndex = FillVectorOfProfileItems();
}

void PublishSettingsModel::LoadProfileSettings()
{
    IterateOverModels(kLoad);
    Broadcast();
}

bool PublishSettingsModel::SaveProfileSettings()
{
    // Always true, since kSave has no failing path in IterateOverModels.
    return IterateOverModels(kSave);
}

bool PublishSettingsModel::IsProfileNameAlreadyUsed(const CString& name) const
{
    if (!m_document)
        return false;
    std::vector<CString> names;
    m_document->GetProfileNames(names);
    // The comparison is exact, so "Profile 1" and "profile 1" count as two names. Without a
    // document no name is taken.
    for (const CString& used : names)
        if (used.Str() == name.Str())
            return true;
    return false;
}

// Switches to the profile at the given popup position; -1 means that nothing is selected.
void PublishSettingsModel::CurrentProfileChanged(int index)
{
    if (index == -1)
        return;
    m_touched = true;
    // The save must come before the switch: the pages still hold the old profile's values, and
    // saving later would write them into the new profile.
    IterateOverModels(kSave);
    const tarvel::utils::PopupItems items = profileItems;
    CString name;
    tarvel::utils::GetPopupItem(items, static_cast<size_t>(index), name);
    sketch_controller::SetCurrentPublishProfile(m_document, name);
    // From here on the document's current profile is the new one, so the pages are filled from it
    // and the movie page is told last, when everything has been loaded.
    IterateOverModels(kLoad);
    Broadcast();
    currentProfileIndex = FillVectorOfProfileItems();
    if (GetSWFModel())
        GetSWFModel()->CurrentProfileChanged();
}

std::pair<std::vector<CString>, int> PublishSettingsModel::ProfileState() const
{
    std::pair<std::vector<CString>, int> state{{}, 0};
    if (m_document) {
        m_document->GetProfileNames(state.first);
        state.second = m_document->GetCurrentIndex();
    }
    return state;
}

// Runs one profile command. Create, duplicate and delete report whether they changed something,
// and only then is the movie page told; rename and import answer true regardless, and export
// answers false because the dialog has nothing to refresh.
bool PublishSettingsModel::DoProfileMenuItem(int item)
{
    const auto before = ProfileState();
    // The destructor runs on every way out of the switch, after the command has finished, so each
    // return is covered by one comparison. It must be declared after before, which it refers to
    // and which therefore outlives it.
    struct Compare {
        PublishSettingsModel& model;
        const std::pair<std::vector<CString>, int>& before;
        ~Compare()
        {
            if (model.ProfileState() != before)
                model.m_touched = true;
        }
    } compare{*this, before};
    bool result = false;
    switch (item) {
    case kCreate: result = DoProfileCreate(); break;
    case kDuplicate: result = DoProfileDuplicate(); break;
    case kRename: DoProfileRename(); return true;
    case kImport:
        // Unsaved edits go into the current profile first, because the kLoad after the import
        // overwrites what the pages hold.
        IterateOverModels(kSave);
        sketch_controller::ImportPublishProfile(this);
        IterateOverModels(kLoad);
        Broadcast();
        currentProfileIndex = FillVectorOfProfileItems();
        if (GetSWFModel())
            GetSWFModel()->CurrentProfileChanged();
        return true;
    case kExport:
        // Saving first makes the document's profile match what the pages show before it is
        // exported.
        IterateOverModels(kSave);
        sketch_controller::ExportPublishProfile(this);
        return false;
    case kDelete: result = DoProfileDelete(); break;
    default: return false;
    }
    if (result && GetSWFModel())
        GetSWFModel()->CurrentProfileChanged();
    return result;
}

CString PublishSettingsModel::ProfilePageName() const
{
    // Reads m_profileModel directly, as GetProfileModel is not const; the constructor has already
    // looked it up. The name is empty when there is no profile page or it has no properties.
    return m_profileModel && m_profileModel->GetProperties() ? m_profileModel->GetProperties()->name : CString();
}

CString PublishSettingsModel::ProposedNewProfileName() const
{
    // Takes the lowest free number: with "Profile 1" and "Profile 3" in use the result is "Profile
    // 2". The localized text must keep its @0, because the loop ends only when a new number gives
    // a new name.
    for (int n = 1;; ++n) {
        CStringZ name;
        name.ReplaceInString("$$$/IDS_PROFILE_NEW_DFLT_NAME=Profile @0", n);
        if (!IsProfileNameAlreadyUsed(name))
            return name;
    }
}

CString PublishSettingsModel::ProposedDuplicateName() const
{
    CStringZ base;
    base.ReplaceInString("$$$/IDS_COPY=@0 copy", ProfilePageName());
    CString proposed = base;
    // Each try starts from base and not from the last proposal. For "Main" the tries are "Main
    // copy", "Main copy 2" and "Main copy 3"; building on the last proposal would give "Main copy
    // 2 3".
    for (int n = 2; IsProfileNameAlreadyUsed(proposed); ++n) {
        CStringZ numbered;
        numbered.ReplaceInString("$$$/private/IDS_NAME_PLUS_NUMBER=@0 @1", base,
                                 CString::FromUtf8(std::to_string(n)));
        proposed = numbered;
    }
    return proposed;
}

bool PublishSettingsModel::DoProfileCreate()
{
    const CString proposed = ProposedNewProfileName();
    const int before = sketch_controller::GetTotalPublishProfiles(m_document);
    dialogs::DoDuplicateProfileDialog(this, proposed, CString(u"NewProfile"));
    // The number of profiles tells whether the dialog added one: after a cancel it is unchanged
    // and the answer is false.
    return sketch_controller::GetTotalPublishProfiles(m_document) != before;
}

bool PublishSettingsModel::DoProfileDuplicate()
{
    const CString proposed = ProposedDuplicateName();
    const int before = sketch_controller::GetTotalPublishProfiles(m_document);
    dialogs::DoDuplicateProfileDialog(this, proposed, CString(u"DuplicateProfile"));
    return sketch_controller::GetTotalPublishProfiles(m_document) != before;
}

bool PublishSettingsModel::DoProfileRename()
{
    dialogs::DoDuplicateProfileDialog(this, ProfilePageName(), CString(u"ProfileProperty"));
    return true;
}

bool PublishSettingsModel::DoProfileDelete()
{
    // The last profile cannot be deleted, so the document keeps at least one.
    if (sketch_controller::GetTotalPublishProfiles(m_document) < 2)
        return false;
    CString name;
    sketch_controller::GetCurrentPublishProfile(m_document, name);
    CStringZ question;
    question.ReplaceInString("$$$/IDS_PROFILE_DELETE_WARNING=Are you sure you want to delete profile: ^Q @0 ^Q ?",
                             name);
    // The ^Q marks in the localized text stand for quotation marks and are replaced once the name
    // is in place.
    question.Replace(u"^Q", u"\"");
    if (alerts::ShowCaution(question, 1) != 1)
        return false;
    sketch_controller::DeletePublishProfile(m_document, name);
    // The index is taken anew because the deletion shifts positions and changes which profile is
    // current; the pages then load from that one.
    currentProfileIndex = FillVectorOfProfileItems();
    IterateOverModels(kLoad);
    Broadcast();
    return true;
}

void PublishSettingsModel::DeleteProfile(const CString& name)
{
    sketch_controller::DeletePublishProfile(m_document, name);
    currentProfileIndex = FillVectorOfProfileItems();
    IterateOverModels(kLoad);
    Broadcast();
}

void PublishSettingsModel::DupeProfile(const CString& name)
{
    // The controller returns the index of the copy. Only the index is set here; profileItems keeps
    // its entries until FillVectorOfProfileItems runs again.
    currentProfileIndex = sketch_controller::DupePublishProfile(m_document, name);
    IterateOverModels(kLoad);
    Broadcast();
}

bool PublishSettingsModel::AddProfile(const CString& name, const CString& path)
{
    // A file that did not load leaves the current profile (and its name) alone.
    if (!CPublishProfile::LoadFromDisk(m_document, &path))
        return false;
    // The name is held twice, in the document and in the profile page's properties. The page's
    // copy must follow, since ProfilePageName reads that one, but only when the document accepted
    // the name.
    if (sketch_controller::SetCurrentProfileName(m_document, name, true) && m_profileModel &&
        m_profileModel->GetProperties())
        m_profileModel->GetProperties()->name = name;
    // Looked up by name, so it has to come after the renaming above.
    currentProfileIndex = m_document->GetProfileIndex(name);
    return true;
}

void PublishSettingsModel::NewProfile(const CString& name)
{
    if (!m_document)
        return;
    // Without a default profile file the new profile starts from the
    // built-in defaults.
    if (!CPublishProfile::LoadFromDisk(m_document, nullptr))
        m_document->AddProfile(name);
    if (sketch_controller::SetCurrentProfileName(m_document, name, true) && m_profileModel &&
        m_profileModel->GetProperties())
        m_profileModel->GetProperties()->name = name;
    currentProfileIndex = m_document->GetProfileIndex(name);
}

void PublishSettingsModel::SetCurrentProfileName(const CString& name)
{
    // The qualifier is needed: without it the name would mean this method itself.
    if (sketch_controller::SetCurrentProfileName(m_document, name, true) && m_profileModel &&
        m_profileModel->GetProperties())
        m_profileModel->GetProperties()->name = name;
}

bool PublishSettingsModel::HandlePublish()
{
    SubViewPageItem* selected = GetSelectedItem();
    auto* page = selected ? dynamic_cast<PublishPageModel*>(selected->GetModel()) : nullptr;
    if (!page)
        return false;
    // The selected page is checked before the others, so a mistake on the page in view is met
    // first. Nothing is saved until all pages pass.
    if (!page->ValidateProperties() || !IterateOverModels(kValidate))
        return false;
    IterateOverModels(kSave);
    // Set before publishing, because the save has already written into the document even if
    // DoPublish fails.
    m_touched = true;
    if (!sketch_controller::DoPublish(m_view))
        return false;
    if (GetFormatsModel())
        GetFormatsModel()->LoadProperties();
    return true;
}

bool PublishSettingsModel::HandlePlayerSettings()
{
    PublishPageFormatsModel* formats = GetFormatsModel();
    if (!formats || !formats->ValidateProperties())
        return false;
    // The formats page is saved before the player settings open and loaded again only if they
    // changed something, so that neither side works with old values.
    formats->SaveProperties();
    m_touched = true;
    const bool changed = GetSWFModel() && GetSWFModel()->DoPlayerSettings();
    if (changed)
        formats->LoadProperties();
    return changed;
}

void PublishSettingsModel::HandleHelp()
{
    SubViewPageItem* selected = GetSelectedItem();
    auto* page = selected ? dynamic_cast<PublishPageModel*>(selected->GetModel()) : nullptr;
    if (!page)
        return;
    PublishPageInfo* info = page->GetPageInfo();
    const CString topic = info && info->HasHelpURL() ? info->GetHelpURL() : CString(u"HELPID_PUBLISH_GENERAL");
    kestoprocore::CKestoHelp::LaunchHelp(topic);
}

// Ignores its argument and checks the page that is selected now, then the formats page as well.
// With no page selected there is nothing to object to.
bool PublishSettingsModel::ValidateSelection(tarvel::controls::ItemTreeNode*)
{
    SubViewPageItem* selected = GetSelectedItem();
    auto* page = selected ? dynamic_cast<PublishPageModel*>(selected->GetModel()) : nullptr;
    if (!page)
        return true;
    if (!page->ValidateProperties())
        return false;
    return !GetFormatsModel() || GetFormatsModel()->ValidateProperties();
}

// The selected page's id is stored before validation, so it is remembered even when a page fails.
// The document of the active view is preferred; m_document serves only when there is no active
// view.
bool PublishSettingsModel::ValidateAndApply()
{
    SubViewPageItem* selected = GetSelectedItem();
    if (selected && selected->GetModel() && selected->GetModel()->GetInfo()) {
        kestopro::Application* app = kestopro::Application::Get();
        CSketchView* active = app ? app->GetActiveSketchView() : nullptr;
        CSketchDoc* document = active ? active->GetDocument() : m_document;
        if (document)
            document->SetPublishProfilesActiveTab(selected->GetModel()->GetInfo()->m_pageID);
    }
    // Two full passes: every page must pass before the first one is saved, so a failing page
    // cannot leave the profile half written.
    const bool valid = IterateOverModels(kValidate);
    if (valid)
        IterateOverModels(kSave);
    // The movie page's held-back broadcasts go out last, after any save, whether or not the pages
    // were valid.
    if (GetSWFModel() && GetSWFModel()->GetProperties())
        GetSWFModel()->GetProperties()->BroadcastDeferred();
    return valid;
}

} // namespace tarvel::model
