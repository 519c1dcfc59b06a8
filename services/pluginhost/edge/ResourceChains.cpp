// Resource chains. A shared object carries no classic resource file, so a
// bundle's chain opens with no file (number -1) and the chain records are
// kept and switched as plug-ins are called; the application's chain has no
// file either.
#include "services/pluginhost/HostPrivate.h"

namespace {

std::int16_t s_current = -1;
BRResourceChain s_appChain{-1, nullptr};
bool s_appChainMade = false;

} // namespace

BRResourceChain* GetAppResources()
{
    if (!s_appChainMade) {
        BRPlatformFileSpecification host{};
        if (brEdgeGetHostFileSpecification(&host) == 0) {
            s_appChain.url = brMakeURL(host.path);
            s_appChainMade = true;
        }
    }
    return &s_appChain;
}

void brResetResourceChains()
{
    brReleaseURL(s_appChain.url);
    s_appChain = {-1, nullptr};
    s_appChainMade = false;
    s_current = -1;
}

BRErr BROpenResFile(BRURL* url, std::int16_t* out)
{
    if (!url || !out)
        return brerr::kBadParam;
    *out = -1;
    return brerr::kResourceFileNotFound;
}

BRErr OpenResChain(BRURL* url, BRResourceChain* out)
{
    if (!url || !out)
        return brerr::kBadParam;
    std::int16_t number = -1;
    const BRErr error = BROpenResFile(url, &number);
    out->refNum = number;
    out->url = brRetainURL(url);
    return error;
}

BRErr CloseResChain(BRResourceChain* chain)
{
    if (!chain)
        return brerr::kBadParam;
    if (chain->refNum == s_current)
        UseAppResChain();
    brReleaseURL(chain->url);
    chain->refNum = 0;
    chain->url = nullptr;
    return 0;
}

BRErr CurResChain(std::int16_t* out)
{
    *out = s_current;
    return 0;
}

BRErr UseResChain(BRResourceChain* chain)
{
    if (!chain)
        return brerr::kBadParam;
    s_current = chain->refNum;
    return 0;
}

BRErr UseAppResChain()
{
    s_current = GetAppResources()->refNum;
    return 0;
}

namespace {

BRErr OpenChainSuite(const BRFileReference* reference, std::int32_t flag, BRResourceChain* out)
{
    if (!reference || flag != 1 || !out)
        return brerr::kBadParam;
    // A reference names an item, not a path: the chain of a bundle is found
    // through its file access, and a reference alone opens none.
    out->refNum = -1;
    out->url = nullptr;
    return brerr::kResourceFileNotFound;
}

} // namespace

const BRResourceChainSuite& BRResourceChainSuiteProcs()
{
    static const BRResourceChainSuite suite{&OpenChainSuite, &CloseResChain, &CurResChain, &UseResChain};
    return suite;
}
