/*
 * Keeps install and remove callbacks per step, plus one maker for document tabs, in tables shared
 * by the whole process. Running or removing a step leaves its entries registered.
 */
#include "shell/window/WindowParts.h"

#include <QObject>

#include <map>
#include <utility>
#include <vector>

namespace kestopro::windowparts {

namespace {

struct Part {
    std::function<void()> install;
    std::function<void()> remove;
};

std::map<Step, std::vector<Part>>& Parts()
{
    // Built on the first call, so registering works even during static initialization of another
    // source file.
    static std::map<Step, std::vector<Part>> parts;
    return parts;
}

DocumentTabsMaker& TabsMaker()
{
    static DocumentTabsMaker make;
    return make;
}

} // namespace

void Register(Step step, std::function<void()> install, std::function<void()> remove)
{
    Parts()[step].push_back({std::move(install), std::move(remove)});
}

void Run(Step step)
{
    const auto it = Parts().find(step);
    if (it == Parts().end())
        return;
    // A part must not register another for this same step while it runs: growing the vector would
    // invalidate this loop.
    for (const Part& part : it->second)
        if (part.install)
            part.install();
}

void Remove(Step step)
{
    const auto it = Parts().find(step);
    if (it == Parts().end())
        return;
    for (auto part = it->second.rbegin(); part != it->second.rend(); ++part)
        if (part->remove)
            part->remove();
}

void SetDocumentTabsMaker(DocumentTabsMaker make)
{
    TabsMaker() = std::move(make);
}

DocumentTabs MakeDocumentTabs(App& app, QMainWindow* window)
{
    if (!TabsMaker())
        return {};
    return TabsMaker()(app, window);
}

} // namespace kestopro::windowparts
