// A mail written in the real composer window as a user writes it (a recipient completed from the address
// book, one picked in the contact picker, two attachments, the signature) and sent through the SMTP sink on
// loopback; the delivered message is read back with the MIME parser and compared with what was written.
#include "../app/ModalCloser.h"
#include "../marrow/MarrowTestEnv.h"
#include "../marrow_net/TestServers.h"
#include "../shared/SentPictures.h"
#include "CharsetMails.h"

#include "gantry/QWebViewEdit.h"
#include "gantry/TitleBar.h"
#include "maillist/MailListModel.h"
#include "marrow/CConfigMgr.h"
#include "marrow/IContactInfo.h"
#include "marrow/IMailSender.h"
#include "marrow/IMail.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailList.h"
#include "marrow/MailParsing.h"
#include "marrow/MarrowCore.h"
#include "marrow/NetTransport.h"
#include "pinfold/WSelectContactDialog.h"
#include "tessel/AppPaths.h"
#include "tessel/Singleton.h"
#include "writer/AddressBar.h"
#include "writer/AddressLineEdit.h"
#include "writer/ComposerRules.h"
#include "writer/CustomTextEdit.h"
#include "writer/MailWriter.h"
#include "writer/MailWriterToolBar.h"
#include "writer/MailWriterWindow.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTcpServer>
#include <QUuid>
#include <QWebElement>
#include <QWebFrame>
#include <QWebSettings>
#include <QWebView>
#include <QtTest>


