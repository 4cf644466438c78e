#pragma once
// The question how many of a folder's older mails (still only on the server) to fetch: all, none for
// now, or the most recent N, with N from a short list. The dialog only reports the choice.
#include "gantry/Dialog.h"

#include <QStringList>

class ComboBox;
class QLabel;
class QRadioButton;

class NumberSelectionDialog : public Dialog {
    Q_OBJECT
public:
    enum Choice { CollectAll = 0, CollectNone = 1, CollectRecent = 2 };

    NumberSelectionDialog(int folderId, int count, QWidget* parent = nullptr);
    ~NumberSelectionDialog() override;

    int collectChoice() const;
    // -1 for all; else the number of the count list (0 when it is empty). Look at collectChoice first.
    int collectCount() const;

    // The counts offered for `count` waiting mails: 100, 200, ... up to 600 and at most the count, then
    // the count itself when it is no multiple of 100.
    static QStringList countEntries(int count);

private:
    QLabel* m_messageLabel;
    QRadioButton* m_allButton;
    QRadioButton* m_noneButton;
    QRadioButton* m_recentButton;
    ComboBox* m_countCombo;
};
