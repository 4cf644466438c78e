#pragma once
// The reading pane's notice that remote pictures of the shown mail were blocked, with "Show pictures"
// (this mail, this time) and "Always for this sender". The pane decides when it shows and what the
// buttons do.
#include <QFrame>

class QLabel;
class QPushButton;

class RemotePicturesBar : public QFrame
{
    Q_OBJECT
public:
    explicit RemotePicturesBar(QWidget* parent = nullptr);

    // Whether "Always for this sender" is offered (the sender has an address that can be stored).
    void setSenderOffered(bool offered);

    QLabel* textLabel() const { return m_text; }
    QPushButton* showButton() const { return m_show; }
    QPushButton* alwaysButton() const { return m_always; }

signals:
    void showPicturesClicked();
    void alwaysForSenderClicked();

private:
    QLabel* m_text;
    QPushButton* m_show;
    QPushButton* m_always;
};
