/*
 * Supplies the timeline's track controls with two callbacks: one returns the sketch view active at
 * the moment of asking, the other hands out a follower that reports later activations. A follower
 * registers with the App when made and unregisters when destroyed, so its owner ends the reports
 * by dropping it. Both callbacks look the App up at each call and return null without one.
 */
#include "shell/TimelineViewSource.h"

#include "Timeline/TrackControl.h"
#include "shell/App.h"
#include "AppDocuments/Documents.h"

namespace kestopro {

namespace {

// Tells a track control of each view activation of the application while it
// lives; a view in front that shows no stage is passed by.
class ActivationFollower final : public tarvel::TrackControlViewFollower,
                                 public orrin::messaging::Listener<const DocumentViewActivationChangedMessage&> {
public:
    ActivationFollower(App& app, std::function<void(CSketchView*)> changed) : m_changed(std::move(changed))
    {
        app.RegisterForDocumentViewActivationChangedMessage(*this);
    }
    // The App is looked up again instead of being kept, as it may be gone before the follower.
    ~ActivationFollower() override
    {
        if (App* app = App::GetApp())
            if (app->IsRegisteredForDocumentViewActivationChangedMessage(*this))
                app->UnregisterForDocumentViewActivationChangedMessage(*this);
    }
    // The registration names this one object, so a copy would never be told anything.
    ActivationFollower(const ActivationFollower&) = delete;
    ActivationFollower& operator=(const ActivationFollower&) = delete;

    void ListenToMessage(const DocumentViewActivationChangedMessage& message) override
    {
        // A message with no view at all goes on as null.
        if (message.GetView() && !message.GetSketchView())
            return;
        m_changed(message.GetSketchView());
    }

private:
    std::function<void(CSketchView*)> m_changed;
};

} // namespace

void InstallTimelineViewSource()
{
    tarvel::TrackControlViewSource source;
    source.activeView = []() -> CSketchView* {
        App* app = App::GetApp();
        return app ? app->GetActiveSketchView() : nullptr;
    };
    source.follow = [](std::function<void(CSketchView*)> changed) -> std::unique_ptr<tarvel::TrackControlViewFollower> {
        App* app = App::GetApp();
        if (!app)
            return nullptr;
        return std::make_unique<ActivationFollower>(*app, std::move(changed));
    };
    tarvel::SetTrackControlViewSource(std::move(source));
}

} // namespace kestopro
