// What the editing suites share: stage commands run by name through the
// view command handler, as a menu item runs them.
#pragma once

#include <cstdint>
#include <string>

class ViewCommandHandler;

namespace KestoUnitTests {

using ViewCommand = bool (ViewCommandHandler::*)(std::int32_t);

// Looks the command's id up in the command registry and hands it to the
// handler's operation; answers whether the handler handled it.
bool RunViewCommand(const std::u16string& name, ViewCommand operation);

} // namespace KestoUnitTests
