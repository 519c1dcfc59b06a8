// Deferred close: a request to close or revert a document that arrives while
// an edit runs must wait until the edit is over. Every edit's transaction
// block asks GetDeferClose for a guard and destroys it when the block ends;
// the installed factory (the script host's) decides what the guards do.
#pragma once

#include <memory>

class CSketchDoc;

namespace ksadocmodel {

// The guard of one edit. The base guard holds nothing and does nothing.
class DeferClose
{
public:
    DeferClose() = default;
    DeferClose(const DeferClose&) = delete;
    DeferClose& operator=(const DeferClose&) = delete;
    virtual ~DeferClose() = default;
};

// Makes the guards; installed once at start-up. The installed factory is
// deleted through this interface, hence the virtual destructor.
class DeferCloseFactory
{
public:
    virtual std::unique_ptr<DeferClose> CreateDeferClose(CSketchDoc* doc) = 0;
    virtual ~DeferCloseFactory() = default;
};

// Takes the factory out of `factory` (which becomes null) and installs it.
// Installing the factory that is installed already changes nothing; another
// factory replaces (and deletes) the installed one. The installed factory
// lives until the process exits.
void SetDeferCloseFactory(std::unique_ptr<DeferCloseFactory>& factory);

// A new guard for an edit of `doc`: the installed factory's, or a base guard
// when no factory is installed. Never null.
std::unique_ptr<DeferClose> GetDeferClose(CSketchDoc* doc);

} // namespace ksadocmodel
