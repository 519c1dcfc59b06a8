#include "nubraui/webplayer/SchemeRegistration.h"

#include <QCoreApplication>
#include <QWebEngineUrlScheme>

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

} // namespace nubraui::webplayer
