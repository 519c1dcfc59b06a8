/*
 * Lets a publish profile's HTML wrapper options be edited as a dialog page. The model keeps an
 * edited and a loaded CPubHtmlProperties record, the current template and a working
 * CDetectionSettings. The view finds its controls in InitControls, hooks them up in
 * ConnectControls and writes most edits straight into the edited record. Version numbers take a
 * longer way: field, model, detection settings, record. ValidateProperties adds what the movie and
 * formats pages hold before it stores the detection settings. LoadProperties has to fill the
 * template names before InitControls copies them into the popup.
 */
#include "TarvelDialogs/PublishPageHTML.h"

#include <algorithm>
#include <cmath>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Alerts/Alerts.h"
#include "Publish/HtmlTemplates.h"
#include "Publish/PubImageProperties.h"
#include "TarvelDialogs/PublishPageSWF.h"
#include "TarvelDialogs/PublishProfileDialogs.h"
#include "TarvelDialogs/PublishSettingsManager.h"
#include "Utility/CStringZ.h"
#include "Utility/Localizer.h"
#include "nubraui/controls/ColorControls.h"

namespace tarvel::model {

PublishPageHTMLInfo::PublishPageHTMLInfo()
{
    // The 1 is also the number ApplyChangesFromOtherTabs hands to GetFileName on the formats page,
    // so the two have to stay equal.
    DescribePublishPage(*this, "$$$/IDS_HTMLWrapper=HTML Wrapper", 1, u"PublishHTMLSettings_hc",
                        u"HELPID_PUBLISH_HTML", 976);
}

// The two records must be separate objects: edits go into one, while the other keeps the loaded
// values that the view copies back after a template change. With a single shared record that copy
// would restore nothing.
void PublishPageHTMLModel::InitProperties(CSketchDoc* document)
{
    CreateProperties(new CPubHtmlProperties, new CPubHtmlProperties);
    PublishPageModel::InitProperties(document);
}

// The base class runs first so that the record holds the profile's values before its template path
// and detection settings are read. The template has to be settled before PopulateTemplateList,
// which looks up the selection from it.
void PublishPageHTMLModel::LoadProperties()
{
    PublishPageModel::LoadProperties();
    CPubHtmlProperties* settings = GetProperties();
    // A reload replaces every template: the old one is gone.
    m_currentTemplate = nullptr;
    m_templates = nullptr;
    // If the reload fails, both pointers stay null. The name list then ends up empty and a later
    // OnTemplateChanged finds no template.
    if (CHtmlTemplateList::ReloadInstance()) {
        m_templates = &CHtmlTemplateList::Instance();
        if (settings && !settings->templateFileName.IsEmpty())
            m_currentTemplate = m_templates->FindFilename(settings->templateFileName);
        // Reached when the record has no path or the path matches no template in the list. The
        // substitute is picked by file name, with an empty name standing in when there is no
        // record.
        if (!m_currentTemplate)
            m_currentTemplate = m_templates->FindFilename(
                m_templates->GetMatchingTemplateFilename(settings ? settings->templateFileName : CString()));
    }
    // The record takes the path of the template really found, so that after a fallback it no
    // longer names one that is not in the list.
    if (m_currentTemplate && settings)
        settings->templateFileName = m_currentTemplate->m_filePath;
    PopulateTemplateList();
    // The model works on its own copy of the detection settings. Edits reach the record when
    // SetDetectionSettings is called, from StoreVersionNumbers or ValidateProperties.
    if (settings)
        m_detection = settings->GetDetectionSettings();
    m_majorVersion = m_detection.GetVersionInfo().playerRevision;
    InitializeDetectionSettings();
}

// Builds the sorted titles and finds the current template among them. The position in
// m_templateNames doubles as the popup index, so the order must not change once the view has
// filled its popup.
void PublishPageHTMLModel::PopulateTemplateList()
{
    m_templateNames.clear();
    if (!m_templates)
        return;
    for (const auto& entry : m_templates->m_templateList)
        m_templateNames.push_back(entry->m_title);
    // Compares raw UTF-16 units, not by language rules: "Zebra" comes before "apple", because Z is
    // 0x5A and a is 0x61.
    std::sort(m_templateNames.begin(), m_templateNames.end(),
              [](const CString& a, const CString& b) { return a.Str() < b.Str(); });
    if (!m_currentTemplate)
        return;
    // The match is by title, so with two templates of the same title the first position is
    // selected.
    const auto found = std::find_if(m_templateNames.begin(), m_templateNames.end(),
                                    [this](const CString& name) { return name.Str() == m_currentTemplate->m_title.Str(); });
    if (found != m_templateNames.end())
        m_selectedTemplate = static_cast<int>(found - m_templateNames.begin());
}

// Expects m_selectedTemplate to be set by the caller. An index outside the list, such as -1 or any
// index while the list is empty, gives an empty name: the current template becomes null and the
// path in the record stays as it was.
void PublishPageHTMLModel::OnTemplateChanged()
{
    const CString name = m_selectedTemplate >= 0 && m_selectedTemplate < static_cast<int>(m_templateNames.size())
                             ? m_templateNames[static_cast<size_t>(m_selectedTemplate)]
                             : CString();
    m_currentTemplate = nullptr;
    if (!name.IsEmpty() && m_templates)
        m_currentTemplate = m_templates->FindName(name);
    if (m_currentTemplate && GetProperties())
        GetProperties()->templateFileName = m_currentTemplate->m_filePath;
}

// The names shift by one step: the entry's player revision is the page's major number, its major
// revision the minor number and its minor revision the incremental one. An entry of 10, 2 and 153
// therefore shows as 10.2.153.
void PublishPageHTMLModel::ReadVersionNumbers()
{
    const CVersionInfo entry = m_detection.GetVersionInfo();
    m_majorVersion = entry.playerRevision;
    m_minorVersion = entry.majorRevision;
    m_incrementalVersion = entry.minorRevision;
}

// Fills just the two editable numbers, with the same shift of names as ReadVersionNumbers.
// LoadProperties sets the major number itself.
void PublishPageHTMLModel::InitializeDetectionSettings()
{
    const CVersionInfo entry = m_detection.GetVersionInfo();
    m_minorVersion = entry.majorRevision;
    m_incrementalVersion = entry.minorRevision;
}

// Pulls values from the sibling pages into the given settings, which are changed in place. A
// dynamic_cast of a null or differently typed model yields null, so a page that cannot be found
// leaves its part of the settings untouched.
void PublishPageHTMLModel::ApplyChangesFromOtherTabs(CDetectionSettings* settings)
{
    if (!settings)
        return;
    PublishSettingsMgr* pages = PublishSettingsMgr::Instance();
    if (auto* movie = dynamic_cast<PublishPageSWFModel*>(pages->GetModel(CString(u"PublishSWFSettings"))))
        settings->SetVersion(movie->m_playerVersion);
    if (auto* formats = dynamic_cast<PublishPageFormatsModel*>(pages->GetModel(CString(u"PublishFormatSettings"))))
        settings->SetDetectionFilename(formats->GetFileName(1));
}

// The new target must be in m_detection before the numbers are read back from it. Minor and
// incremental numbers typed for the earlier target are replaced in the model here; the controls
// show them at the next update.
void PublishPageHTMLModel::CurrentPlayerChanged()
{
    ApplyChangesFromOtherTabs(&m_detection);
    ReadVersionNumbers();
}

bool PublishPageHTMLModel::ValidateProperties()
{
    CPubHtmlProperties* settings = GetProperties();
    if (m_currentTemplate && settings)
        settings->templateFileName = m_currentTemplate->m_filePath;
    // The major number has no input field on this page, so it is taken from the detection settings
    // again. The minor and incremental numbers come from the model, where the field handlers put
    // them.
    m_majorVersion = m_detection.GetVersionInfo().playerRevision;
    m_detection.SetVersions(m_majorVersion, m_minorVersion, m_incrementalVersion, 0);
    // Has to come before SetDetectionSettings, or the record would miss the movie page's version
    // and the formats page's file name.
    ApplyChangesFromOtherTabs(&m_detection);
    if (settings)
        settings->SetDetectionSettings(m_detection);
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

namespace {

// A null control is skipped here and in the two helpers below, so callers can pass any control
// pointer without testing it first.
template <class T>
void ShowTicked(const std::shared_ptr<T>& box, bool on)
{
    if (box)
        box->SetValue(on ? 1 : 0);
}

template <class T>
void EnableIf(const std::shared_ptr<T>& control, bool on)
{
    if (control)
        control->SetEnabled(on);
}

void Choose(const std::shared_ptr<UI_Popup>& popup, int index)
{
    if (popup)
        popup->SetValue(index);
}

int Whole(double value)
{
    return static_cast<int>(std::trunc(value));
}

// Mode 2 is percent; the other modes are labelled in pixels. The leading space sets the unit off
// from the number, as in "100 percent" or "550 px".
std::u16string SizeLabel(int units)
{
    return u" " + LoadLocalizedText(units == 2 ? "$$$/IDS_PERCENT=percent" : "$$$/IDS_PIXELS_POSTFIX=px");
}

} // namespace

PublishPageHTMLView::PublishPageHTMLView(model::PublishPageInfo* info) : FileBrowsePageView(info)
{
    KeepExpandedStateIn(u"PublishHtmlProperties");
}

// Virtual calls in a destructor do not reach a derived class, and the qualified name says so
// openly. The base destructor may detach again afterwards, which does no harm because resetting an
// empty shared_ptr does nothing.
PublishPageHTMLView::~PublishPageHTMLView()
{
    PublishPageHTMLView::DetachControls();
}

// Finds the controls by node name and then fills them. Handlers are attached separately in
// ConnectControls, which needs the pointers gathered here.
void PublishPageHTMLView::InitControls(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container)
{
    FileBrowsePageView::InitControls(container);
    if (!container)
        return;
    const auto& engine = container->GetEngine();
    using nubraardwynilsk::GetUINodeAs;
    m_template = GetUINodeAs<UI_Popup>(engine, "UI_TEMPLATE");
    m_info = GetUINodeAs<UI_TextButton>(engine, "UI_INFO");
    m_detect = GetUINodeAs<UI_Checkbox>(engine, "UI_DETECT_VERSION");
    m_major = GetUINodeAs<UI_StaticText>(engine, "UI_VER_MAJOR");
    m_minor = GetUINodeAs<UI_HotTextNumber>(engine, "UI_VER_MINOR");
    m_incremental = GetUINodeAs<UI_HotTextNumber>(engine, "UI_VER_INCRE");
    m_dimensions = GetUINodeAs<UI_Popup>(engine, "UI_PUB_DIMENSIONS");
    m_width = GetUINodeAs<UI_HotTextNumber>(engine, "UI_PUB_WIDTH");
    m_height = GetUINodeAs<UI_HotTextNumber>(engine, "UI_PUB_HEIGHT");
    m_paused = GetUINodeAs<UI_Checkbox>(engine, "UI_PAUSED");
    m_loop = GetUINodeAs<UI_Checkbox>(engine, "UI_LOOP");
    m_menu = GetUINodeAs<UI_Checkbox>(engine, "UI_DISPLAY_MENU");
    m_deviceFont = GetUINodeAs<UI_Checkbox>(engine, "UI_DEVICE_FONT");
    m_quality = GetUINodeAs<UI_Popup>(engine, "UI_QUALITY");
    m_windowMode = GetUINodeAs<UI_Popup>(engine, "UI_WINDOW_MODE");
    m_showWarning = GetUINodeAs<UI_Checkbox>(engine, "UI_SHOW_MSG");
    m_scale = GetUINodeAs<UI_Popup>(engine, "UI_SCALE");
    m_htmlAlign = GetUINodeAs<UI_Popup>(engine, "UI_HTML_ALIGNMENT");
    m_hAlign = GetUINodeAs<UI_Popup>(engine, "UI_KESTO_H_ALIGN");
    m_vAlign = GetUINodeAs<UI_Popup>(engine, "UI_KESTO_V_ALIGN");
    for (const auto& field : {m_width, m_height, m_minor, m_incremental})
        if (field)
            field->SetDecimalPlaces(0);
    // The dot after the minor number continues the major text, which ends in a dot of its own:
    // "Version: 10 ." followed by 2, a dot and 0 reads as one version. The incremental number
    // closes the row and gets a blank label.
    if (m_minor)
        m_minor->SetUnitLabel(LoadLocalizedText("$$$/private/dot=."));
    if (m_incremental)
        m_incremental->SetUnitLabel(LoadLocalizedText("$$$/private/blank= "));
    // Items go in just as they stand in m_templateNames, since OnTemplateChanged uses the popup's
    // value as an index into that list. Clearing first keeps a second call from doubling the
    // entries.
    if (m_template) {
        m_template->RemoveAllItems();
        if (Html())
            for (const CString& name : Html()->m_templateNames)
                m_template->AddItem(name.Str());
    }
    // False keeps a stored percent size: opening the page must not turn a saved 80 x 60 percent
    // into 100 x 100. UpdateVersionControls follows because the push ticks the version box from
    // the setting alone, without asking whether the template supports the check.
    PushDataToControls(false);
    UpdateVersionControls();
}

void PublishPageHTMLView::ConnectControls()
{
    FileBrowsePageView::ConnectControls();
    if (m_template)
        m_template->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnTemplateChanged(); });
    if (m_info)
        m_info->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnInfoButton(); });
    if (m_detect)
        m_detect->NotifyWhenChanged([this](UI_ControlChangedMessage* message) { OnDetectVersionChanged(message->value != 0); });
    if (m_dimensions)
        m_dimensions->NotifyWhenChanged([this](UI_ControlChangedMessage* message) { OnDimensionsChanged(Whole(message->value)); });
    // Binds a check box to one bool of the record through a member pointer. The handler copies
    // that pointer because it outlives this call, and asks for the record at each event, so it
    // does not hold on to an earlier one.
    auto onBox = [this](const std::shared_ptr<UI_Checkbox>& box, bool CPubHtmlProperties::*setting) {
        if (box)
            box->NotifyWhenChanged([this, setting](UI_ControlChangedMessage* message) {
                if (CPubHtmlProperties* settings = Settings())
                    settings->*setting = message->value != 0;
            });
    };
    onBox(m_paused, &CPubHtmlProperties::startPaused);
    onBox(m_loop, &CPubHtmlProperties::loop);
    onBox(m_menu, &CPubHtmlProperties::displayMenu);
    onBox(m_deviceFont, &CPubHtmlProperties::deviceFont);
    onBox(m_showWarning, &CPubHtmlProperties::showTagWarnMsg);
    // The popup's index is stored as it is, so the order of the items has to agree with the values
    // of the setting. UpdateControls relies on the same match when it selects an item.
    auto onPopup = [this](const std::shared_ptr<UI_Popup>& popup, int CPubHtmlProperties::*setting) {
        if (popup)
            popup->NotifyWhenChanged([this, setting](UI_ControlChangedMessage* message) {
                if (CPubHtmlProperties* settings = Settings())
                    settings->*setting = Whole(message->value);
            });
    };
    onPopup(m_quality, &CPubHtmlProperties::quality);
    onPopup(m_windowMode, &CPubHtmlProperties::windowMode);
    onPopup(m_scale, &CPubHtmlProperties::scale);
    onPopup(m_htmlAlign, &CPubHtmlProperties::align);
    onPopup(m_hAlign, &CPubHtmlProperties::horizontalAlignment);
    onPopup(m_vAlign, &CPubHtmlProperties::verticalAlignment);
    // The size fields write as the user types or drags.
    if (m_width)
        m_width->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            if (CPubHtmlProperties* settings = Settings())
                settings->width = Whole(message->value);
        });
    if (m_height)
        m_height->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            if (CPubHtmlProperties* settings = Settings())
                settings->height = Whole(message->value);
        });
    if (m_minor)
        m_minor->NotifyWhenChanged([this](UI_ControlChangedMessage* message) { OnMinorVersionChanged(Whole(message->value)); });
    if (m_incremental)
        m_incremental->NotifyWhenChanged(
            [this](UI_ControlChangedMessage* message) { OnIncreVersionChanged(Whole(message->value)); });
}

