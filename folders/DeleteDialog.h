#pragma once
// Asks, before a folder and its child folders are deleted, whether their mail moves to the inbox or
// goes with them. The caller reads the choice from the two radio buttons.
#include "gantry/Dialog.h"

class QLabel;
class QRadioButton;

class DeleteDialog : public Dialog {
    Q_OBJECT
public:
    DeleteDialog(const QString& folderName, QWidget* parent = nullptr);
    ~DeleteDialog() override;

    QRadioButton* moveButton() const { return m_moveButton; }
    QRadioButton* deleteButton() const { return m_deleteButton; }
    QString questionText() const;

private:
    QRadioButton* m_moveButton = nullptr;
    QRadioButton* m_deleteButton = nullptr;
    QLabel* m_questionLabel = nullptr;
};
