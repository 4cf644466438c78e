#pragma once
// The network re-check the status strip asks for: tries to reach the accounts' mail servers on a
// thread of its own and reports the network type as EV_NETWORK_TYPE (int*, NOTIFY_STATUS):
// 0 LAN, 1 WAN, 2 network error. A success also tells NetworkState that the servers are reachable.
#include <QString>
#include <QVector>
#include <mutex>
#include <thread>

struct NetworkProbe {
    QString host;
    int port = 0;
    bool reached = false;
    bool privateAddress = false;   // the address reached lies in a private, loopback or link-local range
};

class TolanNetWorkCheck {
public:
    enum NetworkType { LAN = 0, WAN = 1, NETWORK_ERROR = 2 };

    ~TolanNetWorkCheck();
    // Starts a check; false when one is running already (its outcome will come).
    bool UpdateNetWork();
    // Runs a check on the calling thread and raises the event; returns the type.
    int checkNow();

    // The type for the outcome of the probes; without servers to try, whether a network interface is up.
    static int networkType(const QVector<NetworkProbe>& probes, bool interfaceUp);
    static bool isPrivateAddress(const QString& address);
    static const int kConnectTimeoutMs = 5000;

private:
    std::mutex m_mutex;
    std::thread m_thread;
    bool m_running = false;
};
