#pragma once
// The small dialog that creates a mail label or changes a label's name and colour. It saves through
// the engine's label service itself and closes only when the engine accepted the change.
#include "gantry/Dialog.h"
#include "marrow/MarrowTypes.h"

#include <QString>
#include <QVector>

class CustomButton;
class QLabel;
class QLineEdit;

class LabelDialog : public Dialog {
    Q_OBJECT
public:
    enum Mode { NewLabel = 0, EditLabel = 1 };
    static constexpr int kMaxNameLength = 40;

    // Mode 0: a new label; mode 1 shows the given name and colour.
    LabelDialog(int mode, const QString& name, const QString& color, QWidget* parent = nullptr);
    // Edits that label.
    explicit LabelDialog(const MailLabel& label, QWidget* parent = nullptr);
    ~LabelDialog() override;

    // Mails a newly created label is attached to.
    void setMailIDs(const QVector<int>& ids) { m_mailIDs = ids; }

    QLineEdit* nameEdit() const { return m_nameLineEdit; }
    CustomButton* colorButton() const { return m_colorBtn; }
    QString currentColor() const { return m_color; }
    int mode() const { return m_mode; }
    // The label the dialog created, once it did.
    MailLabel createdLabel() const { return m_created; }

public slots:
    void slotSelectColor();
    void slotSaveLabel();

private:
    void build();
    void applyPickedColor();
    void showMessage(const QString& text);

    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_nameLineEdit = nullptr;
    CustomButton* m_colorBtn = nullptr;
    QString m_color;
    int m_mode = NewLabel;
    MailLabel m_label;
    QVector<int> m_mailIDs;
    MailLabel m_created;
};
