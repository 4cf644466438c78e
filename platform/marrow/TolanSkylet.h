#pragma once
// Requester of the notices the mail service pushes (an icon and a picture bubble per account).
// Fetching needs the service's web API server ("webApiServer" start-up setting) and the pushed-notice
// library; this engine does not load that library, so getSkylet answers that nothing can be fetched.
#include <QObject>

class TolanSkylet : public QObject {
    Q_OBJECT
public:
    TolanSkylet();

    // Asks for the account's notices; false with the reason in the log (no server configured, or
    // fetching not available). Results would come back as EV_SKYLET_ICON and EV_SKYLET_BUBBLE.
    bool getSkylet(int accountId);
    // Why the last getSkylet fetched nothing.
    QString lastError() const { return m_lastError; }
    // Asks the program to schedule getSkylet for each account of the mail service (sigGetSkylet).
    int requestAll();

signals:
    void sigGetSkylet(int accountId);

private:
    QString m_lastError;
};
