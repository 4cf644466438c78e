/*
 * A QLineEdit with a leading search icon and a child clear button kept at its right edge. The
 * button shows only while there is text; clicking it clears the text and then emits
 * sigClearClicked.
 */
#include "SearchEdit.h"
#include "GantryResources.h"

#include <QAction>
#include <QIcon>
#include <QStyle>
#include <QToolButton>

SearchEdit::SearchEdit(const QString& hint, QWidget* parent)
    : QLineEdit(parent)
{
    InitGantryResources();
    setObjectName(QStringLiteral("SearchEdit"));
    setPlaceholderText(hint);
    addAction(QIcon(QStringLiteral(":/image/icon_search.png")), QLineEdit::LeadingPosition);
    m_clearButton = new QToolButton(this);
    m_clearButton->setObjectName(QStringLiteral("m_clearButton"));
    m_clearButton->setIcon(QIcon(QStringLiteral(":/image/icon_clear.png")));
    m_clearButton->setCursor(Qt::ArrowCursor);
    // No focus, so clicking the button leaves the caret in the edit.
    m_clearButton->setFocusPolicy(Qt::NoFocus);
    m_clearButton->setAutoRaise(true);
    m_clearButton->setFixedSize(18, 18);
    m_clearButton->setToolTip(tr("Clear"));
    m_clearButton->hide();
    // The right margin of 20 keeps text out from under the 18-pixel button.
    setTextMargins(0, 0, 20, 0);
    connect(m_clearButton, &QToolButton::clicked, this, [this]() {
        clear();
        emit sigClearClicked();
    });
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { m_clearButton->setVisible(!text.isEmpty()); });
}

void SearchEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    placeButton();
}

void SearchEdit::placeButton()
{
    // Placed 4 pixels from the right and centred vertically: in a 200×24 edit the button sits at
    // (178, 3).
    m_clearButton->move(width() - m_clearButton->width() - 4, (height() - m_clearButton->height()) / 2);
}
