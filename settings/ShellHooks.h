#pragma once
// What the settings dialogs ask of the main window, which lives in the program above this library: the
// program sets these once when its main window exists; an unset hook is skipped.
#include <functional>

struct ShellHooks {
    std::function<bool(bool ready)> setReady;           // MainWindow::setReady
    std::function<bool()> tryQuit;                      // MainWindow::tryQuit
    std::function<void(int folderId)> collectOldMail;   // MainWindow::collectOldMail
    std::function<void()> reselectCurrentFolder;        // shows the tree's current folder anew

    static ShellHooks& instance()
    {
        static ShellHooks hooks;
        return hooks;
    }
};
