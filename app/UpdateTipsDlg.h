#pragma once
// The update prompt: what the new version brings, with "update now" and, unless the update is forced,
// a way to put it off. A forced update counts down from 8 and then proceeds by itself.
#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;
class QTimer;
class UdishTitleBar;

class UpdateTipsDlg : public QDialog {
    Q_OBJECT
public:
    enum Type { Notice = 1, Recommended = 2, Forced = 3 };
    explicit UpdateTipsDlg(int type, QWidget* parent = nullptr);

    void setVersionName(const QString& name);
    void setVersionDesc(const QString& desc);
    int type() const { return m_type; }
    int countdown() const { return m_countdown; }

    // The description as the dialog shows it: line breaks of any kind become "<br />".
    static QString versionDescHtml(const QString& desc);

public slots:
    void slotUpdate();
    void slotNotUpdate();
    void slotUpdateText();

private:
    int m_countdown = 8;
    int m_type;
    QTimer* m_timer;
    UdishTitleBar* m_pTitleBar;
    QWidget* m_pInstallWget;
    QTextEdit* m_updateTextEdit;
    QLabel* m_pNewTipsLab;
    QLabel* m_pVersionLab;
    QLabel* m_updateTimeLab;
    QPushButton* m_pUpdateBtn;
    QPushButton* m_pNotUpdateBtn;
};
