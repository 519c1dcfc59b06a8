// What the view command tests share: the application's command registry,
// loaded before the one handler is made (its table takes the ids then), and
// a drawing document's view over a test stage view.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "orrin/Commands.h"
#include "StageCommands/ViewCommandHandler.h"
#include "AppDocuments/Documents.h"

namespace viewcommandtest {

// The registry of the application's resources; loading it again changes
// nothing.
inline void LoadApplicationCommandRegistry()
{
    std::ifstream in(std::string(KESTO_SOURCE_RESOURCES_DIR) + "/xml/CommandRegistry.xml");
    std::stringstream text;
    text << in.rdbuf();
    orrin::uisupport::CommandRegistry::Get().LoadFromXml(text.str());
}

inline int32_t CommandId(const char16_t* name)
{
    return orrin::uisupport::CommandRegistry::Get().CommandIDForName(name);
}

// What the handler answers for a named command's item (asked disabled and
// unchecked), and running the command.
inline orrin::uisupport::EnablementParms AskCommand(ViewCommandHandler& handler, const char16_t* name)
{
    bool enabled = false, checked = false;
    std::u16string text;
    handler.DoCommandEnabled(CommandId(name), enabled, checked, text);
    orrin::uisupport::EnablementParms parms;
    parms.enabled = enabled;
    parms.checked = checked;
    return parms;
}

inline bool RunCommand(ViewCommandHandler& handler, const char16_t* name)
{
    return handler.DoHandleCommand(CommandId(name));
}

// A drawing document's view showing `view`.
class StageDocumentView : public kestopro::DocumentView
{
public:
    StageDocumentView(kestopro::BaseDocument& doc, CSketchView* view) : DocumentView(doc), m_view(view) {}
    bool IsKsDocumentView() const override { return true; }
    bool IsTextDocumentView() const override { return false; }
    CSketchView* GetSketchView() override { return m_view; }

private:
    CSketchView* m_view;
};

} // namespace viewcommandtest
