/*
 * Shows and edits the accessibility settings of the selected object, of the text being edited or,
 * with nothing selected, of the document. Refreshing runs one way: the model finds the target and
 * keeps bare pointers to it and its record, then the controller picks the rows for that kind of
 * target and fills them from the record. Editing runs back: a changed control makes the controller
 * send the values of all the controls at once to the model, which finds the target again before
 * writing. UpdateModel must therefore run before UpdateInspector, since the controller reads only
 * what the model stored. An object that gets settings but has no instance name is given a numbered
 * one in the same transaction.
 */
#include "TarvelPanels/TarvelPIAccessibility.h"

#include <set>
#include <string>

#include "AppFramework/SketchDocAccessibility.h"
#include "AppFramework/SketchDocPages.h"
#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "Components/ComponentDefinition.h"
#include "ObjectStore/PicText.h"
#include "Panels/AccessibleInfo.h"
#include "revozodod/Locale.h"
#include "revozodod/UTF.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"

namespace tarvel {

using nubraui::controls::UI_ControlChangedMessage;

namespace {

constexpr int kEditAccessibility = 271;

// Only dynamic and input text have a kind of their own here. Any other text type gives kNothing,
// for which ShowHideItems hides all the rows and SetAccessibiltyInfo finds no page and writes
// nothing.
int TextTarget(CPicText* text)
{
    switch (text->GetTextType()) {
    case CPicText::textDynamic: return PIAccessibilityModel::kDynamicText;
    case CPicText::textInput: return PIAccessibilityModel::kInputText;
    default: return PIAccessibilityModel::kNothing;
    }
}

// Walks the whole tree below the object, depth first, so names inside nested children count as
// taken too. The object's own name is not added, and unnamed children are skipped but still
// searched.
void CollectInstanceNames(CPicObj* object, std::set<std::u16string>& names)
{
    for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext()) {
        CString name;
        child->GetPIInstanceName(name);
        if (!name.IsEmpty())
            names.insert(revozodod::utility::UTF8to16(name.ToUtf8()));
        CollectInstanceNames(child, names);
    }
}

CString FromUtf16(const std::u16string& text) { return CString::FromUtf8(revozodod::utility::UTF16to8(text)); }
std::u16string ToUtf16(const CString& text) { return revozodod::utility::UTF8to16(text.ToUtf8()); }

} // namespace

// ---------------------------------------------------------------------------
// Model

PIAccessibilityModel::Found PIAccessibilityModel::FindTarget() const
{
    // Each early return below hands back this untouched value, so a caller recognises a missing
    // target by its null record. The manager is tested first because the model's selection getters
    // need one.
    Found found;
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    if (!view)
        return found;
    // A text open for editing wins over the selection. If the active object turns out not to be a
    // CPicText, the result stays empty and the selection is not consulted.
    if (CPicObj* active = view->ActiveText()) {
        if (auto* text = dynamic_cast<CPicText*>(active)) {
            found.record = text;
            found.object = text;
            found.kind = TextTarget(text);
        }
        return found;
    }
    const int n = SelectionCount();
    if (n > 1)
        return found;
    // With nothing selected the document is the target. Its record is set while found.object stays
    // null, so code that uses the object must test it even when there is a record.
    if (n == 0) {
        if (CSketchDoc* doc = GetDocument()) {
            found.record = &AccessibilityOf(*doc).GetAccessibleInfo();
            found.kind = kDocument;
        }
        return found;
    }
    CPicObj* obj = GetSelectedObj();
    if (!obj)
        return found;   // drawing parts
    found.object = obj;
    // The record is taken for any single object, while the kind is set only for sprites, buttons
    // and texts. A record on its own thus does not mean that the settings can be written; the kind
    // decides that.
    found.record = obj->GetCAccessibleInfo();
    if (obj->IsPicSprite())
        found.kind = kMovieClip;
    else if (obj->IsPicButton())
        found.kind = kButton;
    else if (auto* text = dynamic_cast<CPicText*>(obj))
        found.kind = TextTarget(text);
    return found;
}

