#pragma once
// The question after sensitive words were found in a mail: remove them ("Ok") or, where the mail can
// go encrypted, send it encrypted ("Cancel"). Without encryption "Cancel" only goes back to the mail.
#include "gantry/Messagebox.h"

class ConfirmEncrptyDialog : public Messagebox {
    Q_OBJECT
public:
    explicit ConfirmEncrptyDialog(QWidget* parent = nullptr, bool offerEncryption = false);
};
