/*
 * Free helpers for the windows: measuring and right-eliding text in the application font, the
 * program's names, reading a file as UTF-8, a depth-first search of a model for a row id, round
 * account pictures, separator and tool-button factories, a hint colour that survives style-sheet
 * palette changes, and reading the signature-link settings. Account pictures by id go through one
 * resolver held in a function-local static. SetAccountAddressResolver replaces it, and
 * AccountPixmap(int) reads it on every call.
 */
#include "UiHelpers.h"
#include "GantryResources.h"

#include "QssWidget.h"
#include "tessel/Log.h"
#include "tessel/SettingsSingleton.h"
#include "tessel/Singleton.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>

#include "TextHelpers.h"

QFont GetCommonFont()
{
    return QApplication::font();
}

int GetStringWidth(const QString& text)
{
    return GetStringWidth(text, GetCommonFont());
}

int GetStringWidth(const QString& text, const QFont& font)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

QString GetShownText(const int& width, const QString& text, const QFont& font)
{
    // The text is elided in its restored form, the one that is drawn. The result is escaped again
    // only when restoring changed the input, so an entity counts as what it shows and is never cut
    // in half.
    const QString visible = RestoreHtml(text);
    const bool escaped = visible != text;
    // A negative width is treated as zero.
    const QString elided = QFontMetrics(font).elidedText(visible, Qt::ElideRight, qMax(0, width));
    return escaped ? HtmlEscaped(elided) : elided;
}

QString GetAppName()
{
    return QStringLiteral("Zedo");
}

QString GetAppTitle()
{
    // The windows that carry it are named in the person's language like every other text.
    return QCoreApplication::translate("Gantry", "Zedo Mail");
}

QString ReadAllText(const QString& path)
{
    InitGantryResources();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The caller gets an empty string both for a failed read and for an empty file; only the
        // log tells them apart.
        LOG_ERROR(0, "ReadAllText: cannot read %s: %s", qPrintable(path), qPrintable(file.errorString()));
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

QModelIndex ID2ModelIndex(const QAbstractItemModel* model, int id, const QModelIndex& parent)
{
    if (!model)
        return QModelIndex();
    // The search is depth-first, and each row is checked before its children. When an id appears
    // in a child of row 0 and also in row 1, the child of row 0 is returned. Only column 0 is
    // searched.
    const int rows = model->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        // Role 256 is Qt::UserRole.
        const QVariant value = index.data(256);
        // A row with no data in that role is skipped, so an id of 0 does not match rows that carry
        // no id.
        if (value.isValid() && value.toInt() == id)
            return index;
        if (model->hasChildren(index)) {
            const QModelIndex found = ID2ModelIndex(model, id, index);
            if (found.isValid())
                return found;
        }
    }
    return QModelIndex();
}

namespace {
QPixmap roundPicture(const QColor& colour, const QString& letter)
{
    const int size = 20;
    // The pixmap is sized in device pixels and tagged with the ratio: at ratio 2 it holds 40x40
    // pixels and is laid out as 20x20.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(int(size * ratio), int(size * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // The half-pixel inset and the size minus one keep the antialiased edge inside the pixmap.
    painter.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
    if (!letter.isEmpty()) {
        QFont font = GetCommonFont();
        font.setPixelSize(11);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, letter);
    }
    return pixmap;
}

QColor colourFor(uint seed)
{
    static const QRgb palette[] = {0x2e94d1, 0x3aa757, 0xe8710a, 0x9334e6, 0xd93025, 0x188038, 0x1a73e8, 0xc5221f};
    // The seed is taken modulo the palette's eight entries, so an equal seed always gives an equal
    // colour: a seed of 10 picks entry 2.
    return QColor(palette[seed % (sizeof(palette) / sizeof(palette[0]))]);
}
} // namespace

QPixmap AccountPixmap(const QString& address)
{
    // The address is lowercased first, so addresses differing only in case share a colour and a
    // letter.
    const QString bare = MailAddress(address).toLower();
    const QString letter = bare.isEmpty() ? QString() : bare.left(1).toUpper();
    return roundPicture(colourFor(qHash(bare)), letter);
}

namespace {
std::function<QString(int)>& addressResolver()
{
    // The resolver stays empty until one is registered; AccountPixmap(int) tests it before calling
    // it.
    static std::function<QString(int)> resolver;
    return resolver;
}
} // namespace

void SetAccountAddressResolver(std::function<QString(int accountId)> resolver)
{
    addressResolver() = std::move(resolver);
}

QPixmap AccountPixmap(int accountId)
{
    // A negative id gives a null pixmap.
    if (accountId < 0)
        return QPixmap();
    if (addressResolver()) {
        const QString address = addressResolver()(accountId);
        // An empty answer falls through to the letterless disc.
        if (!address.isEmpty())
            return AccountPixmap(address);
    }
    // The id itself seeds the colour, so it usually differs from the colour the address would
    // give.
    return roundPicture(colourFor(uint(accountId)), QString());
}

QIcon AccountIcon(const QString& address)
{
    return QIcon(AccountPixmap(address));
}

QWidget* MakeSeparator(QWidget* parent)
{
    auto* separator = new QssWidget(parent);
    separator->setObjectName(QStringLiteral("Separator"));
    return separator;
}

const char* const kHintColour = "#999999";

namespace {

void applyHintColour(QWidget* field)
{
    const QColor hint{QLatin1String(kHintColour)};
    QPalette palette = field->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // Only the colour groups that differ are changed.
        if (palette.color(group, QPalette::PlaceholderText) != hint)
            palette.setColor(group, QPalette::PlaceholderText, hint);
    }
    // setPalette is called only when something changed. Otherwise the PaletteChange it raises
    // would reach HintColourKeeper, call this function again, and set the palette again without
    // end.
    if (palette != field->palette())
        field->setPalette(palette);
}

// Puts the hint colour back whenever a style sheet hands the field a new palette (the sheet's text
// colour includes the hint's).
class HintColourKeeper : public QObject {
public:
    // The field becomes the keeper's parent, so the keeper is deleted together with the field.
    explicit HintColourKeeper(QWidget* field)
        : QObject(field)
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
            applyHintColour(static_cast<QWidget*>(watched));
        // Returning false lets the field still receive and handle the event.
        return false;
    }
};

}

void SetHintColour(QWidget* field)
{
    // This property marks a field that already has a keeper, so repeated calls install one filter
    // only.
    static const char kKept[] = "_zedo_hintColourKept";
    if (!field || field->property(kKept).toBool())
        return;
    field->setProperty(kKept, true);
    new HintColourKeeper(field);
    applyHintColour(field);
}

QPushButton* MakeToolButton(const char* objectName, const QString& text)
{
    // The button is created without a parent; the layout or widget that receives it becomes its
    // owner.
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void getAutoAppendSignInfo(QString& link, QString& text)
{
    SettingsSingleton* settings = Singleton<SettingsSingleton>::instance();
    // Values are trimmed, so text of only whitespace counts as unset.
    link = settings->getValue(QStringLiteral("SignLinkUrl")).toString().trimmed();
    text = settings->getValue(QStringLiteral("SignLinkText")).toString().trimmed();
}
