/*
 * A single shared pop-up palette: an 8-column grid of colour buttons plus "More Colors...", which
 * opens the standard colour dialog. Either path ends in pick, which stores the colour, hides the
 * pop-up and emits the type last set with setBtnType, so a receiver checks the type and reads the
 * colour with getColor.
 */
#include "CustomColor.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

CustomColor* CustomColor::getInstance()
{
    // Lives until the program ends, like the windows that share it.
    static CustomColor* picker = new CustomColor();
    return picker;
}

QList<QColor> CustomColor::paletteColors()
{
    static const char* const names[] = {
        "#000000", "#444444", "#666666", "#999999", "#cccccc", "#eeeeee", "#f3f3f3", "#ffffff",
        "#ff0000", "#ff9900", "#ffff00", "#00ff00", "#00ffff", "#0000ff", "#9900ff", "#ff00ff",
        "#f4cccc", "#fce5cd", "#fff2cc", "#d9ead3", "#d0e0e3", "#cfe2f3", "#d9d2e9", "#ead1dc",
        "#e06666", "#f6b26b", "#ffd966", "#93c47d", "#76a5af", "#6fa8dc", "#8e7cc3", "#c27ba0",
        "#990000", "#b45f06", "#bf9000", "#38761d", "#134f5c", "#0b5394", "#351c75", "#741b47",
    };
    QList<QColor> colours;
    for (const char* n : names)
        colours << QColor(QLatin1String(n));
    return colours;
}

CustomColor::CustomColor()
    : QssWidget(nullptr)
{
    setObjectName(QStringLiteral("CustomColor"));
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("CustomColor{background:#ffffff;border:1px solid #c8cdd4;}"
                                 "QPushButton#colorCell{min-width:16px;max-width:16px;min-height:16px;max-height:16px;"
                                 "padding:0;border:1px solid #d0d0d0;border-radius:0;}"
                                 "QPushButton#colorCell:hover{border:1px solid #333333;}"));
    auto* grid = new QGridLayout;
    grid->setSpacing(3);
    const QList<QColor> colours = paletteColors();
    for (int i = 0; i < colours.size(); ++i) {
        auto* cell = new QPushButton(this);
        cell->setObjectName(QStringLiteral("colorCell"));
        cell->setToolTip(colours[i].name());
        cell->setStyleSheet(QStringLiteral("background:%1;").arg(colours[i].name()));
        cell->setFocusPolicy(Qt::NoFocus);
        const QColor c = colours[i];
        // Each cell captures its own colour by value, so the slot needs no lookup by sender.
        connect(cell, &QPushButton::clicked, this, [this, c]() { pick(c); });
        // Index i goes to row i / 8, column i % 8; the tenth colour (i = 9) sits at row 1, column
        // 1.
        grid->addWidget(cell, i / 8, i % 8);
    }
    auto* more = new QPushButton(tr("More Colors..."), this);
    more->setObjectName(QStringLiteral("moreButton"));
    connect(more, &QPushButton::clicked, this, [this]() {
        // Hidden before the modal colour dialog opens, so only the dialog is on screen while the
        // user chooses.
        hide();
        // Starts at the last picked colour, or black before the first pick; a cancelled dialog
        // gives an invalid colour and nothing is picked.
        const QColor c = QColorDialog::getColor(m_colour.isValid() ? m_colour : Qt::black, nullptr, tr("Select Color"));
        if (c.isValid())
            pick(c);
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->addLayout(grid);
    layout->addWidget(more);
}

void CustomColor::pick(const QColor& colour)
{
    m_colour = colour;
    hide();
    // The signal carries only the type, so m_colour must be set before the emit for getColor to
    // return it.
    emit sigSelectColor(m_type);
}
