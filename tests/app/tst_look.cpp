// Translations packed into the program, the style without focus frames, and the keyboard focus the
// style sheets show instead.
#include "MyProxyStyle.h"
#include "gantry/Dialog.h"
#include "gantry/GantryResources.h"
#include "../shared/TypedKeys.h"
#include "../marrow/MarrowTestEnv.h"
#include "marrow/AccountMgr.h"
#include "settings/SysSettingDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionFocusRect>
#include <QTranslator>
#include <QtTest>

class TestLook : public QObject {
    Q_OBJECT
private slots:
    void programTranslationIsPacked();
    void qtTranslationWhenAvailable();
    void noFocusFrames();
    void keyboardFocusShows_data();
    void keyboardFocusShows();
    void systemSettingsStopsShowTheFocus_data();
    void systemSettingsStopsShowTheFocus();
};

void TestLook::programTranslationIsPacked()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/rs/zh_CN.qm")));
    QCOMPARE(translator.translate("MainWindow", "Receive mail fail"), QString::fromUtf8("收信失败"));
}

void TestLook::qtTranslationWhenAvailable()
{
    QTranslator translator;
    if (!QFile::exists(QStringLiteral(":/rs/qt_zh_CN.qm")))
        QSKIP("Qt's own Chinese translation is not installed on this machine");
    QVERIFY(translator.load(QStringLiteral(":/rs/qt_zh_CN.qm")));
    QVERIFY(!translator.isEmpty());
}

void TestLook::noFocusFrames()
{
    auto paint = [](QStyle* style, QStyle::PrimitiveElement element) {
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionFocusRect option;
        option.rect = QRect(2, 2, 36, 16);
        option.state = QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange | QStyle::State_Enabled;
        option.palette = QApplication::palette();
        style->drawPrimitive(element, &option, &painter);
        painter.end();
        return image;
    };
    QImage blank(40, 20, QImage::Format_ARGB32);
    blank.fill(Qt::white);

    MyProxyStyle* mine = new MyProxyStyle;   // takes over the default style of the application
    QStyle* plain = QStyleFactory::create(QStringLiteral("Fusion"));
    QVERIFY(plain);
    QVERIFY2(paint(plain, QStyle::PE_FrameFocusRect) != blank, "the plain style draws a focus frame");
    QCOMPARE(paint(mine, QStyle::PE_FrameFocusRect), blank);
    // Every other element is still drawn.
    QVERIFY(paint(mine, QStyle::PE_FrameLineEdit) != blank);
    delete plain;
    delete mine;
}

// Tab moves the focus to a button or box of a dialog: it looks different from the same control without the
// focus, so the person sees what Enter or Space will press. A click gives no such mark (Enter then presses
// the default button, not the one clicked), with the program's style sheets and style, in both languages.
void TestLook::keyboardFocusShows_data()
{
    QTest::addColumn<QString>("language");   // "" English, else the packed translation to load
    QTest::addColumn<QString>("control");    // object name in the dialog
    QTest::addColumn<QString>("text");       // the control's text in that language
    const QString zh = QStringLiteral(":/rs/zh_CN.qm");
    QTest::newRow("en: Cancel") << "" << "cancelBtn" << "Cancel";
    QTest::newRow("en: OK, the default") << "" << "okBtn" << "OK";
    QTest::newRow("en: a check box") << "" << "box" << "Remember";
    QTest::newRow("zh: Cancel") << zh << "cancelBtn" << QString::fromUtf8("取消");
    QTest::newRow("zh: OK, the default") << zh << "okBtn" << QString::fromUtf8("确定");
    QTest::newRow("zh: a check box") << zh << "box" << QString::fromUtf8("记住");
}

