#pragma once
// The row of buttons between the writer window's title bar and the composer body: save as draft,
// add attachment, show the sender row, Bcc, contacts, mass-to-single and read receipt. It keeps no composer state: each
// button emits a signal the writer window connects to the composer body.
#include "gantry/QssWidget.h"

class QPushButton;

class MailWriterToolBar : public QssWidget {
    Q_OBJECT
public:
    explicit MailWriterToolBar(QWidget* parent = nullptr);
    ~MailWriterToolBar() override;

    QPushButton* button(const QString& objectName) const;

signals:
    void sigSaveToolbarBtnClicked();
    void sigEnclosureToolbarBtnClicked();
    void sigAddressorToolbarBtnClicked();
    void sigAddBCCToolbarBtnClicked(bool);
    void sigContactsToolbarBtnClicked();
    void sigMassToolbarBtnClicked(bool);
    void sigReadRecToolbarBtnClicked(bool);

public slots:
    void slotSetBCCBtnState(bool isChecked);
    void slotSaveToolbarBtnClicked();
    void slotEnclosureToolbarBtnClicked();
    void slotAddressorToolbarBtnClicked();
    void slotContactsToolbarBtnClicked();
    void slotSetReadReceiptState(bool on);
    // Clicks the mass-to-single button from outside (a reopened mass-to-single mail): true checks it.
    void slotSetMassToSingleState(bool on);

private:
    QPushButton* addButton(const char* name, const QString& text, bool checkable);

    QPushButton* m_saveToolbarBtn;
    QPushButton* m_enclosureToolbarBtn;
    QPushButton* m_addressorToolbarBtn;
    QPushButton* m_addBCCToolbarBtn;
    QPushButton* m_contactsToolbarBtn;
    QPushButton* m_massToolbarBtn;
    QPushButton* m_readRecToolbarBtn;
};
