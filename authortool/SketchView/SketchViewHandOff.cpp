// Handing the selection to other applications: the primary image editor and
// the scripts sent to other applications through the messaging pump.
#include <filesystem>
#include <memory>
#include <utility>

#include "SketchView/LaunchAndEditLibraryItem.h"
#include "SketchView/LaunchAndEdit.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "Utility/Localizer.h"
#include "Utility/StringUtilities.h"
#include "Utility/TraceHost.h"
#include "Utility/HarrowbyIdler.h"
#include "services/messaging/Specifier.h"

namespace {

// The bitmap's item when it is the only selected object and an outside
// editor may change its file.
CMediaBits* HandOffSingleEditableBitmap(CSketchView* view)
{
    CPicObj* object = view->SelectContainsBitmap() ? view->GetSingleSelectedObject(true) : nullptr;
    CMediaBits* bits = object ? static_cast<CPicBitmap*>(object)->GetBits() : nullptr;
    return bits && bits->IsEditableWithExternalEditor() ? bits : nullptr;
}

// The file the editor will get: the item's own when it is there, else the
// PNG file the bitmap is written out to first.
std::u16string HandOffEditedFile(CMediaBits* bits)
{
    std::u16string path = bits->GetAbsPathName().Str();
    std::error_code error;
    if (path.empty() || !std::filesystem::exists(std::filesystem::path(path), error))
        path = bits->GetLabel().Str() + u".png";
    return path;
}

} // namespace

void CSketchView::OnEditWithPrimaryEditor()
{
    CMediaBits* bits = HandOffSingleEditableBitmap(this);
    if (!bits || !bits->ExtractFileForExternalEditing())
        return;
    auto item = std::make_unique<CLaunchAndEditLibraryItem>(this, bits);
    if (item->OpenWithPrimaryEditor())
        AddToExternalEditList(item.release());
}

bool CSketchView::OnUpdateEditWithPrimaryEditor(CString& text)
{
    text = CString(LoadLocalizedText("$$$/IDS_EDIT=Edit with Tovani"));
    CMediaBits* bits = HandOffSingleEditableBitmap(this);
    if (!bits)
        return false;
    LaunchAndEdit::EditorItem editor;
    if (!LaunchAndEdit::GetPrimaryEditorForFile(CString(HandOffEditedFile(bits)), editor)) {
        // Without an editor for the type the command asks for one.
        text = CString(LoadLocalizedText("$$$/IDS_EDIT_WITH_CHOOSE=Edit with..."));
        return true;
    }
    text = CString(LoadLocalizedText("$$$/IDS_EDIT_WITH=Edit with @0"));
    text.Replace(u"@0", editor.name.GetString());
    return true;
}

bool CSketchView::InBezierCurveMode()
{
    ViewTools* tools = GetViewTools();
    return !ActiveText() && tools &&
           (tools->IsActive(ViewTool::kSubselection, false) || tools->IsActive(ViewTool::kPen, false));
}

// ---------------------------------------------------------------------------
// Inter-application scripts

namespace {

constexpr char16_t kHandOffBuilderTarget[] = u"kestobuilder-4.5";
constexpr char kHandOffBuilderSpecifier[] = "kestobuilder-4.5";
constexpr char16_t kHandOffBuilderScriptName[] = u"kestoBuilderEditClass.jsks";
constexpr char16_t kHandOffConfigMarker[] = u"zb.setAppConfig";

struct HandOffScriptQueue {
    std::vector<CSketchView::HarrowbyScript> scripts;
    bool setAppConfigCalled = false;
};

HandOffScriptQueue& HandOffQueue()
{
    static HandOffScriptQueue queue;
    return queue;
}

// The pump runs the queue after each of its steps; the scripts other
// applications send wait in it.
[[maybe_unused]] const bool kHandOffPumpHooked = [] {
    CHarrowbyIdler::Get().SetAfterStep(&CSketchView::ExecuteQueuedHarrowbyScripts);
    CHarrowbyIdler::Get().SetIncomingScriptSink([](const std::u16string& script, const std::u16string& fileName) {
        CSketchView::ExecuteHarrowbyScript(CString(script), CString(fileName), true, false);
    });
    return true;
}();

void HandOffTrace(const std::u16string& what, const CString& fileName)
{
    kestoprocore::trace::TraceHost::Get().AppendLine(what + u" \"" + fileName.Str() + u"\".");
}

// Without an answer (no messaging running) the editor counts as absent.
bool HandOffIsAbsent(const QvObjects::SoString& status)
{
    return status.isEmpty() || status == "ISNOTINSTALLED" || status == "ISNOTRUNNING";
}

// A text for a single-quoted string of the script the other application
// runs, that string itself inside a double-quoted string of ours: escaped
// for the inner string, then the result for the outer one.
CString HandOffEscapeTwice(const CString& text)
{
    CString inner = SketchUtilities::EscapeString(text, true);
    inner.Replace(u"'", u"\\'");
    return SketchUtilities::EscapeString(inner, true);
}

} // namespace

