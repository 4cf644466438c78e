#pragma once
// The row of buttons between the writer window's title bar and the composer body: save as draft,
// add attachment, show the sender row, Bcc and read receipt. It keeps no composer state: each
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
    void sigReadRecToolbarBtnClicked(bool);

public slots:
    void slotSetBCCBtnState(bool isChecked);
    void slotSaveToolbarBtnClicked();
    void slotEnclosureToolbarBtnClicked();
    void slotAddressorToolbarBtnClicked();
    void slotSetReadReceiptState(bool on);

private:
    QPushButton* addButton(const char* name, const QString& text, bool checkable);

    QPushButton* m_saveToolbarBtn;
    QPushButton* m_enclosureToolbarBtn;
    QPushButton* m_addressorToolbarBtn;
    QPushButton* m_addBCCToolbarBtn;
    QPushButton* m_readRecToolbarBtn;
};
