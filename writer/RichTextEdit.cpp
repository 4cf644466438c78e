/*
 * A popup rich-text editor: a toolbar row of font, size, colour, style, list, alignment,
 * format-painter, undo/redo and insertion controls above a CustomTextEdit, all built and wired in
 * the constructor. Each toolbar slot builds a character, block or list format and hands it to the
 * text cursor, and applyCharFormat merges character formats into both the selection and the format
 * for text typed next. Caret moves come back through currentCharFormatChanged to keep the font
 * box, size box and style buttons in step with the text. The halves of each split button share one
 * hover look through the event filter and a reloaded style sheet, and colours return from the
 * CustomColor picker through slotPickedColor. The content setters and inserters, apart from clear,
 * mark the document unmodified afterwards, so the text they put in does not count as a change.
 */
#include "RichTextEdit.h"

#include "CustomTextEdit.h"
#include "WriterResources.h"
#include "gantry/BaseFileDialog.h"
#include "gantry/ComboBox.h"
#include "gantry/CustomButton.h"
#include "gantry/CustomColor.h"
#include "gantry/CustomTable.h"
#include "gantry/HyperLinksDialog.h"
#include "marrow/SettingsReaders.h"

#include <QAction>
#include <QActionGroup>
#include <QDesktopServices>
#include <QFile>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Style sheet in the Qt resource system, read again by reloadSheet each time a split button
// changes its hover state.
const char* const kSheet = ":/rs/richTextEdit.qss";
// Family of the base font the constructor sets before the settings' default font is applied on top
// of it.
const char* const kDefaultFamily = "Microsoft YaHei";

// The bar's pictures, drawn rather than shipped: a glyph or a few strokes on 20 x 20.
QIcon barIcon(const QString& kind)
{
    // 40 x 40 device pixels at ratio 2.0 make a 20 x 20 logical picture, so every coordinate below
    // is in the 20 x 20 space and the strokes stay sharp on high-density screens.
    QPixmap pm(40, 40);
    pm.setDevicePixelRatio(2.0);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x44, 0x44, 0x44);
    p.setPen(QPen(ink, 1.4));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(13);
    // The lambda changes the shared font's bold and italic on each call, so every call sets both;
    // text is centred in the whole 20 x 20 box.
    auto glyph = [&](const QString& text, bool bold = false, bool italic = false) {
        f.setBold(bold);
        f.setItalic(italic);
        p.setFont(f);
        p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, text);
    };
    auto lines = [&](const QVector<QLineF>& ls) {
        for (const QLineF& l : ls)
            p.drawLine(l);
    };
    // A kind that matches no branch falls through them all and gives a blank, transparent icon.
    if (kind == QLatin1String("bold")) {
        glyph(QStringLiteral("B"), true);
    } else if (kind == QLatin1String("italic")) {
        glyph(QStringLiteral("I"), false, true);
    } else if (kind == QLatin1String("underline")) {
        glyph(QStringLiteral("U"));
        // The underline stroke sits at y 17, below the letter; the strike-out stroke further down
        // sits at y 10.5, across its middle.
        lines({QLineF(6, 17, 14, 17)});
    } else if (kind == QLatin1String("strike")) {
        glyph(QStringLiteral("S"));
        lines({QLineF(4, 10.5, 16, 10.5)});
    } else if (kind == QLatin1String("textColor")) {
        glyph(QStringLiteral("A"), true);
    } else if (kind == QLatin1String("bgColor")) {
        p.fillRect(QRectF(3, 3, 14, 11), QColor(0xff, 0xe8, 0x4c));
        glyph(QStringLiteral("ab"));
    } else if (kind == QLatin1String("bullets")) {
        p.setBrush(ink);
        for (int y : {5, 10, 15}) {
            p.drawEllipse(QPointF(4.5, y), 1.3, 1.3);
            p.drawLine(QLineF(8, y, 17, y));
        }
    } else if (kind == QLatin1String("numbers")) {
        // Numbers are drawn at 6 px in 6 x 8 boxes centred on each row's y, e.g. the row at y 10
        // gets a box from y 6 to 14, with its line starting at x 8.
        f.setPixelSize(6);
        p.setFont(f);
        int n = 1;
        for (int y : {5, 10, 15}) {
            p.drawText(QRectF(1, y - 4, 6, 8), Qt::AlignCenter, QString::number(n++));
            p.drawLine(QLineF(8, y, 17, y));
        }
    } else if (kind == QLatin1String("align")) {
        lines({QLineF(3, 5, 17, 5), QLineF(3, 9, 13, 9), QLineF(3, 13, 17, 13), QLineF(3, 17, 13, 17)});
    } else if (kind == QLatin1String("painter")) {
        p.drawRect(QRectF(4, 3, 12, 5));
        lines({QLineF(16, 5.5, 18, 5.5), QLineF(18, 5.5, 18, 10), QLineF(18, 10, 10, 10), QLineF(10, 10, 10, 18)});
    } else if (kind == QLatin1String("undo")) {
        glyph(QString(QChar(0x21B6)));
    } else if (kind == QLatin1String("redo")) {
        glyph(QString(QChar(0x21B7)));
    } else if (kind == QLatin1String("image")) {
        p.drawRect(QRectF(3, 4, 14, 12));
        lines({QLineF(4, 15, 9, 9), QLineF(9, 9, 12, 12), QLineF(12, 12, 14, 10), QLineF(14, 10, 16, 13)});
    } else if (kind == QLatin1String("table")) {
        p.drawRect(QRectF(3, 4, 14, 12));
        lines({QLineF(3, 8, 17, 8), QLineF(3, 12, 17, 12), QLineF(7.7, 4, 7.7, 16), QLineF(12.3, 4, 12.3, 16)});
    } else if (kind == QLatin1String("link")) {
        p.drawRoundedRect(QRectF(2, 7, 9, 6), 3, 3);
        p.drawRoundedRect(QRectF(9, 7, 9, 6), 3, 3);
    } else if (kind == QLatin1String("arrow")) {
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({QPointF(2, 9), QPointF(8, 9), QPointF(5, 12)}));
    }
    return QIcon(pm);
}

