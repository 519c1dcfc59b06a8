/*
 * Installs the makers from which the panel factory builds the Test Movie tab and the start page
 * tab, or replaces them with empty ones. Each maker captures nothing and returns a new shared tab
 * with an empty name.
 */
#include "ui/tabs/DocumentTabKinds.h"

#include "ui/pellow/PanelFactory.h"
#include "ui/tabs/StartPageTab.h"
#include "ui/tabs/TestMovieTab.h"

namespace kestopro {

void RegisterPlayerTabKinds(bool on)
{
    using pellowhost::PanelFactory;
    if (!on) {
        PanelFactory::RegisterTabClass(pellowhost::kTestMovieTab, {});
        PanelFactory::RegisterTabClass(pellowhost::kStartPageTab, {});
        return;
    }
    PanelFactory::RegisterTabClass(pellowhost::kTestMovieTab, [](pellowhost::ITabType type, PELLOWWidgetRef host) {
        return std::make_shared<TestMovieTab>(type, u"", host);
    });
    PanelFactory::RegisterTabClass(pellowhost::kStartPageTab, [](pellowhost::ITabType type, PELLOWWidgetRef host) {
        return std::make_shared<StartPageTab>(type, u"", host, false);
    });
}

} // namespace kestopro
