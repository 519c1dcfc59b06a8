/*
 * Shows and edits the document's player target, script version, document class and publish profile
 * in the Properties panel. The controller keeps no copy of these values: a refresh reads them from
 * the document, and a handler writes the publish settings, then refreshes, so a refused choice
 * falls back to the stored one. The section finds and prepares the controls, which the controller
 * takes over when it is constructed, so InitControls has to come first. The control pointers are
 * tested before use, so a control may be absent.
 */
#include "TarvelPanels/PIDocumentPlayerSection.h"

#include <cmath>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "CodeView/CodeModel/CodeModelManager.h"
#include "SketchView/SketchView.h"
#include "Dialogs/CreateClassDialog.h"
#include "TarvelDialogs/PlayerTargetSwitch.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItem.h"
#include "TestMovie/PlayerManager.h"
#include "Publish/PubSwfProperties.h"
#include "ASCompiler/AuthASC.h"
#include "ASCompiler/PlayerClasses.h"
#include "TarvelPanels/PIDocumentSections.h"
#include "TarvelPanels/PIPositionSection.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "Utility/StringUtilities.h"
#include "orrin/Commands.h"
#include "revozodod/UTF.h"
#include "Application/Application.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"

namespace tarvel {

using namespace nubraui;

namespace {

constexpr const char* kShapeJoinFeature = "$$$/private/IDS_UIFEATURE_SHAPE_JOIN=shape_join";
constexpr const char* kUniqueKey =
    "$$$/IDS_DOCCLASS_UNIQUE=You must specify a unique class name that is not associated with any library symbols.";
constexpr const char* kIdentifierKey =
    "$$$/IDS_VALID_IDENTIFIER_ERROR=Class names must be valid identifiers. Please enter a class name that contains "
    "only alphanumeric characters or supported symbols.";

std::u16string NullVersionText() { return LoadLocalizedText("$$$/private/IDS_PLAYERVERSION_NULL=-"); }

// Sets the text only when it differs, so a refresh with nothing new leaves the control alone.
void SetText(controls::UI_ControlView* control, const std::u16string& text)
{
    if (control && control->GetText() != text)
        control->SetText(text);
}

// The popup keeps its choice as a double. NaN, a negative value and one past the last item all
// give -1, and the range is tested before the cast, so callers may index the items with any other
// result.
int SelectedIndex(const controls::UI_Popup& popup)
{
    const double value = popup.GetValue();
    if (!std::isfinite(value) || value < 0 || value >= static_cast<double>(popup.GetItems().size()))
        return -1;
    return static_cast<int>(value);
}

// Compares whole strings with case, and the first of several equal items wins. Without a match the
// value becomes -1, which SelectedIndex reports as no choice.
void SelectExact(controls::UI_Popup& popup, const std::u16string& text)
{
    const auto& items = popup.GetItems();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == text) {
            popup.SetValue(static_cast<double>(i));
            return;
        }
    popup.SetValue(-1);
}

// An empty name finds nothing, even if some library has no name itself.
PlayerLibrary* LibraryNamed(const CString& name)
{
    if (name.IsEmpty())
        return nullptr;
    for (PlayerLibrary* library : PlayerManager::Instance()->GetPlayerLibraries())
        if (library && library->m_name == name)
            return library;
    return nullptr;
}

// Version 3 is printed as "3.0" and gives "ActionScript 3.0", the form SyncASVersionString
// compares with the document's version text. Three characters are kept, which fits versions of one
// digit.
std::u16string ASVersionItem(int version)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(version));
    return u"ActionScript " + revozodod::utility::UTF8to16(std::string(buffer).substr(0, 3));
}

// A command of the application's registry as the menus dispatch it: the
// current handler chain first, then the application's own commands (File >
// ActionScript Settings is one) and the fallbacks.
bool CommandEnabled(const char16_t* name)
{
    // An unknown command name yields the id 0 and counts as disabled, without asking the router.
    orrin::uisupport::EnablementParms parms;
    parms.commandID = orrin::uisupport::CommandRegistry::Get().CommandIDForName(name);
    return parms.commandID && orrin::uisupport::CommandRouter::Get().UpdateEnablement(parms) && parms.enabled;
}

void RunCommand(const char16_t* name)
{
    if (const int32_t id = orrin::uisupport::CommandRegistry::Get().CommandIDForName(name))
        orrin::uisupport::CommandRouter::Get().HandleCommand(id);
}

} // namespace

