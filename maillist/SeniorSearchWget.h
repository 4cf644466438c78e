#pragma once
// The advanced search panel under the list pane's title: one field per chosen condition in a grid.
// It builds the key list of its fields and hands it on; the quick search box runs the search.
#include "AdvancedSearchLogic.h"
#include "gantry/QssWidget.h"

#include <QMap>

class ListWidget;
class QCheckBox;
class QListWidgetItem;
class SearchListDelegate;

class SeniorSearchWget : public QssWidget {
    Q_OBJECT
public:
    explicit SeniorSearchWget(QWidget* parent = nullptr);

    void setVertical(bool v);
    bool isVertical() const { return m_vertical; }
    bool isChecked() const;
    void setChecked(bool checked);
    void addOrRemoveItem(int type, bool add);
    // Both change the fields without starting a search or announcing a new summary.
    void clearTexts();
    void setTexts(QMap<int, QString> map);
    QMap<int, QString> texts() const { return m_texts; }
    int rowCount() const;
    int conditionBoxY() const;
    // The shown conditions in grid order with their current values.
    QList<AdvancedSearch::Field> fields() const;
    QList<int> shownTypes() const;
    QWidget* fieldWidget(int type) const;
    ListWidget* grid() const { return m_grid; }
    SearchListDelegate* delegate() const { return m_delegate; }

signals:
    void sig_search(bool bChecked);
    void sig_textChange(QString string, KeyList list);
    void sig_startSearch(KeyList list);
    void sigRowCountChanged();

public slots:
    void slot_search();
    void slot_textChanged();
    void slotResize(QSize size);

private:
    QWidget* createItem(int type);
    int itemType(QListWidgetItem* item) const;

    ListWidget* m_grid;
    SearchListDelegate* m_delegate;
    QCheckBox* m_sideBox;
    QCheckBox* m_stackedBox;
    QWidget* m_sideColumn;
    QMap<int, QString> m_texts;
    bool m_vertical = false;
    bool m_quiet = false;
};
