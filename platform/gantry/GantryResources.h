#pragma once
// Registers Gantry's resources (":/qss/common.qss", ":/qss/dialog.qss", ":/image/...").
// They register themselves before main() in any program that uses a Gantry widget or helper;
// calling this again is harmless.
void InitGantryResources();
