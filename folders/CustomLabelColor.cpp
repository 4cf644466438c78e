/*
 * Builds a single pop-up palette as a 4 x 4 grid of colour buttons, each holding its colour in a
 * "color" property. A click stores that colour, emits sigSelectColor() and hides the palette.
 * Every button is watched by this widget's event filter, which hands arrow keys and Enter to
 * moveOrPick. moveOrPick finds the focused button and moves the focus through colourButton, which
 * maps a list index back to its grid cell.
 */
#include "CustomLabelColor.h"

#include "FoldersResources.h"
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

CustomLabelColor* CustomLabelColor::instance()
{
    // Created once on first call and never deleted. With no parent it is a top-level pop-up.
    static CustomLabelColor* palette = new CustomLabelColor(nullptr);
    return palette;
}

CustomLabelColor::CustomLabelColor(QWidget* parent)
    : QssWidget(parent)
{
    InitFoldersResources();
    loadStyleSheet(QStringLiteral(":/rs/customlabelcolor.qss"));
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    // Sizes are set here, not in the sheet: a sheet's width and height leave out the border, which would
    // make the palette and each colour 2 px larger than they are meant to be.
    setFixedSize(125, 124);
    m_colorList = colors();
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // column + row * 4 follows the order of colors(), which must hold at least sixteen
            // entries or at() fails.
            const QString colour = m_colorList.at(column + row * 4);
            auto* button = new QPushButton(this);
            button->setStyleSheet(QStringLiteral("background-color:%1;").arg(colour));
            button->setProperty("color", colour);
            button->setFixedSize(16, 16);
            connect(button, &QPushButton::clicked, this, &CustomLabelColor::slotButtonClicked);
            // Each button is filtered here, so the key handling works whichever button has the
            // focus.
            button->installEventFilter(this);
            grid->addWidget(button, row, column);
        }
    }
    setLayout(grid);
}

CustomLabelColor::~CustomLabelColor() = default;

QStringList CustomLabelColor::colors()
{
    return {QStringLiteral("#f95451"), QStringLiteral("#ff9900"), QStringLiteral("#fcd72c"), QStringLiteral("#74d04f"),
            QStringLiteral("#ad32ad"), QStringLiteral("#ea8fcc"), QStringLiteral("#1c9e00"), QStringLiteral("#66cdcd"),
            QStringLiteral("#009999"), QStringLiteral("#cdcd99"), QStringLiteral("#ff6632"), QStringLiteral("#cd6666"),
            QStringLiteral("#46c5e9"), QStringLiteral("#2a8787"), QStringLiteral("#855c85"), QStringLiteral("#3285d7")};
}

QString CustomLabelColor::defaultColor()
{
    return QStringLiteral("#f95451");
}

void CustomLabelColor::slotButtonClicked()
{
    auto* button = qobject_cast<QPushButton*>(sender());
    if (!button)
        return;
    // The colour is read back from the property set on the button in the constructor.
    m_selectedColor = QColor(button->property("color").toString());
    emit sigSelectColor();
    hide();
}

bool CustomLabelColor::eventFilter(QObject* watched, QEvent* e)
{
    // The colours' own buttons would take the arrows as Tab and Shift+Tab, row after row.
    if (e->type() == QEvent::KeyPress && qobject_cast<QPushButton*>(watched) && moveOrPick(static_cast<QKeyEvent*>(e)))
        return true;
    return QssWidget::eventFilter(watched, e);
}

void CustomLabelColor::focusColor(const QColor& colour)
{
    // name() gives lowercase "#rrggbb", the form the list uses. A colour outside the list gives
    // -1, which qMax turns into 0, the first button.
    const int index = colour.isValid() ? m_colorList.indexOf(colour.name()) : -1;
    if (QPushButton* start = colourButton(qMax(0, index)))
        start->setFocus(Qt::PopupFocusReason);
}

QPushButton* CustomLabelColor::colourButton(int index) const
{
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (!grid || index < 0 || index >= m_colorList.size())
        return nullptr;
    // Index 9, for example, is row 2, column 1.
    QLayoutItem* item = grid->itemAtPosition(index / 4, index % 4);
    return item ? qobject_cast<QPushButton*>(item->widget()) : nullptr;
}

bool CustomLabelColor::moveOrPick(QKeyEvent* key)
{
    // A key with any modifier but the keypad one passes through untouched, so Shift with an arrow
    // is left to the button.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    int index = -1;
    for (int i = 0; i < m_colorList.size() && index < 0; ++i)
        if (colourButton(i) && colourButton(i)->hasFocus())
            index = i;
    if (index < 0)
        return false;
    int row = index / 4, column = index % 4;
    switch (key->key()) {
    // Moves stop at the edges and do not wrap: Left at column 0 stays at column 0.
    case Qt::Key_Left: column = qMax(0, column - 1); break;
    case Qt::Key_Right: column = qMin(3, column + 1); break;
    case Qt::Key_Up: row = qMax(0, row - 1); break;
    case Qt::Key_Down: row = qMin(3, row + 1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Clicking goes through slotButtonClicked, so Enter picks exactly as a mouse click does.
        colourButton(index)->click();
        return true;
    default:
        return false;
    }
    colourButton(row * 4 + column)->setFocus(Qt::TabFocusReason);
    return true;
}

void CustomLabelColor::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A QWidget subclass draws no style-sheet background or border unless it paints PE_Widget
    // itself.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