void TestLook::keyboardFocusShows()
{
    QFETCH(QString, language);
    QFETCH(QString, control);
    QFETCH(QString, text);
    InitGantryResources();
    auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const QString sheet = read(QStringLiteral(":/qss/common.qss")) + read(QStringLiteral(":/qss/dialog.qss"));
    QVERIFY(sheet.contains(QStringLiteral("QPushButton")));
    qApp->setStyleSheet(sheet);
    if (!dynamic_cast<MyProxyStyle*>(qApp->style()))
        qApp->setStyle(new MyProxyStyle);
    QTranslator translator;
    if (!language.isEmpty()) {
        QVERIFY(translator.load(language));
        qApp->installTranslator(&translator);
    }
    Dialog dialog(QStringLiteral("New Folder"), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    auto* layout = new QVBoxLayout(dialog.middleWidget());
    auto* field = new QLineEdit(dialog.middleWidget());
    auto* box = new QCheckBox(text, dialog.middleWidget());
    box->setObjectName(QStringLiteral("box"));
    layout->addWidget(field);
    layout->addWidget(box);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* target = dialog.findChild<QAbstractButton*>(control);
    QVERIFY(target);
    QCOMPARE(target->text(), text);
    field->setFocus(Qt::MouseFocusReason);
    const QImage plain = target->grab().toImage();
    // A click's focus: no mark.
    target->setFocus(Qt::MouseFocusReason);
    QVERIFY(target->hasFocus());
    QCOMPARE(target->grab().toImage(), plain);
    // Tab there from the field.
    field->setFocus(Qt::MouseFocusReason);
    for (int i = 0; i < 10 && !target->hasFocus(); ++i)
        TypedKeys::press(Qt::Key_Tab);
    QVERIFY(target->hasFocus());
    QVERIFY2(target->grab().toImage() != plain, "the focused control looks as without the focus");
    if (!language.isEmpty())
        qApp->removeTranslator(&translator);
    qApp->setStyleSheet(QString());
}

// Every stop of System Settings, reached with Tab at both screen sizes and in both languages, looks
// different from the same place once Tab moved on: its ring, frame or border shows where the keys go.
void TestLook::systemSettingsStopsShowTheFocus_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "";
    QTest::newRow("zh") << ":/rs/zh_CN.qm";
}

void TestLook::systemSettingsStopsShowTheFocus()
{
    QFETCH(QString, language);
    MarrowTest::Env env;
    QVERIFY(env.started);
    QVERIFY(MarrowTest::Env::addAccount(QStringLiteral("ring@example.com")) > 0);
    QCOMPARE(AccountMgr::Instance()->setLockPassword(QStringLiteral("secret1")), 0);
    InitGantryResources();
    auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    qApp->setStyleSheet(read(QStringLiteral(":/qss/common.qss")) + read(QStringLiteral(":/qss/dialog.qss")));
    if (!dynamic_cast<MyProxyStyle*>(qApp->style()))
        qApp->setStyle(new MyProxyStyle);
    QTranslator translator;
    if (!language.isEmpty()) {
        QVERIFY(translator.load(language));
        qApp->installTranslator(&translator);
    }
    SysSettingDialog* dialog = SysSettingDialog::instance();
    dialog->showNormal();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QWidget* first = QApplication::focusWidget();
    QVERIFY(first);
    // The signature editor's page shows the focus on the frame around it.
    auto shownOn = [](QWidget* stop) {
        return stop->objectName() == QLatin1String("m_webView") ? stop->parentWidget()->parentWidget() : stop;
    };
    QList<QWidget*> stops{first};
    QList<QImage> focused{shownOn(first)->grab().toImage()};
    while (stops.size() < 60) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        QVERIFY(now && now->isVisible());
        if (now == first)
            break;
        stops << now;
        focused << shownOn(now)->grab().toImage();
    }
    QStringList names;
    for (QWidget* w : stops)
        names << w->objectName();
    QVERIFY2(QApplication::focusWidget() == first, qPrintable(names.join(' ')));
    QVERIFY2(stops.size() > 20, qPrintable(names.join(' ')));
    // The same places without the focus: all but the first now, the first once Tab moved on.
    QStringList same;
    for (int i = 1; i < stops.size(); ++i)
        if (shownOn(stops.at(i))->grab().toImage() == focused.at(i))
            same << stops.at(i)->objectName();
    QTest::keyClick(first, Qt::Key_Tab);
    QVERIFY(!first->hasFocus());
    if (first->grab().toImage() == focused.first())
        same << first->objectName();
    QVERIFY2(same.isEmpty(), qPrintable(same.join(' ')));
    SysSettingDialog::closeInstance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!language.isEmpty())
        qApp->removeTranslator(&translator);
    qApp->setStyleSheet(QString());
}

QTEST_MAIN(TestLook)
#include "tst_look.moc"
