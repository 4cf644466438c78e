/*
 * Sorts error codes into retryable and refused for good, and computes a doubling delay.
 */
#include "net/RetryPolicy.h"

namespace marrow::net {

bool isRetryable(TransportErrorCode code)
{
    switch (code) {
    case TransportErrorCode::UnknownHost:         // often a network that is not up yet
    case TransportErrorCode::ConnectionRefused:
    case TransportErrorCode::ConnectionLost:
    case TransportErrorCode::Timeout:
        return true;
    default:
        return false;
    }
}

bool isRefusedForGood(TransportErrorCode code)
{
    return code == TransportErrorCode::RejectedForGood || code == TransportErrorCode::BadInput;
}

int retryDelaySeconds(int attempt)
{
    if (attempt < 1)
        attempt = 1;
    int delay = 5;
    // Doubles once per attempt past the first, stopping early at the cap: attempt 3 gives 20
    // seconds, attempt 8 gives 300.
    for (int i = 1; i < attempt && delay < 300; ++i)
        delay *= 2;
    return delay < 300 ? delay : 300;
}

}
