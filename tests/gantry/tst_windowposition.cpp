// Pop-ups open at the window they belong to under a real X server with a reparenting window manager
// (Xvfb and openbox, started by this program): a frameless dialog's drop-down list opens over its combo
// box, and a question asked over the dialog is centred on it, not at the screen's top-left. The windows
// run in a child process on that display, driven by real mouse events. Run by hand, not by ctest.
#include "gantry/ComboBox.h"
#include "gantry/Dialog.h"
#include "gantry/Messagebox.h"
#include "gantry/WindowPositionSync.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdlib>
#include <xcb/xcb.h>

namespace {

// The child: a dialog with a combo box on the display given by DISPLAY. Exit code 0 when every check held.
int runChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    WindowPositionSync::install();
    Dialog owner(QStringLiteral("Owner"), QMessageBox::Cancel, QMessageBox::NoButton, nullptr);
    auto* combo = new ComboBox(owner.middleWidget());
    combo->addItems({QStringLiteral("IMAP"), QStringLiteral("POP")});
    auto* column = new QVBoxLayout(owner.middleWidget());
    column->addSpacing(150);
    column->addWidget(combo);
    owner.setFixedSize(500, 380);
    owner.show();
    if (!QTest::qWaitForWindowExposed(&owner))
        return 10;
    // Qt's idea of the dialog's place comes to agree with the server's.
    QPoint real;
    bool agreed = false;
    for (int i = 0; i < 100 && !agreed; ++i) {
        QTest::qWait(50);
        agreed = WindowPositionSync::serverPosition(&owner, &real) && real == owner.geometry().topLeft();
    }
    if (!agreed) {
        fprintf(stderr, "dialog on the server at %d,%d, Qt has it at %d,%d\n", real.x(), real.y(),
                owner.geometry().x(), owner.geometry().y());
        return 11;
    }

    // The drop-down list opens over the combo box.
    QTest::mouseClick(combo, Qt::LeftButton);
    QWidget* popup = combo->view()->window();
    if (!QTest::qWaitForWindowExposed(popup))
        return 12;
    QPoint listAt;
    if (!WindowPositionSync::serverPosition(popup, &listAt))
        return 13;
    const QPoint comboAt = real + combo->mapTo(&owner, QPoint(0, 0));
    if (qAbs(listAt.x() - comboAt.x()) > 4 || qAbs(listAt.y() - comboAt.y()) > combo->height() + 40) {
        fprintf(stderr, "list at %d,%d, combo box at %d,%d\n", listAt.x(), listAt.y(), comboAt.x(), comboAt.y());
        return 14;
    }
    QTest::keyClick(popup, Qt::Key_Escape);

    // A question asked over the dialog is centred on it.
    int result = 15;
    QTimer::singleShot(0, &owner, [&]() {
        auto* box = qobject_cast<Messagebox*>(QApplication::activeModalWidget());
        for (int i = 0; i < 100 && !box; ++i) {
            QTest::qWait(50);
            box = qobject_cast<Messagebox*>(QApplication::activeModalWidget());
        }
        QPoint boxAt;
        if (box && QTest::qWaitForWindowExposed(box) && WindowPositionSync::serverPosition(box, &boxAt)) {
            const QPoint boxCentre = boxAt + QPoint(box->width() / 2, box->height() / 2);
            const QPoint ownerCentre = real + QPoint(owner.width() / 2, owner.height() / 2);
            result = (boxCentre - ownerCentre).manhattanLength() <= 60 ? 0 : 16;
            if (result)
                fprintf(stderr, "question centred at %d,%d, dialog at %d,%d\n", boxCentre.x(), boxCentre.y(),
                        ownerCentre.x(), ownerCentre.y());
        }
        if (box)
            box->done(QMessageBox::No);
    });
    Messagebox::question(QStringLiteral("Untrusted certificate"), QStringLiteral("Trust it?"),
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No, &owner);
    return result;
}

// The window manager announces itself on the root window.
bool windowManagerRunning(const QByteArray& display)
{
    int screen = 0;
    xcb_connection_t* c = xcb_connect(display.constData(), &screen);
    bool running = false;
    if (c && !xcb_connection_has_error(c)) {
        const QByteArray name("_NET_SUPPORTING_WM_CHECK");
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(name.size()), name.constData()), nullptr);
        xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        if (atom && atom->atom != XCB_NONE && root) {
            xcb_get_property_reply_t* prop = xcb_get_property_reply(
                c, xcb_get_property(c, 0, root->root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
            running = prop && xcb_get_property_value_length(prop) > 0;
            std::free(prop);
        }
        std::free(atom);
    }
    if (c)
        xcb_disconnect(c);
    return running;
}

} // namespace

class tst_WindowPosition : public QObject
{
    Q_OBJECT
    QProcess m_xvfb;
    QProcess m_openbox;
    QByteArray m_display;

private slots:
    void initTestCase()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (xvfb.isEmpty() || openbox.isEmpty())
            QSKIP("Xvfb and openbox are needed (./test.sh installs them)");
        // Xvfb picks a free display and writes its number to the given descriptor.
        m_xvfb.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                            QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp")});
        QVERIFY(m_xvfb.waitForStarted());
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += m_xvfb.readAllStandardOutput()).contains('\n'), 30000);
        m_display = ":" + out.trimmed();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
        m_openbox.setProcessEnvironment(env);
        m_openbox.start(openbox, {QStringLiteral("--sm-disable")});
        QVERIFY(m_openbox.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(windowManagerRunning(m_display), 30000);
    }

    void cleanupTestCase()
    {
        for (QProcess* p : {&m_openbox, &m_xvfb}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(10000))
                p->kill();
            p->waitForFinished(5000);
        }
    }

    void popupsOpenAtTheirWindow()
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForFinished(120000));
        const QByteArray said = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable(QStringLiteral("child ended with %1: %2").arg(child.exitCode()).arg(QString::fromUtf8(said))));
    }
};

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[argc - 1], "--child") == 0)
        return runChild(argc - 1, argv);
    QCoreApplication app(argc, argv);
    tst_WindowPosition test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowposition.moc"
