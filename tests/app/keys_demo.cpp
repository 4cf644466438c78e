// keys_demo MODE: one window of the program on a throwaway data root, for trying the keys a person types
// the moment it opens under a real window manager (Xvfb, openbox, xdotool). Not run by ctest. It reports
// on stdout what a person would see, one line each: where the window's controls lie on the screen, which
// window is active, what the fields hold and what a dialog returned.
// MODE: accounts | question | label | notice | picker | attachments | search | newaccount | noticemodal |
// calendar | lock | stacking | syssettings | main [W H] | addcancel. The program's style sheets and style apply; ZEDO_DEMO_LANG=zh shows the Chinese texts, and
// KEYS_DEMO_PORT names the loopback port the account's servers answer on (1 by default: refused).
#include "MainWindow.h"
#include "MyProxyStyle.h"
#include "SkyletDialog.h"
#include "SkyletSignal.h"

#include "almanor/CalendarPage.h"
#include "gantry/GantryResources.h"
#include "gantry/KeyboardFocus.h"
#include "settings/NewAccountDlg.h"

#include "folders/FileDialog.h"
#include "folders/CustomLabelColor.h"
#include "folders/LabelDialog.h"
#include "folders/MailFolderModel.h"
#include "folders/MailFolderView.h"
#include "gantry/CustomButton.h"
#include "gantry/Messagebox.h"
#include "gantry/SearchEdit.h"
#include "gantry/TitleBar.h"
#include "maillist/MailList.h"
#include "maillist/MailListModel.h"
#include "maillist/MailListView.h"
#include "maillist/SeniorSearchWget.h"
#include "maillist/SearchEditItemWget.h"
#include "marrow/AccountMgr.h"
#include "marrow/BusPayload.h"
#include "marrow/EngineEvents.h"
#include "tessel/Notify.h"
#include "marrow/DomainDefaults.h"
#include "marrow/IMailFolder.h"
#include "marrow/MarrowEnv.h"
#include "marrow/SkyletDate.h"
#include "reader/AttachmentManageWindow.h"
#include "settings/SysSettingDialog.h"
#include "settings/UserSetDlg.h"
#include "writer/MailWriterWindow.h"
#include "../marrow/MarrowTestEnv.h"
#include "tessel/AppPaths.h"
#include "tessel/Singleton.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTranslator>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    // Flushed after each line so a driver reading the pipe sees it at once, not when the buffer
    // fills.
    std::fflush(stdout);
}

QString where(const QWidget* w)
{
    // The widget's centre in screen coordinates as "x y", ready for a pointer tool to click.
    const QPoint c = w->mapToGlobal(w->rect().center());
    return QStringLiteral("%1 %2").arg(c.x()).arg(c.y());
}

QString nameOf(const QWidget* w)
{
    if (!w)
        return QStringLiteral("none");
    // Gives the object name when set, else the class name; a null widget gives "none".
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Reports every change of the active window and of the focus widget.
void watchFocus()
{
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
        // Reports the widget that gains focus and its top-level window; losing all focus prints
        // "none in none".
        say(QStringLiteral("focus %1 in %2").arg(nameOf(now), nameOf(now ? now->window() : nullptr)));
    });
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow*) {
        // The active widget window is looked up when the focus window changes; the window passed
        // by the signal is ignored.
        say(QStringLiteral("active %1").arg(nameOf(QApplication::activeWindow())));
    });
}