namespace {

QByteArray bigEndian(quint32 v)
{
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((v >> shift) & 0xFF);
    return out;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    // The CRC of the chunk's type and data (ISO 3309), which a PNG reader checks.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : type + data) {
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return bigEndian(quint32(data.size())) + type + data + bigEndian(crc ^ 0xFFFFFFFFu);
}

// A PNG whose IHDR says width x height, its pixel data a megabyte of deflated zeros: decoding it takes
// minutes and gigabytes at that size.
QByteArray claimedPng(quint32 width, quint32 height)
{
    const QByteArray header = bigEndian(width) + bigEndian(height) + QByteArray("\x08\x06\x00\x00\x00", 5);
    const QByteArray zeros = qCompress(QByteArray(1024 * 1024, '\0')).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", zeros) + pngChunk("IEND", QByteArray());
}

QByteArray encodedPng(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// The natural size of the picture with this id as the composer's view has it once its load ended (0 x 0:
// not decoded); -1 x -1 while it loads.
QSize naturalSize(QWebView* view, const QString& id)
{
    view->settings()->setAttribute(QWebSettings::JavascriptEnabled, true);
    const QVariantList wh = view->page()->mainFrame()->evaluateJavaScript(
        QStringLiteral("(function(p){return p&&p.complete?[p.naturalWidth, p.naturalHeight]:[];})(document.getElementById('%1'))").arg(id))
        .toList();
    view->settings()->setAttribute(QWebSettings::JavascriptEnabled, false);
    return wh.size() == 2 ? QSize(wh[0].toInt(), wh[1].toInt()) : QSize(-1, -1);
}

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT
    TestServers servers = TestServers::fromEnv();
    std::unique_ptr<MarrowTest::Env> env;
    ModalCloser* closer = nullptr;

    // An account that sends through the loopback sink.
    int sinkAccount(const QString& address)
    {
        return EngineTest::addServerAccount(
            servers, EngineTest::serverAccount(servers, address, QStringLiteral("IMAP"), servers.port("imaps")),
            QStringLiteral("alice"));
    }
    // The same for all rows of a table: made at the first row, kept for the rest.
    QHash<QString, int> sinkAccounts;
    int sinkAccountOnce(const QString& address)
    {
        if (sinkAccounts.value(address, -1) < 0)
            sinkAccounts.insert(address, sinkAccount(address));
        return sinkAccounts.value(address);
    }

    // A composer on the mail in the mode given, shown and exposed; nullptr when it did not come up.
    static MailWriterWindow* shownComposer(int mailId, int mode)
    {
        MailWriterWindow* window = MailWriterWindow::openWin(mailId, mode);
        if (!window)
            return nullptr;
        window->show();
        return QTest::qWaitForWindowExposed(window) ? window : nullptr;
    }

    // Sends the mail in the window (to `recipient` as well, where one is given): no question may be asked
    // and the window closes; then waits for the one mail the sink took with `marker`, kept in *stored and,
    // where asked for, parsed into *mail. A step that fails fails the calling test, which must return on
    // QTest::currentTestFailed().
    void sendThroughTheSink(MailWriterWindow* window, const QString& marker, const QString& recipient,
                            SinkMessage* stored, MailParsing::Parsed* mail = nullptr)
    {
        MailWriter* writer = window->mailWriter();
        if (!recipient.isEmpty())
            writer->toEdit()->appendAddresses({recipient});
        QPushButton* send = writer->findChild<QPushButton*>("m_sendBtn");
        QVERIFY(send);
        QTest::mouseClick(send, Qt::LeftButton);
        QVERIFY2(closer->seen.isEmpty(), qPrintable(closer->seen.join("\n")));
        QVERIFY(!MailWriterWindow::windows().contains(window));
        QList<SinkMessage> arrived;
        QTRY_VERIFY_WITH_TIMEOUT(!(arrived = TestServers::sinkMessages(servers.file("smtps_store"), marker)).isEmpty(),
                                 120000);
        QCOMPARE(arrived.size(), 1);
        *stored = arrived.first();
        if (mail) {
            *mail = MailParsing::parse(stored->raw);
            QVERIFY(mail->ok);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(servers.ready(), "the test servers are not running");
        env = std::make_unique<MarrowTest::Env>();
        QVERIFY(env->started);
        closer = new ModalCloser;
    }
    void cleanup()
    {
        // A case that stopped half-way leaves no refused recipient to the next.
        QFile::remove(servers.file("smtps_store") + QStringLiteral("/refuse"));
    }
    void cleanupTestCase()
    {
        delete closer;
        env.reset();
    }

    void composedMailArrivesAsWritten()
    {
        const int account = sinkAccount(QStringLiteral("alice@example.com"));
        QVERIFY(account > 0);
        IContactInfo* book = IContactInfo::instance();
        QVERIFY(book->addContact(QString::fromUtf8("Bruno Müller"), "bruno@example.net") > 0);
        QVERIFY(book->addContact("Carol Picker", "carol@example.net") > 0);
        QByteArray payload;
        for (int i = 0; i < 40000; ++i)
            payload += char(i * 13 % 256);
        const QString binary = env->dir.filePath("figures.bin");
        const QString text = env->dir.filePath(QString::fromUtf8("Bericht März.txt"));
        for (const auto& file : {qMakePair(binary, payload), qMakePair(text, QByteArray("Zeile eins\nZeile zwei\n"))}) {
            QFile f(file.first);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file.second);
        }

        MailWriterWindow* window = MailWriterWindow::newWin();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        MailWriter* writer = window->mailWriter();
        // To: typed, completed from the address book with Return.
        QTest::mouseClick(writer->toEdit()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(writer->toEdit()->viewport()->width() - 4, 6));
        auto* editor = qobject_cast<AddressLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QTest::keyClicks(editor, "brun");
        QTRY_VERIFY_WITH_TIMEOUT(editor->popup()->isVisible(), 3000);
        QTest::keyClick(editor, Qt::Key_Return);
        // Cc: picked in the contact picker.
        closer->answer = [](QWidget* modal) {
            auto* picker = qobject_cast<WSelectContactDialog*>(modal);
            if (!picker)
                return;
            QTest::keyClicks(picker->searchEdit(), "carol");
            picker->contactList()->setCurrentRow(0);
            QTest::mouseClick(picker->addButton(WSelectContactDialog::CcField), Qt::LeftButton);
            picker->done(QMessageBox::Ok);
        };
        QTest::mouseClick(window->toolBar()->button("m_contactsToolbarBtn"), Qt::LeftButton);
        closer->answer = nullptr;
        closer->seen.clear();
        QCOMPARE(writer->ccEdit()->entries(), QStringList{"Carol Picker <carol@example.net>"});
        QStringList files{binary, text};
        writer->slotAddAttachmentList(files);
        const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
        writer->subjectEdit()->clear();
        QTest::keyClicks(writer->subjectEdit(), "Quarterly figures " + marker);
        QWebView* body = writer->bodyEdit()->getWebView();
        window->activateWindow();
        QTRY_VERIFY(window->isActiveWindow());
        QTest::mouseClick(body, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
        QTRY_VERIFY(body->hasFocus());
        QTest::keyClicks(body, "Dear Bruno, the figures are attached.");
        QTRY_VERIFY(writer->bodyEdit()->getPlainText().contains("figures are attached"));

        SinkMessage stored;
        MailParsing::Parsed mail;
        sendThroughTheSink(window, marker, QString(), &stored, &mail);
        if (QTest::currentTestFailed())
            return;
        const QByteArray raw = stored.raw;
        QCOMPARE(mail.subject, "Quarterly figures " + marker);
        QCOMPARE(mail.to.size(), 1);
        QVERIFY2(mail.to.first().contains("bruno@example.net"), qPrintable(mail.to.join(",")));
        QVERIFY(mail.to.first().contains(QString::fromUtf8("Bruno Müller")));
        QCOMPARE(mail.cc.size(), 1);
        QVERIFY(mail.cc.first().contains("carol@example.net"));
        QVERIFY(mail.from.contains("alice@example.com"));
        // The answer, then the signature with the sender's address.
        QVERIFY(mail.text.contains("Dear Bruno, the figures are attached."));
        QVERIFY(mail.text.indexOf("alice@example.com") > mail.text.indexOf("figures are attached"));
        QStringList names;
        for (const AttachmentRecord& r : mail.attachments)
            if (!r.isInline)
                names << r.name;
        QCOMPARE(names, (QStringList{"figures.bin", QString::fromUtf8("Bericht März.txt")}));
        for (const AttachmentRecord& r : mail.attachments) {
            if (r.name == "figures.bin")
                QCOMPARE(MailParsing::attachmentData(raw, r.index), payload);
            else if (!r.isInline)
                QCOMPARE(MailParsing::attachmentData(raw, r.index), QByteArray("Zeile eins\nZeile zwei\n"));
        }
        QCOMPARE(stored.rcptTos, (QStringList{"bruno@example.net", "carol@example.net"}));
    }

    // A mail with two pictures, forwarded and answered in the real composer: the forward sent at once, the
    // answer saved as a draft, its window closed, the draft opened again and sent. Each picture arrives as a
    // related part shown by cid:, and no local path leaves; the reopened draft shows them.
    void picturesOfTheQuotedMailTravel_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("forward") << int(WriterForward);
        QTest::newRow("reply, saved and opened again") << int(WriterReply);
    }
    void picturesOfTheQuotedMailTravel()
    {
        QFETCH(int, mode);
        const int account = sinkAccountOnce(QStringLiteral("pictures@example.com"));
        QVERIFY(account > 0);
        const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
        const QByteArray png = QByteArray::fromBase64(
            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
        const QList<QByteArray> pictures{png + "one " + marker.toUtf8(), png + "two " + marker.toUtf8()};
        QByteArray source = "From: Carol <carol@example.org>\r\nTo: pictures@example.com\r\nSubject: garden "
                            + marker.toUtf8() + "\r\nDate: Mon, 14 Dec 2026 06:16:23 +0000\r\nMIME-Version: 1.0\r\n"
                            "Content-Type: multipart/related; boundary=\"B\"\r\n\r\n--B\r\n"
                            "Content-Type: text/html; charset=utf-8\r\n\r\n<p>Look</p><img src=\"cid:one@x\">"
                            "<img src=\"cid:two@x\" alt=\"two\">\r\n";
        for (int i = 0; i < 2; ++i)
            source += "--B\r\nContent-Type: image/png\r\nContent-ID: <" + QByteArray(i ? "two" : "one")
                      + "@x>\r\nContent-Disposition: inline; filename=\"image.png\"\r\n"
                        "Content-Transfer-Encoding: base64\r\n\r\n" + pictures.at(i).toBase64() + "\r\n";
        source += "--B--\r\n";
        QString error;
        const int sourceId = MarrowCore::get()->storeMessage(IMailFolder::Instance()->inboxID(account), source, 0, &error);
        QVERIFY2(sourceId > 0, qPrintable(error));

        MailWriterWindow* window = shownComposer(sourceId, mode);
        QVERIFY(window);
        if (mode == WriterReply) {
            QVERIFY(QMetaObject::invokeMethod(window, "slotSaveDraft"));
            const int draft = window->mailId();
            QVERIFY(draft > 0);
            QCOMPARE(Singleton<IMail>::instance()->getMailFolderType(draft), int(MF_DRAFTS));
            window->close();
            QTRY_VERIFY(!MailWriterWindow::windows().contains(window));
            window = shownComposer(draft, WriterOpenDraft);
            QVERIFY(window);
            // The reopened draft shows both pictures from its own parts.
            QWebView* body = window->mailWriter()->bodyEdit()->getWebView();
            const auto shownPictures = [body]() {
                body->settings()->setAttribute(QWebSettings::JavascriptEnabled, true);
                const int n = body->page()->mainFrame()->evaluateJavaScript(QStringLiteral(
                    "(function(){var n=0;var i=document.images;for(var k=0;k<i.length;k++)"
                    "if(i[k].complete&&i[k].naturalWidth>0)n++;return n;})()")).toInt();
                body->settings()->setAttribute(QWebSettings::JavascriptEnabled, false);
                return n;
            };
            QTRY_COMPARE(shownPictures(), 2);
            QVERIFY2(closer->seen.isEmpty(), qPrintable(closer->seen.join("\n")));
        }
        SinkMessage stored;
        sendThroughTheSink(window, marker, QStringLiteral("bob+%1@example.org").arg(marker), &stored);
        if (QTest::currentTestFailed())
            return;
        const QByteArray raw = stored.raw;
        QVERIFY(!raw.contains("file:"));
        QVERIFY(!raw.contains(GetDataRoot().toUtf8()));
        const SentPictures::Reading sent = SentPictures::read(raw);
        QVERIFY2(sent.error.isEmpty(), qPrintable(sent.error));
        QCOMPARE(sent.unresolved, 0);
        QCOMPARE(sent.pictureParts, 2);
        QCOMPARE(sent.named, pictures);
    }

    // A mail whose HTML holds a PNG as a data: URL, answered and forwarded in the real composer: a picture
    // past the pixel bound is not decoded by the composer's view and the window paints at once, a small one
    // shows at the size its header says; either way the mail that reaches the sink carries the picture as it
    // came, under data:, with nothing of the bound in it (the answer also through Drafts).
    void dataPicturesOfTheQuotedMailAreBounded_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("throughDrafts");
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<QSize>("shown");   // 0 x 0: not decoded
        const QByteArray huge = claimedPng(16384, 16384);
        const QByteArray small = encodedPng(QSize(40, 30));
        QTest::newRow("reply, PNG 16384 x 16384") << int(WriterReply) << false << huge << QSize(0, 0);
        QTest::newRow("forward, PNG 16384 x 16384") << int(WriterForward) << false << huge << QSize(0, 0);
        QTest::newRow("reply, PNG 40 x 30") << int(WriterReply) << false << small << QSize(40, 30);
        QTest::newRow("forward, PNG 40 x 30") << int(WriterForward) << false << small << QSize(40, 30);
        QTest::newRow("reply, PNG 40 x 30, saved and opened again") << int(WriterReply) << true << small << QSize(40, 30);
        QTest::newRow("reply, PNG 16384 x 16384, saved and opened again") << int(WriterReply) << true << huge << QSize(0, 0);
        QTest::newRow("edit as new, PNG 16384 x 16384") << int(WriterEditAgain) << false << huge << QSize(0, 0);
        QTest::newRow("edit as new, PNG 40 x 30") << int(WriterEditAgain) << false << small << QSize(40, 30);
    }
    void dataPicturesOfTheQuotedMailAreBounded()
    {
        QFETCH(int, mode);
        QFETCH(bool, throughDrafts);
        QFETCH(QByteArray, picture);
        QFETCH(QSize, shown);
        const int account = sinkAccountOnce(QStringLiteral("datapictures@example.com"));
        QVERIFY(account > 0);
        const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
        const QByteArray url = "data:image/png;base64," + picture.toBase64();
        QByteArray body = "<html><body><p id=\"text\">Look</p><img id=\"p\" src=\"" + url + "\"></body></html>";
        QByteArray source = "From: Carol <carol@example.org>\r\nTo: datapictures@example.com\r\nSubject: inline "
                            + marker.toUtf8() + "\r\nDate: Mon, 14 Dec 2026 06:16:23 +0000\r\nMIME-Version: 1.0\r\n"
                            "Content-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
        const QByteArray encoded = body.toBase64();
        for (int i = 0; i < encoded.size(); i += 76)
            source += encoded.mid(i, 76) + "\r\n";
        QString error;
        const int sourceId = MarrowCore::get()->storeMessage(IMailFolder::Instance()->inboxID(account), source, 0, &error);
        QVERIFY2(sourceId > 0, qPrintable(error));

        MailWriterWindow* window = shownComposer(sourceId, mode);
        QVERIFY(window);
        if (throughDrafts) {
            QVERIFY(QMetaObject::invokeMethod(window, "slotSaveDraft"));
            const int draft = window->mailId();
            QVERIFY(draft > 0);
            QCOMPARE(Singleton<IMail>::instance()->getMailFolderType(draft), int(MF_DRAFTS));
            // The draft as stored carries the picture as it came.
            QByteArray html;
            QString charset;
            Singleton<IMail>::instance()->htmlText(draft, html, charset);
            QVERIFY(html.contains(url));
            QVERIFY(!html.contains("x-mail-"));
            QVERIFY(!html.contains("Content-Security-Policy"));
            window->close();
            QTRY_VERIFY(!MailWriterWindow::windows().contains(window));
            window = shownComposer(draft, WriterOpenDraft);
            QVERIFY(window);
        }
        MailWriter* writer = window->mailWriter();
        QWebView* view = writer->bodyEdit()->getWebView();
        QWebFrame* frame = view->page()->mainFrame();
        QVERIFY(!frame->findFirstElement(QStringLiteral("img#p")).isNull());
        if (shown.isEmpty()) {
            // The network refuses it before the view reads it; the view then has no size for it.
            QTRY_VERIFY_WITH_TIMEOUT(naturalSize(view, QStringLiteral("p")) != QSize(-1, -1), 30000);
            QCOMPARE(naturalSize(view, QStringLiteral("p")), QSize(0, 0));
            // The window paints the page at once (decoding the picture would take minutes and gigabytes).
            QVERIFY(!window->grab().isNull());
            QCOMPARE(naturalSize(view, QStringLiteral("p")), QSize(0, 0));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(naturalSize(view, QStringLiteral("p")), shown, 30000);
        }
        QVERIFY2(closer->seen.isEmpty(), qPrintable(closer->seen.join("\n")));

        SinkMessage stored;
        MailParsing::Parsed sent;
        sendThroughTheSink(window, marker, QStringLiteral("bob+%1@example.org").arg(marker), &stored, &sent);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(sent.html.contains(QString::fromLatin1(url)), qPrintable(sent.html.left(2000)));
        QVERIFY2(!sent.html.contains(QStringLiteral("x-mail-"), Qt::CaseInsensitive), qPrintable(sent.html.left(2000)));
        QVERIFY(!sent.html.contains(QStringLiteral("Content-Security-Policy"), Qt::CaseInsensitive));
    }

    // HTML copied from a mail view carries its data: pictures under the view's own scheme, HTML from another
    // program under data:. Pasted into the composer (the clipboard's text/html, Ctrl+V in the text), a
    // picture shows at its size, one past the pixel bound is not decoded, and each reaches the recipient
    // under data:, the bytes as they were.
    void pastedPicturesArriveAsData_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<QSize>("shown");   // 0 x 0: not decoded
        QTest::newRow("from a mail view, PNG 24 x 18") << "x-mail-data" << encodedPng(QSize(24, 18)) << QSize(24, 18);
        QTest::newRow("from a mail view, PNG 16384 x 16384") << "x-mail-data" << claimedPng(16384, 16384) << QSize(0, 0);
        QTest::newRow("from elsewhere, PNG 24 x 18") << "data" << encodedPng(QSize(24, 18)) << QSize(24, 18);
        QTest::newRow("from elsewhere, PNG 16384 x 16384") << "data" << claimedPng(16384, 16384) << QSize(0, 0);
    }
    void pastedPicturesArriveAsData()
    {
        QFETCH(QString, scheme);
        QFETCH(QByteArray, picture);
        QFETCH(QSize, shown);
        const int account = sinkAccountOnce(QStringLiteral("paste@example.com"));
        QVERIFY(account > 0);
        const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
        MailWriterWindow* window = MailWriterWindow::newWin();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        MailWriter* writer = window->mailWriter();
        writer->setAddresserAccount(account);
        writer->toEdit()->appendAddresses({QStringLiteral("pasted+%1@example.org").arg(marker)});
        writer->setSubjectText("pasted " + marker);
        auto* copied = new QMimeData;
        copied->setHtml("<meta charset=\"utf-8\"><p>From the mail:</p><img id=\"pasted\" src=\"" + scheme
                        + ":image/png;base64," + QString::fromLatin1(picture.toBase64()) + "\">");
        copied->setText(QStringLiteral("From the mail:"));
        QApplication::clipboard()->setMimeData(copied);
        QWebView* view = writer->bodyEdit()->getWebView();
        QTRY_VERIFY(window->isActiveWindow());
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
        QTRY_VERIFY(view->hasFocus());
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
        QTRY_VERIFY(writer->bodyEdit()->getPlainText().contains("From the mail:"));
        if (shown.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(naturalSize(view, QStringLiteral("pasted")) != QSize(-1, -1), 30000);
            QCOMPARE(naturalSize(view, QStringLiteral("pasted")), shown);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(naturalSize(view, QStringLiteral("pasted")), shown, 30000);
        }
        QVERIFY(!window->grab().isNull());

        SinkMessage stored;
        MailParsing::Parsed sent;
        sendThroughTheSink(window, marker, QString(), &stored, &sent);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(sent.html.contains("src=\"data:image/png;base64," + QString::fromLatin1(picture.toBase64()) + "\""),
                 qPrintable(sent.html.left(2000)));
        QVERIFY2(!sent.html.contains(QStringLiteral("x-mail-"), Qt::CaseInsensitive), qPrintable(sent.html.left(2000)));
        QVERIFY(!sent.html.contains(QStringLiteral("Content-Security-Policy"), Qt::CaseInsensitive));
    }