// Hands out one shared set by reference, so another part of the program can fill in a hook. A hook
// may be empty; callers test it first.
DocumentPublishHooks& GetDocumentPublishHooks()
{
    static DocumentPublishHooks hooks;
    return hooks;
}

PIDocumentPlayerController::PIDocumentPlayerController(PIDocumentPlayerSection* section)
    : PISectionController(section, 0), m_editClass(section->editClassButton), m_asVersionLabel(section->asVersionLabel),
      m_profileName(section->profileNameText), m_class(section->classField), m_settings(section->settingsButton),
      m_target(section->targetPopup), m_asVersion(section->asVersionPopup), m_vaylo(section->vayloSettingsButton),
      m_asSettings(section->asSettingsButton)
{
}

PIDocumentPlayerController::~PIDocumentPlayerController() = default;

// Looked up at each call rather than stored, so the controller follows the model when its document
// changes. Null without a model or manager, which the handlers take as nothing to do.
CSketchDoc* PIDocumentPlayerController::Document() const
{
    return m_model && m_model->GetManager() ? m_model->GetDocument() : nullptr;
}

CSketchView* PIDocumentPlayerController::View() const
{
    return m_model && m_model->GetManager() ? m_model->GetSketchView() : nullptr;
}

// The callbacks capture this, so they must not be called after the controller is gone.
void PIDocumentPlayerController::ConnectControls()
{
    using controls::UI_ControlChangedMessage;
    if (m_editClass)
        m_editClass->NotifyWhenChanged([this](UI_ControlChangedMessage*) { EditClassButtonChanged(); });
    if (m_class)
        m_class->NotifyWhenChanged([this](UI_ControlChangedMessage* m) {
            // The name is taken when the edit is committed, not per key.
            if (m && m->kind == controls::kChangeCommitted)
                EditClassChanged();
        });
    if (m_asVersion)
        m_asVersion->NotifyWhenChanged([this](UI_ControlChangedMessage*) { ASVersionPopupChanged(); });
    if (m_target)
        m_target->NotifyWhenChanged([this](UI_ControlChangedMessage*) { TargetPopupChanged(); });
    if (m_settings)
        m_settings->NotifyWhenChanged([this](UI_ControlChangedMessage*) { TargetButtonChanged(); });
    if (m_vaylo)
        m_vaylo->NotifyWhenChanged([this](UI_ControlChangedMessage*) { EditVayloButtonChanged(); });
    if (m_asSettings)
        m_asSettings->NotifyWhenChanged([this](UI_ControlChangedMessage*) { EditActionScriptButtonChanged(); });
}

void PIDocumentPlayerController::UpdateInspector()
{
    // The order matters: ShowHideItems switches the popups on by the view alone, and the texts
    // refreshed after it may switch them off again, for an empty player list or player version 4.
    // Reversed, those popups would come back enabled.
    ShowHideItems();
    RefreshTexts();
    // The version gates come last, after the general enabling. The casts give four controls of
    // different types the one base that the list needs.
    for (CPlayerVersionUIEnable* gate : {static_cast<CPlayerVersionUIEnable*>(m_editClass.get()),
                                         static_cast<CPlayerVersionUIEnable*>(m_class.get()),
                                         static_cast<CPlayerVersionUIEnable*>(m_vaylo.get()),
                                         static_cast<CPlayerVersionUIEnable*>(m_asSettings.get())})
        if (gate)
            gate->UpdateDisabledState();
}

// Also run by itself after a popup choice or the publish settings command, where it brings the
// controls back to what the document holds.
void PIDocumentPlayerController::RefreshTexts()
{
    SyncDocClassString();
    SyncPlayerVersionString();
    SyncASVersionString();
    SyncCurrentProfileName();
}

