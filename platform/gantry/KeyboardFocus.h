#pragma once
// Which button or pane shows the keyboard focus: one the person moved the focus to with a key (Tab,
// Shift+Tab, an arrow, a mnemonic) or the program focused on purpose, never one that took it with a
// click, nor one Qt passed the focus on to when the program hid or disabled the focused field (Qt gives
// that move a Tab reason too). Such a widget carries the dynamic property kProperty, which the style
// sheets show as a ring on buttons (FocusRing on panes) and the program's dialogs take as the button
// Enter presses.
class QWidget;

namespace KeyboardFocus {

extern const char kProperty[];   // "keyboardFocus"

// Starts watching the application's input and focus changes; once, later calls do nothing. Needs the
// application object.
void watch();
// Whether the widget holds the keyboard focus a person can see (kProperty set and the focus there).
bool shown(const QWidget* widget);

}