    // A Latin-1 and a GBK mail answered and forwarded in the real composer (the GBK answer kept as a draft
    // and sent from Drafts): the mail that reaches the sink quotes the text a person reads in the original.
    void quoteInTheSourceCharsetTravels_data()
    {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("throughDrafts");
        QTest::newRow("latin-1 reply") << "latin-1" << int(WriterReply) << false;
        QTest::newRow("latin-1 forward") << "latin-1" << int(WriterForward) << false;
        QTest::newRow("gbk reply, through Drafts") << "gbk" << int(WriterReply) << true;
        QTest::newRow("gbk forward") << "gbk" << int(WriterForward) << false;
    }
    void quoteInTheSourceCharsetTravels()
    {
        QFETCH(QString, sample);
        QFETCH(int, mode);
        QFETCH(bool, throughDrafts);
        const int account = sinkAccountOnce(QStringLiteral("quotes@example.com"));
        QVERIFY(account > 0);
        const CharsetMails::Sample s = CharsetMails::sample(sample.toLatin1().constData());
        const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
        QString error;
        const int sourceId = MarrowCore::get()->storeMessage(
            IMailFolder::Instance()->inboxID(account),
            CharsetMails::message(s, QStringLiteral("lunch ") + marker, "quotes@example.com"), 0, &error);
        QVERIFY2(sourceId > 0, qPrintable(error));

        MailWriterWindow* window = shownComposer(sourceId, mode);
        QVERIFY(window);
        MailWriter* writer = window->mailWriter();
        if (throughDrafts) {
            writer->bodyEdit()->insertHtml(QStringLiteral("<p>Bis Freitag</p>"));
            QVERIFY(QMetaObject::invokeMethod(window, "slotSaveDraft"));
            const int draft = window->mailId();
            QCOMPARE(Singleton<IMail>::instance()->getMailFolderType(draft), int(MF_DRAFTS));
            window->close();
            QTRY_VERIFY(!MailWriterWindow::windows().contains(window));
            window = shownComposer(draft, WriterOpenDraft);
            QVERIFY(window);
            writer = window->mailWriter();
        }
        SinkMessage stored;
        MailParsing::Parsed sent;
        sendThroughTheSink(window, marker, QStringLiteral("li.ming+%1@example.org").arg(marker), &stored, &sent);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(sent.text.contains(s.text), qPrintable(sent.text));
        QVERIFY2(sent.html.contains(s.text), qPrintable(sent.html));
        if (throughDrafts)
            QVERIFY(sent.text.contains("Bis Freitag"));
    }

