#pragma once
// The question after sensitive words were found in a mail: remove them ("Ok"), or go back to the mail
// ("Cancel"). The engine sends no encrypted mail, so no encrypted sending is offered.
#include "gantry/Messagebox.h"

class ConfirmEncrptyDialog : public Messagebox {
    Q_OBJECT
public:
    explicit ConfirmEncrptyDialog(QWidget* parent = nullptr);
};
