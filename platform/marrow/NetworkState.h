#pragma once
// Whether the servers can be reached, as the last transport operations found it. The network counts as
// lost when no server we know of answered at its last try, and back at the first that answers again; each
// change raises the network-state event once (bool* online on the network channel). One sending server
// that cannot be reached while others answer is that server's fault, not the network's: its mail is tried
// again at the next operation that succeeds, without the "back online" question.
#include <QString>

namespace NetworkState {

// The transport error code (marrow::net::TransportErrorCode as int) means the server could not be reached.
bool isConnectionFailure(int code);
// The key of an account's sending server for report().
QString sendServer(const QString& host, int port);
// Records the outcome of one receive or send; raises the event when the state changes. server: the key
// of a sending server (sendServer()); empty for receives and the network check. Any thread.
void report(bool succeeded, int errorCode, const QString& server = QString());
// -1 not known yet, 0 offline, 1 online.
int current();
// Forgets the state (engine stop).
void reset();

}
