#pragma once
// The question after sensitive words were found in a mail: remove them ("Ok") or send the mail
// encrypted ("Cancel").
#include "gantry/Messagebox.h"

class ConfirmEncrptyDialog : public Messagebox {
    Q_OBJECT
public:
    explicit ConfirmEncrptyDialog(QWidget* parent = nullptr);
};
