#pragma once
// When the engine should try a failed transport operation again, and after how long.
#include "net/TransportError.h"

namespace marrow::net {

// Network trouble is worth retrying; a refused password, an untrusted certificate, a refused command
// or bad input is not: retrying only repeats it (and may lock the account).
bool isRetryable(TransportErrorCode code);
// A mail the server refused for good (its 5xx answer) or that cannot be sent as it is (an address it
// cannot take): every later attempt is refused the same way, so none is made by itself.
bool isRefusedForGood(TransportErrorCode code);

// Seconds to wait before retry number `attempt` (1-based): 5, 10, 20, ... at most 300.
int retryDelaySeconds(int attempt);

}
