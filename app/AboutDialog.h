#pragma once
// The about box: the program logo, the version and the copyright texts of the settings store.
#include "gantry/Dialog.h"

class QLabel;

class AboutDialog : public Dialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

    QString versionText() const;
    QString copyrightText() const;

private:
    QLabel* m_versionLabel;
    QLabel* m_copyrightLabel;
    QLabel* m_logoLabel;
};