// Actions are checkable members of an exclusive group, so the last alignment or list style picked
// stays marked in its menu.
QAction* menuAction(QActionGroup* group, QMenu* menu, const QString& text, const QIcon& icon = QIcon())
{
    auto* a = new QAction(icon, text, group);
    a->setCheckable(true);
    a->setPriority(QAction::LowPriority);
    menu->addAction(a);
    return a;
}

// Uses the desktop theme's icon of that name, and the resource image when the theme has none.
QIcon themed(const char* name, const char* fallback)
{
    return QIcon::fromTheme(QLatin1String(name), QIcon(QLatin1String(fallback)));
}

} // namespace

RichTextEdit::RichTextEdit(QWidget* parent)
    : QssWidget(parent)
{
    // The writer resources are registered before reloadSheet reads the sheet out of them.
    InitWriterResources();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Popup);
    reloadSheet();

    m_comboFont = new QFontComboBox(this);
    m_comboFont->setObjectName(QStringLiteral("m_comboFont"));
    m_comboSize = new ComboBox(this);
    m_comboSize->setObjectName(QStringLiteral("m_comboSize"));
    m_textColorBtn = new CustomButton(this);
    m_textColorBtn->setObjectName(QStringLiteral("m_textColorBtn"));
    m_textColorBtn->setIcon(barIcon(QStringLiteral("textColor")));
    m_textColorBtn->setRect(QRect(4, 16, 12, 3));
    m_selectTextColorBtn = toolButton("m_selectTextColorBtn", tr("font_color"));
    m_textBgColorBtn = new CustomButton(this);
    m_textBgColorBtn->setObjectName(QStringLiteral("m_textBgColorBtn"));
    m_textBgColorBtn->setIcon(barIcon(QStringLiteral("bgColor")));
    m_textBgColorBtn->setRect(QRect(4, 16, 12, 3));
    // The background button starts yellow, so a click on its colour half before any pick still has
    // a colour to apply.
    m_textBgColorBtn->setColor(Qt::yellow);
    m_selectBgColorBtn = toolButton("m_selectBgColorBtn", tr("background_color"));
    m_textBoldBtn = toolButton("m_textBoldBtn", tr("Bold"), true);
    m_textItalicBtn = toolButton("m_textItalicBtn", tr("Italic"), true);
    m_textUnderlineBtn = toolButton("m_textUnderlineBtn", tr("UnderLine"), true);
    m_textStrikeOutBtn = toolButton("m_textStrikeOutBtn", tr("StrikeOut"), true);
    m_bulletListBtn = toolButton("m_bulletListBtn", tr("bullet_List"));
    m_numberBulletListBtn = toolButton("m_numberBulletListBtn", tr("numberBulletList"));
    m_selectBulletBtn = toolButton("m_selectBulletBtn", tr("bullet_List"));
    m_alignBtn = toolButton("m_alignBtn", tr("align"));
    m_selectAlignBtn = toolButton("m_selectAlignBtn", QStringLiteral("align"));
    m_formatMatchBtn = toolButton("m_formatMatchBtn", tr("formatMatch"), true);
    m_undoBtn = toolButton("m_undoBtn", tr("undo"));
    m_redoBtn = toolButton("m_redoBtn", tr("redo"));
    m_insertImageBtn = toolButton("m_insertImageBtn", tr("insertImage"));
    m_insertTableBtn = toolButton("m_insertTableBtn", tr("insertTable"));
    m_insertAnchorBtn = toolButton("m_insertAnchorBtn", tr("insertAnchor"));
    m_comboFont->setToolTip(tr("font"));
    m_comboSize->setToolTip(tr("font_size"));
    m_textColorBtn->setToolTip(tr("font_color"));
    m_textBgColorBtn->setToolTip(tr("background_color"));
    // Each toolbar button paired with the barIcon kind drawn for it; the four arrow buttons open a
    // picker or menu for the button beside them.
    const std::pair<QPushButton*, const char*> pictures[] = {
        {m_textBoldBtn, "bold"},       {m_textItalicBtn, "italic"},  {m_textUnderlineBtn, "underline"},
        {m_textStrikeOutBtn, "strike"}, {m_bulletListBtn, "bullets"}, {m_numberBulletListBtn, "numbers"},
        {m_alignBtn, "align"},         {m_formatMatchBtn, "painter"}, {m_undoBtn, "undo"},
        {m_redoBtn, "redo"},           {m_insertImageBtn, "image"},  {m_insertTableBtn, "table"},
        {m_insertAnchorBtn, "link"},   {m_selectTextColorBtn, "arrow"}, {m_selectBgColorBtn, "arrow"},
        {m_selectBulletBtn, "arrow"},  {m_selectAlignBtn, "arrow"}};
    for (const auto& pic : pictures)
        pic.first->setIcon(barIcon(QLatin1String(pic.second)));
    // Undo and redo start disabled and follow the document's undoAvailable and redoAvailable
    // signals connected further down.
    for (QPushButton* b : {m_undoBtn, m_redoBtn}) {
        b->setCheckable(true);
        b->setEnabled(false);
    }
    // Five separators, told apart from other labels in the sheet by their "type" property.
    for (QLabel*& s : m_separators) {
        s = new QLabel(this);
        s->setProperty("type", QStringLiteral("hSplit"));
    }

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 0, 0);
    bar->setSpacing(0);
    // Each widget with the gap added after it; a gap of 0 glues a button to its arrow half, e.g.
    // m_textColorBtn runs straight into m_selectTextColorBtn.
    const std::pair<QWidget*, int> row[] = {
        {m_comboFont, 4},        {m_comboSize, 4},          {m_textColorBtn, 0},     {m_selectTextColorBtn, 4},
        {m_textBgColorBtn, 0},   {m_selectBgColorBtn, 4},   {m_separators[0], 4},    {m_textBoldBtn, 4},
        {m_textItalicBtn, 4},    {m_textUnderlineBtn, 4},   {m_textStrikeOutBtn, 4}, {m_separators[1], 4},
        {m_bulletListBtn, 4},    {m_numberBulletListBtn, 0}, {m_selectBulletBtn, 4}, {m_separators[2], 4},
        {m_alignBtn, 0},         {m_selectAlignBtn, 4},     {m_separators[3], 4},    {m_formatMatchBtn, 4},
        {m_undoBtn, 4},          {m_redoBtn, 4},            {m_separators[4], 4},    {m_insertImageBtn, 4},
        {m_insertTableBtn, 4},   {m_insertAnchorBtn, 0}};
    for (const auto& cell : row) {
        bar->addWidget(cell.first);
        if (cell.second > 0)
            bar->addSpacing(cell.second);
    }
    // The stretch keeps the whole row packed to the left.
    bar->addStretch();

    // Both halves of each split button get hover events and pass them to eventFilter, which lights
    // the two halves together.
    for (QWidget* w : std::initializer_list<QWidget*>{m_textColorBtn, m_selectTextColorBtn, m_textBgColorBtn,
                                                      m_selectBgColorBtn, m_numberBulletListBtn, m_selectBulletBtn,
                                                      m_alignBtn, m_selectAlignBtn}) {
        w->setAttribute(Qt::WA_Hover);
        w->installEventFilter(this);
    }

    m_textEdit = new CustomTextEdit(this);
    m_textEdit->setObjectName(QStringLiteral("m_textEdit"));
    m_textEdit->setAcceptRichText(true);
    m_textEdit->setAutoHeight(false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(bar);
    // Stretch factor 1 gives the text edit all the height below the toolbar.
    column->addWidget(m_textEdit, 1);

    m_alignMenu = new QMenu(this);
    m_alignMenu->setObjectName(QStringLiteral("m_alignMenu"));
    auto* alignGroup = new QActionGroup(this);
    alignGroup->setExclusive(true);
    // The group's triggered signal, not each action's, routes every menu pick to textAlign.
    connect(alignGroup, &QActionGroup::triggered, this, &RichTextEdit::textAlign);
    m_alignActions[0] = menuAction(alignGroup, m_alignMenu, tr("      &Left"), themed("format-justify-left", ":/rs/mailWriter/editor_icon_ left.png"));
    m_alignActions[1] = menuAction(alignGroup, m_alignMenu, tr("      C&enter"), themed("format-justify-center", ":/rs/mailWriter/editor_icon_ center.png"));
    m_alignActions[2] = menuAction(alignGroup, m_alignMenu, tr("      &Right"), themed("format-justify-right", ":/rs/mailWriter/editor_icon_right.png"));
    m_alignActions[3] = menuAction(alignGroup, m_alignMenu, tr("      &IndentLeft"), QIcon(QStringLiteral(":/rs/mailWriter/editor_icon_outdent.png")));
    m_alignActions[4] = menuAction(alignGroup, m_alignMenu, tr("      &IndentRight"), QIcon(QStringLiteral(":/rs/mailWriter/editor_icon_indent.png")));

    m_bulletMenu = new QMenu(this);
    m_bulletMenu->setObjectName(QStringLiteral("m_bulletMenu"));
    auto* bulletGroup = new QActionGroup(this);
    bulletGroup->setExclusive(true);
    connect(bulletGroup, &QActionGroup::triggered, this, &RichTextEdit::bulletSelect);
    // Eight list entries in menu order; bulletSelect maps indices 1 to 5 to a list style and
    // leaves 0, 6 and 7 without one.
    const QString bulletTexts[8] = {tr("      &None"),       tr("      Decimal"),    tr("      DecimalRight"),
                                    tr("      UpperAlpha"),  tr("      LowerAlpha"), tr("      LowerRoman"),
                                    tr("      CNDecimal"),   tr("      CNDecimalBracket")};
    for (int i = 0; i < 8; ++i)
        m_bulletActions[i] = menuAction(bulletGroup, m_bulletMenu, bulletTexts[i]);

    // The size box holds the font database's standard point sizes as text, so updateFontControls
    // and slotSetDefaultFont look them up by exact string.
    for (int size : QFontDatabase::standardSizes())
        m_comboSize->addItem(QString::number(size));

    QFont base{QString::fromLatin1(kDefaultFamily)};
    // A pixel-sized font reports pointSize() as -1, so updateFontControls finds no size item here;
    // slotSetDefaultFont then selects the settings' size.
    base.setPixelSize(12);
    m_textEdit->setFont(base);
    updateFontControls(m_textEdit->font());
    slotSetDefaultFont();

    // textActivated fires only on a user's pick, so updateFontControls setting indexes
    // programmatically never reapplies a format.
    connect(m_comboFont, &QComboBox::textActivated, this, &RichTextEdit::slotTextFamily);
    connect(m_comboSize, &QComboBox::textActivated, this, &RichTextEdit::slotTextSize);
    // clicked comes after a checkable button has toggled, so the style slots read the new checked
    // state.
    connect(m_textBoldBtn, &QPushButton::clicked, this, &RichTextEdit::slotTextBold);
    connect(m_textItalicBtn, &QPushButton::clicked, this, &RichTextEdit::slotTextItalic);
    connect(m_textUnderlineBtn, &QPushButton::clicked, this, &RichTextEdit::slotTextUnderline);
    connect(m_textStrikeOutBtn, &QPushButton::clicked, this, &RichTextEdit::slotTextStrikeOut);
    // The colour halves apply the colour already on the button; the arrow halves connected below
    // open the picker instead.
    connect(m_textColorBtn, &QPushButton::clicked, this, &RichTextEdit::slotSetFontColor);
    connect(m_textBgColorBtn, &QPushButton::clicked, this, &RichTextEdit::slotSetBgColor);
    connect(m_selectTextColorBtn, &QPushButton::clicked, this, &RichTextEdit::slotTextColor);
    connect(m_selectBgColorBtn, &QPushButton::clicked, this, &RichTextEdit::slotTextBgColor);
    connect(m_bulletListBtn, &QPushButton::clicked, this, &RichTextEdit::insertListDisc);
    connect(m_numberBulletListBtn, &QPushButton::clicked, this, &RichTextEdit::insertListDecimal);
    connect(m_selectBulletBtn, &QPushButton::clicked, this, &RichTextEdit::slotShowBulletList);
    connect(m_alignBtn, &QPushButton::clicked, this, &RichTextEdit::slotShowAlignList);
    connect(m_selectAlignBtn, &QPushButton::clicked, this, &RichTextEdit::slotShowAlignList);
    connect(m_formatMatchBtn, &QPushButton::clicked, this, &RichTextEdit::slotTextBrush);
    connect(m_insertImageBtn, &QPushButton::clicked, this, &RichTextEdit::slotInsertImage);
    connect(m_insertTableBtn, &QPushButton::clicked, this, &RichTextEdit::slotShowCustomTable);
    connect(m_insertAnchorBtn, &QPushButton::clicked, this, &RichTextEdit::insertAnchor);
    connect(m_textEdit, &CustomTextEdit::sigSelectText, this, &RichTextEdit::slotSelectText);
    connect(m_textEdit, &CustomTextEdit::sigAnchor, this, &RichTextEdit::slotOpenAnchor);
    connect(m_textEdit, &CustomTextEdit::sigAddAttachmentList, this, &RichTextEdit::sigAddAttachmentList);
    connect(m_textEdit, &QTextEdit::currentCharFormatChanged, this, &RichTextEdit::currentCharFormatChanged);
    connect(m_textEdit->document(), &QTextDocument::undoAvailable, m_undoBtn, &QWidget::setEnabled);
    connect(m_textEdit->document(), &QTextDocument::redoAvailable, m_redoBtn, &QWidget::setEnabled);
    // Focus goes back to the text after undo and redo, as after every other toolbar action.
    connect(m_undoBtn, &QPushButton::clicked, this, [this]() {
        m_textEdit->undo();
        m_textEdit->setFocus();
    });
    connect(m_redoBtn, &QPushButton::clicked, this, [this]() {
        m_textEdit->redo();
        m_textEdit->setFocus();
    });
    // Colours chosen in the picker arrive with a type that tells text colour from background, see
    // slotPickedColor.
    connect(CustomColor::getInstance(), &CustomColor::sigSelectColor, this, &RichTextEdit::slotPickedColor);
    // Focus given to this widget passes on to the text edit.
    setFocusProxy(m_textEdit);
}