void PIAccessibilityModel::UpdateModel()
{
    const Found found = FindTarget();
    targetKind = found.kind;
    record = found.record;
    target = found.object;
}

// Writes the full set of settings to the target of the last refresh, or does nothing if that
// target is no longer the current one or has no page.
void PIAccessibilityModel::SetAccessibiltyInfo(bool silent, const CString& name, const CString& description,
                                               const CString& shortcut, const CString& tabIndex, bool forceSimple,
                                               bool noAutoLabeling)
{
    // The object read at the last refresh may have gone since.
    const Found now = FindTarget();
    // The stored pointers are only compared here and not followed, so an object deleted since the
    // refresh is not touched. Passing this test also shows that the model has a manager, because
    // FindTarget gives no record without one, and GetDocument below relies on that.
    if (!record || now.record != record || now.object != target)
        return;
    CSketchDoc* doc = GetDocument();
    CDocumentPage* page = nullptr;
    switch (targetKind) {
    case kMovieClip:
    case kButton:
    case kCompiledClip:
    case kDynamicText:
    case kInputText: page = target ? target->OwnerPage() : nullptr; break;
    case kDocument:
        // The document has no owner page, but the transaction needs one, so the current page is
        // used, or the first page when none is current.
        if (doc) {
            const CSketchDocPages& pages = PagesOf(*doc);
            page = pages.GetCurrentPage() ? pages.GetCurrentPage() : pages.GetFirstPage();
        }
        break;
    default: break;
    }
    if (!page)
        return;
    // The settings and a generated name are one step.
    TransactionBlock block(page);
    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(kEditAccessibility));
    record->SetAccessibiltyInfo(silent, name, description, shortcut, tabIndex, forceSimple, noAutoLabeling, page);
    // Asked after the new settings are in the record, so the answer reflects this edit. The
    // document is left out because it has no instance name to fill.
    if (doc && target && record->HasAccessibilityInfo(true) && targetKind != kDocument) {
        CString current;
        target->GetPIInstanceName(current);
        // A name is generated only for an object that has none, so a name the user gave is kept.
        if (current.IsEmpty()) {
            CString generated;
            switch (targetKind) {
            case kMovieClip: {
                // A clip of a component symbol is named as a component.
                generated = target->IsComponent() ? NextComponentName() : NextMovieClipName();
                break;
            }
            case kCompiledClip: generated = NextMovieClipName(); break;
            case kButton: generated = NextButtonName(); break;
            case kDynamicText:
            case kInputText: generated = NextTextName(); break;
            default: break;
            }
            if (!generated.IsEmpty())
                target->SetPIInstanceName(generated);
        }
    }
    block.EndTransaction();
}

// Replaces the @0 of the localized pattern with the document's stored counter. With the pattern
// Button@0 and the counter at 7, the first try is Button7; if that is taken, the next is Button8
// and the counter is left at 9. Clips, components, buttons and texts draw on the same counter, so
// their numbers run on from each other. Without a document the result is empty and the caller sets
// no name.
CString PIAccessibilityModel::NextName(const char* patternKey)
{
    CSketchDoc* doc = GetManager() ? GetDocument() : nullptr;
    if (!doc)
        return CString();
    // Names are gathered from the page shown in the view, so the result is unique among the
    // objects found there, not across the document's other pages.
    std::set<std::u16string> taken;
    if (CSketchView* view = GetSketchView())
        if (CDocumentPage* page = view->GetPage())
            if (CPicPage* content = page->GetContent())
                CollectInstanceNames(content, taken);
    const std::u16string pattern = revozodod::config::Localizer::Get().GetLocalizedString(patternKey);
    // Every number once at most: after a full turn of the counter the name
    // is taken as it stands.
    std::u16string name;
    // The limit makes 65536 tries, one for each value of the 16-bit counter.
    for (int tries = 0; tries <= 0xFFFF; ++tries) {
        const uint16_t counter = AccessibilityOf(*doc).GetStoredCounter();
        // The counter moves on even when the name is refused, otherwise the next try would repeat
        // it. The cast wraps 65535 round to 0.
        AccessibilityOf(*doc).SetStoredCounter(static_cast<uint16_t>(counter + 1));
        name = pattern;
        const std::u16string number = revozodod::utility::UTF8to16(std::to_string(counter));
        // A translated pattern without @0 is used as it stands, without a number.
        if (const size_t at = name.find(u"@0"); at != std::u16string::npos)
            name.replace(at, 2, number);
        if (!taken.count(name))
            break;
    }
    return FromUtf16(name);
}

