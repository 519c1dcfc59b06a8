/*
 * Takes a dialog from its XML source to an answer. The constructor does all the work up to the
 * window: it builds the tree and items, lays them out and makes one CRuntimeDialogItem per layout
 * item. OnInitDialog then creates the window and its controls, runs the creation scripts and
 * blocks until the dialog ends. Controls are looked up by id, first in m_dialogItems and then in
 * the window's content. Values live in the caller's control map, of which only a pointer is kept,
 * so the map must stay alive while the dialog is in use.
 */
#include "xmlToUI/RuntimeDialog.h"

#include <algorithm>
#include <cmath>

#include "JsksDoc/JsksDoc.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/Dialog.h"
#include "revozodod/UTF.h"
#include "xmlToUI/ItemControls.h"
#include "xmlToUI/XMLtoUI.h"
#include "xmlToUI/RuntimeDialogItem.h"

using nubraui::controls::UI_View;

namespace {

// Frame items and items without a control id take ids from here on: above
// every parsed control's id (the description holds at most 20,000
// elements) and far from the standard buttons' 1, 2 and 9.
constexpr unsigned kUniqueIDBase = 0x10000000u;
// The dialogs' font size, in pixels.
constexpr float kDialogFontSize = 13;

// Kept inside a function so that it is constructed on first use, whichever static initialiser gets
// here first. All dialogs share it.
CRuntimeDialog::ScriptRunner& Runner()
{
    static CRuntimeDialog::ScriptRunner runner;
    return runner;
}

CRuntimeDialog::ScopeRun& HostRun()
{
    static CRuntimeDialog::ScopeRun run = nullptr;
    return run;
}

}  // namespace

unsigned CRuntimeDialog::nUniqueID = 0;

// Ids repeat only after 0x10000000 calls: counter values 0 and 0x10000000 both give 0x10000000,
// and the highest id is 0x1FFFFFFF.
unsigned CRuntimeDialog::TakeUniqueID()
{
    // The counter wraps within its range rather than into control ids.
    const unsigned id = kUniqueIDBase + (nUniqueID & 0x0FFFFFFFu);
    ++nUniqueID;
    return id;
}

// The old runner is moved out before the new one goes in, so a caller can keep the result and pass
// it back later to restore it.
CRuntimeDialog::ScriptRunner CRuntimeDialog::SetScriptRunner(ScriptRunner runner)
{
    ScriptRunner previous = std::move(Runner());
    Runner() = std::move(runner);
    return previous;
}

CRuntimeDialog::ScopeRun CRuntimeDialog::SetScopeRun(ScopeRun run)
{
    const ScopeRun previous = HostRun();
    HostRun() = run;
    return previous;
}


CRuntimeDialog::CRuntimeDialog(const CString& source, std::map<CString, CString>& controlMap, void* parentWindow,
                               CSketchDoc* doc, bool sourceIsText)
    : m_parentWindow(parentWindow), m_doc(doc), m_sourceIsText(sourceIsText), m_controlMap(&controlMap)
{
    // Registered before Initialize, because scripts may run while the description is read and they
    // reach the dialog through XMLtoUI.
    XMLtoUI::GetInstance()->Push(this);
    if (sourceIsText)
        m_sourceText = source;
    else
        m_sourcePath = source;
    // The destructor does not run for an object whose constructor throws, so the raw pointers and
    // the registration are undone here by hand.
    try {
        Initialize(controlMap);
    } catch (...) {
        for (auto it = m_dialogItems.rbegin(); it != m_dialogItems.rend(); ++it)
            delete *it;
        delete m_info.root;
        XMLtoUI::GetInstance()->Pop(this);
        throw;
    }
}

