#pragma once
// The limits the update tests give a download of the version file. A server that answers is waited
// for as long as the tests wait, so that a loaded machine cannot turn its answer into a lost
// connection; only where a stalled server's giving up is what a test shows does the wait for its
// first byte end early.

#include "app/VersionCheck.h"
#include "platform/base/tests/WaitUntil.h"

inline constexpr VersionDownloadTimeouts kAnsweringServerLimits { .connect = kWaitLimitMs, .receive = kWaitLimitMs };
inline constexpr VersionDownloadTimeouts kStalledServerLimits { .connect = kWaitLimitMs, .receive = 200 };

// The limits for a server that answers with `response`, a stalled one's where it stalls.
template <class Response>
constexpr VersionDownloadTimeouts DownloadLimitsFor(const Response& response)
{
    return response.stall ? kStalledServerLimits : kAnsweringServerLimits;
}