void PublishPageHTMLView::DetachControls()
{
    FileBrowsePageView::DetachControls();
    for (auto* popup : {&m_template, &m_dimensions, &m_quality, &m_windowMode, &m_scale, &m_htmlAlign, &m_hAlign, &m_vAlign})
        popup->reset();
    for (auto* box : {&m_detect, &m_paused, &m_loop, &m_menu, &m_deviceFont, &m_showWarning})
        box->reset();
    for (auto* field : {&m_minor, &m_incremental, &m_width, &m_height})
        field->reset();
    m_major.reset();
    m_info.reset();
}

// The limits are set before any number is shown, so that they already apply when UpdateControls
// fills the fields. Without a record nothing is touched.
void PublishPageHTMLView::PushDataToControls(bool applyPercent)
{
    CPubHtmlProperties* settings = Settings();
    if (!settings)
        return;
    for (const auto& field : {m_width, m_height})
        if (field) {
            field->SetMinimum(0);
            field->SetMaximum(32000);
        }
    for (const auto& field : {m_minor, m_incremental})
        if (field) {
            field->SetMinimum(0);
            field->SetMaximum(999);
        }
    // Needed after a template change, which restores the loaded width and height but keeps the
    // current mode. A loaded 550 x 400 in pixels would otherwise turn into 550 x 400 percent.
    if (applyPercent && settings->units == 2)
        settings->width = settings->height = 100;
    UpdateControls(true);
}

