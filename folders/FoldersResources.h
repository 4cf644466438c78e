#pragma once
// Registers the folder side's resources (":/rs/mailfolder.qss", ":/rs/leftnavigation.qss" and the
// folder icons); called by every class that loads one. Calling it again is harmless.
void InitFoldersResources();
