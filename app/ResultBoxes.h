#pragma once
// The boxes that tell the result of an engine's work (a failed receive, a store that refuses mail): one at
// a time, never under another box — a result that comes while a box is on the screen waits until it
// closed. A failure that repeats (a server that stays away, polled every few minutes) shows its text again
// only after half an hour, unless the engine says the text still waits to be shown (a store's refusal
// whose cause ended and came back). What was shown is handed back to the engine, which counts it told.
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class ResultBoxes : public QObject {
    Q_OBJECT
public:
    enum class Level { Info, Warning, Critical };
    // run: shows the box modally (tests replace it); by default a Messagebox of the level, without title.
    using Run = std::function<void(Level, const QString&)>;
    explicit ResultBoxes(QObject* parent = nullptr, Run run = Run());

    // Shows the text now, or once no box is on the screen.
    void show(Level level, const QString& text);
    int waiting() const { return m_waiting.size(); }

private:
    struct Result {
        Level level;
        QString text;
    };
    static bool boxOnScreen();
    void showWaiting();

    Run m_run;
    QList<Result> m_waiting;
    QHash<QString, qint64> m_shown;   // result text -> when its box was last on the screen (ms)
    QTimer m_poll;                    // runs while results wait
    bool m_showing = false;
};
