// The player tab kinds of the document area built by the panel factory:
// Test Movie (1026) and the start page (1028).
#pragma once

namespace kestopro {

// Registers the makers with the panel factory (again: no change); the
// second call with false removes them.
void RegisterPlayerTabKinds(bool on = true);

} // namespace kestopro
