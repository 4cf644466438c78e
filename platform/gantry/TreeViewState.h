#pragma once
// What a tree view saves of itself per content (a folder's list, say) and restores later.
#include <QList>
#include <QMetaType>
#include <QRect>
#include <QString>
#include <QVector>

struct TreeViewState {
    virtual ~TreeViewState() = default;

    int scrollValue = 0;        // vertical scroll position
    int topMailID = 0;          // the row id at the top of the viewport, kept by the view's owner
    QList<int> toggledIds;      // ids (role 256) of rows whose expansion differs from the view's default
    QVector<int> columnWidths;  // section widths by logical index
    bool firstMailSelected = false;
};

// A clickable area inside the rows of a TreeView, reported by TreeView::sigButtonClicked.
// kind 0: any row; 1: top-level rows; 2: rows that have a parent. rect: its horizontal extent
// (left .. left + width) relative to the row's cell in the first shown column.
struct TreeViewButton {
    int id = -1;
    int kind = 0;
    QString text;
    QRect rect;
};

Q_DECLARE_METATYPE(TreeViewButton*)
