#include "nubraui/webplayer/SchemeRegistration.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QWebEngineUrlScheme>
#include <QWidget>

namespace nubraui::webplayer {

void PrepareWebPlayerBeforeApplication()
{
    static bool done = false;
    if (done || QCoreApplication::instance())
        return;
    done = true;
    QWebEngineUrlScheme scheme("kesto");
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void PrepareWindowForWebPlayer(QWidget* window)
{
    if (!window || !window->isWindow() || window->testAttribute(Qt::WA_WState_Created))
        return;
    // The shared context the application made at its start is valid only
    // where OpenGL works.
    const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    if (!shared || !shared->isValid())
        return;
    static const QLatin1String kName("WebPlayerCompositionAnchor");
    if (window->findChild<QOpenGLWidget*>(kName, Qt::FindDirectChildrenOnly))
        return;
    // Never shown and never drawn: having it is what counts.
    auto* anchor = new QOpenGLWidget(window);
    anchor->setObjectName(kName);
    anchor->setAttribute(Qt::WA_DontShowOnScreen);
    anchor->setGeometry(0, 0, 0, 0);
    anchor->hide();
}

} // namespace nubraui::webplayer