    // A mail whose send failed carries a mark in the list of the folder it waits in (Drafts), with the cause
    // the server gave in its tooltip, and the reopened draft says it in its title bar; once the server takes
    // it (sent again from the mended draft, or tried again when its server answers) the mark goes.
    void failedSendIsMarkedUntilItGoesOut_data()
    {
        QTest::addColumn<bool>("refusedRecipient");   // else: the sending server's port is closed
        QTest::addColumn<QString>("cause");           // what the cause names; %1: the closed port
        // smtp_sink.py answers a recipient listed in its "refuse" file with this line.
        QTest::newRow("recipient refused, mended in Drafts") << true << QStringLiteral("5.1.1 mailbox unavailable");
        // Nothing answers there: the cause names the server and port that were tried.
        QTest::newRow("server closed, then answers") << false << QStringLiteral("127.0.0.1:%1");
    }
    void failedSendIsMarkedUntilItGoesOut()
    {
        QFETCH(bool, refusedRecipient);
        QFETCH(QString, cause);
        const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
        const QString address = QStringLiteral("mark%1@example.com").arg(marker);
        MailAccount a = EngineTest::serverAccount(servers, address, QStringLiteral("IMAP"), servers.port("imaps"));
        if (!refusedRecipient) {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            a.sendPort = probe.serverPort();   // nothing listens there once the probe is gone
            cause = cause.arg(a.sendPort);
        }
        const int account = EngineTest::addServerAccount(servers, a, QStringLiteral("alice"));
        QVERIFY(account > 0);
        const QString recipient = QStringLiteral("erin+%1@example.org").arg(marker);
        const QString refuseFile = servers.file("smtps_store") + QStringLiteral("/refuse");
        const auto refuse = [&](bool on) {
            QFile f(refuseFile);
            QVERIFY(on ? f.open(QIODevice::WriteOnly) : (!f.exists() || f.remove()));
            if (on)
                f.write(recipient.toUtf8() + "\n");
        };
        if (refusedRecipient)
            refuse(true);
        IMailList* list = Singleton<IMailList>::instance();
        const int drafts = IMailFolder::Instance()->GetAccountSystemFolderID(account, MF_DRAFTS);
        QVERIFY(drafts > 0);
        QVERIFY(list->setCurrentMailFolder(drafts));
        MailListModel* model = MailListModel::instance();

        QStringList noFiles;
        MailWriterWindow* window = MailWriterWindow::newWinWithAttachments(noFiles, account);
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        MailWriter* writer = window->mailWriter();
        writer->toEdit()->appendAddresses({recipient});
        QTest::keyClicks(writer->subjectEdit(), "Minutes " + marker);
        writer->bodyEdit()->insertHtml(QStringLiteral("<p>The minutes of Monday.</p>"));
        QTest::mouseClick(writer->findChild<QPushButton*>("m_sendBtn"), Qt::LeftButton);
        QVERIFY(!MailWriterWindow::windows().contains(window));
        IMail* mail = Singleton<IMail>::instance();
        // The account's Drafts holds this one mail while it waits.
        QTRY_COMPARE(MarrowCore::get()->viewIds(drafts).size(), 1);
        const int id = MarrowCore::get()->viewIds(drafts).first();
        const auto row = [&]() { return model->indexOfID(id, MailListModel::ColSender); };
        QTRY_VERIFY_WITH_TIMEOUT(row().isValid() && row().data(MailListModel::SendFailedRole).toBool(), 120000);
        QCOMPARE(mail->getMailFolderType(id), int(MF_DRAFTS));
        const QString tip = row().data(Qt::ToolTipRole).toString();
        QVERIFY2(tip.startsWith(QStringLiteral("Sending failed: ")) && tip.contains(cause), qPrintable(tip));
        QCOMPARE(row().sibling(row().row(), MailListModel::ColSubject).data(Qt::ToolTipRole).toString(), tip);

        if (refusedRecipient) {
            // Opened from Drafts, the mail says why it did not go; mended (the server takes it now), sent again.
            window = shownComposer(id, WriterOpenDraft);
            QVERIFY(window);
            const QString notice = window->titleBar()->middleTitle() + window->titleBar()->toolTip();
            QVERIFY2(notice.contains(QStringLiteral("This mail could not be sent: ")) && notice.contains(cause),
                     qPrintable(notice));
            refuse(false);
            QTest::mouseClick(window->mailWriter()->findChild<QPushButton*>("m_sendBtn"), Qt::LeftButton);
            QVERIFY(!MailWriterWindow::windows().contains(window));
        } else {
            // Its server answers again: the mail goes out at the next try, unchanged.
            MailAccount fixed = MarrowCore::get()->account(account);
            fixed.sendPort = servers.port("smtps");
            QVERIFY(MarrowCore::get()->saveAccount(fixed));
            QVERIFY(Singleton<IMailSender>::instance()->continueSend(account, id, true));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!TestServers::sinkMessages(servers.file("smtps_store"), marker).isEmpty(), 120000);
        QTRY_VERIFY_WITH_TIMEOUT(!Singleton<IMailSender>::instance()->outbox().contains(id), 60000);
        QVERIFY(mail->sendError(id).isEmpty());
        QVERIFY(list->setCurrentMailFolder(mail->Folder(id)));
        QTRY_VERIFY(row().isValid());
        QVERIFY(!row().data(MailListModel::SendFailedRole).toBool());
        QVERIFY(!row().data(Qt::ToolTipRole).isValid());
        closer->seen.clear();
    }

