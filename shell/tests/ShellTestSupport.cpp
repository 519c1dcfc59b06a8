/*
 * Gives shell tests their surroundings: alerts answered from a queue, files and drawing documents
 * on disk, and an application running on the headless front. The fixture clears the timers, idle
 * tasks and recent files that outlive a case, then starts the application; tear-down destroys the
 * application first and cleans the shared state after it. The alert double works apart from the
 * fixture and is in force for as long as the object lives. Drawing documents are built in memory
 * with one oval layer and written through the document's own save.
 */
#include "ShellTestSupport.h"
#include "testing/CaseFolder.h"

#include "AppFramework/SketchDoc.h"
#include "FontManagement/FontManager.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicPage.h"
#include "Preferences/KSPreferences.h"

#include "orrin/Commands.h"
#include "orrin/IdleTasks.h"
#include "orrin/Menus.h"
#include "orrin/Timers.h"
#include "revozodod/UTF.h"

#include <cstdlib>
#include <fstream>

namespace kestotest {

ScriptedAlertHandler::ScriptedAlertHandler()
    : m_previous(kestoprocore::alerts::InstallMasterAlertHandler(this))
{
}

ScriptedAlertHandler::~ScriptedAlertHandler()
{
    // Doubles nest like a stack: each puts back the handler it found, so they must be destroyed in
    // reverse order of construction.
    kestoprocore::alerts::InstallMasterAlertHandler(m_previous);
}

int ScriptedAlertHandler::ShowAlert(const std::u16string& text, const std::u16string& title, unsigned style)
{
    // Recorded before the answer is looked up, so an alert that finds no answer left still counts,
    // and the three lists keep matching indexes.
    texts.push_back(text);
    titles.push_back(title);
    flags.push_back(style);
    if (answers.empty())
        return 0;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

std::u16string U16(const std::filesystem::path& path)
{
    return revozodod::utility::UTF8to16(path.string());
}

std::filesystem::path ScratchFolder(const std::string& name)
{
    const std::filesystem::path folder =
        kestotest::CaseFolder(name.c_str(), std::filesystem::temp_directory_path() / "kesto_shell_tests");
    // Emptied on every call: asking again for a name that gives the same folder deletes what was
    // put there before.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::filesystem::path MakeFile(const std::filesystem::path& path, const std::string& content)
{
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the content is on
    // disk when the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

void AddOvalLayer(CSketchDoc& doc, int size)
{
    auto* layer = new CPicLayer;
    doc.GetFirstPage()->GetContent()->AddChild(layer, CPicObj::kLast);
    CPicFrame* frame = layer->Create();
    auto* oval = new CPicOval;
    frame->AddChild(oval, CPicObj::kLast);
    // A size of 2000 gives 200, 2200, 400, 2400: both extents grow by the same size.
    oval->rect = SRECT{200, 200 + size, 400, 400 + size};
    oval->closePath = true;
    // Comes before the thickness and colour are set, so that it cannot overwrite them.
    ShapeEmptyLine(&oval->stroke);
    oval->stroke.thickness = 20;
    oval->stroke.fill.color.all = 0xff000000u;
    oval->fill = SHAPE_FILL{};
    oval->fill.color.all = 0xff3366ccu;
    oval->UpdatePrimitiveShape();
    doc.SetModifiedFlag(true);
}

std::filesystem::path MakeDrawingDocument(const std::filesystem::path& path)
{
    ObjectStoreClassInit();
    std::filesystem::create_directories(path.parent_path());
    CSketchDoc doc(4);
    EXPECT_TRUE(doc.OnNewDocument());
    AddOvalLayer(doc, 2000);
    // Only the exact extension ".xks" chooses the folder form; any other is saved as a package.
    // The choice has to precede the save.
    doc.SetFolderFormat(path.extension() == ".xks");
    // A failed save is recorded as a test failure, but the path is still returned, as a function
    // with a return value cannot use the ASSERT forms.
    EXPECT_TRUE(doc.OnSaveDocument(path.u16string().c_str())) << path;
    doc.OnCloseDocument(true);
    return path;
}

void AppFixture::SetUp()
{
    orrin::uisupport::ManualTimerBackend::Get().Reset();
    orrin::uisupport::IdleTaskQueue::Get().Clear();
    // Preferences live as long as the process: a case starts with no recent
    // files, as a first run does, whatever an earlier case of the process kept.
    for (std::size_t i = 1; i <= kestopro::kRecentFilesLimit; ++i)
        kestoprocore::KSPreferences::WriteProfileString(kestopro::kRecentFilesSection,
                                                         (u"File" + kestotest::U16(std::to_string(i))).c_str(), u"");
    app = std::make_unique<kestopro::App>();
    // The front and the report stream are handed over before Initialize, so that start-up already
    // runs with them.
    app->SetUIFront(&front);
    app->SetReportStream(&report);
    app->Initialize();
    // The start-up font menu thread logs usage events and fills a menu of
    // its own: a case starts once it is done, or what it records would
    // depend on how soon the thread ends.
    if (auto* fonts = dynamic_cast<FontaroFontManager*>(FontaroFontManagerBase::PeekInstance()))
        fonts->JoinMenuThread();
}

void AppFixture::TearDown()
{
    // Destroyed explicitly while the front and the report stream still exist: the report member is
    // declared after the application and would otherwise be destroyed before it.
    app.reset();
    // The preferences are a table of the process, read from the case's own
    // home folder: written there and emptied, the next case reads its own.
    kestoprocore::KSPreferences::WritePreferences();
    orrin::uisupport::CommandHandlerBase::SetCurrentCommandHandler(nullptr);
    orrin::uisupport::ManualTimerBackend::Get().Reset();
}

std::vector<std::u16string> AppFixture::WindowListTitles() const
{
    std::vector<std::u16string> titles;
    auto window = app->GetMenu(u"WindowMenu");
    if (!window)
        return titles;
    for (int i = 0; i < window->GetItemCount(); ++i) {
        const auto& item = window->GetItem(i);
        // The window list owns a half-open range of command IDs; other commands and items of
        // another kind in the menu are passed over.
        if (item.kind == orrin::uisupport::MenuItem::Kind::kCommand &&
            item.commandID >= app->GetFirstWindowListCommandID() &&
            item.commandID < app->GetFirstWindowListCommandID() + kestopro::kWindowListSize)
            titles.push_back(item.text);
    }
    return titles;
}

bool AppFixture::RunCommand(const char* name)
{
    const int id = app->CommandID(name);
    // An ID of 0 stands for an unknown name. The failure is recorded and the call goes on, so the
    // result is still the router's answer.
    EXPECT_NE(id, 0) << name;
    return orrin::uisupport::CommandRouter::Get().HandleCommand(id);
}

} // namespace kestotest
