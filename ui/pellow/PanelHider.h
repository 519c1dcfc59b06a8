// Closes the floating panels that lie over a Test Movie window when it comes
// to the front, and opens them again when the user returns to a document
// that is not a movie. Compiler Errors and Output stay open.
#pragma once

#include <vector>

#include "orrin/AppBase.h"
#include "pellow/Pellow.h"

namespace pellowhost {

class PanelHider : public orrin::messaging::Listener<const orrin::app::DocStatusMessage&> {
public:
    static PanelHider& GetInstance();
    static void DeleteInstance();
    ~PanelHider() override;

    // `window` is the frame of the movie's window on screen.
    void HideObscurringPanels(const PELLOWRect& window);
    void ListenToMessage(const orrin::app::DocStatusMessage& message) override;
    const std::vector<PELLOWWidgetRef>& GetClosedGroups() const { return m_closed; }

    // Whether a document is a movie (its panels stay closed); the
    // application installs the test (null: none is).
    using MovieDocumentTest = bool (*)(orrin::document::DocumentInterface*);
    static void SetMovieDocumentTest(MovieDocumentTest test);

private:
    PanelHider() = default;
    std::vector<PELLOWWidgetRef> m_closed;
};

} // namespace pellowhost
