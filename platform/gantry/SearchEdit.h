#pragma once
// A search line edit: a hint text while empty, a search icon at the left and a clear button at the
// right that shows while there is text. The clear button empties the box and is reachable for
// further handling through clearButton().
#include <QLineEdit>

class QToolButton;

class SearchEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit SearchEdit(const QString& hint = QString(), QWidget* parent = nullptr);

    QToolButton* clearButton() const { return m_clearButton; }

signals:
    void sigClearClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeButton();
    QToolButton* m_clearButton;
};
