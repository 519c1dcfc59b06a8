// The stage views of the application as the areas below it ask for them:
// the view of an open drawing, the view in front with its drawing and
// whether an edit is open on it, and the application's activations of
// document views that change the view in front. The application installs
// the answers as it is made (AppDocuments/ApplicationViewSource.h); before
// that, and in a program without the application, no drawing has a view,
// none is in front and no listener can be attached.
#pragma once

#include <functional>
#include <utility>

#include "orrin/Messaging.h"

class CSketchDoc;
class CSketchView;

namespace kestopro {
class DocumentViewActivationChangedMessage;
} // namespace kestopro

namespace applicationviews {

using Activation = kestopro::DocumentViewActivationChangedMessage;
using ActivationListener = orrin::messaging::Listener<const Activation&>;

// What the application installs.
struct Source {
    CSketchView* (*viewOfDrawing)(CSketchDoc* doc) = nullptr;
    // The stage view in front (null: none, or a view in front that shows no
    // stage).
    CSketchView* (*viewInFront)() = nullptr;
    // The drawing of the view in front, and whether an edit (a transaction
    // of its page) is open on it.
    CSketchDoc* (*drawingInFront)() = nullptr;
    bool (*editOpenInFront)() = nullptr;
    // Adds the listener to the activations of the application there is now
    // unless it listens to them already: true when it added it now.
    bool (*attach)(ActivationListener& listener) = nullptr;
    // Takes the listener away from the application there is now, when it
    // listens to it.
    void (*detach)(ActivationListener& listener) = nullptr;
    // The stage view an activation makes active (null: none).
    CSketchView* (*activatedView)(const Activation& activation) = nullptr;
    // Whether an activation brings a view in front that shows no stage (a
    // script's, say); an activation of no view does not.
    bool (*showsNoStage)(const Activation& activation) = nullptr;
    // Whether an activation brings a played movie in front (a Test Movie
    // window's): the panels that follow the stage keep what they showed.
    bool (*showsMovie)(const Activation& activation) = nullptr;
};

inline Source& SourceSlot()
{
    static Source source;
    return source;
}

inline void SetSource(const Source& source)
{
    SourceSlot() = source;
}

// The stage view of the drawing open in the application; null when none.
inline CSketchView* ViewOf(CSketchDoc* doc)
{
    const Source& source = SourceSlot();
    return doc && source.viewOfDrawing ? source.viewOfDrawing(doc) : nullptr;
}

inline CSketchView* ViewInFront()
{
    const Source& source = SourceSlot();
    return source.viewInFront ? source.viewInFront() : nullptr;
}

inline CSketchDoc* DrawingInFront()
{
    const Source& source = SourceSlot();
    return source.drawingInFront ? source.drawingInFront() : nullptr;
}

inline bool EditOpenInFront()
{
    const Source& source = SourceSlot();
    return source.editOpenInFront && source.editOpenInFront();
}

inline bool Attach(ActivationListener& listener)
{
    const Source& source = SourceSlot();
    return source.attach && source.attach(listener);
}

inline void Detach(ActivationListener& listener)
{
    if (const Source& source = SourceSlot(); source.detach)
        source.detach(listener);
}

inline CSketchView* ActivatedView(const Activation& activation)
{
    const Source& source = SourceSlot();
    return source.activatedView ? source.activatedView(activation) : nullptr;
}

inline bool ShowsNoStage(const Activation& activation)
{
    const Source& source = SourceSlot();
    return source.showsNoStage && source.showsNoStage(activation);
}

inline bool ShowsMovie(const Activation& activation)
{
    const Source& source = SourceSlot();
    return source.showsMovie && source.showsMovie(activation);
}

// Tells `changed` of each new stage view in front while it lives (null: an
// activation of no view); a view in front that shows no stage is passed by.
class FrontViewFollower final : public ActivationListener {
public:
    explicit FrontViewFollower(std::function<void(CSketchView*)> changed)
        : m_changed(std::move(changed)), m_following(Attach(*this))
    {
    }
    ~FrontViewFollower() override
    {
        if (m_following)
            Detach(*this);
    }
    FrontViewFollower(const FrontViewFollower&) = delete;
    FrontViewFollower& operator=(const FrontViewFollower&) = delete;

    // Whether it follows an application (false: there was none to attach
    // to when it was made).
    bool Following() const { return m_following; }

    void ListenToMessage(const Activation& activation) override
    {
        if (ShowsNoStage(activation))
            return;
        m_changed(ActivatedView(activation));
    }

private:
    std::function<void(CSketchView*)> m_changed;
    bool m_following;
};

}  // namespace applicationviews
