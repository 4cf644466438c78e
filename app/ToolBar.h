#pragma once
// The strip of buttons at the top of the mail page. The mail and folder buttons trigger the shared
// actions and mirror their enabled state and text, so the folder tree and the mail list keep the
// tool bar in step with the selection.
#include <QStackedWidget>

class QAction;
class QPushButton;

class ToolBar : public QStackedWidget {
    Q_OBJECT
public:
    explicit ToolBar(QWidget* parent = nullptr);
    ~ToolBar() override;

    // After the main window is shown: restore the stored reading layout into actions 24 and 26.
    void initAfterShown();
    // The main window became ready (true) or is on its way out (false).
    void setReady(bool ready);
    QPushButton* button(const QString& objectName) const;

signals:
    void sigWriteMail();

public slots:
    void slotReceiveMail();

protected slots:
    // The write button: a new composer, shown and activated.
    void slotWriteButtonClicked();

private:
    // A button standing for a shared action: clicking triggers it, its state and text follow it.
    QPushButton* addActionButton(QWidget* page, const char* name, const QString& text, QAction* action);
    QPushButton* addButton(QWidget* page, const char* name, const QString& text);
    // The view button: reading pane on or off, list beside or above the reader.
    QPushButton* addViewButton(QWidget* page);
};
