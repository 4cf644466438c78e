#pragma once
// The accounts of the account page: which go onto the drive, which one the drive is bound to, and how
// many of their mails fall into the chosen date range (counted on a pooled thread, applied here).
#include <QAbstractListModel>
#include <QList>

struct UDiskAccountRow {
    QString name;
    int accountId = -1;
    bool checked = false;
    bool login = false;
    int mailCount = 0;
    int days = 0;
};

class UDiskAccountListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { NameRole = 256, CheckedRole = 257, LoginRole = 258, MailCountRole = 259 };

    explicit UDiskAccountListModel(bool firstRun, QObject* parent = nullptr);
    ~UDiskAccountListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    QList<UDiskAccountRow> rows() const { return m_rows; }
    // Counts the rows' mail for the days on the calling thread.
    void refreshMailCounts(int days);
    // Emits sigInstallAble; returns the checked rows that have mail in the range.
    int updateInstallable();
    void setAllChecked(bool checked);
    // 1, 7 or 30 for the range choices 0, 1, 2; 0 otherwise.
    static int daysOfRange(int index);
    // Counts in flight (tests wait for them).
    int pendingCounts() const { return m_pending; }

public slots:
    void slotAccountChecked(QModelIndex index);
    void slotSelectLogin(QModelIndex index);
    void slotDateRangeChanged(int index);

signals:
    void sigInstallAble(bool bAble, bool bSelect);

private:
    void applyCounts(int generation, int days, const QList<QPair<int, int>>& counts);

    QList<UDiskAccountRow> m_rows;
    bool m_firstRun;
    int m_generation = 0;
    int m_pending = 0;
};
