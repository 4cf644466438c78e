#pragma once
// The small frameless popup that announces new mail near the lower right corner of the screen. Two
// pooled windows are refilled for each announcement, stacked upwards, and all vanish 5 s after the
// user's first input that follows their showing. A click opens the mail, or the account's inbox.
#include "marrow/MarrowTypes.h"

#include <QList>
#include <QPoint>
#include <QVector>
#include <QWidget>
#include <functional>

class QLabel;
class QProcess;
class QPushButton;
class QTimer;
class InputIdleWatcher;

class NewMailTip : public QWidget {
    Q_OBJECT
public:
    ~NewMailTip() override;

    static void showText(NewMailData data);
    static void showTextTip(NewMailTipData data);

    // What a click opens, set by the main window: a mail (in a reader window) and an account's inbox.
    // While the client is locked both go to the inbox handler, which asks for the lock password.
    static void setOpenHandlers(std::function<void(int mailId)> openMail, std::function<void(int accountId)> openInbox);

    // For tests and the main window: the tips shown now, in stacking order (lowest first).
    static QList<NewMailTip*> shownTips();
    static int poolSize();
    static QTimer* hideTimer();
    // The sound processes of the two entry points (mail, text), null until first started.
    static QProcess* soundProcess(bool textTip);
    static InputIdleWatcher* inputWatcher();
    // Hides and deletes every tip at once (as the hide timer does).
    static void clearAll();

    QString firstLine() const;
    QString secondLine() const;
    int mailID() const { return m_mailID; }
    int accountID() const { return m_accountID; }
    // The part of the tip that opens the mail on click, in global coordinates.
    QRect clickRect() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit NewMailTip(QWidget* parent = nullptr);

    void doShowMail(int mailID, int accountID);
    void doShowNumber(int mailNumber, int accountID);
    void doShowText(const QString& title, const QString& text);
    void showTip();
    void removeFromPool();

    static bool announce(QProcess*& sound);
    static NewMailTip* takeFreeTip();
    static void prune(NewMailTip* taken, int accountID);
    static void stack();

    QPoint m_pressPos;
    QPoint m_pressOffset;
    QPushButton* closeButton;
    QLabel* m_accountLabel;
    QLabel* m_textLabel;
    int m_mailID = -1;
    int m_accountID = -1;

    static QVector<NewMailTip*> s_tipPool;
    static QList<NewMailTip*> s_shownTips;
    static QTimer* s_hideTimer;
    static int s_nextTip;
};
