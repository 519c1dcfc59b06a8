// The one status of settings sync and the message that carries it.
#pragma once

#include <cstdint>

enum Sync_Status : std::int32_t {
    kSyncIdle = 0,
    kSyncSyncing = 1,
    kSyncReadyToApply = 2,
    kSyncNoInternet = 3,
    kSyncOutOfDiskSpace = 4,
    kSyncNotSignedIn = 5,
    kSyncNotSignedInYet = 6,  // accepted by SignIn; the engine never sets it
    kSyncSigningIn = 7,
    kSyncUnused = 8,
    kSyncConflict = 9,
    kSyncPaused = 10,
    kSyncPausing = 11,
    kSyncEndMarker = 12,  // ends the user interface's status table; never a status
    kSyncServerBusy = 13,
    kSyncOtherError = 14,
    kSyncSignedOut = 15,
};

struct SyncStatusChangedMessage {
    Sync_Status status = kSyncIdle;
    std::uint32_t percent = 0;
};
