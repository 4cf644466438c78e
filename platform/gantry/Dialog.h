#pragma once
// The base of the program's dialogs: a frameless dialog with a title bar, a content widget
// ("m_middleWidget") and a button bar ("bottomWidget") holding a bottom label ("m_bottomLabel") and the
// standard buttons ("okBtn", "cancelBtn", "applyBtn", ...). exec() returns the standard button that
// ended it (QMessageBox::StandardButton), 1 after accept() and 0 after reject().
#include <QDialog>
#include <QMap>
#include <QMessageBox>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QssWidget;
class TitleBar;

class Dialog : public QDialog {
    Q_OBJECT
public:
    explicit Dialog(const QString& title = QString(),
                    QMessageBox::StandardButtons buttons = QMessageBox::NoButton,
                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                    QWidget* parent = nullptr);

    TitleBar* getTitleBar() const { return m_titleBar; }
    // The content widget on which subclasses put their layout.
    QWidget* middleWidget() const;
    QWidget* bottomWidget() const;
    QHBoxLayout* bottomLayout() const { return m_bottomLayout; }
    QLabel* bottomLabel() const { return m_bottomLabel; }
    // The button of a standard button of the constructor, or null.
    QPushButton* button(QMessageBox::StandardButton which) const;
    void setBtnText(QMessageBox::StandardButton which, const QString& text);
    void setBtmLabText(const QString& text);
    // While false the dialog refuses to be closed (title bar, Escape, close()); done() still ends it.
    void setClosable(bool closable) { m_closable = closable; }
    bool isClosable() const { return m_closable; }
    // The standard button a closing through the title bar or Escape reports: Cancel when the dialog
    // has one, else 0 (as reject()).
    int closeResult() const;

    // Object names of the standard buttons ("okBtn", "cancelBtn", "applyBtn", ...).
    static QString buttonObjectName(QMessageBox::StandardButton which);
    // The button Enter presses, or null.
    QPushButton* defaultButton() const;
    // While the dialog works (checks a server), Enter presses no button: the focus may have moved to
    // Cancel on its own as the form was hidden, and what the dialog then tells must be what happened.
    void setWorking(bool working);
    bool isWorking() const { return m_working; }

protected:
    // Whether a close request is granted now (besides the closable flag).
    virtual bool allowClose();
    // Whether Escape closes the dialog; by default as allowClose().
    virtual bool allowCloseByEscape();
    // Enter presses the button the person moved the focus to with the keyboard (KeyboardFocus); from a
    // field, or a button that took the focus with a click or from a hidden field, the default one.
    void keyPressEvent(QKeyEvent* event) override;
    // Opens ready for typing: the focus goes to the first field (OpeningFocus).
    void showEvent(QShowEvent* event) override;
    // While the dialog works, Enter on a focused button too presses nothing.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    bool m_closable = true;
    // The parts, also reachable by object name ("m_titleBar", "m_middleWidget", "bottomWidget",
    // "m_bottomLayout", "m_bottomLabel").
    TitleBar* m_titleBar;
    QssWidget* m_middleWidget;
    QssWidget* m_bottomWidget;
    QHBoxLayout* m_bottomLayout;
    QLabel* m_bottomLabel;

private slots:
    void slotButtonClicked();

private:
    QMap<int, QPushButton*> m_buttons;
    bool m_bottomHiddenForNoButtons = false;
    bool m_working = false;
};
