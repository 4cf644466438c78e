#include "TolanNetWorkCheck.h"

#include "EngineEvents.h"
#include "MarrowCore.h"
#include "NetworkState.h"
#include "net/TransportError.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QPair>
#include <QSet>
#include <QTcpSocket>

namespace {
bool anyInterfaceUp()
{
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const auto f = i.flags();
        if ((f & QNetworkInterface::IsUp) && (f & QNetworkInterface::IsRunning) && !(f & QNetworkInterface::IsLoopBack)
            && !i.addressEntries().isEmpty())
            return true;
    }
    return false;
}
}

TolanNetWorkCheck::~TolanNetWorkCheck()
{
    std::thread t;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        t = std::move(m_thread);
    }
    if (t.joinable())
        t.join();
}

bool TolanNetWorkCheck::isPrivateAddress(const QString& text)
{
    QHostAddress a(text);
    if (a.isNull())
        return false;
    if (a.isLoopback() || a.isLinkLocal() || a.isUniqueLocalUnicast() || a.isSiteLocal())
        return true;
    bool ok = false;
    const quint32 v4 = a.toIPv4Address(&ok);
    if (!ok)
        return false;
    return (v4 >> 24) == 10 || (v4 >> 20) == ((172u << 4) | 1u) || (v4 >> 16) == ((192u << 8) | 168u)
        || (v4 >> 22) == ((100u << 2) | 1u);   // 100.64/10, carrier-grade NAT
}

int TolanNetWorkCheck::networkType(const QVector<NetworkProbe>& probes, bool interfaceUp)
{
    if (probes.isEmpty())
        return interfaceUp ? LAN : NETWORK_ERROR;
    bool reached = false;
    for (const NetworkProbe& p : probes) {
        if (!p.reached)
            continue;
        if (!p.privateAddress)
            return WAN;
        reached = true;
    }
    return reached ? LAN : NETWORK_ERROR;
}

bool TolanNetWorkCheck::UpdateNetWork()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running)
        return false;
    if (m_thread.joinable())
        m_thread.join();   // the last check has ended (m_running is false)
    m_running = true;
    m_thread = std::thread([this]() {
        checkNow();
        std::lock_guard<std::mutex> done(m_mutex);
        m_running = false;
    });
    return true;
}

int TolanNetWorkCheck::checkNow()
{
    QVector<QPair<QString, int>> targets;
    QSet<QString> seen;
    if (MarrowCore* core = MarrowCore::get()) {
        for (const MailAccount& a : core->accounts()) {
            const QPair<QString, int> servers[] = {{a.recvServer.trimmed(), a.recvPort}, {a.sendServer.trimmed(), a.sendPort}};
            for (const auto& s : servers) {
                const QString key = s.first.toLower() + QLatin1Char(':') + QString::number(s.second);
                if (s.first.isEmpty() || s.second <= 0 || s.second > 65535 || seen.contains(key))
                    continue;
                seen.insert(key);
                targets.append(s);
            }
        }
    }
    QVector<NetworkProbe> probes;
    for (const auto& t : targets) {
        NetworkProbe p;
        p.host = t.first;
        p.port = t.second;
        QTcpSocket socket;
        socket.connectToHost(t.first, quint16(t.second));
        p.reached = socket.waitForConnected(kConnectTimeoutMs);
        if (p.reached)
            p.privateAddress = isPrivateAddress(socket.peerAddress().toString());
        socket.abort();
        probes.append(p);
        if (p.reached && !p.privateAddress)
            break;   // one server on the internet answers: that settles it
    }
    int type = networkType(probes, anyInterfaceUp());
    bool anyReached = false;
    for (const NetworkProbe& p : probes)
        anyReached = anyReached || p.reached;
    if (anyReached)
        NetworkState::report(true, 0);
    else if (!probes.isEmpty())
        NetworkState::report(false, int(marrow::net::TransportErrorCode::ConnectionRefused));
    LOG_INFO(1, "network check: %d server(s) tried, type %d", probes.size(), type);
    ExecNotify(NOTIFY_STATUS, EV_NETWORK_TYPE, &type);
    return type;
}