CString PIAccessibilityModel::NextComponentName() { return NextName("$$$/IDS_ACCESS_COMPONENT=Component@0"); }
CString PIAccessibilityModel::NextMovieClipName() { return NextName("$$$/IDS_ACCESS_MOVIECLIP=MovieClip@0"); }
CString PIAccessibilityModel::NextButtonName() { return NextName("$$$/IDS_ACCESS_BUTTON=Button@0"); }
CString PIAccessibilityModel::NextTextName() { return NextName("$$$/IDS_ACCESS_TEXT=Text@0"); }

// ---------------------------------------------------------------------------
// Controller

PIAccessibilityController::PIAccessibilityController(PIAccessibilitySection* section)
    : PISectionController(section, 0), m_section(section)
{
}

// The handlers hold bare pointers to this controller and to the control, so the controller must
// live as long as its controls can send changes. Check boxes apply on any change message.
void PIAccessibilityController::ConnectControls()
{
    PIAccessibilitySection& s = *m_section;
    for (nubraui::controls::UI_InteractiveControlView* control :
         {static_cast<nubraui::controls::UI_InteractiveControlView*>(s.objectAccessible.get()),
          static_cast<nubraui::controls::UI_InteractiveControlView*>(s.childAccessible.get()),
          static_cast<nubraui::controls::UI_InteractiveControlView*>(s.autoLabel.get())})
        if (control)
            control->NotifyWhenChanged([this, control](UI_ControlChangedMessage*) { OnControlChanged(control); });
    // Texts are stored when committed (Return or the focus leaving), not on
    // every key.
    for (nubraui::controls::UI_InteractiveControlView* control :
         {static_cast<nubraui::controls::UI_InteractiveControlView*>(s.name.get()),
          static_cast<nubraui::controls::UI_InteractiveControlView*>(s.shortcut.get()),
          static_cast<nubraui::controls::UI_InteractiveControlView*>(s.tabIndex.get()),
          static_cast<nubraui::controls::UI_InteractiveControlView*>(s.description.get())})
        if (control)
            control->NotifyWhenChanged([this, control](UI_ControlChangedMessage* message) {
                if (message && message->kind == nubraui::controls::kChangeCommitted)
                    OnControlChanged(control);
            });
}

// Changes from a disabled control are dropped, so fields greyed out for a silent or missing record
// do not write to it.
void PIAccessibilityController::OnControlChanged(nubraui::controls::UI_View* control)
{
    if (control && control->IsEnabled())
        ApplyChanges();
}

void PIAccessibilityController::UpdateInspector()
{
    if (!m_model || !m_model->GetManager())
        return;
    if (m_section->objectAccessible) {
        // The check box text is set on each refresh because the same section serves both the
        // document and single objects.
        const char* key = m_model->targetKind == PIAccessibilityModel::kDocument
                              ? "$$$/PI/Accessibility/MovieAccessible/label=Make movie accessible"
                              : "$$$/PI/Accessibility/ObjectAccessible/label=Make object accessible";
        m_section->objectAccessible->SetText(revozodod::config::Localizer::Get().GetLocalizedString(key));
    }
    ShowHideItems();
    PutSettingsToUI();
}

