#pragma once
// Closes every modal box or dialog the code under test opens, recording its title and texts, so that
// tests of modal flows run headless.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

class ModalCloser : public QObject {
    Q_OBJECT
public:
    QStringList seen;   // "class|title|label texts joined by '|'"
    // Called with the modal widget before it is closed; may fill it in and end it itself.
    std::function<void(QWidget*)> answer;
    // While it answers true for the modal widget, the widget stays open (a box the person still reads).
    std::function<bool(QWidget*)> hold;

    ModalCloser()
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalCloser::poll);
        m_timer.start(20);
    }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (hold && hold(modal))
            return;
        QStringList texts{QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle()};
        for (QLabel* label : modal->findChildren<QLabel*>()) {
            if (!label->text().isEmpty() && label->isVisibleTo(modal))
                texts << label->text();
        }
        seen << texts.join(QLatin1Char('|'));
        if (answer)
            answer(modal);
        if (modal->isVisible())
            modal->close();
    }
    QTimer m_timer;
};
