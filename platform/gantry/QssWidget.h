#pragma once
// A plain widget that paints the background its style sheet gives it (QWidget subclasses do not).
#include <QWidget>

class QssWidget : public QWidget {
    Q_OBJECT
public:
    explicit QssWidget(QWidget* parent = nullptr);
    // Sets a style sheet: a resource or file path (":/rs/x.qss") is read, any other text is the sheet.
    void loadStyleSheet(const QString& sheetOrPath);

protected:
    void paintEvent(QPaintEvent* event) override;
};
