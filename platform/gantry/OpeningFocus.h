#pragma once
// Where the keyboard focus goes when a window opens: into its first field that takes typed text, so
// that what a person types at once lands there, and never on a button they did not move to (a Space
// would press it). Used by the base dialog on every show; windows of other kinds call it themselves.
class QPushButton;
class QWidget;

namespace OpeningFocus {

// Whether typed text goes into the widget: a line, text or spin-box field that can be written in (not
// a combo box, where typed keys change the entry).
bool takesTypedText(const QWidget* widget);

// Whether the widget is a password field (or another field that hides what it holds) with text in it:
// given the focus as a window opens, what a person types at once would go into the saved password
// (replacing it where the text shows selected), and the window's Ok would store that.
bool holdsHiddenText(const QWidget* widget);

// The first widget inside the container (a window, or a part of one) in its window's tab chain that
// takes typed text and can have the focus now (enabled, shown within the container, reached by Tab);
// a field holding hidden text is passed over. Null when there is none.
QWidget* firstField(QWidget* container);

// The first list, table or tree inside the container that shows a row chosen and can have the focus
// now, as firstField: where a window has nothing to type into, the arrow keys pick in its list.
QWidget* firstList(QWidget* container);

// The widget the window should open with the focus on: the one it already chose, unless that is a
// button other than the default one, a field holding hidden text (or nothing); else its first field;
// else its first list; else the default button (given, may be null) when it is enabled; else the
// window itself, where Enter and Escape still reach the window's own handling and Space presses nothing.
QWidget* choose(QWidget* window, const QPushButton* defaultButton);

// Gives the chosen widget the focus (recorded for the window's activation when it is not active yet).
void apply(QWidget* window, const QPushButton* defaultButton);

}