CRuntimeDialog::~CRuntimeDialog()
{
    // The window goes first: its controls' handlers point at the items.
    if (m_window) {
        // GetWindow hands out shared copies, so the window may outlive the reset below. Clearing
        // the callback first keeps it from calling into a dialog that is gone.
        m_window->SetPostCloseCallback(nullptr);
        m_window.reset();
    }
    // Only the pointers are dropped; the groups belong to the window's node tree.
    m_radioGroups.clear();
    for (auto it = m_dialogItems.rbegin(); it != m_dialogItems.rend(); ++it)
        delete *it;
    m_dialogItems.clear();
    delete m_info.root;
    m_info.root = nullptr;
    if (m_scope) {
        m_scope->CloseJsksDoc();
        m_scope.reset();
    }
    XMLtoUI::GetInstance()->Pop(this);
}

void CRuntimeDialog::Initialize(std::map<CString, CString>& controlMap)
{
    m_controlMap = &controlMap;
    m_info = RuntimeDialogInfo();
    m_layoutItems.clear();

    CNodeListBuilder builder(this, m_info);
    // The builder starts from a copy of the caller's values. Its map then replaces the caller's as
    // a whole, so entries passed in survive unless the build changes them.
    for (const auto& [key, value] : controlMap)
        builder.GetControlMap()[key] = value;
    m_info.root = builder.BuildNodeList(m_layoutItems, m_sourceIsText ? m_sourceText : m_sourcePath, m_sourceIsText);
    m_refusal = builder.GetRefusal();
    if (m_refusal.refused) {
        CStringZ line;
        if (m_refusal.line > 0)
            line.ReplaceInString("$$$/XMLToUI/RefusedAtLine=The dialog description was refused: @0 (line @1).",
                                 m_refusal.reason, CString::FromUtf8(std::to_string(m_refusal.line)));
        else
            line.ReplaceInString("$$$/XMLToUI/Refused=The dialog description was refused: @0.", m_refusal.reason);
        SketchUtilities::AppendMessageToTrace(line.GetString());
    }
    controlMap = builder.GetControlMap();
    // The order matters: the dialog items copy their rectangles from the layout items, and the
    // layout sets those and may add items for group frames.
    LayoutControls(m_info.root);
    CreateDialogControls(controlMap);
}

void CRuntimeDialog::CreateDialogControls(std::map<CString, CString>& controlMap)
{
    // Items of an earlier call are deleted first, so a second call replaces them instead of adding
    // to them.
    for (auto it = m_dialogItems.rbegin(); it != m_dialogItems.rend(); ++it)
        delete *it;
    m_dialogItems.clear();
    for (LayoutItem& item : m_layoutItems) {
        auto* dialogItem = new CRuntimeDialogItem(item.itemClass, this);
        double rect[4] = {item.x, item.y, item.width, item.height};
        const auto found = controlMap.find(item.id);
        const CString value = found != controlMap.end() ? found->second : CString();
        // A status bar panel spans the whole dialog width from x 0. With m_vMargin at 15, a panel
        // laid out at y 15 moves up to 0, while one at y 40 keeps its place.
        if (item.itemClass == STATUSBARPANEL) {
            if (rect[1] == static_cast<double>(m_vMargin))
                rect[1] = 0;
            rect[0] = 0;
            rect[2] = static_cast<double>(m_info.width);
        }
        dialogItem->InitializeItem(rect, item, value);
        m_dialogItems.push_back(dialogItem);
    }
}

bool CRuntimeDialog::NoOneToAnswer() const
{
    // Neither a test's driver nor someone at the screen (an unattended run
    // has nobody there).
    return !nubraui::dialogs::UI_MessageBox::CanRunModal();
}