// Changes which controls are enabled and hides none. Without a view everything here is off.
void PIDocumentPlayerController::ShowHideItems()
{
    CSketchView* view = View();
    const bool on = view != nullptr;
    for (controls::UI_View* control :
         {static_cast<controls::UI_View*>(m_class.get()), static_cast<controls::UI_View*>(m_profileName.get()),
          static_cast<controls::UI_View*>(m_target.get()), static_cast<controls::UI_View*>(m_asVersion.get()),
          static_cast<controls::UI_View*>(m_editClass.get())})
        PIPositionController::EnableCtrl(control, on);
    // The settings buttons open what the application can open now.
    PIPositionController::EnableCtrl(m_settings.get(), on && CommandEnabled(u"File.PublishSettings"));
    PIPositionController::EnableCtrl(m_asSettings.get(), on && CommandEnabled(u"File.ActionScriptSettings"));
    // The test of on comes first and guards the call through view, which may be null.
    PIPositionController::EnableCtrl(m_vaylo.get(),
                                     on && view->CanFileOperation(CSketchView::FileOperation::kVayloSettings));
}

void PIDocumentPlayerController::SyncDocClassString()
{
    // A name being typed stays until it is committed or given up.
    if (!m_class || m_class->IsTyping())
        return;
    CSketchDoc* document = Document();
    const std::u16string text = document ? PIDocumentModel::GetDocClassString(document).Str() : std::u16string();
    if (m_class->GetText() != text)
        m_class->SetText(text);
}

void PIDocumentPlayerController::SyncCurrentProfileName()
{
    CString name;
    if (CSketchDoc* document = Document())
        document->GetCurrentProfileName(name);
    SetText(m_profileName.get(), name.Str());
}

// Rebuilds the list at each refresh and then selects by name. A target that is not among the
// listed players leaves the popup with no choice, as does the placeholder text used without a
// view.
void PIDocumentPlayerController::SyncPlayerVersionString()
{
    if (!m_target)
        return;
    CSketchDoc* document = Document();
    const std::u16string wanted =
        View() && document ? document->GetPlayerVersionString(true).Str() : NullVersionText();
    m_target->RemoveAllItems();
    // The players the installed descriptions name, as in Publish Settings.
    for (PlayerLibrary* library : PlayerManager::Instance()->GetPlayerLibraries())
        if (library && !library->m_id.IsEmpty())
            m_target->AddItem(library->m_name.Str());
    SelectExact(*m_target, wanted);
    // Nothing to choose from: the popup is off.
    if (m_target->GetItems().empty())
        PIPositionController::EnableCtrl(m_target.get(), false);
}

// Without a view or document the popup holds one placeholder item. Otherwise it offers the full
// range of versions and selects the document's: "3.0" looks for "ActionScript 3.0". If that text
// is not offered, the item of version 3 is tried instead.
void PIDocumentPlayerController::SyncASVersionString()
{
    if (!m_asVersion)
        return;
    CSketchDoc* document = Document();
    m_asVersion->RemoveAllItems();
    if (!View() || !document) {
        m_asVersion->AddItem(NullVersionText());
        m_asVersion->SetValue(0);
        return;
    }
    const std::u16string versionText = document->GetASVersionString().Str();
    int playerVersion = 0;
    CString playerName;
    document->GetVersionAndPlayerName(playerVersion, playerName);
    // The enabled state is touched only for a player that is installed. Player version 4 then
    // switches the popup off; with an unknown player it stays as ShowHideItems left it.
    if (LibraryNamed(playerName)) {
        PIPositionController::EnableCtrl(m_asVersion.get(), true);
        if (playerVersion == 4)
            PIPositionController::EnableCtrl(m_asVersion.get(), false);
    }
    for (int version = kFirstOfferedASVersion; version <= kLastOfferedASVersion; ++version)
        m_asVersion->AddItem(ASVersionItem(version));
    SelectExact(*m_asVersion, u"ActionScript " + versionText);
    if (SelectedIndex(*m_asVersion) < 0)
        SelectExact(*m_asVersion, ASVersionItem(3));
}

// Relies on SyncASVersionString adding the versions in rising order without gaps, since the index
// is added to the first version. Changing that list means changing this sum.
void PIDocumentPlayerController::ASVersionPopupChanged()
{
    CSketchDoc* document = Document();
    if (!document || !m_asVersion)
        return;
    const int index = SelectedIndex(*m_asVersion);
    if (index < 0)
        return;
    // The item names its version: the first item is the first version
    // offered, whatever the target's lowest version is.
    const int newVersion = kFirstOfferedASVersion + index;
    kestopro::Application* app = kestopro::Application::Get();
    CSketchView* active = app ? app->GetActiveSketchView() : View();
    // The check may ask the user and convert content, so it precedes any write. After a cancel
    // nothing is saved, and RefreshTexts below puts the popup back to the document's version.
    if (CheckChangeASVersion(active, newVersion)) {
        document->EnsurePublishProfile();
        CPubSwfProperties settings;
        settings.Init(document);
        // Loaded before the one field is changed, so that Save writes the other settings back as
        // they were.
        settings.Load();
        settings.actionScriptVersion = newVersion;
        settings.Save();
        settings.playerChangedPending = true;
        settings.BroadcastDeferred();
        kestoauth::CodeModelManager::NotifyClassPathChanged(document);
    }
    RefreshTexts();
}