void PIAccessibilityController::ShowHideItems()
{
    if (!m_model)
        return;
    PIAccessibilitySection& s = *m_section;
    CAccessibleInfo* record = m_model->record;
    // The main check box depends only on there being a record. If it were disabled along with the
    // rest, an object marked silent could not be made accessible again.
    EnableCtrl(s.objectAccessible.get(), record != nullptr);
    const bool open = record && !record->GetAccIsSilent();
    for (nubraui::controls::UI_View* control :
         {static_cast<nubraui::controls::UI_View*>(s.childAccessible.get()),
          static_cast<nubraui::controls::UI_View*>(s.autoLabel.get()),
          static_cast<nubraui::controls::UI_View*>(s.name.get()),
          static_cast<nubraui::controls::UI_View*>(s.shortcut.get()),
          static_cast<nubraui::controls::UI_View*>(s.tabIndex.get()),
          static_cast<nubraui::controls::UI_View*>(s.description.get())})
        EnableCtrl(control, open);
    // Rows by target: accessible, child objects, auto label, name,
    // description, shortcut, tab index.
    struct Rows {
        bool accessible, children, autoLabel, name, description, shortcut, tabIndex;
    };
    // All rows start hidden, so a kind without a case below, such as that of a multiple selection,
    // shows none.
    Rows rows{};
    switch (m_model->targetKind) {
    case PIAccessibilityModel::kDocument: rows = {true, true, true, true, true, false, false}; break;
    case PIAccessibilityModel::kMovieClip:
    case PIAccessibilityModel::kCompiledClip: rows = {true, true, false, true, true, true, true}; break;
    case PIAccessibilityModel::kButton:
    case PIAccessibilityModel::kInputText: rows = {true, false, false, true, true, true, true}; break;
    // The values follow the field order of Rows, where description comes before shortcut. Dynamic
    // text thus shows the main check box, the description and the tab index, but no name,
    // shortcut, child or auto label row.
    case PIAccessibilityModel::kDynamicText: rows = {true, false, false, false, true, false, true}; break;
    default: break;
    }
    s.ShowAccessible(rows.accessible);
    s.ShowChildAccessible(rows.children);
    s.ShowAutoLabel(rows.autoLabel);
    s.ShowEditName(rows.name);
    s.ShowEditDesc(rows.description);
    s.ShowEditShortcut(rows.shortcut);
    s.ShowEditTabIndex(rows.tabIndex);
}

// Without a record the controls keep their former values; ShowHideItems has disabled them by then.
void PIAccessibilityController::PutSettingsToUI()
{
    if (!m_model || !m_model->record)
        return;
    PIAccessibilitySection& s = *m_section;
    const CAccessibleInfo& r = *m_model->record;
    // The record stores the negative of what the three check boxes say, so each flag is turned
    // round here and again in ApplyChanges. A silent record, for example, shows the main box
    // unchecked.
    if (s.objectAccessible)
        s.objectAccessible->SetValue(r.GetAccIsSilent() ? 0 : 1);
    if (s.childAccessible)
        s.childAccessible->SetValue(r.GetAccForceSimple() ? 0 : 1);
    if (s.autoLabel)
        s.autoLabel->SetValue(r.GetAccNoAutoLabeling() ? 0 : 1);
    if (s.name)
        s.name->SetKnownValue(ToUtf16(r.GetAccName()));
    if (s.description)
        s.description->SetText(ToUtf16(r.GetAccDescription()));
    if (s.shortcut)
        s.shortcut->SetKnownValue(ToUtf16(r.GetAccShortcut()));
    if (s.tabIndex)
        s.tabIndex->SetText(ToUtf16(r.GetAccRelativeTabIndex()));
}