bool CSketchView::ExecuteHarrowbyScript(const CString& script, const CString& fileName, bool queue,
                                        bool afterConfiguration)
{
    HandOffScriptQueue& q = HandOffQueue();
    CHarrowbyIdler& pump = CHarrowbyIdler::Get();
    if (queue || pump.IsBusy()) {
        if (static_cast<int>(q.scripts.size()) >= kMaxQueuedHarrowbyScripts) {
            HandOffTrace(u"Inter-application script queue full (256 scripts): dropped", fileName);
            return false;
        }
        q.scripts.push_back(HarrowbyScript{script, fileName, afterConfiguration, 0});
        return false;
    }
    bool configures = false;
    if (!q.setAppConfigCalled) {
        configures = script.Find(kHandOffConfigMarker) >= 0;
        if (!configures && afterConfiguration)
            return false;
    }
    std::u16string text;
    if (pump.NeedsInitScript()) {
        pump.GetHarrowbyInitString(text);
        pump.SetInitialized();
    }
    text += script.Str();
    harrowby::RunScript(text, fileName.Str());
    if (configures)
        q.setAppConfigCalled = true;
    return true;
}

void CSketchView::ExecuteQueuedHarrowbyScripts()
{
    if (CHarrowbyIdler::Get().IsBusy())
        return;
    HandOffScriptQueue& q = HandOffQueue();
    std::vector<HarrowbyScript> waiting = std::move(q.scripts);
    q.scripts.clear();
    std::vector<HarrowbyScript> heldBack;
    for (auto it = waiting.rbegin(); it != waiting.rend(); ++it) {
        if (ExecuteHarrowbyScript(it->script, it->fileName, false, it->afterConfiguration))
            continue;
        if (++it->passes >= kMaxHarrowbyScriptPasses) {
            HandOffTrace(u"Inter-application script held back for 600 passes: dropped", it->fileName);
            continue;
        }
        heldBack.push_back(std::move(*it));
    }
    // Scripts queued by the ones that ran wait behind those held back.
    q.scripts.insert(q.scripts.begin(), std::make_move_iterator(heldBack.begin()),
                     std::make_move_iterator(heldBack.end()));
    if (static_cast<int>(q.scripts.size()) > kMaxQueuedHarrowbyScripts) {
        for (size_t i = kMaxQueuedHarrowbyScripts; i < q.scripts.size(); ++i)
            HandOffTrace(u"Inter-application script queue full (256 scripts): dropped", q.scripts[i].fileName);
        q.scripts.resize(kMaxQueuedHarrowbyScripts);
    }
}

CString CSketchView::HarrowbyEditClassScript(const CString& first, const CString& second, const CString& third,
                                             bool flag)
{
    std::u16string s = u"var hb = new Harrowby();\n";
    s += u"hb.target = '";
    s += kHandOffBuilderTarget;
    s += u"';\n";
    s += u"hb.body = \"zb.editClass('";
    s += HandOffEscapeTwice(first).Str();
    s += u"', '";
    s += HandOffEscapeTwice(second).Str();
    s += u"', '";
    s += HandOffEscapeTwice(third).Str();
    s += u"', ";
    s += flag ? u"true" : u"false";
    s += u")\";\n";
    s += u"hb.send();\n";
    return CString(s);
}

void CSketchView::HarrowbyEditClassInBuilder(const CString& first, const CString& second, const CString& third,
                                             bool flag)
{
    if (!IsKestoBuilderInstalled())
        return;
    bool launched = false;
    if (QvObjects::Harrowby::Specifier(kHandOffBuilderSpecifier, true).status() == "ISNOTRUNNING") {
        HandOffQueue().setAppConfigCalled = false;
        ExecuteHarrowbyScript(CString(u"KSLindqvar.launch(\"kestobuilder\");\n"), CString(kHandOffBuilderScriptName),
                              true, false);
        launched = true;
    }
    ExecuteHarrowbyScript(HarrowbyEditClassScript(first, second, third, flag), CString(kHandOffBuilderScriptName),
                          launched, launched);
}

bool CSketchView::IsKestoBuilderInstalled()
{
    const QvObjects::Harrowby::Specifier builder(kHandOffBuilderSpecifier, true);
    return builder.isInstalled() || !HandOffIsAbsent(builder.status());
}

const std::vector<CSketchView::HarrowbyScript>& CSketchView::GetQueuedHarrowbyScripts()
{
    return HandOffQueue().scripts;
}

bool CSketchView::HarrowbyAppConfigCalled()
{
    return HandOffQueue().setAppConfigCalled;
}

void CSketchView::ResetHarrowbyScripts()
{
    HandOffQueue() = HandOffScriptQueue();
}
