#pragma once
// The mail list's header: column titles with the sort arrow, and sorting by the clicked area
// (the read-state icon sorts by read state; time, size and folder titles sort by their column).
#include "gantry/HeaderView.h"

class MailListHeaderView : public HeaderView {
    Q_OBJECT
public:
    explicit MailListHeaderView(QWidget* parent = nullptr);
    ~MailListHeaderView() override;

public slots:
    void slotOnSectionClicked(int logicalIndex);
    // The click rule for header x (slotOnSectionClicked feeds it the cursor); returns the sort id used, -1 none.
    int sortForClick(int x, int logicalIndex);
};
