// The built-in suites whose cases live with the panels and dialogs they
// drive: installed into the test harness at start-up.
#pragma once

namespace KestoUnitTests {

void InstallBuiltInSuites();

} // namespace KestoUnitTests