// Mode 0 shows the size but locks the fields; the other modes leave them open for typing. The
// label is set along with the numbers because the same number means something else in pixels than
// in percent.
void PublishPageHTMLView::ShowSizeFields()
{
    CPubHtmlProperties* settings = Settings();
    if (!settings)
        return;
    for (const auto& field : {m_width, m_height})
        if (field) {
            field->SetEnabled(settings->units != 0);
            field->SetUnitLabel(SizeLabel(settings->units));
        }
    if (m_width)
        m_width->SetNumber(settings->width);
    if (m_height)
        m_height->SetNumber(settings->height);
}

void PublishPageHTMLView::ShowVersionNumbers()
{
    model::PublishPageHTMLModel* html = Html();
    if (!html)
        return;
    if (m_minor)
        m_minor->SetNumber(html->m_minorVersion);
    if (m_incremental)
        m_incremental->SetNumber(html->m_incrementalVersion);
}

// Copies the record and the model into the controls; with `all` false it does nothing. The version
// box and its fields follow the stored setting here, so a caller that needs the template's support
// taken into account must call UpdateVersionControls afterwards.
void PublishPageHTMLView::UpdateControls(bool all)
{
    CPubHtmlProperties* settings = Settings();
    model::PublishPageHTMLModel* html = Html();
    if (!all || !settings || !html)
        return;
    ShowSizeFields();
    EnableIf(m_minor, settings->versionDetectionIfAvailable);
    EnableIf(m_incremental, settings->versionDetectionIfAvailable);
    Choose(m_dimensions, settings->units);
    ShowTicked(m_detect, settings->versionDetectionIfAvailable);
    Choose(m_template, html->m_selectedTemplate);
    ShowTicked(m_paused, settings->startPaused);
    ShowTicked(m_loop, settings->loop);
    ShowTicked(m_menu, settings->displayMenu);
    ShowTicked(m_deviceFont, settings->deviceFont);
    ShowTicked(m_showWarning, settings->showTagWarnMsg);
    Choose(m_quality, settings->quality);
    Choose(m_windowMode, settings->windowMode);
    Choose(m_scale, settings->scale);
    Choose(m_htmlAlign, settings->align);
    Choose(m_hAlign, settings->horizontalAlignment);
    Choose(m_vAlign, settings->verticalAlignment);
    // The major number is plain text put in place of @0, because it follows the movie page's
    // target and is not edited here.
    if (m_major) {
        CStringZ text;
        text.ReplaceInString("$$$/PubSet/html/PlayerVer=Version: @0 .", CString::FromUtf8(std::to_string(html->m_majorVersion)));
        m_major->SetText(text.Str());
    }
    ShowVersionNumbers();
}