int CRuntimeDialog::OnInitDialog()
{
    // 2048 stands for not accepted; EndDialog(1) is what turns it into 1.
    m_dismiss = 2048;
    unsigned buttons = 0;
    // The box gets OK and Cancel only for BUTTON items with the ids 1 and 2. A Help button has id
    // 9 and adds nothing here.
    for (const CRuntimeDialogItem* item : m_dialogItems) {
        if (item->GetItemClass() == BUTTON && item->GetControlId() == layoutkind::kOkId)
            buttons |= nubraui::dialogs::UI_MessageBox::kButtonOK;
        if (item->GetItemClass() == BUTTON && item->GetControlId() == layoutkind::kCancelId)
            buttons |= nubraui::dialogs::UI_MessageBox::kButtonCancel;
    }
    if (m_dialogItems.empty())
        buttons |= nubraui::dialogs::UI_MessageBox::kButtonOK;
    m_window = std::make_shared<CMainDialogBox>(this, m_info.title.Str(), std::u16string(), buttons,
                                                nubraui::dialogs::UI_MessageBox::kButtonOK,
                                                nubraui::dialogs::UI_MessageBox::kIconNone, m_parentWindow,
                                                static_cast<float>(m_info.width), static_cast<float>(m_info.height));
    m_window->SetNodeID("UI_MessageBox");
    bool focusTaken = false;
    bool anySucceeded = false;
    bool anyFailed = false;
    // One failure does not stop the others. With three items and one failure the dialog still
    // runs, with two controls and a warning in the trace; only when none succeeds is it given up.
    for (CRuntimeDialogItem* item : m_dialogItems) {
        if (item->CreateControl(this, m_window, focusTaken))
            anySucceeded = true;
        else
            anyFailed = true;
    }
    if (!anySucceeded) {
        m_window->SetPostCloseCallback(nullptr);
        m_window.reset();
        // The groups belonged to the node tree of the window just released, so their pointers must
        // not be kept.
        m_radioGroups.clear();
        return kNoControls;
    }
    if (anyFailed)
        SketchUtilities::AppendMessageToTrace(
            "$$$/IDS_XML_UI_FAIL_TO_PROCESS_SOME_CONTROLS=[Warning] One or more controls in the xml file were not "
            "processed...");
    if (UI_View* message = m_window->GetMessageView())
        message->SetVisible(false);
    // These scripts wait until creation has been tried for every item, so each can address any
    // control that was made. They are copied out first, so that the loop running them does not
    // depend on the items while a script is at work.
    std::vector<CString> creationScripts;
    for (const CRuntimeDialogItem* item : m_dialogItems)
        creationScripts.push_back(item->GetOnCreate());
    for (const CString& script : creationScripts)
        ExecuteJS(script.GetString());
    // This local copy keeps the window alive for the whole run, even if m_window is reset
    // meanwhile.
    const std::shared_ptr<CMainDialogBox> window = m_window;
    // A creation script may already have ended the dialog; its answer then stands and is not
    // replaced by a cancel.
    if (!window->IsClosePending() && NoOneToAnswer()) {
        // Nobody can answer: cancelled, never accepted.
        CStringZ line;
        line.ReplaceInString("$$$/XMLToUI/NoOneToAnswer=The dialog \"@0\" was cancelled: no one can answer it.",
                             m_info.title.IsEmpty() ? m_info.id : m_info.title);
        SketchUtilities::AppendMessageToTrace(line.GetString());
        window->SetResponse(nubraui::dialogs::UI_MessageBox::kButtonCancel);
        m_dismiss = 2048;
        return kCancelled;
    }
    window->RunModal();
    // An acceptance through EndDialog wins over the window's response, which decides in all other
    // cases.
    if (m_dismiss != 2048)
        return kAccepted;
    return window->GetResponse();
}

// Changes existing entries only: an id missing from the map is not added and gives false.
bool CRuntimeDialog::UpdateControlMap(const CString& id, const CString& value)
{
    const auto it = m_controlMap->find(id);
    if (it == m_controlMap->end())
        return false;
    it->second = value;
    return true;
}

CRadioButtonGroup* CRuntimeDialog::GetRadioButtonGroupByLabel(const CString& label)
{
    // Finding a label uses it up. If two groups both wait for "None", the first call answers the
    // group made first, the second call the other, and a third call null.
    for (CRadioButtonGroup* group : m_radioGroups) {
        if (group && group->ContainsLabel(label)) {
            group->RemoveLabelFromGroup(label);
            return group;
        }
    }
    return nullptr;
}

