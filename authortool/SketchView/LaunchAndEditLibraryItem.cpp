#include "SketchView/LaunchAndEditLibraryItem.h"
#include "Preferences/PemblyHelper.h"

#include <chrono>
#include <filesystem>
#include <utility>

#include "SketchView/PrimaryEditor.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/MediaElem.h"
#include "Utility/ChildProcess.h"
#include "Utility/Localizer.h"
#include "nubraui/dialogs/FileDialogs.h"

namespace {

namespace fs = std::filesystem;

// Starts the program as a process of its own (never through a shell), its
// only argument the file; it is reaped when it ends.
bool SpawnEditor(const std::u16string& program, const std::u16string& file)
{
    return utility::StartProgram(fs::path(program).string(), {fs::path(file).string()}, false);
}

CLaunchAndEditLibraryItem::Starter& TheStarter()
{
    static CLaunchAndEditLibraryItem::Starter starter = SpawnEditor;
    return starter;
}

bool SpawnEditorCommand(const std::vector<std::string>& command)
{
    if (command.empty())
        return false;
    return utility::StartProgram(command.front(), std::vector<std::string>(command.begin() + 1, command.end()), true);
}

CLaunchAndEditLibraryItem::CommandStarter& TheCommandStarter()
{
    static CLaunchAndEditLibraryItem::CommandStarter starter = SpawnEditorCommand;
    return starter;
}

} // namespace

CLaunchAndEditLibraryItem::CommandStarter CLaunchAndEditLibraryItem::SetCommandStarter(CommandStarter starter)
{
    return std::exchange(TheCommandStarter(), starter ? std::move(starter) : CommandStarter(SpawnEditorCommand));
}

bool CLaunchAndEditLibraryItem::OpenWithPrimaryEditor()
{
    if (m_path.IsEmpty())
        return false;
    LaunchAndEdit::Application editor;
    if (!LaunchAndEdit::GetPrimaryEditorForFile(m_path.Str(), editor))
        return false;
    const std::u16string event = u"Launch & Edit with Primary Editor  " + editor.name;
    PemblyHelper::LogPemblyEvent(u"Sketch Command", nullptr, event.c_str(), nullptr);
    const std::vector<std::string> command = LaunchAndEdit::CommandForFile(editor, m_path.Str());
    return !command.empty() && TheCommandStarter()(command);
}

CLaunchAndEditLibraryItem::Starter CLaunchAndEditLibraryItem::SetStarter(Starter starter)
{
    return std::exchange(TheStarter(), starter ? std::move(starter) : Starter(SpawnEditor));
}

CLaunchAndEditLibraryItem::CLaunchAndEditLibraryItem(CSketchView* view, CMediaElem* item)
    : m_view(view), m_item(item), m_path(item ? item->GetSourcePath() : CString())
{
    m_seen = FileTime();
}

int64_t CLaunchAndEditLibraryItem::FileTime() const
{
    std::error_code error;
    const auto time = fs::last_write_time(fs::path(m_path.Str()), error);
    if (error)
        return 0;
    return std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
}

bool CLaunchAndEditLibraryItem::OpenWithUserChosenEditor()
{
    PemblyHelper::LogPemblyEvent(u"Sketch Command", nullptr, u"Launch & Edit with Chosen Editor", nullptr);
    if (m_path.IsEmpty())
        return false;
    nubraui::dialogs::FileDialogRequest request;
    request.title = LoadLocalizedText("$$$/IDS_CHOOSE_EDITOR=Choose an Application to Edit With");
    const nubraui::dialogs::FileDialogResult chosen = nubraui::dialogs::OS_FileOpenDialog(request);
    if (!chosen.chosen || chosen.paths.empty() || chosen.paths.front().empty())
        return false;
    return TheStarter()(chosen.paths.front(), m_path.Str());
}

bool CLaunchAndEditLibraryItem::FileModified()
{
    const int64_t now = FileTime();
    return now != 0 && now != m_seen;
}

bool CLaunchAndEditLibraryItem::Update()
{
    m_seen = FileTime();
    return m_view && m_item && m_view->ReloadLibraryMedia(m_item, m_path);
}

bool CLaunchAndEditLibraryItem::Equals(CLaunchAndEditItem* other)
{
    auto* same = dynamic_cast<CLaunchAndEditLibraryItem*>(other);
    return same && same->m_item == m_item;
}