    // With sensitive words in subject, body and an attachment name, the send button stops at the
    // question: "Cancel" sends nothing and changes nothing, "Delete the classified information" masks
    // and still sends nothing; the next click sends the masked mail, which arrives without the words.
    void sensitiveWordsStopTheSendUntilMasked()
    {
        const int account = sinkAccount(QStringLiteral("dora@example.com"));
        QVERIFY(account > 0);
        Singleton<CConfigMgr>::instance()->set(QStringLiteral("sensitiveWords"), QString::fromUtf8("Project Zeus\n机密"));
        const QString secretFile = env->dir.filePath(QString::fromUtf8("机密-plan.txt"));
        const QString plainFile = env->dir.filePath("notes.txt");
        for (const QString& path : {secretFile, plainFile}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("content of " + QFileInfo(path).fileName().toUtf8());
        }
        MailWriterWindow* window = MailWriterWindow::newWin();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        MailWriter* writer = window->mailWriter();
        writer->setAddresserAccount(account);
        writer->toEdit()->appendAddresses({"erin@example.net"});
        const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
        writer->setSubjectText(QString::fromUtf8("project zeus 机密 ") + marker);
        writer->bodyEdit()->setHtml(QString::fromUtf8("<p class=\"Project Zeus\">About PROJECT ZEUS: 机密 figures</p>"));
        QStringList files{secretFile, plainFile};
        writer->slotAddAttachmentList(files);
        QPushButton* send = writer->findChild<QPushButton*>("m_sendBtn");
        QVERIFY(send);
        // Mail of earlier tests may still leave the outbox meanwhile: only this one's subject counts.
        auto queuedHere = [&marker]() {
            int n = 0;
            for (int id : Singleton<IMailSender>::instance()->outbox())
                n += MarrowCore::get()->mail(id).subject.contains(marker) ? 1 : 0;
            return n;
        };

        QStringList buttons;
        closer->answer = [&buttons](QWidget* modal) {
            for (QPushButton* b : modal->findChildren<QPushButton*>())
                if (b->isVisibleTo(modal) && !b->text().isEmpty())
                    buttons << b->text();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->done(QMessageBox::Cancel);
        };
        QTest::mouseClick(send, Qt::LeftButton);
        closer->answer = nullptr;
        QCOMPARE(closer->seen.size(), 1);
        QVERIFY(closer->seen.first().contains("The message contains sensitive information"));
        // Encrypted sending is not offered: the engine cannot encrypt.
        QVERIFY(!buttons.contains("Secure Mail"));
        QVERIFY(buttons.contains("Delete the classified information"));
        QVERIFY(MailWriterWindow::windows().contains(window));
        QCOMPARE(queuedHere(), 0);
        QVERIFY(writer->subjectText().startsWith(QString::fromUtf8("project zeus 机密")));
        QCOMPARE(writer->attachmentPaths(), (QStringList{secretFile, plainFile}));

        closer->seen.clear();
        closer->answer = [](QWidget* modal) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->done(QMessageBox::Ok);
        };
        QTest::mouseClick(send, Qt::LeftButton);
        closer->answer = nullptr;
        QCOMPARE(closer->seen.size(), 1);
        QVERIFY(MailWriterWindow::windows().contains(window));
        QCOMPARE(queuedHere(), 0);
        QCOMPARE(writer->subjectText(), "** ** " + marker);
        QCOMPARE(writer->attachmentPaths(), QStringList{plainFile});
        QVERIFY(writer->bodyEdit()->getContent().contains("class=\"Project Zeus\""));

        closer->seen.clear();
        SinkMessage stored;
        MailParsing::Parsed mail;
        sendThroughTheSink(window, marker, QString(), &stored, &mail);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(mail.subject, "** ** " + marker);
        QVERIFY2(mail.text.contains("About **: ** figures"), qPrintable(mail.text));
        QVERIFY(!mail.text.contains("ZEUS", Qt::CaseInsensitive));
        QStringList names;
        for (const AttachmentRecord& r : mail.attachments)
            if (!r.isInline)
                names << r.name;
        QCOMPARE(names, QStringList{"notes.txt"});
        Singleton<CConfigMgr>::instance()->set(QStringLiteral("sensitiveWords"), QString());
    }
};

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
