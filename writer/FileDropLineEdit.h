#pragma once
// A one-line text field on which files dropped, or pasted with Ctrl+V from a clipboard holding file
// URLs, become a request to attach them (sigAddAttachmentList); plain text pastes as usual, and
// dropped text is refused.
#include <QLineEdit>
#include <QStringList>

class FileDropLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit FileDropLineEdit(QWidget* parent = nullptr);

signals:
    void sigAddAttachmentList(QStringList& fileNames);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void emitFiles(const QList<QUrl>& urls);
};