// Every second: the texts of the fields a mode watches.
void report(std::function<QString()> state)
{
    // The timer is parented to the application, so it lives until the program ends. state runs
    // only while an event loop runs, a dialog's exec included.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [state] { say(state()); });
    timer->start(1000);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    // Resources come first because the style sheets are read from resource paths; a sheet that
    // fails to open adds nothing.
    InitGantryResources();
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    app.setStyleSheet(read(QStringLiteral(":/qss/common.qss")) + read(QStringLiteral(":/qss/dialog.qss")));
    app.setStyle(new MyProxyStyle);
    KeyboardFocus::watch();
    QTranslator translator;
    // The translator is installed only when the language is zh and the file loads; otherwise the
    // source texts show.
    if (qgetenv("ZEDO_DEMO_LANG") == "zh" && translator.load(QStringLiteral(":/rs/zh_CN.qm")))
        app.installTranslator(&translator);
    // Port 1 unless KEYS_DEMO_PORT is set.
    const int port = qEnvironmentVariableIsSet("KEYS_DEMO_PORT") ? qEnvironmentVariableIntValue("KEYS_DEMO_PORT") : 1;
    // Each run gets a fresh data root, which is removed when main returns.
    QTemporaryDir home;
    qputenv("ZEDO_HOME", home.path().toUtf8());
    ResetDataRootForTests();
    if (!StartupMarrowEnv()) {
        say(QStringLiteral("engine not started"));
        return 1;
    }
    MailAccount account;
    account.address = QStringLiteral("ann@example.com");
    account.password = QStringLiteral("s3cret");
    account.displayName = QStringLiteral("Ann Lee");
    account.recvServer = account.sendServer = QStringLiteral("127.0.0.1");
    account.recvPort = account.sendPort = port;
    // Both of the account's servers point at the loopback port. The modes below use this id and
    // its inbox.
    const int id = AccountMgr::Instance()->addAccountUnchecked(account);
    const int inbox = IMailFolder::Instance()->inboxID(id);
    // Focus and activation reports start before any window of the mode appears.
    watchFocus();
    int result = 0;

    if (mode == QLatin1String("accounts")) {
        UserSetDlg dlg(id, nullptr);
        QLineEdit* password = nullptr;
        QLineEdit* display = nullptr;
        // The fields are found by their "field" property, not by object name.
        for (QLineEdit* e : dlg.findChildren<QLineEdit*>()) {
            if (e->property("field").toString() == QLatin1String("password"))
                password = e;
            if (e->property("field").toString() == QLatin1String("displayName"))
                display = e;
        }
        report([password, display] {
            // "kept" while the field still holds the seeded password; "(selected)" is added when
            // its text is selected.
            return QStringLiteral("password %1%2, display name \"%3\"")
                .arg(password->text() == QLatin1String("s3cret") ? QStringLiteral("kept") : QStringLiteral("CHANGED"),
                     password->hasSelectedText() ? QStringLiteral(" (selected)") : QString(), display->text());
        });
        result = dlg.exec();
        MailAccount stored;
        // Read back from the store after the dialog closes, to see whether typed keys changed the
        // saved password.
        AccountMgr::Instance()->Get(id, stored);
        say(QStringLiteral("stored password %1").arg(stored.password == QLatin1String("s3cret") ? "kept" : "CHANGED"));
    } else if (mode == QLatin1String("question")) {
        result = Messagebox::question(QStringLiteral("RozavUDido"), QStringLiteral("are you sure quit install"),
                                      QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, nullptr);
        // Any answer other than Ok or Cancel prints "other".
        say(QStringLiteral("answer %1").arg(result == QMessageBox::Ok ? "Ok" : result == QMessageBox::Cancel ? "Cancel" : "other"));
    } else if (mode == QLatin1String("label")) {
        LabelDialog dlg(LabelDialog::NewLabel, QString(), QString(), nullptr);
        CustomLabelColor* palette = CustomLabelColor::instance();
        // The half-second delay lets the dialog show and lay out before its button's position is
        // taken.
        QTimer::singleShot(500, &dlg, [&dlg] { say(QStringLiteral("colour button at %1").arg(where(dlg.colorButton()))); });
        report([&dlg, palette] {
            return QStringLiteral("palette %1, name \"%2\", colour %3, active %4")
                .arg(palette->isVisible() ? "open" : "closed", dlg.nameEdit()->text(), dlg.currentColor(),
                     nameOf(QApplication::activeWindow()));
        });
        result = dlg.exec();
    } else if (mode == QLatin1String("notice")) {
        // A stand-in for the composer: the person types into it and clicks its Send while the notice arrives.
        QWidget composer;
        composer.setObjectName(QStringLiteral("composer"));
        composer.setWindowTitle(QStringLiteral("composer"));
        auto* layout = new QVBoxLayout(&composer);
        auto* text = new QLineEdit(&composer);
        text->setObjectName(QStringLiteral("text"));
        auto* send = new QPushButton(QStringLiteral("Send"), &composer);
        layout->addWidget(text);
        layout->addWidget(send);
        QObject::connect(send, &QPushButton::clicked, [] { say(QStringLiteral("send clicked")); });
        // Fixed size and place; the exact positions of the field and the button are printed half a
        // second after start.
        composer.resize(500, 200);
        composer.move(50, 50);
        composer.show();
        const QString picture = home.filePath(QStringLiteral("notice.png"));
        // A plain 688×498 picture serves as the notice's image.
        QImage image(688, 498, QImage::Format_RGB32);
        image.fill(QColor(0x46, 0xc5, 0xe9));
        image.save(picture);
        // The optional second argument is the delay in milliseconds, 3000 by default.
        const int delay = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 3000;
        QTimer::singleShot(delay, &composer, [id, picture] {
            SkyletDate notice;
            notice.accountId = id;
            notice.bubblePictures = QStringList{picture};
            notice.turnSeconds = 3;
            // The notice goes straight into the signal singleton's slot and turns after 3 seconds.
            Singleton<SkyletSignal>::instance()->slotSkyletBunbble(notice);
            say(QStringLiteral("notice shown"));
        });
        report([text] {
            return QStringLiteral("composer text \"%1\", active %2").arg(text->text(), nameOf(QApplication::activeWindow()));
        });
        QTimer::singleShot(500, &composer, [text, send] {
            say(QStringLiteral("text at %1, send at %2").arg(where(text), where(send)));
        });
        // Runs until the application quits, by default when its last window closes.
        result = app.exec();
    } else if (mode == QLatin1String("picker")) {
        // The folder model singleton is created before its indexes are asked for.
        Singleton<MailFolderModel>::instance();
        FileDialog dlg(3, MailFolderModel::folderIndex(inbox), MailFolderModel::firstLevelIndex(inbox), nullptr);
        dlg.resize(400, 500);
        report([&dlg] {
            const QModelIndex current = dlg.folderView()->currentIndex();
            // The current row's text next to the folder id the dialog would hand back.
            return QStringLiteral("current \"%1\", picked %2").arg(current.data().toString()).arg(dlg.selectedFolderID());
        });
        result = dlg.exec();
        say(QStringLiteral("result %1, folder %2").arg(result).arg(dlg.selectedFolderID()));
    } else if (mode == QLatin1String("attachments")) {
        AttachmentManageWindow window;
        window.resize(1100, 700);
        window.show();
        report([&window] { return QStringLiteral("search box \"%1\"").arg(window.searchEdit()->text()); });
        result = app.exec();
    } else if (mode == QLatin1String("search")) {
        MailList pane;
        pane.setObjectName(QStringLiteral("pane"));
        pane.resize(900, 500);
        pane.show();
        QTimer::singleShot(500, &pane, [&pane] { say(QStringLiteral("toggle at %1").arg(where(pane.advancedToggle()))); });
        report([&pane] {
            QStringList texts;
            // Lists only shown fields that are search edits, each as type="text".
            for (int type : pane.searchPanel()->shownTypes())
                if (auto* e = qobject_cast<SearchEditItemWget*>(pane.searchPanel()->fieldWidget(type)))
                    texts << QStringLiteral("%1=\"%2\"").arg(type).arg(e->text());
            return QStringLiteral("panel %1 %2").arg(pane.searchPanel()->isVisible() ? "open" : "closed", texts.join(' '));
        });
        result = app.exec();
    } else if (mode == QLatin1String("newaccount")) {
        // The manual page of an address the engine knows no servers for, pointed at the loopback port.
        NewAccountDlg dlg;
        dlg.setMailAccount(QStringLiteral("ben@unknown-domain.test"));
        // Every password-echo field receives the password.
        for (QLineEdit* e : dlg.findChildren<QLineEdit*>())
            if (e->echoMode() == QLineEdit::Password)
                e->setText(QStringLiteral("secret"));
        dlg.createAccount();
        for (const char* name : {"m_recipientServerEdit", "m_senderServerEdit"})
            dlg.findChild<QLineEdit*>(QLatin1String(name))->setText(QStringLiteral("127.0.0.1"));
        for (const char* name : {"m_recipientPortEdit", "m_senderPortEdit"})
            dlg.findChild<QLineEdit*>(QLatin1String(name))->setText(QString::number(port));
        // Focus starts in the receiving server field.
        dlg.findChild<QLineEdit*>(QStringLiteral("m_recipientServerEdit"))->setFocus();
        report([&dlg] {
            return QStringLiteral("status \"%1\", result %2, open %3").arg(dlg.statusText()).arg(dlg.lastResult()).arg(dlg.isVisible());
        });
        result = dlg.exec();
        // The count after the dialog closes shows whether an account was added.
        say(QStringLiteral("accounts %1").arg(AccountMgr::Instance()->accountCount()));
    } else if (mode == QLatin1String("noticemodal")) {
        // A modal box is open when the first notice comes; the second account's notice comes after the box
        // closed, while the first stands.
        MailAccount second = account;
        // The second account copies the first's servers and password and differs only in address.
        second.address = QStringLiteral("bob@example.com");
        const int bob = AccountMgr::Instance()->addAccountUnchecked(second);
        const QString picture = home.filePath(QStringLiteral("notice.png"));
        QImage image(688, 498, QImage::Format_RGB32);
        image.fill(QColor(0x46, 0xc5, 0xe9));
        image.save(picture);
        const auto notice = [picture](int accountId) {
            SkyletDate data;
            data.accountId = accountId;
            data.bubblePictures = QStringList{picture};
            data.turnSeconds = 3;
            Singleton<SkyletSignal>::instance()->slotSkyletBunbble(data);
            say(QStringLiteral("notice %1 came").arg(accountId));
        };
        const int delay = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 2000;
        // The first notice is timed to arrive while the modal question below runs its own loop, so
        // it comes with the box open.
        QTimer::singleShot(delay, qApp, [notice, id] { notice(id); });
        report([id, bob] {
            QStringList parts;
            for (int a : {id, bob}) {
                SkyletDialog* d = Singleton<SkyletSignal>::instance()->dialogOf(a);
                // For each account, either its notice's position and the screen point of its close
                // button, or "hidden".
                parts << QStringLiteral("notice %1 %2").arg(a).arg(
                    d && d->isVisible() ? QStringLiteral("shown at %1 %2, close at %3")
                                              .arg(d->x()).arg(d->y()).arg(where(d->getTitleBar()->findChild<QPushButton*>(QStringLiteral("m_closeButton"))))
                                        : QStringLiteral("hidden"));
            }
            return parts.join(QStringLiteral("; "));
        });
        // Blocks until the box closes; the report timer and the timed notice keep running inside
        // its loop.
        result = Messagebox::question(QStringLiteral("New Folder"), QStringLiteral("a modal box"),
                                      QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, nullptr);
        say(QStringLiteral("box closed %1").arg(result));
        // The second account's notice is scheduled only once the box has closed, after the same
        // delay.
        QTimer::singleShot(delay, qApp, [notice, bob] { notice(bob); });
        result = app.exec();
    } else if (mode == QLatin1String("calendar")) {
        CalendarPage page(nullptr);
        page.resize(1000, 650);
        page.show();
        page.initAfterShown();
        QTimer::singleShot(500, &page, [&page] {
            // The new-event button is found by object name half a second after showing, once laid
            // out.
            say(QStringLiteral("new event at %1").arg(where(page.findChild<QPushButton*>(QStringLiteral("m_newBtn")))));
        });
        result = app.exec();
    } else if (mode == QLatin1String("lock")) {
        // The main window with a notice standing; the client locks after DELAY_MS (no tray here: the
        // unlock prompt comes at once).
        AccountMgr::Instance()->setLockPassword(QStringLiteral("secret1"));
        MainWindow* window = Singleton<MainWindow>::instance();
        window->markReady();
        window->resize(1000, 650);
        window->move(20, 20);
        window->show();
        const QString picture = home.filePath(QStringLiteral("notice.png"));
        QImage image(688, 498, QImage::Format_RGB32);
        image.fill(QColor(0x46, 0xc5, 0xe9));
        image.save(picture);
        SkyletDate data;
        data.accountId = id;
        data.bubblePictures = QStringList{picture};
        // Raised at once, so the notice is standing when the lock comes.
        Singleton<SkyletSignal>::instance()->slotSkyletBunbble(data);
        // Optional delay before locking, 3000 ms by default.
        const int delay = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 3000;
        QTimer::singleShot(delay, window, [window] {
            say(QStringLiteral("locking"));
            window->lockClient();
        });
        // Shows whether the first account's notice stays visible after the lock.
        report([id] {
            SkyletDialog* d = Singleton<SkyletSignal>::instance()->dialogOf(id);
            return QStringLiteral("notice %1").arg(d && d->isVisible() ? "shown" : "hidden");
        });
        result = app.exec();
    } else if (mode == QLatin1String("stacking")) {
        // The main window with the accounts' pushed notices, driven by lines on stdin, for looking at where
        // the notices stand among the program's windows (with xprop -root _NET_CLIENT_LIST_STACKING):
        //   notice K   K more accounts' notices come
        //   compose    a composer opens
        //   box        a modal box opens over the active window (closed with Escape or a click)
        //   lock       the client locks (no tray here: the unlock prompt comes at once)
        //   main       the main window is restored and activated
        //   report     one line per shown window: name, window id, geometry, active; and the focus widget
        // The main window takes the available area; ZEDO_DEMO_MAIN=W,H,X,Y gives it another place.
        AccountMgr::Instance()->setLockPassword(QStringLiteral("secret1"));
        MainWindow* window = Singleton<MainWindow>::instance();
        window->markReady();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Must split into exactly four parts: "800,600,10,20" gives 800×600 at 10,20. Anything
        // else, an unset variable included, takes the available screen area.
        const QStringList place = QString::fromLatin1(qgetenv("ZEDO_DEMO_MAIN")).split(QLatin1Char(','));
        if (place.size() == 4) {
            window->resize(place[0].toInt(), place[1].toInt());
            window->move(place[2].toInt(), place[3].toInt());
        } else {
            window->resize(screen.size());
            window->move(screen.topLeft());
        }
        window->show();
        window->activateWindow();
        const QString picture = home.filePath(QStringLiteral("notice.png"));
        QImage image(688, 498, QImage::Format_RGB32);
        image.fill(QColor(0x46, 0xc5, 0xe9));
        image.save(picture);
        // Shared pointers let every copy of notice use one account list and one counter.
        auto accounts = std::make_shared<QList<int>>();
        *accounts << id;
        auto sent = std::make_shared<int>(0);
        const auto notice = [accounts, sent, account, picture]() {
            if (*sent >= accounts->size()) {
                MailAccount more = account;
                more.address = QStringLiteral("user%1@example.com").arg(*sent + 1);
                *accounts << AccountMgr::Instance()->addAccountUnchecked(more);
            }
            SkyletDate data;
            data.accountId = accounts->at((*sent)++);
            data.bubblePictures = QStringList{picture};
            Singleton<SkyletSignal>::instance()->slotSkyletBunbble(data);
            say(QStringLiteral("notice %1 came").arg(data.accountId));
        };
        const auto windows = [] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible())
                    continue;
                const QRect g = w->frameGeometry();
                // Prints each shown top-level as name, native id in hex and frame geometry
                // WxH+X+Y, marked active or minimized.
                say(QStringLiteral("window %1 0x%2 %3x%4+%5+%6%7").arg(nameOf(w)).arg(w->winId(), 0, 16)
                        .arg(g.width()).arg(g.height()).arg(g.x()).arg(g.y())
                        .arg(QString(w == QApplication::activeWindow() ? QStringLiteral(" active") : QString())
                             + (w->isMinimized() ? QStringLiteral(" minimized") : QString())));
            }
            QWidget* focus = QApplication::focusWidget();
            say(QStringLiteral("focus %1 in %2").arg(nameOf(focus), nameOf(focus ? focus->window() : nullptr)));
        };
        // Commands are read from standard input without blocking the event loop.
        auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
        QObject::connect(input, &QSocketNotifier::activated, qApp, [input, notice, windows, window]() {
            char buffer[256];
            // One byte of the buffer is left unused. At end of input or on a read error the
            // notifier is disabled so it stops firing.
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer - 1);
            if (n <= 0) {
                input->setEnabled(false);
                return;
            }
            // One read may hold several commands, one per line; empty lines are skipped.
            for (const QString& line : QString::fromLatin1(buffer, int(n)).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                const QStringList words = line.simplified().split(QLatin1Char(' '));
                const QString command = words.value(0);
                if (command == QLatin1String("notice")) {
                    // The count is at least one, so "notice" and "notice 0" each give a single
                    // notice.
                    for (int i = 0; i < qMax(1, words.value(1).toInt()); ++i)
                        notice();
                } else if (command == QLatin1String("compose")) {
                    MailWriterWindow* composer = MailWriterWindow::newWin();
                    composer->setObjectName(QStringLiteral("composer"));
                    composer->showWin();
                    composer->activateWindow();
                } else if (command == QLatin1String("box")) {
                    // Opened from a zero timer so this slot returns before the box's own event
                    // loop starts; its parent is the window active then.
                    QTimer::singleShot(0, qApp, [] {
                        const int answer = Messagebox::question(QStringLiteral("Send"), QStringLiteral("a modal box"),
                                                                QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok,
                                                                QApplication::activeWindow());
                        say(QStringLiteral("box closed %1").arg(answer));
                    });
                } else if (command == QLatin1String("lock")) {
                    // Deferred the same way, so the lock does not start inside the notifier's
                    // slot.
                    QTimer::singleShot(0, window, [window] { window->lockClient(); });
                } else if (command == QLatin1String("main")) {
                    // As the tray's "Show Main Window" does.
                    if (window->isMinimized())
                        window->showNormal();
                    window->raise();
                    window->activateWindow();
                } else if (command == QLatin1String("report")) {
                    windows();
                }
            }
        });
        result = app.exec();
    } else if (mode == QLatin1String("addcancel")) {
        // Account Settings > Add for "alice@slow.test", whose domain points its IMAP over TLS at
        // KEYS_DEMO_PORT (a server that answers late) and its SMTP over TLS at KEYS_DEMO_SEND_PORT; the
        // login is the local part, KEYS_DEMO_PASSWORD its password, KEYS_DEMO_CA the servers' certificate.
        // After the dialogs close, the accounts the engine holds and the rows of the store's account table
        // are reported for 30 seconds.
        const QJsonObject entry{{"imap", "127.0.0.1"}, {"smtp", "127.0.0.1"}, {"imapSSLPort", port},
                                {"smtpSSLPort", qEnvironmentVariableIntValue("KEYS_DEMO_SEND_PORT")},
                                {"imapSSL", true}, {"smtpSSL", true}, {"default", "IMAP"}, {"login", "localpart"},
                                {"caFile", qEnvironmentVariable("KEYS_DEMO_CA")}};
        // The domain entry is written before any dialog opens, its folder created first. IMAP uses
        // KEYS_DEMO_PORT and SMTP uses KEYS_DEMO_SEND_PORT, both over TLS.
        QDir().mkpath(QFileInfo(DomainDefaults::userTableFile()).absolutePath());
        QFile table(DomainDefaults::userTableFile());
        // A write failure is only reported; the mode goes on.
        if (!table.open(QIODevice::WriteOnly) || table.write(QJsonDocument(QJsonObject{{"slow.test", entry}}).toJson()) <= 0)
            say(QStringLiteral("domain table not written"));
        table.close();
        const auto rows = [] {
            // A separate named connection counts the store's account rows read-only, apart from
            // the engine; -1 if the store cannot be opened or queried.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rows"));
            db.setDatabaseName(DataPath(QStringLiteral("marrow/store.db")));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            int n = -1;
            if (db.open()) {
                QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM accounts"), db);
                if (q.next())
                    n = q.value(0).toInt();
            }
            db.close();
            // The handle is cleared before removeDatabase, because Qt warns when a connection
            // still in use is removed.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("rows"));
            return n;
        };
        // The engine's answer to the creation, whoever listens.
        AddNotify(NOTIFY_ACCOUNT, [](int event, void* data, void*) {
            // Only EV_LOGIN_RESULT is printed; other account events pass silently.
            if (const LoginFailData* d = event == EV_LOGIN_RESULT ? busPayload<EV_LOGIN_RESULT>(data) : nullptr)
                say(QStringLiteral("engine answer: code %1, account %2, \"%3\"").arg(d->errorCode).arg(d->accountid).arg(d->message));
        }, qApp);
        auto* filler = new QTimer(qApp);
        QObject::connect(filler, &QTimer::timeout, qApp, [filler] {
            // Polls every 100 ms until the Add dialog is the visible modal widget, then fills it
            // once and stops polling.
            auto* add = qobject_cast<NewAccountDlg*>(QApplication::activeModalWidget());
            if (!add || !add->isVisible())
                return;
            filler->stop();
            add->setMailAccount(QStringLiteral("alice@slow.test"));
            for (QLineEdit* e : add->findChildren<QLineEdit*>())
                if (e->echoMode() == QLineEdit::Password)
                    e->setText(qEnvironmentVariable("KEYS_DEMO_PASSWORD"));
            QObject::connect(add, &QDialog::finished, qApp, [](int r) { say(QStringLiteral("new account dialog closed: %1").arg(r)); });
            say(QStringLiteral("new account dialog filled: press Enter, then Escape (or Cancel at %1) while it checks")
                    .arg(where(add->findChild<QPushButton*>(QStringLiteral("cancelBtn")))));
            // QPointer turns null once the dialog is destroyed, so later reports say it closed
            // instead of reading a deleted dialog.
            QPointer<NewAccountDlg> open(add);
            report([open] {
                return open ? QStringLiteral("status \"%1\", result %2").arg(open->statusText()).arg(open->lastResult())
                            : QStringLiteral("new account dialog closed");
            });
        });
        filler->start(100);
        {
            UserSetDlg dlg(id, nullptr);
            // After 300 ms the Add button is clicked, found by object name or translated text; the
            // filler above then sees the dialog it opens.
            QTimer::singleShot(300, &dlg, [&dlg] {
                for (QPushButton* b : dlg.findChildren<QPushButton*>())
                    if (b->objectName() == QLatin1String("m_addButton") || b->text() == UserSetDlg::tr("Add")) {
                        b->click();
                        break;
                    }
            });
            // The enclosing block destroys the settings dialog before the counting starts.
            result = dlg.exec();
        }
        // Prints 31 reports, at 0 to 30 seconds; qWait keeps events running between them so late
        // engine answers still land.
        for (int second = 0; second <= 30; ++second) {
            say(QStringLiteral("after %1 s: accounts %2, store rows %3").arg(second).arg(AccountMgr::Instance()->accountCount()).arg(rows()));
            QTest::qWait(1000);
        }
    } else if (mode == QLatin1String("syssettings")) {
        // System Settings as the tool bar opens it: modeless, shown normal and activated.
        SysSettingDialog* dlg = SysSettingDialog::instance();
        dlg->showNormal();
        dlg->activateWindow();
        // Quits 300 ms after the dialog is destroyed.
        QObject::connect(dlg, &QObject::destroyed, qApp, [] {
            say(QStringLiteral("closed"));
            QTimer::singleShot(300, qApp, &QCoreApplication::quit);
        });
        // With dlg as context the connection ends when the dialog is destroyed; focus outside the
        // dialog is ignored.
        QObject::connect(qApp, &QApplication::focusChanged, dlg, [dlg](QWidget*, QWidget* now) {
            if (!now || now->window() != dlg)
                return;
            // Compares the visible part of the focused widget with its full size and adds the
            // scroll position, showing whether focus landed on a scrolled-away widget.
            const QRect shown = now->visibleRegion().boundingRect();
            say(QStringLiteral("stop %1 \"%2\" at %3, %4 of %5x%6 in view, scroll %7")
                    .arg(nameOf(now), now->property("text").toString(), where(now))
                    .arg(QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height()))
                    .arg(now->width()).arg(now->height())
                    .arg(dlg->scrollArea()->verticalScrollBar()->value()));
        });
        result = app.exec();
    } else if (mode == QLatin1String("main")) {
        // The main window with mail in the inbox and one chosen; every focus change is reported with what
        // the widget shows (the keys go there).
        const QDateTime now = QDateTime::currentDateTime();
        int first = -1;
        // Six mails of 120 lines each, dated 0, 10, … 50 minutes back; first keeps the id of the
        // first stored, the newest.
        for (int i = 0; i < 6; ++i) {
            QString body;
            for (int line = 0; line < 120; ++line)
                body += QStringLiteral("Line %1 of mail %2, long enough to scroll the reading pane.\n").arg(line).arg(i);
            const int mail = EngineTest::Env::store(inbox, MarrowTest::makeMail(
                QStringLiteral("Mail %1 about the plan").arg(i), QStringLiteral("Bob Jones <bob@example.org>"),
                account.address, now.addSecs(-600 * i), body));
            if (first < 0)
                first = mail;
        }
        MainWindow* window = Singleton<MainWindow>::instance();
        window->markReady();
        emit window->sigInited();
        // Window size from the optional second and third arguments, 1000×580 by default.
        const int width = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 1000;
        const int height = argc > 3 ? QString::fromLatin1(argv[3]).toInt() : 580;
        window->resize(width, height);
        window->move(0, 0);
        window->show();
        window->selectFolder(inbox);
        // The first mail is selected after 1.5 s, then "ready" tells the driver it may start
        // typing.
        QTimer::singleShot(1500, window, [window, first] {
            window->getMailListView()->selectIndex(MailListModel::instance()->indexOfID(first, 0));
            say(QStringLiteral("ready"));
        });
        // Only focus inside the main window is printed, with class and size.
        QObject::connect(qApp, &QApplication::focusChanged, window, [window](QWidget*, QWidget* now) {
            if (now && now->window() == window)
                say(QStringLiteral("stop %1 (%2) at %3, %4x%5").arg(nameOf(now), QString::fromLatin1(now->metaObject()->className()),
                                                                    where(now)).arg(now->width()).arg(now->height()));
        });
        result = app.exec();
    } else {
        // A missing or unknown mode prints usage and exits with 2.
        say(QStringLiteral("usage: keys_demo accounts|question|label|notice [DELAY_MS]|picker|attachments|search|newaccount|"
                           "noticemodal [DELAY_MS]|calendar|lock [DELAY_MS]|stacking|syssettings|main [W H]|addcancel"));
        return 2;
    }
    // The mode's result is printed, but the process exits with 0 either way.
    say(QStringLiteral("exit %1").arg(result));
    return 0;
}
