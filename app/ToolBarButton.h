#pragma once
// A tool bar button whose caption is shortened with an ellipsis, never cut, when the tool bar has to
// give it less than its whole caption's width; its tool tip then tells the whole caption. It may be
// made as narrow as a few letters of its caption.
#include <QPushButton>

class ToolBarButton : public QPushButton {
    Q_OBJECT
public:
    explicit ToolBarButton(const QString& text, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // The caption as painted now: whole, or shortened to the button's width.
    QString shownText() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int textRoom() const;
};