// Sends the values of all the fields, hidden ones included, and not just the one that changed. The
// controls must therefore hold the record's values, as PutSettingsToUI leaves them, or an edit of
// one field would overwrite the others.
void PIAccessibilityController::ApplyChanges()
{
    if (!m_model)
        return;
    PIAccessibilitySection& s = *m_section;
    // A missing check box counts as checked, which turns into a false flag in the record. A
    // missing text field gives an empty string.
    auto on = [](const std::shared_ptr<UI_Checkbox_Kesto>& box) { return !box || box->GetValue() == 1; };
    auto text = [](const auto& field) { return field ? FromUtf16(field->GetText()) : CString(); };
    m_model->SetAccessibiltyInfo(!on(s.objectAccessible), text(s.name), text(s.description), text(s.shortcut),
                                 text(s.tabIndex), !on(s.childAccessible), !on(s.autoLabel));
}

// ---------------------------------------------------------------------------
// Section

void PIAccessibilitySection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap&)
{
    using nubraui::controls::UI_StaticText;
    // The ids and control types must match the section's layout. These members are shared with the
    // controller, so this has to run before ConnectControls.
    objectAccessible = builder.GetTypedControlForID<UI_Checkbox_Kesto>("UI_OBJECT_ACCESSIBLE");
    childAccessible = builder.GetTypedControlForID<UI_Checkbox_Kesto>("UI_CHILD_ACCESSIBLE");
    autoLabel = builder.GetTypedControlForID<UI_Checkbox_Kesto>("UI_AUTOLABEL");
    nameLabel = builder.GetTypedControlForID<UI_StaticText>("UI_NAME_LABEL");
    name = builder.GetTypedControlForID<UI_TextEdit_Kesto>("UI_NAME");
    shortcutLabel = builder.GetTypedControlForID<UI_StaticText>("UI_SHORTCUT_LABEL");
    shortcut = builder.GetTypedControlForID<UI_TextEdit_Kesto>("UI_SHORTCUT");
    tabIndexLabel = builder.GetTypedControlForID<UI_StaticText>("UI_TABINDEX_LABEL");
    tabIndex = builder.GetTypedControlForID<nubraui::controls::UI_TextEdit>("UI_TABINDEX");
    descLabel = builder.GetTypedControlForID<UI_StaticText>("UI_DESC_LABEL");
    description = builder.GetTypedControlForID<UI_MultiLineScrollTextEdit_Kesto>("UI_DESC");
}

// Text of any type is accepted here, as the selection type does not tell them apart. TextTarget
// does that later, and a text that is neither dynamic nor input shows the section without rows.
bool PIAccessibilitySection::SectionSupportsSelectionType(int type)
{
    return type == kSelectionTypeMovieClip || type == kSelectionTypeButton || type == kSelectionTypeDocument ||
           type == kSelectionTypeCompiledClip || type == kSelectionTypeText || type == kSelectionTypeComponent;
}

void PIAccessibilitySection::ShowAccessible(bool show) { PISectionController::ShowCtrl(objectAccessible.get(), show); }
void PIAccessibilitySection::ShowChildAccessible(bool show) { PISectionController::ShowCtrl(childAccessible.get(), show); }
void PIAccessibilitySection::ShowAutoLabel(bool show) { PISectionController::ShowCtrl(autoLabel.get(), show); }

// The label and its field are switched together, here and in the three methods below, so that a
// hidden row leaves no stray label.
void PIAccessibilitySection::ShowEditName(bool show)
{
    PISectionController::ShowCtrl(nameLabel.get(), show);
    PISectionController::ShowCtrl(name.get(), show);
}

void PIAccessibilitySection::ShowEditShortcut(bool show)
{
    PISectionController::ShowCtrl(shortcutLabel.get(), show);
    PISectionController::ShowCtrl(shortcut.get(), show);
}

void PIAccessibilitySection::ShowEditTabIndex(bool show)
{
    PISectionController::ShowCtrl(tabIndexLabel.get(), show);
    PISectionController::ShowCtrl(tabIndex.get(), show);
}

void PIAccessibilitySection::ShowEditDesc(bool show)
{
    PISectionController::ShowCtrl(descLabel.get(), show);
    PISectionController::ShowCtrl(description.get(), show);
}

} // namespace tarvel