// The box is ticked when three things hold: the template supports detection, the target version is
// at least 4 and the setting is on. With version 3 and a supporting template, the box can be used
// but shows no tick, and both number fields are locked.
void PublishPageHTMLView::UpdateVersionControls()
{
    CPubHtmlProperties* settings = Settings();
    model::PublishPageHTMLModel* html = Html();
    if (!settings || !html)
        return;
    bool checked = false;
    if (html->m_currentTemplate && html->m_currentTemplate->m_hasDetection) {
        EnableIf(m_detect, true);
        checked = html->m_detection.GetVersion() >= 4 && settings->versionDetectionIfAvailable;
    } else {
        EnableIf(m_detect, false);
    }
    ShowTicked(m_detect, checked);
    ShowVersionNumbers();
    EnableIf(m_minor, checked);
    EnableIf(m_incremental, checked);
}

void PublishPageHTMLView::OnTemplateChanged()
{
    model::PublishPageHTMLModel* html = Html();
    CPubHtmlProperties* settings = Settings();
    if (!html || !settings || !m_template)
        return;
    // The index must be in the model before its OnTemplateChanged runs, as that method turns the
    // index into a title and the title into a template.
    html->m_selectedTemplate = static_cast<int>(m_template->GetValue());
    html->OnTemplateChanged();
    // A template brings the settings loaded with the profile back; the
    // size mode and the version check keep theirs.
    if (const CPubHtmlProperties* loaded = html->GetLoadedProperties()) {
        settings->width = loaded->width;
        settings->height = loaded->height;
        settings->align = loaded->align;
        settings->startPaused = loaded->startPaused;
        settings->loop = loaded->loop;
        settings->scale = loaded->scale;
        settings->horizontalAlignment = loaded->horizontalAlignment;
        settings->verticalAlignment = loaded->verticalAlignment;
        settings->quality = loaded->quality;
        settings->windowMode = loaded->windowMode;
        settings->displayMenu = loaded->displayMenu;
        settings->deviceFont = loaded->deviceFont;
        settings->showTagWarnMsg = loaded->showTagWarnMsg;
    }
    // True, because the size just restored may be in pixels while the mode is percent. The version
    // controls come last, since the new template may not support the check.
    PushDataToControls(true);
    UpdateVersionControls();
}

