#pragma once
// The subject line at the top of the reading pane: the mail's subject with the search keys highlighted,
// over-long words broken so it wraps, and one coloured chip per label of the mail. Copy / Select All
// on a right click.
#include <QLabel>
#include <QStringList>

class QAction;
class QMenu;

class MailSubject : public QLabel
{
    Q_OBJECT
public:
    explicit MailSubject(QWidget* parent = nullptr);
    ~MailSubject() override;

    // Rebuilds the text for the mail from the engine.
    void setMailID(int mailId);
    int mailID() const { return m_mailID; }

public slots:
    // The list's current search keys (subject scope and mail-text scope); the shown mail is
    // highlighted again at once.
    void setSearchKeys(const QStringList& subjectKeys, const QStringList& textKeys);

private:
    void showMenu(const QPoint& pos);

    QMenu* m_menu;
    QAction* m_copyAction;
    int m_mailID = -1;
    QStringList m_subjectKeys;
    QStringList m_textKeys;
};
