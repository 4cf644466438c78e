#pragma once
// The portable-drive install wizard: the drive page, the account page (full install only) and the
// progress dialog, run modally one after the other; it fills the engine's install order from the
// pages' choices, starts the copy and acts on the user's last decision.
#include <QCoreApplication>
#include <functional>

class QString;

struct UDiskWizardState {
    bool copyOnly = false;     // only the program goes onto the drive
    bool firstRun = true;      // the account page's first run since the program started
    bool download = true;      // cleared offline; whether this run downloads mail first
};

class UDiskWizard {
    Q_DECLARE_TR_FUNCTIONS(UDiskWizard)

public:
    // What the wizard asks of its caller.
    struct Hooks {
        std::function<void()> restartFull;                 // the tool bar's full install (drive page's "last step")
        std::function<void(const QString&)> openFolder;    // "finish": show the drive's copy
        std::function<bool(const QString&)> startCopy;     // "close and open": start the copied program
        std::function<void()> quit;                        // then end this program
    };

    // Runs the whole wizard; returns when it ends.
    static void run(UDiskWizardState& state, const Hooks& hooks);
    // The default hooks: the desktop opens the folder, the copy starts detached, the application quits.
    static Hooks defaultHooks(const std::function<void()>& restartFull);
    // Starts the copied program on its own, with its data root taken from its folder.
    static bool startCopiedProgram(const QString& program);
};
