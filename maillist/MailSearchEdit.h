#pragma once
// The quick search box of the list pane: typed words become scoped search keys shown as tokens, and
// every search of the list (typed, from the advanced panel, a contact's mails) enters the model here.
#include "MailSearchLogic.h"
#include "gantry/SearchEdit.h"

#include <QMap>

class QListWidget;
class QListWidgetItem;

class MailSearchEdit : public SearchEdit {
    Q_OBJECT
public:
    explicit MailSearchEdit(QWidget* parent = nullptr);
    ~MailSearchEdit() override;

    bool isOneShot() const { return m_oneShot; }
    KeyList keys() const { return m_state.keys; }
    QString fragment() const { return m_state.fragment; }
    QString shownText() const { return m_state.shownText; }
    QListWidget* dropdown() const { return m_dropdown; }
    // How many searches this box handed to the model (each search or clear counts one).
    int searchCount() const { return m_searchCount; }

signals:
    void sig_clear();
    void sigSyncData(QMap<int, QString> map);
    void sigSearchTriggered(int type, QString key);

public slots:
    void slot_update(QString string, KeyList list);
    void slot_search(KeyList keys);
    void slotOnItemClicked(QListWidgetItem* item);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void onTextChanged(const QString& text);
    void onClearClicked();
    void runSearch(const KeyList& list);
    void refreshText();
    void setTextQuietly(const QString& text);
    void showDropdown();
    KeyList keysWithFragment(int scope) const;

    MailSearch::EditState m_state;
    QListWidget* m_dropdown;
    bool m_suppress = false;
    bool m_oneShot = false;
    int m_searchCount = 0;
};
