#pragma once
// A tool bar button whose caption is shortened with an ellipsis, never cut, when the tool bar has to
// give it less than its whole caption's width; its tool tip then tells the whole caption. It may be
// made as narrow as a few letters of its caption.
#include <QPushButton>
#include <QStringList>

class ToolBarButton : public QPushButton {
    Q_OBJECT
public:
    explicit ToolBarButton(const QString& text, QWidget* parent = nullptr);

    // Other captions the button takes in some folders ("Completely Delete" for "Delete"), and how much
    // wider than the one it shows the widest of them is: the window makes room for that at the start.
    void setOtherCaptions(const QStringList& captions);
    int otherCaptionsExtraWidth() const;
    QSize minimumSizeHint() const override;
    // The caption as painted now: whole, or shortened to the button's width.
    QString shownText() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int textRoom() const;

    QStringList m_otherCaptions;
};