void PublishPageHTMLView::OnInfoButton()
{
    DoHtmlTemplateInfoIlskDialog(Html() ? Html()->m_currentTemplate : nullptr);
}

void PublishPageHTMLView::OnDetectVersionChanged(bool checked)
{
    if (CPubHtmlProperties* settings = Settings())
        settings->versionDetectionIfAvailable = checked;
    EnableIf(m_minor, checked);
    EnableIf(m_incremental, checked);
}

// The stage size is asked for in every mode and then overwritten for percent. A stage of 550 x 400
// gives 550 x 400 in mode 1 and 100 x 100 in mode 2. The active view's document is preferred; the
// record's own document serves when there is no view or the view has none.
void PublishPageHTMLView::OnDimensionsChanged(int units)
{
    CPubHtmlProperties* settings = Settings();
    if (!settings)
        return;
    settings->units = units;
    CSketchView* view = sketch_controller::GetActiveSketchView();
    const CSketchDoc* document = view && view->GetDocument() ? view->GetDocument() : settings->document;
    CPubImageProperties::GetStageSize(document, settings->width, settings->height);
    if (units == 2)
        settings->width = settings->height = 100;
    ShowSizeFields();
}

void PublishPageHTMLView::OnMinorVersionChanged(int value)
{
    if (model::PublishPageHTMLModel* html = Html()) {
        html->m_minorVersion = value;
        StoreVersionNumbers();
    }
}

void PublishPageHTMLView::OnIncreVersionChanged(int value)
{
    if (model::PublishPageHTMLModel* html = Html()) {
        html->m_incrementalVersion = value;
        StoreVersionNumbers();
    }
}

// Callers must have checked that Html() is not null; both version handlers do. All the numbers are
// written together, so changing one field sends the other along unchanged, with 0 as the fourth
// number.
void PublishPageHTMLView::StoreVersionNumbers()
{
    model::PublishPageHTMLModel* html = Html();
    html->m_detection.SetVersions(html->m_majorVersion, html->m_minorVersion, html->m_incrementalVersion, 0);
    if (CPubHtmlProperties* settings = Settings())
        settings->SetDetectionSettings(html->m_detection);
}

} // namespace tarvel::dialogs