// When several items share an id, the first in layout item order is found and the later ones are
// not.
CRuntimeDialogItem* CRuntimeDialog::DialogItemOfId(const CString& id) const
{
    for (CRuntimeDialogItem* item : m_dialogItems)
        if (item->GetId() == id)
            return item;
    return nullptr;
}

UI_View* CRuntimeDialog::GetDlgItem(const CString& id, DLGITEMCLASS& itemClass) const
{
    // 0 is no DLGITEMCLASS and means that no item was found. The class can be set while the result
    // is still null, when the item has no view in the window, so callers test the pointer.
    itemClass = static_cast<DLGITEMCLASS>(0);
    if (!m_window || !m_window->GetContent() || id.IsEmpty())
        return nullptr;
    CRuntimeDialogItem* item = DialogItemOfId(id);
    if (!item)
        return nullptr;
    itemClass = item->GetItemClass();
    // The views are searched by a UTF-8 id, while the dialog keeps its ids in UTF-16.
    return nubraui::controls::FindViewByID(*m_window->GetContent(), revozodod::utility::UTF16to8(id.Str()));
}

void CRuntimeDialog::UpdateWindowControl(const CString& id, const CString& value)
{
    DLGITEMCLASS itemClass;
    UI_View* node = GetDlgItem(id, itemClass);
    if (!node)
        return;
    CRuntimeDialogItem* item = DialogItemOfId(id);
    // The control changes first and the map follows only if ShowValue returns true, so a value
    // that the control did not take is not stored here.
    if (item && item->ShowValue(*node, value))
        UpdateControlMap(id, value);
}

// A missing entry and an empty one both count as no data.
bool CRuntimeDialog::HasRequiredData(const LayoutItem& item) const
{
    const auto it = m_controlMap->find(item.id);
    return it != m_controlMap->end() && !it->second.IsEmpty();
}

bool CRuntimeDialog::ControlItemIsLiteral(const CString& id) const
{
    if (!m_window)
        return false;
    const CRuntimeDialogItem* item = DialogItemOfId(id);
    return item && item->IsLiteral();
}

// False means either disabled or not found; the two cannot be told apart from the result.
bool CRuntimeDialog::GetControlItemEnabledByControlStringID(const CString& id) const
{
    DLGITEMCLASS itemClass;
    const UI_View* node = GetDlgItem(id, itemClass);
    return node && node->IsEnabled();
}

void CRuntimeDialog::SetControlItemEnabledByControlStringID(const CString& id, bool enabled)
{
    DLGITEMCLASS itemClass;
    if (UI_View* node = GetDlgItem(id, itemClass))
        node->SetEnabled(enabled);
}

bool CRuntimeDialog::GetControlItemVisibleByControlStringID(const CString& id) const
{
    DLGITEMCLASS itemClass;
    const UI_View* node = GetDlgItem(id, itemClass);
    return node && node->IsVisible();
}

void CRuntimeDialog::SetControlItemVisibleByControlStringID(const CString& id, bool visible)
{
    DLGITEMCLASS itemClass;
    if (UI_View* node = GetDlgItem(id, itemClass))
        node->SetVisible(visible);
}

// Reads the control map, not the control. Without an entry the element keeps what it held, so the
// caller should give it a known content beforehand.
void CRuntimeDialog::GetControlItemElementByControlStringID(const CString& id, CControlItemElement* element) const
{
    if (!element || !m_window)
        return;
    const auto it = m_controlMap->find(id);
    if (it == m_controlMap->end())
        return;
    element->label = id;
    element->value = it->second;
}

// Only the element's value counts; its label is ignored and the id alone picks the control.
void CRuntimeDialog::SetControlItemElementByControlStringID(const CString& id, const CControlItemElement* element)
{
    if (element)
        UpdateWindowControl(id, element->value);
}

