/*
 * Resolves a command name to its id at each call, then calls the chosen member function on the
 * shared handler.
 */
#include "UnitTests/EditingTestSupport.h"

#include "StageCommands/ViewCommandHandler.h"
#include "orrin/Commands.h"

namespace KestoUnitTests {

bool RunViewCommand(const std::u16string& name, ViewCommand operation)
{
    const std::int32_t id = orrin::uisupport::CommandRegistry::Get().CommandIDForName(name);
    return (ViewCommandHandler::GetInstance()->*operation)(id);
}

} // namespace KestoUnitTests