// The item's text, not its index, names the new target, because SyncPlayerVersionString leaves out
// libraries without an id and the positions need not match the library list. The text is read
// before RefreshTexts, which empties the popup.
void PIDocumentPlayerController::TargetPopupChanged()
{
    CSketchDoc* document = Document();
    if (!document || !m_target)
        return;
    const int index = SelectedIndex(*m_target);
    if (index < 0)
        return;
    document->EnsurePublishProfile();
    CPubSwfProperties settings;
    settings.Init(document);
    settings.Load();
    dialogs::SwitchToPlayerTarget(&settings,
                                                      CString(m_target->GetItems()[static_cast<size_t>(index)]));
    settings.Save();
    settings.playerChangedPending = true;
    settings.BroadcastDeferred();
    kestoauth::CodeModelManager::NotifyClassPathChanged(document);
    RefreshTexts();
    // Comes after the save, so the menu is updated with the new target in place.
    if (GetDocumentPublishHooks().updateDeviceListMenu)
        GetDocumentPublishHooks().updateDeviceListMenu();
}

void PIDocumentPlayerController::TargetButtonChanged()
{
    if (View()) {
        RunCommand(u"File.PublishSettings");
        // Takes in what the command may have changed in the profile, target, version or class.
        RefreshTexts();
    }
}

void PIDocumentPlayerController::EditVayloButtonChanged()
{
    if (CSketchView* view = View())
        view->OnFileVayloSettings();
}

void PIDocumentPlayerController::EditActionScriptButtonChanged()
{
    if (View())
        RunCommand(u"File.ActionScriptSettings");
}

void PIDocumentPlayerController::EditClassChanged()
{
    if (!m_class)
        return;
    CString text(m_class->GetText());
    // Text beyond plain ASCII goes through ToComposedChars first, so that the comparison and the
    // stored name use that form.
    if (!SketchUtilities::IsPlainASCII(text.GetString()))
        text = SketchUtilities::ToComposedChars(text);
    // A commit that arrives while a message box of the name check is open is dropped. The empty
    // third argument makes a refused name fall back to the class stored in the settings.
    if (!m_editGuard)
        OnClassNameEditDone(text, m_class.get(), CString());
}

// Checks a class name, typed or newly created, and stores it. True means stored, unchanged, or no
// document to store it in; false means refused, or called again while a message is open. A refused
// name is replaced in the field by previous, or by the stored class when previous is empty.
bool PIDocumentPlayerController::OnClassNameEditDone(CString name, UI_TextEdit_Kesto* field, const CString& previous)
{
    if (m_editGuard)
        return false;
    CSketchDoc* document = Document();
    const CString restore = !previous.IsEmpty() ? previous : PIDocumentModel::GetDocClassString(document);
    CString candidate = name;
    // An unchanged name ends here, so committing the field again brings no messages and no write.
    if (document && candidate == PIDocumentModel::GetDocClassString(document))
        return true;
    bool failed = false;
    // The guard is up just while the box is open, because the box can take the focus from the
    // field and cause another commit, which would start the same check again.
    auto show = [this](const char* key) {
        m_editGuard = true;
        SketchUtilities::DisplayMessageBox(key, 0, false);
        m_editGuard = false;
    };
    // An empty name skips both checks and is written below, which clears the document class. The
    // checks do not exclude each other, so one name can bring up both messages.
    if (document && !candidate.IsEmpty()) {
        TVectorOfLibraryItems items;
        if (CLibraryController* library = document->GetLibraryController())
            items = library->GetItems();
        if (!TVectorOfLibraryItems::LinkageIDIsOK(candidate, items, false, nullptr, true)) {
            show(kUniqueKey);
            failed = true;
        }
        if (!AuthASC::IsValidIdentifier(candidate)) {
            show(kIdentifierKey);
            failed = true;
        }
    }
    if (failed) {
        if (field)
            field->SetText(restore.Str());
        return false;
    }
    if (document) {
        CString location;
        bool inCompiledLibrary = false;
        // The answer is not used: a class without a definition brings a warning but is stored all
        // the same. An empty name is passed too, which resets the memory of the last warning.
        if (m_model)
            m_model->FindClassDefinition(candidate, location, inCompiledLibrary);
        // The profile has to exist before a value can be written into it.
        document->EnsurePublishProfile();
        document->WritePublishProfileString(u"Vector", u"DocumentClass", candidate);
    }
    return true;
}