void CRuntimeDialog::SetControlItemElementsByControlStringID(const CString& id,
                                                             const std::vector<CControlItemElement*>& elements)
{
    DLGITEMCLASS itemClass;
    UI_View* node = GetDlgItem(id, itemClass);
    if (!node)
        return;
    CRuntimeDialogItem* item = DialogItemOfId(id);
    // After a refill the stored value is that of the first element: for A, B and C it is A's. An
    // empty list or a null first element stores an empty string.
    if (item && item->Refill(*node, elements))
        UpdateControlMap(id, elements.empty() || !elements.front() ? CString() : elements.front()->value);
}

// True means that there was a window to ask, not that the dialog closed: it is also the result
// when validation keeps the dialog open.
bool CRuntimeDialog::EndDialog(unsigned code)
{
    if (!m_window || !m_window->GetContent())
        return false;
    m_dismiss = code == 1 ? 1 : 2048;
    m_window->SetResponse(code == 1 ? nubraui::dialogs::UI_MessageBox::kButtonOK
                                    : nubraui::dialogs::UI_MessageBox::kButtonCancel);
    // Without the reset, a cancel after a failed acceptance would still return kAccepted, since
    // OnInitDialog looks at m_dismiss before the response.
    if (!m_window->PostClose()) {
        // Kept open by its validation: not accepted (yet).
        m_dismiss = 2048;
    }
    return true;
}

// Goes through the items in layout order and stops at the first missing value, so one message
// shows at a time.
bool CRuntimeDialog::ExecuteOnOKValidation()
{
    for (size_t i = 0; i < m_layoutItems.size(); ++i) {
        const LayoutItem& item = m_layoutItems[i];
        if (!item.required || HasRequiredData(item))
            continue;
        // A requiredName is shown as it stands, the fallbacks in quotes. If item 0 is a STATIC
        // with the text Name and item 1 a required EDIT without a requiredName, the message asks
        // for a value for "Name".
        CString name = item.requiredName;
        if (name.IsEmpty()) {
            // The label before the control names it; the first item names
            // itself by its id.
            name = i > 0 ? CString(u"\"") + m_layoutItems[i - 1].text + u"\"" : CString(u"\"") + item.id + u"\"";
        }
        CStringZ message;
        message.ReplaceInString("$$$/IDS_XMLTOUI_ENTER_VALUE=Please enter a value for @0", name);
        SketchUtilities::DisplayMessageBox(message.GetString(), 0, true);
        return false;
    }
    return true;
}

void CRuntimeDialog::ExecuteJS(const char16_t* script)
{
    if (!script || !*script)
        return;
    // An installed runner takes the script before any scope is made, so the script host is not
    // involved at all.
    if (Runner()) {
        // A copy: the runner may replace itself.
        ScriptRunner runner = Runner();
        runner(*this, std::u16string(script));
        return;
    }
    // The scope is made once and kept for later scripts until the destructor closes it. If none
    // could be made, this script is dropped and the next one tries again.
    if (!m_scope) {
        m_scope.reset(JsksDoc::GetJsksDoc(nullptr));
        if (m_scope)
            m_scope->OpenJsksDoc();
    }
    if (!m_scope || !HostRun())
        return;
    HostRun()(m_scope.get(), script);
}

DialogTextSize CRuntimeDialog::GetTextSize(const CString& text) const
{
    const nubraui::controls::SizeF size = nubraui::controls::MeasureText(text.View(), kDialogFontSize);
    return {size.width, size.height};
}

void CRuntimeDialog::GetNumberOfLines(const CString& text, float width, unsigned& lines) const
{
    // At least 1, so that the division below is never by zero.
    const float line = std::max(1.0f, nubraui::controls::MeasureText(u"X", kDialogFontSize).height);
    const float height = nubraui::controls::MeasureText(text.View(), kDialogFontSize, std::max(1.0f, width)).height;
    // Taking off 0.01 absorbs small measuring errors: a height of 48.1 over lines of 16 is 3.006,
    // which would round up to 4 but gives 3. A height of 0 still counts as one line.
    lines = std::max(1u, static_cast<unsigned>(std::ceil(height / line - 0.01f)));
}
