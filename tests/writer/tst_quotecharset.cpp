// A mail whose body is not in UTF-8, answered, forwarded, edited again or opened as a draft in the real
// composer over the real engine: the composer shows the text a person reads in the mail, not its bytes
// decoded a second time ("dÃ©jeune", "鏉庢槑").
#include "../app/ModalCloser.h"
#include "../marrow/MarrowTestEnv.h"
#include "CharsetMails.h"

#include "gantry/QWebViewEdit.h"
#include "marrow/IMailFolder.h"
#include "writer/ComposerRules.h"
#include "writer/MailWriter.h"
#include "writer/MailWriterWindow.h"

#include <QDialog>
#include <QMessageBox>
#include <QtTest>

class TestQuoteCharset : public QObject {
    Q_OBJECT
    std::unique_ptr<MarrowTest::Env> env;
    ModalCloser* closer = nullptr;
    int inbox = -1;
    int drafts = -1;

private slots:
    void initTestCase()
    {
        env = std::make_unique<MarrowTest::Env>();
        QVERIFY(env->started);
        const int account = env->addAccount("me@example.com");
        QVERIFY(account > 0);
        inbox = IMailFolder::Instance()->inboxID(account);
        drafts = IMailFolder::Instance()->GetAccountSystemFolderID(account, MF_DRAFTS);
        QVERIFY(inbox > 0 && drafts > 0);
        closer = new ModalCloser;
    }
    void cleanup()
    {
        closer->answer = [](QWidget* modal) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->done(QMessageBox::Discard);
        };
        QVERIFY(MailWriterWindow::closeAllWin());
        closer->answer = nullptr;
        closer->seen.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void cleanupTestCase()
    {
        delete closer;
        env.reset();
    }

    // Every charset in a reply; the two met most in every other way a composer starts from a mail (the
    // same reading of the source serves them all).
    void composerShowsTheTextAsRead_data()
    {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<int>("mode");
        for (const CharsetMails::Sample& s : CharsetMails::samples())
            QTest::newRow(QByteArray("reply, ") + s.name) << QString::fromLatin1(s.name) << int(WriterReply);
        for (const char* name : {"gbk", "latin-1"}) {
            QTest::newRow(QByteArray("reply all, ") + name) << QString::fromLatin1(name) << int(WriterReplyAll);
            QTest::newRow(QByteArray("forward, ") + name) << QString::fromLatin1(name) << int(WriterForward);
            QTest::newRow(QByteArray("edit as new, ") + name) << QString::fromLatin1(name) << int(WriterEditAgain);
            QTest::newRow(QByteArray("draft, ") + name) << QString::fromLatin1(name) << int(WriterOpenDraft);
        }
    }
    void composerShowsTheTextAsRead()
    {
        QFETCH(QString, sample);
        QFETCH(int, mode);
        const CharsetMails::Sample s = CharsetMails::sample(sample.toLatin1().constData());
        QVERIFY(!s.text.isEmpty());
        const QString subject = QStringLiteral("charset %1 %2").arg(sample).arg(mode);
        const int id = env->store(mode == WriterOpenDraft ? drafts : inbox,
                                  CharsetMails::message(s, subject, "me@example.com"));
        QVERIFY(id > 0);
        MailWriterWindow* window = MailWriterWindow::openWin(id, mode);
        QVERIFY(window);
        const QString shown = window->mailWriter()->bodyEdit()->getPlainText();
        QVERIFY2(shown.contains(s.text), qPrintable(shown));
        // The document says what its text is: no label of the source's charset on text that is not in it.
        const QString html = window->mailWriter()->bodyEdit()->getContent();
        QVERIFY2(!html.contains("charset=" + QString::fromLatin1(s.charset), Qt::CaseInsensitive), qPrintable(html));
    }
};

QTEST_MAIN(TestQuoteCharset)
#include "tst_quotecharset.moc"
