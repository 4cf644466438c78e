#pragma once
// The program's message boxes on the Dialog base: an icon by kind, a text, standard buttons.
// The static forms run a modal box and return the button pressed; the object form serves boxes
// that get extra children or close themselves (closeAfter).
#include "Dialog.h"

class QLabel;
class QScrollArea;

class Messagebox : public Dialog {
    Q_OBJECT
public:
    // The time after which a self-closing box closes.
    static constexpr int kAutoCloseMs = 3000;

    Messagebox(QMessageBox::Icon kind, const QString& title, const QString& text,
               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton, QWidget* parent = nullptr);

    // The kind as a number (QMessageBox::Icon: 1 information, 2 warning, 3 critical, 4 question).
    Messagebox(int kind, const QString& title, const QString& text,
               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton, QWidget* parent = nullptr)
        : Messagebox(QMessageBox::Icon(kind), title, text, buttons, defaultButton, parent)
    {
    }

    // The button Enter presses: the one named, else a box's only button (a box that just tells
    // something closes with Enter as with Escape); none where the person has to choose.
    static QMessageBox::StandardButton soleDefault(QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton);

    void setText(const QString& text);
    QString text() const;
    QMessageBox::Icon kind() const { return m_kind; }
    // Closes the box msec after it is shown, through a single-shot timer calling close(),
    // unless it is closed first.
    void closeAfter(int msec = kAutoCloseMs);

    static QMessageBox::StandardButton question(const QString& title, const QString& text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Ok | QMessageBox::Cancel,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                                QWidget* parent = nullptr);
    static QMessageBox::StandardButton warning(const QString& title, const QString& text,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                               QWidget* parent = nullptr);
    static QMessageBox::StandardButton critical(const QString& title, const QString& text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                                QWidget* parent = nullptr);
    static QMessageBox::StandardButton information(const QString& title, const QString& text,
                                                   QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                                   QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    static QMessageBox::StandardButton run(QMessageBox::Icon kind, const QString& title, const QString& text,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton, QWidget* parent);

    // The text's room: its lines at the label's width, as far as the screen allows; a longer text
    // scrolls, so that no paragraph and no button of a long box falls off a small screen.
    void fitText();

    QMessageBox::Icon m_kind;
    QLabel* m_iconLabel;
    QLabel* m_textLabel;
    QScrollArea* m_textArea;
    int m_autoCloseMs = 0;
};
