/*
 * Takes one Xerces initialisation and never releases it; a static runs the attempt once, so a
 * failure is remembered too.
 */
#include "AnimationCore/src/xml/XercesPlatform.h"

#include <xercesc/util/PlatformUtils.hpp>

namespace AnimationCore::XML {

bool EnsureXercesPlatform()
{
    static const bool initialised = [] {
        try {
            XERCES_CPP_NAMESPACE::XMLPlatformUtils::Initialize();
            return true;
        } catch (...) {
            return false;
        }
    }();
    return initialised;
}

} // namespace AnimationCore::XML
