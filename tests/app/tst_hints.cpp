// Field hints (placeholder texts such as "Search Inbox") are drawn grey under the program's style and
// style sheets, unlike typed text, which the common sheet draws #333333: in fields on their own, in
// fields with a sheet of their own, and in every field with a hint of the main window, its address book
// and the composer's contact picker.
#include "Language.h"
#include "MainWindow.h"
#include "ModalCloser.h"
#include "MyProxyStyle.h"
#include "../marrow/MarrowTestEnv.h"

#include "gantry/GantryResources.h"
#include "gantry/SearchEdit.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailList.h"
#include "pinfold/AddressBook.h"
#include "pinfold/WSelectContactDialog.h"
#include "tessel/Notify.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QtTest>

namespace {

const QString kHint = QStringLiteral("Search Inbox");

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The darkest grey level (0 black, 255 white) among the pixels that differ between two pictures of one
// field; 256 when none differs.
int darkestChange(const QImage& before, const QImage& after)
{
    int darkest = 256;
    for (int y = 0; y < qMin(before.height(), after.height()); ++y)
        for (int x = 0; x < qMin(before.width(), after.width()); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                darkest = qMin(darkest, qGray(after.pixel(x, y)));
    return darkest;
}

// How dark the field's hint is drawn: the field pictured with and without its hint.
int hintDarkness(QWidget* field)
{
    field->clearFocus();   // no text cursor in the pictures
    const QString hint = field->property("placeholderText").toString();
    const QImage with = field->grab().toImage();
    field->setProperty("placeholderText", QString());
    const QImage without = field->grab().toImage();
    field->setProperty("placeholderText", hint);
    return darkestChange(without, with);
}

// How dark a typed text is drawn: the field pictured empty and holding the text.
int typedDarkness(QWidget* field, const QString& text)
{
    field->clearFocus();
    field->setProperty("placeholderText", QString());
    const QImage empty = field->grab().toImage();
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->setText(text);
    else
        field->setProperty("plainText", text);
    return darkestChange(empty, field->grab().toImage());
}

QWidget* makeField(const QString& kind)
{
    QWidget* field = nullptr;
    if (kind == QLatin1String("line edit")) {
        field = new QLineEdit;
    } else if (kind == QLatin1String("search box")) {
        field = new SearchEdit;
    } else if (kind == QLatin1String("text edit")) {
        field = new QTextEdit;
    } else if (kind == QLatin1String("plain text edit")) {
        field = new QPlainTextEdit;
    } else if (kind == QLatin1String("line edit with its own sheet")) {
        field = new QLineEdit;
        field->setStyleSheet(QStringLiteral("QLineEdit{border:1px solid #999999;color:#333333;}"));
    } else if (kind == QLatin1String("line edit in a page with a sheet")) {
        auto* page = new QWidget;
        page->setStyleSheet(QStringLiteral("QWidget{color:#222222;background:#ffffff;}"));
        field = new QLineEdit(page);
    }
    field->setProperty("placeholderText", kHint);
    field->resize(240, 60);
    return field;
}

// Grey enough to read as a hint beside typed text (#333333 = 51); the program's hint colour is #999999.
const int kLightestTyped = 0x60;
const int kDarkestHint = 0x90;

} // namespace

class TestHints : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void hintsAreGrey_data();
    void hintsAreGrey();
    void windowHintsAreGrey();

private:
    std::unique_ptr<MarrowTest::Env> m_env;
    MainWindow* m_window = nullptr;
    ModalCloser* m_closer = nullptr;
};

void TestHints::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zedo"));
    QCOMPARE(Language::install(qApp, QStringLiteral("en")), QStringLiteral("en"));
    // The program's look, as its start sets it.
    InitGantryResources();
    const QString sheet = readText(QStringLiteral(":/qss/common.qss")) + readText(QStringLiteral(":/qss/dialog.qss"));
    QVERIFY(sheet.contains(QLatin1String("#333333")));
    qApp->setStyleSheet(sheet);
    qApp->setStyle(new MyProxyStyle);
    m_env = std::make_unique<MarrowTest::Env>();
    QVERIFY(m_env->started);
    const int account = m_env->addAccount(QStringLiteral("me@example.com"), QStringLiteral("POP"));
    QVERIFY(account > 0);
    m_closer = new ModalCloser;
    m_window = Singleton<MainWindow>::instance();
    m_window->markReady();
    emit m_window->sigInited();
    const int inbox = IMailFolder::Instance()->inboxID(account);
    m_window->selectFolder(inbox);
    QTRY_COMPARE(Singleton<IMailList>::instance()->currentMailFolder(), inbox);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestHints::cleanupTestCase()
{
    delete m_closer;
    DeleteAllNotify();
    m_env.reset();
}

void TestHints::hintsAreGrey_data()
{
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"line edit", "search box", "text edit", "plain text edit", "line edit with its own sheet",
                             "line edit in a page with a sheet"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void TestHints::hintsAreGrey()
{
    QFETCH(QString, kind);
    QWidget* field = makeField(kind);
    QWidget* top = field->window();
    top->show();
    QVERIFY(QTest::qWaitForWindowExposed(top));
    const int hint = hintDarkness(field);
    QVERIFY2(hint < 256, "no hint drawn");
    QVERIFY2(hint >= kDarkestHint, qPrintable(QStringLiteral("hint drawn at grey level %1").arg(hint)));
    // Typed text keeps the sheet's dark colour.
    const int typed = typedDarkness(field, kHint);
    QVERIFY2(typed <= kLightestTyped, qPrintable(QStringLiteral("typed text drawn at grey level %1").arg(typed)));
    delete top;
}

void TestHints::windowHintsAreGrey()
{
    auto* picker = new WSelectContactDialog;
    picker->show();
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    QStringList hints;
    // The address book is a page of the main window.
    QVERIFY(m_window->isAncestorOf(AddressBook::instance()->getMainWindow()));
    for (QWidget* top : {static_cast<QWidget*>(m_window), static_cast<QWidget*>(picker)}) {
        QList<QWidget*> fields;
        for (QWidget* w : top->findChildren<QWidget*>())
            if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
                fields << w;
        for (QWidget* field : fields) {
            const QString hint = field->property("placeholderText").toString();
            if (hint.isEmpty())
                continue;
            hints << hint;
            const int level = hintDarkness(field);
            QVERIFY2(level < 256, qPrintable(hint));
            QVERIFY2(level >= kDarkestHint, qPrintable(QStringLiteral("\"%1\" drawn at grey level %2").arg(hint).arg(level)));
        }
    }
    QVERIFY2(hints.contains(kHint), qPrintable(hints.join(QLatin1String(", "))));
    QCOMPARE(hints.count(QStringLiteral("Search contacts")), 2);   // the address book's and the picker's
    delete picker;
}

QTEST_MAIN(TestHints)
#include "tst_hints.moc"
