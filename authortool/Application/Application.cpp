/*
 * Keeps the pointer Get answers: the first application to call MakeCurrent holds it until it
 * leaves or is destroyed.
 */
#include "Application/Application.h"

#include "orrin/IdleTasks.h"

#include <utility>

namespace kestopro {

namespace {
Application* s_application = nullptr;
} // namespace

Application::~Application()
{
    LeaveCurrent();
}

Application* Application::Get()
{
    return s_application;
}

void Application::MakeCurrent()
{
    if (!s_application)
        s_application = this;
}

void Application::LeaveCurrent()
{
    // An application that did not get the slot must not clear it for the one that did.
    if (s_application == this)
        s_application = nullptr;
}

void Application::AddIdleTask(std::function<void()> task)
{
    if (task)
        orrin::uisupport::IdleTaskQueue::Get().Post(std::move(task));
}

} // namespace kestopro