// With a class already set, the dialog gets that name and no place to return a new one, so the
// method ends after it. Only for a document without a class can a created name come back to be
// checked and stored.
void PIDocumentPlayerController::OnEditDocClass()
{
    CSketchDoc* document = Document();
    if (!View())
        return;
    const CString current = PIDocumentModel::GetDocClassString(document);
    CString created;
    const CString base = GetSymbolTypeToString(kSymbolTypeMovieClip);
    const int editor = dialogs::DoCreateClassIlskDialog(document, false, !current.IsEmpty(), current.GetString(),
                                                        base.GetString(), current.IsEmpty() ? &created : nullptr, false);
    if (!document || !current.IsEmpty() || created.IsEmpty() || editor == -1)
        return;
    // The new name is checked as a typed one would be.
    if (OnClassNameEditDone(created, m_class.get(), current))
        SyncDocClassString();
}

// ---------------------------------------------------------------------------
// Section

PIDocumentPlayerSection::~PIDocumentPlayerSection() = default;

bool PIDocumentPlayerSection::SectionSupportsSelectionType(int type)
{
    return DocumentSectionSupportsSelectionType(type);
}

void PIDocumentPlayerSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap&)
{
    // These ids must match those in the panel's layout; the members filled here are what the
    // controller's constructor reads.
    editClassButton = builder.GetTypedControlForID<UI_PictureButtonEnabler_Kesto>("UI_EDIT_CLASS");
    vayloSettingsButton = builder.GetTypedControlForID<UI_PictureButtonEnabler_Kesto>("UI_VAYLO_SETTINGS");
    asSettingsButton = builder.GetTypedControlForID<UI_PictureButtonEnabler_Kesto>("UI_AS_SETTINGS");
    asVersionLabel = builder.GetTypedControlForID<controls::UI_StaticText>("UI_ASVERSION_LABEL");
    profileNameText = builder.GetTypedControlForID<controls::UI_StaticText>("UI_PROFILE_NAME");
    classField = builder.GetTypedControlForID<UI_TextEdit_Kesto>("UI_CLASS");
    settingsButton = builder.GetTypedControlForID<UI_TextButton_Kesto>("UI_SETTINGS");
    targetPopup = builder.GetTypedControlForID<controls::UI_Popup>("UI_PLAYERTARGET_POPUP");
    asVersionPopup = builder.GetTypedControlForID<controls::UI_Popup>("UI_AS_VERSION_POPUP");
    ConfigureControls();
}

void PIDocumentPlayerSection::ConfigureControls()
{
    if (editClassButton)
        editClassButton->SetPictureButtonImage("Edit", kestopro::kIconSm);
    if (vayloSettingsButton)
        vayloSettingsButton->SetPictureButtonImage("Settings", kestopro::kIconSm);
    if (asSettingsButton)
        asSettingsButton->SetPictureButtonImage("Settings", kestopro::kIconSm);
    for (const auto& popup : {targetPopup, asVersionPopup})
        if (popup)
            popup->SetShouldUseCustomDrawnMenu(true);
    // The enablers are set up here, before the controller's UpdateInspector calls
    // UpdateDisabledState on the same four controls. A control added to one list belongs in the
    // other as well.
    if (editClassButton)
        editClassButton->SetupUIEnabler(kShapeJoinFeature, 9, 3);
    if (classField)
        classField->SetupUIEnabler(kShapeJoinFeature, 9, 3);
    if (vayloSettingsButton)
        vayloSettingsButton->SetupUIEnabler(nullptr, 11, 1);
    if (asSettingsButton)
        asSettingsButton->SetupUIEnabler(nullptr, 8, 2);
}

} // namespace tarvel
