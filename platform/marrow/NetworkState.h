#pragma once
// Whether the servers can be reached, as the last transport operations found it. A connection-level
// failure marks the engine offline and a later success marks it online again; each change raises the
// network-state event once (bool* online on the network channel).
namespace NetworkState {

// The transport error code (marrow::net::TransportErrorCode as int) means the server could not be reached.
bool isConnectionFailure(int code);
// Records the outcome of one receive or send; raises the event when the state changes. Any thread.
void report(bool succeeded, int errorCode);
// -1 not known yet, 0 offline, 1 online.
int current();
// Forgets the state (engine stop).
void reset();

}
