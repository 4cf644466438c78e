#pragma once
// The small question before a mail goes out. Form 0: Ctrl+Return in a writer window, with a
// "Not prompted again" box the window stores. Form 1: recipients that may not receive the mail.
#include "gantry/Dialog.h"

#include <QStringList>

class QCheckBox;
class QLabel;
class QListWidget;

class ConfirmSendEmailDialog : public Dialog {
    Q_OBJECT
public:
    explicit ConfirmSendEmailDialog(int form, QWidget* parent = nullptr);

    bool isNoPromptChecked() const;
    void addContacts(const QStringList& entries);
    int form() const { return m_form; }

private:
    int m_form;
    QLabel* m_confrimTextLabel = nullptr;
    QCheckBox* m_isNoPromptCheckBox = nullptr;
    QListWidget* m_contantsListWidget = nullptr;
};
