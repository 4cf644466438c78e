#pragma once
// A ring in the selection blue around a pane (a list, a tree, a reading pane) while it holds the keyboard
// focus a person moved there (KeyboardFocus): such panes draw no focus of their own, and the ring lies
// over their edge, so that nothing inside them moves. A click gives no ring: the person knows where
// they clicked.
#include <QList>

class QWidget;

namespace FocusRing {

// Draws the ring on the widget while it, or one of `holders` (the widgets inside it that take its keys,
// such as the page of a reading pane), holds such a focus. Once per widget; later calls do nothing. The
// ring is a child of the widget, goes with it and lets every mouse event through.
void attach(QWidget* widget, const QList<QWidget*>& holders = {});
// Whether the widget shows its ring now.
bool shown(const QWidget* widget);

}
