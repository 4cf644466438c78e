#pragma once
// The window shown while the full main window is not part of the program yet: it shows that Zedo
// runs, where its data lives, and answers the requests of a second start.
#include <QWidget>

class QLabel;

class StartupWindow : public QWidget {
    Q_OBJECT
public:
    explicit StartupWindow(QWidget* parent = nullptr);

public slots:
    // A second start without a path: come to the front.
    void onShowRequested();
    // A second start with a path: there is no reader yet, so the request is only recorded.
    void onOpenPathRequested(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_status = nullptr;
};
