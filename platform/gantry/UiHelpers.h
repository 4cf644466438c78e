#pragma once
// Small helpers shared by every window: fonts and text widths, the program's names, style-sheet
// loading, finding a row by id, and account pictures.
#include <QModelIndex>
#include <QString>
#include <functional>

class QAbstractItemModel;
class QFont;
class QIcon;
class QPixmap;
class QPushButton;
class QWidget;

// The font the program's texts are measured and drawn with (the application font).
QFont GetCommonFont();
// Width in pixels of text on one line in the common font (or the given one).
int GetStringWidth(const QString& text);
int GetStringWidth(const QString& text, const QFont& font);
// The text elided at the right with "..." to fit width pixels. HTML-escaped input stays escaped and
// is never cut inside an entity.
QString GetShownText(const int& width, const QString& text, const QFont& font);

// The program's stable name (usable as a registry key or autostart entry name) and its window title.
QString GetAppName();
QString GetAppTitle();

// The whole text of a file or resource as UTF-8; empty (and a log line) when it cannot be read.
QString ReadAllText(const QString& path);

// The index (column 0) of the first row below parent, at any depth, whose role 256 equals id;
// invalid when there is none or no model.
QModelIndex ID2ModelIndex(const QAbstractItemModel* model, int id, const QModelIndex& parent = QModelIndex());

// A round picture for an account: a colour taken from the address and its first letter.
QPixmap AccountPixmap(const QString& address);
// The same by account id, through the resolver the program registers (the engine knows the
// addresses); without one, or for an unknown id, a coloured disc without letter. -1 gives none.
QPixmap AccountPixmap(int accountId);
void SetAccountAddressResolver(std::function<QString(int accountId)> resolver);
QIcon AccountIcon(const QString& address);

// A thin separator widget named "Separator" (style sheets draw it).
QWidget* MakeSeparator(QWidget* parent = nullptr);

// The colour an empty field's hint (placeholder text) is drawn in, lighter than typed text.
extern const char* const kHintColour;
// Gives the field's hint that colour, now and whenever a style sheet sets the field's palette again: a
// style sheet's text colour (the program's common sheet sets one for every widget) is also its hint's,
// which then looks like a typed value.
void SetHintColour(QWidget* field);

// A flat page tool button: named for style sheets, pointing-hand cursor, never takes the focus.
QPushButton* MakeToolButton(const char* objectName, const QString& text);

// The optional link appended to default signatures (start-up settings "SignLinkUrl" and
// "SignLinkText"); both empty unless configured.
void getAutoAppendSignInfo(QString& link, QString& text);
