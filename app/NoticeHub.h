#pragma once
// The main window's notices and long works in one place: the new-mail popup's click targets, the web
// page window, the shared progress dialog of the engine's asynchronous operations, the work list's
// opening, collecting older mail and "File Mail", the about box and the pushed notices. The main
// window creates one, hands it the parts it works with and forwards to it.
#include "marrow/MarrowTypes.h"

#include <QObject>
#include <QPointer>
#include <functional>

class EngineEventBridge;
class ImportDialog;
class MailFolder;
class OlderMailFlow;
class QWidget;
class SkyletButton;
class Work;
class WorkTitleBar;

class NoticeHub : public QObject {
    Q_OBJECT
public:
    // What the hub works with; a null part or an unset hook is left out.
    struct Parts {
        Work* work = nullptr;
        WorkTitleBar* strip = nullptr;
        MailFolder* folders = nullptr;          // its works get a progress dialog
        SkyletButton* skyletButton = nullptr;   // shows the pushed notices' icon
        QWidget* mainWindow = nullptr;          // the pushed notices stand over it
        EngineEventBridge* events = nullptr;    // older mail collected
        std::function<void()> showWindow;       // brings the main window up (asks for the lock password)
        std::function<void(int folderId)> selectFolder;
    };

    NoticeHub(const Parts& parts, QObject* parent);
    ~NoticeHub() override;

    OlderMailFlow* olderMail() const { return m_olderMail; }
    // The shared progress dialog of events 27 to 32; null before the first event 27.
    ImportDialog* asyncDialog() const;

    // Follows one engine work (import, export, archive) in a progress dialog of its own.
    ImportDialog* showWorkProgress(int workId, const QString& title);
    // Starts the batch runner's prepared task of that type from a progress dialog of its own, which
    // follows it to its end (the filter rules' run over a folder).
    ImportDialog* runTaskWithProgress(int taskType, const QString& title);

public slots:
    void onAsyncOperation(int event, QString text);
    // Shows the work list and keeps it open until the user closes it.
    void openWorkList();
    void showAbout();
    // The folder selection changed: the tool bar shows the current account's pushed icon.
    void onFolderSelected();
    // The pushed notices shown go out of sight until the main window is active again (the lock).
    void holdPushedNotices();

private:
    void openMail(int mailId);
    void openInbox(int accountId);

    Parts m_parts;
    OlderMailFlow* m_olderMail;
    QPointer<ImportDialog> m_asyncDialog;
};
