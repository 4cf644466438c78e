#pragma once
// Asks for a link to insert into a mail: address, title and shown text. exec() gives QMessageBox::Ok
// when the user confirmed an address that may be linked.
#include "Dialog.h"

class QLineEdit;

class HyperLinksDialog : public Dialog {
    Q_OBJECT
public:
    explicit HyperLinksDialog(QWidget* parent = nullptr);

    // The address as it will be linked ("http://" added when the scheme is missing).
    QString getHyperLinksAddress() const;
    QString getTitle() const;
    // The text the link shows; the address when left empty.
    QString getContent() const;

    // The address to link, or empty when it may not be linked (script, data and file URLs).
    static QString normalizeAddress(const QString& address);

private:
    void updateOk();

    QLineEdit* m_addressEdit;
    QLineEdit* m_titleEdit;
    QLineEdit* m_contentEdit;
};
