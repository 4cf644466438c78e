#pragma once
// Shared set-up of the folder tests: a fresh data root with the engine started, accounts and folders
// made through the engine's own calls, hand-made messages, and a driver for modal dialogs.
#include "gantry/Messagebox.h"
#include "../shared/EngineTestEnv.h"

#include <QApplication>
#include <QDateTime>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace FolderTest {

inline QByteArray makeMail(const QString& subject, const QString& from = QStringLiteral("a@example.com"))
{
    QByteArray m;
    m += "From: " + from.toUtf8() + "\r\nTo: me@example.com\r\nSubject: " + subject.toUtf8() + "\r\n";
    m += "Date: Tue, 10 Mar 2020 12:00:00 +0000\r\n";
    m += "Message-ID: <" + QByteArray::number(qHash(subject + from)) + "@test>\r\n";
    m += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nHello.\r\n";
    return m;
}

// The shared engine set-up, with the folder tests' own short forms.
class Env : public EngineTest::Env {
public:
    static int addAccount(const QString& address, bool imap = false)
    {
        return EngineTest::Env::addAccount(address, imap ? QStringLiteral("IMAP") : QStringLiteral("POP"));
    }
    static int store(int folder, const QString& subject) { return EngineTest::Env::store(folder, makeMail(subject)); }
    static int add(int parent, const QString& name, int type = 13) { return IMailFolder::Instance()->Add(parent, name, type); }
};

// Answers modal windows as they come up: each step gets the modal widget once.
class ModalDriver : public QObject {
public:
    // Queues a step for the next modal window that is not handled yet.
    void then(std::function<void(QWidget*)> step)
    {
        m_steps << step;
        if (!m_timer) {
            m_timer = new QTimer(this);
            QObject::connect(m_timer, &QTimer::timeout, this, [this]() { poll(); });
            m_timer->start(20);
        }
    }
    // Closes the next message box with a button, recording its text.
    void answerBox(QMessageBox::StandardButton button = QMessageBox::Ok)
    {
        then([this, button](QWidget* w) {
            auto* box = qobject_cast<Messagebox*>(w);
            texts << (box ? box->text() : QStringLiteral("<not a message box: %1>").arg(w->metaObject()->className()));
            titles << w->windowTitle();
            if (auto* d = qobject_cast<QDialog*>(w))
                d->done(button);
        });
    }
    bool idle() const { return m_steps.isEmpty(); }
    QStringList texts;
    QStringList titles;

private:
    void poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == m_last || m_steps.isEmpty())
            return;
        m_last = w;
        auto step = m_steps.takeFirst();
        step(w);
    }
    QList<std::function<void(QWidget*)>> m_steps;
    QTimer* m_timer = nullptr;
    QPointer<QWidget> m_last;
};

inline QString dataFile(const QString& name)
{
    return QString::fromLocal8Bit(qgetenv("ZEDO_SOURCE_DIR")) + QStringLiteral("/tests/data/folders/") + name;
}

}
