#pragma once
// Keeps the Xerces-C platform initialised for the life of the process, so that the
// per-read and per-write Initialize/Terminate pairs only count up and down instead
// of building and tearing down the platform each time. Internal to the XML layer.

namespace AnimationCore::XML {

// True when the platform is (or already was) initialised.
bool EnsureXercesPlatform();

} // namespace AnimationCore::XML