RichTextEdit::~RichTextEdit()
{
    // The table popup is created without a parent, so it is deleted here; slotInsertTable clears
    // the pointer once it schedules deletion itself, so the popup is never deleted twice.
    delete m_customTable;
}

QPushButton* RichTextEdit::toolButton(const char* name, const QString& tip, bool checkable)
{
    auto* b = new QPushButton(this);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    b->setCheckable(checkable);
    // NoFocus keeps the caret and selection in the text edit while a toolbar button is clicked.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void RichTextEdit::reloadSheet()
{
    // A resource that fails to open leaves the sheet already set in place.
    QFile sheet{QString::fromLatin1(kSheet)};
    if (sheet.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

void RichTextEdit::setPairState(QPushButton* a, QPushButton* b, const QString& state)
{
    // Setting a property does not restyle a widget by itself; reloading the sheet makes rules that
    // match on "type" pick up the new value.
    a->setProperty("type", state);
    b->setProperty("type", state);
    reloadSheet();
}

// ---- content -------------------------------------------------------------------------------------

QString RichTextEdit::getContent() const
{
    return m_textEdit->toHtml();
}

void RichTextEdit::setContent(const QString& html)
{
    // Both inserts go in at the cursor rather than replacing the text; an empty line goes in ahead
    // of the given html, then the caret returns to the start and the load is not counted as a
    // change.
    m_textEdit->insertHtml(QStringLiteral("<html><body><div><br></div></body></html>"));
    m_textEdit->insertHtml(html);
    m_textEdit->moveCursor(QTextCursor::Start);
    m_textEdit->setModify(false);
}

void RichTextEdit::insertHtml(const QString& html)
{
    m_textEdit->insertHtml(html);
    // Inserted html is marked as not a change, as with every setter here except clear.
    m_textEdit->setModify(false);
}

QString RichTextEdit::getPlainText() const
{
    return m_textEdit->toPlainText();
}

void RichTextEdit::setPlainText(const QString& text)
{
    m_textEdit->setPlainText(text);
    m_textEdit->setModify(false);
}

void RichTextEdit::insertPlainText(const QString& text)
{
    m_textEdit->insertPlainText(text);
    m_textEdit->setModify(false);
}

void RichTextEdit::clear()
{
    m_textEdit->clear();
}

void RichTextEdit::moveCursor(QTextCursor::MoveOperation operation, QTextCursor::MoveMode mode)
{
    m_textEdit->moveCursor(operation, mode);
}

void RichTextEdit::setModify(bool modified)
{
    m_textEdit->setModify(modified);
}

bool RichTextEdit::isModify() const
{
    return m_textEdit->isModify();
}

void RichTextEdit::hideExtendedTools()
{
    // What stays: font, size, text colour pair, bold, italic, underline, the alignment pair, image
    // insertion and separators 0 and 2.
    for (QWidget* w : std::initializer_list<QWidget*>{m_textBgColorBtn, m_selectBgColorBtn, m_textStrikeOutBtn,
                                                      m_bulletListBtn, m_numberBulletListBtn, m_selectBulletBtn,
                                                      m_formatMatchBtn, m_undoBtn, m_redoBtn, m_insertTableBtn,
                                                      m_insertAnchorBtn, m_separators[1], m_separators[3],
                                                      m_separators[4]})
        w->hide();
}

// ---- character formats ---------------------------------------------------------------------------

void RichTextEdit::applyCharFormat(const QTextCharFormat& f)
{
    // With a selection the format goes onto the selected text; merging into the current char
    // format as well makes it hold for text typed next, with or without a selection.
    QTextCursor cursor = m_textEdit->textCursor();
    if (cursor.hasSelection())
        cursor.mergeCharFormat(f);
    m_textEdit->mergeCurrentCharFormat(f);
    m_textEdit->setFocus();
}

void RichTextEdit::updateFontControls(const QFont& font)
{
    // findText gives -1 for a family or size not in the lists, which leaves the box with no item
    // shown.
    m_comboFont->setCurrentIndex(m_comboFont->findText(QFontInfo(font).family(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    m_comboSize->setCurrentIndex(m_comboSize->findText(QString::number(font.pointSize()), Qt::MatchExactly | Qt::MatchCaseSensitive));
    m_textBoldBtn->setChecked(font.bold());
    m_textItalicBtn->setChecked(font.italic());
    m_textUnderlineBtn->setChecked(font.underline());
    m_textStrikeOutBtn->setChecked(font.strikeOut());
}

void RichTextEdit::updateTextColorButton(const QColor& c)
{
    m_textColorBtn->setColor(c);
}

void RichTextEdit::slotTextFamily(const QString& f)
{
    QTextCharFormat fmt;
    fmt.setFontFamily(f);
    applyCharFormat(fmt);
}

void RichTextEdit::slotTextSize(const QString& p)
{
    bool ok = false;
    const qreal size = p.toDouble(&ok);
    // Text that is not a number, or a size of zero or less, changes nothing, e.g. "abc" or "0".
    if (!ok || size <= 0)
        return;
    QTextCharFormat fmt;
    fmt.setFontPointSize(size);
    applyCharFormat(fmt);
}

void RichTextEdit::slotTextBold()
{
    QTextCharFormat fmt;
    // The weight is only ever full Bold or Normal, following the button's checked state.
    fmt.setFontWeight(m_textBoldBtn->isChecked() ? QFont::Bold : QFont::Normal);
    applyCharFormat(fmt);
}

void RichTextEdit::slotTextItalic()
{
    QTextCharFormat fmt;
    fmt.setFontItalic(m_textItalicBtn->isChecked());
    applyCharFormat(fmt);
}

void RichTextEdit::slotTextUnderline()
{
    QTextCharFormat fmt;
    fmt.setFontUnderline(m_textUnderlineBtn->isChecked());
    applyCharFormat(fmt);
}

void RichTextEdit::slotTextStrikeOut()
{
    QTextCharFormat fmt;
    fmt.setFontStrikeOut(m_textStrikeOutBtn->isChecked());
    applyCharFormat(fmt);
}

void RichTextEdit::slotSetFontColor()
{
    // A colour half whose button holds no valid colour applies nothing.
    if (!m_textColorBtn->getColor().isValid())
        return;
    QTextCharFormat fmt;
    fmt.setForeground(QBrush(m_textColorBtn->getColor(), Qt::SolidPattern));
    applyCharFormat(fmt);
}

void RichTextEdit::slotSetBgColor()
{
    if (!m_textBgColorBtn->getColor().isValid())
        return;
    QTextCharFormat fmt;
    fmt.setBackground(QBrush(m_textBgColorBtn->getColor(), Qt::SolidPattern));
    applyCharFormat(fmt);
}

void RichTextEdit::slotTextColor()
{
    CustomColor* picker = CustomColor::getInstance();
    // The picker is placed under the colour button; type 0 marks the coming pick as a text colour,
    // type 1 in slotTextBgColor as a background.
    picker->move(m_textColorBtn->mapToGlobal(m_textColorBtn->rect().bottomLeft()));
    picker->setBtnType(0);
    picker->showNormal();
    picker->activateWindow();
}

void RichTextEdit::slotTextBgColor()
{
    CustomColor* picker = CustomColor::getInstance();
    picker->move(m_textBgColorBtn->mapToGlobal(m_textBgColorBtn->rect().bottomLeft()));
    picker->setBtnType(1);
    picker->showNormal();
    picker->activateWindow();
}

void RichTextEdit::slotPickedColor(int type)
{
    const QColor c = CustomColor::getInstance()->getColor();
    // Invalid colours and any type other than 0 (text) or 1 (background) are ignored.
    if (!c.isValid() || (type != 0 && type != 1))
        return;
    QTextCharFormat fmt;
    if (type == 0) {
        fmt.setForeground(QBrush(c, Qt::SolidPattern));
        // The picked colour also becomes the button's, so later clicks on the colour half reapply
        // it without opening the picker.
        updateTextColorButton(c);
    } else {
        fmt.setBackground(QBrush(c, Qt::SolidPattern));
        m_textBgColorBtn->setColor(c);
    }
    applyCharFormat(fmt);
}

void RichTextEdit::currentCharFormatChanged(const QTextCharFormat& format)
{
    // Runs on caret moves and format changes, so the toolbar shows the format at the caret.
    updateFontControls(format.font());
}

// ---- lists and alignment -------------------------------------------------------------------------

void RichTextEdit::insertListDisc()
{
    // Index 1 falls to the ListDisc default in slotTextStyle.
    slotTextStyle(1);
}

void RichTextEdit::insertListDecimal()
{
    // Index 4 maps to ListDecimal in slotTextStyle.
    slotTextStyle(4);
}

void RichTextEdit::slotTextStyle(int styleIndex)
{
    QTextCursor cursor = m_textEdit->textCursor();
    // Index 0 sets the block's object index to -1, detaching the paragraph from its list without
    // creating a new one.
    if (styleIndex == 0) {
        QTextBlockFormat out;
        out.setObjectIndex(-1);
        cursor.mergeBlockFormat(out);
        return;
    }
    // Index 1 and any index outside 2 to 8 keep ListDisc.
    QTextListFormat::Style style = QTextListFormat::ListDisc;
    switch (styleIndex) {
    case 2: style = QTextListFormat::ListCircle; break;
    case 3: style = QTextListFormat::ListSquare; break;
    case 4: style = QTextListFormat::ListDecimal; break;
    case 5: style = QTextListFormat::ListLowerAlpha; break;
    case 6: style = QTextListFormat::ListUpperAlpha; break;
    case 7: style = QTextListFormat::ListLowerRoman; break;
    case 8: style = QTextListFormat::ListUpperRoman; break;
    default: break;
    }
    // One edit block, so a single undo reverts the whole list change.
    cursor.beginEditBlock();
    QTextBlockFormat block = cursor.blockFormat();
    // Starts from the current list's format when the paragraph is in one; the block's indent moves
    // into the list indent, at least 1, e.g. block indent 2 gives list indent 2 and block indent 0
    // gives 1.
    QTextListFormat list = cursor.currentList() ? cursor.currentList()->format() : QTextListFormat();
    list.setIndent(block.indent() != 0 ? block.indent() : 1);
    block.setIndent(0);
    cursor.setBlockFormat(block);
    // A second list command on a bulleted paragraph takes its marker away.
    if (list.style() == QTextListFormat::ListDisc) {
        list.setIndent(0);
        style = QTextListFormat::ListStyleUndefined;
    }
    list.setStyle(style);
    cursor.createList(list);
    cursor.endEditBlock();
    m_textEdit->setFocus();
}

void RichTextEdit::slotShowBulletList()
{
    // exec blocks until the menu closes, and the pick reaches bulletSelect through the action
    // group; the menu opens under the number button.
    m_bulletMenu->exec(m_numberBulletListBtn->mapToGlobal(QPoint(0, m_numberBulletListBtn->height())));
}

void RichTextEdit::bulletSelect(QAction* action)
{
    // The menu took the hover away from the pair, so both halves are reset to their idle look.
    setPairState(m_numberBulletListBtn, m_selectBulletBtn, QStringLiteral("hoverLeave"));
    QTextListFormat list;
    QString suffix;
    QTextListFormat::Style style = QTextListFormat::ListStyleUndefined;
    // Index 0 and indices 6 and 7 match no branch and keep ListStyleUndefined.
    if (action == m_bulletActions[1]) {
        style = QTextListFormat::ListDecimal;
    } else if (action == m_bulletActions[2]) {
        style = QTextListFormat::ListDecimal;
        suffix = QStringLiteral(")");
    } else if (action == m_bulletActions[3]) {
        style = QTextListFormat::ListUpperAlpha;
    } else if (action == m_bulletActions[4]) {
        style = QTextListFormat::ListLowerAlpha;
    } else if (action == m_bulletActions[5]) {
        style = QTextListFormat::ListLowerRoman;
    }
    QTextCursor cursor = m_textEdit->textCursor();
    cursor.beginEditBlock();
    QTextBlockFormat block = cursor.blockFormat();
    // A styled list nests one step deeper than the block indent, e.g. block indent 1 gives list
    // indent 2; an undefined style gets indent 0.
    list.setIndent(style != QTextListFormat::ListStyleUndefined ? block.indent() + 1 : 0);
    block.setIndent(0);
    cursor.setBlockFormat(block);
    list.setStyle(style);
    // Only the DecimalRight entry sets a suffix, giving markers such as "1)".
    if (!suffix.isEmpty())
        list.setNumberSuffix(suffix);
    cursor.createList(list);
    cursor.endEditBlock();
    m_textEdit->setFocus();
}

void RichTextEdit::slotShowAlignList()
{
    m_alignMenu->exec(m_alignBtn->mapToGlobal(QPoint(0, m_alignBtn->height())));
}

void RichTextEdit::textAlign(QAction* action)
{
    setPairState(m_alignBtn, m_selectAlignBtn, QStringLiteral("hoverLeave"));
    if (action == m_alignActions[0]) {
        // AlignAbsolute makes left and right mean the screen's left and right whatever the text
        // direction.
        m_textEdit->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    } else if (action == m_alignActions[1]) {
        m_textEdit->setAlignment(Qt::AlignHCenter);
    } else if (action == m_alignActions[2]) {
        m_textEdit->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    } else if (action == m_alignActions[3] || action == m_alignActions[4]) {
        QTextCursor cursor = m_textEdit->textCursor();
        QTextBlockFormat block = cursor.blockFormat();
        const int indent = block.indent();
        // Indent right adds one level; indent left takes one off and stops at 0, e.g. 3 becomes 2
        // and 1 becomes 0.
        block.setIndent(action == m_alignActions[4] ? indent + 1 : (indent > 1 ? indent - 1 : 0));
        cursor.setBlockFormat(block);
    }
    m_textEdit->setFocus();
}

// ---- format painter ------------------------------------------------------------------------------

void RichTextEdit::slotTextBrush()
{
    // A second click while armed keeps the format captured first.
    if (m_formatMatching)
        return;
    // Captures the caret's format; the next selection reported by the text edit, through
    // slotSelectText, receives it.
    m_matchFormat = m_textEdit->currentCharFormat();
    m_formatMatching = true;
}

void RichTextEdit::slotSelectText(QString&)
{
    // The captured format is applied only when the selection's format differs from it.
    if (m_formatMatching && m_textEdit->currentCharFormat() != m_matchFormat) {
        QTextCharFormat fmt;
        fmt.setFontFamily(m_matchFormat.fontFamily());
        fmt.setFontItalic(m_matchFormat.fontItalic());
        fmt.setFontStrikeOut(m_matchFormat.fontStrikeOut());
        // Any weight other than Bold, e.g. 600, is copied as Normal.
        fmt.setFontWeight(m_matchFormat.fontWeight() == QFont::Bold ? QFont::Bold : QFont::Normal);
        fmt.setFontUnderline(m_matchFormat.fontUnderline());
        fmt.setBackground(m_matchFormat.background());
        fmt.setForeground(m_matchFormat.foreground());
        // An unset point size reads as 0 and is not copied, so the selection keeps its own size.
        if (m_matchFormat.fontPointSize() > 0)
            fmt.setFontPointSize(m_matchFormat.fontPointSize());
        applyCharFormat(fmt);
    }
    // Applied or not, one selection ends the painter mode and unchecks its button.
    m_formatMatching = false;
    m_formatMatchBtn->setChecked(false);
    m_textEdit->setFocus();
}

// ---- insertions ----------------------------------------------------------------------------------

void RichTextEdit::slotInsertImage()
{
    const QString path = BaseFileDialog::getOpenFileName(this, tr("Open Image"), QString(),
                                                         tr("Image Files (*.png *.jpg *.bmp)"));
    // A cancelled dialog gives an empty path and inserts nothing; an image goes in as the file URL
    // of its local path.
    if (!path.isEmpty())
        m_textEdit->textCursor().insertImage(QUrl::fromLocalFile(path).toString());
    m_textEdit->setFocus();
}

void RichTextEdit::slotShowCustomTable()
{
    // Each click replaces any popup still open with a new, parentless one placed under the table
    // button.
    delete m_customTable;
    m_customTable = new CustomTable;
    m_customTable->move(m_insertTableBtn->mapToGlobal(m_insertTableBtn->rect().bottomLeft()));
    connect(m_customTable, &CustomTable::sigCreateTable, this, &RichTextEdit::slotInsertTable);
    m_customTable->show();
}

void RichTextEdit::slotInsertTable(int row, int col)
{
    // This slot runs from the popup's own signal, so the popup is closed and scheduled for
    // deletion rather than deleted at once; clearing the pointer keeps the destructor and the next
    // show from deleting it.
    if (m_customTable) {
        m_customTable->close();
        m_customTable->deleteLater();
        m_customTable = nullptr;
    }
    // A size of zero rows or columns inserts no table.
    if (row <= 0 || col <= 0)
        return;
    QTextTableFormat fmt;
    fmt.setAlignment(Qt::AlignLeft);
    fmt.setBackground(QBrush(QColor(QStringLiteral("#ffffff")), Qt::SolidPattern));
    fmt.setCellPadding(0);
    fmt.setCellSpacing(0);
    // Tables take half the text width, on white, with no padding or spacing between cells.
    fmt.setWidth(QTextLength(QTextLength::PercentageLength, 50));
    m_textEdit->textCursor().insertTable(row, col, fmt);
    m_textEdit->setFocus();
}

QString RichTextEdit::anchorHtml(const QString& address, const QString& title, const QString& text)
{
    // One substitution, so a "%1" typed into a value stays as typed; values escaped, so a quote or a
    // tag in them is text and not markup.
    return QStringLiteral("<a href='%1' title = '%2' style='%4'>%3</a>")
        .arg(address.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;")),
             title.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;")), text.toHtmlEscaped(),
             QStringLiteral("font-family:Microsoft YaHei;font-size:12pt;"));
}

void RichTextEdit::insertAnchor()
{
    HyperLinksDialog dialog;
    // The link is inserted only when exec returns QMessageBox::Ok; any other result inserts
    // nothing.
    if (dialog.exec() == QMessageBox::Ok)
        m_textEdit->textCursor().insertHtml(anchorHtml(dialog.getHyperLinksAddress(), dialog.getTitle(), dialog.getContent()));
    m_textEdit->setFocus();
}

void RichTextEdit::slotOpenAnchor(QString& href)
{
    const QUrl url(href, QUrl::TolerantMode);
    // Only web and mail links leave the program from a click in the text.
    const QString scheme = url.scheme().toLower();
    // The scheme is compared lowercased, so "HTTPS" passes; any other scheme, such as "file",
    // opens nothing.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")
        || scheme == QLatin1String("ftp"))
        QDesktopServices::openUrl(url);
}

// ---- default font and look -----------------------------------------------------------------------

void RichTextEdit::slotSetDefaultFont()
{
    // The composer's default font, with the defaults of the settings where none is set.
    const QString family = SettingsReaders::fontFamily();
    const QString size = SettingsReaders::fontSize();
    const QString colour = SettingsReaders::fontColor();
    QTextCharFormat fmt;
    fmt.setFontFamily(family);
    fmt.setFontItalic(false);
    fmt.setFontStrikeOut(false);
    fmt.setFontWeight(QFont::Normal);
    fmt.setFontUnderline(false);
    // A size that does not parse gives 0, so no point size is set and the style sheet below falls
    // back to 12.
    const qreal points = size.toDouble();
    if (points > 0)
        fmt.setFontPointSize(points);
    // Selects the settings' size in the box; a size not among the standard sizes leaves the box
    // with no item.
    m_comboSize->setCurrentIndex(m_comboSize->findText(size, Qt::MatchExactly | Qt::MatchCaseSensitive));
    applyCharFormat(fmt);
    updateTextColorButton(QColor(colour));
    // The family goes into a style sheet: quoted, and without what would end the rule.
    QString safeFamily = family;
    // Removes double and single quotes, semicolons, braces and backslashes, e.g. a family Ar;ial}
    // becomes Arial.
    safeFamily.remove(QRegularExpression(QStringLiteral("[\"';{}\\\\]")));
    // The sheet gives the edit its base font and colour, next to the character format merged
    // above.
    m_textEdit->setStyleSheet(QStringLiteral("CustomTextEdit{ font-family:\"%1\";font-size:%2pt;color:%3;}")
                                  .arg(safeFamily, QString::number(points > 0 ? points : 12), QColor(colour).name()));
}

bool RichTextEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        const QString state = event->type() == QEvent::HoverEnter ? QStringLiteral("hoverEnter") : QStringLiteral("hoverLeave");
        const std::pair<QPushButton*, QPushButton*> pairs[] = {{m_textColorBtn, m_selectTextColorBtn},
                                                              {m_textBgColorBtn, m_selectBgColorBtn},
                                                              {m_numberBulletListBtn, m_selectBulletBtn},
                                                              {m_alignBtn, m_selectAlignBtn}};
        // Hovering either half sets the same state on both halves of its pair, and the sheet is
        // reloaded for it.
        for (const auto& pair : pairs) {
            if (watched == pair.first || watched == pair.second)
                setPairState(pair.first, pair.second, state);
        }
    }
    // The event always goes on to QssWidget, so the filter never stops hover events.
    return QssWidget::eventFilter(watched, event);
}

void RichTextEdit::mousePressEvent(QMouseEvent* event)
{
    // Calls QWidget's handler directly rather than QssWidget's.
    QWidget::mousePressEvent(event);
}
